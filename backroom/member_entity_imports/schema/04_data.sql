-- 04_data: two demonstration clients (a person and a company) with their file links.
INSERT INTO tbClientes_Tipos (tipo_id, descrit) VALUES (1, 'Clientes de demonstração')
GO
INSERT INTO tbClientes (contacto_id, tipo_id) VALUES (1, 1)
GO
INSERT INTO tbClientes (contacto_id, tipo_id) VALUES (11, 1)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (1, 10)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (11, 10)
GO
INSERT INTO tbEntidades_Custos_Tipos (tipo_id, descrit) VALUES (1, 'Entidades de demonstração')
GO
