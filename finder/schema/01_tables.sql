-- 01_tables: search definitions (tbPesquisas and family) and the per-user layouts.
CREATE TABLE tbPesquisas (
  pesquisa_id INTEGER NOT NULL PRIMARY KEY,
  chave {{TEXT}},
  defaulttable {{TEXT}},
  defaultwhere {{TEXT}},
  use_defaults INTEGER,
  dsum1 {{TEXT}},
  dsum1_field {{TEXT}},
  dsum1_format {{TEXT}},
  dsum2 {{TEXT}},
  dsum2_field {{TEXT}},
  dsum2_format {{TEXT}},
  dsum3 {{TEXT}},
  dsum3_field {{TEXT}},
  dsum3_format {{TEXT}},
  help_file {{TEXT}},
  primary_key {{TEXT}},
  print_caption {{TEXT}},
  title {{TEXT}},
  autoexpand INTEGER,
  autolimpar INTEGER,
  autoselection INTEGER,
  ignorar INTEGER,
  logica {{TEXT}},
  paramet {{TEXT}},
  tabela {{TEXT}},
  campo {{TEXT}},
  grupos {{TEXT}},
  opcoes INTEGER,
  AutoSize INTEGER,
  window_left INTEGER,
  window_top INTEGER,
  window_width INTEGER,
  window_height INTEGER
)
GO
CREATE INDEX ix_tbPesquisas_chave ON tbPesquisas (chave)
GO
CREATE TABLE tbPesquisas_Fields (
  pesquisa_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  name {{TEXT}},
  align INTEGER,
  bound_field {{TEXT}},
  caption {{TEXT}},
  format {{TEXT}},
  list_field {{TEXT}},
  sql_descrit {{TEXT}},
  type {{TEXT}},
  width INTEGER,
  width_print INTEGER
)
GO
CREATE INDEX ix_tbPesquisas_Fields ON tbPesquisas_Fields (pesquisa_id, name)
GO
CREATE TABLE tbPesquisas_Tables (
  pesquisa_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  name {{TEXT}},
  sql_descrit {{TEXT}}
)
GO
CREATE TABLE tbPesquisas_Parametros (
  pesquisa_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  descrit {{TEXT}}
)
GO
CREATE TABLE tbPesquisas_List (
  pesquisa_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  descrit {{TEXT}}
)
GO
CREATE TABLE tbPesquisas_List_Order (
  pesquisa_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  descrit {{TEXT}}
)
GO
CREATE TABLE tbPesquisas_Print (
  pesquisa_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  descrit {{TEXT}}
)
GO
CREATE TABLE tbPesquisas_Print_Order (
  pesquisa_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  descrit {{TEXT}}
)
GO
CREATE TABLE tbPesquisas_Conditions (
  pesquisa_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  image_id INTEGER,
  field {{TEXT}},
  type {{TEXT}},
  valor {{TEXT}}
)
GO
CREATE TABLE tbPesquisas_Images (
  pesquisa_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  descrit {{TEXT}}
)
GO
CREATE TABLE tbPesquisas_UserDefaults (
  pesquisa_id INTEGER NOT NULL,
  user_descrit {{TEXT}} NOT NULL,
  autoexpand INTEGER,
  autolimpar INTEGER,
  autoselection INTEGER,
  ignorar INTEGER,
  logica {{TEXT}},
  paramet {{TEXT}},
  tabela {{TEXT}},
  campo {{TEXT}},
  grupos {{TEXT}},
  opcoes INTEGER,
  defaulttable {{TEXT}},
  defaultwhere {{TEXT}},
  window_left INTEGER,
  window_top INTEGER,
  window_width INTEGER,
  window_height INTEGER,
  PRIMARY KEY (pesquisa_id, user_descrit)
)
GO
CREATE TABLE tbPesquisas_Fields_UserDefaults (
  pesquisa_id INTEGER NOT NULL,
  user_descrit {{TEXT}} NOT NULL,
  name {{TEXT}} NOT NULL,
  width INTEGER,
  width_print INTEGER,
  PRIMARY KEY (pesquisa_id, user_descrit, name)
)
GO
CREATE TABLE tbPesquisas_Parametros_UserDefaults (
  pesquisa_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  descrit {{TEXT}},
  user_descrit {{TEXT}} NOT NULL
)
GO
CREATE TABLE tbPesquisas_List_UserDefaults (
  pesquisa_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  descrit {{TEXT}},
  user_descrit {{TEXT}} NOT NULL
)
GO
CREATE TABLE tbPesquisas_List_Order_UserDefaults (
  pesquisa_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  descrit {{TEXT}},
  user_descrit {{TEXT}} NOT NULL
)
GO
CREATE TABLE tbPesquisas_Print_UserDefaults (
  pesquisa_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  descrit {{TEXT}},
  user_descrit {{TEXT}} NOT NULL
)
GO
CREATE TABLE tbPesquisas_Print_Order_UserDefaults (
  pesquisa_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  descrit {{TEXT}},
  user_descrit {{TEXT}} NOT NULL
)
GO
