-- 04_data: demonstration member catalogues (companies, each with its member-number counter; a labour situation
-- that needs a cause; payment by deduction from pay), the member record's captions and switches, groups,
-- modalities, the entries a member and a client created by the administrators' group receive, four members
-- with their permission rows (two paying by deduction from pay), and the search and columns of the desktop's
-- "Associados activos" list.
INSERT INTO tbAssociados_Empresas (empresa_id, descrit, chave, contador) VALUES (1, 'Quorvel Demonstração, Lda.', 'QVD', 'socio_qvd_no')
GO
INSERT INTO tbAssociados_Empresas (empresa_id, descrit, chave, contador) VALUES (2, 'Transportes Ávila & Filhos, S.A.', 'TAF', 'socio_taf_no')
GO
INSERT INTO tbAssociados_Empresas (empresa_id, descrit, chave, contador) VALUES (3, 'Trabalhador independente', 'IND', 'socio_ind_no')
GO
INSERT INTO tbContadores (nome, contador) VALUES ('socio_qvd_no', 4)
GO
INSERT INTO tbContadores (nome, contador) VALUES ('socio_taf_no', 102)
GO
INSERT INTO tbContadores (nome, contador) VALUES ('socio_ind_no', 201)
GO
INSERT INTO tbAssociados_Bases (base_id, descrit) VALUES (1, 'Lisboa')
GO
INSERT INTO tbAssociados_Bases (base_id, descrit) VALUES (2, 'Porto')
GO
INSERT INTO tbAssociados_Bases (base_id, descrit) VALUES (3, 'Coimbra')
GO
INSERT INTO tbAssociados_Categorias (categoria_id, descrit) VALUES (1, 'Efectivo')
GO
INSERT INTO tbAssociados_Categorias (categoria_id, descrit) VALUES (2, 'Estagiário')
GO
INSERT INTO tbAssociados_Categorias (categoria_id, descrit) VALUES (3, 'Reformado')
GO
INSERT INTO tbAssociados_Situacoes_Laborais (situacao_laboral_id, descrit, need_causa) VALUES (1, 'No activo', 0)
GO
INSERT INTO tbAssociados_Situacoes_Laborais (situacao_laboral_id, descrit, need_causa) VALUES (2, 'Baixa médica', 1)
GO
INSERT INTO tbAssociados_Situacoes_Laborais (situacao_laboral_id, descrit, need_causa) VALUES (3, 'Reforma', 0)
GO
INSERT INTO tbAssociados_Situacoes_Laborais_Causas (situacao_laboral_causa_id, descrit) VALUES (1, 'Doença')
GO
INSERT INTO tbAssociados_Situacoes_Laborais_Causas (situacao_laboral_causa_id, descrit) VALUES (2, 'Acidente de trabalho')
GO
INSERT INTO tbAssociados_Modos_Pagamentos (modo_pagamento_id, descrit) VALUES (1, 'Numerário')
GO
INSERT INTO tbAssociados_Modos_Pagamentos (modo_pagamento_id, descrit) VALUES (2, 'Débito directo')
GO
INSERT INTO tbAssociados_Modos_Pagamentos (modo_pagamento_id, descrit) VALUES (3, 'Transferência bancária')
GO
INSERT INTO tbAssociados_Modos_Pagamentos (modo_pagamento_id, descrit) VALUES (4, 'Desconto no vencimento')
GO
INSERT INTO tbAssociados_Equipamentos (equipamento_id, descrit) VALUES (1, 'Cartão')
GO
INSERT INTO tbAssociados_Equipamentos (equipamento_id, descrit) VALUES (2, 'Cartão e crachá')
GO
INSERT INTO tbAssociados_Tipos (tipo_id, descrit) VALUES (1, 'Efectivos')
GO
INSERT INTO tbAssociados_Tipos (tipo_id, descrit) VALUES (2, 'Honorários')
GO
INSERT INTO tbContactos_Eventos_Tipos (descrit) VALUES ('Natação')
GO
INSERT INTO tbContactos_Eventos_Tipos (descrit) VALUES ('Ginásio')
GO
INSERT INTO tbContactos_Eventos_Tipos (descrit) VALUES ('Colónia de férias')
GO
INSERT INTO tbAssociados_Defs (no_diverso1, no_diverso1_locked, no_diverso2, no_diverso2_format, no_diverso2_default,
  no_diverso2_base_for_quotas, diverso1, situacao_laboral_id, data_situacao_laboral, data_empresa, show_rendimentos,
  mutualidade, mutualidade_tooltip, empresa, empresa_tooltip, associado, associado_tooltip, situacao_laboral,
  situacao_laboral_tooltip, equipamento_show)
