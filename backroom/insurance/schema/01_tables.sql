-- 01_tables: the insurance tables another program writes; the suite reads them (the document archive's
-- policy and claim branches). Only the columns the suite reads so far.
CREATE TABLE tbClientes_Apolices (
  apolice_main_id {{IDENTITY}},
  contacto_id INTEGER,
  apolice_no {{TEXT}}
)
GO
CREATE TABLE tbClientes_Sinistros (
  sinistro_id {{IDENTITY}},
  processo_no {{TEXT}}
)
