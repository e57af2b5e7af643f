-- 01_tables: the archive's document classes (the console edits them).
CREATE TABLE tbArquivo_Documental_Classes (
  descrit_id {{IDENTITY}},
  descrit {{TEXT}}
)
GO
