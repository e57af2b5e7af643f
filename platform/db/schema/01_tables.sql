-- Logins of the embedded (SQLite) databases; unused on the server, where logins are roles.
CREATE TABLE qv_logins (
  name {{TEXT}} NOT NULL PRIMARY KEY,
  salt VARCHAR(64) NOT NULL,
  hash VARCHAR(128) NOT NULL,
  iterations INTEGER NOT NULL
)
GO
CREATE TABLE qv_login_roles (
  name {{TEXT}} NOT NULL,
  role {{TEXT}} NOT NULL,
  PRIMARY KEY (name, role)
)
GO
-- Named counters and the two column counters (contacto_id, mailling_no); the document-type rows keep
-- the tip of their signing chain (hash, hash_inprogress).
CREATE TABLE tbContadores (
  nome {{TEXT}} NULL UNIQUE,
  contador INTEGER NULL,
  contacto_id INTEGER NULL,
  mailling_no INTEGER NULL,
  hash VARCHAR(1000) NULL,
  hash_inprogress INTEGER NULL DEFAULT 0
)
GO
