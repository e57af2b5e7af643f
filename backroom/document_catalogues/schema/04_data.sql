-- 04_data (console's share): demonstration rows; the normal VAT rate and the first cost centre are the
-- defaults.
INSERT INTO tbDocumentos_Templates (descrit, path) VALUES ('Factura', 'Templates/Factura.doc')
GO
INSERT INTO tbDocumentos_Recibos_Templates (descrit, path) VALUES ('Recibo', 'Templates/Recibo.doc')
GO
INSERT INTO tbValidadores_Levels (descrit) VALUES ('Nível 1')
GO
INSERT INTO tbValidadores_Levels (descrit) VALUES ('Nível 2')
GO
INSERT INTO tbCustos_Tipos_Documentos (doc_tipo_id, descrit, peso, predef) VALUES (1, 'Factura', 1, 1)
GO
INSERT INTO tbCustos_Tipos_Documentos (doc_tipo_id, descrit, peso, predef) VALUES (2, 'Nota de Crédito', -1, 0)
GO
INSERT INTO tbTaxas_Iva (iva_id, tx, codigo, descrit, predef) VALUES (1, 0.06, 'RED', 'Taxa reduzida', 0)
GO
INSERT INTO tbTaxas_Iva (iva_id, tx, codigo, descrit, predef) VALUES (2, 0.13, 'INT', 'Taxa intermédia', 0)
GO
INSERT INTO tbTaxas_Iva (iva_id, tx, codigo, descrit, predef) VALUES (3, 0.23, 'NOR', 'Taxa normal', 1)
GO
INSERT INTO tbTaxas_Iva (iva_id, tx, codigo, descrit, predef) VALUES (4, 0, 'ISE', 'Isento', 0)
GO
INSERT INTO tbTaxas_IVA_Insencoes (descrit, predef, auxiliar) VALUES ('M07 - Isento nos termos do artigo 9.º do CIVA', 1, 'M07')
GO
INSERT INTO tbTaxas_IVA_Insencoes (descrit, predef, auxiliar) VALUES ('M40 - IVA - autoliquidação', 0, 'M40')
GO
INSERT INTO tbCentros_Custo_Grupos (codigo, descrit) VALUES ('G1', 'Sede')
GO
INSERT INTO tbCentros_Custo (codigo, descrit, grupo_id, validade_inicio, validade_fim, predef) VALUES ('CC1', 'Administração', 1, '2024-01-01 00:00:00', '2030-12-31 00:00:00', 1)
GO
INSERT INTO tbCentros_Custo (codigo, descrit, grupo_id, validade_inicio, validade_fim, predef) VALUES ('CC2', 'Comercial', 1, '2024-01-01 00:00:00', '2030-12-31 00:00:00', 0)
GO
INSERT INTO tbPlano_Saude_Hospitais (code, nome, localidade) VALUES ('001', 'Hospital de Demonstração', 'Lisboa')
GO
INSERT INTO tbPlano_Saude_OutrasInstituicoes (descrit) VALUES ('Clínica de Demonstração')
GO
INSERT INTO tbPlano_Saude_Plafonds (code, descrit, agregado, socio, familiar, total_familia) VALUES ('1', 'Consultas', 1000, 500, 250, 750)
GO
INSERT INTO tbPlano_Saude_Plafonds (rubrica_id_main, code, descrit, percent) VALUES (1, '1.1', 'Consultas de especialidade', 0.8)
GO
-- Client document types beside the invoice and the credit note of the bank accounts' rows: a receipt
-- and the advance type, each with its counter; a second sub-coverage of the consultations.
INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, is_recibo, needs_recibo, change_stocks, doc_name, filename, no_copias, predef, activo) VALUES (3, 'Recibo', -1, 1, 0, 0, 'recibo_no', 'Recibo.doc', 1, 0, 1)
GO
INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, is_recibo, needs_recibo, change_stocks, doc_name, filename, no_copias, predef, activo, adiantamento) VALUES (4, 'Adiantamento de Cliente', 1, 0, 1, 0, 'adiantamento_no', 'Factura.doc', 1, 0, 1, 1)
GO
INSERT INTO tbContadores (nome, contador) VALUES ('recibo_no', 1)
GO
INSERT INTO tbContadores (nome, contador) VALUES ('adiantamento_no', 1)
GO
INSERT INTO tbPlano_Saude_Plafonds (rubrica_id_main, code, descrit, percent) VALUES (1, '1.2', 'Consultas de clínica geral', 0.9)
GO
INSERT INTO tbDocumentos_Fornec_Tipos (tipo_doc_id, descrit, peso, is_recibo, needs_recibo, change_stocks, doc_name) VALUES (1, 'Factura de Fornecedor', -1, 0, 1, 1, 'fornec_factura_no')
GO
INSERT INTO tbDocumentos_Fornec_Tipos (tipo_doc_id, descrit, peso, is_recibo, needs_recibo, change_stocks, doc_name) VALUES (2, 'Nota de Crédito de Fornecedor', 1, 0, 1, -1, 'fornec_credito_no')
GO
INSERT INTO tbContadores (nome, contador) VALUES ('fornec_factura_no', 1)
GO
INSERT INTO tbContadores (nome, contador) VALUES ('fornec_credito_no', 1)
GO
