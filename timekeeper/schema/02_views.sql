-- 02_views: the pending tasks with their work, dossier, client, booked minutes and running entry; the time
-- entries with their task, work and dossier.
-- total_tempo: minutes of the task's stopped entries on the timed base (Bases.counter <> 0, read once), any
-- lawyer, summed from the covering index ix_tbLancamentos_tarefa.
-- The running columns come from the open entry of the work's lawyer (at most one: ux_tbLancamentos_running).
CREATE VIEW vwProcessos_Trabalhos_Tarefas AS
SELECT t.tarefa_id, t.trabalho_id, t.descrit, t.data, t.closed, t.escondida,
  w.descrit AS trabalho, w.advogado_id, w.data_legal, w.data_escritorio,
  p.processo_id, p.processo_no_completo, p.Contacto_ID AS contacto_id, c.nome_union AS cliente,
  (SELECT SUM(l.unidades) FROM tbProcessos_Trabalhos_Tarefas_Lancamentos l
    WHERE l.tarefa_id = t.tarefa_id AND l.base_id = tb.timed_base AND COALESCE(l.inprogress, 0) = 0) AS total_tempo,
  r.lancamento_id, r.data AS data_inicio, r.inprogress
FROM tbProcessos_Trabalhos_Tarefas t
CROSS JOIN (SELECT MIN(b.base_id) AS timed_base FROM tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases b WHERE b.counter <> 0) tb
LEFT JOIN tbProcessos_Trabalhos w ON w.trabalho_id = t.trabalho_id
LEFT JOIN tbProcessos p ON p.processo_id = w.Processo_ID
LEFT JOIN tbContactos c ON c.contacto_id = p.Contacto_ID
LEFT JOIN tbProcessos_Trabalhos_Tarefas_Lancamentos r ON r.tarefa_id = t.tarefa_id AND r.advogado_id = w.advogado_id
  AND r.inprogress <> 0 AND r.data_fim IS NULL
GO
CREATE VIEW vwProcessos_Trabalhos_Tarefas_Lancamentos AS
SELECT l.lancamento_id, l.tarefa_id, l.trabalho_id, l.processo_id, l.contacto_id, l.data, l.data_fim,
  l.advogado_id, l.base_id, l.unidades, l.preco_id, l.preco, l.inprogress, l.closed,
  t.descrit AS tarefa, w.descrit AS trabalho, p.processo_no_completo
FROM tbProcessos_Trabalhos_Tarefas_Lancamentos l
LEFT JOIN tbProcessos_Trabalhos_Tarefas t ON t.tarefa_id = l.tarefa_id
LEFT JOIN tbProcessos_Trabalhos w ON w.trabalho_id = l.trabalho_id
LEFT JOIN tbProcessos p ON p.processo_id = l.processo_id
GO
