/*
 * Ties start-up, login and the statement window together. Construction registers the outside
 * components and the retry prompt before it creates the window object, so both are in place before
 * Load can run. Show passes login, then policy, and a refusal at either stops it before it touches
 * the window.
 */
#include "general.h"
#include "frmmain.h"
#include "ledgerlibrary.h"
#include "modtestconnection.h"
#include "prompter.h"
#include "outside.h"

namespace qv::ledger {

General::General(QObject* parent)
    : QObject(parent)
{
    qv::outside::RegisterOutsideComponents();
    LedgerLibrary::instance().SetRetryPrompt(&modTestConnection::AskRetry);
    m_window = new FrmMain;
}

General::~General()
{
    // A window still open stays open; one never shown goes with the object.
    if (m_window && !m_window->isVisible())
        delete m_window.data();
}

FrmMain* General::window()
{
    // QPointer turns null when the window is destroyed, so a closed window is replaced here
    // instead of reached through a dangling pointer.
    if (!m_window)
        m_window = new FrmMain;
    return m_window;
}

bool General::Login(const QString& User, const QString& Password)
{
    return LedgerLibrary::instance().Login(User, Password);
}

void General::Show()
{
    if (!Login(QString(), QString()))
        return;
    if (!LedgerLibrary::instance().HasPolicy(QStringLiteral("#2301"))) {
        qv::MsgBox(QStringLiteral("Não tem permissões para abrir este registo, contacte o administrador do sistema para "
                                  "que este lhe estabeleça as permissões necessárias."),
                   int(qv::Mb::Critical) | 4096, QStringLiteral("Sistema de Segurança"));
        return;
    }
    FrmMain* w = window();
    if (!w->loaded())
        w->Load();
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace qv::ledger
