/*
 * Collects an old and a new password, and separately applies them to a login. The dialog itself
 * changes nothing: it compares the two new entries, records the outcome in Cancelar and hides, so
 * the caller can still read the boxes. ChangeLoginPassword then takes the confirmed dialog, asks
 * the server for the change and tells the user the result. It must not be called after a cancel,
 * because it does not look at Cancelar.
 */
#include "frmuserpassword.h"
#include "dataenv.h"
#include "editorlist.h"
#include "editorrun.h"
#include "modencriptserial.h"
#include "prompter.h"
#include "securitystore.h"
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::security {

namespace {
QLineEdit* passwordBox(const char* name, QWidget* parent)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setEchoMode(QLineEdit::Password);
    t->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // every character shows as "*"
    return t;
}
} // namespace

FrmUserPassword::FrmUserPassword(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmUserPassword"));
    setWindowTitle(QStringLiteral("Alteração da Palavra-Chave"));
    // The caller owns the dialog and reads its boxes after it has gone from the screen, so closing
    // must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* top = new QVBoxLayout(this);
    auto* who = new QHBoxLayout;
    who->addWidget(new QLabel(QStringLiteral("Login:"), this));
    FXLogin = new QLabel(this);
    FXLogin->setObjectName(QStringLiteral("FXLogin"));
    who->addWidget(FXLogin, 1);
    top->addLayout(who);
    auto* frame = new QGroupBox(QStringLiteral("Definição da Palavra-Passe:"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* form = new QFormLayout(frame);
    Text1 = passwordBox("Text1", frame);
    Text2 = passwordBox("Text2", frame);
    Text3 = passwordBox("Text3", frame);
    form->addRow(QStringLiteral("Antiga Palavra-Passe:"), Text1);
    form->addRow(QStringLiteral("Nova Palavra-Passe:"), Text2);
    form->addRow(QStringLiteral("Confirmar Nova:"), Text3);
    top->addWidget(frame);
    // ButtonRow fills in Command1 and Command2 through the pointers passed, so it has to run
    // before the tab order and the connections that use them.
    top->addLayout(ButtonRow(this, QStringLiteral("&Confirmar"), &Command1, &Command2));
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, Command1);
    setTabOrder(Command1, Command2);
    connect(Command1, &QPushButton::clicked, this, &FrmUserPassword::confirm);
    connect(Command2, &QPushButton::clicked, this, [this] {
        Cancelar = true;
        hide();
    });
}

// A mismatch keeps the dialog open with the entries intact. The old password is not judged here;
// that is left to ChangeLoginPassword.
void FrmUserPassword::confirm()
{
    if (Text3->text() != Text2->text()) {
        qv::MsgBox(QStringLiteral("A nova palavra-passe e a confirmação da mesma não coincidem."), qv::Mb::Information, windowTitle());
        return;
    }
    Cancelar = false;
    hide();
}

void FrmUserPassword::closeEvent(QCloseEvent* e)
{
    // The close box cancels: the caller must not act on entries never compared.
    if (isVisible()) {
        // Ignoring the event stops the close, and hiding replaces it. When the dialog is already
        // hidden the event stays accepted, as is Qt's default, and the close goes through.
        e->ignore();
        Cancelar = true;
        hide();
    }
}

void ChangeLoginPassword(const QString& login, const FrmUserPassword& dialog)
{
    const QString title = dialog.windowTitle();
    switch (Accounts::ChangePassword(Data::SqlServer(), login, dialog.Text1->text(), dialog.Text2->text())) {
    case Accounts::Password::Changed:
        qv::MsgBox(Msg::PasswordChanged, qv::Mb::Information, title);
        // Components are signed in with CurrentPassword, as in FrmUser::pickContact, so it must
        // follow the change or later sign-ins would use the old one. It is kept in the form
        // EncriptSerial produces, not as typed.
        if (login == CurrentUser())
            SetCurrentPassword(modEncriptSerial::EncriptSerial(dialog.Text2->text()));
        return;
    case Accounts::Password::Empty: // no login is left with an empty password
        qv::MsgBox(Msg::PasswordEmpty, qv::Mb::Information, title);
        return;
    case Accounts::Password::WrongOld:
        qv::MsgBox(Msg::WrongOldPassword, qv::Mb::Critical, title);
        return;
    case Accounts::Password::Failed:
        qv::MsgBox(Msg::PasswordFailed, qv::Mb::Critical, title);
        return;
    }
}

} // namespace qv::security
