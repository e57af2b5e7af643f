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
-- Letter mailings: the rights to build ("#0005") and publish ("#0004") batches, four mailing types with
-- their templates (bin/Templates), an insurer, a line, three policies (one with a mailing contact) and
-- their receipts and payments of this month.
INSERT INTO tbSecurityPolicies (code, descrit, descrit2, users_groups)
SELECT '#0004', 'Mailings (Cartas)', 'Abrir e publicar lotes de cartas', '$0001' WHERE NOT EXISTS (SELECT 1 FROM tbSecurityPolicies WHERE code = '#0004')
GO
INSERT INTO tbSecurityPolicies (code, descrit, descrit2, users_groups)
SELECT '#0005', 'Mailings (Cartas)', 'Construir lotes de cartas', '$0001' WHERE NOT EXISTS (SELECT 1 FROM tbSecurityPolicies WHERE code = '#0005')
GO
INSERT INTO tbMailling_Tipos (tipo_id, descrit, data, tabela, strwhere, working_view, doc, doc_negativo, p_registry, related_id)
SELECT 1, 'Avisos de recibos por cobrar', 'data_vencimento', 'vwClientes_Recibos', 'tipo_id = 1 AND activado <> 0', 'vwClientes_Recibos',
  'Aviso_Recibos.doc', NULL, 'MAILLING_RECIBOS', 'recibo_id' WHERE NOT EXISTS (SELECT 1 FROM tbMailling_Tipos WHERE tipo_id = 1)
GO
INSERT INTO tbMailling_Tipos (tipo_id, descrit, data, tabela, strwhere, working_view, doc, doc_negativo, p_registry, related_id)
SELECT 2, 'Pagamentos de sinistros', 'data_pag', 'vwClientes_Pagamentos', 'activado <> 0', 'vwClientes_Pagamentos',
  'Aviso_Pagamentos.doc', NULL, 'MAILLING_PAGAMENTOS', 'p_pagamento_id' WHERE NOT EXISTS (SELECT 1 FROM tbMailling_Tipos WHERE tipo_id = 2)
GO
INSERT INTO tbMailling_Tipos (tipo_id, descrit, data, tabela, strwhere, working_view, doc, doc_negativo, p_registry, related_id)
SELECT 3, 'Estornos de prémios', 'data_emissao', 'vwClientes_Recibos', 'tipo_id IN (3, 5) AND activado <> 0', 'vwClientes_Recibos',
  'Aviso_Recibos.doc', 'Aviso_Estornos.doc', 'MAILLING_RECIBOS', 'recibo_id' WHERE NOT EXISTS (SELECT 1 FROM tbMailling_Tipos WHERE tipo_id = 3)
GO
INSERT INTO tbMailling_Tipos (tipo_id, descrit, data, tabela, strwhere, working_view, doc, doc_negativo, p_registry, related_id)
SELECT 7, 'Devoluções às seguradoras', 'data_resolucao', 'vwClientes_Recibos', 'motivo_devolucao IS NOT NULL', 'vwClientes_Recibos',
  'Devolucoes_Seguradoras.doc', NULL, 'MAILLING_RECIBOS', 'recibo_id' WHERE NOT EXISTS (SELECT 1 FROM tbMailling_Tipos WHERE tipo_id = 7)
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date)
SELECT MAX(contacto_id) + 1, 'Seguradora Atlântica, S.A.', 2, 'Seguradora Atlântica', '503456789', 'sa', {{NOW}}, 'sa', {{NOW}} FROM tbContactos
GO
UPDATE tbContadores SET contacto_id = (SELECT MAX(contacto_id) + 1 FROM tbContactos)
WHERE contacto_id IS NOT NULL AND contacto_id <= (SELECT MAX(contacto_id) FROM tbContactos)
GO
INSERT INTO tbContactos_Moradas (contacto_id, descrit, morada, cpostal, localidade_descrit, pais_id, morada_default)
SELECT contacto_id, 'Sede', 'Avenida da Liberdade, 200', '1250-147', 'Lisboa', 173, 1 FROM tbContactos WHERE chave = 'Seguradora Atlântica'
GO
INSERT INTO tbRamos (descrit) SELECT 'Automóvel' WHERE NOT EXISTS (SELECT 1 FROM tbRamos WHERE descrit = 'Automóvel')
GO
INSERT INTO tbRamos (descrit) SELECT 'Multirriscos Habitação' WHERE NOT EXISTS (SELECT 1 FROM tbRamos WHERE descrit = 'Multirriscos Habitação')
GO
INSERT INTO tbClientes_Apolices (apolice_id, contacto_id, apolice_no, seguradora_id, ramo_descrit_id)
SELECT COALESCE((SELECT MAX(apolice_id) FROM tbClientes_Apolices), 0) + 1, c.contacto_id, 'AT-2026-0101',
  (SELECT contacto_id FROM tbContactos WHERE chave = 'Seguradora Atlântica'), (SELECT MIN(ramo_descrit_id) FROM tbRamos WHERE descrit = 'Automóvel')
