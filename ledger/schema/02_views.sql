-- 02_views: every money movement of every bank account, once. debito raises the account's balance,
-- credito lowers it; concil is 1 once the movement's bank debit date is set. data is that debit date when
-- reconciled, else the date a cancelled reconciliation kept (data_documento), else the movement's own date.
-- A client receipt moves its total (its payments times their document's peso); payments on a receipt are
-- not listed again, only payments booked straight into an account (origin 7).
CREATE VIEW vwExtractos_Contas_Bancarias AS
SELECT r.conta_id AS conta_id, COALESCE(r.data_debito, r.data_documento, r.data) AS data,
       1 AS origem_id, r.armazem_id AS armazem_id, r.recibo_id AS doc_id,
       'Clientes' AS origem, r.nome AS nome_completo, CAST(NULL AS VARCHAR(255)) AS referencia,
       'Recibo' AS modo_pagamento, CAST(r.recibo_id AS VARCHAR(20)) AS doc_no,
       COALESCE((SELECT SUM(p.valor * COALESCE(t.peso, 1))
                 FROM tbDocumentos_Pagamentos p
                 LEFT JOIN tbDocumentos d ON d.armazem_id = p.armazem_id AND d.documento_main_id = p.documento_main_id
                 LEFT JOIN tbDocumentos_Tipos t ON t.tipo_doc_id = d.tipo_doc_id
                 WHERE p.armazem_id = r.armazem_id AND p.recibo_id = r.recibo_id AND COALESCE(p.anulado, 0) = 0), 0) AS debito,
       0 AS credito,
       CASE WHEN r.data_debito IS NULL THEN 0 ELSE 1 END AS concil
FROM tbDocumentos_Recibos r
WHERE r.conta_id IS NOT NULL AND COALESCE(r.anulado, 0) = 0
UNION ALL
SELECT r.conta_id, COALESCE(r.data_debito, r.data_documento, r.data),
       2, r.armazem_id, r.recibo_id,
       'Fornecedores', r.nome, CAST(NULL AS VARCHAR(255)),
       'Recibo', CAST(r.recibo_id AS VARCHAR(20)),
       0, COALESCE(r.valor, 0),
       CASE WHEN r.data_debito IS NULL THEN 0 ELSE 1 END
FROM tbDocumentos_Fornec_Recibos r
WHERE r.conta_id IS NOT NULL AND COALESCE(r.anulado, 0) = 0
UNION ALL
SELECT r.conta_id, COALESCE(r.data_debito, r.data_documento, r.data),
       3, COALESCE(r.armazem_id, 0), r.recibo_id,
       'Custos', r.nome, CAST(NULL AS VARCHAR(255)),
       'Recibo', CAST(r.recibo_id AS VARCHAR(20)),
       0, COALESCE(r.valor, 0),
       CASE WHEN r.data_debito IS NULL THEN 0 ELSE 1 END
FROM tbCustos_Recibos r
WHERE r.conta_id IS NOT NULL AND COALESCE(r.anulado, 0) = 0
UNION ALL
SELECT t.origem_id, COALESCE(t.data_debito, t.data),
       4, 0, t.trf_id,
       'Transferência', c.descrit, t.obs,
       'Transferência', CAST(t.trf_id AS VARCHAR(20)),
       0, COALESCE(t.valor, 0),
       CASE WHEN t.data_debito IS NULL THEN 0 ELSE 1 END
FROM tbContas_Bancarias_Transferencias t
LEFT JOIN tbContas_Bancarias c ON c.conta_id = t.destino_id
WHERE t.origem_id IS NOT NULL
UNION ALL
SELECT t.destino_id, COALESCE(t.data_debito_destino, t.data_destino),
       40, 0, t.trf_id,
       'Transferência', c.descrit, t.obs,
       'Transferência', CAST(t.trf_id AS VARCHAR(20)),
       COALESCE(t.valor, 0), 0,
       CASE WHEN t.data_debito_destino IS NULL THEN 0 ELSE 1 END
FROM tbContas_Bancarias_Transferencias t
LEFT JOIN tbContas_Bancarias c ON c.conta_id = t.origem_id
WHERE t.destino_id IS NOT NULL
UNION ALL
SELECT p.conta_id, COALESCE(p.data_debito, p.data),
       7, p.armazem_id, p.pag_id,
       'Pagamentos', d.nome, CAST(NULL AS VARCHAR(255)),
       t.descrit, d.documento_no,
       COALESCE(p.valor * COALESCE(t.peso, 1), 0), 0,
       CASE WHEN p.data_debito IS NULL THEN 0 ELSE 1 END
FROM tbDocumentos_Pagamentos p
LEFT JOIN tbDocumentos d ON d.armazem_id = p.armazem_id AND d.documento_main_id = p.documento_main_id
LEFT JOIN tbDocumentos_Tipos t ON t.tipo_doc_id = d.tipo_doc_id
WHERE p.conta_id IS NOT NULL AND COALESCE(p.anulado, 0) = 0
  AND NOT EXISTS (SELECT 1 FROM tbDocumentos_Recibos x WHERE x.armazem_id = p.armazem_id AND x.recibo_id = p.recibo_id)
UNION ALL
SELECT r.conta_id, r.data,
       10, 0, r.recibo_id,
       'Pacientes', r.nome, CAST(NULL AS VARCHAR(255)),
       'Recibo', CAST(r.recibo_id AS VARCHAR(20)),
       COALESCE(r.valor, 0), 0,
       0
FROM tbPacientes_Tratamentos_Recibos r
WHERE r.conta_id IS NOT NULL AND COALESCE(r.anulado, 0) = 0
GO
