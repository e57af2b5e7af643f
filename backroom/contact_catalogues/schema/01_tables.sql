-- 01_tables (console's share): workplace, department and position catalogues of persons, courts, dossier
-- and work types, and the contact groups with their sub-groups (clients, law-firm clients, cost entities).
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
