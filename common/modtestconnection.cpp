/*
 * Brings a lost database connection back from stored login values. TestConnection does it on
 * request, and the guard set by InstallReconnectGuard does it before a command; both join the
 * values with BuildConnectionString and take State() == 1 as the sign of success. TestConnection
 * keeps the string in the caller's variable, while the guard reads the store afresh on each
 * attempt.
 */
#include "modtestconnection.h"
#include "frmsqlserver.h"
#include "moderrors.h"
#include "modlogin.h"
#include "modregistry.h"
#include "qvvariant.h"
#include <QApplication>
#include <QPointer>
#include <QPushButton>

namespace modTestConnection {

namespace {

using SectionValues = modLogin::LoginValues;

/** Reads the five values in their order (the shared login routine). */
bool readValues(const QString& keyPath, SectionValues* out,
                const std::function<void(const QString&, const QString&)>& onValue = {})
{
    return modLogin::ReadLoginValues(keyPath, out, onValue);
}

void repaint(QWidget* w)
{
    // The pointer is null when there is no calling form or when it has been destroyed meanwhile.
    if (w)
        w->repaint();
}

} // namespace

QString QuoteConnectionValue(const QString& value)
{
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('\''))
        && !value.contains(QLatin1Char('"')) && !value.startsWith(QLatin1Char(' '))
        && !value.endsWith(QLatin1Char(' '));
    if (plain)
        return value;
    // Inner quotes are doubled so that they do not end the value: a"b is written as "a""b", and
    // a;b as "a;b".
    return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString BuildConnectionString(const QString& securityInfo, const QString& user, const QString& plainPassword,
                              const QString& initialCatalog, const QString& dataSource, int connectTimeout)
{
    return QStringLiteral("Provider=SQLOLEDB.1")
        + QStringLiteral(";Persist Security Info=") + QuoteConnectionValue(securityInfo)
        + QStringLiteral(";User ID=") + QuoteConnectionValue(user)
        + QStringLiteral(";Password=") + QuoteConnectionValue(plainPassword)
        + QStringLiteral(";Initial Catalog=") + QuoteConnectionValue(initialCatalog)
        + QStringLiteral(";Data Source=") + QuoteConnectionValue(dataSource)
        + QStringLiteral(";Connect Timeout=") + QString::number(connectTimeout);
}

bool Reconnect(qv::db::Connection& c, const QString& section, QString& connString)
{
    // A string that is already filled is used as it is, without reading the store again.
    if (connString.isEmpty()) {
        SectionValues v;
        if (!readValues(SectionKey(section), &v))
            return false; // the connection is not touched
        if (c.State() != 0)
            c.Close();
        connString = BuildConnectionString(v.securityInfo, v.user, v.password, v.catalog, v.dataSource);
    }
    c.Open(connString);
    return c.State() == 1;
}

bool TestConnection(qv::db::Connection& c, const QString& section, QWidget* caller, QString& connString, bool retry)
{
    // The form may be destroyed while events are processed below; the guarded pointer then turns
    // null and the final setEnabled is skipped.
    QPointer<QWidget> callerForm(caller);
    if (callerForm)
        callerForm->setEnabled(false);
    // A closed connection gets one silent attempt before any dialog. Its result is not needed here
    // because the state is read next.
    if (c.State() == 0)
        Reconnect(c, section, connString);

    const bool probeOk = c.State() == 1 && c.Probe();
    repaint(callerForm);

    bool result = false;
    // The state is read again because the probe itself may have found the connection broken.
    if (probeOk && c.State() == 1 && c.Errors().isEmpty()) {
        result = true;
    } else {
        c.ClearErrors();
        QPointer<frmSQLServer> dialog = new frmSQLServer();
        // Closing must not delete the dialog, since the loop shows it again; the delete at the end
        // disposes of it.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->Command1->setEnabled(false);
        dialog->show();
        dialog->repaint();
        // Lets the dialog be drawn before Reconnect holds up this thread.
        QApplication::processEvents();
        if (!retry) {
            result = Reconnect(c, section, connString);
            if (dialog)
                dialog->hide();
        } else {
            // Success is the only way out of this loop.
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
                // The dialog may be gone after the wait, so the pointer is checked again before
                // use.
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

void InstallReconnectGuard(qv::db::Connection& c, const QString& keyPath,
                           std::function<void(const QString&, const QString&)> onValue)
{
    c.SetBeforeCommand([keyPath, onValue](qv::db::Connection& conn) {
        // The probe may issue a command that calls this guard again; the flag lets that one
        // straight through. Being static, it is shared by the guards of all connections.
        static bool probing = false;
        if (probing)
            return;
        probing = true;
        // The state comes first so that a closed connection is not probed.
        const bool healthy = conn.State() == 1 && conn.Errors().isEmpty() && conn.Probe();
        probing = false;
        if (healthy)
            return;
        conn.ClearErrors();
        // Each round reads the values again, so a setting corrected while the dialog was up is
        // used next.
        for (;;) {
            if (conn.State() != 0)
                conn.Close();
            SectionValues v;
            if (!readValues(keyPath, &v, onValue))
                return; // the command goes ahead and fails in its caller
            conn.Open(BuildConnectionString(v.securityInfo, v.user, v.password, v.catalog, v.dataSource));
            if (conn.State() == 1)
                return;
            QPointer<frmSQLServer> dialog = new frmSQLServer();
            dialog->show();
            dialog->WaitHidden();
            // Read before the delete; a dialog that no longer exists counts as giving up.
            const bool again = dialog && dialog->TryAgain;
            delete dialog.data();
            if (!again)
                return;
        }
    });
}

} // namespace modTestConnection
