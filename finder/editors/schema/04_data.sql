-- 04_data: default print columns and print order of the demonstration searches over groups and policies.
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (2, 0, 'code')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (2, 1, 'descrit')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (2, 2, 'descrit2')
GO
INSERT INTO tbPesquisas_Print_Order (pesquisa_id, id, descrit) VALUES (2, 0, 'descrit')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (3, 0, 'code')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (3, 1, 'descrit')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (3, 2, 'users_groups')
GO
INSERT INTO tbPesquisas_Print_Order (pesquisa_id, id, descrit) VALUES (3, 0, 'code')
GO
