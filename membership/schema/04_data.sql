-- 04_data: demonstration rows of the members' catalogues and the modalities.
INSERT INTO tbAssociados_Bases (descrit) VALUES ('Lisboa')
GO
INSERT INTO tbAssociados_Categorias (descrit) VALUES ('Efectivo')
GO
INSERT INTO tbAssociados_Categorias (descrit) VALUES ('Honorário')
GO
INSERT INTO tbAssociados_Empresas (descrit, contador) VALUES ('Quorvel Demonstração, Lda.', 'associado_no_1')
GO
INSERT INTO tbAssociados_Modos_Pagamentos (descrit) VALUES ('Desconto no Vencimento')
GO
INSERT INTO tbAssociados_Modos_Pagamentos (descrit) VALUES ('Multibanco')
GO
INSERT INTO tbAssociados_Situacoes_Laborais (descrit, need_causa) VALUES ('No activo', 0)
GO
INSERT INTO tbAssociados_Situacoes_Laborais (descrit, need_causa) VALUES ('Baixa', 1)
GO
INSERT INTO tbAssociados_Situacoes_Laborais_Causas (descrit) VALUES ('Doença')
GO
INSERT INTO tbAssociados_Tipos (tipo_id, descrit) VALUES (1, 'Associados')
GO
INSERT INTO tbAssociados_Tipos_Sub (tipo_id, descrit) VALUES (1, 'Fundadores')
GO
INSERT INTO tbContactos_Eventos_Tipos (descrit) VALUES ('Ginásio')
GO
INSERT INTO tbPlano_Saude_Familias_Seguradoras (descrit) VALUES ('Seguradora de Demonstração')
GO
