-- 04_data: two demonstration clients (a person and a company) with their file links.
INSERT INTO tbClientes_Tipos (tipo_id, descrit) VALUES (1, 'Clientes de demonstração')
GO
INSERT INTO tbClientes (contacto_id, tipo_id) VALUES (1, 1)
GO
INSERT INTO tbClientes (contacto_id, tipo_id) VALUES (11, 1)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (1, 10)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (11, 10)
GO
INSERT INTO tbEntidades_Custos_Tipos (tipo_id, descrit) VALUES (1, 'Entidades de demonstração')
GO
-- Marital statuses with their two import codes, the import codes of the demonstration member catalogues,
-- a second entity group and the entries a new cost entity of the demonstration group receives.
INSERT INTO tbEstados_Civis (descrit, auxiliar, auxiliar2) SELECT 'Solteiro(a)', 'S', '1' WHERE NOT EXISTS (SELECT 1 FROM tbEstados_Civis WHERE descrit = 'Solteiro(a)')
GO
INSERT INTO tbEstados_Civis (descrit, auxiliar, auxiliar2) SELECT 'Casado(a)', 'C', '2' WHERE NOT EXISTS (SELECT 1 FROM tbEstados_Civis WHERE descrit = 'Casado(a)')
GO
INSERT INTO tbEstados_Civis (descrit, auxiliar, auxiliar2) SELECT 'Divorciado(a)', 'D', '3' WHERE NOT EXISTS (SELECT 1 FROM tbEstados_Civis WHERE descrit = 'Divorciado(a)')
GO
INSERT INTO tbEstados_Civis (descrit, auxiliar, auxiliar2) SELECT 'Viúvo(a)', 'V', '4' WHERE NOT EXISTS (SELECT 1 FROM tbEstados_Civis WHERE descrit = 'Viúvo(a)')
GO
INSERT INTO tbEstados_Civis (descrit, auxiliar, auxiliar2) SELECT 'União de facto', 'U', '5' WHERE NOT EXISTS (SELECT 1 FROM tbEstados_Civis WHERE descrit = 'União de facto')
GO
UPDATE tbAssociados_Empresas SET auxiliar = '10' WHERE chave = 'QVD' AND auxiliar IS NULL
GO
UPDATE tbAssociados_Empresas SET auxiliar = '20' WHERE chave = 'TAF' AND auxiliar IS NULL
GO
UPDATE tbAssociados_Bases SET auxiliar = 'LX' WHERE descrit = 'Lisboa' AND auxiliar IS NULL
GO
UPDATE tbAssociados_Bases SET auxiliar = 'PT' WHERE descrit = 'Porto' AND auxiliar IS NULL
GO
UPDATE tbAssociados_Categorias SET auxiliar = 'EF' WHERE descrit = 'Efectivo' AND auxiliar IS NULL
GO
UPDATE tbAssociados_Categorias SET auxiliar = 'ES' WHERE descrit = 'Estagiário' AND auxiliar IS NULL
GO
UPDATE tbAssociados_Situacoes_Laborais SET auxiliar = '1' WHERE descrit = 'No activo' AND auxiliar IS NULL
GO
UPDATE tbAssociados_Modos_Pagamentos SET auxiliar = 'NUM' WHERE descrit = 'Numerário' AND auxiliar IS NULL
GO
UPDATE tbAssociados_Modos_Pagamentos SET auxiliar = 'DD' WHERE descrit = 'Débito directo' AND auxiliar IS NULL
GO
UPDATE tbAssociados_Equipamentos SET auxiliar = '1' WHERE descrit = 'Cartão' AND auxiliar IS NULL
GO
INSERT INTO tbEntidades_Custos_Tipos (tipo_id, descrit) SELECT (SELECT COALESCE(MAX(tipo_id), 0) + 1 FROM tbEntidades_Custos_Tipos), 'Fornecedores de serviços' WHERE NOT EXISTS (SELECT 1 FROM tbEntidades_Custos_Tipos WHERE descrit = 'Fornecedores de serviços')
GO
INSERT INTO tbEntidades_Custos_Permitions_Criar_Groups (code, group_code, user_code) SELECT '$0001', '$00011111', '' WHERE NOT EXISTS (SELECT 1 FROM tbEntidades_Custos_Permitions_Criar_Groups WHERE code = '$0001')
GO
INSERT INTO tbContactos_Institucionais_Tipos (descrit) SELECT 'Lda' WHERE NOT EXISTS (SELECT 1 FROM tbContactos_Institucionais_Tipos WHERE descrit = 'Lda')
GO
