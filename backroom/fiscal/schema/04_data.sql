-- 04_data (fiscal): the SAF-T invoice types; the demonstration invoice and credit note are signed series.
INSERT INTO tbDocumentos_Tipos_InvoiceTypes (invoice_type_id, codigo, descrit) VALUES (1, 'FT', 'Factura')
GO
INSERT INTO tbDocumentos_Tipos_InvoiceTypes (invoice_type_id, codigo, descrit) VALUES (2, 'ND', 'Nota de débito')
GO
INSERT INTO tbDocumentos_Tipos_InvoiceTypes (invoice_type_id, codigo, descrit) VALUES (3, 'NC', 'Nota de crédito')
GO
INSERT INTO tbDocumentos_Tipos_InvoiceTypes (invoice_type_id, codigo, descrit) VALUES (4, 'VD', 'Venda a dinheiro')
GO
INSERT INTO tbDocumentos_Tipos_InvoiceTypes (invoice_type_id, codigo, descrit) VALUES (5, 'FS', 'Factura simplificada')
GO
INSERT INTO tbDocumentos_Tipos_InvoiceTypes (invoice_type_id, codigo, descrit) VALUES (6, 'FR', 'Factura-recibo')
GO
INSERT INTO tbDocumentos_Tipos_InvoiceTypes (invoice_type_id, codigo, descrit) VALUES (7, 'TV', 'Talão de venda')
GO
INSERT INTO tbDocumentos_Tipos_InvoiceTypes (invoice_type_id, codigo, descrit) VALUES (8, 'TD', 'Talão de devolução')
GO
INSERT INTO tbDocumentos_Tipos_InvoiceTypes (invoice_type_id, codigo, descrit) VALUES (9, 'AA', 'Alienação de activos')
GO
INSERT INTO tbDocumentos_Tipos_InvoiceTypes (invoice_type_id, codigo, descrit) VALUES (10, 'DA', 'Devolução de activos')
GO
UPDATE tbDocumentos_Tipos SET invoice_type_id = 1 WHERE doc_name = '1_no' AND invoice_type_id IS NULL
GO
UPDATE tbDocumentos_Tipos SET invoice_type_id = 3 WHERE doc_name = '2_no' AND invoice_type_id IS NULL
GO
-- Every value fits its field of the AEPS header (A002 4, A003 8, A004 8, A033 5, A006 3 characters).
INSERT INTO tbSIBS (A002, A003, A004, A006, A007, A033) VALUES ('1234', '12345678', '00000001', '978', NULL, '00001')
GO
INSERT INTO tbProdutos_Tipos (tipo_id, descrit, codigo_saft) SELECT 1, 'Mercadorias', 'P' WHERE NOT EXISTS (SELECT 1 FROM tbProdutos_Tipos WHERE tipo_id = 1)
GO
INSERT INTO tbProdutos_Tipos (tipo_id, descrit, codigo_saft) SELECT 2, 'Serviços', 'S' WHERE NOT EXISTS (SELECT 1 FROM tbProdutos_Tipos WHERE tipo_id = 2)
GO
UPDATE tbProdutos SET tipo_id = 1 WHERE tipo_id IS NULL
GO
