/*
 * Connects the console's menu entries and list fillers to the catalogue functions that do the
 * database work. A handler takes the selected row, gets its id through SelectedRowId, asks the
 * user where needed, calls the catalogue function and passes the Outcome to tell, which shows a
 * refusal or reports a failure. The list is changed only after tell has answered true, so it keeps
 * its content when a write did not succeed. RegisterCommercialCatalogues puts everything in place,
 * and the handlers find the connection, the list and the view in the Console they are given.
 */
#include "commercialconsole.h"
#include "bankaccounts.h"
#include "console.h"
#include "costtypes.h"
#include "counteredit.h"
#include "dispatchtable.h"
#include "faultlog.h"
#include "listfillers.h"
#include "procedures.h"
#include "productcatalogues.h"
#include "warehouses.h"

namespace qv::catalogs {

using qv::console::Console;
using qv::console::ConsoleHandlers;
using qv::console::FillContext;
using qv::console::FormProperties;

namespace {

// Files each error under frmAdmin together with the name of the menu procedure it came from, which
// is why the handlers pass that name along.
void report(const QString& procedure, const QString& description)
{
    qv::ReportErrorText(QStringLiteral("frmAdmin"), procedure, description);
}

/** Shows a refusal or reports a failure; true when the outcome was a success. */
bool tell(const Outcome& o, const QString& procedure, const QString& title = ConsoleCaption())
{
    // A refusal may bring its own title, as the one for the bank account policy does; otherwise
    // the caller's title is used. A failure goes to the error report and not to a plain message
    // box.
    if (o.refused())
        qv::MsgBox(o.message, o.style, o.title.isEmpty() ? title : o.title);
    else if (o.failed())
        report(procedure, o.message);
    return o.done();
}

// ------------------------------------------------------------------ counters

void registrationCounter(Console& c)
{
    // Returns quietly when the list is empty or no row is selected, before the user is asked for
    // anything.
    auto& list = c.list();
    if (list.Count() == 0)
        return;
    const int row = list.CurrentRow();
    if (row < 0)
        return;
    const QString typed = qv::prompter().InputBox(QStringLiteral("Digite um valor novo para o contador:"), QStringLiteral("Ateração de Valor"),
                                                  list.Cell(row, 1));
    // The counter is identified by the row's key without its first character. An empty optional
    // means there is no outcome to show, so the handler ends without a message and the cell stays
    // as it was.
    const std::optional<Outcome> o = SetRegistrationCounter(c.connection(), list.Row(row).key.mid(1), typed);
    // Here the outcome's id carries the counter's new value, and that is what the cell shows, not
    // the text as typed.
    if (o && tell(*o, QStringLiteral("mnOpcoesContadoresPropriedades_Click")))
        list.SetCell(row, 1, QString::number(o->id));
}

void documentCounter(Console& c)
{
    auto& list = c.list();
    if (list.Count() == 0)
        return;
    const int row = list.CurrentRow();
    if (row < 0)
        return;
    // Copied before the refill below, because the name is the only means of finding the row again
    // afterwards.
    const QString name = list.Row(row).text;
    const QString typed = qv::prompter().InputBox(QStringLiteral("Pretende alterar o valor:"), QStringLiteral("Alteração de Valor"), list.Cell(row, 1));
    const std::optional<Outcome> o = SetDocumentCounter(c.connection(), name, typed);
    if (!o || !tell(*o, QStringLiteral("mnOpcoesAlterar_Click")))
        return;
    // The refill rebuilds the list, so the old row number may no longer fit. The counter is looked
    // up by its text, selected and scrolled into view; if it is not found, the selection is left
    // alone.
    c.RunFiller(QStringLiteral("Fill_Contadores_Docs"), 0);
    const int again = list.FindText(name);
    if (again >= 0) {
        list.SetCurrentRow(again);
        c.view().ShowRow(again);
    }
}

// ------------------------------------------------------------------ editors opened without owner

/** Opens an editor that disables the console until its unload calls Reactivate. */
void openDisabling(Console& c, const QString& form, const QByteArray& idProperty, qint32 id, const QString& procedure)
{
    // An id of 0 stands for a new record and sets IsNew, so callers create with 0 and edit with
    // the id of the selected row.
    const FormProperties props{{QByteArrayLiteral("ParentForm"), QVariant::fromValue<QObject*>(c.view().FormObject())},
                               {QByteArrayLiteral("IsNew"), id == 0},
                               {idProperty, id}};
    QString error;
    // The console is disabled only once the form is open. If opening fails there is no form whose
    // unload could enable it again, so it is explicitly enabled before the error is reported.
    if (!c.view().OpenForm(form, props, false, &error)) {
        c.view().SetConsoleEnabled(true);
        report(procedure, error);
        return;
    }
    c.view().SetConsoleEnabled(false);
}

// Opens the editor for the selected row. With disabling set, the console is blocked while the
// editor is open; without it, as for bank accounts, the console stays usable beside the form.
void openSelected(Console& c, const QString& form, const QByteArray& idProperty, const QString& procedure, bool disabling)
{
    int row = -1;
    qint32 id = 0;
    if (!SelectedRowId(c, procedure, &row, &id))
        return;
    if (disabling) {
        openDisabling(c, form, idProperty, id, procedure);
        return;
    }
    const FormProperties props{{QByteArrayLiteral("ParentForm"), QVariant::fromValue<QObject*>(c.view().FormObject())},
                               {QByteArrayLiteral("IsNew"), false},
                               {idProperty, id}};
    QString error;
    if (!c.view().OpenForm(form, props, false, &error))
        report(procedure, error);
}

/** Asks question + the row's column text + ending; on Yes runs remove with the id and drops the row. */
void removeRow(Console& c, const QString& procedure, const QString& question, int column, const QString& title,
               const std::function<Outcome(qint32)>& remove, const QString& ending = QStringLiteral("?"))
{
    if (c.list().Count() == 0)
        return;
    int row = -1;
    qint32 id = 0;
    if (!SelectedRowId(c, procedure, &row, &id))
        return;
    // The column picks the text that names the record in the question. For an account it is 2, the
    // description, because column 1 holds the type; the other catalogues here pass 1.
    if (qv::MsgBox(question + c.list().Cell(row, column) + ending, qv::Mb::YesNo | qv::Mb::Question, title) != qv::Mb::Yes)
        return;
    // The busy state covers only the database call and is lifted before tell, so a refusal is not
    // shown while the console is still marked as busy.
    c.view().SetBusy(true);
    const Outcome o = remove(id);
    c.view().SetBusy(false);
    // Only this row is removed and the list is not read again. After a refusal or failure the row
    // stays, as the record still exists.
    if (tell(o, procedure, title))
        c.list().RemoveRow(row);
}

// Both the new entry and the properties entry disable the console while the warehouse form is
// open.
void warehouseHandlers()
{
    ConsoleHandlers::Register(QStringLiteral("mnArmazensNovo"), [](Console& c) {
        openDisabling(c, QStringLiteral("frmArmzem"), "Armazem_ID", 0, QStringLiteral("mnArmazensNovo_Click"));
    });
    ConsoleHandlers::Register(QStringLiteral("mnArmazensPropriedades"), [](Console& c) {
        openSelected(c, QStringLiteral("frmArmzem"), "Armazem_ID", QStringLiteral("mnArmazensPropriedades_Click"), true);
    });
    ConsoleHandlers::Register(QStringLiteral("mnArmazensRemover"), [](Console& c) {
        removeRow(c, QStringLiteral("mnArmazensRemover_Click"), QStringLiteral("Deseja remover o armazém "), 1, ConsoleCaption(),
                  [&c](qint32 id) { return RemoveWarehouse(c.connection(), id); });
    });
}

// Unlike warehouses and cost types, accounts open their editor without disabling the console. The
// new entry therefore builds its properties here instead of going through openDisabling.
void accountHandlers()
{
    ConsoleHandlers::Register(QStringLiteral("mnContasNovo"), [](Console& c) {
        const FormProperties props{{QByteArrayLiteral("ParentForm"), QVariant::fromValue<QObject*>(c.view().FormObject())},
                                   {QByteArrayLiteral("IsNew"), true},
                                   {QByteArrayLiteral("Conta_ID"), 0}};
        QString error;
        if (!c.view().OpenForm(QStringLiteral("frmContasBancarias"), props, false, &error))
            report(QStringLiteral("mnContasNovo_Click"), error);
    });
    ConsoleHandlers::Register(QStringLiteral("mnContasAlterar"), [](Console& c) {
        openSelected(c, QStringLiteral("frmContasBancarias"), "Conta_ID", QStringLiteral("mnContasAlterar_Click"), false);
    });
    ConsoleHandlers::Register(QStringLiteral("mnContasRemover"), [](Console& c) {
        // The user is read when the entry is clicked, not at registration, so the policy is
        // checked for whoever is logged in at that moment.
        const QString user = qv::console::BackroomSession::instance().CurrentUser;
        removeRow(c, QStringLiteral("mnContasRemover_Click"), QStringLiteral("Deseja remover a conta "), 2, ConsoleCaption(),
                  [&c, user](qint32 id) { return RemoveAccount(c.connection(), user, id); });
    });
}

// Registers the same three entries for any attribute catalogue, with the menu prefix, form and
// question taken from k. The handlers keep k by reference, so the catalogue passed in has to
// outlive them.
void attributeHandlers(const AttributeCatalogue& k)
{
    ConsoleHandlers::Register(k.menuPrefix + QStringLiteral("Novo"), [&k](Console& c) {
        // These forms take their owner as "Main" and the record as "ID", with 0 for a new one,
        // instead of the ParentForm and IsNew properties used by the other editors.
        const FormProperties props{{QByteArrayLiteral("Main"), QVariant::fromValue<QObject*>(c.view().FormObject())}, {QByteArrayLiteral("ID"), 0}};
        QString error;
        if (!c.view().OpenForm(k.form, props, true, &error))
            report(k.menuPrefix + QStringLiteral("Novo_Click"), error);
    });
    ConsoleHandlers::Register(k.menuPrefix + QStringLiteral("Alterar"), [&k](Console& c) {
        int row = -1;
        qint32 id = 0;
        if (!SelectedRowId(c, k.menuPrefix + QStringLiteral("Alterar_Click"), &row, &id))
            return;
        const FormProperties props{{QByteArrayLiteral("Main"), QVariant::fromValue<QObject*>(c.view().FormObject())}, {QByteArrayLiteral("ID"), id}};
        QString error;
        if (!c.view().OpenForm(k.form, props, true, &error))
            report(k.menuPrefix + QStringLiteral("Alterar_Click"), error);
    });
    ConsoleHandlers::Register(k.menuPrefix + QStringLiteral("Remover"), [&k](Console& c) {
        removeRow(c, k.menuPrefix + QStringLiteral("Remover_Click"), k.question, 1, ConsoleCaption(),
                  [&c, &k](qint32 id) { return RemoveAttribute(c.connection(), k, id); });
    });
}

// ------------------------------------------------------------------ price types

void newPriceType(Console& c)
{
    const QString name = qv::prompter().InputBox(QStringLiteral("Criar um novo valor:"), QStringLiteral("Criar Novo"), QString());
    // An empty text ends the handler before anything is written; the rename below treats it the
    // same way.
    if (name.isEmpty())
        return;
    const Outcome o = NewPriceType(c.connection(), name);
    if (!tell(o, QStringLiteral("mnTiposPrecoNovo_Click"), QStringLiteral("Tipos de Preços")))
        return;
    const QString id = QString::number(o.id);
    auto& list = c.list();
    // Sorting by column 1, the name, is switched on before the row is added, and AddRow gives back
    // the row's place in the list, which is then selected and shown.
    list.SetSortKey(1);
    list.SetSorted(true);
    // The three "..." cells say that the new type is not the default for sale, cost or order.
    // priceDefault relies on exactly this text to recognise such a cell.
    const int at = list.AddRow({QLatin1Char('#') + id, id, 3, {name, QStringLiteral("..."), QStringLiteral("..."), QStringLiteral("...")}});
    list.SetCurrentRow(at);
    c.view().ShowRow(at);
}

void renamePriceType(Console& c)
{
    if (c.list().Count() == 0)
        return;
    int row = -1;
    qint32 id = 0;
    if (!SelectedRowId(c, QStringLiteral("mnTiposPrecoAbrir_Click"), &row, &id))
        return;
    const QString name = qv::prompter().InputBox(QStringLiteral("Pretende alterar o valor:"), QStringLiteral("Alteração do Valor"), c.list().Cell(row, 1));
    if (name.isEmpty())
        return;
    // The cell takes the new name only after the database has accepted it.
    if (tell(RenamePriceType(c.connection(), id, name), QStringLiteral("mnTiposPrecoAbrir_Click"), QStringLiteral("Tipos de Preços")))
        c.list().SetCell(row, 1, name);
}

// Makes the selected price type the default of the given kind, then moves the mark in the list to
// match without a refill.
void priceDefault(Console& c, PriceDefault kind, const QString& procedure)
{
    if (c.list().Count() == 0)
        return;
    int row = -1;
    qint32 id = 0;
    if (!SelectedRowId(c, procedure, &row, &id))
        return;
    // Stays false for cost and order, which ask no question. For sale, Yes also changes the
    // default price of the existing products, and No affects new products only.
    bool products = false;
    if (kind == PriceDefault::Sale) {
        // Asked before anything is written, so no question waits inside the transaction.
        products = qv::MsgBox(QStringLiteral("Deseja alterar o preço predefinido em todos os produtos?") + QStringLiteral("\n\r\n\r")
                                  + QStringLiteral("Se pretende alterar o preço predefinido em todos os preços clique em ''Sim'', se pretende "
                                                   "apenas alterar esta predefinição para os novos produtos clique en 'Não'."),
                              qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Alteração do Preço Predefinido"))
            == qv::Mb::Yes;
    }
    if (!tell(SetPriceDefault(c.connection(), id, kind, products), procedure, QStringLiteral("Tipos de Preços")))
        return;
    // Sale, cost and order have their marks in columns 2, 3 and 4.
    const int col = kind == PriceDefault::Sale ? 2 : kind == PriceDefault::Cost ? 3 : 4;
    auto& list = c.list();
    // Clears the old mark before setting the new one. If row 5 is the default for cost and row 2
    // is chosen, cell (5, 3) goes back to "..." and cell (2, 3) gets "(Predefinido)". The loop
    // stops at the first mark, as a column holds at most one. Choosing the row that is already the
    // default clears its cell and sets it again.
    for (int r = 0; r < list.Count(); ++r) {
        if (list.Cell(r, col) != QLatin1String("...")) {
            list.SetCell(r, col, QStringLiteral("..."));
            break;
        }
    }
    list.SetCell(row, col, QStringLiteral("(Predefinido)"));
}

void priceTypeHandlers()
{
    ConsoleHandlers::Register(QStringLiteral("mnTiposPrecoNovo"), newPriceType);
    ConsoleHandlers::Register(QStringLiteral("mnTiposPrecoAbrir"), renamePriceType);
    ConsoleHandlers::Register(QStringLiteral("mnTiposPrecoPredefVenda"),
                              [](Console& c) { priceDefault(c, PriceDefault::Sale, QStringLiteral("mnTiposPrecoPredefVenda_Click")); });
    ConsoleHandlers::Register(QStringLiteral("mnTiposPrecoPredefCusto"),
                              [](Console& c) { priceDefault(c, PriceDefault::Cost, QStringLiteral("mnTiposPrecoPredefCusto_Click")); });
    ConsoleHandlers::Register(QStringLiteral("mnTiposPrecoPredefEncomenda"),
                              [](Console& c) { priceDefault(c, PriceDefault::Order, QStringLiteral("mnTiposPrecoPredefEncomenda_Click")); });
    // The ending closes the quote that the question opens, so the name appears between
    // apostrophes.
    ConsoleHandlers::Register(QStringLiteral("mnTiposPrecoRemover"), [](Console& c) {
        removeRow(c, QStringLiteral("mnTiposPrecoRemover_Click"), QStringLiteral("Tem a certeza que deseja apagar o registo '"), 1,
                  QStringLiteral("Tipos de Preços"), [&c](qint32 id) { return RemovePriceType(c.connection(), id); },
                  QStringLiteral("'?"));
    });
}

void costTypeHandlers()
{
    ConsoleHandlers::Register(QStringLiteral("mnCustosNovo"), [](Console& c) {
        openDisabling(c, QStringLiteral("frmTipoCusto"), "Custo_Tipo_ID", 0, QStringLiteral("mnCustosNovo_Click"));
    });
    ConsoleHandlers::Register(QStringLiteral("mnCustosPropriedades"), [](Console& c) {
        openSelected(c, QStringLiteral("frmTipoCusto"), "Custo_Tipo_ID", QStringLiteral("mnCustosPropriedades_Click"), true);
    });
    ConsoleHandlers::Register(QStringLiteral("mnCustosRemover"), [](Console& c) {
        removeRow(c, QStringLiteral("mnCustosRemover_Click"), QStringLiteral("Deseja remover a rúbrica "), 1, ConsoleCaption(),
                  [&c](qint32 id) { return RemoveCostType(c.connection(), id); });
    });
}

} // namespace

// A key such as "#17" gives the id 17. A missing selection returns false in silence with *row at
// -1, while a key whose rest is not a number is reported under the given procedure. The id may be
// used only when the result is true.
bool SelectedRowId(Console& c, const QString& procedure, int* row, qint32* id)
{
    *row = c.list().CurrentRow();
    if (*row < 0)
        return false; // nothing selected: the entry does nothing
    bool ok = false;
    *id = c.list().Row(*row).key.mid(1).toInt(&ok);
    if (!ok)
        report(procedure, QStringLiteral("A chave \"%1\" não é um número.").arg(c.list().Row(*row).key));
    return ok;
}

void RegisterStockProcedures()
{
    for (const char* name : {"ADD_ARMAZEM", "DELETE_ARMAZEM", "ADD_TIPO_PRECO", "DELETE_TIPO_PRECO"}) {
        // Looked up for each name separately, so a procedure registered earlier under one of them
        // is kept while the others still get an empty body.
        if (!qv::db::Procedures::Exists(QLatin1String(name)))
            qv::db::Procedures::Register(QLatin1String(name), [](qv::db::Connection&, const QVariantList&, bool* ok) {
                *ok = true;
                // With ok set to true, the null recordset means success without rows. A caller has
                // to judge by ok and not by the recordset.
                return qv::db::RecordsetPtr();
            });
    }
}

// Makes the catalogues known to the console: procedures, fillers, the adjusted dispatch entry and
// then the menu handlers.
void RegisterCommercialCatalogues()
{
    using qv::console::ListFillers;
    RegisterStockProcedures();
    ListFillers::Register(QStringLiteral("Fill_Contadores"), FillContadores);
    ListFillers::Register(QStringLiteral("Fill_Armazens"), FillArmazens);
    ListFillers::Register(QStringLiteral("Fill_Contas_Bancarias"), FillContasBancarias);
    ListFillers::Register(QStringLiteral("Fill_Tipos_Precos"), FillTiposPrecos);
    ListFillers::Register(QStringLiteral("Fill_Tipos_Custos"), FillTiposCustos);
    // Colours and sizes share one filler, so these two wrappers supply the catalogue and drop the
    // numeric argument.
    ListFillers::Register(QStringLiteral("Fill_Cores"), [](FillContext& ctx, qint32) { FillAttributes(ctx, Colours()); });
    ListFillers::Register(QStringLiteral("Fill_Tamanhos"), [](FillContext& ctx, qint32) { FillAttributes(ctx, Sizes()); });

    // Price types run their procedures from their own handlers only, never from the generic editor.
    if (const qv::console::KeyDescription* d = qv::console::DispatchTable::Find(QStringLiteral("t_tipos_precos"))) {
        // Find gives a pointer to a const entry, so a copy is changed and registered under the
        // same key. The entry for price types must already be in the table at this point;
        // otherwise this step is passed over.
        qv::console::KeyDescription own = *d;
        own.def.AddProcedure.clear();
        own.def.DeleteProcedure.clear();
        qv::console::DispatchTable::Register(own);
    }

    ConsoleHandlers::Register(QStringLiteral("mnOpcoesContadoresPropriedades"), registrationCounter);
    // This menu entry serves several tree nodes. Only the document counters have a handler here,
    // and any other node goes to the console's general edit.
    ConsoleHandlers::Register(QStringLiteral("mnOpcoesAlterar"), [](Console& c) {
        if (c.view().SelectedTreeKey() == QLatin1String("t_contadores_docs"))
            documentCounter(c);
        else
            c.Alterar();
    });
    warehouseHandlers();
    accountHandlers();
    attributeHandlers(Colours());
    attributeHandlers(Sizes());
    priceTypeHandlers();
    costTypeHandlers();
}

} // namespace qv::catalogs
