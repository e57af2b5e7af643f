-- 01_tables (fiscal documents and bank files): the SAF-T invoice types that client document types point
-- to, and the header values of the Multibanco references file (A007: the date mark of the last file).
CREATE TABLE tbDocumentos_Tipos_InvoiceTypes (
  invoice_type_id INTEGER NOT NULL PRIMARY KEY,
  codigo {{TEXT}},
  descrit {{TEXT}}
)
GO
CREATE TABLE tbSIBS (
  A002 {{TEXT}},
  A003 {{TEXT}},
  A004 {{TEXT}},
  A006 {{TEXT}},
  A007 {{TEXT}},
  A033 {{TEXT}}
)
GO
