/*
 * Edits one user account, either new or saved, and IsNew decides the path in load, password and
 * save. The caller sets IsNew, User_ID and Painel before load runs. The contact, the disabled mark
 * and the group rows are held in the window until save writes them, but a password change on a
 * saved account takes effect at once. The contact is chosen and opened through components created
 * by name, and an opened contact record reports back through RemoteKey. The primary group is
 * marked by row icon 2, and the other groups have icon 1.
 */
#include "frmuser.h"
#include "modcontrols.h"
#include "settingskey.h"
#include "components.h"
#include "dataenv.h"
#include "editorlist.h"
#include "editorrun.h"
#include "frmuserpassword.h"
#include "modregistry.h"
#include "prompter.h"
#include "qvvariant.h"
#include "securitypicker.h"
#include "securitystore.h"
#include "values.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace qv::security {

namespace {
const QString Module = QStringLiteral("frmUser");
// Shared by password and save, which both ask for policy "#0001".
const QString RightsRefusal = QStringLiteral("Não tem permissões para alterar as contas de utilizadores, contacte o administrador do "
                                             "sistema para que este lhe estabeleça as permissões necessárias.");
// The settings key under which save looks up the database name for a new account.
const QString MainKey = qv::SettingsKey({qv::MainSettingsSection});

/** The contact's name, "(nome não definido)" when Null; nullopt when there is no such contact. */
std::optional<QString> contactName(qint64 id, bool* ok)
{
    return Reads::ContactName(Data::SqlServer(), id, ok);
}
} // namespace

// The suffix is for display only. The plain name is kept as the row's tag, and the text is always
// rebuilt from it, so the suffix cannot pile up: tag "Vendas" gives "Vendas" or "Vendas
// (primário)".
QString GroupRowText(const QString& tag, bool primary)
{
    return primary ? tag + QStringLiteral(" (primário)") : tag;
}

