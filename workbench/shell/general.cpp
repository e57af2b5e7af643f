/*
 * Starts a desktop session: it opens the shared connection with the caller's string and, once that
 * is open, stores the login details in modSession and shows the loading window. On failure it
 * reports and leaves the stored session values as they were.
 */
#include "general.h"
#include "faultlog.h"
#include "connection.h"
#include "frmloading.h"
#include "frmmain.h"
#include "modsession.h"
#include "prompter.h"
#include "outside.h"

namespace qv::workbench {

General::General(QObject* parent)
    : QObject(parent)
{
    qv::outside::RegisterOutsideComponents();
}

void General::Show(QString& ConnString, QString& Dbase, QString& CUser, QString& CPassword, QObject* Caller,
                   QString& strREGKEY)
{
    auto& c = modSession::SqlServer();
    if (c.State() == 1)
        c.Close();
    if (!c.Open(ConnString)) {
        const QString error = c.LastErrorText();
        // A failed Open without error text falls through to the state check below, which shows the
        // general message.
        if (!error.isEmpty()) {
            qv::ReportError(QStringLiteral("General"), QStringLiteral("Show"), 1, error, false, false);
            return;
        }
    }
    if (c.State() != 1) {
        qv::MsgBox(QStringLiteral("Erro: não foi possível ligar à base de dados. (DESKTOP)"), qv::Mb::Information);
        return;
    }
    modSession::Dbase() = Dbase;
    modSession::CUser() = CUser;
    modSession::CPassword() = CPassword;
    m_loading = new FrmLoading;
    modSession::Caller() = Caller;
    modSession::strREGKEY() = strREGKEY;
    m_loading->show();
    // Paints the window at once instead of waiting for the event loop.
    m_loading->repaint();
}

QObject* OwnerForm::GetForm()
{
    return modSession::MainWindow().data();
}

} // namespace qv::workbench
