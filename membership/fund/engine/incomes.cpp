/*
 * Keeps a member's income and benefit records and turns the raw text of the amounts into money for
 * both. Income writes lock the member's row first, change the income, and then call
 * MirrorNewestIncome before the commit, so the record and the member's copy of the newest income
 * change together or not at all. Benefits have no such copy and take no lock. The two kinds also
 * treat bad amounts differently: an income is refused, a benefit stores Null.
 */
#include "incomes.h"
#include "connection.h"
#include "fundvalues.h"
#include "currency.h"
#include "fundlock.h"
#include "incomemirror.h"
#include "memberstore.h"
#include "qvvariant.h"
#include "vbruntime.h"

namespace qv::membership::fund {

using qv::db::Connection;

namespace {

QVariant moneyOrNull(const std::optional<qv::Currency>& m)
{
    // Null in the column stands for "no amount", which keeps it apart from a stored zero.
    return m ? QVariant::fromValue(*m) : QVariant();
}


} // namespace

std::optional<qv::Currency> RawMoney(const QString& raw)
{
    const QString t = raw.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The direct parse goes first, because the second way passes through a double; that one is
    // left for text the parse does not accept.
    if (const std::optional<qv::Currency> m = qv::Currency::parse(t))
        return m;
    // a raw value in the Portuguese form with thousands points ("1.234,5")
    return qv::IsNumeric(t) ? std::optional(qv::Currency::fromDouble(qv::ToDouble(t))) : std::nullopt;
}

// ---- incomes ------------------------------------------------------------------------------------------

std::optional<IncomeRow> ReadIncome(Connection& c, qint32 rendId, QString* error)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT contacto_id, data, rend1, rend2 FROM tbAssociados_Rendimentos WHERE rend_id = ?"),
                              {rendId});
    // Nullopt means that the query failed; a missing income is a normal result with found false,
    // so callers test both.
    if (!rs) {
        *error = c.LastErrorText();
        return std::nullopt;
    }
    IncomeRow r;
    if (!rs->EOF_()) {
        r.found = true;
        r.contactId = rs->Value(0);
        r.data = rs->Value(1);
        r.rend1 = rs->Value(2);
        r.rend2 = rs->Value(3);
    }
    return r;
}

qv::db::RecordsetPtr IncomeList(Connection& c, qint32 contactId, QString* error)
{
    // The id settles the order of rows with the same date, so the list does not change its order
    // between two readings.
    auto rs = c.OpenRecordset(QStringLiteral("SELECT rend_id, data, rend1, rend2 FROM tbAssociados_Rendimentos "
                                             "WHERE contacto_id = ? ORDER BY data, rend_id"),
                              {contactId});
    if (!rs)
        *error = c.LastErrorText();
    return rs;
}

Outcome SaveIncome(Connection& c, const IncomeInput& in)
{
    qv::db::Transaction t(c);
    QString error;
    // The lock comes before the same-day count: a second save for this member waits here until the
    // first has ended, and then counts the row that one stored.
    if (!LockMemberRow(c, in.contactId, &error))
        return Outcome::Fail(error);
    const QVariant date = DateValue(in.date);
    // Without a date there is no day to compare, so the same-day check is passed over and the
    // income is stored with a Null date.
    if (!qv::IsEmptyOrNull(date)) {
        const QDate day = date.toDateTime().date();
        bool ok = false;
        // Stored dates carry a time of day, so the day is a range that includes its start and
        // excludes its end: for 5 March at 14:30 it runs from 5 March 00:00 up to, but not
        // including, 6 March 00:00. The row's own id is left out, or saving an existing income
        // again would collide with itself.
        const QVariant n = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Rendimentos WHERE contacto_id = ? "
                                                   "AND rend_id <> ? AND data >= ? AND data < ?"),
                                    {in.contactId, in.id, QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))}, &ok);
        if (!ok)
            return Failed(c);
        if (n.toLongLong() > 0)
            return Outcome::Refuse(QStringLiteral("Não pode introduzir este registo porque já existe um rendimento registado "
                                                  "para a data '%1'.")
                                       .arg(day.toString(QStringLiteral("dd-MM-yyyy"))),
                                   QStringLiteral("FXData"));
    }
    // RawMoney gives nullopt for blank text as well as for text that is no number, so both boxes
    // must be filled; a member without a complement needs "0" there.
    const std::optional<qv::Currency> rend1 = RawMoney(in.rend1Raw), rend2 = RawMoney(in.rend2Raw);
    if (!rend1)
        return Outcome::Refuse(QStringLiteral("O valor introduzido na campo rendimento não é válido."), QStringLiteral("FXRend1"));
    if (!rend2)
        return Outcome::Refuse(QStringLiteral("O valor introduzido na campo complemento não é válido."), QStringLiteral("FXRend2"));
    // The limit holds for the income alone: "0" is refused here but accepted as the complement.
    if (*rend1 <= qv::Currency())
        return Outcome::Refuse(QStringLiteral("O valor introduzido na campo rendimento tem de ser superior a zero."),
                               QStringLiteral("FXRend1"));
    // The order is that of the placeholders in both statements; the update adds the row's id at
    // the end for its WHERE.
    const QVariantList values{in.contactId, date, QVariant::fromValue(*rend1), QVariant::fromValue(*rend2)};
    if (in.id != 0) {
        const qint64 n = c.Execute(QStringLiteral("UPDATE tbAssociados_Rendimentos SET contacto_id = ?, data = ?, rend1 = ?, "
                                                  "rend2 = ? WHERE rend_id = ?"),
                                   values + QVariantList{in.id});
        if (n < 0)
            return Failed(c);
        if (n == 0)
            return Outcome::Refuse(RemovedMeanwhile());
    } else if (c.Execute(QStringLiteral("INSERT INTO tbAssociados_Rendimentos (contacto_id, data, rend1, rend2) VALUES (?, ?, ?, ?)"),
                         values)
               < 0) {
        return Failed(c);
    }
    // The mirror runs after the write, so that it sees the new or changed row, and before the
    // commit, so that its failure keeps the income from being committed too.
    if (!MirrorNewestIncome(c, in.contactId, &error))
        return Outcome::Fail(error);
    return t.commit() ? Outcome() : Failed(c);
}

