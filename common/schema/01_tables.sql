-- 01_tables: user accounts, groups, group links and security policies.
CREATE TABLE tbUsers (
  user_id {{IDENTITY}},
  code {{TEXT}},
  descrit {{TEXT}},
  contacto_id INTEGER,
  disabled INTEGER DEFAULT 0
)
GO
CREATE TABLE tbGroups (
  group_id {{IDENTITY}},
  code {{TEXT}},
  descrit {{TEXT}},
  descrit2 {{TEXT}}
)
GO
CREATE TABLE tbGroups_Users_Links (
  user_id INTEGER NOT NULL,
  group_id INTEGER NOT NULL,
  predef INTEGER DEFAULT 0,
  PRIMARY KEY (user_id, group_id)
)
GO
CREATE TABLE tbSecurityPolicies (
  permission_id {{IDENTITY}},
  code {{TEXT}},
  descrit {{TEXT}},
  descrit2 {{TEXT}},
  users_groups {{TEXT}}
)
GO
CREATE INDEX ix_tbUsers_descrit ON tbUsers (descrit)
GO
CREATE INDEX ix_tbSecurityPolicies_code ON tbSecurityPolicies (code)
