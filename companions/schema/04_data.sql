-- 04_data: the demonstration administrator's own contact, whose short name the shortcut bar shows.
INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, created_by, created_date, modified_by, modified_date)
  SELECT COALESCE(MAX(contacto_id), 0) + 1, 'Administrador do Sistema', 1, 'Administrador', 'sa', {{NOW}}, 'sa', {{NOW}} FROM tbContactos
GO
UPDATE tbUsers SET contacto_id = (SELECT MAX(contacto_id) FROM tbContactos WHERE chave = 'Administrador')
  WHERE descrit = 'sa' AND contacto_id IS NULL
GO
UPDATE tbContadores SET contacto_id = (SELECT MAX(contacto_id) + 1 FROM tbContactos)
  WHERE contacto_id IS NOT NULL AND contacto_id <= (SELECT MAX(contacto_id) FROM tbContactos)
