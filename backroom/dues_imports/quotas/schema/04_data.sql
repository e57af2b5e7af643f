-- 04_data (dues imports, quota side): an automatic quota type billed by the quota document type, the member
-- company "EMP1" with three members numbered in it (one stored with blanks around its number), their codes for
-- the quota import and this month's quotas of the type with their final documents. Keys above whatever the
-- rows before these hold; the counters follow them.
INSERT INTO tbAssociados_Quotas_Tipos (tipo_id, descrit, predef, automatic, tipo_doc_id, unica, quota_fixa, quota_valor, taxa, campo_tipo, campo_intervalo, campo_intervalo_out)
  SELECT COALESCE(MAX(tipo_id), 0) + 1, 'Quota Sindical', 0, 1, 40, 1, 1, 10, NULL, 2, 'activo', NULL FROM tbAssociados_Quotas_Tipos
  HAVING NOT EXISTS (SELECT 1 FROM tbAssociados_Quotas_Tipos WHERE descrit = 'Quota Sindical')
GO
INSERT INTO tbAssociados_Empresas (empresa_id, descrit, chave, auxiliar)
  SELECT COALESCE(MAX(empresa_id), 0) + 1, 'Metalúrgica Exemplo, S.A.', 'EMP1', 'EMP1' FROM tbAssociados_Empresas
  HAVING NOT EXISTS (SELECT 1 FROM tbAssociados_Empresas WHERE auxiliar = 'EMP1')
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date)
  SELECT COALESCE(MAX(contacto_id), 0) + 1, 'Rui Manuel Fonseca', 1, 'Rui Fonseca', '219876540', 'sa', {{NOW}}, 'sa', {{NOW}} FROM tbContactos
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date)
  SELECT COALESCE(MAX(contacto_id), 0) + 1, 'Sofia Ramos Teixeira', 1, 'Sofia Teixeira', '229876541', 'sa', {{NOW}}, 'sa', {{NOW}} FROM tbContactos
GO
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, created_date, modified_by, modified_date)
  SELECT COALESCE(MAX(contacto_id), 0) + 1, 'Tomás Azevedo Pinto', 1, 'Tomás Pinto', '239876542', 'sa', {{NOW}}, 'sa', {{NOW}} FROM tbContactos
GO
UPDATE tbContadores SET contacto_id = (SELECT MAX(contacto_id) + 1 FROM tbContactos)
  WHERE contacto_id IS NOT NULL AND contacto_id <= (SELECT MAX(contacto_id) FROM tbContactos)
GO
INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, sexo_id)
  SELECT contacto_id, CASE no_contribuinte WHEN '219876540' THEN 'Rui' WHEN '229876541' THEN 'Sofia' ELSE 'Tomás' END,
    CASE no_contribuinte WHEN '219876540' THEN 'Fonseca' WHEN '229876541' THEN 'Teixeira' ELSE 'Pinto' END, 1 FROM tbContactos
  WHERE no_contribuinte IN ('219876540', '229876541', '239876542')
GO
INSERT INTO tbAssociados (contacto_id, tipo_id, auxiliar, no_socio, data_socio, activo, no_empresa, empresa_id, modo_pagamento_id)
  SELECT c.contacto_id, 1,
    CASE c.no_contribuinte WHEN '219876540' THEN 'EMP1-001' WHEN '229876541' THEN 'EMP1-002' ELSE 'EMP1-003' END,
    CASE c.no_contribuinte WHEN '219876540' THEN '201' WHEN '229876541' THEN '202' ELSE '203' END,
    '2022-01-01 00:00:00', 1,
    CASE c.no_contribuinte WHEN '219876540' THEN ' 001 ' WHEN '229876541' THEN '002' ELSE '003' END,
    (SELECT MIN(empresa_id) FROM tbAssociados_Empresas WHERE auxiliar = 'EMP1'), 2
  FROM tbContactos c WHERE c.no_contribuinte IN ('219876540', '229876541', '239876542')
