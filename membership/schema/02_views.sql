-- 02_views: the members. vwAssociados is the short form (name and numbers); vwAssociados_Completos adds
-- the contact's data (vwContactos_Empresariais_Completos) and the names of the member's catalogues;
-- vwAssociados_Completos_Activos keeps the active members. The site password stays out of every view.
CREATE VIEW vwAssociados AS
SELECT a.contacto_id, c.nome_union, c.chave, a.no_socio, a.no_empresa, a.activo, a.empresa_id
FROM tbAssociados a JOIN tbContactos c ON c.contacto_id = a.contacto_id
GO
CREATE VIEW vwAssociados_Completos AS
SELECT v.contacto_id, v.no_contribuinte, v.nome_union, v.chave, v.genero_id, v.genero_descrit,
  v.created_by, v.modified_by, v.created_date, v.modified_date, v.morada_id, v.descrit, v.morada,
  v.cod_postal, v.localidade, v.pais_id, v.pais, v.telefone, v.email, v.titulo, v.titulo_mailling, v.nome,
  v.apelido, v.no_bi, v.profissao, v.nac_id, v.dnascimento, v.dnascimento_dia, v.dnascimento_mes,
  v.dnascimento_mes_descrit, v.idade, v.sexo, v.sexo_id, v.tipo_sociedade, v.area_negocio, v.cod_agente,
  v.tipo_cliente,
  a.tipo_id, t.descrit AS tipo_associado, a.no_socio, a.data_socio, a.data_rescisao, a.activo,
  a.no_empresa, a.data_empresa, a.data_empresa_rescisao, a.empresa_id, e.descrit AS empresa,
  e.chave AS empresa_chave, a.base_id, b.descrit AS base, a.categoria_id, ca.descrit AS categoria,
  a.data_categoria, a.situacao_laboral_id, sl.descrit AS situacao_laboral, a.data_situacao_laboral,
  a.modo_pagamento_id, mp.descrit AS modo_pagamento, a.nib, a.no_diverso1, a.no_diverso2, a.diverso1,
  a.diverso2, a.data_obito, a.equipamento_id, eq.descrit AS equipamento, a.site_activo, a.rend1, a.rend2,
  a.mutualidade_activo, a.seguro
