// The counter's start-up.
#include "startup.h"
#include "frmcounter.h"
#include "frmlogin.h"
#include "modcode.h"
#include "modencriptserial.h"
#include "prompter.h"
#include "qvvariant.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

namespace timekeeper {

namespace {

// Drives one login from the stored settings to the counter window. main tries the remembered login
// or waits on the dialog, checks the credentials and then the lawyer, stores or clears the login,
// and shows the window; giveUp and refuse are the failure exits. g_dialog marks a start-up in
// progress and turns null once the dialog is deleted, so the run that created the dialog must
// delete it on each way out, or later calls would only raise it.
QPointer<FrmLogin> g_dialog;

/** Every way the start-up is given up: Remember "0", the dialog and the window unloaded. Credentials
 *  proved by a start-up that was refused afterwards (no lawyer) do not let the next one through. */
void giveUp(FrmLogin* dialog)
{
    State().LoggedIn = false;
    DefinirValorString(kUserKey, QStringLiteral("Remember"), QStringLiteral("0"));
    delete dialog;
    FrmCounter::Unload();
}

void refuse(FrmLogin* dialog, const QString& text)
{
    // Shown while the dialog still exists, so StartUpRunning stays true until the user has
    // answered.
    qv::MsgBox(text, qv::Mb::OkOnly | qv::Mb::Critical, QStringLiteral("Login"));
    giveUp(dialog);
}

} // namespace

bool StartUpRunning()
{
    return !g_dialog.isNull();
}

void main()
{
    if (g_dialog) {
        g_dialog->raise();
        g_dialog->activateWindow();
        return;
    }
    auto* dialog = new FrmLogin();
    g_dialog = dialog;
    const QVariant remember = ObterValorString(kUserKey, QStringLiteral("Remember"));
    if (!qv::IsNull(remember) && remember.toString() != QLatin1String("0")) {
        // The constructor has already put the remembered login into the fields. If it fails, the
        // dialog opens with them filled in.
        if (!Login(dialog->FXUser->text(), dialog->FXPassword->text()))
            dialog->ShowAndWait();
    } else {
        dialog->ShowAndWait();
    }
    if (dialog->Cancelar) {
        giveUp(dialog);
        return;
    }
    const QString user = dialog->FXUser->text();
    const QString password = dialog->FXPassword->text();
    // A login typed into the dialog is first checked here; there is no second try, a refusal ends
    // the start-up.
    if (!Login(user, password)) {
        refuse(dialog, QStringLiteral("O nome de utilizador ou palavra-passe fornecidos são inválidos."));
        return;
    }
    if (!SetAdvogado(user)) {
        refuse(dialog, QStringLiteral("Não existe nenhum Advogado associado ao utilizador indicado."));
        return;
    }
    if (dialog->FXRecord->isChecked()) {
        CriarChave(kUserKey);
        DefinirValorString(kUserKey, QStringLiteral("Username"), user);
        DefinirValorString(kUserKey, QStringLiteral("Password"), modEncriptSerial::EncriptSerial(password));
        DefinirValorString(kUserKey, QStringLiteral("Remember"), QStringLiteral("1"));
    } else {
        DefinirValorString(kUserKey, QStringLiteral("Username"), QString());
        DefinirValorString(kUserKey, QStringLiteral("Password"), QString());
        DefinirValorString(kUserKey, QStringLiteral("Remember"), QStringLiteral("0"));
    }
    FrmCounter* window = FrmCounter::Load();
    window->show();
    window->raise();
    window->activateWindow();
    // Deleted last, so g_dialog is released only after the counter window is up.
    delete dialog;
}

} // namespace timekeeper
