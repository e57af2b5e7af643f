-- 01_tables: the company whose settings the console's "Definições da Empresa" opens (its contact).
CREATE TABLE tbEmpresas (
  empresa_id {{IDENTITY}},
  contacto_id INTEGER,
  descrit {{TEXT}},
  predef INTEGER DEFAULT 0,
  system INTEGER DEFAULT 0,
  auxiliar {{TEXT}}
)
GO
