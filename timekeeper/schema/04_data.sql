-- 04_data: the demonstration law practice. The administrator (his own contact, from the data before this)
-- is a lawyer at 0,75 € a minute, with a colleague; base 1 and the first expense type are the timed ones;
-- three dossiers (one judicial) with works and tasks, a deadline tomorrow, a hidden and a finished task, and
-- stopped time entries of the last weeks. No entry runs.
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, created_by, created_date, modified_by, modified_date)
  SELECT COALESCE(MAX(contacto_id), 0) + 1, 'Tiago Moreira', 1, 'Tiago Moreira', 'sa', {{NOW}}, 'sa', {{NOW}} FROM tbContactos
GO
INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, sexo_id, nac_id)
  SELECT contacto_id, 'Tiago', 'Moreira', 1, 173 FROM tbContactos WHERE chave = 'Tiago Moreira'
GO
-- The next contact id follows every contact above.
UPDATE tbContadores SET contacto_id = (SELECT MAX(contacto_id) + 1 FROM tbContactos)
  WHERE contacto_id IS NOT NULL AND contacto_id <= (SELECT MAX(contacto_id) FROM tbContactos)
GO
INSERT INTO tbSecurityPolicies (code, descrit, descrit2, users_groups) VALUES ('#3101', 'Contador de Tarefas', 'Trabalhar para qualquer advogado activo', '$0001')
GO
INSERT INTO tbAdvogados (advogado_id, contacto_id, activo, preco) VALUES (1, (SELECT contacto_id FROM tbUsers WHERE code = '&0001'), 1, 0.75)
GO
INSERT INTO tbAdvogados (advogado_id, contacto_id, activo, preco) VALUES (2, (SELECT MAX(contacto_id) FROM tbContactos WHERE chave = 'Tiago Moreira'), 1, 0.6)
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases (base_id, descrit, counter) VALUES (1, 'Tempo', 1)
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases (base_id, descrit, counter) VALUES (2, 'Despesas', 0)
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos (preco_id, descrit, preco, base_id, counter) VALUES (1, 'Honorários ao minuto', 0.75, 1, 1)
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos (preco_id, descrit, preco, base_id, counter) VALUES (2, 'Deslocações', 25, 2, 0)
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos (preco_id, descrit, preco, base_id, counter) VALUES (3, 'Fotocópias', 0.1, 2, 0)
GO
INSERT INTO tbProcessos (processo_id, processo_no_completo, descrit, Contacto_ID, judicial) VALUES (1, '2024/0012', 'Cobrança de dívida', 13, 0)
GO
INSERT INTO tbProcessos (processo_id, processo_no_completo, descrit, Contacto_ID, judicial) VALUES (2, '2024/0031', 'Acção laboral', 12, 1)
GO
INSERT INTO tbProcessos (processo_id, processo_no_completo, descrit, Contacto_ID, judicial) VALUES (3, '2025/0004', 'Partilha de herança', 4, 0)
GO
INSERT INTO tbProcessos_Trabalhos (trabalho_id, Processo_ID, descrit, advogado_id, prazos, data_legal, data_escritorio) VALUES (1, 1, 'Carta de interpelação', (SELECT contacto_id FROM tbUsers WHERE code = '&0001'), NULL, {{NOW+10}}, {{NOW+1}})
GO
INSERT INTO tbProcessos_Trabalhos (trabalho_id, Processo_ID, descrit, advogado_id, prazos, data_legal, data_escritorio) VALUES (2, 2, 'Contestação', (SELECT contacto_id FROM tbUsers WHERE code = '&0001'), 1, {{NOW+20}}, {{NOW+15}})
GO
INSERT INTO tbProcessos_Trabalhos (trabalho_id, Processo_ID, descrit, advogado_id, prazos, data_legal, data_escritorio) VALUES (3, 3, 'Inventário de bens', (SELECT contacto_id FROM tbUsers WHERE code = '&0001'), NULL, NULL, NULL)
GO
INSERT INTO tbProcessos_Trabalhos (trabalho_id, Processo_ID, descrit, advogado_id, prazos, data_legal, data_escritorio) VALUES (4, 2, 'Recurso', NULL, 0, NULL, NULL)
GO
INSERT INTO tbProcessos_Trabalhos (trabalho_id, Processo_ID, descrit, advogado_id, prazos, data_legal, data_escritorio) VALUES (5, 1, 'Acordo de pagamento', (SELECT MAX(contacto_id) FROM tbContactos WHERE chave = 'Tiago Moreira'), NULL, NULL, {{NOW+30}})
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, data, closed, escondida) VALUES (1, 1, 'Redigir a carta', {{NOW-7}}, 0, 0)
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, data, closed, escondida) VALUES (2, 1, 'Enviar por correio registado', {{NOW-6}}, 0, 0)
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, data, closed, escondida) VALUES (3, 2, 'Analisar a petição inicial', {{NOW-12}}, 0, 0)
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, data, closed, escondida) VALUES (4, 2, 'Preparar a contestação', {{NOW-11}}, 0, 0)
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, data, closed, escondida) VALUES (5, 3, 'Levantamento de bens', {{NOW-21}}, 0, 1)
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, data, closed, escondida) VALUES (6, 3, 'Reunião com os herdeiros', {{NOW-15}}, 1, 0)
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, data, closed, escondida) VALUES (7, 4, 'Estudo do acórdão', {{NOW-4}}, 0, 0)
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, data, closed, escondida) VALUES (8, 4, 'Minuta do recurso', {{NOW-4}}, 0, 0)
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, data, closed, escondida) VALUES (9, 5, 'Propor plano de prestações', {{NOW-5}}, 0, 0)
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos (tarefa_id, trabalho_id, processo_id, contacto_id, data, data_fim, advogado_id, base_id, unidades, preco_id, preco, inprogress, closed, inprogress_time) VALUES (1, 1, 1, 13, {{NOW-3}}, {{NOW-3}}, (SELECT contacto_id FROM tbUsers WHERE code = '&0001'), 1, 45, 1, 0.75, 0, 0, {{NOW-3}})
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos (tarefa_id, trabalho_id, processo_id, contacto_id, data, data_fim, advogado_id, base_id, unidades, preco_id, preco, inprogress, closed, inprogress_time) VALUES (3, 2, 2, 12, {{NOW-10}}, {{NOW-10}}, (SELECT contacto_id FROM tbUsers WHERE code = '&0001'), 1, 90, 1, 0.75, 0, 0, {{NOW-10}})
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos (tarefa_id, trabalho_id, processo_id, contacto_id, data, data_fim, advogado_id, base_id, unidades, preco_id, preco, inprogress, closed, inprogress_time) VALUES (4, 2, 2, 12, {{NOW-2}}, {{NOW-2}}, (SELECT contacto_id FROM tbUsers WHERE code = '&0001'), 1, 120, 1, 0.75, 0, 0, {{NOW-2}})
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos (tarefa_id, trabalho_id, processo_id, contacto_id, data, data_fim, advogado_id, base_id, unidades, preco_id, preco, inprogress, closed, inprogress_time) VALUES (5, 3, 3, 4, {{NOW-20}}, {{NOW-20}}, (SELECT contacto_id FROM tbUsers WHERE code = '&0001'), 1, 30, 1, 0.75, 0, 0, {{NOW-20}})
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos (tarefa_id, trabalho_id, processo_id, contacto_id, data, data_fim, advogado_id, base_id, unidades, preco_id, preco, inprogress, closed, inprogress_time) VALUES (6, 3, 3, 4, {{NOW-14}}, {{NOW-14}}, (SELECT contacto_id FROM tbUsers WHERE code = '&0001'), 1, 60, 1, 0.75, 0, 0, {{NOW-14}})
GO
INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos (tarefa_id, trabalho_id, processo_id, contacto_id, data, data_fim, advogado_id, base_id, unidades, preco_id, preco, inprogress, closed, inprogress_time) VALUES (9, 5, 1, 13, {{NOW-5}}, {{NOW-5}}, (SELECT MAX(contacto_id) FROM tbContactos WHERE chave = 'Tiago Moreira'), 1, 25, 1, 0.6, 0, 0, {{NOW-5}})
GO
-- The defence and the appeal are litigation works.
UPDATE tbProcessos_Trabalhos SET tipo_id = (SELECT MIN(tipo_id) FROM tbProcessos_Trabalhos_Tipos WHERE descrit = 'Contencioso')
  WHERE trabalho_id IN (2, 4)
GO
