/*
 * Gives an import its frame: begin() opens the optional transaction, the log and the progress
 * window, eachLine() walks the records, and then either finish() commits or fail() rolls back and
 * words the message. The log writes over the same connection as the data, so in a protected run
 * both stay or go together.
 */
#include "loggedrun.h"
#include "billingdocument.h"

namespace qv::dues {

QString RunFailureText(int line, const QString& reason, bool protectedRun, int rowsBefore)
{
    const QString where = line > 0 ? QStringLiteral("A importação parou na linha %1 do ficheiro: %2").arg(line).arg(reason)
                                   : QStringLiteral("A importação parou antes da primeira linha: %1").arg(reason);
    return where
        + (protectedRun ? QStringLiteral("\n\nNenhuma alteração ficou gravada.")
                 : rowsBefore >= 0 ? QStringLiteral("\n\nFicaram gravadas as %1 linhas anteriores, completas; nada desta linha.").arg(rowsBefore)
                                   : QStringLiteral("\n\nFicaram gravadas as linhas anteriores, completas; nada desta linha."));
}

int FileLine(const qv::db::Recordset& rs)
{
    // a record may span several lines (line breaks inside quotes), so the reader's own count comes first
    const int line = rs.SourceLine();
    return line > 0 ? line : rs.AbsolutePosition() + 1;
}

// m_log is built on m_sql, so m_sql must stay declared before it.
LoggedRun::LoggedRun(qv::db::Connection& c, qv::db::Recordset& rs, bool transactions)
    : m_c(c), m_rs(rs), m_transactions(transactions), m_sql(c), m_log(m_sql)
{
}

bool LoggedRun::begin(const QString& user, const QString& message, const QString& title, QString* error)
{
    // Opened before the log, so that a rollback takes the log header back too.
    if (m_transactions)
        m_tx.emplace(m_c, qv::db::TransactionMode::AllOrNothing);
    if (!m_log.Open(qv::imports::ImportKind::Documents, user)) {
        *error = m_log.error();
        return false;
    }
    m_importId = m_log.ImportId();
    m_log.SetGrouped(m_transactions);
    if (m_progress.error()) {
        *error = m_progress.error().description;
        return false;
    }
    m_rs.MoveFirst();
    m_progress.Start(m_rs.RecordCount(), message, title, 0);
    return true;
}

// Stops at the first false without moving on, so FileLine still reads the failing record.
bool LoggedRun::eachLine(const std::function<bool()>& line, int* failedLine)
{
    for (m_rs.MoveFirst(); !m_rs.EOF_(); m_rs.MoveNext()) {
        if (!line()) {
            *failedLine = FileLine(m_rs);
            return false;
        }
        m_progress.Advance(1);
    }
    return true;
}

bool LoggedRun::finish(QString* error)
{
    m_progress.Close();
    // The log is closed before the commit, so that its end belongs to the same transaction.
    if (!m_log.Close()) {
        *error = m_log.error();
        return false;
    }
    if (m_tx && !m_tx->commit()) {
        *error = LastError(m_c);
        return false;
    }
    return true;
}

// Also works after a begin() that failed halfway, since m_tx may be empty.
QString LoggedRun::fail(int line, const QString& reason)
{
    m_progress.Close();
    if (m_tx)
        m_tx->rollback();
    return RunFailureText(line, reason, m_transactions);
}

} // namespace qv::dues
