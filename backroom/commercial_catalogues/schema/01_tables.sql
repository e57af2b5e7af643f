-- 01_tables: banks and bank-account types, payment modes and conditions, product families and
-- sub-families, order return types, cost-type groups, warehouses and the bank accounts.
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
-- Product colours and sizes, price types and the products' prices (predef marks a product's default
-- price row), products as the catalogues read them.
CREATE TABLE tbProdutos_Cores (
  cor_id {{IDENTITY}},
  descrit {{TEXT}},
  code {{TEXT}}
)
GO
CREATE TABLE tbProdutos_Tamanhos (
  tamanho_id {{IDENTITY}},
  descrit {{TEXT}},
  code {{TEXT}}
)
GO
CREATE TABLE tbProdutos_Precos_Tipos (
  tipo_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}},
  predef_venda INTEGER DEFAULT 0,
  predef_custo INTEGER DEFAULT 0,
  predef_encomenda INTEGER DEFAULT 0
)
GO
CREATE TABLE tbProdutos (
  produto_id INTEGER NOT NULL PRIMARY KEY,
  codigo {{TEXT}},
  descrit {{TEXT}},
  familia_id INTEGER,
  subfamilia_id INTEGER,
  tipo_id INTEGER
)
GO
-- Product types with their SAF-T product type (P, S, O, I, E).
CREATE TABLE tbProdutos_Tipos (
  tipo_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}},
  codigo_saft {{TEXT}}
)
GO
CREATE TABLE tbProdutos_Precos (
  produto_id INTEGER NOT NULL,
  tipo_id INTEGER NOT NULL,
  preco {{MONEY}},
  iva_id INTEGER,
  predef INTEGER DEFAULT 0,
  PRIMARY KEY (produto_id, tipo_id)
)
GO
-- Cost types: perc_iva_dedutivel is the deductible share of the VAT as a fraction (0.5 = 50 %).
CREATE TABLE tbCustos_Tipos (
  custo_tipo_id {{IDENTITY}},
  grupo_id INTEGER,
  codigo {{TEXT}},
  descrit {{TEXT}},
  iva_id INTEGER,
  perc_iva_dedutivel {{MONEY}},
  validade_inicio {{DATETIME}},
  validade_fim {{DATETIME}}
)
GO
-- Costs, orders and supplier documents as far as the catalogues read them (their writers lie outside
-- the suite).
CREATE TABLE tbCustos (
  custo_id {{IDENTITY}},
  custo_tipo_id INTEGER,
  doc_tipo_id INTEGER,
  centro_id INTEGER,
  data {{DATETIME}},
  descrit {{TEXT}},
  valor {{MONEY}}
)
GO
CREATE TABLE tbEncomendas (
  armazem_id INTEGER NOT NULL,
  encomenda_id INTEGER NOT NULL,
  data {{DATETIME}},
  contacto_id INTEGER,
  PRIMARY KEY (armazem_id, encomenda_id)
)
GO
CREATE TABLE tbDocumentos_Fornec (
  armazem_id INTEGER NOT NULL,
  documento_main_id INTEGER NOT NULL,
  tipo_doc_id INTEGER,
  documento_no {{TEXT}},
  contacto_id INTEGER,
  cond_pag_id INTEGER,
  centro_id INTEGER,
  data {{DATETIME}},
  PRIMARY KEY (armazem_id, documento_main_id)
)
GO
