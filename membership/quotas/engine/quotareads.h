#pragma once
/** @file The reads the dues windows show: the quota types, an event's quota value, a quota's member, and what
 *  the quota dialog loads and prices from (the quota, its balance, its member, the type, the member's own
 *  value, a modality's rate, the incomes and the last month billed). Values are bound; nothing is shown. */
#include "connection.h"
#include <QVariant>
#include <optional>

namespace qv::membership::dues {

/** tipo_id and descrit of every quota type, by descrit; null when the read fails. */
qv::db::RecordsetPtr OpenQuotaTypes(qv::db::Connection& c);
/** The query OpenQuotaTypes runs, for the combo box fill that takes a query. */
QString QuotaTypesQuery();
/** The quota type a new quota proposes: the lowest tipo_id marked predef; invalid when none. *ok: false when
 *  the read failed (the connection's error). */
QVariant DefaultQuotaType(qv::db::Connection& c, bool* ok = nullptr);
/** The quota value (quota_valor, maybe Null) of the quota type an event bills; nullopt when the event bills
 *  none or the read fails. */
std::optional<QVariant> EventQuotaValue(qv::db::Connection& c, qint32 eventoId);
/** The member a quota belongs to; Null when there is no such quota. */
QVariant QuotaMember(qv::db::Connection& c, qint32 quotaId);

/** The quota's row of tbAssociados_Quotas (every column). */
qv::db::RecordsetPtr OpenQuota(qv::db::Connection& c, qint32 quotaId);
/** valor and divida of the quota as vwAssociados_Quotas shows them. */
qv::db::RecordsetPtr OpenQuotaBalance(qv::db::Connection& c, qint32 quotaId);
/** nome_union and no_empresa of the member (vwAssociados). */
qv::db::RecordsetPtr OpenQuotaHolder(qv::db::Connection& c, qint32 contactId);
/** The type's row of tbAssociados_Quotas_Tipos (every column). */
qv::db::RecordsetPtr OpenQuotaType(qv::db::Connection& c, const QVariant& tipoId);
/** The member's own quota value (no_diverso2); Null when none or no member row. *ok as above. */
QVariant MemberOwnQuota(qv::db::Connection& c, qint32 contactId, bool* ok = nullptr);
/** The rate the member pays for the first modality (by evento_id) billed under the quota type, when the
 *  member's subscription to it is active; nullopt otherwise (the type's own value stands). *ok as above. */
std::optional<QVariant> ModalityRate(qv::db::Connection& c, const QVariant& tipoId, qint32 contactId, bool* ok = nullptr);
/** rend1 and rend2 of the member's row. */
qv::db::RecordsetPtr OpenMemberIncomes(qv::db::Connection& c, qint32 contactId);
/** rend1 and rend2 of the member's incomes dated within the month, by date. */
qv::db::RecordsetPtr OpenMonthIncomes(qv::db::Connection& c, qint32 contactId, int year, int month);
/** max_ano and max_mes: the member's quotas of the type, latest first (tipo -1 when none is chosen). */
qv::db::RecordsetPtr OpenLastQuotaMonth(qv::db::Connection& c, qint32 contactId, const QVariant& tipoId);

} // namespace qv::membership::dues
