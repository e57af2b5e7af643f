#include "campaignrules.h"
#include "protectedpassword.h"
#include "shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

namespace emails {

SendingWindow::SendingWindow(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

void SendingWindow::startRun()
{
    m_start = m_clock();
}

void SendingWindow::tick()
{
    const QDateTime now = m_clock();
    if (!m_start.isValid() || m_start.secsTo(now) >= 60) {
        m_start = now;
        m_count = 0;
    }
}

QString SqlSyntaxMessage(const QString& command)
{
    return QStringLiteral("Erro a executar o comando SQL. Verifique sintaxe.") + QStringLiteral("\n\r\n\r") + command;
}

namespace {

/** The text with comments blanked out and string literals and quoted names kept whole; false when a
 *  quote or comment is left open. */
bool stripComments(const QString& sql, QString* out)
{
    out->clear();
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? u']' : c;
            int j = i + 1;
            for (; j < sql.size(); ++j) {
                if (sql.at(j) == close) {
                    if (close != u']' && j + 1 < sql.size() && sql.at(j + 1) == close) {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            if (j >= sql.size())
                return false;
            *out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == u'-' && i + 1 < sql.size() && sql.at(i + 1) == u'-') {
            while (i < sql.size() && sql.at(i) != u'\n')
                ++i;
            *out += u' ';
        } else if (c == u'/' && i + 1 < sql.size() && sql.at(i + 1) == u'*') {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                return false;
            i = end + 1;
            *out += u' ';
        } else {
            *out += c;
        }
    }
    return true;
}

} // namespace

bool IsSingleSelect(const QString& sql)
{
    QString text;
    if (!stripComments(sql, &text))
        return false;
    text = text.trimmed();
    while (text.endsWith(u';'))
        text = text.chopped(1).trimmed();
    // A ";" left outside quotes starts a second statement.
    QString outside;
    stripComments(text, &outside);
    bool quoted = false;
    QChar close;
    for (QChar c : outside) {
        if (quoted) {
            if (c == close)
                quoted = false;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'[') {
            quoted = true;
            close = c == u'[' ? u']' : c;
        } else if (c == u';') {
            return false;
        }
    }
    const QString first = text.section(QRegularExpression(QStringLiteral("[\\s(]+")), 0, 0, QString::SectionSkipEmpty).toUpper();
    return first == QLatin1String("SELECT") || first == QLatin1String("WITH");
}

qv::db::RecordsetPtr RunUserSelect(qv::db::Connection& c, const QString& sql)
{
    if (!IsSingleSelect(sql) || c.InTransaction())
        return nullptr;
    QString body = sql.trimmed();
    while (body.endsWith(u';'))
        body = body.chopped(1).trimmed();
    qv::db::RecordsetPtr rs;
    if (c.backend() == qv::db::Backend::SQLite) {
        if (c.Execute(QStringLiteral("PRAGMA query_only = 1")) < 0)
            return nullptr;
        rs = c.OpenRecordset(body);
        c.Execute(QStringLiteral("PRAGMA query_only = 0"));
        return rs;
    }
    // PostgreSQL: a read-only transaction of its own, outside the wrapper's savepoints, always rolled back.
    QSqlQuery q(c.database());
    if (!q.exec(QStringLiteral("START TRANSACTION READ ONLY")))
        return nullptr;
    QSqlQuery select(c.database());
    if (select.exec(body))
        rs = qv::db::Recordset::FromQuery(select);
    select.finish();
    q.exec(QStringLiteral("ROLLBACK"));
    return rs;
}

bool IsValidTemplateName(const QString& name)
{
    if (name.trimmed().isEmpty() || name.contains(QLatin1String("..")))
        return false;
    for (QChar ch : name)
        if (ch.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(ch))
            return false;
    return true;
}

CreateResult CreateTemplate(const QString& folder, const QString& name, const QString& seedPath)
{
    const QString file = name + QStringLiteral(".eml");
    for (const QString& existing : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (existing.compare(file, Qt::CaseInsensitive) == 0)
            return CreateResult::Exists;
    if (!IsValidTemplateName(name))
        return CreateResult::InvalidName;
    const QString target = QDir(folder).filePath(file);
    if (!QFileInfo(target).absolutePath().startsWith(QDir(folder).absolutePath()))
        return CreateResult::InvalidName;
    return QFile::copy(seedPath, target) ? CreateResult::Created : CreateResult::Failed;
}

QString SeedTemplatePath()
{
    return qv::ProgramDir() + QStringLiteral("/Templates/email.eml");
}

bool HasSmtpTable(qv::db::Connection& c)
{
    bool ok = false;
    const QVariant v = c.Scalar(c.dialect().TableExistsSql(), {QStringLiteral("tbSMTP")}, &ok);
    return ok && v.isValid() && !v.isNull() && v.toInt() != 0;
}

namespace {

std::optional<AltServer> rowToServer(const qv::db::RecordsetPtr& rs)
{
    if (!rs || rs->AtEnd())
        return std::nullopt;
    AltServer s;
    s.id = rs->Value(QStringLiteral("smtp_id")).toLongLong();
    s.server = rs->Value(QStringLiteral("server"));
    s.port = rs->Value(QStringLiteral("port"));
    s.username = rs->Value(QStringLiteral("username"));
    s.emissor = rs->Value(QStringLiteral("emissor"));
    s.returnEmail = rs->Value(QStringLiteral("return_email"));
    const QVariant stored = rs->Value(QStringLiteral("password"));
    if (!stored.isNull()) {
        QString plain;
        s.passwordUnreadable = !qv::mail::OpenPassword(stored.toString(), &plain);
        s.password = plain;
    }
    return s;
}

} // namespace

std::optional<AltServer> FirstUsableServer(qv::db::Connection& c, bool* ok)
{
    const auto rs = c.OpenRecordset(QStringLiteral("SELECT * FROM tbSMTP WHERE last_response = '' OR last_response IS NULL ORDER BY smtp_id"));
    if (ok)
        *ok = rs != nullptr;
    return rowToServer(rs);
}

std::optional<AltServer> ServerRow(qv::db::Connection& c, qint64 id, bool* ok)
{
    const auto rs = c.OpenRecordset(QStringLiteral("SELECT * FROM tbSMTP WHERE smtp_id = ?"), {id});
    if (ok)
        *ok = rs != nullptr;
    return rowToServer(rs);
}

bool MarkServerUsedUp(qv::db::Connection& c, qint64 id, const QString& status)
{
    return c.Execute(QStringLiteral("UPDATE tbSMTP SET last_response = ? WHERE smtp_id = ?"), {status, id}) >= 0;
}

} // namespace emails
