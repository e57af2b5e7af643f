-- 01_tables (console's share): print templates, payment validators and their levels, cost document
-- types, VAT rates and exemptions, cost centres and their groups, and the health plan's hospitals,
-- other institutions and coverages.
CREATE TABLE tbDocumentos_Templates (
  template_id {{IDENTITY}},
  descrit {{TEXT}},
  path {{TEXT}}
)
GO
CREATE TABLE tbDocumentos_Recibos_Templates (
  template_id {{IDENTITY}},
  descrit {{TEXT}},
  path {{TEXT}}
)
GO
CREATE TABLE tbValidadores_Levels (
  level_id {{IDENTITY}},
  descrit {{TEXT}}
)
GO
CREATE TABLE tbValidadores (
  validador_id {{IDENTITY}},
  contacto_id INTEGER,
  level_id INTEGER
)
GO
CREATE TABLE tbCustos_Tipos_Documentos (
  doc_tipo_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}},
  peso INTEGER,
  predef INTEGER DEFAULT 0
)
GO
CREATE TABLE tbTaxas_Iva (
  iva_id INTEGER NOT NULL PRIMARY KEY,
  tx {{MONEY}},
  codigo {{TEXT}},
  descrit {{TEXT}},
  predef INTEGER DEFAULT 0
)
GO
CREATE TABLE tbTaxas_IVA_Insencoes (
  isencao_id {{IDENTITY}},
  descrit {{TEXT}},
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbCentros_Custo_Grupos (
  grupo_id {{IDENTITY}},
  codigo {{TEXT}},
  descrit {{TEXT}}
)
GO
CREATE TABLE tbCentros_Custo (
  centro_id {{IDENTITY}},
  codigo {{TEXT}},
  descrit {{TEXT}},
  grupo_id INTEGER,
  validade_inicio {{DATETIME}},
  validade_fim {{DATETIME}},
  predef INTEGER DEFAULT 0
)
GO
CREATE TABLE tbPlano_Saude_Hospitais (
  hospital_id {{IDENTITY}},
  code {{TEXT}},
  nome {{TEXT}},
  morada {{TEXT}},
  code_postal {{TEXT}},
  localidade {{TEXT}},
  telefone1 {{TEXT}},
  telefone2 {{TEXT}},
  fax {{TEXT}}
)
GO
CREATE TABLE tbPlano_Saude_OutrasInstituicoes (
  oe_id {{IDENTITY}},
  descrit {{TEXT}},
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbPlano_Saude_Plafonds (
  rubrica_id {{IDENTITY}},
  rubrica_id_main INTEGER,
  code {{TEXT}},
  descrit {{TEXT}},
  agregado {{MONEY}},
  socio {{MONEY}},
  familiar {{MONEY}},
  total_familia {{MONEY}},
  percent {{MONEY}},
  franquia {{MONEY}},
  nomax_recibos_socio INTEGER,
  nomax_recibos_familiar INTEGER,
  socio_max_lan {{MONEY}},
  socio_min_lan {{MONEY}},
  familiar_max_lan {{MONEY}},
  familiar_min_lan {{MONEY}},
  franquia_socio_lan {{MONEY}},
  franquia_familiar_lan {{MONEY}}
)
GO
-- Client document types (series, sign, counter, print template and copies).
CREATE TABLE tbDocumentos_Tipos (
  tipo_doc_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}},
  invoice_type_id INTEGER,
  centro_id INTEGER,
  predef INTEGER DEFAULT 0,
  peso INTEGER DEFAULT 1,
  is_recibo INTEGER DEFAULT 0,
  needs_recibo INTEGER DEFAULT 1,
  change_stocks INTEGER DEFAULT 1,
  doc_name {{TEXT}},
  filename {{TEXT}},
  no_copias INTEGER DEFAULT 1,
  link_encomendas INTEGER DEFAULT 0,
  convert_new INTEGER,
  convert_old INTEGER,
  activo INTEGER DEFAULT 1,
  adiantamento INTEGER DEFAULT 0,
  adiantamento_credito INTEGER DEFAULT 0,
  codigo_desconto INTEGER
)
GO
-- One counter per type: a second type may not number from the same series.
CREATE UNIQUE INDEX ux_tbDocumentos_Tipos_doc_name ON tbDocumentos_Tipos (doc_name)
GO
-- A user is a validator once.
CREATE UNIQUE INDEX ux_tbValidadores_contacto_id ON tbValidadores (contacto_id)
GO
-- The payment authorisations validators gave (written outside the suite; the console counts them).
CREATE TABLE tbCustos_Recibos_Autorizacoes (
  autorizacao_id {{IDENTITY}},
  validador_id INTEGER,
  recibo_id INTEGER,
  armazem_id INTEGER,
  data {{DATETIME}}
)
GO
-- Supplier document types: weights, receipt and orders flags, advance flags, cost centre, counter name.
CREATE TABLE tbDocumentos_Fornec_Tipos (
  tipo_doc_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}},
  centro_id INTEGER,
  peso INTEGER DEFAULT 1,
  is_recibo INTEGER DEFAULT 0,
  needs_recibo INTEGER DEFAULT 1,
  change_stocks INTEGER DEFAULT 1,
  doc_name {{TEXT}},
  link_encomendas INTEGER DEFAULT 0,
  adiantamento INTEGER DEFAULT 0,
  adiantamento_credito INTEGER DEFAULT 0
)
GO