FROM tbContactos c WHERE c.chave = 'Beatriz Araújo'
GO
INSERT INTO tbClientes_Apolices (apolice_id, contacto_id, apolice_no, seguradora_id, ramo_descrit_id)
SELECT COALESCE((SELECT MAX(apolice_id) FROM tbClientes_Apolices), 0) + 1, 12, 'AT-2026-0102',
  (SELECT contacto_id FROM tbContactos WHERE chave = 'Seguradora Atlântica'),
  (SELECT MIN(ramo_descrit_id) FROM tbRamos WHERE descrit = 'Multirriscos Habitação')
GO
-- Álvaro's policy sends its mail to Beatriz.
INSERT INTO tbClientes_Apolices (apolice_id, contacto_id, apolice_no, seguradora_id, ramo_descrit_id, envio_contacto_id)
SELECT COALESCE((SELECT MAX(apolice_id) FROM tbClientes_Apolices), 0) + 1, c.contacto_id, 'AT-2026-0103',
  (SELECT contacto_id FROM tbContactos WHERE chave = 'Seguradora Atlântica'), (SELECT MIN(ramo_descrit_id) FROM tbRamos WHERE descrit = 'Automóvel'),
  (SELECT contacto_id FROM tbContactos WHERE chave = 'Beatriz Araújo')
