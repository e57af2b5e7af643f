#include "quotareads.h"

namespace qv::membership::dues {

qv::db::RecordsetPtr OpenQuotaTypes(qv::db::Connection& c)
{
    return c.OpenRecordset(QStringLiteral("SELECT tipo_id, descrit FROM tbAssociados_Quotas_Tipos ORDER BY descrit"));
}

std::optional<QVariant> EventQuotaValue(qv::db::Connection& c, qint32 eventoId)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT q.quota_valor FROM tbContactos_Eventos_Tipos e JOIN tbAssociados_Quotas_Tipos q "
                                             "ON q.tipo_id = e.tipo_quota_id WHERE e.evento_id = ?"),
                              {eventoId});
    if (!rs || rs->AtEnd())
        return std::nullopt;
    return rs->Value(0);
}

QVariant QuotaMember(qv::db::Connection& c, qint32 quotaId)
{
    return c.Scalar(QStringLiteral("SELECT contacto_id FROM tbAssociados_Quotas WHERE quota_id = ?"), {quotaId});
}

} // namespace qv::membership::dues
