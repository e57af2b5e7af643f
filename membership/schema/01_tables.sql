-- 01_tables: members' modalities (the e-mail campaigns read them as contact categories).
CREATE TABLE tbContactos_Eventos_Tipos (
  evento_id {{IDENTITY}},
  descrit {{TEXT}},
  tipo_quota_id INTEGER
)
GO
CREATE TABLE tbContactos_Eventos (
  contacto_id INTEGER NOT NULL,
  evento_id INTEGER NOT NULL,
  data_inicio {{DATETIME}},
  data_fim {{DATETIME}},
  activado INTEGER DEFAULT 1,
  taxa {{MONEY}}
)
GO
-- The members' catalogues (bases, categories, companies, payment modes, labour situations and their
-- causes, groups and sub-groups) and the health plan's family insurers.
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
CREATE TABLE tbAssociados_Empresas (
  empresa_id {{IDENTITY}},
  descrit {{TEXT}},
  contador {{TEXT}},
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
CREATE TABLE tbAssociados_Tipos (
  tipo_id {{IDENTITY}},
  descrit {{TEXT}},
  auxiliar {{TEXT}}
)
GO
CREATE TABLE tbAssociados_Tipos_Sub (
  subtipo_id {{IDENTITY}},
  tipo_id INTEGER NOT NULL,
  descrit {{TEXT}}
)
GO
CREATE TABLE tbPlano_Saude_Familias_Seguradoras (
  seguradora_id {{IDENTITY}},
  descrit {{TEXT}}
)
GO
