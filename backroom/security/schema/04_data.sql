-- 04_data: a second group, still without members, and the group counter after it.
INSERT INTO tbGroups (code, descrit, descrit2) VALUES ('$0002', 'Colaboradores', 'Colaboradores do escritório')
GO
INSERT INTO tbContadores (nome, contador) VALUES ('group_id', 3)
GO
-- The contact search "CCC01" that the account editor's contact link opens (a copy of the contacts' search).
INSERT INTO tbPesquisas (pesquisa_id, chave, use_defaults, primary_key, print_caption, title, logica, tabela, campo, opcoes, AutoSize)
SELECT 1201, 'CCC01', use_defaults, primary_key, print_caption, title, logica, tabela, campo, opcoes, AutoSize FROM tbPesquisas WHERE chave = 'CONTACTOS01'
GO
INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit)
SELECT 1201, t.id, t.name, t.sql_descrit FROM tbPesquisas_Tables t JOIN tbPesquisas p ON p.pesquisa_id = t.pesquisa_id WHERE p.chave = 'CONTACTOS01'
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print)
SELECT 1201, f.id, f.name, f.align, f.caption, f.format, f.type, f.width, f.width_print FROM tbPesquisas_Fields f JOIN tbPesquisas p ON p.pesquisa_id = f.pesquisa_id WHERE p.chave = 'CONTACTOS01'
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit)
SELECT 1201, x.id, x.descrit FROM tbPesquisas_Parametros x JOIN tbPesquisas p ON p.pesquisa_id = x.pesquisa_id WHERE p.chave = 'CONTACTOS01'
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit)
SELECT 1201, x.id, x.descrit FROM tbPesquisas_List x JOIN tbPesquisas p ON p.pesquisa_id = x.pesquisa_id WHERE p.chave = 'CONTACTOS01'
GO
INSERT INTO tbPesquisas_List_Order (pesquisa_id, id, descrit)
SELECT 1201, x.id, x.descrit FROM tbPesquisas_List_Order x JOIN tbPesquisas p ON p.pesquisa_id = x.pesquisa_id WHERE p.chave = 'CONTACTOS01'
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit)
SELECT 1201, x.id, x.descrit FROM tbPesquisas_Print x JOIN tbPesquisas p ON p.pesquisa_id = x.pesquisa_id WHERE p.chave = 'CONTACTOS01'
GO
INSERT INTO tbPesquisas_Print_Order (pesquisa_id, id, descrit)
SELECT 1201, x.id, x.descrit FROM tbPesquisas_Print_Order x JOIN tbPesquisas p ON p.pesquisa_id = x.pesquisa_id WHERE p.chave = 'CONTACTOS01'
GO
