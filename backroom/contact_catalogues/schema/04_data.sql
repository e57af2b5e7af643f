-- 04_data: demonstration titles, professions, nationalities, countries (173 is the home country),
-- postal codes and relation types.
INSERT INTO tbTitulos (titulo_id, descrit, mailling) VALUES (1, 'Sr.', 'Exmo. Senhor')
GO
INSERT INTO tbTitulos (titulo_id, descrit, mailling) VALUES (2, 'Sra.', 'Exma. Senhora')
GO
INSERT INTO tbTitulos (titulo_id, descrit, mailling) VALUES (3, 'Dr.', 'Exmo. Senhor Doutor')
GO
INSERT INTO tbTitulos (titulo_id, descrit, mailling) VALUES (4, 'Dra.', 'Exma. Senhora Doutora')
GO
INSERT INTO tbTitulos (titulo_id, descrit, mailling) VALUES (5, 'Eng.', 'Exmo. Senhor Engenheiro')
GO
INSERT INTO tbTitulos (titulo_id, descrit, mailling) VALUES (6, 'Eng.ª', 'Exma. Senhora Engenheira')
GO
INSERT INTO tbTitulos (titulo_id, descrit, mailling) VALUES (7, 'Prof.', 'Exmo. Senhor Professor')
GO
INSERT INTO tbProfissoes (profissao_id, descrit) VALUES (1, 'Advogado')
GO
INSERT INTO tbProfissoes (profissao_id, descrit) VALUES (2, 'Advogada')
GO
INSERT INTO tbProfissoes (profissao_id, descrit) VALUES (3, 'Contabilista')
GO
INSERT INTO tbProfissoes (profissao_id, descrit) VALUES (4, 'Engenheiro')
GO
INSERT INTO tbProfissoes (profissao_id, descrit) VALUES (5, 'Professor')
GO
INSERT INTO tbProfissoes (profissao_id, descrit) VALUES (6, 'Médico')
GO
INSERT INTO tbProfissoes (profissao_id, descrit) VALUES (7, 'Empresário')
GO
INSERT INTO tbNacionalidades (nac_id, descrit, predef) VALUES (173, 'Portuguesa', 1)
GO
INSERT INTO tbNacionalidades (nac_id, descrit) VALUES (24, 'Brasileira')
GO
INSERT INTO tbNacionalidades (nac_id, descrit) VALUES (57, 'Espanhola')
GO
INSERT INTO tbNacionalidades (nac_id, descrit) VALUES (64, 'Francesa')
GO
INSERT INTO tbNacionalidades (nac_id, descrit) VALUES (5, 'Angolana')
GO
INSERT INTO tbPaises (pais_id, descrit, codigo, predef) VALUES (173, 'Portugal', 'PT', 1)
GO
INSERT INTO tbPaises (pais_id, descrit, codigo) VALUES (24, 'Brasil', 'BR')
GO
INSERT INTO tbPaises (pais_id, descrit, codigo) VALUES (57, 'Espanha', 'ES')
GO
INSERT INTO tbPaises (pais_id, descrit, codigo) VALUES (64, 'França', 'FR')
GO
INSERT INTO tbPaises (pais_id, descrit, codigo) VALUES (5, 'Angola', 'AO')
GO
INSERT INTO tbPaises (pais_id, descrit, codigo) VALUES (112, 'Luxemburgo', 'LU')
GO
INSERT INTO tbContactos_Moradas_Cpostais (cpostal_id, codigo, localidade, concelho, distrito) VALUES (1, '1000-100', 'Lisboa', 'Lisboa', 'Lisboa')
GO
INSERT INTO tbContactos_Moradas_Cpostais (cpostal_id, codigo, localidade, concelho, distrito) VALUES (2, '1100-060', 'Lisboa', 'Lisboa', 'Lisboa')
GO
INSERT INTO tbContactos_Moradas_Cpostais (cpostal_id, codigo, localidade, concelho, distrito) VALUES (3, '1100-053', 'Lisboa', 'Lisboa', 'Lisboa')
GO
INSERT INTO tbContactos_Moradas_Cpostais (cpostal_id, codigo, localidade, concelho, distrito) VALUES (4, '1250-096', 'Lisboa', 'Lisboa', 'Lisboa')
GO
INSERT INTO tbContactos_Moradas_Cpostais (cpostal_id, codigo, localidade, concelho, distrito) VALUES (5, '4000-447', 'Porto', 'Porto', 'Porto')
GO
INSERT INTO tbContactos_Moradas_Cpostais (cpostal_id, codigo, localidade, concelho, distrito) VALUES (6, '4000-065', 'Porto', 'Porto', 'Porto')
GO
INSERT INTO tbContactos_Moradas_Cpostais (cpostal_id, codigo, localidade, concelho, distrito) VALUES (7, '3000-343', 'Coimbra', 'Coimbra', 'Coimbra')
GO
INSERT INTO tbContactos_Moradas_Cpostais (cpostal_id, codigo, localidade, concelho, distrito) VALUES (8, '8000-100', 'Faro', 'Faro', 'Faro')
GO
INSERT INTO tbContactos_Moradas_Cpostais (cpostal_id, codigo, localidade, concelho, distrito) VALUES (9, '7000-500', 'Évora', 'Évora', 'Évora')
GO
INSERT INTO tbContactos_Moradas_Cpostais (cpostal_id, codigo, localidade, concelho, distrito) VALUES (10, '4700-100', 'Braga', 'Braga', 'Braga')
GO
INSERT INTO tbContactos_Moradas_Cpostais (cpostal_id, codigo, localidade, concelho, distrito) VALUES (11, '2400-100', 'Leiria', 'Leiria', 'Leiria')
GO
INSERT INTO tbContactos_Moradas_Cpostais (cpostal_id, codigo, localidade, concelho, distrito) VALUES (12, '3500-100', 'Viseu', 'Viseu', 'Viseu')
GO
INSERT INTO tbContactos_Links_Tipos (tipo_id, descrit, relate_singulares, relate_institucionais, relate_singulares_institucionais) VALUES (1, 'Cônjuge', 1, 0, 0)
GO
INSERT INTO tbContactos_Links_Tipos (tipo_id, descrit, relate_singulares, relate_institucionais, relate_singulares_institucionais) VALUES (2, 'Filho(a)', 1, 0, 0)
GO
INSERT INTO tbContactos_Links_Tipos (tipo_id, descrit, relate_singulares, relate_institucionais, relate_singulares_institucionais) VALUES (3, 'Colaborador', 0, 0, 1)
GO
INSERT INTO tbContactos_Links_Tipos (tipo_id, descrit, relate_singulares, relate_institucionais, relate_singulares_institucionais) VALUES (4, 'Parceiro', 0, 1, 0)
GO
INSERT INTO tbContactos_Links_Tipos (tipo_id, descrit, relate_singulares, relate_institucionais, relate_singulares_institucionais) VALUES (5, 'Conhecido', 1, 1, 1)
GO
-- The console's share: demonstration rows of its catalogues; the clients and the law-firm clients have a
-- protected group (system 1); the client group 1 and the cost-entity group 1 come with the client files.
INSERT INTO tbContactos_Empresas (descrit) VALUES ('Quorvel Demonstração, Lda.')
GO
INSERT INTO tbContactos_Departamentos (descrit) VALUES ('Administração')
GO
INSERT INTO tbContactos_Departamentos (descrit) VALUES ('Contabilidade')
GO
INSERT INTO tbContactos_Cargos (descrit) VALUES ('Director')
GO
INSERT INTO tbContactos_Cargos (descrit) VALUES ('Técnico')
GO
INSERT INTO tbProcessos_Tribunais_Descrits (descrit) VALUES ('Tribunal Judicial de Lisboa')
GO
INSERT INTO tbProcessos_Tipos (descrit) VALUES ('Cível')
GO
INSERT INTO tbProcessos_Tipos (descrit) VALUES ('Laboral')
GO
INSERT INTO tbProcessos_Trabalhos_Tipos (descrit) VALUES ('Consulta')
GO
INSERT INTO tbProcessos_Trabalhos_Tipos (descrit) VALUES ('Contencioso')
GO
INSERT INTO tbClientes_Advogados_Tipos (tipo_id, descrit, system) VALUES (1, 'Clientes (Advogados)', 1)
GO
INSERT INTO tbClientes_Tipos (tipo_id, descrit, system) VALUES (2, 'Clientes', 1)
GO
INSERT INTO tbClientes_Tipos (tipo_id, descrit, system) VALUES (3, 'Clientes Particulares', 0)
GO
INSERT INTO tbClientes_Tipos_Sub (tipo_id, descrit) VALUES (3, 'Residentes')
GO
INSERT INTO tbClientes_Tipos_Sub (tipo_id, descrit) VALUES (3, 'Não residentes')
GO
INSERT INTO tbEntidades_Custos_Tipos_Sub (tipo_id, descrit) VALUES (1, 'Serviços')
GO
-- The work types' definitions, in their order.
INSERT INTO tbProcessos_Trabalhos_Tipos_Defs (tipo_id, ordem, descrit)
  SELECT tipo_id, 1, 'Reunião com o cliente' FROM tbProcessos_Trabalhos_Tipos WHERE descrit = 'Consulta'
