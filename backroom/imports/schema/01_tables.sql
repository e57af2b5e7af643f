-- 01_tables: the import log (one header per run, one line per record handled) and its two label tables.
CREATE TABLE tbImportacao_Dados (
  import_id {{IDENTITY}},
  tipo_id INTEGER,
  data_inicio {{DATETIME}},
  created_by {{TEXT}},
  data_fim {{DATETIME}}
)
GO
CREATE TABLE tbImportacao_Dados_Details (
  detail_id {{IDENTITY}},
  import_id INTEGER NOT NULL,
  tipo_id INTEGER,
  related_id INTEGER,
  descrit {{TEXT}},
  operacao_id INTEGER,
  obs TEXT
)
GO
CREATE INDEX ix_tbImportacao_Dados_Details_import ON tbImportacao_Dados_Details (import_id, detail_id)
GO
CREATE TABLE tbImportacao_Dados_Tipos (
  tipo_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}}
)
GO
CREATE TABLE tbImportacao_Dados_Operacoes (
  operacao_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}}
)
GO
