-- 02_views: a contact's insurance policies.
CREATE VIEW vwClientes_Apolices AS
SELECT apolice_main_id, contacto_id, apolice_no FROM tbClientes_Apolices
