-- 01_tables: transfers between bank accounts, and the receipts of suppliers, costs and patient treatments
-- as far as the bank statement reads and reconciles them.
CREATE TABLE tbContas_Bancarias_Transferencias (
  trf_id {{IDENTITY}},
  data {{DATETIME}},
  data_debito {{DATETIME}},
  data_destino {{DATETIME}},
  data_debito_destino {{DATETIME}},
  origem_id INTEGER,
  destino_id INTEGER,
  valor {{MONEY}},
  obs TEXT
)
GO
CREATE INDEX ix_tbContas_Bancarias_Transferencias_origem ON tbContas_Bancarias_Transferencias (origem_id)
GO
CREATE INDEX ix_tbContas_Bancarias_Transferencias_destino ON tbContas_Bancarias_Transferencias (destino_id)
GO
CREATE TABLE tbDocumentos_Fornec_Recibos (
  recibo_id INTEGER NOT NULL,
  armazem_id INTEGER NOT NULL,
  conta_id INTEGER,
  data {{DATETIME}},
  data_documento {{DATETIME}},
  data_debito {{DATETIME}},
  nome {{TEXT}},
  valor {{MONEY}},
  anulado INTEGER DEFAULT 0,
  PRIMARY KEY (armazem_id, recibo_id)
)
GO
CREATE INDEX ix_tbDocumentos_Fornec_Recibos_conta ON tbDocumentos_Fornec_Recibos (conta_id)
GO
CREATE TABLE tbCustos_Recibos (
  recibo_id INTEGER NOT NULL PRIMARY KEY,
  armazem_id INTEGER,
  conta_id INTEGER,
  data {{DATETIME}},
  data_documento {{DATETIME}},
  data_debito {{DATETIME}},
  nome {{TEXT}},
  valor {{MONEY}},
  anulado INTEGER DEFAULT 0
)
GO
CREATE INDEX ix_tbCustos_Recibos_conta ON tbCustos_Recibos (conta_id)
GO
CREATE TABLE tbPacientes_Tratamentos_Recibos (
  recibo_id INTEGER NOT NULL PRIMARY KEY,
  conta_id INTEGER,
  data {{DATETIME}},
  nome {{TEXT}},
  valor {{MONEY}},
  anulado INTEGER DEFAULT 0
)
GO
CREATE INDEX ix_tbPacientes_Tratamentos_Recibos_conta ON tbPacientes_Tratamentos_Recibos (conta_id)
GO
