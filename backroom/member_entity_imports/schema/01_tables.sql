-- 01_tables: the client file and the cost-entity file, each with its groups, sub-groups, record
-- permissions and the permissions a new record receives per creating group.
CREATE TABLE tbClientes (
  contacto_id INTEGER NOT NULL PRIMARY KEY,
  tipo_id INTEGER,
  comercial_id INTEGER,
  cond_pag_id INTEGER
)
GO
CREATE TABLE tbClientes_Tipos (
  tipo_id {{IDENTITY}},
  descrit {{TEXT}},
  system INTEGER DEFAULT 0
)
GO
CREATE TABLE tbClientes_Tipos_Sub (
  subtipo_id {{IDENTITY}},
  tipo_id INTEGER NOT NULL,
  descrit {{TEXT}}
)
GO
CREATE TABLE tbClientes_Permitions (
  contacto_id INTEGER NOT NULL PRIMARY KEY,
  group_code TEXT,
  user_code TEXT
)
GO
CREATE TABLE tbClientes_Permitions_Criar_Groups (
  code {{TEXT}} NOT NULL PRIMARY KEY,
  group_code TEXT,
  user_code TEXT
)
GO
CREATE TABLE tbEntidades_Custos (
  contacto_id INTEGER NOT NULL PRIMARY KEY,
  tipo_id INTEGER
)
GO
CREATE TABLE tbEntidades_Custos_Tipos (
  tipo_id {{IDENTITY}},
  descrit {{TEXT}},
  system INTEGER DEFAULT 0
)
GO
CREATE TABLE tbEntidades_Custos_Tipos_Sub (
  subtipo_id {{IDENTITY}},
  tipo_id INTEGER NOT NULL,
  descrit {{TEXT}}
)
GO
CREATE TABLE tbEntidades_Custos_Permitions (
  contacto_id INTEGER NOT NULL PRIMARY KEY,
  group_code TEXT,
  user_code TEXT
)
GO
CREATE TABLE tbEntidades_Custos_Permitions_Criar_Groups (
  code {{TEXT}} NOT NULL PRIMARY KEY,
  group_code TEXT,
  user_code TEXT
)
GO
-- Marital statuses; imports find one by either of its two codes.
CREATE TABLE tbEstados_Civis (
  estado_civil_id {{IDENTITY}},
  descrit {{TEXT}},
  auxiliar {{TEXT}},
  auxiliar2 {{TEXT}}
)
GO
-- Member columns only the member import writes, and the member codes it matches by.
ALTER TABLE tbAssociados ADD COLUMN data_service {{DATETIME}}
GO
ALTER TABLE tbAssociados ADD COLUMN grupoacesso {{TEXT}}
GO
ALTER TABLE tbAssociados ADD COLUMN r_segura {{TEXT}}
GO
ALTER TABLE tbAssociados ADD COLUMN ultimo_login {{DATETIME}}
GO
ALTER TABLE tbAssociados ADD COLUMN contador_login INTEGER
GO
ALTER TABLE tbAssociados ADD COLUMN aptca_no {{TEXT}}
GO
ALTER TABLE tbAssociados ADD COLUMN aptca_data {{DATETIME}}
GO
ALTER TABLE tbAssociados ADD COLUMN no_smp {{TEXT}}
GO
ALTER TABLE tbAssociados ADD COLUMN password {{TEXT}}
GO
CREATE INDEX ix_tbAssociados_auxiliar ON tbAssociados (auxiliar)
GO
CREATE INDEX ix_tbAssociados_no_empresa ON tbAssociados (no_empresa)
GO
