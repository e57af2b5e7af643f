-- The shortcut bar's demonstration shortcuts (Menu.mdb beside the programs). Action: "program[|window title]".
CREATE TABLE tbShortcuts (
  ID INTEGER NOT NULL PRIMARY KEY,
  caption TEXT NOT NULL,
  image1 TEXT NOT NULL,
  image2 TEXT NOT NULL,
  Action TEXT
);
INSERT INTO tbShortcuts (ID, caption, image1, image2, Action) VALUES (1, 'QV Gestão', 'qvgestao1.png', 'qvgestao2.png', 'QvKickoff');
INSERT INTO tbShortcuts (ID, caption, image1, image2, Action) VALUES (2, 'Instalação', 'instalacao1.png', 'instalacao2.png', 'QvSetupCheck|Programas de Suporte');
INSERT INTO tbShortcuts (ID, caption, image1, image2, Action) VALUES (3, 'Livre', 'livre1.png', 'livre2.png', NULL);
