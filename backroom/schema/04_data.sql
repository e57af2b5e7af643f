-- 04_data: demonstration contacts (people and companies) with addresses, telephones and e-mails.
INSERT INTO tbContactos_Tipos (contacto_tipo_id, descrit, related) VALUES (1, 'Outros Contactos', 'tbOutros_Contactos')
GO
INSERT INTO tbContactos_Tipos (contacto_tipo_id, descrit, related) VALUES (20, 'Fornecedores', 'tbFornecedores')
GO
INSERT INTO tbContactos_Tipos (contacto_tipo_id, descrit, related) VALUES (10, 'Clientes', 'tbClientes')
GO
INSERT INTO tbContactos_Tipos (contacto_tipo_id, descrit, related) VALUES (15, 'Entidades de Custos', 'tbEntidades_Custos')
GO
INSERT INTO tbContactos_Tipos (contacto_tipo_id, descrit, related) VALUES (100, 'Associados', 'tbAssociados')
GO
INSERT INTO tbOutros_Contactos_Tipos (descrit) VALUES ('Contactos de demonstração')
GO
INSERT INTO tbFornecedores_Tipos (descrit) VALUES ('Fornecedores de demonstração')
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date) VALUES (1, 'Ana Maria Silva', 1, 'Ana Silva', '123456789', 'sa', {{NOW}}, 'sa', {{NOW}})
GO
INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, sexo_id, nac_id) VALUES (1, 'Ana', 'Maria Silva', 2, 173)
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date) VALUES (2, 'João Pedro D''Almeida', 1, 'João D''Almeida', '234567890', 'sa', {{NOW}}, 'sa', {{NOW}})
GO
INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, sexo_id, nac_id) VALUES (2, 'João Pedro', 'D''Almeida', 1, 173)
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date) VALUES (3, 'Maria José Costa', 1, 'Maria Costa', '345678901', 'sa', {{NOW}}, 'sa', {{NOW}})
GO
INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, sexo_id, nac_id) VALUES (3, 'Maria José', 'Costa', 2, 173)
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date) VALUES (4, 'Rui Manuel Ferreira', 1, 'Rui Ferreira', '456789012', 'sa', {{NOW}}, 'sa', {{NOW}})
GO
INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, sexo_id, nac_id) VALUES (4, 'Rui Manuel', 'Ferreira', 1, 173)
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date) VALUES (5, 'Sofia Almeida Santos', 1, 'Sofia Santos', '567890123', 'sa', {{NOW}}, 'sa', {{NOW}})
GO
INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, sexo_id, nac_id) VALUES (5, 'Sofia', 'Almeida Santos', 2, 173)
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date) VALUES (6, 'Carlos Alberto Sousa', 1, 'Carlos Sousa', '678901234', 'sa', {{NOW}}, 'sa', {{NOW}})
GO
INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, sexo_id, nac_id) VALUES (6, 'Carlos Alberto', 'Sousa', 1, 173)
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date) VALUES (7, 'Inês Rodrigues', 1, 'Inês Rodrigues', '789012345', 'sa', {{NOW}}, 'sa', {{NOW}})
GO
INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, sexo_id, nac_id) VALUES (7, 'Inês', 'Rodrigues', 2, 173)
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date) VALUES (8, 'Pedro Miguel Oliveira', 1, 'Pedro Oliveira', '890123456', 'sa', {{NOW}}, 'sa', {{NOW}})
GO
INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, sexo_id, nac_id) VALUES (8, 'Pedro Miguel', 'Oliveira', 1, 173)
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date) VALUES (9, 'Ana Sofia Martins', 1, 'Ana Martins', '901234567', 'sa', {{NOW}}, 'sa', {{NOW}})
GO
INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, sexo_id, nac_id) VALUES (9, 'Ana Sofia', 'Martins', 2, 173)
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date) VALUES (10, 'Octávio Gonçalves', 1, 'Octávio Gonçalves', '102345678', 'sa', {{NOW}}, 'sa', {{NOW}})
GO
INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, sexo_id, nac_id) VALUES (10, 'Octávio', 'Gonçalves', 1, 173)
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date) VALUES (11, 'Quorvel Demonstração, Lda.', 2, 'Quorvel Demo', '501234567', 'sa', {{NOW}}, 'sa', {{NOW}})
GO
INSERT INTO tbContactos_Institucionais (contacto_id) VALUES (11)
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date) VALUES (12, 'Transportes Ávila & Filhos, S.A.', 2, 'Transportes Ávila', '502345678', 'sa', {{NOW}}, 'sa', {{NOW}})
GO
INSERT INTO tbContactos_Institucionais (contacto_id) VALUES (12)
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date) VALUES (13, 'Papelaria Central, Lda.', 2, 'Papelaria Central', '503456789', 'sa', {{NOW}}, 'sa', {{NOW}})
GO
INSERT INTO tbContactos_Institucionais (contacto_id) VALUES (13)
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date) VALUES (14, 'Almeida & Costa Advogados', 2, 'Almeida & Costa', '504567890', 'sa', {{NOW}}, 'sa', {{NOW}})
GO
INSERT INTO tbContactos_Institucionais (contacto_id) VALUES (14)
GO
INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, pais_id, morada_default) VALUES (1, 'Rua das Flores, 12', '1000-100', 'Lisboa', 173, 1)
GO
INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES (1, '213456789', 1, 1)
GO
INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES (1, 'ana.silva@example.pt', 1)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (1, 1)
GO
INSERT INTO tbOutros_Contactos (contacto_id, tipo_id) VALUES (1, 1)
GO
INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, pais_id, morada_default) VALUES (2, 'Avenida da Liberdade, 200', '1250-096', 'Lisboa', 173, 1)
GO
INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES (2, '912345678', 3, 1)
GO
INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES (2, 'joao.dalmeida@example.pt', 1)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (2, 1)
GO
INSERT INTO tbOutros_Contactos (contacto_id, tipo_id) VALUES (2, 1)
GO
INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, pais_id, morada_default) VALUES (3, 'Rua de Santa Catarina, 45', '4000-447', 'Porto', 173, 1)
GO
INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES (3, '223456789', 1, 1)
GO
INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES (3, 'maria.costa@example.pt', 1)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (3, 1)
GO
INSERT INTO tbOutros_Contactos (contacto_id, tipo_id) VALUES (3, 1)
GO
INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, pais_id, morada_default) VALUES (4, 'Praça da República, 3', '3000-343', 'Coimbra', 173, 1)
GO
INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES (4, '239456789', 1, 1)
GO
INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES (4, 'rui.ferreira@example.pt', 1)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (4, 1)
GO
INSERT INTO tbOutros_Contactos (contacto_id, tipo_id) VALUES (4, 1)
GO
INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, pais_id, morada_default) VALUES (5, 'Rua Direita, 8', '8000-100', 'Faro', 173, 1)
GO
INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES (5, '289456789', 1, 1)
GO
INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES (5, 'sofia.santos@example.pt', 1)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (5, 1)
GO
INSERT INTO tbOutros_Contactos (contacto_id, tipo_id) VALUES (5, 1)
GO
INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, pais_id, morada_default) VALUES (6, 'Largo do Chafariz, 1', '7000-500', 'Évora', 173, 1)
GO
INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES (6, '266456789', 1, 1)
GO
INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES (6, 'carlos.sousa@example.pt', 1)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (6, 1)
GO
INSERT INTO tbOutros_Contactos (contacto_id, tipo_id) VALUES (6, 1)
GO
INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, pais_id, morada_default) VALUES (7, 'Rua do Comércio, 77', '4700-100', 'Braga', 173, 1)
GO
INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES (7, '253456789', 1, 1)
GO
INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES (7, 'ines.rodrigues@example.pt', 1)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (7, 1)
GO
INSERT INTO tbOutros_Contactos (contacto_id, tipo_id) VALUES (7, 1)
GO
INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, pais_id, morada_default) VALUES (8, 'Travessa do Carmo, 5', '1200-095', 'Lisboa', 173, 1)
GO
INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES (8, '936456789', 3, 1)
GO
INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES (8, 'pedro.oliveira@example.pt', 1)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (8, 1)
GO
INSERT INTO tbOutros_Contactos (contacto_id, tipo_id) VALUES (8, 1)
GO
INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, pais_id, morada_default) VALUES (9, 'Rua Nova, 19', '2400-100', 'Leiria', 173, 1)
GO
INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES (9, '244456789', 1, 1)
GO
INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES (9, 'ana.martins@example.pt', 1)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (9, 1)
GO
INSERT INTO tbOutros_Contactos (contacto_id, tipo_id) VALUES (9, 1)
GO
INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, pais_id, morada_default) VALUES (10, 'Rua da Sé, 2', '3500-100', 'Viseu', 173, 1)
GO
INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES (10, '232456789', 1, 1)
GO
INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES (10, 'octavio.goncalves@example.pt', 1)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (10, 1)
GO
INSERT INTO tbOutros_Contactos (contacto_id, tipo_id) VALUES (10, 1)
GO
INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, pais_id, morada_default) VALUES (11, 'Rua do Ouro, 100', '1100-060', 'Lisboa', 173, 1)
GO
INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES (11, '213000000', 1, 1)
GO
INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES (11, 'geral@quorvel-demo.pt', 1)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (11, 1)
GO
INSERT INTO tbOutros_Contactos (contacto_id, tipo_id) VALUES (11, 1)
GO
INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, pais_id, morada_default) VALUES (12, 'Zona Industrial, Lote 4', '2500-100', 'Caldas da Rainha', 173, 1)
GO
INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES (12, '262000000', 1, 1)
GO
INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES (12, 'geral@avila-transportes.pt', 1)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (12, 20)
GO
INSERT INTO tbFornecedores (contacto_id, tipo_id) VALUES (12, 1)
GO
INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, pais_id, morada_default) VALUES (13, 'Rua Central, 10', '6000-100', 'Castelo Branco', 173, 1)
GO
INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES (13, '272000000', 1, 1)
GO
INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES (13, 'papelaria@central.pt', 1)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (13, 20)
GO
INSERT INTO tbFornecedores (contacto_id, tipo_id) VALUES (13, 1)
GO
INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, pais_id, morada_default) VALUES (14, 'Avenida dos Aliados, 50', '4000-065', 'Porto', 173, 1)
GO
INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES (14, '222000000', 1, 1)
GO
INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES (14, 'escritorio@almeidacosta.pt', 1)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (14, 1)
GO
INSERT INTO tbOutros_Contactos (contacto_id, tipo_id) VALUES (14, 1)
GO
-- A full demonstration contact: person details, an office address from the postal-code catalogue, a
-- mobile number, notes, relations and a past communication.
UPDATE tbContactos_Singulares SET titulo = 'Dra.', profissao = 'Advogada', no_bi = '10234567', nac_id = 173,
  dnascimento = '1978-03-09 00:00:00', daniversario = '1978-03-09 00:00:00', empresa = 'Quorvel Demonstração, Lda.',
  empresa_cargo = 'Directora jurídica' WHERE contacto_id = 1
