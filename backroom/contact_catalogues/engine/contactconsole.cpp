/*
 * Ties list names and pop-up entry names of the administration console to the code that fills
 * lists, opens editors and removes rows. RegisterContactCatalogues stores callbacks under those
 * names; a callback gets the Console, finds the selected row and works through the console's view
 * and connection. Regular cases are driven by two tables, and the callbacks keep references into
 * them, so both tables must outlive the registration. A removal goes from the row's key to a
 * question, then to the database, and takes the row off the list after the database has answered
 * Done.
 */
#include "contactconsole.h"
#include "commercialconsole.h"
#include "console.h"
#include "faultlog.h"
#include "lawcatalogues.h"
#include "listfillers.h"
#include "prompter.h"

namespace qv::contactcat {

using qv::console::Console;
using qv::console::ConsoleHandlers;
using qv::console::FormProperties;

namespace {

void report(const QString& procedure, const QString& description)
{
    qv::ReportErrorText(QStringLiteral("frmAdmin"), procedure, description);
}

/** A modeless editor owned by the console, given Main and its id. */
struct OwnedEditor {
    const char* menu;      ///< "mnAdvogados"
    const char* open;      ///< "Abrir" entry suffix
    const char* form;
    const char* idProperty;
};

// Entry names are put together from menu and suffix: "mnAdvogados" gives "mnAdvogadosNovo" and
// "mnAdvogadosAbrir". The property that receives the id differs from form to form, so it is part
// of the row.
const OwnedEditor kEditors[] = {
    {"mnAdvogados", "Abrir", "frmAdvogado", "ID"},
    {"mnAdvogadosPrecos", "Abrir", "frmAdvogadosDespesas", "Preco_ID"},
    {"mnTrabalhos", "Abrir", "frmProcessosTrabalhos", "Tipo_ID"},
};

// An id of 0 comes from "Novo", a listed row's id from "Abrir"; both take the same path. The
// console is enabled again here only when the form fails to open.
void openEditor(Console& c, const OwnedEditor& e, qint32 id, const QString& procedure)
{
    const FormProperties props{{QByteArrayLiteral("Main"), QVariant::fromValue<QObject*>(c.view().FormObject())},
                               {QByteArray(e.idProperty), id}};
    QString error;
    if (!c.view().OpenForm(QLatin1String(e.form), props, true, &error)) {
        c.view().SetConsoleEnabled(true);
        report(procedure, error);
    }
}

/** The selected row of a non-empty list; false when there is none. */
bool selectedRow(Console& c, int* row)
{
    // Tested before CurrentRow is asked, so an empty list leaves *row as the caller set it. A
    // negative current row also counts as no selection.
    if (c.list().Count() == 0)
        return false;
    *row = c.list().CurrentRow();
    return *row >= 0;
}

// One confirmed removal. The question, the text of column 1 and the ending are joined, so "Deseja
// remover '" and "'?" put quotes round the description.
struct Removal {
    const char* entry;
    QString question;  ///< before the description
    QString ending;    ///< after it
    QString title;
    bool busy;
    // Runs after the user has said Yes; it handles its own transaction and tells the result
    // through the Outcome.
    Outcome (*remove)(qv::db::Connection&, qint32);
};

void removeSelected(Console& c, const Removal& r)
{
    int row = -1;
    if (!selectedRow(c, &row))
        return;
    const QString procedure = QLatin1String(r.entry) + QStringLiteral("_Click");
    bool ok = false;
    // Keys are '#' followed by the id, so mid(1) turns "#42" into 42. A key without a number is
    // reported before the user is asked anything.
    const qint32 id = c.list().Row(row).key.mid(1).toInt(&ok);
    if (!ok) {
        report(procedure, QStringLiteral("A chave \"%1\" não é um número.").arg(c.list().Row(row).key));
        return;
    }
    if (qv::MsgBox(r.question + c.list().Cell(row, 1) + r.ending, qv::Mb::YesNo | qv::Mb::Question, r.title) != qv::Mb::Yes)
        return;
    if (r.busy)
        c.view().SetBusy(true);
    // The busy state ends before the outcome is looked at, so that message boxes and reports do
    // not come up under it.
    const Outcome o = r.remove(c.connection(), id);
    if (r.busy)
        c.view().SetBusy(false);
    // A refusal may bring its own title; without one the title of the question is used again.
    if (o.refused())
        qv::MsgBox(o.message, o.style, o.title.isEmpty() ? r.title : o.title);
    else if (o.failed())
        report(procedure, o.message);
    if (o.done())
        c.list().RemoveRow(row); // only this item goes; the others keep their order
}

// Kept apart from removeSelected because the question shows both the title and its number, in the
// form "X (7)". RemoveTitle answers Done or Fail, so there is no branch for a refusal.
void removeTitle(Console& c)
{
    int row = -1;
    if (!selectedRow(c, &row))
        return;
    bool ok = false;
    const qint32 id = c.list().Row(row).key.mid(1).toInt(&ok);
    if (!ok)
        return;
    const QString question = QStringLiteral("Deseja apagar o titulo %1 (%2)?").arg(c.list().Cell(row, 1), c.list().Row(row).text);
    if (qv::MsgBox(question, qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Remover Titulo")) != qv::Mb::Yes)
        return;
    const Outcome o = RemoveTitle(c.connection(), id);
    if (o.failed())
        report(QStringLiteral("mnTitulosRemover_Click"), o.message);
    if (o.done())
        c.list().RemoveRow(row);
}

} // namespace

void RegisterContactCatalogues()
{
    using qv::console::ListFillers;
    ListFillers::Register(QStringLiteral("Fill_Advogados"), FillAdvogados);
    ListFillers::Register(QStringLiteral("Fill_Advogados_Precos"), FillAdvogadosPrecos);
    ListFillers::Register(QStringLiteral("Fill_Relacoes"), FillRelacoes);
    ListFillers::Register(QStringLiteral("Fill_Titulos"), FillTitulos);
    ListFillers::Register(QStringLiteral("Fill_CPostais"), FillCPostais);

    // The callbacks outlive this loop: e is captured by reference because it lies in the static
    // kEditors, menu by value because it is a local of the iteration.
    for (const OwnedEditor& e : kEditors) {
        const QString menu = QLatin1String(e.menu);
        ConsoleHandlers::Register(menu + QStringLiteral("Novo"),
                                  [&e, menu](Console& c) { openEditor(c, e, 0, menu + QStringLiteral("Novo_Click")); });
        ConsoleHandlers::Register(menu + QLatin1String(e.open), [&e, menu](Console& c) {
            int row = -1;
            if (!selectedRow(c, &row))
                return;
            // The row's text is the bare id without '#', as the fillers write it, so it converts
            // without mid(1).
            openEditor(c, e, c.list().Row(row).text.toInt(), menu + QLatin1String(e.open) + QStringLiteral("_Click"));
        });
    }

    // Static because the handlers below hold references to its elements after this function
    // returns. It is built on the first call, and ConsoleCaption() is read at that moment.
    static const Removal removals[] = {
        {"mnAdvogadosRemover", QStringLiteral("Deseja remover o advogado "), QStringLiteral("?"), qv::catalogs::ConsoleCaption(), true, RemoveLawyer},
        {"mnAdvogadosPrecosRemover", QStringLiteral("Deseja remover '"), QStringLiteral("'?"), qv::catalogs::ConsoleCaption(), true, RemoveExpenseType},
        {"mnTrabalhosRemover", QStringLiteral("Deseja remover o trabalho "), QStringLiteral("?"), qv::catalogs::ConsoleCaption(), true, RemoveWorkType},
        {"mnRelacoesRemover", QStringLiteral("Deseja remover o item '"), QStringLiteral("'?"), QStringLiteral("Remover"), false, RemoveRelationType},
    };
    for (const Removal& r : removals)
        ConsoleHandlers::Register(QLatin1String(r.entry), [&r](Console& c) { removeSelected(c, r); });
    ConsoleHandlers::Register(QStringLiteral("mnTitulosRemover"), removeTitle);
}

} // namespace qv::contactcat