VALUES ('Nº Mutualista:', 0, 'Valor da Quota:', 4, '12', 0, NULL, 'Situação Laboral:', 'Data Laboral:', 1, 0,
  1, 'Mutualidade', 0, NULL, 0, NULL, 1, 'Histórico da situação laboral', 1)
GO
INSERT INTO tbAssociados_Permitions_Criar_Groups (code, group_code, user_code) VALUES ('$0001', '$00011111', '')
GO
INSERT INTO tbClientes_Permitions_Criar_Groups (code, group_code, user_code) VALUES ('$0001', '$00011111', '')
GO
INSERT INTO tbAssociados (contacto_id, tipo_id, no_socio, data_socio, activo, no_empresa, data_empresa, empresa_id, base_id,
  categoria_id, situacao_laboral_id, data_situacao_laboral, modo_pagamento_id, no_diverso2, equipamento_id)
VALUES (3, 1, '1', '2015-03-01 00:00:00', 1, 'E-017', '2010-09-01 00:00:00', 1, 1, 1, 1, '2020-01-01 00:00:00', 4, '€ 12,00', 1)
GO
INSERT INTO tbAssociados (contacto_id, tipo_id, no_socio, data_socio, activo, no_empresa, empresa_id, base_id, categoria_id,
  modo_pagamento_id, no_diverso2)
VALUES (4, 1, '2', '2016-05-10 00:00:00', 1, 'E-021', 1, 2, 1, 4, '€ 12,00')
GO
INSERT INTO tbAssociados (contacto_id, tipo_id, no_socio, data_socio, activo, no_empresa, empresa_id, base_id, categoria_id,
  modo_pagamento_id, no_diverso2)
VALUES (7, 2, '3', '2019-11-20 00:00:00', 1, 'E-044', 1, 1, 2, 3, '€ 6,00')
GO
INSERT INTO tbAssociados (contacto_id, tipo_id, no_socio, data_socio, data_rescisao, activo, no_empresa, empresa_id, base_id,
  categoria_id, modo_pagamento_id, no_diverso2)