GO
INSERT INTO tbProcessos_Trabalhos_Tipos_Defs (tipo_id, ordem, descrit)
  SELECT tipo_id, 2, 'Parecer escrito' FROM tbProcessos_Trabalhos_Tipos WHERE descrit = 'Consulta'
GO
INSERT INTO tbProcessos_Trabalhos_Tipos_Defs (tipo_id, ordem, descrit)
  SELECT tipo_id, 1, 'Petição' FROM tbProcessos_Trabalhos_Tipos WHERE descrit = 'Contencioso'
GO
INSERT INTO tbProcessos_Trabalhos_Tipos_Defs (tipo_id, ordem, descrit)
  SELECT tipo_id, 2, 'Audiência' FROM tbProcessos_Trabalhos_Tipos WHERE descrit = 'Contencioso'
GO
INSERT INTO tbProcessos_Trabalhos_Tipos_Defs (tipo_id, ordem, descrit)
  SELECT tipo_id, 3, 'Recurso' FROM tbProcessos_Trabalhos_Tipos WHERE descrit = 'Contencioso'
GO
-- A former lawyer of the practice, no longer available, with one past time entry.
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, created_by, created_date, modified_by, modified_date)
  SELECT COALESCE(MAX(contacto_id), 0) + 1, 'Marta Lopes', 2, 'Marta Lopes', 'sa', {{NOW}}, 'sa', {{NOW}} FROM tbContactos
