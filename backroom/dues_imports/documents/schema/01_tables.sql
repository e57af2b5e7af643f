-- 01_tables (after the billing tables): what the document imports and the advance documents read and
-- write beside the billing tables. The receipt's contact (an advance without a contact takes it) and the
-- user who last changed a document.
ALTER TABLE tbDocumentos_Recibos ADD contacto_id INTEGER
GO
ALTER TABLE tbDocumentos ADD modified_by {{TEXT}}
GO
-- A contact's documents by date (the payments imports read a contact's open documents of a period).
CREATE INDEX ix_tbDocumentos_contacto_data ON tbDocumentos (contacto_id, data)
GO
-- Tax numbers compared without blanks.
CREATE INDEX ix_tbContactos_no_contribuinte_compact ON tbContactos (REPLACE(no_contribuinte, ' ', ''))
GO
