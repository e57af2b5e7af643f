-- 01_tables: the member file (tbAssociados) with its record permissions, the installation's captions and
-- switches of the member record, the member catalogues, the labour history and the modality subscriptions.
-- Catalogues share descrit (label), predef (the one default row), system (protected) and auxiliar (the code
-- imports match).
CREATE TABLE tbAssociados (
  contacto_id INTEGER NOT NULL PRIMARY KEY,
  tipo_id INTEGER,
  auxiliar {{TEXT}},
  no_socio {{TEXT}},
  data_socio {{DATETIME}},
  data_rescisao {{DATETIME}},
  activo INTEGER DEFAULT 1,
  no_empresa {{TEXT}},
  data_empresa {{DATETIME}},
  data_empresa_rescisao {{DATETIME}},
  empresa_id INTEGER,
  base_id INTEGER,
  categoria_id INTEGER,
  data_categoria {{DATETIME}},
  situacao_laboral_id INTEGER,
  data_situacao_laboral {{DATETIME}},
  situacao_laboral_causa_id INTEGER,
  situacao_laboral_obs TEXT,
  modo_pagamento_id INTEGER,
  nib {{TEXT}},
  no_diverso1 {{TEXT}},
  no_diverso2 {{TEXT}},
  diverso1 {{TEXT}},
  diverso2 {{TEXT}},
  data_obito {{DATETIME}},
  equipamento_id INTEGER,
  site_username {{TEXT}},
  site_password {{TEXT}},
  site_activo INTEGER DEFAULT 0,
  rend1 {{MONEY}},
  rend2 {{MONEY}},
  mutualidade_data {{DATETIME}},
  mutualidade_data_rescisao {{DATETIME}},
  mutualidade_activo INTEGER DEFAULT 0,
  mutualidade_no_ant {{TEXT}},
  seguro INTEGER DEFAULT 0,
  seguro_data {{DATETIME}},
  seguro_data_carencia {{DATETIME}},
  seguro_data_rescisao {{DATETIME}}
)
GO
CREATE INDEX ix_tbAssociados_no_socio ON tbAssociados (no_socio)
GO
-- Record permissions of members: one row per member (the twin keeps those of the inactive list), and the
-- entries a new member receives per creating group; Criar_Users names further users or groups who may
-- create members.
CREATE TABLE tbAssociados_Permitions (
  contacto_id INTEGER NOT NULL PRIMARY KEY,
  group_code TEXT,
  user_code TEXT
)
GO
CREATE TABLE tbAssociados_Permitions_Inactivos (
  contacto_id INTEGER NOT NULL PRIMARY KEY,
  group_code TEXT,
  user_code TEXT
)
GO
CREATE TABLE tbAssociados_Permitions_Criar_Groups (
  code {{TEXT}} NOT NULL PRIMARY KEY,
  group_code TEXT,
  user_code TEXT
)
GO
CREATE TABLE tbAssociados_Permitions_Criar_Users (
  code {{TEXT}} NOT NULL PRIMARY KEY
)
GO
-- The installation's captions and switches of the member record; the first row (lowest defs_id) counts.
CREATE TABLE tbAssociados_Defs (
  defs_id {{IDENTITY}},
  no_diverso1 {{TEXT}},
  no_diverso1_locked INTEGER,
  no_diverso2 {{TEXT}},
  no_diverso2_format INTEGER,
  no_diverso2_default {{TEXT}},
  no_diverso2_base_for_quotas INTEGER,
  diverso1 {{TEXT}},
  situacao_laboral_id {{TEXT}},
  data_situacao_laboral {{TEXT}},
  data_empresa INTEGER,
  show_rendimentos INTEGER,
  mutualidade INTEGER,
  mutualidade_tooltip {{TEXT}},
  empresa INTEGER,
  empresa_tooltip {{TEXT}},
  associado INTEGER,
  associado_tooltip {{TEXT}},
  situacao_laboral INTEGER,
  situacao_laboral_tooltip {{TEXT}},
  equipamento_show INTEGER
)
GO
-- Member catalogues. A company's contador names its member-number counter in tbContadores.
CREATE TABLE tbAssociados_Empresas (
  empresa_id {{IDENTITY}},
  descrit {{TEXT}},
  chave {{TEXT}},
  contador {{TEXT}},
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbAssociados_Bases (
  base_id {{IDENTITY}},
  descrit {{TEXT}},
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbAssociados_Categorias (
  categoria_id {{IDENTITY}},
  descrit {{TEXT}},
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbAssociados_Situacoes_Laborais (
  situacao_laboral_id {{IDENTITY}},
  descrit {{TEXT}},
  need_causa INTEGER DEFAULT 0,
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbAssociados_Situacoes_Laborais_Causas (
  situacao_laboral_causa_id {{IDENTITY}},
  descrit {{TEXT}},
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbAssociados_Modos_Pagamentos (
  modo_pagamento_id {{IDENTITY}},
  descrit {{TEXT}},
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbAssociados_Equipamentos (
  equipamento_id {{IDENTITY}},
  descrit {{TEXT}},
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
-- Member groups (tbAssociados.tipo_id) and their sub-groups.
CREATE TABLE tbAssociados_Tipos (
  tipo_id {{IDENTITY}},
  descrit {{TEXT}},
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbAssociados_Tipos_Sub (
  subtipo_id {{IDENTITY}},
  tipo_id INTEGER NOT NULL,
  descrit {{TEXT}}
)
GO
-- One row per labour situation a member left behind.
CREATE TABLE tbAssociados_Situacoes_Laborais_Historico (
  historico_id {{IDENTITY}},
  contacto_id INTEGER NOT NULL,
  situacao_laboral_id INTEGER,
  situacao_laboral_causa_id INTEGER,
  data {{DATETIME}},
  obs TEXT
)
GO
CREATE INDEX ix_tbAssociados_Situacoes_Laborais_Historico ON tbAssociados_Situacoes_Laborais_Historico (contacto_id)
GO
-- Modalities (tipo_quota_id: the quota type tied to one) and each contact's subscriptions (the e-mail
-- campaigns read them as contact categories).
CREATE TABLE tbContactos_Eventos_Tipos (
  evento_id {{IDENTITY}},
  descrit {{TEXT}},
  tipo_quota_id INTEGER,
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbContactos_Eventos (
  contacto_id INTEGER NOT NULL,
  evento_id INTEGER NOT NULL,
  activado INTEGER DEFAULT 1,
  data_inicio {{DATETIME}},
  data_fim {{DATETIME}},
  taxa {{MONEY}},
  PRIMARY KEY (contacto_id, evento_id)
)
GO
-- The health plan's family insurers.
CREATE TABLE tbPlano_Saude_Familias_Seguradoras (
  seguradora_id {{IDENTITY}},
  descrit {{TEXT}}
)
GO
-- Billing documents (header and lines), receipts and the payments they carry.
CREATE TABLE tbDocumentos (
  armazem_id INTEGER NOT NULL,
  documento_main_id INTEGER NOT NULL,
  tipo_doc_id INTEGER,
  documento_no {{TEXT}},
  contacto_id INTEGER,
  data {{DATETIME}},
  finalizado INTEGER DEFAULT 0,
  imprimido INTEGER DEFAULT 0,
  anulado INTEGER DEFAULT 0,
  utilizador_id INTEGER,
  cond_pag_id INTEGER,
  data_created {{DATETIME}},
  data_modified {{DATETIME}},
  created_by {{TEXT}},
  nome {{TEXT}},
  genero_id INTEGER,
  morada {{TEXT}},
  cod_postal {{TEXT}},
  localidade {{TEXT}},
  contribuinte {{TEXT}},
  valor {{MONEY}},
  iva {{MONEY}},
  desconto {{MONEY}},
  desconto_perc {{MONEY}},
  total {{MONEY}},
  centro_id INTEGER,
  bloqueado INTEGER,
  obs TEXT,
  hash TEXT,
  hash_in TEXT,
  PRIMARY KEY (armazem_id, documento_main_id)
)
GO
CREATE TABLE tbDocumentos_Details (
  armazem_id INTEGER NOT NULL,
  documento_main_id INTEGER NOT NULL,
  documento_item_id INTEGER NOT NULL,
  produto_id INTEGER,
  codigo {{TEXT}},
  nome {{TEXT}},
  preco {{MONEY}},
  taxa_iva {{MONEY}},
  iva_id INTEGER,
  desconto {{MONEY}},
  quantidade {{MONEY}},
  tipo_detail_id INTEGER,
  centro_id INTEGER,
  PRIMARY KEY (armazem_id, documento_main_id, documento_item_id)
)
GO
-- conta_id: the bank account the receipt was paid into; data_debito: the bank's booking date once
-- reconciled; data_documento: the date a reconciliation undone inside a closed period keeps.
CREATE TABLE tbDocumentos_Recibos (
  recibo_id INTEGER NOT NULL,
  armazem_id INTEGER NOT NULL,
  data {{DATETIME}},
  finalizado INTEGER DEFAULT 0,
  imprimido INTEGER DEFAULT 0,
  anulado INTEGER DEFAULT 0,
  utilizador_id INTEGER,
  data_created {{DATETIME}},
  data_modified {{DATETIME}},
  created_by {{TEXT}},
  modified_by {{TEXT}},
  nome {{TEXT}},
  genero_id INTEGER,
  conta_id INTEGER,
  data_debito {{DATETIME}},
  data_documento {{DATETIME}},
  PRIMARY KEY (armazem_id, recibo_id)
)
GO
-- conta_id: a payment booked straight into a bank account without a receipt (the receipt carries the
-- account otherwise).
CREATE TABLE tbDocumentos_Pagamentos (
  armazem_id INTEGER NOT NULL,
  pag_id INTEGER NOT NULL,
  documento_main_id INTEGER,
  recibo_id INTEGER,
  data {{DATETIME}},
  valor {{MONEY}},
  anulado INTEGER DEFAULT 0,
  data_debito {{DATETIME}},
  conta_id INTEGER,
  PRIMARY KEY (armazem_id, pag_id)
)
GO
CREATE INDEX ix_tbDocumentos_Recibos_conta ON tbDocumentos_Recibos (conta_id)
GO
CREATE INDEX ix_tbDocumentos_Pagamentos_recibo ON tbDocumentos_Pagamentos (armazem_id, recibo_id)
GO
CREATE INDEX ix_tbDocumentos_Pagamentos_documento ON tbDocumentos_Pagamentos (armazem_id, documento_main_id)
GO
CREATE INDEX ix_tbDocumentos_Pagamentos_conta ON tbDocumentos_Pagamentos (conta_id)
GO
-- The health plan's movements, current, historic and of inactive members, as far as the catalogues'
-- removal guards read them (the coverage, the hospital and the other institution of each movement).
CREATE TABLE tbPlano_Saude_Movimentos (
  movimento_id {{IDENTITY}},
  socio_id INTEGER,
  codABC {{TEXT}},
  rubrica_id INTEGER,
  hospital_id INTEGER,
  oe_id INTEGER,
  data {{DATETIME}},
  valor {{MONEY}}
)
GO
CREATE TABLE tbPlano_Saude_Movimentos_Historico (
  movimento_id {{IDENTITY}},
  rubrica_id INTEGER,
  hospital_id INTEGER,
  oe_id INTEGER,
  data {{DATETIME}},
  valor {{MONEY}}
)
GO
CREATE TABLE tbPlano_Saude_Movimentos_Inactivos (
  movimento_id {{IDENTITY}},
  rubrica_id INTEGER,
  hospital_id INTEGER,
  oe_id INTEGER,
  data {{DATETIME}},
  valor {{MONEY}}
)
GO
-- 01_tables: dues. Quota types (quota_fixa 0: priced from the month's incomes times taxa; campo_tipo 1 date
-- columns, 2 flag column, 3 modality, naming tbAssociados columns in campo_intervalo / campo_intervalo_out),
-- the quotas (documento_main_id / armazem_id: the billing document, 0 for none; inprogress: the quota-payments
-- import's mark) and the members' monthly incomes (the month's row is the earliest in the month).
CREATE TABLE tbAssociados_Quotas_Tipos (
  tipo_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}},
  predef INTEGER DEFAULT 0,
  automatic INTEGER DEFAULT 0,
  tipo_doc_id INTEGER,
  unica INTEGER DEFAULT 0,
  quota_fixa INTEGER,
  quota_valor {{MONEY}},
  taxa {{MONEY}},
  campo_tipo INTEGER,
  campo_intervalo {{TEXT}},
  campo_intervalo_out {{TEXT}}
)
GO
CREATE TABLE tbAssociados_Quotas (
  quota_id {{IDENTITY}},
  contacto_id INTEGER NOT NULL,
  data {{DATETIME}},
  ano INTEGER,
  mes INTEGER,
  tipo_id INTEGER,
  rend1 {{MONEY}},
  rend2 {{MONEY}},
  taxa {{MONEY}},
  valor {{MONEY}},
  documento_main_id INTEGER DEFAULT 0,
  armazem_id INTEGER DEFAULT 0,
  inprogress INTEGER DEFAULT 0
)
GO
CREATE INDEX ix_tbAssociados_Quotas_membro ON tbAssociados_Quotas (contacto_id, tipo_id, ano, mes)
GO
CREATE INDEX ix_tbAssociados_Quotas_documento ON tbAssociados_Quotas (armazem_id, documento_main_id)
GO
CREATE TABLE tbAssociados_Rendimentos (
  rend_id {{IDENTITY}},
  contacto_id INTEGER NOT NULL,
  data {{DATETIME}},
  rend1 {{MONEY}},
  rend2 {{MONEY}},
  inprogress INTEGER DEFAULT 0
)
GO
CREATE INDEX ix_tbAssociados_Rendimentos_membro ON tbAssociados_Rendimentos (contacto_id, data)
GO
-- 01_tables: the mutual fund's benefits and their types, and the health plan's family: kinship codes (id 1
-- is the member himself, never offered for a family row), sexes and one row per covered family member.
CREATE TABLE tbAssociados_Beneficios_Tipos (
  tipo_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}}
)
GO
CREATE TABLE tbAssociados_Beneficios (
  benef_id {{IDENTITY}},
  contacto_id INTEGER NOT NULL,
  data {{DATETIME}},
  percentagem {{MONEY}},
  tipo_id INTEGER,
  capital {{MONEY}}
)
GO
CREATE INDEX ix_tbAssociados_Beneficios_membro ON tbAssociados_Beneficios (contacto_id, data)
GO
CREATE TABLE tbPlano_Saude_Familias_CodeABC (
  codABC_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}},
  grau {{TEXT}}
)
GO
CREATE TABLE tbSexos (
  sexo_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}}
)
GO
CREATE TABLE tbPlano_Saude_Familias (
  socio_familia_id {{IDENTITY}},
  socio_id INTEGER NOT NULL,
  codABC_id INTEGER,
  nome {{TEXT}},
  data_nascimento {{DATETIME}},
  data_carencia {{DATETIME}},
  sexo INTEGER,
  seguradora_id INTEGER,
  no_empresa {{TEXT}},
  inactivo INTEGER DEFAULT 0
)
GO
CREATE INDEX ix_tbPlano_Saude_Familias_socio ON tbPlano_Saude_Familias (socio_id)
GO
