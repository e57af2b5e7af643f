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