GO
INSERT INTO tbAssociados_Permitions (contacto_id, group_code, user_code)
  SELECT contacto_id, '$00011111', '' FROM tbAssociados WHERE auxiliar LIKE 'EMP1-%'
GO
-- Every company's member-number counter starts past every member number stored so far: numbers are
-- compared across all members, whatever their company.
UPDATE tbContadores SET contador = (SELECT MAX(CAST(TRIM(no_socio) AS INTEGER)) + 1 FROM tbAssociados
    WHERE no_socio IS NOT NULL AND TRIM(no_socio) <> '')
  WHERE nome IN (SELECT contador FROM tbAssociados_Empresas WHERE contador IS NOT NULL)
  AND contador <= (SELECT MAX(CAST(TRIM(no_socio) AS INTEGER)) FROM tbAssociados WHERE no_socio IS NOT NULL AND TRIM(no_socio) <> '')
GO
INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id)
  SELECT contacto_id, 100 FROM tbAssociados WHERE auxiliar LIKE 'EMP1-%'
GO
-- This month's quotas of the three: 10,00 each, billed on final documents numbered from the type's counter.
INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, data, finalizado, imprimido, anulado, cond_pag_id, data_created, data_modified, created_by, nome, genero_id, valor, iva, desconto, desconto_perc, total, centro_id)
  SELECT 1, (SELECT contador FROM tbContadores WHERE nome = 'documento_main_id') + CASE a.auxiliar WHEN 'EMP1-001' THEN 0 WHEN 'EMP1-002' THEN 1 ELSE 2 END,
    40, CAST((SELECT contador FROM tbContadores WHERE nome = '40_no') + CASE a.auxiliar WHEN 'EMP1-001' THEN 0 WHEN 'EMP1-002' THEN 1 ELSE 2 END AS VARCHAR(20)),
    a.contacto_id, {{MONTHSTART(0)}}, 1, 0, 0, 1, {{NOW}}, {{NOW}}, 'sa', c.nome_union, 1, 10, 0, 0, 0, 10, 0
  FROM tbAssociados a JOIN tbContactos c ON c.contacto_id = a.contacto_id WHERE a.auxiliar LIKE 'EMP1-%'
GO
INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, nome, preco, taxa_iva, iva_id, desconto, quantidade, tipo_detail_id, centro_id)
  SELECT d.armazem_id, d.documento_main_id, (SELECT contador FROM tbContadores WHERE nome = 'documento_item_id') + CASE a.auxiliar WHEN 'EMP1-001' THEN 0 WHEN 'EMP1-002' THEN 1 ELSE 2 END,
    'Quotização: Quota Sindical, Ano ' || CAST({{MONTHYEAR(0)}} AS VARCHAR(4)) || ', Mês ' || CASE WHEN {{MONTHNO(0)}} < 10 THEN '0' ELSE '' END || CAST({{MONTHNO(0)}} AS VARCHAR(2)),
    10, 0, 0, 0, 1, 2, 0
  FROM tbAssociados a JOIN tbDocumentos d ON d.contacto_id = a.contacto_id AND d.tipo_doc_id = 40 WHERE a.auxiliar LIKE 'EMP1-%'
GO
INSERT INTO tbAssociados_Quotas (contacto_id, data, ano, mes, tipo_id, rend1, rend2, taxa, valor, documento_main_id, armazem_id)
  SELECT a.contacto_id, {{MONTHSTART(0)}}, {{MONTHYEAR(0)}}, {{MONTHNO(0)}}, (SELECT tipo_id FROM tbAssociados_Quotas_Tipos WHERE descrit = 'Quota Sindical'),
    NULL, NULL, NULL, 10, d.documento_main_id, 1
  FROM tbAssociados a JOIN tbDocumentos d ON d.contacto_id = a.contacto_id AND d.tipo_doc_id = 40 WHERE a.auxiliar LIKE 'EMP1-%'
GO
UPDATE tbContadores SET contador = contador + 3 WHERE nome IN ('documento_main_id', 'documento_item_id', '40_no')
GO