Outcome RemoveIncome(Connection& c, qint32 rendId, qint32 contactId)
{
    qv::db::Transaction t(c);
    QString error;
    // Removal takes the same lock as SaveIncome, so a save and a removal for one member cannot
    // interleave between the change and its mirror.
    if (!LockMemberRow(c, contactId, &error))
        return Outcome::Fail(error);
    if (c.Execute(QStringLiteral("DELETE FROM tbAssociados_Rendimentos WHERE rend_id = ?"), {rendId}) < 0)
        return Failed(c);
    // The deleted row must be gone before the newest is looked for, or it could be copied to the
    // member again.
    if (!MirrorNewestIncome(c, contactId, &error))
        return Outcome::Fail(error);
    return t.commit() ? Outcome() : Failed(c);
}

// ---- benefits -----------------------------------------------------------------------------------------

std::optional<BenefitRow> ReadBenefit(Connection& c, qint32 benefId, QString* error)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT contacto_id, data, percentagem, tipo_id, capital FROM tbAssociados_Beneficios "
                                             "WHERE benef_id = ?"),
                              {benefId});
    if (!rs) {
        *error = c.LastErrorText();
        return std::nullopt;
    }
    BenefitRow r;
    if (!rs->EOF_()) {
        r.found = true;
        r.contactId = rs->Value(0);
        r.data = rs->Value(1);
        r.percentagem = rs->Value(2);
        r.tipoId = rs->Value(3);
        r.capital = rs->Value(4);
    }
    return r;
}

qv::db::RecordsetPtr BenefitList(Connection& c, qint32 contactId, QString* error)
{
    // The left join keeps a benefit whose type has no row in the type table; its descrit is then
    // Null.
    auto rs = c.OpenRecordset(QStringLiteral("SELECT b.benef_id, b.data, b.percentagem, t.descrit, b.capital "
                                             "FROM tbAssociados_Beneficios b LEFT JOIN tbAssociados_Beneficios_Tipos t "
                                             "ON t.tipo_id = b.tipo_id WHERE b.contacto_id = ? ORDER BY b.data, b.benef_id"),
                              {contactId});
    if (!rs)
        *error = c.LastErrorText();
    return rs;
}

Outcome SaveBenefit(Connection& c, const BenefitInput& in)
{
    if (qv::IsEmptyOrNull(in.tipoId))
        return Outcome::Refuse(QStringLiteral("Tem de indicar o tipo de benefício."), QStringLiteral("FXTipo"));
    // capitalEmpty decides before capitalRaw is looked at, so a raw value left behind by an
    // emptied box is not stored.
    const QVariant capital = in.capitalEmpty ? QVariant() : moneyOrNull(RawMoney(in.capitalRaw));
    // A percentage is stored as the fraction it arrives as: "0,25" for 25 % goes in as 0.25, with
    // no division here.
    const QVariantList values{DateValue(in.date), moneyOrNull(RawMoney(in.percentRaw)), capital, in.tipoId};
    qv::db::Transaction t(c);
    // The member's id is bound by the insert alone; an update finds the benefit by its own id and
    // leaves its owner as it is.
    if (in.id != 0) {
        const qint64 n = c.Execute(QStringLiteral("UPDATE tbAssociados_Beneficios SET data = ?, percentagem = ?, capital = ?, "
                                                  "tipo_id = ? WHERE benef_id = ?"),
                                   values + QVariantList{in.id});
        if (n < 0)
            return Failed(c);
        if (n == 0)
            return Outcome::Refuse(RemovedMeanwhile());
    } else if (c.Execute(QStringLiteral("INSERT INTO tbAssociados_Beneficios (data, percentagem, capital, tipo_id, contacto_id) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                         values + QVariantList{in.contactId})
               < 0) {
        return Failed(c);
    }
    return t.commit() ? Outcome() : Failed(c);
}

Outcome RemoveBenefit(Connection& c, qint32 benefId)
{
    return c.Execute(QStringLiteral("DELETE FROM tbAssociados_Beneficios WHERE benef_id = ?"), {benefId}) < 0 ? Failed(c) : Outcome();
}

} // namespace qv::membership::fund
