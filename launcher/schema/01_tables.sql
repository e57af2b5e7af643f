-- 01_tables: the database version the upgrade check reports.
CREATE TABLE tbVersao (
  versao INTEGER NOT NULL
)
GO
