-- 02_views: the organisation that uses the suite ("Sistema/Empresa"): its contact with the default
-- address, telephone and e-mail, its first fax number (telephone kind 2), company type and share capital.
-- The default company row comes first.
CREATE VIEW vwEmpresas_Completo AS
SELECT e.empresa_id, e.descrit AS empresa_descrit, e.predef, v.contacto_id, v.no_contribuinte, v.nome_union, v.chave,
  v.morada, v.cod_postal, v.localidade, v.pais, v.telefone, v.email,
  (SELECT MIN(f.telefone) FROM tbContactos_Telefones f WHERE f.contacto_id = e.contacto_id AND f.telefone_tipo_id = 2) AS fax,
  v.tipo_sociedade, v.capital
FROM tbEmpresas e JOIN vwContactos_Empresariais_Completos v ON v.contacto_id = e.contacto_id
GO
