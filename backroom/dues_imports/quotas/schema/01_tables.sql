-- 01_tables (dues imports, quota side): the member's own quota amount the batch run prices a fixed type with,
-- and the index of the lookup by trimmed company number (members by their code come with the member imports,
-- billing documents by contact and date with the document side).
ALTER TABLE tbAssociados ADD quota {{MONEY}}
GO
CREATE INDEX ix_tbAssociados_no_empresa_trim ON tbAssociados ((TRIM(no_empresa)))
GO
