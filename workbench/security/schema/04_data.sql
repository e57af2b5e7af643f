-- 04_data: menu editing switched on for "sa", and a list item that only the administrators' group sees
-- (the users of the system, through the users search).
UPDATE tbMenu SET editar = 1
GO
INSERT INTO tbMenu_Main_Items (list_id, menu_id, sub_id, task, descrit, obs, ordem, sql_command, pesquisa_id, novo, abrir, apagar, imprimir, pesquisa, startup, has_security, tabela, users_groups)
  SELECT COALESCE(MAX(list_id), 0) + 1, 1, 1, 'SQL', 'Utilizadores do sistema', 'Utilizadores do sistema (só administradores)', 9, 'SELECT user_id, code, descrit, disabled FROM tbUsers', 1, 0, 0, 0, 0, 1, 0, 0, 'Utilizadores', '$0001' FROM tbMenu_Main_Items
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit)
  SELECT list_id, 0, 'code' FROM tbMenu_Main_Items WHERE descrit = 'Utilizadores do sistema' AND users_groups = '$0001'
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit)
  SELECT list_id, 1, 'descrit' FROM tbMenu_Main_Items WHERE descrit = 'Utilizadores do sistema' AND users_groups = '$0001'
GO
INSERT INTO tbMenu_Main_Items_Fields_Order (list_id, id, descrit)
  SELECT list_id, 0, 'descrit' FROM tbMenu_Main_Items WHERE descrit = 'Utilizadores do sistema' AND users_groups = '$0001'
GO
