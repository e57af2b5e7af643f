-- 04_data (document imports): a signed invoice series for imported documents, an unsigned debit type of
-- client documents, the credit advance type when none is flagged, and blocked client documents of this
-- month in warehouse 1 (what the document payments sample pays). Keys above the existing ones.
INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, is_recibo, needs_recibo, change_stocks, invoice_type_id, doc_name, filename, predef, activo)
SELECT (SELECT MAX(tipo_doc_id) + 1 FROM tbDocumentos_Tipos WHERE tipo_doc_id < 10000), 'Factura de Quotas Importadas', 1, 0, 1, 0, 1, 'fq_importacao_no', 'Factura.doc', 0, 1
WHERE NOT EXISTS (SELECT 1 FROM tbDocumentos_Tipos WHERE doc_name = 'fq_importacao_no')
GO
INSERT INTO tbContadores (nome, contador) SELECT 'fq_importacao_no', 1 WHERE NOT EXISTS (SELECT 1 FROM tbContadores WHERE nome = 'fq_importacao_no')
GO
INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, is_recibo, needs_recibo, change_stocks, doc_name, filename, predef, activo)
SELECT (SELECT MAX(tipo_doc_id) + 1 FROM tbDocumentos_Tipos WHERE tipo_doc_id < 10000), 'Débito a Clientes', 1, 0, 1, 0, 'debito_clientes_no', 'Documento.doc', 0, 1
WHERE NOT EXISTS (SELECT 1 FROM tbDocumentos_Tipos WHERE doc_name = 'debito_clientes_no')
GO
INSERT INTO tbContadores (nome, contador) SELECT 'debito_clientes_no', 5 WHERE NOT EXISTS (SELECT 1 FROM tbContadores WHERE nome = 'debito_clientes_no')
GO
INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, is_recibo, needs_recibo, change_stocks, predef, doc_name, filename, link_encomendas, centro_id, adiantamento, adiantamento_credito)
SELECT 10124, 'Adiantamento', -1, 0, 1, 0, 0, '10124_no', 'Documento.doc', 0, NULL, 0, 1
WHERE NOT EXISTS (SELECT 1 FROM tbDocumentos_Tipos WHERE adiantamento_credito <> 0 OR tipo_doc_id = 10124)
GO
INSERT INTO tbContadores (nome, contador) SELECT '10124_no', 1
WHERE NOT EXISTS (SELECT 1 FROM tbContadores WHERE nome = '10124_no') AND EXISTS (SELECT 1 FROM tbDocumentos_Tipos WHERE tipo_doc_id = 10124)
GO
INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, data, finalizado, imprimido, anulado, cond_pag_id, data_created, data_modified, created_by, nome, genero_id, contribuinte, valor, iva, desconto, desconto_perc, total, bloqueado)
SELECT 1, (SELECT MAX(documento_main_id) + 1 FROM tbDocumentos), t.tipo_doc_id, '1', 3, {{MONTHSTART(0)}}, 1, 0, 0, 1, {{NOW}}, {{NOW}}, 'sa', 'Maria José Costa', 1, '345678901', 25, 0, 0, 0, 25, 1
FROM tbDocumentos_Tipos t WHERE t.doc_name = 'debito_clientes_no'
GO
INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, data, finalizado, imprimido, anulado, cond_pag_id, data_created, data_modified, created_by, nome, genero_id, contribuinte, valor, iva, desconto, desconto_perc, total, bloqueado)
SELECT 1, (SELECT MAX(documento_main_id) + 1 FROM tbDocumentos), t.tipo_doc_id, '2', 4, {{MONTHSTART(0)}}, 1, 0, 0, 1, {{NOW}}, {{NOW}}, 'sa', 'Rui Manuel Ferreira', 1, '456789012', 40, 0, 0, 0, 40, 1
FROM tbDocumentos_Tipos t WHERE t.doc_name = 'debito_clientes_no'
GO
INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, data, finalizado, imprimido, anulado, cond_pag_id, data_created, data_modified, created_by, nome, genero_id, contribuinte, valor, iva, desconto, desconto_perc, total, bloqueado)
SELECT 1, (SELECT MAX(documento_main_id) + 1 FROM tbDocumentos), t.tipo_doc_id, '3', 4, {{MONTHSTART(0)}}, 1, 0, 0, 1, {{NOW}}, {{NOW}}, 'sa', 'Rui Manuel Ferreira', 1, '456789012', 10, 0, 0, 0, 10, 1
FROM tbDocumentos_Tipos t WHERE t.doc_name = 'debito_clientes_no'
GO
INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, data, finalizado, imprimido, anulado, cond_pag_id, data_created, data_modified, created_by, nome, genero_id, contribuinte, valor, iva, desconto, desconto_perc, total, bloqueado)
SELECT 1, (SELECT MAX(documento_main_id) + 1 FROM tbDocumentos), t.tipo_doc_id, '4', 7, {{MONTHSTART(0)}}, 1, 0, 0, 1, {{NOW}}, {{NOW}}, 'sa', 'Inês Rodrigues', 1, '789012345', 12.5, 0, 0, 0, 12.5, 1
FROM tbDocumentos_Tipos t WHERE t.doc_name = 'debito_clientes_no'
GO
INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, nome, preco, taxa_iva, iva_id, desconto, quantidade, tipo_detail_id)
SELECT d.armazem_id, d.documento_main_id, d.documento_main_id, 'Saldo:', d.total, 0, 0, 0, 1, 2
FROM tbDocumentos d JOIN tbDocumentos_Tipos t ON t.tipo_doc_id = d.tipo_doc_id WHERE t.doc_name = 'debito_clientes_no'
GO
UPDATE tbContadores SET contador = (SELECT MAX(documento_main_id) + 1 FROM tbDocumentos)
WHERE nome IN ('documento_main_id', 'documento_item_id') AND contador <= (SELECT MAX(documento_main_id) FROM tbDocumentos)
GO
