/*
 * Reads and writes the fund columns of a member's tbAssociados row and supplies the SQL of the
 * fund pickers. Reads return nullopt with the error text when the database fails; writes take a
 * negative count as failure and 0 rows as a member removed meanwhile. DrawFundNumber puts the
 * pieces together: lock, HighestFundNumber, update, commit. KeepFormerNumber and SaveFund are
 * single updates that open no transaction of their own.
 */
#include "fundstore.h"
#include "connection.h"
#include "fundvalues.h"
#include "fundlock.h"
#include "memberstore.h"
#include "qvvariant.h"
#include "values.h"
#include "vbruntime.h"

namespace qv::membership::fund {

using qv::db::Backend;
using qv::db::Connection;

namespace {

// A column's trimmed text as a whole number when it is digits alone (at most 18 of them, so it fits 64 bits).
QString wholeNumber(Backend b, const char* column)
{
    // The CASE has no ELSE, so text that fails the test becomes Null, which MAX skips. " 098 "
    // gives 98 and "12B" gives Null. Eighteen digits stay below the 64-bit limit of about 9.2
    // times 10 to the 18th, whereas 19 could exceed it.
    const QString col = QLatin1String(column);
    // PostgreSQL raises an error when it casts text that is not a number, and that would fail the
    // whole query, so the pattern is tested first.
    if (b == Backend::PostgreSQL)
        return QStringLiteral("CASE WHEN trim(%1::text) ~ '^[0-9]{1,18}$' THEN CAST(trim(%1::text) AS BIGINT) END").arg(col);
    // SQLite would cast "12B" to 12 without complaint, so the text is checked beforehand. The GLOB
    // matches text holding at least one character that is not a digit; an empty text would get
    // past it, hence the separate test.
    return QStringLiteral("CASE WHEN trim(%1) <> '' AND length(trim(%1)) <= 18 AND trim(%1) NOT GLOB '*[^0-9]*' "
                          "THEN CAST(trim(%1) AS INTEGER) END")
        .arg(col);
}

} // namespace

bool FundRow::subscribed() const
{
    return !qv::IsEmptyOrNull(noDiverso1) && !qv::IsEmptyOrNull(activo) && qv::IsNumeric(activo) && qv::ToDouble(activo) != 0;
}

std::optional<FundRow> ReadFundRow(Connection& c, qint32 contactId, QString* error)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT no_socio, no_diverso1, mutualidade_activo, mutualidade_data, "
                                             "mutualidade_data_rescisao, mutualidade_no_ant FROM tbAssociados WHERE contacto_id = ?"),
                              {contactId});
    if (!rs) {
        *error = c.LastErrorText();
        return std::nullopt;
    }
    FundRow r;
    // A missing member is a row with found false, not nullopt, which is kept for a failed read.
    if (rs->EOF_())
        return r;
    r.found = true;
    // The positions follow the column order of the SELECT above; change both together.
    r.noSocio = rs->Value(0);
    r.noDiverso1 = rs->Value(1);
    r.activo = rs->Value(2);
    r.data = rs->Value(3);
    r.dataRescisao = rs->Value(4);
    r.noAnt = rs->Value(5);
    return r;
}

std::optional<Header> ReadHeader(Connection& c, qint32 contactId, QString* error)
{
    bool ok = false;
    Header h;
    h.name = qv::TextOrEmpty(c.Scalar(QStringLiteral("SELECT nome_union FROM tbContactos WHERE contacto_id = ?"), {contactId}, &ok));
    // The second query runs only if the first worked. Both set the same ok, so the one check below
    // covers either failure.
    if (ok) {
        const QVariant n = c.Scalar(QStringLiteral("SELECT no_socio FROM tbAssociados WHERE contacto_id = ?"), {contactId}, &ok);
        if (!qv::IsEmptyOrNull(n))
            h.number = QStringLiteral("Nº: ") + n.toString();
    }
    if (!ok) {
        *error = c.LastErrorText();
        return std::nullopt;
    }
    return h;
}

std::optional<qint64> HighestFundNumber(Connection& c, QString* error)
{
    const Backend b = c.backend();
    // Former numbers count too, so a number given up by one member is not drawn for another. With
    // no_diverso1 "120" and "12B" and a mutualidade_no_ant of "131", the result is 131 and the
    // next draw 132.
    const QString sql = QStringLiteral("SELECT MAX(n) FROM (SELECT %1 AS n FROM tbAssociados UNION ALL "
                                       "SELECT %2 AS n FROM tbAssociados) t")
                            .arg(wholeNumber(b, "no_diverso1"), wholeNumber(b, "mutualidade_no_ant"));
    bool ok = false;
    const QVariant v = c.Scalar(sql, {}, &ok);
    if (!ok) {
        *error = c.LastErrorText();
        return std::nullopt;
    }
    return qv::IsEmptyOrNull(v) ? 0 : v.toLongLong();
}

