-- 04_data: demonstration for the e-mail campaigns: one contact refuses mailings, and a category of
-- contacts (accents and "&" among them) for the wizard's category source.
UPDATE tbContactos SET newsletter = 0 WHERE contacto_id = 9
GO
INSERT INTO tbContactos_Eventos_Tipos (descrit) VALUES ('Boletim informativo')
GO
INSERT INTO tbContactos_Eventos (contacto_id, evento_id, activado)
SELECT c.contacto_id, t.evento_id, 1 FROM tbContactos c, tbContactos_Eventos_Tipos t
WHERE t.descrit = 'Boletim informativo' AND c.contacto_id IN (2, 9, 10, 12, 14)
GO