VALUES (8, 1, '101', '2012-02-01 00:00:00', '2023-06-30 00:00:00', 0, 'T-003', 2, 3, 3, 1, '€ 12,00')
GO
INSERT INTO tbAssociados_Permitions (contacto_id, group_code, user_code) VALUES (3, '$00011111', '')
GO
INSERT INTO tbAssociados_Permitions (contacto_id, group_code, user_code) VALUES (4, '$00011111', '')
GO
INSERT INTO tbAssociados_Permitions (contacto_id, group_code, user_code) VALUES (7, '$00011111', '')
GO
INSERT INTO tbAssociados_Permitions (contacto_id, group_code, user_code) VALUES (8, '$00011111', '')
GO
INSERT INTO tbAssociados_Permitions_Inactivos (contacto_id, group_code, user_code) VALUES (8, '$00011111', '')
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (3, 100)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (4, 100)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (7, 100)
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (8, 100)
GO
INSERT INTO tbContactos_Eventos (contacto_id, evento_id, activado, data_inicio, data_fim, taxa)
VALUES (3, (SELECT evento_id FROM tbContactos_Eventos_Tipos WHERE descrit = 'Natação'), 1, '2024-01-15 00:00:00', NULL, 15)
GO
INSERT INTO tbPesquisas (pesquisa_id, chave, use_defaults, primary_key, print_caption, title, logica, tabela, campo, opcoes, AutoSize)
VALUES (901, 'ASSOCIADOS', 0, 'contacto_id', 'Listagem de Associados', 'Pesquisar Associados', 'Igual', 'Associados activos', 'Qualquer Parte', 1, 1)
GO
INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES (901, 1, 'Associados activos', 'SELECT * FROM vwAssociados_Completos_Activos')
GO
INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES (901, 2, 'Todos os associados', 'SELECT * FROM vwAssociados_Completos')
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (901, 1, 'contacto_id', 1, 'Nº', NULL, 'Number', 600, 600)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (901, 2, 'nome_union', 0, 'Nome', NULL, 'Text', 3600, 3200)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (901, 3, 'no_socio', 1, 'Nº Associado', NULL, 'Text', 1200, 1100)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (901, 4, 'empresa', 0, 'Empresa', NULL, 'Text', 2800, 2500)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (901, 5, 'no_empresa', 0, 'Nº Empresa', NULL, 'Text', 1200, 1100)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (901, 6, 'telefone', 0, 'Telefone', NULL, 'Text', 1300, 1200)
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (901, 1, 'nome_union')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (901, 2, 'no_socio')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (901, 3, 'empresa')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (901, 4, 'no_empresa')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (901, 0, 'nome_union')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (901, 1, 'no_socio')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (901, 2, 'empresa')
GO
INSERT INTO tbPesquisas_List_Order (pesquisa_id, id, descrit) VALUES (901, 1, 'nome_union')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (901, 0, 'nome_union')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (901, 1, 'no_socio')
GO
INSERT INTO tbPesquisas_Print_Order (pesquisa_id, id, descrit) VALUES (901, 1, 'nome_union')
GO
UPDATE tbMenu_Main_Items SET pesquisa_id = 901, find_view = 'vwAssociados_Completos_Activos', find_field = 'nome_union',
  find_field1 = 'no_socio', find_field2 = 'chave' WHERE list_id = 4
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (4, 0, 'contacto_id')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (4, 1, 'nome_union')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (4, 2, 'no_socio')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (4, 3, 'empresa')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (4, 4, 'no_empresa')
GO
INSERT INTO tbMenu_Main_Items_Fields_Order (list_id, id, descrit) VALUES (4, 0, 'nome_union')
GO
INSERT INTO tbAssociados_Tipos_Sub (tipo_id, descrit) VALUES (1, 'Fundadores')
GO
INSERT INTO tbPlano_Saude_Familias_Seguradoras (descrit) VALUES ('Seguradora de Demonstração')
GO
-- 04_data (dues): the quota document type (deducted from pay under code 7) and its counters, quota types of each pricing (fixed, the month's
-- incomes times a rate, a modality's fee, the health plan flag), Natação tied to its type, a member's incomes,
-- quotas of the last three months with their final documents, a finalised and an open receipt with payments (so
-- a quota tab shows settled and open rows), the desktop's "Quotas por liquidar" list with its search
-- "ASSOCIADOS_QUOTAS" (key quota_id, "Dívida" as money; the debt condition in sql_where, so that the one-row
-- refresh reads a settled quota by its key) and the receipt search "CONTABILIDADE_RECIBOS".
-- Document, line, receipt and payment keys from 9001 on; the counters stay above them.
INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name, predef, activo, codigo_desconto) VALUES (40, 'Quotização', 1, '40_no', 0, 1, 7)
GO
INSERT INTO tbContadores (nome, contador) VALUES ('40_no', 5)
GO
INSERT INTO tbContadores (nome, contador) SELECT 'documento_main_id', 9100 WHERE NOT EXISTS (SELECT 1 FROM tbContadores WHERE nome = 'documento_main_id')
GO
INSERT INTO tbContadores (nome, contador) SELECT 'documento_item_id', 9100 WHERE NOT EXISTS (SELECT 1 FROM tbContadores WHERE nome = 'documento_item_id')
GO
INSERT INTO tbContadores (nome, contador) SELECT 'recibo_id', 9100 WHERE NOT EXISTS (SELECT 1 FROM tbContadores WHERE nome = 'recibo_id')
GO
INSERT INTO tbContadores (nome, contador) SELECT 'pag_id', 9100 WHERE NOT EXISTS (SELECT 1 FROM tbContadores WHERE nome = 'pag_id')
GO
UPDATE tbContadores SET contador = 9100 WHERE nome IN ('documento_main_id', 'documento_item_id', 'recibo_id', 'pag_id') AND contador < 9100
GO
INSERT INTO tbAssociados_Quotas_Tipos (tipo_id, descrit, predef, automatic, tipo_doc_id, unica, quota_fixa, quota_valor, taxa, campo_tipo, campo_intervalo, campo_intervalo_out)
VALUES (1, 'Quota mensal', 1, 1, 40, 1, 1, 12.5, NULL, 1, 'data_rescisao', NULL)
GO
INSERT INTO tbAssociados_Quotas_Tipos (tipo_id, descrit, predef, automatic, tipo_doc_id, unica, quota_fixa, quota_valor, taxa, campo_tipo, campo_intervalo, campo_intervalo_out)
VALUES (2, 'Quota sobre rendimentos', 0, 0, 40, 1, 0, NULL, 0.01, 4, 'activo', NULL)
GO
INSERT INTO tbAssociados_Quotas_Tipos (tipo_id, descrit, predef, automatic, tipo_doc_id, unica, quota_fixa, quota_valor, taxa, campo_tipo, campo_intervalo, campo_intervalo_out)
VALUES (3, 'Natação', 0, 0, 40, 1, 1, 15, NULL, 3, 'evento_id', NULL)
GO
INSERT INTO tbAssociados_Quotas_Tipos (tipo_id, descrit, predef, automatic, tipo_doc_id, unica, quota_fixa, quota_valor, taxa, campo_tipo, campo_intervalo, campo_intervalo_out)
VALUES (4, 'Plano de saúde', 0, 0, 40, 1, 1, 5, NULL, 2, 'seguro', NULL)
GO
UPDATE tbContactos_Eventos_Tipos SET tipo_quota_id = 3 WHERE descrit = 'Natação'
GO
INSERT INTO tbAssociados_Rendimentos (contacto_id, data, rend1, rend2) VALUES (4, {{MONTHSTART(-1)}}, 1000, 200)
GO
INSERT INTO tbAssociados_Rendimentos (contacto_id, data, rend1, rend2) VALUES (4, {{MONTHSTART(0)}}, 1050, 200)
GO
UPDATE tbAssociados SET rend1 = 1050, rend2 = 200 WHERE contacto_id = 4
GO
INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, data, finalizado, imprimido, anulado, cond_pag_id, data_created, data_modified, created_by, nome, genero_id, valor, iva, desconto, desconto_perc, total, centro_id)
SELECT 1, 9001, 40, '1', contacto_id, {{MONTHSTART(-2)}}, 1, 0, 0, 1, {{NOW}}, {{NOW}}, 'sa', nome_union, 1, 12.5, 0, 0, 0, 12.5, 0 FROM tbContactos WHERE contacto_id = 3
GO
INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, data, finalizado, imprimido, anulado, cond_pag_id, data_created, data_modified, created_by, nome, genero_id, valor, iva, desconto, desconto_perc, total, centro_id)
SELECT 1, 9002, 40, '2', contacto_id, {{MONTHSTART(-1)}}, 1, 0, 0, 1, {{NOW}}, {{NOW}}, 'sa', nome_union, 1, 12.5, 0, 0, 0, 12.5, 0 FROM tbContactos WHERE contacto_id = 3
GO
INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, data, finalizado, imprimido, anulado, cond_pag_id, data_created, data_modified, created_by, nome, genero_id, valor, iva, desconto, desconto_perc, total, centro_id)
SELECT 1, 9003, 40, '3', contacto_id, {{MONTHSTART(0)}}, 1, 0, 0, 1, {{NOW}}, {{NOW}}, 'sa', nome_union, 1, 12.5, 0, 0, 0, 12.5, 0 FROM tbContactos WHERE contacto_id = 3
GO
INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, data, finalizado, imprimido, anulado, cond_pag_id, data_created, data_modified, created_by, nome, genero_id, valor, iva, desconto, desconto_perc, total, centro_id)
SELECT 1, 9004, 40, '4', contacto_id, {{MONTHSTART(-1)}}, 1, 0, 0, 1, {{NOW}}, {{NOW}}, 'sa', nome_union, 1, 12, 0, 0, 0, 12, 0 FROM tbContactos WHERE contacto_id = 4
GO
INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, nome, preco, taxa_iva, iva_id, desconto, quantidade, tipo_detail_id, centro_id)
VALUES (1, 9001, 9001, 'Quotização: Quota mensal, Ano ' || CAST({{MONTHYEAR(-2)}} AS VARCHAR(4)) || ', Mês ' || CASE WHEN {{MONTHNO(-2)}} < 10 THEN '0' ELSE '' END || CAST({{MONTHNO(-2)}} AS VARCHAR(2)), 12.5, 0, 0, 0, 1, 2, 0)
GO
INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, nome, preco, taxa_iva, iva_id, desconto, quantidade, tipo_detail_id, centro_id)
VALUES (1, 9002, 9002, 'Quotização: Quota mensal, Ano ' || CAST({{MONTHYEAR(-1)}} AS VARCHAR(4)) || ', Mês ' || CASE WHEN {{MONTHNO(-1)}} < 10 THEN '0' ELSE '' END || CAST({{MONTHNO(-1)}} AS VARCHAR(2)), 12.5, 0, 0, 0, 1, 2, 0)
GO
INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, nome, preco, taxa_iva, iva_id, desconto, quantidade, tipo_detail_id, centro_id)
VALUES (1, 9003, 9003, 'Quotização: Quota mensal, Ano ' || CAST({{MONTHYEAR(0)}} AS VARCHAR(4)) || ', Mês ' || CASE WHEN {{MONTHNO(0)}} < 10 THEN '0' ELSE '' END || CAST({{MONTHNO(0)}} AS VARCHAR(2)), 12.5, 0, 0, 0, 1, 2, 0)
GO
INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, nome, preco, taxa_iva, iva_id, desconto, quantidade, tipo_detail_id, centro_id)
VALUES (1, 9004, 9004, 'Quotização: Quota sobre rendimentos, Ano ' || CAST({{MONTHYEAR(-1)}} AS VARCHAR(4)) || ', Mês ' || CASE WHEN {{MONTHNO(-1)}} < 10 THEN '0' ELSE '' END || CAST({{MONTHNO(-1)}} AS VARCHAR(2)), 12, 0, 0, 0, 1, 2, 0)
GO
INSERT INTO tbAssociados_Quotas (contacto_id, data, ano, mes, tipo_id, rend1, rend2, taxa, valor, documento_main_id, armazem_id)
VALUES (3, {{MONTHSTART(-2)}}, {{MONTHYEAR(-2)}}, {{MONTHNO(-2)}}, 1, NULL, NULL, NULL, 12.5, 9001, 1)
GO
INSERT INTO tbAssociados_Quotas (contacto_id, data, ano, mes, tipo_id, rend1, rend2, taxa, valor, documento_main_id, armazem_id)
VALUES (3, {{MONTHSTART(-1)}}, {{MONTHYEAR(-1)}}, {{MONTHNO(-1)}}, 1, NULL, NULL, NULL, 12.5, 9002, 1)
GO
INSERT INTO tbAssociados_Quotas (contacto_id, data, ano, mes, tipo_id, rend1, rend2, taxa, valor, documento_main_id, armazem_id)
VALUES (3, {{MONTHSTART(0)}}, {{MONTHYEAR(0)}}, {{MONTHNO(0)}}, 1, NULL, NULL, NULL, 12.5, 9003, 1)
GO
INSERT INTO tbAssociados_Quotas (contacto_id, data, ano, mes, tipo_id, rend1, rend2, taxa, valor, documento_main_id, armazem_id)
VALUES (4, {{MONTHSTART(-1)}}, {{MONTHYEAR(-1)}}, {{MONTHNO(-1)}}, 2, 1000, 200, 0.01, 12, 9004, 1)
GO
INSERT INTO tbDocumentos_Recibos (recibo_id, armazem_id, data, finalizado, imprimido, anulado, data_created, data_modified, created_by, modified_by)
VALUES (9001, 1, {{NOW}}, 1, 1, 0, {{NOW}}, {{NOW}}, 'sa', 'sa')
GO
INSERT INTO tbDocumentos_Recibos (recibo_id, armazem_id, data, finalizado, imprimido, anulado, data_created, data_modified, created_by, modified_by)
VALUES (9002, 1, {{NOW}}, 0, 0, 0, {{NOW}}, {{NOW}}, 'sa', 'sa')
GO
INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, data, valor) VALUES (1, 9001, 9001, 9001, {{NOW}}, 12.5)
GO
INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, data, valor) VALUES (1, 9002, 9002, 9002, {{NOW}}, 12.5)
GO
INSERT INTO tbPesquisas (pesquisa_id, chave, use_defaults, primary_key, print_caption, title, logica, tabela, campo, opcoes, AutoSize)
VALUES (911, 'ASSOCIADOS_QUOTAS', 0, 'quota_id', 'Listagem de Quotas por Liquidar', 'Pesquisar Quotas', 'Igual', 'Quotas por liquidar', 'Qualquer Parte', 1, 1)
GO
INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES (911, 1, 'Quotas por liquidar', 'SELECT * FROM vwAssociados_Quotas WHERE divida > 0.0099')
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (911, 1, 'quota_id', 1, 'Nº', NULL, 'Number', 700, 600)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (911, 2, 'nome_union', 0, 'Nome', NULL, 'Text', 3200, 2800)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (911, 3, 'ano', 1, 'Ano', NULL, 'Number', 700, 600)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (911, 4, 'mes', 1, 'Mês', NULL, 'Number', 600, 500)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (911, 5, 'tipo', 0, 'Tipo', NULL, 'Text', 2200, 2000)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (911, 6, 'valor', 1, 'Valor', '€ #,##0.00;€ -#,##0.00', 'Number', 1200, 1100)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (911, 7, 'divida', 1, 'Dívida', '€ #,##0.00;€ -#,##0.00', 'Number', 1200, 1100)
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (911, 1, 'nome_union')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (911, 2, 'ano')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (911, 3, 'mes')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (911, 0, 'nome_union')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (911, 1, 'ano')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (911, 2, 'mes')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (911, 3, 'divida')
GO
INSERT INTO tbPesquisas_List_Order (pesquisa_id, id, descrit) VALUES (911, 1, 'nome_union')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (911, 0, 'nome_union')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (911, 1, 'ano')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (911, 2, 'mes')
GO
INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (911, 3, 'divida')
GO
INSERT INTO tbPesquisas_Print_Order (pesquisa_id, id, descrit) VALUES (911, 1, 'nome_union')
GO
UPDATE tbMenu_Main_Items SET sql_command = 'SELECT quota_id, contacto_id, nome_union, ano, mes, tipo, valor, divida FROM vwAssociados_Quotas',
  sql_where = 'divida > 0.0099', pesquisa_id = 911, find_view = 'vwAssociados_Quotas', find_field = 'nome_union' WHERE list_id = 5
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (5, 0, 'quota_id')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (5, 1, 'nome_union')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (5, 2, 'ano')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (5, 3, 'mes')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (5, 4, 'tipo')
GO
INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (5, 5, 'divida')
GO
INSERT INTO tbMenu_Main_Items_Fields_Order (list_id, id, descrit) VALUES (5, 0, 'nome_union')
GO
INSERT INTO tbPesquisas (pesquisa_id, chave, use_defaults, primary_key, print_caption, title, logica, tabela, campo, opcoes, AutoSize)
VALUES (910, 'CONTABILIDADE_RECIBOS', 0, 'recibo_master_id', 'Listagem de Recibos', 'Pesquisar Recibos', 'Igual', 'Recibos', 'Qualquer Parte', 1, 1)
GO
INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES (910, 1, 'Recibos', 'SELECT * FROM vwDocumentos_Recibos')
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (910, 1, 'doc_no', 0, 'Recibo', NULL, 'Text', 1400, 1200)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (910, 2, 'data', 0, 'Data', 'dd-mm-yyyy', 'Date', 1200, 1100)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (910, 3, 'entidade', 0, 'Entidade', NULL, 'Text', 3600, 3200)
GO
INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (910, 4, 'utilizador', 0, 'Utilizador', NULL, 'Text', 1200, 1100)
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (910, 1, 'entidade')
GO
INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (910, 2, 'recibo_no')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (910, 0, 'doc_no')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (910, 1, 'data')
GO
INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (910, 2, 'entidade')
GO
INSERT INTO tbPesquisas_List_Order (pesquisa_id, id, descrit) VALUES (910, 1, 'recibo_master_id')
GO
-- 04_data (mutual fund and health plan): the sexes and kinship codes the database comes with, benefit types,
-- a subscriber (number 1) with three years of incomes and a benefit, a former subscriber (number 2 kept).
INSERT INTO tbSexos (sexo_id, descrit) SELECT 1, 'Masculino' WHERE NOT EXISTS (SELECT 1 FROM tbSexos WHERE sexo_id = 1)
GO
INSERT INTO tbSexos (sexo_id, descrit) SELECT 2, 'Feminino' WHERE NOT EXISTS (SELECT 1 FROM tbSexos WHERE sexo_id = 2)
GO
INSERT INTO tbPlano_Saude_Familias_CodeABC (codABC_id, descrit, grau) SELECT 1, 'A', 'Titular' WHERE NOT EXISTS (SELECT 1 FROM tbPlano_Saude_Familias_CodeABC WHERE codABC_id = 1)
GO
INSERT INTO tbPlano_Saude_Familias_CodeABC (codABC_id, descrit, grau) SELECT 2, 'B', 'Cônjuge' WHERE NOT EXISTS (SELECT 1 FROM tbPlano_Saude_Familias_CodeABC WHERE codABC_id = 2)
GO
INSERT INTO tbPlano_Saude_Familias_CodeABC (codABC_id, descrit, grau) SELECT 3, 'C', 'Filho(a)' WHERE NOT EXISTS (SELECT 1 FROM tbPlano_Saude_Familias_CodeABC WHERE codABC_id = 3)
GO
INSERT INTO tbPlano_Saude_Familias_CodeABC (codABC_id, descrit, grau) SELECT 4, 'D', 'Ascendente' WHERE NOT EXISTS (SELECT 1 FROM tbPlano_Saude_Familias_CodeABC WHERE codABC_id = 4)
GO
INSERT INTO tbAssociados_Beneficios_Tipos (tipo_id, descrit) SELECT 1, 'Subsídio de funeral' WHERE NOT EXISTS (SELECT 1 FROM tbAssociados_Beneficios_Tipos WHERE tipo_id = 1)
GO
INSERT INTO tbAssociados_Beneficios_Tipos (tipo_id, descrit) SELECT 2, 'Subsídio de invalidez' WHERE NOT EXISTS (SELECT 1 FROM tbAssociados_Beneficios_Tipos WHERE tipo_id = 2)
GO
UPDATE tbAssociados SET no_diverso1 = '1', mutualidade_activo = 1, mutualidade_data = '2021-01-04 00:00:00' WHERE contacto_id = 4
GO
UPDATE tbAssociados SET mutualidade_no_ant = '2', mutualidade_activo = 0, mutualidade_data_rescisao = '2023-06-30 00:00:00' WHERE contacto_id = 8
GO
INSERT INTO tbAssociados_Rendimentos (contacto_id, data, rend1, rend2) VALUES (4, '2022-01-01 00:00:00', 950, 50)
GO
INSERT INTO tbAssociados_Rendimentos (contacto_id, data, rend1, rend2) VALUES (4, '2023-01-01 00:00:00', 1000, 60)
GO
INSERT INTO tbAssociados_Rendimentos (contacto_id, data, rend1, rend2) VALUES (4, '2024-01-01 00:00:00', 1080, 70)
GO
UPDATE tbAssociados SET rend1 = 1080, rend2 = 70 WHERE contacto_id = 4
GO
INSERT INTO tbAssociados_Beneficios (contacto_id, data, percentagem, tipo_id, capital) VALUES (4, '2024-03-01 00:00:00', 0.25, 1, 1500)
GO