FROM tbAssociados a
JOIN vwContactos_Empresariais_Completos v ON v.contacto_id = a.contacto_id
LEFT JOIN tbAssociados_Tipos t ON t.tipo_id = a.tipo_id
LEFT JOIN tbAssociados_Empresas e ON e.empresa_id = a.empresa_id
LEFT JOIN tbAssociados_Bases b ON b.base_id = a.base_id
LEFT JOIN tbAssociados_Categorias ca ON ca.categoria_id = a.categoria_id
LEFT JOIN tbAssociados_Situacoes_Laborais sl ON sl.situacao_laboral_id = a.situacao_laboral_id
LEFT JOIN tbAssociados_Modos_Pagamentos mp ON mp.modo_pagamento_id = a.modo_pagamento_id
LEFT JOIN tbAssociados_Equipamentos eq ON eq.equipamento_id = a.equipamento_id
GO
CREATE VIEW vwAssociados_Completos_Activos AS
SELECT * FROM vwAssociados_Completos WHERE activo <> 0
GO
-- One row per contact of the client file (the member record's billing opens it).
CREATE VIEW vwClientes AS
SELECT cl.contacto_id, c.nome_union, c.chave, c.no_contribuinte, cl.tipo_id
FROM tbClientes cl JOIN tbContactos c ON c.contacto_id = cl.contacto_id
GO
-- Billing documents with what they still owe and the day payment falls due (the document's date plus its
-- payment condition's days), their lines with computed amounts and their rate's description, receipts and
-- payments as printing and picking read them. A payment's valor is signed by its document's peso; what a
-- document still owes is its total less the sum of its payments times peso (summed per document through the
-- payments' document index, so reading one contact's documents costs the same however many payments exist).
CREATE VIEW vwDocumentos AS
SELECT d.documento_main_id, d.armazem_id, d.contacto_id, d.tipo_doc_id, t.descrit AS tipo,
       d.documento_no,
       COALESCE(t.descrit, '') || ' ' || CAST(d.armazem_id AS VARCHAR(20)) || '/' || COALESCE(d.documento_no, '') AS documento_no_descrit,
       d.data, d.nome, d.morada, d.cod_postal, d.localidade, d.contribuinte,
       d.contacto_id AS cliente_no, d.created_by AS utilizador, a.descrit AS armazem,
       cp.descrit AS cond_pagamento,
       CASE WHEN cp.no_dias IS NULL THEN d.data ELSE {{ADDDAYS(d.data, ROUND(cp.no_dias))}} END AS data_limite_pagamento,
       d.valor, d.iva, d.total, d.obs,
       (SELECT m.email FROM tbContactos_Emails m WHERE m.contacto_id = d.contacto_id AND m.email_default = 1
        AND m.email IS NOT NULL ORDER BY m.email, m.email_id LIMIT 1) AS fax_email, d.finalizado, d.anulado, d.bloqueado, d.hash,
       d.imprimido,
       d.total - COALESCE((SELECT SUM(p.valor) FROM tbDocumentos_Pagamentos p WHERE p.armazem_id = d.armazem_id
                           AND p.documento_main_id = d.documento_main_id AND COALESCE(p.anulado, 0) = 0), 0)
         * COALESCE(t.peso, 1) AS divida,
       COALESCE(t.peso, 1) AS peso
FROM tbDocumentos d
LEFT JOIN tbDocumentos_Tipos t ON t.tipo_doc_id = d.tipo_doc_id
LEFT JOIN tbArmazens a ON a.armazem_id = d.armazem_id
LEFT JOIN tbCondicoes_Pagamento cp ON cp.cond_pag_id = d.cond_pag_id
GO
CREATE VIEW vwDocumentos_Details AS
SELECT l.armazem_id, l.documento_main_id, l.documento_item_id AS documento_id, l.produto_id, l.codigo, l.nome,
       l.quantidade, l.preco, l.preco AS preco_unitario, l.desconto,
       l.preco * l.quantidade * (1 - COALESCE(l.desconto, 0)) AS preco_total,
       l.iva_id, l.taxa_iva, tx.descrit AS iva_descrit,
       l.preco * l.quantidade * (1 - COALESCE(l.desconto, 0)) * COALESCE(l.taxa_iva, 0) AS iva,
       l.preco * l.quantidade * COALESCE(l.desconto, 0) AS desconto_valor
FROM tbDocumentos_Details l
LEFT JOIN tbTaxas_Iva tx ON tx.iva_id = l.iva_id
GO
CREATE VIEW vwDocumentos_Recibos AS
SELECT r.recibo_id, r.armazem_id, r.armazem_id * 10000000 + r.recibo_id AS recibo_master_id,
       CAST(r.recibo_id AS VARCHAR(20)) AS recibo_no,
       'RC ' || CAST(r.armazem_id AS VARCHAR(20)) || '/' || CAST(r.recibo_id AS VARCHAR(20)) AS doc_no,
       COALESCE(d.nome, r.nome) AS nome, d.morada, d.cod_postal, d.localidade, d.contribuinte,
       r.data, r.created_by AS utilizador, a.descrit AS armazem, COALESCE(r.nome, d.nome) AS entidade,
       r.imprimido,
       (SELECT m.email FROM tbContactos_Emails m WHERE m.contacto_id = d.contacto_id AND m.email_default = 1
        AND m.email IS NOT NULL ORDER BY m.email, m.email_id LIMIT 1) AS fax_email,
       r.finalizado, r.anulado, r.conta_id, r.data_debito
FROM tbDocumentos_Recibos r
LEFT JOIN (SELECT armazem_id, recibo_id, MIN(documento_main_id) AS documento_main_id FROM tbDocumentos_Pagamentos
           GROUP BY armazem_id, recibo_id) f ON f.armazem_id = r.armazem_id AND f.recibo_id = r.recibo_id
LEFT JOIN tbDocumentos d ON d.armazem_id = f.armazem_id AND d.documento_main_id = f.documento_main_id
LEFT JOIN tbArmazens a ON a.armazem_id = r.armazem_id
GO
CREATE VIEW vwDocumentos_Pagamentos AS
SELECT p.armazem_id, p.pag_id, p.recibo_id, p.documento_main_id, p.valor, v.peso, v.tipo, v.documento_no,
       v.total AS documento_total, v.divida AS documento_divida, p.data, p.anulado
FROM tbDocumentos_Pagamentos p
LEFT JOIN vwDocumentos v ON v.armazem_id = p.armazem_id AND v.documento_main_id = p.documento_main_id
GO
-- One row per quota: its type's name, the member's name and what is still owed (the document's divida, the
-- quota's valor when it has no document).
CREATE VIEW vwAssociados_Quotas AS
SELECT q.quota_id, q.contacto_id, q.tipo_id, q.ano, q.mes, q.data, q.rend1, q.rend2, q.taxa, q.valor,
       q.armazem_id, q.documento_main_id, q.inprogress, t.descrit AS tipo, c.nome_union,
       CASE WHEN d.documento_main_id IS NULL THEN q.valor ELSE d.divida END AS divida, d.hash
FROM tbAssociados_Quotas q
LEFT JOIN tbAssociados_Quotas_Tipos t ON t.tipo_id = q.tipo_id
LEFT JOIN tbContactos c ON c.contacto_id = q.contacto_id
LEFT JOIN vwDocumentos d ON d.armazem_id = q.armazem_id AND d.documento_main_id = q.documento_main_id
GO
-- The health plan's family of each member: a subscribed member (seguro not 0) as its one system row (code 1,
-- no family id), then the family rows; grau_descrit is the code, " - " and the degree. The card reads the
-- active family rows of vwPlano_Saude_Familias_Software in code order.
CREATE VIEW vwPlano_Saude_Familias AS
SELECT a.contacto_id AS socio_id, CAST(NULL AS INTEGER) AS socio_familia_id, c.nome_union AS nome,
  k.codABC_id, k.descrit || ' - ' || k.grau AS grau_descrit, k.grau, s.dnascimento AS data_nascimento,
  0 AS inactivo
FROM tbAssociados a
JOIN tbContactos c ON c.contacto_id = a.contacto_id
LEFT JOIN tbContactos_Singulares s ON s.contacto_id = a.contacto_id
LEFT JOIN tbPlano_Saude_Familias_CodeABC k ON k.codABC_id = 1
WHERE a.seguro <> 0
UNION ALL
SELECT f.socio_id, f.socio_familia_id, f.nome, f.codABC_id, k.descrit || ' - ' || k.grau AS grau_descrit, k.grau,
  f.data_nascimento, f.inactivo
FROM tbPlano_Saude_Familias f
LEFT JOIN tbPlano_Saude_Familias_CodeABC k ON k.codABC_id = f.codABC_id
GO
CREATE VIEW vwPlano_Saude_Familias_Software AS
SELECT f.socio_id, f.socio_familia_id, f.codABC_id, k.grau, f.nome, f.data_nascimento
FROM tbPlano_Saude_Familias f
LEFT JOIN tbPlano_Saude_Familias_CodeABC k ON k.codABC_id = f.codABC_id
WHERE f.inactivo IS NULL OR f.inactivo = 0
GO
