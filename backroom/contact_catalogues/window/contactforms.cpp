/*
 * Registers the five catalogue editors by form name and the four console handlers that open a
 * dialog themselves. The relation type handlers create their editor through the form registry,
 * hand it the console and an id, and run it modally. The title handlers wait for their dialog,
 * read its boxes, write the title, then refill the console's list and select the saved row. The
 * registration has to run before a form or handler is looked up by name.
 */
#include "contactforms.h"
#include "backroomforms.h"
#include "console.h"
#include "editorrun.h"
#include "editorsupport.h"
#include "faultlog.h"
#include "frmadvogado.h"
#include "frmadvogadosdespesas.h"
#include "frmprocessostrabalhos.h"
#include "frmrelacoes.h"
#include "frmtitulos.h"
#include "lawcatalogues.h"
#include <QLineEdit>
#include <memory>

namespace qv::contactcat {

using qv::backroom::BackroomForms;
using qv::console::Console;
using qv::console::ConsoleHandlers;

namespace {

void report(const QString& procedure, const QString& description)
{
    qv::ReportErrorText(QStringLiteral("frmAdmin"), procedure, description);
}

void openRelationType(Console& c, qint32 id, const QString& procedure)
{
    QString error;
    std::unique_ptr<QWidget> w(BackroomForms::Create(QStringLiteral("frmRelacoes"), &error));
    auto* dialog = qobject_cast<QDialog*>(w.get());
    // Covers both a failed creation and a widget that is not a QDialog; an empty error text picks
    // the second message.
    if (!dialog) {
        c.view().SetConsoleEnabled(true);
        report(procedure, error.isEmpty() ? QStringLiteral("frmRelacoes não é um diálogo.") : error);
        return;
    }
    dialog->setProperty("MainForm", QVariant::fromValue<QObject*>(c.view().FormObject()));
    // mnRelacoesNovo passes 0 here. Both properties are set before exec(), which does not return
    // until the dialog has ended.
    dialog->setProperty("Tipo_ID", id);
    dialog->exec();
}

/** Shows the title dialog with the console disabled until it hides; the console is enabled and focused
 *  again on every way out. False when the user cancelled. */
bool waitForTitle(Console& c, frmTitulos& dialog)
{
    auto* console = qobject_cast<QWidget*>(c.view().FormObject());
    qv::security::RunWaited(&dialog, [&c, console](bool on) {
        c.view().SetConsoleEnabled(on);
        if (on && console) {
            console->activateWindow();
            console->setFocus();
        }
    });
    return !dialog.Cancelar();
}

void selectKey(Console& c, qint64 id)
{
    // List keys are '#' followed by the id, so title 12 is looked up as "#12". Without a match the
    // current row stays as it is.
    const int row = c.list().FindKey(QLatin1Char('#') + QString::number(id));
    if (row < 0)
        return;
    c.list().SetCurrentRow(row);
    c.view().ShowRow(row);
}

void newTitle(Console& c)
{
    // Held here and not deleted on hiding, because its boxes are read after the wait; the pointer
    // frees it on every return.
    auto dialog = std::make_unique<frmTitulos>();
    if (!waitForTitle(c, *dialog))
        return;
    const Outcome o = NewTitle(c.connection(), dialog->FXTitulo()->text(), dialog->FXTitulo_Mailing()->text());
    if (!qv::TellOutcome(o, QStringLiteral("frmAdmin"), QStringLiteral("mnTitulosNovo_Click"), QString()))
        return;
    // The refill must come before selectKey, which can only find the new title once its row is in
    // the list.
    c.RunFiller(QStringLiteral("Fill_Titulos"), 0);
    if (o.id != 0)
        selectKey(c, o.id);
}

void changeTitle(Console& c)
{
    if (c.list().Count() == 0 || c.list().CurrentRow() < 0)
        return;
    // mid(1) drops the leading '#': key "#12" gives id 12.
    const qint32 id = c.list().Row(c.list().CurrentRow()).key.mid(1).toInt();
    bool ok = true;
    // The title is read from the database, not from the list row. An empty result with ok still
    // true means the row is gone; with ok false the read failed and is reported.
    const std::optional<Title> t = LoadTitle(c.connection(), id, &ok);
    if (!t) {
        if (!ok)
            report(QStringLiteral("mnTitulosModificar_Click"), c.connection().LastErrorText());
        return; // removed meanwhile: no dialog
    }
    auto dialog = std::make_unique<frmTitulos>();
    dialog->FXTitulo()->setText(t->descrit);
    dialog->FXTitulo_Mailing()->setText(t->mailling);
    if (!waitForTitle(c, *dialog))
        return;
    const Outcome o = UpdateTitle(c.connection(), id, dialog->FXTitulo()->text(), dialog->FXTitulo_Mailing()->text());
    if (!qv::TellOutcome(o, QStringLiteral("frmAdmin"), QStringLiteral("mnTitulosModificar_Click"), QString()))
        return;
    c.RunFiller(QStringLiteral("Fill_Titulos"), 0);
    selectKey(c, id);
}

} // namespace

void RegisterContactCatalogueForms()
{
    BackroomForms::Register(QStringLiteral("frmAdvogado"), [] { return new frmAdvogado; });
    BackroomForms::Register(QStringLiteral("frmAdvogadosDespesas"), [] { return new frmAdvogadosDespesas; });
    BackroomForms::Register(QStringLiteral("frmProcessosTrabalhos"), [] { return new frmProcessosTrabalhos; });
    // openRelationType asks for its dialog by this name, so the two strings must stay equal.
    BackroomForms::Register(QStringLiteral("frmRelacoes"), [] { return new frmRelacoes; });
    BackroomForms::Register(QStringLiteral("frmTitulos"), [] { return new frmTitulos; });

    ConsoleHandlers::Register(QStringLiteral("mnRelacoesNovo"),
                              [](Console& c) { openRelationType(c, 0, QStringLiteral("mnRelacoesNovo_Click")); });
    ConsoleHandlers::Register(QStringLiteral("mnRelacoesAlterar"), [](Console& c) {
        // An empty list or one without a current row leaves nothing to open, and Row() is not
        // asked for an index of -1.
        if (c.list().Count() == 0 || c.list().CurrentRow() < 0)
            return;
        openRelationType(c, c.list().Row(c.list().CurrentRow()).text.toInt(), QStringLiteral("mnRelacoesAlterar_Click"));
    });
    ConsoleHandlers::Register(QStringLiteral("mnTitulosNovo"), newTitle);
    ConsoleHandlers::Register(QStringLiteral("mnTitulosModificar"), changeTitle);
}

} // namespace qv::contactcat