GO
INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, sexo_id, nac_id)
  SELECT contacto_id, 'Marta', 'Lopes', 2, 173 FROM tbContactos WHERE chave = 'Marta Lopes'
GO
UPDATE tbContadores SET contacto_id = (SELECT MAX(contacto_id) + 1 FROM tbContactos)
  WHERE contacto_id IS NOT NULL AND contacto_id <= (SELECT MAX(contacto_id) FROM tbContactos)
GO
INSERT INTO tbAdvogados (advogado_id, contacto_id, activo, preco)
  SELECT 10, MAX(contacto_id), 0, 0.5 FROM tbContactos WHERE chave = 'Marta Lopes'
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos (tarefa_id, trabalho_id, processo_id, contacto_id, data, data_fim, advogado_id, base_id, unidades, preco_id, preco, inprogress, closed)
  SELECT 7, 4, 2, 12, {{NOW-30}}, {{NOW-30}}, MAX(contacto_id), 2, 1, 3, 0.1, 0, 1 FROM tbContactos WHERE chave = 'Marta Lopes'
GO
-- A few hundred more postal codes (keys after the ones above).
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
INSERT INTO tbContactos_Moradas_Cpostais (cpostal_id, codigo, localidade, concelho, distrito)
  SELECT 100 + i, CAST(2000 + i * 7 AS TEXT) || '-' || CAST(100 + i AS TEXT), 'Localidade ' || CAST(i AS TEXT),
         CASE i % 4 WHEN 0 THEN 'Sintra' WHEN 1 THEN 'Setúbal' WHEN 2 THEN 'Santarém' ELSE 'Aveiro' END,
         CASE i % 4 WHEN 0 THEN 'Lisboa' WHEN 1 THEN 'Setúbal' WHEN 2 THEN 'Santarém' ELSE 'Aveiro' END
  FROM n
GO