FrmUser::FrmUser(QWidget* parent)
    : EditorWindow(QStringLiteral("frmUser"), QStringLiteral("Utilizador"), QStyle::SP_FileIcon,
                   {QStringLiteral("Geral"), QStringLiteral("Membro de ...")})
{
    if (parent)
        setParent(parent, Qt::Window);
    auto* general = new QVBoxLayout(Frame1);
    auto* form = new QFormLayout;
    FXLogin = new QLineEdit(Frame1);
    FXLogin->setObjectName(QStringLiteral("FXLogin"));
    FXCode = new QLineEdit(Frame1);
    FXCode->setObjectName(QStringLiteral("FXCode"));
    FXCode->setReadOnly(true);
    FXNome = new QLabel(Frame1);
    FXNome->setObjectName(QStringLiteral("FXNome"));
    // Gives the label an object name as well as a parent; the layouts below only place it.
    auto label = [](const char* name, const QString& text, QWidget* frame) {
        auto* l = new QLabel(text, frame);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    form->addRow(label("Label5", QStringLiteral("Login (Username):"), Frame1), FXLogin);
    form->addRow(label("Label6", QStringLiteral("Código Sistema:"), Frame1), FXCode);
    form->addRow(QString(), label("Label3", QStringLiteral("(Este código é definido pelo sistema automáticamente)"), Frame1));
    form->addRow(label("Label2", QStringLiteral("Contacto (Nome):"), Frame1), FXNome);
    general->addLayout(form);
    Check1 = new QCheckBox(QStringLiteral("Conta desactivada."), Frame1);
    Check1->setObjectName(QStringLiteral("Check1"));
    general->addWidget(Check1);
    // The first string of each pair is the key that toolbar1 compares, so the two must change
    // together.
    Toolbar1 = NewToolbar(Frame1, QStringLiteral("Toolbar1"),
                          {{QStringLiteral("Password"), QStringLiteral("Alterar Palavra-Passe")},
                           {QStringLiteral("Registar"), QStringLiteral("Associar Login")},
                           {QStringLiteral("Contacto"), QStringLiteral("Abrir Contacto")}},
                          [this](const QString& key) { toolbar1(key); });
    general->addWidget(Toolbar1);
    auto* groups = new QVBoxLayout(Frame2);
    groups->addWidget(label("Label1", QStringLiteral("Este utilizador pertence aos seguinte grupos:"), Frame2));
    Toolbar2 = NewToolbar(Frame2, QStringLiteral("Toolbar2"),
                          {{QStringLiteral("Adicionar"), QStringLiteral("Adicionar Grupo")},
                           {QStringLiteral("Remover"), QStringLiteral("Remover Grupo")},
                           {QStringLiteral("Primario"), QStringLiteral("Def. Primário")}},
                          [this](const QString& key) { toolbar2(key); });
    groups->addWidget(Toolbar2);
    ListView1 = NewList(Frame2, QStringLiteral("Grupos"));
    groups->addWidget(ListView1);
}

// Prepares the window for the account chosen by the caller. A new account gets blank fields and
// returns early without a read; a saved one is read by User_ID, then its groups, and last the
// requested tab is selected.
void FrmUser::load()
{
    if (IsNew) {
        setWindowTitle(QStringLiteral("Novo Utilizador"));
        FXNome->clear();
        FXLogin->clear();
        FXLogin->setReadOnly(false);
        modControls::SetButtonFace(FXLogin, false);
        FXCode->clear();
        modControls::SetButtonFace(FXCode, false);
        // Empty means that no contact was chosen and makes save pass a null contact. A saved
        // account without a contact holds "0" instead, and openContact treats both as none.
        m_contact.clear();
        // Index 1 is the groups tab. Group links are written only by the update of a saved
        // account, so a new one has no use for it.
        TabStrip1->removeTab(1);
        return;
    }
    qv::db::RecordsetPtr rs = Reads::Account(Data::SqlServer(), User_ID);
    if (!rs) {
        ReportFailure(Module, QStringLiteral("Form_Load"), Data::SqlServer().LastErrorText());
        return;
    }
    if (!rs->EOF_()) {
        const QString name = qv::TextOrEmpty(rs->Value(QStringLiteral("nome_union")));
        FXNome->setText(name);
        FXLogin->setText(qv::TextOrEmpty(rs->Value(QStringLiteral("descrit"))));
        FXCode->setText(qv::TextOrEmpty(rs->Value(QStringLiteral("code"))));
        const QVariant contact = rs->Value(QStringLiteral("contacto_id"));
        m_contact = qv::IsEmptyOrNull(contact) ? QStringLiteral("0") : contact.toString();
        // Only the value 1 ticks the box; a Null converts to 0 and leaves it clear.
        Check1->setChecked(rs->Value(QStringLiteral("disabled")).toInt() == 1);
        // The login is fixed once the account exists: save does not pass it to Accounts::Update,
        // so an edit here would be lost.
        FXLogin->setReadOnly(true);
        modControls::SetButtonFace(FXLogin, !qv::IsEmptyOrNull(rs->Value(QStringLiteral("descrit"))));
        modControls::SetButtonFace(FXCode, !FXCode->text().isEmpty());
        // Login "login1" with contact name "Nome" gives "Utilizador: login1 (Nome)"; with an empty
        // name the brackets are left out.
        setWindowTitle(QStringLiteral("Utilizador: ") + FXLogin->text()
                       + (name.isEmpty() ? QString() : QStringLiteral(" (") + name + QLatin1Char(')')));
    }
    Fill_Groups();
    // Painel counts from 1 and the tab bar from 0. The default 1 leaves the first tab in place,
    // and any other value opens the groups tab.
    if (Painel != 1)
        TabStrip1->setCurrentIndex(1);
}

// Reads the links from the database again, so group changes not yet saved are lost when this is
// called.
void FrmUser::Fill_Groups()
{
    ListView1->clear();
    qv::db::RecordsetPtr rs = Reads::AccountGroups(Data::SqlServer(), User_ID);
    if (!rs) {
        ReportFailure(Module, QStringLiteral("Fill_Groups"), Data::SqlServer().LastErrorText());
        return;
    }
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QString name = qv::TextOrEmpty(rs->Value(QStringLiteral("descrit")));
        // A group without a name gets a single space as its tag; toolbar2 applies the same rule to
        // the rows it adds.
        const QString tag = name.isEmpty() ? QStringLiteral(" ") : name;
        const bool primary = rs->Value(QStringLiteral("predef")).toInt() != 0;
        // The key is "#" and the group id, so group 12 becomes "#12". toolbar2 must build it the
        // same way, or its search for duplicates would miss these rows.
        AddRow(ListView1, QLatin1Char('#') + rs->Value(QStringLiteral("group_id")).toString(), GroupRowText(tag, primary),
               primary ? 2 : 1, tag);
    }
}

void FrmUser::toolbar1(const QString& key)
{
    if (key == QLatin1String("Password"))
        password();
    else if (key == QLatin1String("Registar"))
        pickContact();
    else if (key == QLatin1String("Contacto"))
        openContact();
}

