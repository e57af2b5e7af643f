-- 04_data: the database version, the administrator account, its group and the security policies.
INSERT INTO tbVersao (versao) VALUES (1)
GO
INSERT INTO tbUsers (code, descrit, contacto_id, disabled) VALUES ('&0001', 'sa', NULL, 0)
GO
INSERT INTO tbGroups (code, descrit, descrit2) VALUES ('$0001', 'Administradores', 'Administradores do sistema')
GO
INSERT INTO tbGroups_Users_Links (user_id, group_id, predef)
  SELECT u.user_id, g.group_id, 1 FROM tbUsers u, tbGroups g WHERE u.code = '&0001' AND g.code = '$0001'
GO
INSERT INTO tbContadores (nome, contador) VALUES ('user_id', 2)
GO
INSERT INTO tbSecurityPolicies (code, descrit, descrit2, users_groups) VALUES ('#0001', 'Utilizadores', 'Criar e alterar utilizadores e grupos', '$0001')
GO
INSERT INTO tbSecurityPolicies (code, descrit, descrit2, users_groups) VALUES ('#0002', 'Políticas de segurança', 'Alterar as políticas de segurança', '$0001')
GO
INSERT INTO tbSecurityPolicies (code, descrit, descrit2, users_groups) VALUES ('#7500', 'Segurança dos menus', 'Editar os menus e a sua segurança', '$0001')
GO
