-- 04_data: demonstration document classes.
INSERT INTO tbArquivo_Documental_Classes (descrit) VALUES ('Contratos')
GO
INSERT INTO tbArquivo_Documental_Classes (descrit) VALUES ('Correspondência')
GO