// Asks for a password and either keeps it for later or applies it straight away, depending on
// IsNew.
void FrmUser::password()
{
    // For a new account nothing is written here, so the policy is not asked for yet; save asks for
    // it before creating the account.
    if (!IsNew && !HoldsPolicy(QStringLiteral("#0001"), RightsRefusal))
        return;
    // The dialog hides instead of deleting itself, so its boxes can still be read after the wait,
    // and the unique_ptr deletes it on each way out.
    std::unique_ptr<FrmUserPassword> dialog(new FrmUserPassword);
    dialog->FXLogin->setText(FXLogin->text());
    // The dialog has no parent, so this window is disabled through the callback's flag while the
    // dialog is open, then enabled and raised again.
    RunWaited(dialog.get(), [this](bool on) {
        setEnabled(on);
        if (on)
            raise();
    });
    if (dialog->Cancelar)
        return;
    // The old password box is ignored here, since there is no login yet. The new entry waits in
    // m_newPassword until save creates the account.
    if (IsNew) {
        m_newPassword = dialog->Text2->text();
        return;
    }
    // This changes the server's password now; cancelling the editor afterwards does not undo it.
    ChangeLoginPassword(FXLogin->text(), *dialog);
}

// Lets the user search for a contact and links it in the window only; the link reaches the
// database with save.
void FrmUser::pickContact()
{
    qv::ComponentError err;
    std::unique_ptr<QObject> server(qv::Components::CreateObject(QStringLiteral("QvSearchServer.General"), &err));
    if (!server) {
        ReportFailure(Module, QStringLiteral("Toolbar1_ButtonClick"), err.description);
        return;
    }
    QVariantList login{CurrentUser(), CurrentPassword()};
    qv::CallByName(server.get(), QStringLiteral("Login"), login);
    // The arguments are positional and match the seven parameters of
    // SearchServerStandIn::Pesquisar: the search key, Open, and five more.
    QVariantList args{QStringLiteral("CCC01"), false, QVariant(), QVariant(), QVariant(), QVariant(), false};
    QVariant picked;
    if (const qv::ComponentError e = qv::CallByName(server.get(), QStringLiteral("Pesquisar"), args, &picked); e) {
        ReportFailure(Module, QStringLiteral("Toolbar1_ButtonClick"), e.description);
        return;
    }
    // An empty result or one that is not a number converts to 0, which means nothing was picked,
    // and the present contact stays.
    const qint64 id = picked.toLongLong();
    if (id == 0)
        return;
    bool ok = true;
    // m_contact changes only once the name has been found, so the id and the name shown stay
    // together. An id without a contact changes nothing, and a failed read is told apart by ok.
    if (const std::optional<QString> name = contactName(id, &ok)) {
        m_contact = QString::number(id);
        FXNome->setText(*name);
    } else if (!ok) {
        ReportFailure(Module, QStringLiteral("Toolbar1_ButtonClick"), Data::SqlServer().LastErrorText());
    }
}

void FrmUser::openContact()
{
    if (m_contact.isEmpty() || m_contact == QLatin1String("0")) {
        qv::MsgBox(QStringLiteral("Não é possível abrir porque este utilizador ainda não foi associado a nenhum contacto."),
                   qv::Mb::Information, windowTitle());
        return;
    }
    qv::ComponentError err;
    // Held by a plain pointer because the record must outlive this method. It becomes a child of
    // this window at the end, which deletes it with the window if it still exists then.
    QObject* record = qv::Components::CreateObject(QStringLiteral("QvContacts.General"), &err);
    if (!record) {
        ReportFailure(Module, QStringLiteral("Toolbar1_ButtonClick"), err.description);
        return;
    }
    QVariantList login{CurrentUser(), CurrentPassword()};
    qv::CallByName(record, QStringLiteral("Login"), login);
    qv::db::RecordsetPtr rs = Reads::Contact(Data::SqlServer(), m_contact.toLongLong());
    if (rs && !rs->EOF_()) {
        // The last argument is this window, the object on which the record calls RemoteKey. The
        // explicit QObject* type stores it as a plain object pointer, not as a FrmUser pointer.
        QVariantList args{QVariant::fromValue(rs), m_contact, QString(), QString(), QVariant::fromValue<QObject*>(this)};
        if (const qv::ComponentError e = qv::CallByName(record, QStringLiteral("Registo"), args); e)
            ReportFailure(Module, QStringLiteral("Toolbar1_ButtonClick"), e.description);
    }
    // The record's window lives on by itself and calls RemoteKey when it closes.
    record->setParent(this);
}

// Reads the name again because the contact may have been edited in its own window. m_contact is
// left as it is, and an ID that converts to 0 is ignored.
void FrmUser::RemoteKey(const QVariant& ID, const QVariant&)
{
    const qint64 id = ID.toLongLong();
    if (id == 0)
        return;
    bool ok = true;
    if (const std::optional<QString> name = contactName(id, &ok)) {
        FXNome->setText(*name);
        raise();
        activateWindow();
    } else if (!ok) {
        ReportFailure(Module, QStringLiteral("RemoteKey"), Data::SqlServer().LastErrorText());
    }
}

