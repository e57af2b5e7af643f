-- 01_tables: client document types (series, sign, counter, print template and copies).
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
  adiantamento_credito INTEGER DEFAULT 0
)
GO
