#pragma once
/** @file The desktop's session values, one set per process, kept from General.Show to the end. */
#include <QObject>
#include <QPointer>
#include <QString>

namespace qv::db {
class Connection;
}

namespace qv::workbench {

class FrmMain;

namespace modSession {
/** The user's login name (tbUsers.descrit). */
QString& CUser();
/** The scrambled password, only handed on to Login. */
QString& CPassword();
/** The settings section below "HKEY_LOCAL_MACHINE\SOFTWARE\Quorvel\". */
QString& strREGKEY();
QString& Dbase();
/** The launcher's login form: receives Terminar when the desktop ends. */
QPointer<QObject>& Caller();
/** The desktop connection (Data.SqlServer); every desktop query runs on it. */
qv::db::Connection& SqlServer();
/** The main window once its load has finished; nullptr before and after. */
QPointer<FrmMain>& MainWindow();
/** The desktop windows' report: the description alone (a blank one takes its number's words), under the
 *  application title and label; nothing for number 0. */
void ReportError(const QString& module, const QString& procedure, int number, const QString& description);
} // namespace modSession

} // namespace qv::workbench
