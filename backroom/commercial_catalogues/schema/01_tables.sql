-- 01_tables (console's share): banks and bank-account types, payment modes and conditions, product
-- families and sub-families, order return types and cost-type groups.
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
