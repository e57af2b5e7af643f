/*
 * Builds the calls and queries that lead from a chosen row to its record, and the paths of files
 * that database values name. CallRegisto and CallNovoRegisto invoke methods by name on whatever
 * object the pool currently holds. OneRecordQuery goes through KeyCondition and KeyLiteral to
 * restrict a statement to one key. OpenHelpFile opens nothing until ProgramFile has given it a
 * path under the program folder.
 */
#include "recordopen.h"
#include "faultlog.h"
#include "prompter.h"
#include "shell.h"
#include "sqltext.h"
#include <QDir>
#include <QFileInfo>

namespace qv::finder {

bool CallRegisto(ClassPool& pool, qv::db::RecordsetPtr rs, const QString& key, QObject* tableCombo,
                 const QString& lastSql, QObject* caller)
{
    QObject* o = pool.Current();
    if (!o) {
        qv::ReportErrorText(QStringLiteral("frmPesquisar"), QStringLiteral("AbrirRegisto"),
                            QStringLiteral("Variável de objecto ou variável de bloco With não definida."));
        return false;
    }
    // Arguments are matched by position, so this order has to agree with the parameters of the
    // called method.
    QVariantList args{QVariant::fromValue(rs), QVariant(key), QVariant::fromValue(tableCombo), QVariant(lastSql),
                      QVariant::fromValue(caller)};
    const qv::ComponentError e = qv::CallByName(o, QStringLiteral("Registo"), args);
    if (e) {
        qv::ReportErrorText(QStringLiteral("frmPesquisar"), QStringLiteral("AbrirRegisto"), e.description);
        return false;
    }
    return true;
}

void CallNovoRegisto(ClassPool& pool, QObject* tableCombo, QObject* caller)
{
    QObject* o = pool.Current();
    if (!o)
        return;
    QVariantList args{QVariant::fromValue(tableCombo), QVariant(), QVariant(), QVariant::fromValue(caller)};
    qv::CallByName(o, QStringLiteral("NovoRegisto"), args); // errors ignored
}

QString KeyLiteral(const QVariant& id, const qv::db::Dialect& d)
{
    bool ok = false;
    const QString t = id.toString().trimmed();
    // Text that reads as a whole number goes out unquoted, so " 42 " gives 42; "12.5" or "A7"
    // fails the conversion and is quoted by SqlText.
    const qlonglong n = t.toLongLong(&ok);
    if (ok)
        return QString::number(n);
    return SqlText(id, d);
}

QString KeyCondition(const QString& keyField, const QVariant& id, const qv::db::Dialect& d)
{
    return keyField + QStringLiteral(" = ") + KeyLiteral(id, d);
}

QString OneRecordQuery(const QString& tableSql, const QString& keyField, const QVariant& id,
                       const qv::db::Dialect& d)
{
    return GetValid(tableSql, QStringLiteral(" WHERE ") + KeyCondition(keyField, id, d));
}

bool ProgramFileAllowed(const QString& path)
{
    return !path.isEmpty() && qv::IsPathUnder(path, qv::ProgramDir());
}

QString ProgramFile(const QString& subFolder, const QString& name)
{
    QString n = name.trimmed();
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty() || QDir::isAbsolutePath(n))
        return QString();
    const QString base = subFolder.isEmpty() ? qv::ProgramDir() : qv::ProgramDir() + QLatin1Char('/') + subFolder;
    // cleanPath resolves ".." before the check, so with no subfolder "../x.chm" lands outside the
    // program folder and gives an empty path.
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + n);
    return ProgramFileAllowed(path) ? path : QString();
}

bool OpenHelpFile(const QString& helpFile)
{
    const QString path = ProgramFile(QString(), helpFile);
    if (path.isEmpty())
        return false;
    return qv::prompter().ShellExecute(path, QStringLiteral("open"));
}

} // namespace qv::finder
