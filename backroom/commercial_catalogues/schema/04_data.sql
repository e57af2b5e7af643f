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