// Visits every row, so the old primary loses its mark in the same pass that marks the new one. The
// item must be a top-level row of this list; with any other pointer no row would be left as
// primary.
void FrmUser::setPrimary(QTreeWidgetItem* item)
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = ListView1->topLevelItem(i);
        SetRowIcon(it, it == item ? 2 : 1);
        it->setText(0, GroupRowText(RowTag(it), it == item));
    }
}

void FrmUser::toolbar2(const QString& key)
{
    if (key == QLatin1String("Adicionar")) {
        QString error;
        const QStringList picked = PickCodes(false, &error);
        if (!error.isEmpty()) {
            ReportFailure(Module, QStringLiteral("Toolbar2_ButtonClick"), error);
            return;
        }
        Busy busy;
        // The first group put into an empty list becomes the primary one. The flag is cleared only
        // after a row is added, so skipped entries do not use it up: if A is unknown and B and C
        // exist, B gets icon 2 and C gets icon 1.
        bool first = ListView1->topLevelItemCount() == 0;
        for (const QString& entry : picked) {
            // As in the policy window, the first character of a picked entry is not part of the
            // code.
            qv::db::RecordsetPtr rs = Reads::GroupByCode(Data::SqlServer(), entry.mid(1));
            if (!rs) {
                ReportFailure(Module, QStringLiteral("Toolbar2_ButtonClick"), Data::SqlServer().LastErrorText());
                return;
            }
            if (rs->EOF_())
                continue;
            const QString k = QLatin1Char('#') + rs->Value(QStringLiteral("group_id")).toString();
            if (FindRow(ListView1, k))
                continue;
            const QString name = qv::TextOrEmpty(rs->Value(QStringLiteral("descrit")));
            const QString tag = name.isEmpty() ? QStringLiteral(" ") : name;
            AddRow(ListView1, k, GroupRowText(tag, first), first ? 2 : 1, tag);
            first = false;
        }
    } else if (key == QLatin1String("Remover")) {
        QTreeWidgetItem* item = ListView1->currentItem();
        if (ListView1->topLevelItemCount() == 0 || !item)
            return;
        // Must be read before the delete, after which the item no longer exists.
        const bool wasPrimary = RowIcon(item) == 2;
        delete item;
        // A list with rows keeps a primary group: with A, B (primary) and C, removing B makes A
        // primary. Removing the last row leaves none, and the next group added takes the mark.
        if (wasPrimary && ListView1->topLevelItemCount() > 0)
            setPrimary(ListView1->topLevelItem(0));
    } else if (key == QLatin1String("Primario")) {
        if (QTreeWidgetItem* item = ListView1->currentItem(); item && ListView1->topLevelItemCount() > 0)
            setPrimary(item);
    }
}

// Creates or updates the account, then lets Finish deal with the outcome. The policy is checked
// first, for new and saved accounts alike.
void FrmUser::save()
{
    if (!HoldsPolicy(QStringLiteral("#0001"), RightsRefusal))
        return;
    Result r;
    {
        Busy busy;
        if (IsNew) {
            // A login made only of spaces counts as empty and is refused before the settings or
            // the database are used.
            if (FXLogin->text().trimmed().isEmpty()) {
                r = qv::Outcome::Refuse(Msg::LoginEmpty);
            } else {
                const QVariant db = modRegistry::ObterValorString(MainKey, QStringLiteral("dtInitialCatalog"));
                const QString database = qv::TextOrEmpty(db);
                // A new account without a contact passes a null value, not the number 0.
                const QVariant contact = m_contact.isEmpty() ? QVariant() : QVariant(m_contact.toLongLong());
                r = Accounts::Create(Data::SqlServer(), FXLogin->text(), m_newPassword, contact, Check1->isChecked(), database);
                // The code is assigned during creation, so the field can only be filled from the
                // result.
                if (!r.code.isEmpty())
                    FXCode->setText(r.code);
            }
        } else {
            // Sends the whole set of group rows as it stands in the list. Login and password are
            // not part of an update.
            r = Accounts::Update(Data::SqlServer(), User_ID, m_contact.toLongLong(), Check1->isChecked(), LinksOf(ListView1));
        }
    }
    // Must come before Finish, which can hide the window; the caller then reads User_ID to learn
    // which account was created.
    if (IsNew && r.done()) {
        User_ID = qint32(r.id);
        FXLogin->setText(FXLogin->text().trimmed());
    }
    // Only the refusal for an empty login sends the user back to that field; other failures leave
    // the focus alone.
    if (!Finish(r, Msg::NoMoreUsers) && r.message == Msg::LoginEmpty)
        FXLogin->setFocus();
}

} // namespace qv::security
