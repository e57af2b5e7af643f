-- 04_data (demonstration): the administrator as an authorised user of the first level. Its own owner,
-- joined after the fragment that gives the administrator a contact; written once whoever ran first.
INSERT INTO tbValidadores (contacto_id, level_id)
  SELECT u.contacto_id, (SELECT MIN(level_id) FROM tbValidadores_Levels) FROM tbUsers u
  WHERE u.code = '&0001' AND u.contacto_id IS NOT NULL
    AND NOT EXISTS (SELECT 1 FROM tbValidadores v WHERE v.contacto_id = u.contacto_id)
GO
