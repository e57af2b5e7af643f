-- 01_tables: contacts and their satellites (relations and pictures too), contact files and their twins.
CREATE TABLE tbContactos (
  contacto_id INTEGER NOT NULL PRIMARY KEY,
  nome_union {{TEXT}},
  genero_id INTEGER,
  chave {{TEXT}},
  no_contribuinte {{TEXT}},
  created_by {{TEXT}},
  created_date {{DATETIME}},
  modified_by {{TEXT}},
  modified_date {{DATETIME}},
  user_delete INTEGER DEFAULT 0,
  newsletter INTEGER DEFAULT 1
)
GO
CREATE TABLE tbContactos_Singulares (
  contacto_id INTEGER NOT NULL PRIMARY KEY,
  nome {{TEXT}},
  apelido {{TEXT}},
  no_bi {{TEXT}},
  profissao {{TEXT}},
  titulo {{TEXT}},
  empresa_no {{TEXT}},
  empresa {{TEXT}},
  empresa_cargo {{TEXT}},
  empresa_dep {{TEXT}},
  sexo_id INTEGER,
  estado_civil_id INTEGER,
  nac_id INTEGER,
  dnascimento {{DATETIME}},
  daniversario {{DATETIME}},
  carta_conducao {{TEXT}},
  data_carta_conducao {{DATETIME}}
)
GO
CREATE TABLE tbContactos_Institucionais (
  contacto_id INTEGER NOT NULL PRIMARY KEY,
  cae {{TEXT}},
  no_empregados INTEGER,
  capital {{MONEY}},
  volume_negocios {{MONEY}},
  area_negocio_id INTEGER,
  tipo_sociedade_id INTEGER
)
GO
CREATE TABLE tbContactos_Institucionais_Areas_Negocio (
  area_negocio_id {{IDENTITY}},
  descrit {{TEXT}}
)
GO
CREATE TABLE tbContactos_Institucionais_Tipos (
  tipo_sociedade_id {{IDENTITY}},
  descrit {{TEXT}}
)
GO
CREATE TABLE tbContactos_Obs (
  obs_id {{IDENTITY}},
  contacto_id INTEGER NOT NULL,
  obs TEXT
)
GO
CREATE TABLE tbContactos_Tipos (
  contacto_tipo_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}},
  related {{TEXT}}
)
GO
CREATE TABLE tbContactos_Tipos_Links (
  contacto_id INTEGER NOT NULL,
  contacto_tipo_id INTEGER NOT NULL,
  PRIMARY KEY (contacto_id, contacto_tipo_id)
)
GO
CREATE TABLE tbContactos_Moradas (
  morada_id {{IDENTITY}},
  contacto_id INTEGER NOT NULL,
  descrit {{TEXT}},
  morada TEXT,
  cpostal_id INTEGER,
  cpostal {{TEXT}},
  localidade_descrit {{TEXT}},
  pais_id INTEGER,
  morada_default INTEGER DEFAULT 0
)
GO
CREATE TABLE tbContactos_Telefones (
  telefone_id {{IDENTITY}},
  contacto_id INTEGER NOT NULL,
  telefone {{TEXT}},
  telefone_tipo_id INTEGER,
  telefone_default INTEGER DEFAULT 0
)
GO
CREATE TABLE tbContactos_Emails (
  email_id {{IDENTITY}},
  contacto_id INTEGER NOT NULL,
  email {{TEXT}},
  email_default INTEGER DEFAULT 0
)
GO
-- Relations between contacts: the owner (contacto_id), the related contact, its type and a note.
CREATE TABLE tbContactos_Links (
  link_id {{IDENTITY}},
  contacto_id INTEGER NOT NULL,
  Contacto_Link_ID INTEGER NOT NULL,
  tipo_id INTEGER,
  predef INTEGER DEFAULT 0,
  tipo_descrit {{TEXT}}
)
GO
-- A contact's picture (one per contact, size-limited by the picture box).
CREATE TABLE tbContactos_Fotos (
  contacto_id INTEGER NOT NULL PRIMARY KEY,
  foto {{BLOB}},
  formato {{TEXT}},
  modified_by {{TEXT}},
  modified_date {{DATETIME}}
)
GO
CREATE TABLE tbOutros_Contactos (
  contacto_id INTEGER NOT NULL PRIMARY KEY,
  tipo_id INTEGER
)
GO
CREATE TABLE tbOutros_Contactos_Tipos (
  tipo_id {{IDENTITY}},
  descrit {{TEXT}},
  system INTEGER DEFAULT 0
)
GO
CREATE TABLE tbOutros_Contactos_Tipos_Sub (
  subtipo_id {{IDENTITY}},
  tipo_id INTEGER NOT NULL,
  descrit {{TEXT}}
)
GO
CREATE TABLE tbOutros_Contactos_Permitions (
  contacto_id INTEGER NOT NULL PRIMARY KEY,
  group_code TEXT,
  user_code TEXT
)
GO
CREATE TABLE tbOutros_Contactos_Permitions_Criar_Groups (
  code {{TEXT}} NOT NULL PRIMARY KEY,
  group_code TEXT,
  user_code TEXT
)
GO
CREATE TABLE tbFornecedores (
  contacto_id INTEGER NOT NULL PRIMARY KEY,
  tipo_id INTEGER
)
GO
CREATE TABLE tbFornecedores_Tipos (
  tipo_id {{IDENTITY}},
  descrit {{TEXT}},
  system INTEGER DEFAULT 0
)
GO
CREATE TABLE tbFornecedores_Tipos_Sub (
  subtipo_id {{IDENTITY}},
  tipo_id INTEGER NOT NULL,
  descrit {{TEXT}}
)
GO
CREATE TABLE tbFornecedores_Permitions (
  contacto_id INTEGER NOT NULL PRIMARY KEY,
  group_code TEXT,
  user_code TEXT
)
GO
CREATE TABLE tbFornecedores_Permitions_Criar_Groups (
  code {{TEXT}} NOT NULL PRIMARY KEY,
  group_code TEXT,
  user_code TEXT
)
GO
CREATE INDEX ix_tbContactos_nome_union ON tbContactos (nome_union)
GO
CREATE INDEX ix_tbContactos_chave ON tbContactos (chave)
GO
CREATE INDEX ix_tbContactos_no_contribuinte ON tbContactos (no_contribuinte)
GO
CREATE INDEX ix_tbContactos_Moradas_contacto ON tbContactos_Moradas (contacto_id)
GO
CREATE INDEX ix_tbContactos_Telefones_contacto ON tbContactos_Telefones (contacto_id)
GO
CREATE INDEX ix_tbContactos_Emails_contacto ON tbContactos_Emails (contacto_id)
GO
CREATE INDEX ix_tbContactos_Obs_contacto ON tbContactos_Obs (contacto_id)
GO
CREATE INDEX ix_tbContactos_Links_contacto ON tbContactos_Links (contacto_id)
GO
CREATE INDEX ix_tbContactos_Links_link ON tbContactos_Links (Contacto_Link_ID)
GO
