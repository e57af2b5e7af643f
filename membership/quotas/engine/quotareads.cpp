/*
 * Runs the SELECT statements behind the dues windows on the connection the caller passes in, and
 * changes nothing. Functions that return a recordset hand it over as the connection gave it, so
 * the caller must test for null (failed read) and for EOF (no row). Functions that return one
 * value pick it out by column position, which ties them to the column order of their own SELECT.
 * The small helper read() separates a failed statement from an empty result for those with an ok
 * argument.
 */
#include "quotareads.h"
#include "quotaengine.h"
#include "qvvariant.h"
#include "values.h"

namespace qv::membership::dues {

// Column order matters: descrit is column 1 for whoever shows the list.
QString QuotaTypesQuery()
{
    return QStringLiteral("SELECT tipo_id, descrit FROM tbAssociados_Quotas_Tipos ORDER BY descrit");
}

qv::db::RecordsetPtr OpenQuotaTypes(qv::db::Connection& c)
{
    return c.OpenRecordset(QuotaTypesQuery());
}

namespace {

/** Tells the caller whether the read came back. */
bool read(const qv::db::RecordsetPtr& rs, bool* ok)
{
    // ok may be null. A recordset without rows still counts as a successful read; a null pointer
    // alone means failure.
    if (ok)
        *ok = rs != nullptr;
    return rs != nullptr;
}

} // namespace

QVariant DefaultQuotaType(qv::db::Connection& c, bool* ok)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT tipo_id FROM tbAssociados_Quotas_Tipos WHERE predef <> 0 ORDER BY tipo_id"));
    // read() must come first: it sets *ok and stops the expression before a null recordset is
    // touched.
    return read(rs, ok) && !rs->EOF_() ? rs->Value(0) : QVariant();
}

std::optional<QVariant> EventQuotaValue(qv::db::Connection& c, qint32 eventoId)
{
    // The inner join drops an event without a quota type, so "bills none" arrives as no row, while
    // a type with a null quota_valor still arrives as a row holding Null.
    auto rs = c.OpenRecordset(QStringLiteral("SELECT q.quota_valor FROM tbContactos_Eventos_Tipos e JOIN tbAssociados_Quotas_Tipos q "
                                             "ON q.tipo_id = e.tipo_quota_id WHERE e.evento_id = ?"),
                              {eventoId});
    if (!rs || rs->EOF_())
        return std::nullopt;
    return rs->Value(0);
}

QVariant QuotaMember(qv::db::Connection& c, qint32 quotaId)
{
    return c.Scalar(QStringLiteral("SELECT contacto_id FROM tbAssociados_Quotas WHERE quota_id = ?"), {quotaId});
}

qv::db::RecordsetPtr OpenQuota(qv::db::Connection& c, qint32 quotaId)
{
    return c.OpenRecordset(QStringLiteral("SELECT * FROM tbAssociados_Quotas WHERE quota_id = ?"), {quotaId});
}

qv::db::RecordsetPtr OpenQuotaBalance(qv::db::Connection& c, qint32 quotaId)
{
    return c.OpenRecordset(QStringLiteral("SELECT valor, divida FROM vwAssociados_Quotas WHERE quota_id = ?"), {quotaId});
}

qv::db::RecordsetPtr OpenQuotaHolder(qv::db::Connection& c, qint32 contactId)
{
    return c.OpenRecordset(QStringLiteral("SELECT nome_union, no_empresa FROM vwAssociados WHERE contacto_id = ?"), {contactId});
}

qv::db::RecordsetPtr OpenQuotaType(qv::db::Connection& c, const QVariant& tipoId)
{
    return c.OpenRecordset(QStringLiteral("SELECT * FROM tbAssociados_Quotas_Tipos WHERE tipo_id = ?"), {tipoId});
}

QVariant MemberOwnQuota(qv::db::Connection& c, qint32 contactId, bool* ok)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT no_diverso2 FROM tbAssociados WHERE contacto_id = ?"), {contactId});
    return read(rs, ok) && !rs->EOF_() ? rs->Value(0) : qv::Null();
}

std::optional<QVariant> ModalityRate(qv::db::Connection& c, const QVariant& tipoId, qint32 contactId, bool* ok)
{
    auto e = c.OpenRecordset(QStringLiteral("SELECT evento_id FROM tbContactos_Eventos_Tipos WHERE tipo_quota_id = ? ORDER BY evento_id"),
                             {tipoId});
    // With no modality under the type, *ok stays true and the answer is nullopt; the second read
    // below overwrites *ok with its own result.
    if (!read(e, ok) || e->EOF_())
        return std::nullopt;
    auto s = c.OpenRecordset(QStringLiteral("SELECT activado, taxa FROM tbContactos_Eventos WHERE evento_id = ? AND contacto_id = ?"),
                             {e->Value(0), contactId});
    // A null activado counts as inactive, just as 0 does.
    if (!read(s, ok) || s->EOF_() || qv::IsEmptyOrNull(s->Value(0)) || s->Value(0).toInt() == 0)
        return std::nullopt;
    return s->Value(1);
}

qv::db::RecordsetPtr OpenMemberIncomes(qv::db::Connection& c, qint32 contactId)
{
    return c.OpenRecordset(QStringLiteral("SELECT rend1, rend2 FROM tbAssociados WHERE contacto_id = ?"), {contactId});
}

qv::db::RecordsetPtr OpenMonthIncomes(qv::db::Connection& c, qint32 contactId, int year, int month)
{
    // Both ends are inclusive: for 2024/2 a row at 2024-02-29 23:59:59 is in and one at 2024-03-01
    // 00:00:00 is out.
    return c.OpenRecordset(QStringLiteral("SELECT rend1, rend2 FROM tbAssociados_Rendimentos WHERE contacto_id = ? AND "
                                          "data >= ? AND data <= ? ORDER BY data"),
                           {contactId, qv::MonthFirstMoment(year, month), qv::MonthLastMoment(year, month)});
}

qv::db::RecordsetPtr OpenLastQuotaMonth(qv::db::Connection& c, qint32 contactId, const QVariant& tipoId)
{
    // Sorting whole rows keeps year and month together: from 2024/12 and 2025/1 the first row is
    // 2025/1, where a separate maximum per column would give 2025/12.
    return c.OpenRecordset(QStringLiteral("SELECT ano AS max_ano, mes AS max_mes FROM tbAssociados_Quotas WHERE contacto_id = ? "
                                          "AND tipo_id = ? ORDER BY ano DESC, mes DESC"),
                           {contactId, tipoId.isValid() ? tipoId : QVariant(-1)});
}

} // namespace qv::membership::dues
