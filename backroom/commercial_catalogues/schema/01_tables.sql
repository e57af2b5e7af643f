-- 01_tables (console's share): banks and bank-account types, payment modes and conditions, product
-- families and sub-families, order return types and cost-type groups.
-- 01_tables: banks and bank-account types, payment conditions, warehouses and the bank accounts.
CREATE TABLE tbContas_Bancarias_Bancos (
  banco_id {{IDENTITY}},
  descrit {{TEXT}}
)
GO
CREATE TABLE tbContas_Bancarias_Tipos (
  tipo_id {{IDENTITY}},
  descrit {{TEXT}}
)
GO
CREATE TABLE tbModos_Pagamento (
  modo_pagamento_id {{IDENTITY}},
  descrit {{TEXT}},
  predef INTEGER DEFAULT 0
)
GO
CREATE TABLE tbCondicoes_Pagamento (
  cond_pag_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}},
  no_dias {{MONEY}},
  predef INTEGER DEFAULT 0
)
GO
CREATE TABLE tbProdutos_Familias (
  familia_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}}
)
GO
CREATE TABLE tbProdutos_Subfamilias (
  subfamilia_id INTEGER NOT NULL PRIMARY KEY,
  familia_id INTEGER,
  descrit {{TEXT}}
)
GO
CREATE TABLE tbEncomendas_Estados (
  estado_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}}
)
GO
CREATE TABLE tbCustos_Tipos_Grupos (
  grupo_id {{IDENTITY}},
  descrit {{TEXT}}
)
GO
CREATE TABLE tbArmazens (
  armazem_id INTEGER NOT NULL PRIMARY KEY,
  predef INTEGER DEFAULT 0,
  descrit {{TEXT}},
  contribuinte {{TEXT}},
  can_modify_produts INTEGER DEFAULT 0,
  has_stocks INTEGER DEFAULT 0,
  sql_gateway INTEGER DEFAULT 0,
  sincronize_utilizadores INTEGER DEFAULT 0,
  sincronize_modos_pagamento INTEGER DEFAULT 0,
  last_update {{DATETIME}},
  save_numbers INTEGER,
  host {{TEXT}},
  host_username {{TEXT}},
  host_password {{TEXT}},
  host_database {{TEXT}},
  nome {{TEXT}},
  morada {{TEXT}},
  cod_postal {{TEXT}},
  localidade {{TEXT}},
  distrito {{TEXT}}
)
GO
-- Money accounts: saldo is the opening balance on saldo_data; data_closed closes the account's movements
-- up to that moment.
CREATE TABLE tbContas_Bancarias (
  conta_id {{IDENTITY}},
  tipo_id INTEGER,
  banco_id INTEGER,
  code {{TEXT}},
  descrit {{TEXT}},
  conta_no {{TEXT}},
  nib {{TEXT}},
  saldo {{MONEY}},
  saldo_data {{DATETIME}},
  data_closed {{DATETIME}},
  armazem_id INTEGER,
  utilizador_id INTEGER,
  protected INTEGER DEFAULT 0,
  inactivo INTEGER DEFAULT 0
)
GO
