-- 02_views: the bank accounts as lists show them; descrit2 is the display name (description and bank).
CREATE VIEW vwContas_Bancarias AS
SELECT c.conta_id, c.tipo_id, c.banco_id, c.code, c.descrit, c.conta_no, c.nib, c.saldo, c.saldo_data,
       c.data_closed, c.armazem_id, c.utilizador_id, c.protected, c.inactivo,
       t.descrit AS tipo, b.descrit AS banco,
       CASE WHEN b.descrit IS NULL THEN c.descrit ELSE c.descrit || ' - ' || b.descrit END AS descrit2
FROM tbContas_Bancarias c
LEFT JOIN tbContas_Bancarias_Tipos t ON t.tipo_id = c.tipo_id
LEFT JOIN tbContas_Bancarias_Bancos b ON b.banco_id = c.banco_id
GO
