-- 01_tables: account and group codes are unique (two creations never share a code).
CREATE UNIQUE INDEX ux_tbUsers_code ON tbUsers (code)
GO
CREATE UNIQUE INDEX ux_tbGroups_code ON tbGroups (code)
GO
