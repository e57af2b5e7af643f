/*
 * Checks a database connection and, when it does not answer, reconnects it while a dialog is on
 * screen. TestConnection runs its own retry loop; the reconnect guard instead receives AskRetry as
 * its prompt and so leaves the looping to its owner.
 */
#include "modtestconnection.h"
#include "frmsqlserver.h"
#include "moderrors.h"
#include <QApplication>
#include <QPointer>
#include <QPushButton>

namespace modTestConnection {

namespace {

void repaint(QWidget* w)
{
    if (w)
        w->repaint();
}

} // namespace

bool TestConnection(qv::db::Connection& c, const QString& section, QWidget* caller, QString& connString, bool retry)
{
    // Events run while the dialog is up, so the caller may be destroyed meanwhile; the QPointer
    // then turns null and the later uses are skipped.
    QPointer<QWidget> callerForm(caller);
    if (callerForm)
        callerForm->setEnabled(false);
    if (c.State() == 0)
        Reconnect(c, section, connString);

    const bool probeOk = c.State() == 1 && c.Probe();
    repaint(callerForm);

    bool result = false;
    // Errors still listed on the connection count as failure even when the probe succeeded.
    if (probeOk && c.State() == 1 && c.Errors().isEmpty()) {
        result = true;
    } else {
        c.ClearErrors();
        QPointer<frmSQLServer> dialog = new frmSQLServer();
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->Command1->setEnabled(false);
        dialog->show();
        dialog->repaint();
        // Lets the dialog be drawn before Reconnect occupies this thread.
        QApplication::processEvents();
        if (!retry) {
            result = Reconnect(c, section, connString);
            if (dialog)
                dialog->hide();
        } else {
            for (;;) {
                if (Reconnect(c, section, connString)) {
                    result = true;
                    break;
                }
                if (!dialog) // destroyed from outside: a new one for the next attempt
                    dialog = new frmSQLServer();
                repaint(callerForm);
                dialog->Command1->setEnabled(true);
                if (!dialog->isVisible()) {
                    dialog->show();
                    dialog->repaint();
                }
                // However the dialog came to be hidden, the loop tries again: TryAgain is not
                // consulted here, unlike in AskRetry.
                dialog->WaitHidden();
                if (!dialog)
                    dialog = new frmSQLServer();
                dialog->show();
                dialog->repaint();
                dialog->Command1->setEnabled(false);
                QApplication::processEvents();
            }
        }
        delete dialog.data();
    }
    if (callerForm)
        callerForm->setEnabled(true);
    return result;
}

bool AskRetry()
{
    QPointer<frmSQLServer> dialog = new frmSQLServer();
    dialog->show();
    dialog->WaitHidden();
    // A dialog destroyed while waiting counts as no. TryAgain must be read before the delete
    // below.
    const bool again = dialog && dialog->TryAgain;
    delete dialog.data();
    return again;
}

void InstallReconnectGuard(qv::db::Connection& c, const QString& keyPath,
                           std::function<void(const QString&, const QString&)> onValue)
{
    InstallReconnectGuard(c, keyPath, std::move(onValue), &AskRetry);
}

} // namespace modTestConnection
