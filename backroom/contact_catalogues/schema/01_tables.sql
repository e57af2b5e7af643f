-- 01_tables: the law practice's lawyers, and the calculation bases and expense types of time entries.
CREATE TABLE tbAdvogados (
  advogado_id {{IDENTITY}},
  contacto_id INTEGER,
  activo INTEGER,
  preco {{MONEY}}
)
GO
CREATE INDEX ix_tbAdvogados_contacto ON tbAdvogados (contacto_id)
GO
CREATE TABLE tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases (
  base_id INTEGER NOT NULL PRIMARY KEY,
  descrit {{TEXT}},
  counter INTEGER DEFAULT 0
)
GO
CREATE TABLE tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos (
  preco_id {{IDENTITY}},
  descrit {{TEXT}},
  preco {{MONEY}},
  base_id INTEGER,
  counter INTEGER DEFAULT 0
)
GO
