-- 01_tables: the contact catalogues: titles, professions, nationalities, countries, postal codes and
-- relation types. descrit is each row's label; predef marks the default row, system protects a row and
-- auxiliar is the code imports match.
CREATE TABLE tbTitulos (
  titulo_id {{IDENTITY}},
  descrit {{TEXT}},
  mailling {{TEXT}},
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbProfissoes (
  profissao_id {{IDENTITY}},
  descrit {{TEXT}},
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbNacionalidades (
  nac_id {{IDENTITY}},
  descrit {{TEXT}},
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbPaises (
  pais_id {{IDENTITY}},
  descrit {{TEXT}},
  codigo {{TEXT}},
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbContactos_Moradas_Cpostais (
  cpostal_id {{IDENTITY}},
  codigo {{TEXT}},
  localidade {{TEXT}},
  concelho {{TEXT}},
  distrito {{TEXT}}
)
GO
CREATE TABLE tbContactos_Links_Tipos (
  tipo_id {{IDENTITY}},
  descrit {{TEXT}},
  relate_singulares INTEGER DEFAULT 0,
  relate_institucionais INTEGER DEFAULT 0,
  relate_singulares_institucionais INTEGER DEFAULT 0,
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE INDEX ix_tbTitulos_descrit ON tbTitulos (descrit)
GO
CREATE INDEX ix_tbContactos_Moradas_Cpostais_codigo ON tbContactos_Moradas_Cpostais (codigo)
GO
-- The law practice's lawyers, and the calculation bases and expense types of time entries.
CREATE TABLE tbAdvogados (
  advogado_id {{IDENTITY}},
  contacto_id INTEGER,
  activo INTEGER,
  preco {{MONEY}}
)
GO
CREATE INDEX ix_tbAdvogados_contacto ON tbAdvogados (contacto_id)
GO
CREATE TABLE tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases (
  base_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}},
  counter INTEGER DEFAULT 0
)
GO
CREATE TABLE tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos (
  preco_id {{IDENTITY}},
  descrit {{TEXT}},
  preco {{MONEY}},
  base_id INTEGER,
  counter INTEGER DEFAULT 0
)
GO
-- The console's share: workplace, department and position catalogues of persons, courts, dossier and work
-- types, and the law-firm clients' groups with their sub-groups.
CREATE TABLE tbContactos_Empresas (
  empresa_id {{IDENTITY}},
  descrit {{TEXT}},
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbContactos_Departamentos (
  dep_id {{IDENTITY}},
  descrit {{TEXT}},
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbContactos_Cargos (
  cargo_id {{IDENTITY}},
  descrit {{TEXT}},
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbProcessos_Tribunais_Descrits (
  descrit_id {{IDENTITY}},
  descrit {{TEXT}},
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbProcessos_Tipos (
  tipo_id {{IDENTITY}},
  descrit {{TEXT}}
)
GO
CREATE TABLE tbProcessos_Trabalhos_Tipos (
  tipo_id {{IDENTITY}},
  descrit {{TEXT}}
)
GO
CREATE TABLE tbClientes_Advogados_Tipos (
  tipo_id {{IDENTITY}},
  descrit {{TEXT}},
  system INTEGER DEFAULT 0
)
GO
CREATE TABLE tbClientes_Advogados_Tipos_Sub (
  subtipo_id {{IDENTITY}},
  tipo_id INTEGER NOT NULL,
  descrit {{TEXT}}
)
GO
-- The definitions of each work type, in the order the editor lists them (ordem 1, 2, ...).
CREATE TABLE tbProcessos_Trabalhos_Tipos_Defs (
  def_id {{IDENTITY}},
  tipo_id INTEGER NOT NULL,
  ordem INTEGER NOT NULL DEFAULT 0,
  descrit {{TEXT}}
)
GO
CREATE INDEX ix_tbProcessos_Trabalhos_Tipos_Defs_tipo ON tbProcessos_Trabalhos_Tipos_Defs (tipo_id, ordem)
GO
