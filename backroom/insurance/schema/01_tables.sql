-- 01_tables: the insurance tables another program writes; the suite reads them (the document archive's
-- policy and claim branches, the letter mailings' notices). Only the columns the suite reads so far.
CREATE TABLE tbClientes_Apolices (
  apolice_main_id {{IDENTITY}},
  apolice_id INTEGER,
  contacto_id INTEGER,
  apolice_no {{TEXT}},
  seguradora_id INTEGER,
  ramo_descrit_id INTEGER,
  envio_contacto_id INTEGER,
  envio_morada_id INTEGER
)
GO
CREATE INDEX ix_tbClientes_Apolices_apolice ON tbClientes_Apolices (apolice_id)
GO
CREATE TABLE tbClientes_Sinistros (
  sinistro_id {{IDENTITY}},
  processo_no {{TEXT}}
)
GO
-- Insurance lines.
CREATE TABLE tbRamos (
  ramo_descrit_id {{IDENTITY}},
  descrit {{TEXT}}
)
GO
-- Premium receipts: their own kind (tipo_id 1 charge, 3 and 5 returns, 9 adjustment), dates and amounts,
-- and how they were paid (instalment plan pp_*, direct debit p_directo_*).
CREATE TABLE tbClientes_Recibos (
  recibo_id {{IDENTITY}},
  apolice_id INTEGER,
  contacto_id INTEGER,
  tipo_id INTEGER,
  recibo_no {{TEXT}},
  tipo {{TEXT}},
  data_emissao {{DATETIME}},
  data_vencimento {{DATETIME}},
  data_resolucao {{DATETIME}},
  risco {{DATETIME}},
  premio_total {{MONEY}},
  total_divida {{MONEY}},
  motivo {{TEXT}},
  motivo_devolucao {{TEXT}},
  pp_modo_pag INTEGER,
  pp_data_inicio {{TEXT}},
  pp_num {{TEXT}},
  p_directo_data {{DATETIME}},
  p_directo_num {{TEXT}},
  activado INTEGER DEFAULT 1
)
GO
-- Payments of claims to clients.
CREATE TABLE tbClientes_Pagamentos (
  p_pagamento_id {{IDENTITY}},
  apolice_id INTEGER,
  contacto_id INTEGER,
  tipo {{TEXT}},
  doc_no {{TEXT}},
  data {{DATETIME}},
  data_pag {{DATETIME}},
  pago {{MONEY}},
  divida {{MONEY}},
  valor {{MONEY}},
  modo_pagamento {{TEXT}},
  activado INTEGER DEFAULT 1
)
GO
