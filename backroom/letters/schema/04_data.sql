-- 04_data: demonstration of personalised letters. The organisation (contact 11) gets its share capital,
-- company type and a fax; two clients with accented names, titles, a default relation between them and a
-- category of their own ("Boas Festas"); the contact search "OUT01" of the recipient page.
INSERT INTO tbContactos_Institucionais_Tipos (descrit)
SELECT 'Sociedade por Quotas' WHERE NOT EXISTS (SELECT 1 FROM tbContactos_Institucionais_Tipos WHERE descrit = 'Sociedade por Quotas')
GO
UPDATE tbContactos_Institucionais SET capital = 50000,
  tipo_sociedade_id = (SELECT MIN(tipo_sociedade_id) FROM tbContactos_Institucionais_Tipos WHERE descrit = 'Sociedade por Quotas')
WHERE contacto_id = 11
GO
INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES (11, '213400001', 2, 0)
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date)
SELECT MAX(contacto_id) + 1, 'Beatriz Conceição Araújo', 1, 'Beatriz Araújo', '213456780', 'sa', {{NOW}}, 'sa', {{NOW}} FROM tbContactos
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date)
SELECT MAX(contacto_id) + 1, 'Álvaro Brás Simões', 1, 'Álvaro Simões', '213456781', 'sa', {{NOW}}, 'sa', {{NOW}} FROM tbContactos
GO
UPDATE tbContadores SET contacto_id = (SELECT MAX(contacto_id) + 1 FROM tbContactos)
WHERE contacto_id IS NOT NULL AND contacto_id <= (SELECT MAX(contacto_id) FROM tbContactos)
GO
INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, titulo, sexo_id, nac_id, dnascimento)
SELECT contacto_id, 'Beatriz', 'Conceição Araújo', 'Eng.ª', 2, 173, '1979-03-09 00:00:00' FROM tbContactos WHERE chave = 'Beatriz Araújo'
GO
INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, titulo, sexo_id, nac_id, dnascimento)
SELECT contacto_id, 'Álvaro', 'Brás Simões', 'Sr.', 1, 173, '1975-11-30 00:00:00' FROM tbContactos WHERE chave = 'Álvaro Simões'
GO
INSERT INTO tbContactos_Moradas (contacto_id, descrit, morada, cpostal, localidade_descrit, pais_id, morada_default)
SELECT contacto_id, 'Casa', 'Rua D. João V, 3º {Bloco\B}', '1250-123', 'Lisboa', 173, 1 FROM tbContactos WHERE chave = 'Beatriz Araújo'
GO
INSERT INTO tbContactos_Moradas (contacto_id, descrit, morada, cpostal, localidade_descrit, pais_id, morada_default)
SELECT contacto_id, 'Escritório', 'Avenida Fontes Pereira de Melo, 7 - 2º Esq.', '1050-115', 'Lisboa', 173, 1 FROM tbContactos WHERE chave = 'Álvaro Simões'
GO
INSERT INTO tbContactos_Emails (contacto_id, email, email_default)
SELECT contacto_id, 'beatriz.araujo@example.pt', 1 FROM tbContactos WHERE chave = 'Beatriz Araújo'
GO
INSERT INTO tbClientes (contacto_id, tipo_id) SELECT contacto_id, 1 FROM tbContactos WHERE chave IN ('Beatriz Araújo', 'Álvaro Simões')
GO
INSERT INTO tbContactos_Links (contacto_id, Contacto_Link_ID, tipo_id, predef, tipo_descrit)
SELECT a.contacto_id, b.contacto_id, 1, 1, 'Casados desde 2005' FROM tbContactos a, tbContactos b
WHERE a.chave = 'Beatriz Araújo' AND b.chave = 'Álvaro Simões'
GO
INSERT INTO tbContactos_Links (contacto_id, Contacto_Link_ID, tipo_id, predef, tipo_descrit)
SELECT a.contacto_id, b.contacto_id, 1, 1, 'Casados desde 2005' FROM tbContactos a, tbContactos b
WHERE a.chave = 'Álvaro Simões' AND b.chave = 'Beatriz Araújo'
GO
INSERT INTO tbContactos_Eventos_Tipos (descrit) VALUES ('Boas Festas')
GO
INSERT INTO tbContactos_Eventos (contacto_id, evento_id, activado)
SELECT c.contacto_id, (SELECT MIN(evento_id) FROM tbContactos_Eventos_Tipos WHERE descrit = 'Boas Festas'), 1
FROM tbContactos c WHERE c.chave IN ('Beatriz Araújo', 'Álvaro Simões')
GO
INSERT INTO tbPesquisas (pesquisa_id, chave, use_defaults, primary_key, print_caption, title, logica, tabela, campo, opcoes, AutoSize)
VALUES (1801, 'OUT01', 0, 'contacto_id', 'Listagem de Contactos', 'Pesquisar Contactos', 'Igual', 'Contactos', 'Qualquer Parte', 1, 1)
GO
INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES (1801, 1, 'Contactos', 'SELECT * FROM vwContactos_Empresariais_Completos')
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1801, 1, 'contacto_id', 1, 'Nº', NULL, 'Number', 600, 600)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1801, 2, 'nome_union', 0, 'Nome', NULL, 'Text', 3600, 3200)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1801, 3, 'localidade', 0, 'Localidade', NULL, 'Text', 1800, 1600)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1801, 4, 'telefone', 0, 'Telefone', NULL, 'Text', 1300, 1200)
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (1801, 1, 'nome_union')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (1801, 2, 'localidade')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (1801, 0, 'nome_union')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (1801, 1, 'localidade')
GO
INSERT INTO tbPesquisas_List_Order (pesquisa_id, id, descrit) VALUES (1801, 1, 'nome_union')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (1801, 0, 'nome_union')
GO
INSERT INTO tbPesquisas_Print_Order (pesquisa_id, id, descrit) VALUES (1801, 1, 'nome_union')
GO
