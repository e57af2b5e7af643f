-- 01_tables: members' modalities (the e-mail campaigns read them as contact categories).
CREATE TABLE tbContactos_Eventos_Tipos (
  evento_id {{IDENTITY}},
  descrit {{TEXT}},
  tipo_quota_id INTEGER
)
GO
CREATE TABLE tbContactos_Eventos (
  contacto_id INTEGER NOT NULL,
  evento_id INTEGER NOT NULL,
  data_inicio {{DATETIME}},
  data_fim {{DATETIME}},
  activado INTEGER DEFAULT 1,
  taxa {{MONEY}}
)
GO
