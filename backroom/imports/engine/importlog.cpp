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

bool ImportLog::Line(int kind, qint64 relatedId, const QString& descrit, int outcome, const QVariant& obs)
{
    return m_sql.exec(QStringLiteral("INSERT INTO tbImportacao_Dados_Details (import_id, tipo_id, related_id, descrit, operacao_id, obs) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"),
                      {m_id, kind, relatedId, descrit.trimmed().isEmpty() ? qv::Null() : QVariant(descrit), outcome,
                       qv::IsEmptyOrNull(obs) ? qv::Null() : obs});
}

bool ImportLog::Close()
{
    return m_sql.exec(QStringLiteral("UPDATE tbImportacao_Dados SET data_fim = ") + m_sql.now() + QStringLiteral(" WHERE import_id = ?"),
                      {m_id});
}

} // namespace qv::imports
