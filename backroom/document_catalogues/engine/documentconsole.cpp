#include "documentconsole.h"
#include "commercialconsole.h"
#include "console.h"
#include "faultlog.h"
#include "listfillers.h"
#include "moddata.h"
#include "qvvariant.h"

namespace qv::catalogs {

using qv::console::Console;

namespace {
void openTypeEditor(Console& c, qint32 id, const QString& procedure)
{
    const qv::console::FormProperties props{{QByteArrayLiteral("Main"), QVariant::fromValue<QObject*>(c.view().FormObject())},
                                            {QByteArrayLiteral("Tipo_Doc_ID"), id}};
    QString error;
    if (!c.view().OpenForm(QStringLiteral("frmDocumentosTipos"), props, true, &error)) {
        c.view().SetConsoleEnabled(true);
        qv::ReportErrorText(QStringLiteral("frmAdmin"), procedure, error);
    }
}

void removeType(Console& c)
{
    const QString procedure = QStringLiteral("mnOpcoesDocumentosTiposRemover_Click");
    if (c.list().Count() == 0)
        return;
    int row = -1;
    qint32 id = 0;
    if (!SelectedRowId(c, procedure, &row, &id))
        return;
    // The count is asked before the question and again, under the counter's lock, with the delete.
    bool ok = false;
    const QVariant n = c.connection().Scalar(QStringLiteral("SELECT Count(*) FROM tbDocumentos WHERE tipo_doc_id = ?"), {id}, &ok);
    if (!ok) {
        qv::ReportErrorText(QStringLiteral("frmAdmin"), procedure, c.connection().LastErrorText());
        return;
    }
    if (n.toLongLong() != 0) {
        qv::MsgBox(QStringLiteral("Não é possível remover este tipo de documento porque existem ") + QString::number(n.toLongLong())
                       + QStringLiteral(" registos associados."),
                   qv::Mb::Information);
        return;
    }
    if (qv::MsgBox(QStringLiteral("Tem a certeza que deseja remover este tipo de documento?"), qv::Mb::YesNo | qv::Mb::Question, QString())
        != qv::Mb::Yes)
        return;
    const Outcome o = RemoveDocumentType(c.connection(), id);
    if (!o.message.isEmpty())
        qv::MsgBox(o.message, o.style);
    else if (!o.error.isEmpty())
        qv::ReportErrorText(QStringLiteral("frmAdmin"), procedure, o.error);
    if (o.ok)
        c.list().RemoveRow(row);
}
} // namespace

Outcome RemoveDocumentType(qv::db::Connection& c, qint32 id)
{
    qv::db::Transaction t(c);
    bool ok = false;
    const QVariant name = c.Scalar(QStringLiteral("SELECT doc_name FROM tbDocumentos_Tipos WHERE tipo_doc_id = ?"), {id}, &ok);
    if (!ok)
        return Failed(c.LastErrorText());
    const QString counter = qv::IsEmptyOrNull(name) ? QString() : name.toString().trimmed();
    if (!counter.isEmpty()) {
        const QString lock = c.backend() == qv::db::Backend::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString();
        if (!c.OpenRecordset(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = ?") + lock, {counter}))
            return Failed(c.LastErrorText());
    }
    const QVariant n = c.Scalar(QStringLiteral("SELECT Count(*) FROM tbDocumentos WHERE tipo_doc_id = ?"), {id}, &ok);
    if (!ok)
        return Failed(c.LastErrorText());
    if (n.toLongLong() != 0)
        return Refused(QStringLiteral("Não é possível remover este tipo de documento porque existem ") + QString::number(n.toLongLong())
                       + QStringLiteral(" registos associados."));
    if (c.Execute(QStringLiteral("DELETE FROM tbDocumentos_Tipos WHERE tipo_doc_id = ?"), {id}) < 0)
        return Failed(c.LastErrorText());
    if (!counter.isEmpty()
        && c.Execute(QStringLiteral("DELETE FROM tbContadores WHERE nome = ? AND NOT EXISTS "
                                    "(SELECT 1 FROM tbDocumentos_Tipos WHERE doc_name = ?)"),
                     {counter, counter})
            < 0)
        return Failed(c.LastErrorText());
    if (!t.commit())
        return Failed(c.LastErrorText());
    return Done(id);
}

void RegisterDocumentCatalogues()
{
    using qv::console::CellKind;
    using qv::console::ColumnSpec;
    qv::console::ListSpec types;
    types.name = QStringLiteral("Fill_Documentos_Tipos");
    types.sql = QStringLiteral("SELECT * FROM tbDocumentos_Tipos ORDER BY descrit");
    types.idField = QStringLiteral("tipo_doc_id");
    types.columns = {ColumnSpec{QStringLiteral("Nº Série"), 1000, QStringLiteral("tipo_doc_id"), CellKind::Raw, Qt::AlignLeft},
                     ColumnSpec{QStringLiteral("Descrição"), 6500, QStringLiteral("descrit"), CellKind::Text, Qt::AlignLeft},
                     ColumnSpec{QStringLiteral("Nº Cópias"), 1500, QStringLiteral("no_copias"), CellKind::Whole, Qt::AlignLeft}};
    types.skipNullField = QStringLiteral("tipo_doc_id");
    types.selectArgument = true;
    qv::console::ListFillers::RegisterSpec(types);

    using qv::console::ConsoleHandlers;
    ConsoleHandlers::Register(QStringLiteral("mnOpcoesDocumentosTiposNovo"),
                              [](Console& c) { openTypeEditor(c, 0, QStringLiteral("mnOpcoesDocumentosTiposNovo_Click")); });
    ConsoleHandlers::Register(QStringLiteral("mnOpcoesDocumentosTiposAbrir"), [](Console& c) {
        if (c.list().Count() == 0)
            return;
        int row = -1;
        qint32 id = 0;
        if (SelectedRowId(c, QStringLiteral("mnOpcoesDocumentosTiposAbrir_Click"), &row, &id))
            openTypeEditor(c, id, QStringLiteral("mnOpcoesDocumentosTiposAbrir_Click"));
    });
    ConsoleHandlers::Register(QStringLiteral("mnOpcoesDocumentosTiposRemover"), removeType);
}

} // namespace qv::catalogs
