-- 01_tables: billing documents (header and lines), receipts and the payments they carry.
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
