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
-- "Assuntos pendentes" lists the open communications through the search COMUNICACOES_PENDENTES.
INSERT INTO tbPesquisas (pesquisa_id, chave, use_defaults, primary_key, print_caption, title, logica, tabela, campo, opcoes, AutoSize)
VALUES (912, 'COMUNICACOES_PENDENTES', 0, 'comunicacao_id', 'Listagem de Assuntos Pendentes', 'Pesquisar Assuntos Pendentes', 'Igual', 'Assuntos pendentes', 'Qualquer Parte', 1, 1)
GO
INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES (912, 1, 'Assuntos pendentes', 'SELECT comunicacao_id, contacto_id, datahora, assunto, user_code, group_code FROM tbContactos_Comunicacoes WHERE estado_id <= 1')
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (912, 1, 'comunicacao_id', 1, 'Nº', NULL, 'Number', 700, 600)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (912, 2, 'datahora', 0, 'Data', 'dd-mm-yyyy', 'Date', 1200, 1100)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (912, 3, 'assunto', 0, 'Assunto', NULL, 'Text', 4000, 3600)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (912, 4, 'user_code', 0, 'Utilizador', NULL, 'Text', 1400, 1200)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (912, 5, 'group_code', 0, 'Grupo', NULL, 'Text', 1400, 1200)
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (912, 1, 'assunto')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (912, 2, 'user_code')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (912, 3, 'group_code')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (912, 0, 'datahora')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (912, 1, 'assunto')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (912, 2, 'user_code')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (912, 3, 'group_code')
GO
INSERT INTO tbPesquisas_List_Order (pesquisa_id, id, descrit) VALUES (912, 1, 'datahora')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (912, 0, 'datahora')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (912, 1, 'assunto')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (912, 2, 'user_code')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (912, 3, 'group_code')
GO
INSERT INTO tbPesquisas_Print_Order (pesquisa_id, id, descrit) VALUES (912, 1, 'datahora')
GO
UPDATE tbMenu_Main_Items SET pesquisa_id = 912, find_view = 'tbContactos_Comunicacoes', find_field = 'assunto' WHERE list_id = 7
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (7, 0, 'comunicacao_id')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (7, 1, 'datahora')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (7, 2, 'assunto')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (7, 3, 'user_code')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (7, 4, 'group_code')
GO
INSERT INTO tbMenu_Main_Items_Fields_Order (list_id, id, descrit) VALUES (7, 0, 'datahora')
GO
