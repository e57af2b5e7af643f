/*
 * Reads one session's statements out of the server's log. The constructor finds the log file,
 * notes its present size and turns statement logging on for the watched connection; take() then
 * reads what was added, through a second connection whose own queries are filtered out by process
 * id. The static helpers work on the lists take() returns.
 */
#include "statementlog.h"
#include "testsupport.h"
#include <QRegularExpression>
#include <QSet>

namespace qv::test {

StatementLog::StatementLog(qv::db::Connection& c) : m_c(c)
{
    if (c.backend() != qv::db::Backend::PostgreSQL || !m_reader.Open(PostgresAdmin())) {
        m_error = QStringLiteral("no PostgreSQL test cluster");
        return;
    }
    // The test command's cluster logs to server.log beside its data folder.
    const QVariant current = m_reader.Scalar(QStringLiteral("SELECT pg_current_logfile()"));
    const QString data = m_reader.Scalar(QStringLiteral("SELECT setting FROM pg_settings WHERE name = 'data_directory'")).toString();
    m_file = current.isNull() || current.toString().isEmpty() ? data + QStringLiteral("/../server.log")
                                                              : data + QLatin1Char('/') + current.toString();
    bool ok = false;
    // Starting at the current size leaves out everything logged earlier.
    m_offset = m_reader.Scalar(QStringLiteral("SELECT size FROM pg_stat_file(?)"), {m_file}, &ok).toLongLong();
    m_pid = c.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toString();
    if (!ok || m_pid.isEmpty() || c.Execute(QStringLiteral("SET log_statement = 'all'")) < 0)
        m_error = QStringLiteral("the server's log cannot be read: ") + m_reader.LastErrorText() + c.LastErrorText();
    take(); // the SET itself
}

StatementLog::~StatementLog()
{
    // m_c is a reference, so the watched connection must outlive this object, though it may be
    // closed by then.
    if (ok() && m_c.State())
        m_c.Execute(QStringLiteral("RESET log_statement"));
}

QStringList StatementLog::take()
{
    QStringList out;
    if (m_file.isEmpty())
        return out;
    bool ok = false;
    const qint64 size = m_reader.Scalar(QStringLiteral("SELECT size FROM pg_stat_file(?)"), {m_file}, &ok).toLongLong();
    if (!ok || size <= m_offset)
        return out;
    // The length is fixed by the size read above, so lines added meanwhile wait for the next
    // take() and none is returned twice.
    const QString text = m_reader.Scalar(QStringLiteral("SELECT pg_read_file(?, ?, ?)"), {m_file, m_offset, size - m_offset}).toString();
    m_offset = size;
    // "<time> [<pid>] LOG:  statement: <text>" for the simple protocol, "... LOG:  execute <name>: <text>" for
    // libpq's own prepared statements, kept as "EXECUTE <name>: <text>" ("<unnamed>": the text alone); further
    // lines of a statement carry no prefix
    const QString mark = QLatin1Char('[') + m_pid + QStringLiteral("] LOG:  ");
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Skips other sessions and continuation lines, so a statement of several lines is
        // represented by its first.
        const qsizetype at = line.indexOf(mark);
        if (at < 0)
            continue;
        const QString rest = line.mid(at + mark.size());
        if (rest.startsWith(QLatin1String("statement: "))) {
            out << rest.mid(11);
        } else if (rest.startsWith(QLatin1String("execute "))) {
            const qsizetype colon = rest.indexOf(QLatin1String(": "));
            // For "execute p1: SELECT 2" the colon is at 10, so the name is "p1" and the entry
            // becomes "EXECUTE p1: SELECT 2".
            const QString name = rest.mid(8, colon - 8);
            out << (name == QLatin1String("<unnamed>") ? rest.mid(colon + 2) : QStringLiteral("EXECUTE ") + rest.mid(8));
        }
    }
    return out;
}

// The prefix EXECUTE matches both the SQL command and the entries take() rewrites from named
// prepared statements.
int StatementLog::count(const QStringList& statements, const QString& prefix)
{
    int n = 0;
    for (const QString& s : statements)
        if (s.trimmed().startsWith(prefix, Qt::CaseInsensitive))
            ++n;
    return n;
}

QString StatementLog::overhead(const QStringList& statements)
{
    QStringList extra;
    QSet<QString> prepared;
    static const QRegularExpression prepare(QStringLiteral("^PREPARE \\S+ AS (.*)$"), QRegularExpression::DotMatchesEverythingOption);
    for (const QString& s : statements) {
        const QString t = s.trimmed();
        const QRegularExpressionMatch m = prepare.match(t);
        if (m.hasMatch()) {
            // Compares the text, not the name: PREPARE a AS SELECT 2 followed by PREPARE b AS
            // SELECT 2 reports the second.
            if (prepared.contains(m.captured(1)))
                extra << QStringLiteral("prepared again: ") + m.captured(1);
            prepared.insert(m.captured(1));
            continue;
        }
        // The probe must match in full, all 8 characters, so SELECT 10 passes as the caller's own.
        // A plain ROLLBACK passes too, since only ROLLBACK TO concerns a savepoint.
        for (const char* own : {"SAVEPOINT", "RELEASE", "ROLLBACK TO", "DEALLOCATE", "SELECT 1"})
            if (t.startsWith(QLatin1String(own), Qt::CaseInsensitive) && (qstrcmp(own, "SELECT 1") != 0 || t.size() == 8))
                extra << t;
    }
    return extra.join(QStringLiteral(" | "));
}

} // namespace qv::test
