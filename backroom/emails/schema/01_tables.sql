-- 01_tables: e-mail campaigns. Alternative mail servers, used in smtp_id order; password protected
-- ("QVP1:"), last_response set when a server refused a login.
CREATE TABLE tbSMTP (
  smtp_id INTEGER NOT NULL PRIMARY KEY,
  server {{TEXT}},
  port INTEGER,
  username {{TEXT}},
  password {{TEXT}},
  emissor {{TEXT}},
  return_email {{TEXT}},
  last_response {{TEXT}}
)
GO