std::optional<qint64> DrawFundNumber(Connection& c, qint32 contactId, QString* error)
{
    // The transaction must be open before the lock, which lasts only as long as it does, and the
    // lock must be held before the maximum is read. Otherwise two clerks could see the same
    // maximum and both write the same number.
    qv::db::Transaction t(c);
    if (!LockFor(c, QStringLiteral("tbAssociados.no_diverso1"), error))
        return std::nullopt;
    const std::optional<qint64> top = HighestFundNumber(c, error);
    if (!top)
        return std::nullopt;
    const qint64 next = *top + 1;
    const qint64 n = c.Execute(QStringLiteral("UPDATE tbAssociados SET no_diverso1 = ? WHERE contacto_id = ?"),
                               {QString::number(next), contactId});
    if (n < 0) {
        *error = c.LastErrorText();
        return std::nullopt;
    }
    // No row matched, so the number was stored nowhere. Returning without commit() leaves it free
    // for the next draw.
    if (n == 0) {
        *error = RemovedMeanwhile();
        return std::nullopt;
    }
    if (!t.commit()) {
        *error = c.LastErrorText();
        return std::nullopt;
    }
    return next;
}

Outcome KeepFormerNumber(Connection& c, qint32 contactId, const QString& number)
{
    const qint64 n = c.Execute(QStringLiteral("UPDATE tbAssociados SET mutualidade_no_ant = ? WHERE contacto_id = ?"),
                               {TrimmedOrNull(number), contactId});
    if (n < 0)
        return Outcome::Fail(c.LastErrorText());
    return n == 0 ? Outcome::Refuse(RemovedMeanwhile()) : Outcome();
}

// Each state ignores part of the input: ticked leaves mutualidade_data_rescisao as it was,
// unticked uses neither number nor admission. Unticking also clears no_diverso1, so the old number
// survives only if KeepFormerNumber stores it.
Outcome SaveFund(Connection& c, qint32 contactId, bool ticked, const QString& number, const QVariant& admission,
                 const QVariant& resignation)
{
    const qint64 n = ticked
        ? c.Execute(QStringLiteral("UPDATE tbAssociados SET no_diverso1 = ?, mutualidade_data = ?, mutualidade_activo = 1 "
                                   "WHERE contacto_id = ?"),
                    {TrimmedOrNull(number), DateValue(admission), contactId})
        : c.Execute(QStringLiteral("UPDATE tbAssociados SET no_diverso1 = NULL, mutualidade_data = NULL, mutualidade_activo = 0, "
                                   "mutualidade_data_rescisao = ? WHERE contacto_id = ?"),
                    {DateValue(resignation), contactId});
    if (n < 0)
        return Outcome::Fail(c.LastErrorText());
    return n == 0 ? Outcome::Refuse(RemovedMeanwhile()) : Outcome();
}

// The switch has no default, so a compiler can warn when a new FundPick lacks its case. A value
// outside the enum gets an empty query.
QString PickerSql(FundPick pick)
{
    switch (pick) {
    case FundPick::BenefitTypes:
        return QStringLiteral("SELECT tipo_id, descrit FROM tbAssociados_Beneficios_Tipos ORDER BY descrit");
    case FundPick::FamilyDegrees: // the holder's own degree (1) is not offered
        // The alias gives the id column the same lower-case name on both backends, as PostgreSQL
        // folds unquoted names. Joining with || yields Null if either part is Null.
        return QStringLiteral("SELECT codABC_id AS codabc_id, descrit || ' - ' || grau AS grau_descrit FROM "
                              "tbPlano_Saude_Familias_CodeABC WHERE codABC_id <> 1 ORDER BY descrit");
    case FundPick::Sexes:
        return QStringLiteral("SELECT sexo_id, descrit FROM tbSexos ORDER BY descrit");
    case FundPick::FamilyInsurers:
        return QStringLiteral("SELECT seguradora_id, descrit FROM tbPlano_Saude_Familias_Seguradoras ORDER BY descrit");
    case FundPick::WorkSituations:
        return QStringLiteral("SELECT situacao_laboral_id, descrit FROM tbAssociados_Situacoes_Laborais ORDER BY descrit");
    case FundPick::WorkSituationCauses:
        return QStringLiteral("SELECT situacao_laboral_causa_id, descrit FROM tbAssociados_Situacoes_Laborais_Causas "
                              "ORDER BY descrit");
    }
    return QString();
}

} // namespace qv::membership::fund
