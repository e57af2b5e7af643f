/*
 * Asks for an import file, reads it and passes the records to the owner by calling its MakeImport
 * by name. A cancelled dialog, a null owner or a refused file ends Start before that call.
 */
#include "importwizard.h"
#include "components.h"
#include "faultlog.h"
#include "importreader.h"
#include "prompter.h"
#include "recordset.h"
#include <QFileInfo>

namespace qv::imports {

void RegisterImportWizard()
{
    qv::Components::RegisterClass(ImportWizardClass, [] { return new ImportWizard; });
    qv::Components::RegisterClass(ImportWizardClassId, [] { return new ImportWizard; });
}

void ImportWizard::Start(QObject* Owner, qint32& Flags, QString& Caption, QString& Kind)
{
    Q_UNUSED(Kind);
    const QString file = qv::prompter().OpenFile(QStringLiteral("Importação de Dados - ") + Caption, QString(),
                                                 QStringLiteral("Ficheiros CSV (*.csv;*.txt)|*.csv;*.txt|Todos os ficheiros (*.*)|*.*"));
    if (file.isEmpty() || !Owner)
        return;
    const ReadResult read = ReadImportFile(file);
    if (read.refused()) {
        qv::MsgBox(read.message, qv::Mb::Information, QStringLiteral("Importação de Dados"));
        return;
    }
    // The order is that of MakeImport's parameters; a read without records passes an empty value,
    // not a null pointer.
    QVariantList args{read.records ? QVariant::fromValue(read.records) : QVariant(), Flags, QFileInfo(file).fileName()};
    const qv::ComponentError e = qv::CallByName(Owner, QStringLiteral("MakeImport"), args);
    // Start returns nothing, so a failed call is reported here.
    if (e)
        qv::ReportErrorText(QStringLiteral("QvImportWizard"), QStringLiteral("Start"), e.description);
}

} // namespace qv::imports
