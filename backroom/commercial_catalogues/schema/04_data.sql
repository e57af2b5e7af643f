-- 04_data (console's share; the banks, account types and payment conditions come with the bank
-- accounts' demonstration rows): demonstration rows, and the counters that new families, sub-families,
-- payment conditions and return types draw their keys from (each holds the next key), with the
-- registration counters and the receipt-copies counter.
INSERT INTO tbModos_Pagamento (descrit, predef) VALUES ('Numerário', 1)
GO
INSERT INTO tbModos_Pagamento (descrit, predef) VALUES ('Transferência Bancária', 0)
GO
INSERT INTO tbModos_Pagamento (descrit, predef) VALUES ('Multibanco', 0)
GO
INSERT INTO tbProdutos_Familias (familia_id, descrit) VALUES (1, 'Material de Escritório')
GO
INSERT INTO tbProdutos_Familias (familia_id, descrit) VALUES (2, 'Informática')
GO
INSERT INTO tbProdutos_Subfamilias (subfamilia_id, familia_id, descrit) VALUES (1, 1, 'Papel')
GO
INSERT INTO tbProdutos_Subfamilias (subfamilia_id, familia_id, descrit) VALUES (2, 1, 'Canetas')
GO
INSERT INTO tbProdutos_Subfamilias (subfamilia_id, familia_id, descrit) VALUES (3, 2, 'Computadores')
GO
INSERT INTO tbEncomendas_Estados (estado_id, descrit) VALUES (1, 'Devolvido')
GO
INSERT INTO tbCustos_Tipos_Grupos (descrit) VALUES ('Despesas Gerais')
GO
INSERT INTO tbContadores (nome, contador) VALUES ('familia_id', 3)
GO
INSERT INTO tbContadores (nome, contador) VALUES ('subfamilia_id', 4)
GO
INSERT INTO tbContadores (nome, contador) VALUES ('cond_pag_id', 3)
GO
INSERT INTO tbContadores (nome, contador) VALUES ('retorno_estado_id', 2)
GO
INSERT INTO tbContadores (nome, contador) VALUES ('no_registo', 1)
GO
INSERT INTO tbContadores (nome, contador) VALUES ('no_registo_custos', 1)
GO
INSERT INTO tbContadores (nome, contador) VALUES ('recibo_no_copias', 1)
GO
-- Demonstration warehouses 2 and 7 (warehouse 1 comes with the bank accounts' rows), colours, sizes, the
-- three price types (one default per kind) with their counter, products with prices, cost types with
-- costs on one, and the policy that lets administrators change bank accounts.
INSERT INTO tbArmazens (armazem_id, predef, descrit, contribuinte, can_modify_produts, has_stocks, sql_gateway, sincronize_utilizadores, sincronize_modos_pagamento, last_update, nome, morada, cod_postal, localidade, distrito) VALUES (2, 0, 'Armazém do Norte', '501234567', 1, 1, 0, 0, 0, {{NODATE}}, 'Quorvel Demonstração, Lda.', 'Rua de Santa Catarina, 50', '4000-447', 'Porto', 'Porto')
GO
INSERT INTO tbArmazens (armazem_id, predef, descrit, contribuinte, can_modify_produts, has_stocks, sql_gateway, sincronize_utilizadores, sincronize_modos_pagamento, last_update, nome, localidade) VALUES (7, 0, 'Loja de Coimbra', '501234567', 0, 0, 0, 0, 0, {{NODATE}}, 'Quorvel Demonstração, Lda.', 'Coimbra')
GO
INSERT INTO tbProdutos_Cores (descrit, code) VALUES ('Branco', 'BR')
GO
INSERT INTO tbProdutos_Cores (descrit, code) VALUES ('Preto', 'PR')
GO
INSERT INTO tbProdutos_Cores (descrit, code) VALUES ('Azul', NULL)
GO
INSERT INTO tbProdutos_Tamanhos (descrit, code) VALUES ('Pequeno', 'S')
GO
INSERT INTO tbProdutos_Tamanhos (descrit, code) VALUES ('Médio', 'M')
GO
INSERT INTO tbProdutos_Tamanhos (descrit, code) VALUES ('Grande', 'L')
GO
INSERT INTO tbProdutos_Precos_Tipos (tipo_id, descrit, predef_venda, predef_custo, predef_encomenda) VALUES (1, 'Preço de Venda ao Público', 1, 0, 0)
GO
INSERT INTO tbProdutos_Precos_Tipos (tipo_id, descrit, predef_venda, predef_custo, predef_encomenda) VALUES (2, 'Preço de Custo', 0, 1, 0)
GO
INSERT INTO tbProdutos_Precos_Tipos (tipo_id, descrit, predef_venda, predef_custo, predef_encomenda) VALUES (3, 'Preço de Revenda', 0, 0, 1)
GO
INSERT INTO tbContadores (nome, contador) VALUES ('preco_tipo_id', 4)
GO
INSERT INTO tbProdutos (produto_id, codigo, descrit, familia_id, subfamilia_id) VALUES (1, 'PAP-A4', 'Resma de papel A4', 1, 1)
GO
INSERT INTO tbProdutos (produto_id, codigo, descrit, familia_id, subfamilia_id) VALUES (2, 'CAN-AZ', 'Caneta azul', 1, 2)
GO
INSERT INTO tbProdutos (produto_id, codigo, descrit, familia_id, subfamilia_id) VALUES (3, 'PC-15', 'Computador portátil 15"', 2, 3)
GO
INSERT INTO tbProdutos_Precos (produto_id, tipo_id, preco, iva_id, predef) VALUES (1, 1, 4.5, 3, 1)
GO
INSERT INTO tbProdutos_Precos (produto_id, tipo_id, preco, iva_id, predef) VALUES (1, 2, 3.1, 3, 0)
GO
INSERT INTO tbProdutos_Precos (produto_id, tipo_id, preco, iva_id, predef) VALUES (2, 1, 0.8, 3, 1)
GO
INSERT INTO tbProdutos_Precos (produto_id, tipo_id, preco, iva_id, predef) VALUES (3, 1, 899, 3, 1)
GO
INSERT INTO tbProdutos_Precos (produto_id, tipo_id, preco, iva_id, predef) VALUES (3, 3, 850, 3, 0)
GO
INSERT INTO tbCustos_Tipos (grupo_id, codigo, descrit, iva_id, perc_iva_dedutivel, validade_inicio, validade_fim) VALUES (1, 'ELE', 'Electricidade', 3, 1, '2020-01-01 00:00:00', '2030-12-31 00:00:00')
GO
INSERT INTO tbCustos_Tipos (grupo_id, codigo, descrit, iva_id, perc_iva_dedutivel, validade_inicio, validade_fim) VALUES (1, 'COM', 'Comunicações', 3, 0.5, '2020-01-01 00:00:00', '2030-12-31 00:00:00')
GO
INSERT INTO tbCustos_Tipos (grupo_id, codigo, descrit, iva_id, perc_iva_dedutivel, validade_inicio, validade_fim) VALUES (NULL, 'DES', 'Deslocações', 2, 0, '2020-01-01 00:00:00', '2030-12-31 00:00:00')
GO
INSERT INTO tbCustos (custo_tipo_id, data, descrit, valor) SELECT custo_tipo_id, {{TODAY(-20)}}, 'Factura de electricidade', 120.35 FROM tbCustos_Tipos WHERE codigo = 'ELE'
GO
INSERT INTO tbCustos (custo_tipo_id, data, descrit, valor) SELECT custo_tipo_id, {{TODAY(-50)}}, 'Factura de electricidade', 98.10 FROM tbCustos_Tipos WHERE codigo = 'ELE'
GO
INSERT INTO tbSecurityPolicies (code, descrit, descrit2, users_groups) VALUES ('#2303', 'Contas bancárias (propriedades)', 'Alterar e remover contas bancárias', '$0001')
GO
