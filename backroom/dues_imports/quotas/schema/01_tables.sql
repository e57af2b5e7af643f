-- 01_tables (dues imports, quota side): the member's own quota amount the batch run prices a fixed type with,
-- and the indexes of the imports' lookups: members by their code and by their trimmed company number (billing
-- documents by contact and date come with the document side).
ALTER TABLE tbAssociados ADD quota {{MONEY}}
GO
CREATE INDEX ix_tbAssociados_auxiliar ON tbAssociados (auxiliar)
GO
CREATE INDEX ix_tbAssociados_no_empresa_trim ON tbAssociados ((TRIM(no_empresa)))
GO
