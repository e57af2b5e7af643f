-- 04_data (console's share): demonstration rows of the catalogues above; each contact kind has a
-- protected group (system 1).
INSERT INTO tbContactos_Empresas (descrit) VALUES ('Quorvel Demonstração, Lda.')
GO
INSERT INTO tbContactos_Departamentos (descrit) VALUES ('Administração')
GO
INSERT INTO tbContactos_Departamentos (descrit) VALUES ('Contabilidade')
GO
INSERT INTO tbContactos_Cargos (descrit) VALUES ('Director')
GO
INSERT INTO tbContactos_Cargos (descrit) VALUES ('Técnico')
GO
INSERT INTO tbProcessos_Tribunais_Descrits (descrit) VALUES ('Tribunal Judicial de Lisboa')
GO
INSERT INTO tbProcessos_Tipos (descrit) VALUES ('Cível')
GO
INSERT INTO tbProcessos_Tipos (descrit) VALUES ('Laboral')
GO
INSERT INTO tbProcessos_Trabalhos_Tipos (descrit) VALUES ('Consulta')
GO
INSERT INTO tbProcessos_Trabalhos_Tipos (descrit) VALUES ('Contencioso')
GO
INSERT INTO tbClientes_Tipos (tipo_id, descrit, system) VALUES (1, 'Clientes', 1)
GO
INSERT INTO tbClientes_Tipos (tipo_id, descrit, system) VALUES (2, 'Clientes de demonstração', 0)
GO
INSERT INTO tbClientes_Tipos_Sub (tipo_id, descrit) VALUES (2, 'Empresas')
GO
INSERT INTO tbClientes_Tipos_Sub (tipo_id, descrit) VALUES (2, 'Particulares')
GO
INSERT INTO tbClientes_Advogados_Tipos (tipo_id, descrit, system) VALUES (1, 'Clientes (Advogados)', 1)
GO
INSERT INTO tbEntidades_Custos_Tipos (tipo_id, descrit, system) VALUES (1, 'Entidades de Custos', 1)
GO
INSERT INTO tbEntidades_Custos_Tipos_Sub (tipo_id, descrit) VALUES (1, 'Serviços')
GO
