-- 02_views: a contact's insurance policies.
CREATE VIEW vwClientes_Apolices AS
SELECT apolice_main_id, contacto_id, apolice_no FROM tbClientes_Apolices
GO
-- Receipts and payments with their policy, client and insurer (the mailing types' sources).
CREATE VIEW vwClientes_Recibos AS
SELECT r.recibo_id, r.apolice_id, r.contacto_id, r.tipo_id, r.recibo_no, r.tipo, r.data_emissao, r.data_vencimento,
  r.data_resolucao, r.risco, r.premio_total, r.total_divida, r.motivo, r.motivo_devolucao, r.pp_modo_pag,
  r.pp_data_inicio, r.pp_num, r.p_directo_data, r.p_directo_num, r.activado,
  a.apolice_no, a.seguradora_id, a.ramo_descrit_id, c.nome_union AS cliente, s.nome_union AS seguradora
FROM tbClientes_Recibos r
LEFT JOIN tbClientes_Apolices a ON a.apolice_id = r.apolice_id
LEFT JOIN tbContactos c ON c.contacto_id = r.contacto_id
LEFT JOIN tbContactos s ON s.contacto_id = a.seguradora_id
GO
CREATE VIEW vwClientes_Pagamentos AS
SELECT p.p_pagamento_id, p.apolice_id, p.contacto_id, p.tipo, p.doc_no, p.data, p.data_pag, p.pago, p.divida, p.valor,
  p.modo_pagamento, p.activado, a.apolice_no, a.seguradora_id, c.nome_union AS cliente, s.nome_union AS seguradora
FROM tbClientes_Pagamentos p
LEFT JOIN tbClientes_Apolices a ON a.apolice_id = p.apolice_id
LEFT JOIN tbContactos c ON c.contacto_id = p.contacto_id
LEFT JOIN tbContactos s ON s.contacto_id = a.seguradora_id
GO
-- The notices of each mailing batch (lote_id), as the letters print them. No column shares a name with
-- tbMailling_Details but lote_id, which holds the same value.
CREATE VIEW vwClientes_Recibos_Mailling AS
SELECT md.lote_id, r.recibo_id, r.recibo_no, r.tipo, r.apolice_no, r.ramo_descrit_id, r.seguradora, r.data_emissao,
  r.data_vencimento, r.data_resolucao, r.risco, r.premio_total, r.total_divida, r.motivo, r.motivo_devolucao,
  r.pp_modo_pag, r.pp_data_inicio, r.pp_num, r.p_directo_data, r.p_directo_num, r.cliente
FROM tbMailling_Details md JOIN vwClientes_Recibos r ON r.recibo_id = md.related_id
GO
CREATE VIEW vwClientes_Pagamentos_Mailling AS
SELECT md.lote_id, p.p_pagamento_id, p.tipo, p.apolice_no, p.seguradora, p.doc_no, p.data, p.data_pag, p.pago,
  p.divida, p.valor, p.modo_pagamento, p.cliente
FROM tbMailling_Details md JOIN vwClientes_Pagamentos p ON p.p_pagamento_id = md.related_id
GO
