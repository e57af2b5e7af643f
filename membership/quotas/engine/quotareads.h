#pragma once
/** @file The reads the dues windows show: the quota types, an event's quota value, a quota's member. */
#include "connection.h"
#include <QVariant>
#include <optional>

namespace qv::membership::dues {

/** tipo_id and descrit of every quota type, by descrit; null when the read fails. */
qv::db::RecordsetPtr OpenQuotaTypes(qv::db::Connection& c);
/** The quota value (quota_valor, maybe Null) of the quota type an event bills; nullopt when the event bills
 *  none or the read fails. */
std::optional<QVariant> EventQuotaValue(qv::db::Connection& c, qint32 eventoId);
/** The member a quota belongs to; Null when there is no such quota. */
QVariant QuotaMember(qv::db::Connection& c, qint32 quotaId);

} // namespace qv::membership::dues
