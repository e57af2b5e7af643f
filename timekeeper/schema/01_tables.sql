-- 01_tables: dossiers, their works, the works' tasks and the time entries of the tasks.
CREATE TABLE tbProcessos (
  processo_id {{IDENTITY}},
  processo_no_completo {{TEXT}},
  descrit {{TEXT}},
  Contacto_ID INTEGER,
  judicial INTEGER DEFAULT 0
)
GO
CREATE TABLE tbProcessos_Trabalhos (
  trabalho_id {{IDENTITY}},
  Processo_ID INTEGER,
  descrit {{TEXT}},
  advogado_id INTEGER,
  tipo_id INTEGER,
  prazos INTEGER,
  data_legal {{DATETIME}},
  data_escritorio {{DATETIME}}
)
GO
CREATE TABLE tbProcessos_Trabalhos_Tarefas (
  tarefa_id {{IDENTITY}},
  trabalho_id INTEGER,
  descrit {{TEXT}},
  data {{DATETIME}},
  closed INTEGER DEFAULT 0,
  escondida INTEGER DEFAULT 0
)
GO
CREATE TABLE tbProcessos_Trabalhos_Tarefas_Lancamentos (
  lancamento_id {{IDENTITY}},
  tarefa_id INTEGER,
  trabalho_id INTEGER,
  processo_id INTEGER,
  contacto_id INTEGER,
  data {{DATETIME}},
  data_fim {{DATETIME}},
  advogado_id INTEGER,
  base_id INTEGER,
  unidades INTEGER,
  preco_id INTEGER,
  preco {{MONEY}},
  inprogress INTEGER DEFAULT 0,
  closed INTEGER DEFAULT 0,
  inprogress_time {{DATETIME}}
)
GO
CREATE INDEX ix_tbProcessos_Trabalhos_advogado ON tbProcessos_Trabalhos (advogado_id)
GO
CREATE INDEX ix_tbProcessos_Trabalhos_Tarefas_trabalho ON tbProcessos_Trabalhos_Tarefas (trabalho_id)
GO
CREATE INDEX ix_tbLancamentos_tarefa ON tbProcessos_Trabalhos_Tarefas_Lancamentos (tarefa_id, base_id, inprogress, unidades)
GO
CREATE INDEX ix_tbLancamentos_advogado_data ON tbProcessos_Trabalhos_Tarefas_Lancamentos (advogado_id, data)
GO
CREATE INDEX ix_tbLancamentos_trabalho ON tbProcessos_Trabalhos_Tarefas_Lancamentos (trabalho_id)
GO
-- A task has at most one running entry per lawyer, whichever workstation starts it.
CREATE UNIQUE INDEX ux_tbLancamentos_running ON tbProcessos_Trabalhos_Tarefas_Lancamentos (tarefa_id, advogado_id)
  WHERE inprogress <> 0 AND data_fim IS NULL
GO
