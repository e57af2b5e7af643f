-- 04_data: the labels of the import kinds and outcomes (every database), and a past demonstration run.
INSERT INTO tbImportacao_Dados_Tipos (tipo_id, descrit) SELECT 5, 'Contactos' WHERE NOT EXISTS (SELECT 1 FROM tbImportacao_Dados_Tipos WHERE tipo_id = 5)
GO
INSERT INTO tbImportacao_Dados_Tipos (tipo_id, descrit) SELECT 10, 'Documentos' WHERE NOT EXISTS (SELECT 1 FROM tbImportacao_Dados_Tipos WHERE tipo_id = 10)
GO
INSERT INTO tbImportacao_Dados_Tipos (tipo_id, descrit) SELECT 100, 'Processamento de Quotas' WHERE NOT EXISTS (SELECT 1 FROM tbImportacao_Dados_Tipos WHERE tipo_id = 100)
GO
INSERT INTO tbImportacao_Dados_Tipos (tipo_id, descrit) SELECT 101, 'Quotizações' WHERE NOT EXISTS (SELECT 1 FROM tbImportacao_Dados_Tipos WHERE tipo_id = 101)
GO
INSERT INTO tbImportacao_Dados_Tipos (tipo_id, descrit) SELECT 102, 'Quotizações (Pagamentos)' WHERE NOT EXISTS (SELECT 1 FROM tbImportacao_Dados_Tipos WHERE tipo_id = 102)
GO
INSERT INTO tbImportacao_Dados_Operacoes (operacao_id, descrit) SELECT 1, 'Actualizado' WHERE NOT EXISTS (SELECT 1 FROM tbImportacao_Dados_Operacoes WHERE operacao_id = 1)
GO
INSERT INTO tbImportacao_Dados_Operacoes (operacao_id, descrit) SELECT 2, 'Criado' WHERE NOT EXISTS (SELECT 1 FROM tbImportacao_Dados_Operacoes WHERE operacao_id = 2)
GO
INSERT INTO tbImportacao_Dados_Operacoes (operacao_id, descrit) SELECT 3, 'Rejeitado' WHERE NOT EXISTS (SELECT 1 FROM tbImportacao_Dados_Operacoes WHERE operacao_id = 3)
GO
INSERT INTO tbImportacao_Dados (tipo_id, data_inicio, created_by, data_fim) VALUES (5, {{NOW-1}}, 'sa', {{NOW-1}})
GO
INSERT INTO tbImportacao_Dados_Details (import_id, tipo_id, related_id, descrit, operacao_id) SELECT MAX(import_id), 5, 1, 'Ana Maria Silva', 1 FROM tbImportacao_Dados
GO
INSERT INTO tbContactos_Institucionais_Areas_Negocio (descrit) SELECT 'Comércio a retalho' WHERE NOT EXISTS (SELECT 1 FROM tbContactos_Institucionais_Areas_Negocio WHERE descrit = 'Comércio a retalho')
GO
INSERT INTO tbContactos_Institucionais_Areas_Negocio (descrit) SELECT 'Serviços de consultoria' WHERE NOT EXISTS (SELECT 1 FROM tbContactos_Institucionais_Areas_Negocio WHERE descrit = 'Serviços de consultoria')
GO
INSERT INTO tbContactos_Institucionais_Tipos (descrit) SELECT 'Sociedade por Quotas' WHERE NOT EXISTS (SELECT 1 FROM tbContactos_Institucionais_Tipos WHERE descrit = 'Sociedade por Quotas')
GO
INSERT INTO tbContactos_Institucionais_Tipos (descrit) SELECT 'Sociedade Anónima' WHERE NOT EXISTS (SELECT 1 FROM tbContactos_Institucionais_Tipos WHERE descrit = 'Sociedade Anónima')
GO
INSERT INTO tbOutros_Contactos_Permitions_Criar_Groups (code, group_code, user_code) SELECT '$0001', '$00011111', '' WHERE NOT EXISTS (SELECT 1 FROM tbOutros_Contactos_Permitions_Criar_Groups WHERE code = '$0001')
GO
