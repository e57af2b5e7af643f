// QvLauncher.General.
#include "general.h"
#include "frmlogin.h"
#include "launchersettings.h"
#include "modgeneral.h"
#include "components.h"
#include "faultlog.h"
#include "prompter.h"
#include "shell.h"
#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace launcher {

// Carries out the calls other programs make on the launcher: a stand-alone login prompt, the
// normal start, the answers of the version check and the reply to the upgrade notice. The two
// alert methods share the VersionCheck state, where the first answer wins and later ones are
// ignored. NovaVersao_Alert hands the popup this object and a procedure code, and RetornoQVNotify
// acts on that same code by starting the installation and ending the launcher. Status separately
// reports which launcher window is visible.
General::General(QObject* parent) : QObject(parent) {}

// Blocks the caller in a nested event loop until the form is hidden or destroyed, while the rest
// of the application keeps handling events. A non-empty tmpUsername counts as success; otherwise
// both arguments are overwritten with null strings and the result is false.
bool General::MakeLogin(QVariant& Username, QVariant& Password)
{
    bool result = false;
    // A form of its own: a running session's login form is never touched, and closing this one
    // returns here instead of ending the process.
    QPointer<FrmLogin> form = new FrmLogin(true);
    form->show();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(20);
    // Polls every 20 ms, covering both a hidden form and one already deleted, when the QPointer
    // turns null. The form must be shown before the loop runs, or the first tick would end it at
    // once.
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!form || !form->isVisible())
            loop.quit();
    });
    tick.start();
    loop.exec();
    if (form && !form->tmpUsername.isEmpty()) {
        Username = form->tmpUsername;
        Password = form->tmpPassword;
        result = true;
    } else {
        Username = QString();
        Password = QString();
    }
    // The credentials are copied out before this. If the form has already gone, the pointer is
    // null and delete does nothing.
    delete form.data();
    return result;
}

void General::Start()
{
    qv::KillProcessesByName(QStringLiteral("Upgrade.exe"));
    MainStart();
}

void General::RunEntry(QString& Str)
{
    Q_UNUSED(Str);
}

// Sets answered before doing anything else, so a repeated or contrary answer returns early. An
// earlier popup is released with deleteLater, which waits for the event loop instead of destroying
// it in mid-call. If no popup can be created, the login form still gets its text.
void General::NovaVersao_Alert()
{
    VersionCheckState& vc = VersionCheck();
    if (vc.answered)
        return;
    vc.answered = true;
    qv::ComponentError err;
    QObject* popup = qv::Components::CreateObject(QStringLiteral("QvNotify.General"), &err);
    if (popup) {
        if (vc.popup)
            vc.popup->deleteLater();
        vc.popup = popup;
        // The code text here must equal the one RetornoQVNotify compares, otherwise that method
        // returns without installing.
        QVariantList args = {0, kAppTitle,
                             QStringLiteral("Tem uma nova versão deste software disponível para download. Clique aqui "
                                            "para iniciar o processo de instalação."),
                             QVariant::fromValue<QObject*>(this), QStringLiteral("QvInsureUpgrade"), true};
        qv::CallByName(popup, QStringLiteral("Show"), args);
    }
    if (FrmLogin* f = FrmLogin::Loaded(); f && f->isVisible())
        f->ShowVersionAnswer(QStringLiteral("Nova versão disponível para download!"));
    qv::KillProcessesByName(QStringLiteral("Upgrade.exe"));
}

void General::NotNovaVersao_Alert()
{
    VersionCheckState& vc = VersionCheck();
    if (vc.answered)
        return;
    vc.answered = true;
    if (FrmLogin* f = FrmLogin::Loaded())
        f->ShowVersionAnswer(QStringLiteral("Não existem novas versões deste software."));
    qv::KillProcessesByName(QStringLiteral("Upgrade.exe"));
}

// Ignores other procedure codes. The database version is read first, since the installer is given
// it; if that fails, the user is told and the launcher keeps running with its windows untouched.
void General::RetornoQVNotify(qint16& Retorno, QString& ProcedureCode)
{
    Q_UNUSED(Retorno);
    if (ProcedureCode != QLatin1String("QvInsureUpgrade"))
        return;
    bool ok = false;
    int version = ReadDatabaseVersion(AppConnString(15), &ok);
    if (!ok) {
        qv::MsgBox(QStringLiteral("Não é possível instalar a nova versão porque não foi possível comunicar com o servidor "
                                  "de dados para verificar se a versão deste é compatível com o novo upgrade."),
                   qv::Mb::Critical, QStringLiteral("Upgrades"));
        return;
    }
    QObject* checker = qv::Components::CreateObject(QStringLiteral("QvUpgrade.General"));
    if (checker) {
        QVariantList args = {version};
        qv::CallByName(checker, QStringLiteral("Install"), args);
        delete checker;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    EndLauncher();
}

// Matches on objectName, so renaming a form's objectName, such as the one set in the wizard's
// constructor, hides it from this list. If two listed windows are visible, the first one Qt
// returns is reported.
QString Status::ShownWindow()
{
    static const QStringList names = {QStringLiteral("frmLogin"), QStringLiteral("frmInstallDemo"),
                                      QStringLiteral("frmStartUP"), QStringLiteral("frmDefinicoes")};
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && names.contains(w->objectName()))
            return w->objectName();
    }
    return QString();
}

} // namespace launcher
