/*
 * Reads and saves two groups of columns on a member's tbAssociados row, the web-site login and the
 * labour situation, and lists or deletes the archived situations. The readers tell a failed query
 * (nullopt and the error text) from a missing member (a row with found still false). The saves
 * take their answer from the affected-row count: negative is a database failure, zero means the
 * member was removed meanwhile. SaveLabour also adds to the history that LabourHistory lists, so
 * its steps share one transaction.
 */
#include "personal.h"
#include "connection.h"
#include "fundvalues.h"
#include "memberstore.h"
#include "parentlocks.h"
#include "qvvariant.h"
#include "values.h"

namespace qv::membership::fund {

using qv::db::Connection;

std::optional<SiteRow> ReadSite(Connection& c, qint32 contactId, QString* error)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT site_username, site_password, site_activo FROM tbAssociados WHERE contacto_id = ?"),
                              {contactId});
    if (!rs) {
        *error = c.LastErrorText();
        return std::nullopt;
    }
    SiteRow r;
    // No row leaves found false and the three values Null, which is not an error.
    if (!rs->EOF_()) {
        r.found = true;
        r.username = rs->Value(0);
        r.password = rs->Value(1);
        r.activo = rs->Value(2);
    }
    return r;
}

Outcome SaveSite(Connection& c, qint32 contactId, const QString& username, const QString& password, bool activo)
{
    const qint64 n = c.Execute(QStringLiteral("UPDATE tbAssociados SET site_username = ?, site_password = ?, site_activo = ? "
                                              "WHERE contacto_id = ?"),
                               {TrimmedOrNull(username), TrimmedOrNull(password), activo ? 1 : 0, contactId});
    if (n < 0)
        return Failed(c);
    return n == 0 ? Outcome::Refuse(RemovedMeanwhile()) : Outcome();
}

std::optional<LabourRow> ReadLabour(Connection& c, qint32 contactId, QString* error)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT data_situacao_laboral, situacao_laboral_id, situacao_laboral_causa_id, "
                                             "situacao_laboral_obs FROM tbAssociados WHERE contacto_id = ?"),
                              {contactId});
    if (!rs) {
        *error = c.LastErrorText();
        return std::nullopt;
    }
    LabourRow r;
    if (!rs->EOF_()) {
        r.found = true;
        r.data = rs->Value(0);
        r.situacaoId = rs->Value(1);
        r.causaId = rs->Value(2);
        r.obs = rs->Value(3);
    }
    return r;
}

std::optional<bool> NeedsCause(Connection& c, const QVariant& situacaoId, QString* error)
{
    // No situation chosen needs no cause, so the database is not asked.
    if (qv::IsEmptyOrNull(situacaoId))
        return false;
    bool ok = false;
    const QVariant need = c.Scalar(QStringLiteral("SELECT need_causa FROM tbAssociados_Situacoes_Laborais WHERE situacao_laboral_id = ?"),
                                   {situacaoId.toInt()}, &ok);
    // ok separates a failed query from a Null need_causa, which goes on to IsNonZero and counts as
    // false.
    if (!ok) {
        *error = c.LastErrorText();
        return std::nullopt;
    }
    return qv::IsNonZero(need);
}

Outcome SaveLabour(Connection& c, qint32 contactId, const QVariant& date, const QVariant& situacaoId, const QVariant& causaId,
                   const QString& obs)
{
    qv::db::Transaction t(c);
    QString error;
    // Must come before the UPDATE, which overwrites the situation being archived.
    if (!ArchiveLabourSituation(c, contactId, IdOrNull(situacaoId), date, &error))
        return Outcome::Fail(error);
    // Runs before the UPDATE so that the chosen situation and cause are held when the member row
    // starts to refer to them; none is passed as Null.
    if (!qv::db::ParentLocks::Keep(c, {{QStringLiteral("tbAssociados_Situacoes_Laborais"), QStringLiteral("situacao_laboral_id"), IdOrNull(situacaoId)},
                                      {QStringLiteral("tbAssociados_Situacoes_Laborais_Causas"), QStringLiteral("situacao_laboral_causa_id"), IdOrNull(causaId)}}))
        return Failed(c);
    const qint64 n = c.Execute(QStringLiteral("UPDATE tbAssociados SET data_situacao_laboral = ?, situacao_laboral_id = ?, "
                                              "situacao_laboral_causa_id = ?, situacao_laboral_obs = ? WHERE contacto_id = ?"),
                               {DateValue(date), IdOrNull(situacaoId), IdOrNull(causaId), TrimmedOrNull(obs), contactId});
    if (n < 0)
        return Failed(c);
    // Leaving here skips the commit, so the archive step is not committed for a member who is
    // gone.
    if (n == 0)
        return Outcome::Refuse(RemovedMeanwhile());
    return t.commit() ? Outcome() : Failed(c);
}

qv::db::RecordsetPtr LabourHistory(Connection& c, qint32 contactId, QString* error)
{
    // The LEFT JOINs keep archived rows whose situation or cause is Null or no longer in its
    // table. The order follows the key, not h.data, so the dates may appear out of order.
    auto rs = c.OpenRecordset(QStringLiteral("SELECT h.historico_id, h.data, s.descrit AS laboral, k.descrit AS causa, h.obs "
                                             "FROM tbAssociados_Situacoes_Laborais_Historico h "
                                             "LEFT JOIN tbAssociados_Situacoes_Laborais s ON s.situacao_laboral_id = h.situacao_laboral_id "
                                             "LEFT JOIN tbAssociados_Situacoes_Laborais_Causas k "
                                             "ON k.situacao_laboral_causa_id = h.situacao_laboral_causa_id "
                                             "WHERE h.contacto_id = ? ORDER BY h.historico_id DESC"),
                              {contactId});
    if (!rs)
        *error = c.LastErrorText();
    return rs;
}

Outcome RemoveLabourHistory(Connection& c, qint32 historicoId)
{
    // Deleting an entry that is already gone affects zero rows and still counts as done, unlike
    // the saves above.
    return c.Execute(QStringLiteral("DELETE FROM tbAssociados_Situacoes_Laborais_Historico WHERE historico_id = ?"), {historicoId}) < 0
        ? Failed(c)
        : Outcome();
}

} // namespace qv::membership::fund
