-- 04_data: demonstration searches over the users, groups, security policies and contacts.
INSERT INTO tbPesquisas (pesquisa_id, chave, use_defaults, help_file, primary_key, print_caption, title, logica, tabela, campo, opcoes, AutoSize)
VALUES (1, 'USERS01', 0, NULL, 'user_id', 'Listagem de Utilizadores', 'Pesquisar Utilizadores', 'Igual', 'Utilizadores', 'Qualquer Parte', 1, 1)
GO
INSERT INTO tbPesquisas (pesquisa_id, chave, use_defaults, primary_key, print_caption, title, logica, tabela, campo, opcoes, AutoSize)
VALUES (2, 'GROUPS01', 0, 'group_id', 'Listagem de Grupos', 'Pesquisar Grupos', 'Igual', 'Grupos', 'Qualquer Parte', 1, 1)
GO
INSERT INTO tbPesquisas (pesquisa_id, chave, use_defaults, primary_key, print_caption, title, logica, tabela, campo, opcoes, AutoSize)
VALUES (3, 'POLICIES01', 0, 'permission_id', 'Listagem de Políticas de Segurança', 'Pesquisar Políticas de Segurança', 'Igual', 'Políticas', 'Qualquer Parte', 1, 1)
GO
INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES (1, 1, 'Utilizadores', 'SELECT user_id, code, descrit, disabled, CASE WHEN disabled <> 0 THEN ''Não'' ELSE ''Sim'' END as activo FROM tbUsers')
GO
INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES (1, 2, 'Utilizadores activos', 'SELECT user_id, code, descrit, disabled, ''Sim'' as activo FROM tbUsers WHERE disabled = 0')
GO
INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES (2, 1, 'Grupos', 'SELECT group_id, code, descrit, descrit2 FROM tbGroups')
GO
INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES (3, 1, 'Políticas', 'SELECT permission_id, code, descrit, descrit2, users_groups FROM tbSecurityPolicies')
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1, 1, 'user_id', 1, 'Número', NULL, 'Number', 900, 800)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1, 2, 'code', 0, 'Código', NULL, 'Text', 1500, 1200)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1, 3, 'descrit', 0, 'Nome', NULL, 'Text', 3500, 3000)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1, 4, 'disabled', 2, 'Inactivo', NULL, 'Boolean', 900, 800)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1, 5, 'activo', 2, 'Activo', NULL, 'Text', 900, 800)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (2, 1, 'group_id', 1, 'Número', NULL, 'Number', 900, 800)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (2, 2, 'code', 0, 'Código', NULL, 'Text', 1500, 1200)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (2, 3, 'descrit', 0, 'Nome', NULL, 'Text', 3500, 3000)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (2, 4, 'descrit2', 0, 'Descrição', NULL, 'Text', 3500, 3000)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (3, 1, 'permission_id', 1, 'Número', NULL, 'Number', 900, 800)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (3, 2, 'code', 0, 'Código', NULL, 'Text', 1200, 1000)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (3, 3, 'descrit', 0, 'Política', NULL, 'Text', 4000, 3500)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (3, 4, 'users_groups', 0, 'Utilizadores e grupos', NULL, 'Text', 3000, 2500)
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (1, 1, 'descrit')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (1, 2, 'code')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (1, 3, 'user_id')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (1, 4, 'disabled')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (2, 1, 'descrit')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (2, 2, 'code')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (3, 1, 'descrit')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (3, 2, 'code')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (1, 0, 'code')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (1, 1, 'descrit')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (1, 2, 'activo')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (2, 0, 'code')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (2, 1, 'descrit')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (2, 2, 'descrit2')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (3, 0, 'code')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (3, 1, 'descrit')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (3, 2, 'users_groups')
GO
INSERT INTO tbPesquisas_List_Order (pesquisa_id, id, descrit) VALUES (1, 1, 'descrit')
GO
INSERT INTO tbPesquisas_List_Order (pesquisa_id, id, descrit) VALUES (2, 1, 'descrit')
GO
INSERT INTO tbPesquisas_List_Order (pesquisa_id, id, descrit) VALUES (3, 1, 'code')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (1, 0, 'code')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (1, 1, 'descrit')
GO
INSERT INTO tbPesquisas_Print_Order (pesquisa_id, id, descrit) VALUES (1, 1, 'descrit')
GO
INSERT INTO tbPesquisas (pesquisa_id, chave, use_defaults, primary_key, print_caption, title, logica, tabela, campo, opcoes, AutoSize)
VALUES (4, 'CONTACTOS01', 0, 'contacto_id', 'Listagem de Contactos', 'Pesquisar Contactos', 'Igual', 'Contactos', 'Qualquer Parte', 1, 1)
GO
INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES (4, 1, 'Contactos', 'SELECT contacto_id, nome_union, chave, no_contribuinte, created_date FROM tbContactos')
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (4, 1, 'contacto_id', 1, 'Nº', NULL, 'Number', 600, 600)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (4, 2, 'nome_union', 0, 'Nome', NULL, 'Text', 3600, 3200)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (4, 3, 'chave', 0, 'Chave', NULL, 'Text', 1800, 1600)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (4, 4, 'no_contribuinte', 0, 'Contribuinte', NULL, 'Text', 1200, 1100)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (4, 5, 'created_date', 2, 'Criado em', 'dd-mm-yyyy', 'Date', 1200, 1100)
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (4, 1, 'nome_union')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (4, 2, 'chave')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (4, 3, 'no_contribuinte')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (4, 4, 'contacto_id')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (4, 5, 'created_date')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (4, 0, 'nome_union')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (4, 1, 'chave')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (4, 2, 'no_contribuinte')
GO
INSERT INTO tbPesquisas_List_Order (pesquisa_id, id, descrit) VALUES (4, 1, 'nome_union')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (4, 0, 'nome_union')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (4, 1, 'chave')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (4, 2, 'no_contribuinte')
GO
INSERT INTO tbPesquisas_Print_Order (pesquisa_id, id, descrit) VALUES (4, 1, 'nome_union')
GO
