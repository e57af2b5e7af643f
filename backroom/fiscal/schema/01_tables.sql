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
-- The document series of every warehouse but warehouse 1 (whose series the type's own tbContadores row
-- keeps): the next number and the chain tip per counter name and warehouse. The fiscal engine makes the
-- table with the same text in a database built before it.
CREATE TABLE tbContadores_Series (
  nome {{TEXT}} NOT NULL,
  armazem_id INTEGER NOT NULL,
  contador INTEGER NULL,
  hash VARCHAR(1000) NULL,
  hash_inprogress INTEGER NULL DEFAULT 0,
  PRIMARY KEY (nome, armazem_id)
)
GO
