-- 04_data: the desktop's captions and the menu the suite ships with; "Todos os contactos" lists the
-- demonstration contacts through the contacts search (pesquisa_id 4).
INSERT INTO tbMenu (id, window_caption, caption, friendly_name) VALUES (1, 'Quorvel - Gestão', 'Gestão', 'Quorvel')
GO
INSERT INTO tbMenu_Main (menu_id, descrit, obs, ordem, tipo, class, users_groups) VALUES (1, 'Contactos', 'Contactos, clientes e fornecedores', 1, 1, NULL, 'ALL')
GO
INSERT INTO tbMenu_Main (menu_id, descrit, obs, ordem, tipo, class, users_groups) VALUES (2, 'Associados', 'Associados, quotas e planos', 2, 1, NULL, 'ALL')
GO
INSERT INTO tbMenu_Main (menu_id, descrit, obs, ordem, tipo, class, users_groups) VALUES (3, 'Tesouraria', 'Análise de contas bancárias', 3, 2, 'QvLedger.General', 'ALL')
GO
INSERT INTO tbMenu_Main (menu_id, descrit, obs, ordem, tipo, class, users_groups) VALUES (4, 'Ferramentas Administrativas', 'Consola de administração', 4, 2, 'QvBackroom.General', 'ALL')
GO
INSERT INTO tbMenu_Main_Sub (sub_id, menu_id, descrit, ordem, users_groups) VALUES (1, 1, 'Contactos', 1, 'ALL')
GO
INSERT INTO tbMenu_Main_Sub (sub_id, menu_id, descrit, ordem, users_groups) VALUES (2, 1, 'Clientes e Fornecedores', 2, 'ALL')
GO
INSERT INTO tbMenu_Main_Sub (sub_id, menu_id, descrit, ordem, users_groups) VALUES (3, 2, 'Associados', 1, 'ALL')
GO
INSERT INTO tbMenu_Main_Sub (sub_id, menu_id, descrit, ordem, users_groups) VALUES (4, 2, 'Quotas', 2, 'ALL')
GO
INSERT INTO tbMenu_Main_Sub (sub_id, menu_id, descrit, ordem, users_groups) VALUES (6, 1, 'Comunicações', 3, 'ALL')
GO
INSERT INTO tbMenu_Main_Items (list_id, menu_id, sub_id, task, descrit, obs, ordem, sql_command, pesquisa_id, novo, abrir, apagar, imprimir, pesquisa, class, find_view, find_field, find_field1, find_field2, startup, has_security, tabela, users_groups) VALUES (1, 1, 1, 'SQL', 'Todos os contactos', 'Lista de todos os contactos', 1, 'SELECT contacto_id, nome_union, chave, no_contribuinte FROM tbContactos', 4, 1, 1, 0, 0, 1, 'QvContacts.General', 'tbContactos', 'nome_union', 'chave', 'no_contribuinte', 0, 0, 'Contactos', 'ALL')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (1, 0, 'contacto_id')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (1, 1, 'nome_union')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (1, 2, 'chave')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (1, 3, 'no_contribuinte')
GO
INSERT INTO tbMenu_Main_Items_Fields_Order (list_id, id, descrit) VALUES (1, 0, 'nome_union')
GO
INSERT INTO tbMenu_Main_Items (list_id, menu_id, sub_id, task, descrit, obs, ordem, sql_command, pesquisa_id, novo, abrir, apagar, imprimir, pesquisa, class, startup, has_security, users_groups) VALUES (2, 1, 2, 'SQL', 'Clientes', 'Lista de clientes', 1, 'SELECT * FROM vwClientes_Completos', NULL, 1, 1, 0, 0, 1, 'QvContacts.General', 0, 0, 'ALL')
GO
INSERT INTO tbMenu_Main_Items (list_id, menu_id, sub_id, task, descrit, obs, ordem, sql_command, pesquisa_id, novo, abrir, apagar, imprimir, pesquisa, class, startup, has_security, users_groups) VALUES (3, 1, 2, 'SQL', 'Fornecedores', 'Lista de fornecedores', 2, 'SELECT * FROM vwFornecedores_Completos', NULL, 1, 1, 0, 0, 1, 'QvContacts.General', 0, 0, 'ALL')
GO
INSERT INTO tbMenu_Main_Items (list_id, menu_id, sub_id, task, descrit, obs, ordem, sql_command, pesquisa_id, novo, abrir, apagar, imprimir, pesquisa, class, startup, has_security, users_groups) VALUES (4, 2, 3, 'SQL', 'Associados activos', 'Associados activos', 1, 'SELECT * FROM vwAssociados_Completos_Activos', NULL, 1, 1, 0, 0, 1, 'QvMembership.General', 0, 0, 'ALL')
GO
INSERT INTO tbMenu_Main_Items (list_id, menu_id, sub_id, task, descrit, obs, ordem, sql_command, pesquisa_id, novo, abrir, apagar, imprimir, pesquisa, class, startup, has_security, users_groups) VALUES (5, 2, 4, 'SQL', 'Quotas por liquidar', 'Quotas por liquidar', 1, NULL, NULL, 0, 1, 0, 0, 1, 'QvMembership.Quotas', 0, 0, 'ALL')
GO
INSERT INTO tbMenu_Main_Items (list_id, menu_id, sub_id, task, descrit, obs, ordem, sql_command, sql_where, pesquisa_id, novo, abrir, apagar, imprimir, pesquisa, class, startup, has_security, users_groups) VALUES (7, 1, 6, 'SQL', 'Assuntos pendentes', 'Comunicações pendentes', 1, 'SELECT comunicacao_id, datahora, assunto, user_code, group_code FROM tbContactos_Comunicacoes', 'estado_id <= 1', NULL, 0, 1, 0, 0, 1, 'QvLinkline.General', 0, 1, 'ALL')
GO
