-- 04_data: demonstration bank accounts (the current account closed up to 40 days ago, a protected savings
-- account, the cash box), the warehouse, payment conditions and document types their movements need, and
-- invoices paid by receipts, supplier, cost and patient receipts, a payment booked straight into the
-- account and transfers, all dated around the day the database is built so the statement's default period
-- (30 days back, 90 ahead) shows earlier, reconciled and future movements. Policies "#2301" (the statement
-- window) and "#2302" (protected accounts) for the administrators. The invoices (type 1, warehouse 1, ids 1
-- to 5) are written open: the demonstration's set-up finalises exactly these ids through the fiscal engine
-- (kDemoInvoiceIds), which numbers and signs them.
INSERT INTO tbSecurityPolicies (code, descrit, descrit2, users_groups) VALUES ('#2301', 'Contas bancárias', 'Abrir a análise de contas bancárias', '$0001')
GO
INSERT INTO tbSecurityPolicies (code, descrit, descrit2, users_groups) VALUES ('#2302', 'Contas protegidas', 'Ver e movimentar as contas bancárias protegidas', '$0001')
GO
INSERT INTO tbContas_Bancarias_Bancos (banco_id, descrit) SELECT 1, 'Banco Atlântico' WHERE NOT EXISTS (SELECT 1 FROM tbContas_Bancarias_Bancos WHERE banco_id = 1)
GO
INSERT INTO tbContas_Bancarias_Bancos (banco_id, descrit) SELECT 2, 'Caixa Central de Crédito' WHERE NOT EXISTS (SELECT 1 FROM tbContas_Bancarias_Bancos WHERE banco_id = 2)
GO
INSERT INTO tbContas_Bancarias_Tipos (tipo_id, descrit) SELECT 1, 'Conta à ordem' WHERE NOT EXISTS (SELECT 1 FROM tbContas_Bancarias_Tipos WHERE tipo_id = 1)
GO
INSERT INTO tbContas_Bancarias_Tipos (tipo_id, descrit) SELECT 2, 'Conta a prazo' WHERE NOT EXISTS (SELECT 1 FROM tbContas_Bancarias_Tipos WHERE tipo_id = 2)
GO
INSERT INTO tbContas_Bancarias_Tipos (tipo_id, descrit) SELECT 3, 'Caixa' WHERE NOT EXISTS (SELECT 1 FROM tbContas_Bancarias_Tipos WHERE tipo_id = 3)
GO
INSERT INTO tbContas_Bancarias (conta_id, tipo_id, banco_id, code, descrit, conta_no, nib, saldo, saldo_data, data_closed, protected, inactivo) VALUES (1, 1, 1, 'CO', 'Conta à Ordem', '0012 3456 7890', '0035 0012 00123456789 01', 12500, {{TODAY(-180)}}, {{TODAY(-40)}}, 0, 0)
GO
INSERT INTO tbContas_Bancarias (conta_id, tipo_id, banco_id, code, descrit, conta_no, nib, saldo, saldo_data, data_closed, protected, inactivo) VALUES (2, 2, 2, 'CP', 'Conta Poupança', '9876 5432 1000', '0036 0098 76543210001 55', 30000, {{TODAY(-180)}}, NULL, 1, 0)
GO
INSERT INTO tbContas_Bancarias (conta_id, tipo_id, banco_id, code, descrit, conta_no, nib, saldo, saldo_data, data_closed, protected, inactivo) VALUES (3, 3, NULL, 'CX', 'Caixa', NULL, NULL, 500, {{TODAY(-180)}}, NULL, 0, 0)
GO
INSERT INTO tbArmazens (armazem_id, predef, descrit, contribuinte, last_update, nome, morada, cod_postal, localidade, distrito) VALUES (1, 1, 'Sede', '501234567', {{NODATE}}, 'Quorvel Demonstração, Lda.', 'Rua Augusta, 100', '1100-053', 'Lisboa', 'Lisboa')
GO
INSERT INTO tbCondicoes_Pagamento (cond_pag_id, descrit, no_dias, predef) SELECT 1, 'Pronto pagamento', 0, 1 WHERE NOT EXISTS (SELECT 1 FROM tbCondicoes_Pagamento WHERE cond_pag_id = 1)
GO
INSERT INTO tbCondicoes_Pagamento (cond_pag_id, descrit, no_dias, predef) SELECT 2, 'A 30 dias', 30, 0 WHERE NOT EXISTS (SELECT 1 FROM tbCondicoes_Pagamento WHERE cond_pag_id = 2)
GO
INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name, filename, no_copias, predef, activo) VALUES (1, 'Factura', 1, '1_no', 'Factura.doc', 2, 1, 1)
GO
INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name, filename, no_copias, predef, activo) VALUES (2, 'Nota de Crédito', -1, '2_no', 'Factura.doc', 2, 0, 1)
GO
INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, data, finalizado, imprimido, anulado, cond_pag_id, created_by, nome, genero_id, morada, cod_postal, localidade, contribuinte, valor, iva, desconto, desconto_perc, total, obs) VALUES (1, 1, 1, NULL, 1, {{TODAY(-65, 10:15)}}, 0, 0, 0, 1, 'sa', 'Ana Maria Silva', 1, 'Rua das Flores, 12', '1000-100', 'Lisboa', '123456789', 1000, 230, 0, 0, 1230, 'Serviços de consultoria')
GO
INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, data, finalizado, imprimido, anulado, cond_pag_id, created_by, nome, genero_id, morada, cod_postal, localidade, contribuinte, valor, iva, desconto, desconto_perc, total) VALUES (1, 2, 1, NULL, 2, {{TODAY(-25, 11:00)}}, 0, 0, 0, 2, 'sa', 'João Pedro D''Almeida', 1, 'Avenida da Liberdade, 200', '1250-096', 'Lisboa', '234567890', 500, 115, 0, 0, 615)
GO
INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, data, finalizado, imprimido, anulado, cond_pag_id, created_by, nome, genero_id, morada, cod_postal, localidade, contribuinte, valor, iva, desconto, desconto_perc, total) VALUES (1, 3, 1, NULL, 3, {{TODAY(-6, 9:30)}}, 0, 0, 0, 1, 'sa', 'Maria José Costa', 1, 'Rua de Santa Catarina, 45', '4000-447', 'Porto', '345678901', 300, 69, 0, 0, 369)
GO
INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, data, finalizado, imprimido, anulado, cond_pag_id, created_by, nome, genero_id, morada, cod_postal, localidade, contribuinte, valor, iva, desconto, desconto_perc, total) VALUES (1, 4, 1, NULL, 5, {{TODAY(-1, 16:45)}}, 0, 0, 0, 2, 'sa', 'Sofia Almeida Santos', 1, 'Rua Direita, 8', '8000-100', 'Faro', '567890123', 200, 46, 0, 0, 246)
GO
INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, data, finalizado, imprimido, anulado, cond_pag_id, created_by, nome, genero_id, morada, cod_postal, localidade, contribuinte, valor, iva, desconto, desconto_perc, total) VALUES (1, 5, 1, NULL, 11, {{TODAY(-3, 14:20)}}, 0, 0, 0, 1, 'sa', 'Quorvel Demonstração, Lda.', 2, 'Rua Augusta, 100', '1100-053', 'Lisboa', '501234567', 100, 23, 0, 0, 123)
GO
INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, codigo, nome, preco, taxa_iva, iva_id, desconto, quantidade, tipo_detail_id) VALUES (1, 1, 1, 'CONS', 'Consultoria (horas)', 80, 0.23, 1, 0, 10, 2)
GO
INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, codigo, nome, preco, taxa_iva, iva_id, desconto, quantidade, tipo_detail_id) VALUES (1, 1, 2, 'DESL', 'Deslocações', 200, 0.23, 1, 0, 1, 2)
GO
INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, codigo, nome, preco, taxa_iva, iva_id, desconto, quantidade, tipo_detail_id) VALUES (1, 2, 3, 'CONS', 'Consultoria (horas)', 50, 0.23, 1, 0, 10, 2)
GO
INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, codigo, nome, preco, taxa_iva, iva_id, desconto, quantidade, tipo_detail_id) VALUES (1, 3, 4, 'FORM', 'Formação', 300, 0.23, 1, 0, 1, 2)
GO
INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, codigo, nome, preco, taxa_iva, iva_id, desconto, quantidade, tipo_detail_id) VALUES (1, 4, 5, 'LIVR', 'Manual de procedimentos', 40, 0.23, 1, 0, 5, 2)
GO
INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, codigo, nome, preco, taxa_iva, iva_id, desconto, quantidade, tipo_detail_id) VALUES (1, 5, 6, 'QUOT', 'Quotização anual', 100, 0.23, 1, 0, 1, 2)
GO
INSERT INTO tbDocumentos_Recibos (recibo_id, armazem_id, data, finalizado, imprimido, anulado, created_by, modified_by, nome, conta_id, data_debito) VALUES (1, 1, {{TODAY(-60, 10:00)}}, 1, 0, 0, 'sa', 'sa', 'Ana Maria Silva', 1, {{TODAY(-59)}})
GO
INSERT INTO tbDocumentos_Recibos (recibo_id, armazem_id, data, finalizado, imprimido, anulado, created_by, modified_by, nome, conta_id, data_debito) VALUES (2, 1, {{TODAY(-20, 15:30)}}, 1, 0, 0, 'sa', 'sa', 'João Pedro D''Almeida', 1, {{TODAY(-19)}})
GO
INSERT INTO tbDocumentos_Recibos (recibo_id, armazem_id, data, finalizado, imprimido, anulado, created_by, modified_by, nome, conta_id) VALUES (3, 1, {{TODAY(-5, 12:10)}}, 1, 0, 0, 'sa', 'sa', 'Maria José Costa', 1)
GO
INSERT INTO tbDocumentos_Recibos (recibo_id, armazem_id, data, finalizado, imprimido, anulado, created_by, modified_by, nome, conta_id) VALUES (4, 1, {{TODAY(10, 9:00)}}, 0, 0, 0, 'sa', 'sa', 'Sofia Almeida Santos', 1)
GO
INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, data, valor, anulado) VALUES (1, 1, 1, 1, {{TODAY(-60, 10:00)}}, 1230, 0)
GO
INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, data, valor, anulado) VALUES (1, 2, 2, 2, {{TODAY(-20, 15:30)}}, 615, 0)
GO
INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, data, valor, anulado) VALUES (1, 3, 3, 3, {{TODAY(-5, 12:10)}}, 369, 0)
GO
INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, data, valor, anulado) VALUES (1, 4, 4, 4, {{TODAY(10, 9:00)}}, 246, 0)
GO
INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, data, valor, anulado, conta_id) VALUES (1, 5, 5, NULL, {{TODAY(-2, 11:40)}}, 123, 0, 1)
GO
INSERT INTO tbDocumentos_Fornec_Recibos (recibo_id, armazem_id, conta_id, data, nome, valor, anulado) VALUES (1, 1, 1, {{TODAY(-12, 10:30)}}, 'Papelaria Central, Lda.', 184.5, 0)
GO
INSERT INTO tbCustos_Recibos (recibo_id, armazem_id, conta_id, data, nome, valor, anulado) VALUES (1, 1, 1, {{TODAY(-3, 17:05)}}, 'Transportes Ávila & Filhos, S.A.', 310, 0)
GO
INSERT INTO tbPacientes_Tratamentos_Recibos (recibo_id, conta_id, data, nome, valor, anulado) VALUES (1, 3, {{TODAY(-4, 9:45)}}, 'Octávio Gonçalves', 45, 0)
GO
INSERT INTO tbContas_Bancarias_Transferencias (trf_id, data, data_debito, data_destino, data_debito_destino, origem_id, destino_id, valor, obs) VALUES (1, {{TODAY(-8, 9:00)}}, {{TODAY(-7)}}, {{TODAY(-8, 9:00)}}, {{TODAY(-7)}}, 1, 2, 2000, 'Reforço da poupança')
GO
INSERT INTO tbContas_Bancarias_Transferencias (trf_id, data, data_debito, data_destino, data_debito_destino, origem_id, destino_id, valor, obs) VALUES (2, {{TODAY(3, 18:00)}}, NULL, {{TODAY(3, 18:00)}}, NULL, 3, 1, 150, 'Depósito da caixa')
GO
INSERT INTO tbContadores (nome, contador) SELECT 'recibo_id', 5 WHERE NOT EXISTS (SELECT 1 FROM tbContadores WHERE nome = 'recibo_id')
GO
INSERT INTO tbContadores (nome, contador) SELECT 'pag_id', 6 WHERE NOT EXISTS (SELECT 1 FROM tbContadores WHERE nome = 'pag_id')
GO
INSERT INTO tbContadores (nome, contador) SELECT 'documento_main_id', 6 WHERE NOT EXISTS (SELECT 1 FROM tbContadores WHERE nome = 'documento_main_id')
GO
INSERT INTO tbContadores (nome, contador) SELECT 'documento_item_id', 7 WHERE NOT EXISTS (SELECT 1 FROM tbContadores WHERE nome = 'documento_item_id')
GO
INSERT INTO tbContadores (nome, contador) SELECT '1_no', 1 WHERE NOT EXISTS (SELECT 1 FROM tbContadores WHERE nome = '1_no')
GO
INSERT INTO tbContadores (nome, contador) SELECT '2_no', 1 WHERE NOT EXISTS (SELECT 1 FROM tbContadores WHERE nome = '2_no')
GO
