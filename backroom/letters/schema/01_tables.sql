-- 01_tables: letter mailings. A batch (tbMailling) and one detail row per notice; rows of a batch that
-- share mailling_no go out as one letter. The mailing types name their source, its date and key columns,
-- and the templates (doc, doc_negativo for a letter whose total is below 0).
CREATE TABLE tbMailling_Tipos (
  tipo_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}},
  data {{TEXT}},
  tabela {{TEXT}},
  strwhere {{TEXT}},
  working_view {{TEXT}},
  doc {{TEXT}},
  doc_negativo {{TEXT}},
  p_registry {{TEXT}},
  agrupar_id {{TEXT}},
  root_field {{TEXT}},
  related_id {{TEXT}},
  agrupar2_id {{TEXT}}
)
GO
CREATE TABLE tbMailling (
  lote_id {{IDENTITY}},
  tipo_id INTEGER NOT NULL,
  created_date {{DATETIME}},
  created_by {{TEXT}}
)
GO
CREATE TABLE tbMailling_Details (
  mailling_id {{IDENTITY}},
  lote_id INTEGER NOT NULL,
  tipo_id INTEGER,
  related_id INTEGER,
  mailling_no INTEGER,
  contacto_id INTEGER,
  morada_id INTEGER
)
GO
CREATE INDEX ix_tbMailling_Details_lote ON tbMailling_Details (lote_id, mailling_no)
GO
