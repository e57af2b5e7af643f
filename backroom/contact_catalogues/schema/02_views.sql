-- 02_views: one row per lawyer, named by the lawyer's contact.
CREATE VIEW vwAdvogados AS
SELECT a.advogado_id, a.contacto_id, c.nome_union AS advogado_descrit, a.preco, a.activo
FROM tbAdvogados a
LEFT JOIN tbContactos c ON c.contacto_id = a.contacto_id
GO
