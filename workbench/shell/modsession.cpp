/*
 * Holds the desktop's shared session state behind functions that return writable references, so an
 * assignment through one is seen by all callers. Each value is a function-local static, created at
 * first use. Caller and MainWindow are QPointers and turn null when their object is deleted.
 */
#include "modsession.h"
#include "connection.h"
#include "dataenv.h"
#include "faultlog.h"
#include "frmmain.h"

namespace qv::workbench::modSession {

QString& CUser()
{
    static QString v;
    return v;
}

QString& CPassword()
{
    static QString v;
    return v;
}

QString& strREGKEY()
{
    static QString v;
    return v;
}

QString& Dbase()
{
    static QString v;
    return v;
}

QPointer<QObject>& Caller()
{
    static QPointer<QObject> v;
    return v;
}

qv::db::Connection& SqlServer()
{
    return Data::SqlServer();
}

QPointer<FrmMain>& MainWindow()
{
    static QPointer<FrmMain> v;
    return v;
}

void ReportError(const QString& module, const QString& procedure, int number, const QString& description)
{
    if (number == 0)
        return;
    const QString words = description.trimmed().isEmpty() ? qv::ErrorNumberText(number) : description;
    qv::ReportTexts(QString(), QString(), module, procedure, words, number);
}

} // namespace qv::workbench::modSession
