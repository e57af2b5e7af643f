/*
 * Records an import run as one header row, its detail rows and a closing time stamp, all through
 * the ImportSql it was given. Open has to come first: it obtains the id that Line puts in each row
 * and Close uses to find the header. In grouped mode Line only queues values in m_held, and they
 * reach the table when a group fills or Flush or Close runs.
 */
#include "importlog.h"
#include "qvvariant.h"

namespace qv::imports {

bool ImportLog::Open(int kind, const QString& user)
{
    m_id = m_sql.insertReturning(QStringLiteral("INSERT INTO tbImportacao_Dados (tipo_id, data_inicio, created_by) VALUES (?, ")
                                     + m_sql.now() + QStringLiteral(", ?) RETURNING import_id"),
                                 {kind, user.trimmed().isEmpty() ? qv::Null() : QVariant(user)});
    return m_id != 0;
}

namespace {
constexpr int GroupLines = 100;
const QString kInsertLines = QStringLiteral("INSERT INTO tbImportacao_Dados_Details (import_id, tipo_id, related_id, descrit, operacao_id, obs) VALUES ");
} // namespace

bool ImportLog::Line(int kind, qint64 relatedId, const QString& descrit, int outcome, const QVariant& obs)
{
    const QVariantList values{m_id, kind, relatedId, descrit.trimmed().isEmpty() ? qv::Null() : QVariant(descrit), outcome,
                              qv::IsEmptyOrNull(obs) ? qv::Null() : obs};
    if (!m_grouped)
        return m_sql.exec(kInsertLines + QStringLiteral("(?, ?, ?, ?, ?, ?)"), values);
    m_held += values;
    // Six values a line: the 100th held line brings 600 values and triggers the flush; before
    // that, true only means the line was queued.
    return m_held.size() < GroupLines * 6 || Flush();
}

bool ImportLog::Flush()
{
    if (m_held.isEmpty())
        return true;
    // one statement per group; the rows keep their order, so detail_id follows the records
    QString sql = kInsertLines;
    for (qsizetype i = 0; i < m_held.size(); i += 6)
        sql += i ? QStringLiteral(", (?, ?, ?, ?, ?, ?)") : QStringLiteral("(?, ?, ?, ?, ?, ?)");
    const bool ok = m_sql.exec(sql, m_held);
    // Cleared even when the statement failed, so a later Flush does not send these lines again.
    m_held.clear();
    return ok;
}

bool ImportLog::Close()
{
    if (!Flush())
        return false;
    return m_sql.exec(QStringLiteral("UPDATE tbImportacao_Dados SET data_fim = ") + m_sql.now() + QStringLiteral(" WHERE import_id = ?"),
                      {m_id});
}

} // namespace qv::imports
