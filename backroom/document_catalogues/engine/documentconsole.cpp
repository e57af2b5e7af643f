/*
 * Connects the document types of both sides, client and supplier, to the console: their lists,
 * their menu commands and their removal. One set of functions serves both sides, with namesOf
 * supplying the form, menu and table names that differ. A command handler reads the selected row,
 * then opens the editor or asks for confirmation and calls RemoveDocumentType. That function
 * repeats the document count under locks, so the count made before the question is a courtesy to
 * the user and not the guarantee.
 */
#include "documentconsole.h"
#include "commercialconsole.h"
#include "console.h"
#include "faultlog.h"
#include "listfillers.h"
#include "moddata.h"
#include "parentlocks.h"
#include "qvvariant.h"
#include "values.h"

namespace qv::catalogs {

using qv::console::Console;

namespace {
struct SideNames {
    QString form, menu, types, documents;
};

// Any side other than Client gets the supplier names. The menu name doubles as a prefix for the
// command names and for the procedure names in error reports, such as
// mnOpcoesDocumentosTiposRemover_Click.
SideNames namesOf(DocumentSide side)
{
    if (side == DocumentSide::Client)
        return {QStringLiteral("frmDocumentosTipos"), QStringLiteral("mnOpcoesDocumentosTipos"), QStringLiteral("tbDocumentos_Tipos"),
                QStringLiteral("tbDocumentos")};
    return {QStringLiteral("frmDocumentosTiposFornec"), QStringLiteral("mnOpcoesDocumentosTiposFornec"), QStringLiteral("tbDocumentos_Fornec_Tipos"),
            QStringLiteral("tbDocumentos_Fornec")};
}

// An id of 0 opens the editor for a new type. The console's form is passed as Main so that the
// editor can reach it.
void openTypeEditor(Console& c, DocumentSide side, qint32 id, const QString& procedure)
{
    const qv::console::FormProperties props{{QByteArrayLiteral("Main"), QVariant::fromValue<QObject*>(c.view().FormObject())},
                                            {QByteArrayLiteral("Tipo_Doc_ID"), id}};
    QString error;
    if (!c.view().OpenForm(namesOf(side).form, props, true, &error)) {
        // The console is enabled again before the error is shown, so a failed opening does not
        // leave it disabled.
        c.view().SetConsoleEnabled(true);
        qv::ReportErrorText(QStringLiteral("frmAdmin"), procedure, error);
    }
}

void removeType(Console& c, DocumentSide side)
{
    const SideNames names = namesOf(side);
    const QString procedure = names.menu + QStringLiteral("Remover_Click");
    if (c.list().Count() == 0)
        return;
    int row = -1;
    qint32 id = 0;
    // Without a usable selection the command ends here, before any query or question.
    if (!SelectedRowId(c, procedure, &row, &id))
        return;
    // The count is asked before the question and again, under the counter's lock, with the delete.
    bool ok = false;
    const QVariant n = c.connection().Scalar(QStringLiteral("SELECT Count(*) FROM %1 WHERE tipo_doc_id = ?").arg(names.documents), {id}, &ok);
    if (!ok) {
        c.view().SetConsoleEnabled(true);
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
    const Outcome o = RemoveDocumentType(c.connection(), side, id);
    // A refusal is possible even after the first count gave zero, when a document was saved while
    // the question was on screen.
    if (o.refused())
        qv::MsgBox(o.message, o.style);
    else if (o.failed()) {
        c.view().SetConsoleEnabled(true);
        qv::ReportErrorText(QStringLiteral("frmAdmin"), procedure, o.message);
    }
    // The row goes from the list after the commit has succeeded, without refilling the list; after
    // a refusal or failure it stays.
    if (o.done())
        c.list().RemoveRow(row);
}
} // namespace

Outcome RemoveDocumentType(qv::db::Connection& c, DocumentSide side, qint32 id)
{
    const SideNames names = namesOf(side);
    qv::db::Transaction t(c);
    // The type's row is held first, so the doc_name read next, which leads to the counter, belongs
    // to a row that stays put until the transaction ends.
    if (!qv::db::ParentLocks::Hold(c, names.types, QStringLiteral("tipo_doc_id"), id))
        return Outcome::Fail(c.LastErrorText());
    bool ok = false;
    const QVariant name = c.Scalar(QStringLiteral("SELECT doc_name FROM %1 WHERE tipo_doc_id = ?").arg(names.types), {id}, &ok);
    if (!ok)
        return Outcome::Fail(c.LastErrorText());
    // A Null or blank doc_name means there is no counter to lock or delete, and both steps below
    // are skipped.
    const QString counter = qv::TextOrEmpty(name).trimmed();
    if (!counter.isEmpty()) {
        const QString lock = c.backend() == qv::db::Backend::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString();
        // The value read is not used; the statement is run for its lock. PostgreSQL needs the FOR
        // UPDATE clause for that, since a plain SELECT there does not lock rows against writers.
        if (!c.OpenRecordset(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = ?") + lock, {counter}))
            return Outcome::Fail(c.LastErrorText());
    }
    // Counting after the counter is locked matters: a numbering under way finishes first and its
    // document is counted, and a later one has to wait. Counting earlier could miss a document.
    const QVariant n = c.Scalar(QStringLiteral("SELECT Count(*) FROM %1 WHERE tipo_doc_id = ?").arg(names.documents), {id}, &ok);
    if (!ok)
        return Outcome::Fail(c.LastErrorText());
    if (n.toLongLong() != 0)
        return Outcome::Refuse(QStringLiteral("Não é possível remover este tipo de documento porque existem ") + QString::number(n.toLongLong())
                       + QStringLiteral(" registos associados."));
    if (qv::db::ParentLocks::Remove(c, names.types, QStringLiteral("tipo_doc_id"), id) < 0)
        return Outcome::Fail(c.LastErrorText());
    // Removing a supplier type leaves its counter; a client type's goes unless another type still names it.
    if (side == DocumentSide::Client && !counter.isEmpty()
        && c.Execute(QStringLiteral("DELETE FROM tbContadores WHERE nome = ? AND NOT EXISTS (SELECT 1 FROM tbDocumentos_Tipos WHERE doc_name = ?) "
                                    "AND NOT EXISTS (SELECT 1 FROM tbDocumentos_Fornec_Tipos WHERE doc_name = ?)"),
                     {counter, counter, counter})
            < 0)
        return Outcome::Fail(c.LastErrorText());
    // Type and counter disappear together here; each earlier return leaves without a commit.
    if (!t.commit())
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(id);
}

void RegisterDocumentCatalogues()
{
    using qv::console::CellKind;
    using qv::console::ColumnShape;
    qv::console::ListShape types;
    types.name = QStringLiteral("Fill_Documentos_Tipos");
    types.sql = QStringLiteral("SELECT * FROM tbDocumentos_Tipos ORDER BY descrit");
    types.idField = QStringLiteral("tipo_doc_id");
    types.columns = {ColumnShape{QStringLiteral("Nº Série"), 1000, QStringLiteral("tipo_doc_id"), CellKind::Raw, Qt::AlignLeft},
                     ColumnShape{QStringLiteral("Descrição"), 6500, QStringLiteral("descrit"), CellKind::Text, Qt::AlignLeft},
                     ColumnShape{QStringLiteral("Nº Cópias"), 1500, QStringLiteral("no_copias"), CellKind::Whole, Qt::AlignLeft}};
    // Rows without a key are left out, since the commands on a list row work by its id.
    types.skipNullField = QStringLiteral("tipo_doc_id");
    types.selectArgument = true;
    qv::console::ListFillers::RegisterShape(types);
    // The copy inherits the id field, the Null rule and the selection by argument; name, query and
    // columns are replaced below. A setting meant for both lists has to be made before this line.
    qv::console::ListShape supplier = types;
    supplier.name = QStringLiteral("Fill_Documentos_Tipos_Fornec");
    supplier.sql = QStringLiteral("SELECT * FROM tbDocumentos_Fornec_Tipos ORDER BY descrit");
    supplier.columns = {types.columns.at(0), ColumnShape{QStringLiteral("Descrição"), 7500, QStringLiteral("descrit"), CellKind::Text, Qt::AlignLeft}};
    qv::console::ListFillers::RegisterShape(supplier);

    using qv::console::ConsoleHandlers;
    // The handlers run long after this loop has ended, so they capture side and menu by value;
    // references would dangle.
    for (const DocumentSide side : {DocumentSide::Client, DocumentSide::Supplier}) {
        const QString menu = namesOf(side).menu;
        ConsoleHandlers::Register(menu + QStringLiteral("Novo"), [side, menu](Console& c) { openTypeEditor(c, side, 0, menu + QStringLiteral("Novo_Click")); });
        // The editor opens when the list has rows and a selected id was read; otherwise the
        // command does nothing more.
        ConsoleHandlers::Register(menu + QStringLiteral("Abrir"), [side, menu](Console& c) {
            if (c.list().Count() == 0)
                return;
            int row = -1;
            qint32 id = 0;
            if (SelectedRowId(c, menu + QStringLiteral("Abrir_Click"), &row, &id))
                openTypeEditor(c, side, id, menu + QStringLiteral("Abrir_Click"));
        });
        ConsoleHandlers::Register(menu + QStringLiteral("Remover"), [side](Console& c) { removeType(c, side); });
    }
}

} // namespace qv::catalogs
