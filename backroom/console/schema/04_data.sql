-- 04_data: the console's policies ("Ferramentas Administrativas" and the authorised users) for the
-- administrators' group, and the demonstration company (contact 11).
INSERT INTO tbSecurityPolicies (code, descrit, descrit2, users_groups) VALUES ('#0003', 'Ferramentas Administrativas', 'Abrir as Ferramentas Administrativas', '$0001')
GO
INSERT INTO tbSecurityPolicies (code, descrit, descrit2, users_groups) VALUES ('#7600', 'Utilizadores autorizados', 'Alterar os utilizadores autorizados de pagamentos', '$0001')
GO
INSERT INTO tbEmpresas (contacto_id, descrit, predef, system) VALUES (11, 'Quorvel Demonstração, Lda.', 1, 1)
GO
