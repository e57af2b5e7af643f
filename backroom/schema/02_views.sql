-- 02_views: the contact views, one row per contact. A contact's default address, number and e-mail are
-- its lowest-keyed row flagged default, so two defaults never give two rows. An address shows the
-- catalogue's code and locality when it names a catalogue postal code, else its own pair of texts.
-- A birth date on or before the no-date 1900-01-01 counts as none.
CREATE VIEW vwContactos_Empresariais_Completos AS
SELECT c.contacto_id, c.no_contribuinte, c.nome_union, c.chave, c.genero_id,
  CASE c.genero_id WHEN 1 THEN 'Singular' WHEN 2 THEN 'Institucional' END AS genero_descrit,
  c.created_by, c.modified_by, c.created_date, c.modified_date, c.newsletter,
  m.morada_id, m.descrit, m.morada,
  CASE WHEN m.cpostal_id IS NULL THEN m.cpostal ELSE cp.codigo END AS cod_postal,
  CASE WHEN m.cpostal_id IS NULL THEN m.localidade_descrit ELSE cp.localidade END AS localidade,
  m.pais_id, p.descrit AS pais,
  t.telefone, e.email,
  s.titulo, tt.mailling AS titulo_mailling, s.nome, s.apelido, s.no_bi, s.profissao, s.nac_id,
  s.dnascimento, {{DAY(s.dnasc)}} AS dnascimento_dia, {{MONTH(s.dnasc)}} AS dnascimento_mes,
  CASE {{MONTH(s.dnasc)}} WHEN 1 THEN 'Janeiro' WHEN 2 THEN 'Fevereiro' WHEN 3 THEN 'Março' WHEN 4 THEN 'Abril'
    WHEN 5 THEN 'Maio' WHEN 6 THEN 'Junho' WHEN 7 THEN 'Julho' WHEN 8 THEN 'Agosto' WHEN 9 THEN 'Setembro'
    WHEN 10 THEN 'Outubro' WHEN 11 THEN 'Novembro' WHEN 12 THEN 'Dezembro' END AS dnascimento_mes_descrit,
  {{AGE(s.dnasc)}} AS idade,
  CASE s.sexo_id WHEN 1 THEN 'Masculino' WHEN 2 THEN 'Feminino' END AS sexo, s.sexo_id,
  s.carta_conducao, s.data_carta_conducao, s.empresa, s.empresa_cargo, s.empresa_dep, s.empresa_no,
  ts.descrit AS tipo_sociedade, an.descrit AS area_negocio, i.cae, i.no_empregados, i.capital, i.volume_negocios,
  c.contacto_id AS cod_agente, CAST(NULL AS INTEGER) AS no_cliente, clt.descrit AS tipo_cliente,
  clt.descrit AS tipo_descrit, CAST(NULL AS INTEGER) AS comercial, CAST(NULL AS INTEGER) AS executivo,
  CAST(NULL AS {{DATETIME}}) AS data_inicio_min
FROM tbContactos c
LEFT JOIN (SELECT s0.*, CASE WHEN s0.dnascimento > {{NODATE}} THEN s0.dnascimento END AS dnasc
           FROM tbContactos_Singulares s0) s ON s.contacto_id = c.contacto_id
LEFT JOIN tbTitulos tt ON tt.titulo_id = (SELECT MIN(t2.titulo_id) FROM tbTitulos t2 WHERE t2.descrit = s.titulo)
LEFT JOIN tbContactos_Institucionais i ON i.contacto_id = c.contacto_id
LEFT JOIN tbContactos_Institucionais_Tipos ts ON ts.tipo_sociedade_id = i.tipo_sociedade_id
LEFT JOIN tbContactos_Institucionais_Areas_Negocio an ON an.area_negocio_id = i.area_negocio_id
LEFT JOIN tbContactos_Moradas m ON m.morada_id =
  (SELECT MIN(m2.morada_id) FROM tbContactos_Moradas m2 WHERE m2.contacto_id = c.contacto_id AND m2.morada_default <> 0)
LEFT JOIN tbContactos_Moradas_Cpostais cp ON cp.cpostal_id = m.cpostal_id
LEFT JOIN tbPaises p ON p.pais_id = m.pais_id
LEFT JOIN tbContactos_Telefones t ON t.telefone_id =
  (SELECT MIN(t2.telefone_id) FROM tbContactos_Telefones t2 WHERE t2.contacto_id = c.contacto_id AND t2.telefone_default <> 0)
LEFT JOIN tbContactos_Emails e ON e.email_id =
  (SELECT MIN(e2.email_id) FROM tbContactos_Emails e2 WHERE e2.contacto_id = c.contacto_id AND e2.email_default = 1)
LEFT JOIN tbClientes cl ON cl.contacto_id = c.contacto_id
LEFT JOIN tbClientes_Tipos clt ON clt.tipo_id = cl.tipo_id
GO
-- The client file with contact data; the client number is the contact id.
CREATE VIEW vwClientes_Completos AS
SELECT v.contacto_id, v.nome_union, v.chave, v.no_contribuinte, v.morada, v.cod_postal, v.localidade,
  v.pais_id, v.pais, v.telefone, v.email, v.contacto_id AS cliente_no, v.genero_id, v.genero_descrit, v.titulo,
  v.sexo_id, v.tipo_cliente, v.created_by, v.created_date, v.modified_by, v.modified_date, v.descrit, v.newsletter,
  v.titulo_mailling, v.nome, v.apelido
FROM tbClientes cl JOIN vwContactos_Empresariais_Completos v ON v.contacto_id = cl.contacto_id
GO
-- The supplier file with contact data.
CREATE VIEW vwFornecedores_Completos AS
SELECT v.contacto_id, v.nome_union, v.chave, v.no_contribuinte, v.morada, v.cod_postal, v.localidade,
  v.pais_id, v.pais, v.telefone, v.email, v.genero_id, v.genero_descrit, v.titulo, v.sexo_id,
  v.created_by, v.created_date, v.modified_by, v.modified_date, v.descrit, v.newsletter, v.titulo_mailling, v.nome, v.apelido
FROM tbFornecedores f JOIN vwContactos_Empresariais_Completos v ON v.contacto_id = f.contacto_id
GO
-- Any contact with its default address.
CREATE VIEW vwContactos_Completos_Full AS
SELECT v.contacto_id, v.nome_union, v.chave, v.no_contribuinte, v.genero_id, v.morada, v.cod_postal,
  v.localidade, v.pais_id, v.pais
FROM vwContactos_Empresariais_Completos v
GO
