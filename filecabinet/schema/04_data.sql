-- 04_data: document types (1 policies, 2 claims), document classes and proposed subfolder names.
INSERT INTO tbArquivo_Documental_Tipos (tipo_id, descrit) VALUES (1, 'Apólices')
GO
INSERT INTO tbArquivo_Documental_Tipos (tipo_id, descrit) VALUES (2, 'Processos de Sinistros')
GO
INSERT INTO tbArquivo_Documental_Classes (descrit_id, descrit) VALUES (1, 'Contrato')
GO
INSERT INTO tbArquivo_Documental_Classes (descrit_id, descrit) VALUES (2, 'Correspondência')
GO
INSERT INTO tbArquivo_Documental_Classes (descrit_id, descrit) VALUES (3, 'Documento de identificação')
GO
INSERT INTO tbArquivo_Documental_Classes (descrit_id, descrit) VALUES (4, 'Factura')
GO
INSERT INTO tbArquivo_Documental_Classes (descrit_id, descrit) VALUES (5, 'Recibo')
GO
INSERT INTO tbArquivo_Documental_Folders (descrit) VALUES ('Contratos')
GO
INSERT INTO tbArquivo_Documental_Folders (descrit) VALUES ('Correspondência')
GO
INSERT INTO tbArquivo_Documental_Folders (descrit) VALUES ('Digitalizações')
GO
INSERT INTO tbArquivo_Documental_Folders (descrit) VALUES ('Facturas e Recibos')
