-- 02_views (console's share): the authorised users as the console lists them (name and level).
CREATE VIEW vwValidadores AS
SELECT v.validador_id, v.contacto_id, v.level_id, c.nome_union AS descrit, l.descrit AS level
FROM tbValidadores v
LEFT JOIN tbContactos c ON c.contacto_id = v.contacto_id
LEFT JOIN tbValidadores_Levels l ON l.level_id = v.level_id
GO
-- The VAT rates as lists and editors show them: descrit2 is the rate's description.
CREATE VIEW vwTaxas_Iva AS
SELECT iva_id, tx, codigo, descrit, descrit AS descrit2, predef
FROM tbTaxas_Iva
GO