GO
UPDATE tbContactos_Moradas SET descrit = 'Casa', cpostal_id = 1, cpostal = NULL, localidade_descrit = NULL WHERE contacto_id = 1
GO
INSERT INTO tbContactos_Moradas (contacto_id, descrit, morada, cpostal_id, pais_id, morada_default) VALUES (1, 'Escritório', 'Rua Augusta, 120, 2º', 3, 173, 0)
GO
INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES (1, '917654321', 3, 0)
GO
INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES (1, 'ana.silva@quorvel-demo.pt', 0)
GO
INSERT INTO tbContactos_Obs (contacto_id, obs) VALUES (1, 'Prefere ser contactada por correio electrónico.')
GO
INSERT INTO tbContactos_Obs (contacto_id, obs) VALUES (11, 'Empresa de demonstração: dados fictícios.')
GO
INSERT INTO tbContactos_Links (contacto_id, Contacto_Link_ID, tipo_id, predef, tipo_descrit) VALUES (1, 11, 3, 1, 'Directora jurídica desde 2015')
GO
INSERT INTO tbContactos_Links (contacto_id, Contacto_Link_ID, tipo_id, predef, tipo_descrit) VALUES (1, 2, 5, 0, NULL)
GO
INSERT INTO tbContactos_Links (contacto_id, Contacto_Link_ID, tipo_id, predef, tipo_descrit) VALUES (11, 14, 4, 0, 'Assessoria jurídica')
GO
INSERT INTO tbContactos_Comunicacoes (contacto_id, estado_id, datahora, assunto, obs, user_code, group_code) VALUES (1, 10, '2024-05-06 10:30:00', 'Pedido de informação sobre quotas', 'Respondido por telefone.', '&00011111', '$00011111')
GO
-- The desktop's client and supplier lists read the client and supplier views through their searches.
INSERT INTO tbPesquisas (pesquisa_id, chave, use_defaults, primary_key, print_caption, title, logica, tabela, campo, opcoes, AutoSize)
VALUES (1601, 'CLIENTES01', 0, 'contacto_id', 'Listagem de Clientes', 'Pesquisar Clientes', 'Igual', 'Clientes', 'Qualquer Parte', 1, 1)
GO
INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES (1601, 1, 'Clientes', 'SELECT * FROM vwClientes_Completos')
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1601, 1, 'contacto_id', 1, 'Nº', NULL, 'Number', 600, 600)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1601, 2, 'nome_union', 0, 'Nome', NULL, 'Text', 3600, 3600)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1601, 3, 'localidade', 0, 'Localidade', NULL, 'Text', 1800, 1800)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1601, 4, 'telefone', 0, 'Telefone', NULL, 'Text', 1300, 1300)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1601, 5, 'email', 0, 'E-mail', NULL, 'Text', 2400, 2400)
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (1601, 1, 'contacto_id')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (1601, 2, 'nome_union')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (1601, 3, 'localidade')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (1601, 4, 'telefone')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (1601, 5, 'email')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (1601, 0, 'nome_union')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (1601, 0, 'nome_union')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (1601, 1, 'localidade')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (1601, 1, 'localidade')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (1601, 2, 'telefone')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (1601, 2, 'telefone')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (1601, 3, 'email')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (1601, 3, 'email')
GO
INSERT INTO tbPesquisas_List_Order (pesquisa_id, id, descrit) VALUES (1601, 1, 'nome_union')
GO
INSERT INTO tbPesquisas_Print_Order (pesquisa_id, id, descrit) VALUES (1601, 1, 'nome_union')
GO
INSERT INTO tbPesquisas (pesquisa_id, chave, use_defaults, primary_key, print_caption, title, logica, tabela, campo, opcoes, AutoSize)
VALUES (1602, 'FORNECEDORES01', 0, 'contacto_id', 'Listagem de Fornecedores', 'Pesquisar Fornecedores', 'Igual', 'Fornecedores', 'Qualquer Parte', 1, 1)
GO
INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES (1602, 1, 'Fornecedores', 'SELECT * FROM vwFornecedores_Completos')
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1602, 1, 'contacto_id', 1, 'Nº', NULL, 'Number', 600, 600)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1602, 2, 'nome_union', 0, 'Nome', NULL, 'Text', 3600, 3600)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1602, 3, 'localidade', 0, 'Localidade', NULL, 'Text', 1800, 1800)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1602, 4, 'telefone', 0, 'Telefone', NULL, 'Text', 1300, 1300)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (1602, 5, 'email', 0, 'E-mail', NULL, 'Text', 2400, 2400)
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (1602, 1, 'contacto_id')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (1602, 2, 'nome_union')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (1602, 3, 'localidade')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (1602, 4, 'telefone')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (1602, 5, 'email')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (1602, 0, 'nome_union')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (1602, 0, 'nome_union')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (1602, 1, 'localidade')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (1602, 1, 'localidade')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (1602, 2, 'telefone')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (1602, 2, 'telefone')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (1602, 3, 'email')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (1602, 3, 'email')
GO
INSERT INTO tbPesquisas_List_Order (pesquisa_id, id, descrit) VALUES (1602, 1, 'nome_union')
GO
INSERT INTO tbPesquisas_Print_Order (pesquisa_id, id, descrit) VALUES (1602, 1, 'nome_union')
GO
UPDATE tbMenu_Main_Items SET pesquisa_id = 1601 WHERE list_id = 2
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (2, 0, 'contacto_id')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (2, 1, 'nome_union')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (2, 2, 'localidade')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (2, 3, 'telefone')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (2, 4, 'email')
GO
INSERT INTO tbMenu_Main_Items_Fields_Order (list_id, id, descrit) VALUES (2, 0, 'nome_union')
GO
UPDATE tbMenu_Main_Items SET pesquisa_id = 1602 WHERE list_id = 3
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (3, 0, 'contacto_id')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (3, 1, 'nome_union')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (3, 2, 'localidade')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (3, 3, 'telefone')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (3, 4, 'email')
GO
INSERT INTO tbMenu_Main_Items_Fields_Order (list_id, id, descrit) VALUES (3, 0, 'nome_union')
GO
-- The next contact id follows the demonstration contacts.
UPDATE tbContadores SET contacto_id = 15 WHERE contacto_id IS NULL OR contacto_id < 15
GO
