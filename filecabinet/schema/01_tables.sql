-- 01_tables: the document archive: one row per archived file and the catalogues around it.
-- path and filename name files on a case-sensitive disk, so they compare exactly (plain TEXT).
CREATE TABLE tbArquivo_Documental (
  doc_id {{IDENTITY}},
  contacto_id INTEGER NOT NULL,
  tipo_id INTEGER,
  related_id INTEGER,
  filename TEXT,
  path TEXT,
  created_date {{DATETIME}},
  created_by {{TEXT}},
  subfolder {{TEXT}},
  descrit {{TEXT}},
  descrit_id INTEGER,
  obs TEXT
)
GO
CREATE INDEX ixArquivo_Documental_Contacto ON tbArquivo_Documental (contacto_id)
GO
CREATE TABLE tbArquivo_Documental_Tipos (
  tipo_id {{IDENTITY}},
  descrit {{TEXT}}
)
GO
CREATE TABLE tbArquivo_Documental_Classes (
  descrit_id {{IDENTITY}},
  descrit {{TEXT}}
)
GO
CREATE TABLE tbArquivo_Documental_Folders (
  descrit {{TEXT}}
)
