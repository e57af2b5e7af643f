-- 01_tables: the desktop's tables (window captions, menu definitions, communications).
CREATE TABLE tbMenu (
  id INTEGER NOT NULL PRIMARY KEY,
  window_caption {{TEXT}},
  caption {{TEXT}},
  friendly_name {{TEXT}},
  editar INTEGER
)
GO
CREATE TABLE tbMenu_Main (
  menu_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}},
  obs {{TEXT}},
  ordem INTEGER,
  tipo INTEGER,
  class {{TEXT}},
  users_groups {{TEXT}}
)
GO
CREATE TABLE tbMenu_Main_Sub (
  sub_id INTEGER NOT NULL PRIMARY KEY,
  menu_id INTEGER,
  descrit {{TEXT}},
  ordem INTEGER,
  users_groups {{TEXT}}
)
GO
CREATE TABLE tbMenu_Main_Items (
  list_id INTEGER NOT NULL PRIMARY KEY,
  menu_id INTEGER,
  sub_id INTEGER,
  task {{TEXT}},
  descrit {{TEXT}},
  obs {{TEXT}},
  ordem INTEGER,
  sql_command TEXT,
  sql_where TEXT,
  sql_order TEXT,
  pesquisa_id INTEGER,
  data_field {{TEXT}},
  data_inicio TEXT,
  data_fim TEXT,
  novo INTEGER,
  abrir INTEGER,
  apagar INTEGER,
  imprimir INTEGER,
  pesquisa INTEGER,
  class {{TEXT}},
  find_view {{TEXT}},
  find_field {{TEXT}},
  find_field1 {{TEXT}},
  find_field2 {{TEXT}},
  find_field3 {{TEXT}},
  startup INTEGER,
  has_security INTEGER,
  tabela {{TEXT}},
  users_groups {{TEXT}}
)
GO
CREATE TABLE tbMenu_Main_Items_Fields (
  list_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  descrit {{TEXT}},
  PRIMARY KEY (list_id, id)
)
GO
CREATE TABLE tbMenu_Main_Items_Fields_Order (
  list_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  descrit {{TEXT}},
  PRIMARY KEY (list_id, id)
)
GO
CREATE TABLE tbMenu_Main_Items_Fields_UserDefaults (
  id INTEGER NOT NULL,
  list_id INTEGER NOT NULL,
  descrit {{TEXT}},
  user_descrit {{TEXT}} NOT NULL
)
GO
CREATE INDEX ix_tbMenu_Main_Items_Fields_UserDefaults ON tbMenu_Main_Items_Fields_UserDefaults (list_id, user_descrit)
GO
CREATE TABLE tbMenu_Main_Items_Fields_Order_UserDefaults (
  id INTEGER NOT NULL,
  list_id INTEGER NOT NULL,
  descrit {{TEXT}},
  user_descrit {{TEXT}} NOT NULL
)
GO
CREATE INDEX ix_tbMenu_Main_Items_Fields_Order_UserDefaults ON tbMenu_Main_Items_Fields_Order_UserDefaults (list_id, user_descrit)
GO
CREATE TABLE tbContactos_Comunicacoes (
  comunicacao_id {{IDENTITY}},
  contacto_id INTEGER,
  estado_id INTEGER,
  datahora {{DATETIME}},
  assunto {{TEXT}},
  obs TEXT,
  user_code {{TEXT}},
  group_code {{TEXT}}
)
GO
CREATE INDEX ix_tbContactos_Comunicacoes_estado ON tbContactos_Comunicacoes (estado_id, datahora)
GO
