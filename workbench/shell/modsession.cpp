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
    qv::ReportError(module, procedure, number, description, false, false);
}

} // namespace qv::workbench::modSession
