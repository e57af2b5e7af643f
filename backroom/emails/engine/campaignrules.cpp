/*
 * Decides how fast a campaign may send, which names may become template files, and which row of
 * tbSMTP serves next. SendingWindow is the one part that keeps state between calls; the functions
 * work on the folder or connection passed in. FirstUsableServer and MarkServerUsedUp work as a
 * pair through last_response: a status written there takes the row out of the next search, so the
 * following smtp_id comes up.
 */
#include "campaignrules.h"
#include "safefile.h"
#include "protectedpassword.h"
#include "shell.h"
#include "userselect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace emails {

SendingWindow::SendingWindow(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

void SendingWindow::startRun()
{
    // The count is kept, so a restart also puts off its reset: with 5 counted and a new run at
    // 10:00:50, they stand until a tick at 10:01:50 or later.
    m_start = m_clock();
}

void SendingWindow::tick()
{
    const QDateTime now = m_clock();
    // secsTo gives whole seconds, so 59.9 s still belongs to the old window. With no start set
    // yet, the first tick opens one.
    if (!m_start.isValid() || m_start.secsTo(now) >= 60) {
        m_start = now;
        m_count = 0;
    }
}

QString SqlSyntaxMessage(const QString& command)
{
    return QStringLiteral("Erro a executar o comando SQL. Verifique sintaxe.") + QStringLiteral("\n\r\n\r") + command;
}

qv::db::RecordsetPtr RunUserSelect(qv::db::Connection& c, const QString& sql, QString* why)
{
    return qv::db::RunReadOnlySelect(c, sql, why);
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
    // Compared without case because a case-sensitive file system would let Natal.eml stand beside
    // natal.eml; hidden files are listed so that a name such as .x is found too.
    for (const QString& existing : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (existing.compare(file, Qt::CaseInsensitive) == 0)
            return CreateResult::Exists;
    // A folder separator names no file of the folder: the copy fails, and nothing is made elsewhere.
    if (name.contains(u'/') || name.contains(u'\\'))
        return CreateResult::Failed;
    if (!IsValidTemplateName(name))
        return CreateResult::InvalidName;
    const QString target = QDir(folder).filePath(file);
    if (!QFileInfo(target).absolutePath().startsWith(QDir(folder).absolutePath()))
        return CreateResult::InvalidName;
    // Templates are shared by the clerks: group rights, as the archive.
    return qv::CopyFileSafely(seedPath, target, qv::SharedFileMode) ? CreateResult::Created : CreateResult::Failed;
}

QString SeedTemplatePath()
{
    return qv::ProgramDir() + QStringLiteral("/Templates/email.eml");
}

bool HasSmtpTable(qv::db::Connection& c)
{
    bool ok = false;
    const QVariant v = c.Scalar(c.dialect().TableExistsSql(), {QStringLiteral("tbSMTP")}, &ok);
    // A failed query, an empty result, Null and 0 all read as no table.
    return ok && v.isValid() && !v.isNull() && v.toInt() != 0;
}

namespace {

std::optional<AltServer> rowToServer(const qv::db::RecordsetPtr& rs)
{
    if (!rs || rs->EOF_())
        return std::nullopt;
    AltServer s;
    s.id = rs->Value(QStringLiteral("smtp_id")).toLongLong();
    s.server = rs->Value(QStringLiteral("server"));
    s.port = rs->Value(QStringLiteral("port"));
    s.username = rs->Value(QStringLiteral("username"));
    s.emissor = rs->Value(QStringLiteral("emissor"));
    s.returnEmail = rs->Value(QStringLiteral("return_email"));
    const QVariant stored = rs->Value(QStringLiteral("password"));
    // A Null password stays Null, which lets transfer() keep the window's own.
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
    // status must not be empty, or FirstUsableServer would pick the same row again.
    return c.Execute(QStringLiteral("UPDATE tbSMTP SET last_response = ? WHERE smtp_id = ?"), {status, id}) >= 0;
}

} // namespace emails
