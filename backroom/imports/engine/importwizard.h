#pragma once
/** @file The import file reader component "QvImportWizard.General" (class identity
 *  {AFC1A0A5-CDC6-491F-AA77-1B112D28E797}): Start asks a file through the prompter, reads it
 *  (importreader.h) and calls the owner's MakeImport(record set or nothing, type code, file name) by
 *  name. A refused file shows one message (title "Importação de Dados") and calls nothing; so does a
 *  cancelled dialog. No widgets. */
#include <QObject>
#include <QString>

namespace qv::imports {

inline const QString ImportWizardClass = QStringLiteral("QvImportWizard.General");
inline const QString ImportWizardClassId = QStringLiteral("{AFC1A0A5-CDC6-491F-AA77-1B112D28E797}");

/** Registers the reader under its name and its class identity. */
void RegisterImportWizard();

class ImportWizard : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void Start(QObject* Owner, qint32& Flags, QString& Caption, QString& Kind);
};

} // namespace qv::imports