FROM tbContactos c WHERE c.chave = 'Álvaro Simões'
GO
INSERT INTO tbClientes_Recibos (apolice_id, contacto_id, tipo_id, recibo_no, tipo, data_emissao, data_vencimento, risco, premio_total, total_divida, motivo)
SELECT a.apolice_id, a.contacto_id, 1, 'R-2026/0501', 'Continuado', {{TODAY(0,09:00)}}, {{TODAY(0,10:00)}}, {{TODAY(0)}}, 245.3, 245.3, 'Renovação anual'
FROM tbClientes_Apolices a WHERE a.apolice_no = 'AT-2026-0101'
GO
INSERT INTO tbClientes_Recibos (apolice_id, contacto_id, tipo_id, recibo_no, tipo, data_emissao, data_vencimento, risco, premio_total, total_divida, motivo)
SELECT a.apolice_id, a.contacto_id, 1, 'R-2026/0502', 'Adicional', {{TODAY(0,09:00)}}, {{TODAY(0,11:00)}}, {{TODAY(0)}}, 1234.5, 1234.5, 'Alteração de capital'
FROM tbClientes_Apolices a WHERE a.apolice_no = 'AT-2026-0102'
GO
INSERT INTO tbClientes_Recibos (apolice_id, contacto_id, tipo_id, recibo_no, tipo, data_emissao, data_vencimento, risco, premio_total, total_divida, motivo)
SELECT a.apolice_id, a.contacto_id, 1, 'R-2026/0503', 'Continuado', {{TODAY(0,09:00)}}, {{TODAY(0,12:00)}}, {{TODAY(0)}}, 98.75, 98.75, 'Renovação anual'
FROM tbClientes_Apolices a WHERE a.apolice_no = 'AT-2026-0103'
GO
INSERT INTO tbClientes_Recibos (apolice_id, contacto_id, tipo_id, recibo_no, tipo, data_emissao, data_vencimento, premio_total, total_divida, motivo)
SELECT a.apolice_id, a.contacto_id, 3, 'E-2026/0011', 'Estorno', {{TODAY(0,09:00)}}, {{TODAY(0,10:00)}}, 60.2, 0, 'Anulação de cobertura'
FROM tbClientes_Apolices a WHERE a.apolice_no = 'AT-2026-0101'
GO
INSERT INTO tbClientes_Recibos (apolice_id, contacto_id, tipo_id, recibo_no, tipo, data_emissao, data_resolucao, premio_total, total_divida, motivo, motivo_devolucao)
SELECT a.apolice_id, a.contacto_id, 1, 'R-2026/0420', 'Continuado', {{TODAY(0,09:00)}}, {{TODAY(0,15:00)}}, 312.4, 312.4, 'Renovação anual', 'Falta de pagamento'
FROM tbClientes_Apolices a WHERE a.apolice_no = 'AT-2026-0102'
GO
INSERT INTO tbClientes_Pagamentos (apolice_id, contacto_id, tipo, doc_no, data, data_pag, pago, divida, valor, modo_pagamento)
SELECT a.apolice_id, a.contacto_id, 'Indemnização', 'S-2026/077', {{TODAY(0,09:00)}}, {{TODAY(0,16:00)}}, 850, 0, 850, 'Transferência Bancária'
FROM tbClientes_Apolices a WHERE a.apolice_no = 'AT-2026-0101'
GO
-- The searches the mailing types list their notices with ("Listar registos que vão ser incluídos neste lote").
INSERT INTO tbPesquisas (pesquisa_id, chave, use_defaults, primary_key, print_caption, title, logica, tabela, campo, opcoes, AutoSize)
SELECT COALESCE(MAX(pesquisa_id), 0) + 1, 'MAILLING_RECIBOS', 0, 'recibo_id', 'Recibos dos Mailings', 'Recibos dos Mailings', 'Igual', 'vwClientes_Recibos', 'Qualquer Parte', 1, 1 FROM tbPesquisas
WHERE NOT EXISTS (SELECT 1 FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS')
GO
INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 1, 'vwClientes_Recibos', 'SELECT * FROM vwClientes_Recibos'
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 1, 'recibo_no', 0, 'Recibo', NULL, 'Text', 1400, 1400
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 2, 'apolice_no', 0, 'Apólice', NULL, 'Text', 1400, 1400
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 3, 'cliente', 0, 'Cliente', NULL, 'Text', 3200, 3200
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 4, 'data_vencimento', 0, 'Vencimento', NULL, 'Date', 1200, 1200
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 5, 'premio_total', 1, 'Prémio', NULL, 'Number', 1300, 1300
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 1, 'cliente'
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 2, 'recibo_no'
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 0, 'recibo_no'
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 0, 'recibo_no'
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 1, 'apolice_no'
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 1, 'apolice_no'
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 2, 'cliente'
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 2, 'cliente'
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 3, 'data_vencimento'
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 3, 'data_vencimento'
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 4, 'premio_total'
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 4, 'premio_total'
GO
INSERT INTO tbPesquisas_List_Order (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 1, 'recibo_id'
GO
INSERT INTO tbPesquisas_Print_Order (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_RECIBOS'), 1, 'recibo_id'
GO
INSERT INTO tbPesquisas (pesquisa_id, chave, use_defaults, primary_key, print_caption, title, logica, tabela, campo, opcoes, AutoSize)
SELECT COALESCE(MAX(pesquisa_id), 0) + 1, 'MAILLING_PAGAMENTOS', 0, 'p_pagamento_id', 'Pagamentos dos Mailings', 'Pagamentos dos Mailings', 'Igual', 'vwClientes_Pagamentos', 'Qualquer Parte', 1, 1 FROM tbPesquisas
WHERE NOT EXISTS (SELECT 1 FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS')
GO
INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 1, 'vwClientes_Pagamentos', 'SELECT * FROM vwClientes_Pagamentos'
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 1, 'doc_no', 0, 'Documento', NULL, 'Text', 1400, 1400
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 2, 'apolice_no', 0, 'Apólice', NULL, 'Text', 1400, 1400
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 3, 'cliente', 0, 'Cliente', NULL, 'Text', 3200, 3200
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 4, 'data_pag', 0, 'Data', NULL, 'Date', 1200, 1200
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 5, 'pago', 1, 'Pago', NULL, 'Number', 1300, 1300
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 1, 'cliente'
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 2, 'doc_no'
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 0, 'doc_no'
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 0, 'doc_no'
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 1, 'apolice_no'
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 1, 'apolice_no'
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 2, 'cliente'
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 2, 'cliente'
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 3, 'data_pag'
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 3, 'data_pag'
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 4, 'pago'
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 4, 'pago'
GO
INSERT INTO tbPesquisas_List_Order (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 1, 'p_pagamento_id'
GO
INSERT INTO tbPesquisas_Print_Order (pesquisa_id, id, descrit) SELECT (SELECT pesquisa_id FROM tbPesquisas WHERE chave = 'MAILLING_PAGAMENTOS'), 1, 'p_pagamento_id'
GO
