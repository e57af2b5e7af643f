// mnLogins: "Novo Login", "&Abrir", "Alterar Palavra-Passe", "&Apagar Login"; mnGroups: "&Novo Grupo",
// "&Abrir", "Apagar Grupo"; mnPolicies: "&Propriedades".
#include "securitycommands.h"
#include "backroomforms.h"
#include "console.h"
#include "dataenv.h"
#include "editorrun.h"
#include "frmgroup.h"
#include "frmpermissoes.h"
#include "frmpoliticas.h"
#include "frmuser.h"
#include "frmuserpassword.h"
#include "progressrun.h"
#include "prompter.h"
#include "qvvariant.h"
#include "outside.h"
#include "securitypicker.h"
#include "securitystore.h"
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <memory>

namespace qv::security {

using qv::console::Console;
using qv::console::ConsoleListModel;

namespace {

// First argument of the ReportFailure calls in this namespace, followed by the name of the command
// that failed.
const QString Admin = QStringLiteral("frmAdmin");

QString caption(Console& k)
{
    // FormObject may yield something that is not a QWidget; the cast then gives null and message
    // boxes fall back to the fixed title.
    auto* w = qobject_cast<QWidget*>(k.view().FormObject());
    return w ? w->windowTitle() : QStringLiteral("Ferramentas Administrativas");
}

/** The selected row and its id; false when the list is empty or nothing is selected. */
bool selected(Console& k, int* row, qint64* id)
{
    // Row keys are "#" followed by the id, the form addListRow builds, so mid(1) drops the mark:
    // "#42" gives 42. *row is written even when the result is false, so callers must test the
    // result before using it.
    ConsoleListModel& l = k.list();
    *row = l.CurrentRow();
    if (l.Count() == 0 || *row < 0)
        return false;
    *id = l.Row(*row).key.mid(1).toLongLong();
    return true;
}

/** Runs an editor waited for by the console; the console is enabled again on every way out. */
void runEditor(Console& k, QWidget* editor, bool focus = true)
{
    // The callback holds k by reference and runs while the editor is waited for, so the console
    // must outlive the call.
    RunWaited(editor, [&k, focus](bool on) {
        k.view().SetConsoleEnabled(on);
        // Raising happens only when the console is switched back on. With focus false, as the
        // password dialog asks, the window comes to the front without being activated.
        if (on) {
            if (auto* w = qobject_cast<QWidget*>(k.view().FormObject())) {
                w->raise();
                if (focus)
                    w->activateWindow();
            }
        }
    });
}

// Turns a value that counts as empty or Null into a single space, so list cells filled from
// optional columns still receive text.
QString textOrBlank(const QVariant& v)
{
    return qv::IsEmptyOrNull(v) ? QStringLiteral(" ") : v.toString();
}

/** The account row (login, contact name) of an id; false when there is none. */
bool readAccount(qint64 id, QString* login, QString* name, QString* error)
{
    qv::db::RecordsetPtr rs = Reads::Account(Data::SqlServer(), id);
    // A null recordset means the read itself failed, and *error takes the connection's text. A
    // missing row also returns false but leaves *error alone; callers tell the two cases apart by
    // testing whether their error string is empty.
    if (!rs) {
        *error = Data::SqlServer().LastErrorText();
        return false;
    }
    if (rs->EOF_())
        return false;
    *login = textOrBlank(rs->Value(QStringLiteral("descrit")));
    *name = textOrBlank(rs->Value(QStringLiteral("nome_union")));
    return true;
}

// Same contract as readAccount for a group: false with *error set for a failed read, false with
// *error untouched when the id has no row.
bool readGroup(qint64 id, QString* name, QString* description, QString* error)
{
    qv::db::RecordsetPtr rs = Reads::Group(Data::SqlServer(), id);
    if (!rs) {
        *error = Data::SqlServer().LastErrorText();
        return false;
    }
    if (rs->EOF_())
        return false;
    *name = textOrBlank(rs->Value(QStringLiteral("descrit")));
    *description = textOrBlank(rs->Value(QStringLiteral("descrit2")));
    return true;
}

/** Adds a row, sorts the list on its text, selects and shows the row. */
void addListRow(Console& k, qint64 id, const QString& text, const QString& sub)
{
    ConsoleListModel& l = k.list();
    // Sorting is switched on before the row is added, because the index AddRow returns is then
    // used for selecting and showing; sorting afterwards could move the row away from that index.
    l.SetSortKey(0);
    l.SetSorted(true);
    // The key must keep the "#" plus id form, since selected() cuts exactly one character before
    // reading the number.
    const int at = l.AddRow({QLatin1Char('#') + QString::number(id), text, 3, {sub}});
    l.SetCurrentRow(at);
    k.view().ShowRow(at);
}

// Refusal text shared by the password and delete commands for logins; creating an account has its
// own wording.
const QString UsersRefusal = QStringLiteral("Não tem permissões para alterar as contas de utilizadores, contacte o administrador do "
                                            "sistema para que este lhe estabeleça as permissões necessárias.");

// Opens the selected account in its editor and then refreshes its list row. The painel value goes
// straight to the editor: the properties command passes 1, the follow-up after creating a login
// passes 2.
void AbrirUser(Console& k, qint32 painel)
{
    int row = -1;
    qint64 id = 0;
    if (!selected(k, &row, &id))
        return;
    k.view().TestConnection();
    std::unique_ptr<FrmUser> editor(new FrmUser);
    editor->Painel = painel;
    editor->IsNew = false;
    editor->User_ID = qint32(id);
    runEditor(k, editor.get());
    // The editor is still owned here after the wait, so its Cancelar flag can be read. A cancelled
    // edit skips the database read and leaves the row as it was.
    if (editor->Cancelar)
        return;
    QString login, name, error;
    // The two cells are filled from the database, not from the editor's fields, so the list shows
    // what was stored. If the account no longer has a row, error stays empty and the list is left
    // unchanged without a message.
    if (readAccount(id, &login, &name, &error)) {
        k.list().SetCell(row, 0, login);
        k.list().SetCell(row, 1, name);
    } else if (!error.isEmpty()) {
        ReportFailure(Admin, QStringLiteral("AbrirUser"), error);
    }
}

// Creates a login: policy check, editor, read back of the stored row, new list row, then an offer
// to choose its groups. Each step returns early on failure, so the list gains a row only for an
// account that could be read back.
void mnLoginNovo(Console& k)
{
    if (!HoldsPolicy(QStringLiteral("#0001"), QStringLiteral("Não tem permissões para criar contas de utilizadores, contacte o "
                                                              "administrador do sistema para que este lhe estabeleça as permissões "
                                                              "necessárias.")))
        return;
    std::unique_ptr<FrmUser> editor(new FrmUser);
    editor->IsNew = true;
    editor->User_ID = 0;
    runEditor(k, editor.get());
    if (editor->Cancelar)
        return;
    QString login, name, error;
    // After a confirmed run the editor's User_ID is expected to hold the id of the new account,
    // replacing the 0 set above; it is the key for both the read and the list row.
    if (!readAccount(editor->User_ID, &login, &name, &error)) {
        if (!error.isEmpty())
            ReportFailure(Admin, QStringLiteral("mnLoginNovo_Click"), error);
        return;
    }
    // This also selects the new row, which AbrirUser relies on below: it takes no id and works on
    // whatever row is current.
    addListRow(k, editor->User_ID, login, name);
    // Destroys the first editor before the question, so it is gone when AbrirUser creates a second
    // one for the same account.
    editor.reset();
    if (qv::MsgBox(QStringLiteral("Deseja especificar a que grupos este novo utilizador pertence?"), qv::Mb::YesNo | qv::Mb::Question,
                   caption(k))
        == qv::Mb::Yes)
        AbrirUser(k, 2);
}

void mnLoginPassword(Console& k)
{
    int row = -1;
    qint64 id = 0;
    // The order matters: with nothing selected the || stops before HoldsPolicy, so the policy is
    // not asked when there is no row to act on.
    if (!selected(k, &row, &id) || !HoldsPolicy(QStringLiteral("#0001"), UsersRefusal))
        return;
    // The login comes from the row's text, and this same string is shown in the dialog and later
    // passed to ChangeLoginPassword.
    const QString login = k.list().Row(row).text;
    std::unique_ptr<FrmUserPassword> dialog(new FrmUserPassword);
    dialog->FXLogin->setText(login);
    runEditor(k, dialog.get(), false);
    if (dialog->Cancelar)
        return;
    // The dialog is handed over whole, so it has to stay alive until this call returns; the
    // unique_ptr releases it afterwards.
    ChangeLoginPassword(login, *dialog);
}

// Deletes the selected login after a policy check, a guard for the system account and a
// confirmation. The list row goes only once the deletion is reported done, so a failure leaves the
// list as it was.
void mnLoginApagar(Console& k)
{
    int row = -1;
    qint64 id = 0;
    if (!selected(k, &row, &id) || !HoldsPolicy(QStringLiteral("#0001"), UsersRefusal))
        return;
    const QString login = k.list().Row(row).text;
    // The system account is turned away before the confirmation, so the user is never asked about
    // a deletion that will not be tried.
    if (login == QLatin1String("sa")) {
        qv::MsgBox(QStringLiteral("Não é possível apagar esta conta. É um utilizador de sistema."), qv::Mb::Information, caption(k));
        return;
    }
    if (qv::MsgBox(QStringLiteral("Deseja remover o utilizador ") + login
                       + QStringLiteral("?\n\r\n\rAtenção: Esta operação pode levar alguns minutos."),
                   qv::Mb::YesNo | qv::Mb::Question, caption(k))
        != qv::Mb::Yes)
        return;
    k.view().SetBusy(true);
    // Declared outside the block so the outcome survives it, while the progress display is closed
    // and destroyed before any message box appears.
    Result r;
    {
        qv::ProgressRun progress;
        progress.Start(3, QStringLiteral("Removendo definições de utilizador..."), QStringLiteral("Apagar Utilizador"), 0);
        r = Accounts::Delete(Data::SqlServer(), id, login);
        progress.Advance(1);
        progress.Advance(1);
        progress.Close();
    }
    // Busy is cleared before the result is examined, so both the failure path and the success path
    // leave the console usable.
    k.view().SetBusy(false);
    if (!r.done()) {
        ReportFailure(Admin, QStringLiteral("mnLoginApagar_Click"), r.message);
        return;
    }
    // A result that is done may still carry a message; the row is removed in either case and the
    // text is then shown as a warning, not as a failure.
    k.list().RemoveRow(row);
    if (!r.message.isEmpty())
        qv::MsgBox(r.message, qv::Mb::Exclamation, caption(k));
}

// The group counterpart of AbrirUser: same selection, same panel values (1 for properties, 2 after
// creation) and the same refresh of the two cells from the database.
void AbrirGroup(Console& k, qint32 painel)
{
    int row = -1;
    qint64 id = 0;
    if (!selected(k, &row, &id))
        return;
    k.view().TestConnection();
    std::unique_ptr<FrmGroup> editor(new FrmGroup);
    editor->Painel = painel;
    editor->IsNew = false;
    editor->Group_ID = qint32(id);
    runEditor(k, editor.get());
    if (editor->Cancelar)
        return;
    QString name, description, error;
    // Three outcomes: a row updates both cells, a failed read is reported, and a group without a
    // row changes nothing.
    if (readGroup(id, &name, &description, &error)) {
        k.list().SetCell(row, 0, name);
        k.list().SetCell(row, 1, description);
    } else if (!error.isEmpty()) {
        ReportFailure(Admin, QStringLiteral("AbrirGroup"), error);
    }
}

// Follows the steps of mnLoginNovo for a group; addListRow must run before AbrirGroup, which acts
// on the row that is current.
void mnGroupsNovo(Console& k)
{
    if (!HoldsPolicy(QStringLiteral("#0001"), QStringLiteral("Não tem permissões para criar contas de utilizadores e ou de grupos, "
                                                              "contacte o administrador do sistema para que este lhe estabeleça as "
                                                              "permissões necessárias.")))
        return;
    std::unique_ptr<FrmGroup> editor(new FrmGroup);
    editor->IsNew = true;
    editor->Group_ID = 0;
    runEditor(k, editor.get());
    if (editor->Cancelar)
        return;
    QString name, description, error;
    if (!readGroup(editor->Group_ID, &name, &description, &error)) {
        if (!error.isEmpty())
            ReportFailure(Admin, QStringLiteral("mnGroupsNovo_Click"), error);
        // Reached after a reported failure and also when the new id has no row; in both cases no
        // list row is added and no members are asked for.
        return;
    }
    addListRow(k, editor->Group_ID, name, description);
    editor.reset();
    if (qv::MsgBox(QStringLiteral("Deseja especificar que utilizadores pertencem a este grupo?"), qv::Mb::YesNo | qv::Mb::Question,
                   caption(k))
        == qv::Mb::Yes)
        AbrirGroup(k, 2);
}

// Follows mnLoginApagar, with the group name as the guard. Here a message in a successful result
// is not shown; only a result that is not done is reported.
void mnGroupsApagar(Console& k)
{
    int row = -1;
    qint64 id = 0;
    if (!selected(k, &row, &id)
        || !HoldsPolicy(QStringLiteral("#0001"), QStringLiteral("Não tem permissões para alterar contas de utilizadores e ou de grupos, "
                                                                 "contacte o administrador do sistema para que este lhe estabeleça as "
                                                                 "permissões necessárias.")))
        return;
    const QString name = k.list().Row(row).text;
    // The built-in group is recognised by its displayed name, not by its id, so this literal must
    // match the text in the list.
    if (name == QLatin1String("Administradores")) {
        qv::MsgBox(QStringLiteral("Não é possível apagar este grupo. É um grupo criado pelo sistema."), qv::Mb::Information, caption(k));
        return;
    }
    if (qv::MsgBox(QStringLiteral("Deseja remover o grupo ") + name + QLatin1Char('?'), qv::Mb::YesNo | qv::Mb::Question, caption(k))
        != qv::Mb::Yes)
        return;
    k.view().SetBusy(true);
    Result r;
    {
        qv::ProgressRun progress;
        progress.Start(3, QStringLiteral("Removendo definições de grupo..."), QStringLiteral("Apagar Grupo"), 0);
        r = Groups::Delete(Data::SqlServer(), id);
        progress.Advance(1);
        progress.Close();
    }
    // Runs after the progress object has left its scope and before the result is tested, so the
    // early return below cannot leave the console busy.
    k.view().SetBusy(false);
    if (!r.done()) {
        ReportFailure(Admin, QStringLiteral("mnGroupsApagar_Click"), r.message);
        return;
    }
    k.list().RemoveRow(row);
}

// Opens the selected policy and afterwards refreshes only column 1, its description; column 0
// keeps the text it had.
void mnPoliciesPropriedades(Console& k)
{
    int row = -1;
    qint64 id = 0;
    if (!selected(k, &row, &id))
        return;
    std::unique_ptr<FrmPoliticaS> editor(new FrmPoliticaS);
    editor->Permission_ID = qint32(id);
    runEditor(k, editor.get());
    if (editor->Cancelar)
        return;
    qv::db::RecordsetPtr rs = Reads::Policy(Data::SqlServer(), id);
    if (!rs)
        ReportFailure(Admin, QStringLiteral("mnPoliciesPropriedades_Click"), Data::SqlServer().LastErrorText());
    else if (!rs->EOF_())
        k.list().SetCell(row, 1, textOrBlank(rs->Value(QStringLiteral("descrit2"))));
}

} // namespace

// Fills the shared registries by name. The handlers and form factories are stored here and run
// only when a command or form is requested, so nothing is opened during registration.
void RegisterSecurity()
{
    using qv::console::ConsoleHandlers;
    RegisterSecurityLists();
    RegisterPicker();
    qv::outside::RegisterOutsideComponents(); // the older pick server among them
    ConsoleHandlers::Register(QStringLiteral("mnLoginNovo"), mnLoginNovo);
    // The wrapper fixes the panel argument, because a handler receives only the console;
    // mnGroupsPropriedades does the same.
    ConsoleHandlers::Register(QStringLiteral("mnLoginPropriedades"), [](Console& k) { AbrirUser(k, 1); });
    ConsoleHandlers::Register(QStringLiteral("mnLoginPassword"), mnLoginPassword);
    ConsoleHandlers::Register(QStringLiteral("mnLoginApagar"), mnLoginApagar);
    ConsoleHandlers::Register(QStringLiteral("mnGroupsNovo"), mnGroupsNovo);
    ConsoleHandlers::Register(QStringLiteral("mnGroupsPropriedades"), [](Console& k) { AbrirGroup(k, 1); });
    ConsoleHandlers::Register(QStringLiteral("mnGroupsApagar"), mnGroupsApagar);
    ConsoleHandlers::Register(QStringLiteral("mnPoliciesPropriedades"), mnPoliciesPropriedades);
    using qv::backroom::BackroomForms;
    // Each factory call builds a new window, so no state carries over from one opening to the
    // next.
    BackroomForms::Register(QStringLiteral("frmUser"), [] { return new FrmUser; });
    BackroomForms::Register(QStringLiteral("frmUserPassword"), [] { return new FrmUserPassword; });
    BackroomForms::Register(QStringLiteral("frmGroup"), [] { return new FrmGroup; });
    BackroomForms::Register(QStringLiteral("frmPoliticaS"), [] { return new FrmPoliticaS; });
    BackroomForms::Register(QStringLiteral("frmPermissoes"), [] { return new FrmPermissoes; });
}

} // namespace qv::security
