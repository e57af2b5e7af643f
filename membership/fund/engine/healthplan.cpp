/*
 * Reads and writes a member's plan subscription and family rows. The two single-row readers keep
 * apart a failed query, which gives nullopt and fills *error, and a missing row, which gives a
 * result with found false. Writers answer with an Outcome: a negative row count is a database
 * failure, and for an update zero rows means that the record is gone. Where a write takes several
 * statements they share a transaction that is committed last, so an earlier return leaves without
 * a commit.
 */
#include "healthplan.h"
#include "connection.h"
#include "fundvalues.h"
#include "memberstore.h"
#include "parentlocks.h"
#include "qvvariant.h"

namespace qv::membership::fund {

using qv::db::Connection;

bool PlanRow::subscribed() const
{
    if (qv::IsEmptyOrNull(noDiverso1))
        return false;
    // The comparison is on text, not on a number: " 0 " is trimmed to "0" and counts as not
    // subscribed, while "1" and also "00" count as subscribed.
    const QString t = noDiverso1.toString().trimmed();
    return !t.isEmpty() && t != QLatin1String("0");
}

std::optional<PlanRow> ReadPlanRow(Connection& c, qint32 contactId, QString* error)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT no_diverso1, seguro_data, seguro_data_carencia, seguro_data_rescisao "
                                             "FROM tbAssociados WHERE contacto_id = ?"),
                              {contactId});
    if (!rs) {
        *error = c.LastErrorText();
        return std::nullopt;
    }
    PlanRow r;
    if (!rs->EOF_()) {
        r.found = true;
        r.noDiverso1 = rs->Value(0);
        r.data = rs->Value(1);
        r.carencia = rs->Value(2);
        r.rescisao = rs->Value(3);
    }
    return r;
}

Outcome SavePlan(Connection& c, qint32 contactId, bool ticked, const QVariant& data, const QVariant& carencia,
                 const QVariant& rescisao)
{
    // The tick goes into two columns, as a number in seguro and as text in no_diverso1; both must
    // change together, because subscribed() judges by no_diverso1 alone. The values follow the
    // order of the question marks, with the key last.
    const qint64 n = c.Execute(QStringLiteral("UPDATE tbAssociados SET seguro_data = ?, seguro_data_carencia = ?, seguro_data_rescisao = ?, "
                                              "seguro = ?, no_diverso1 = ? WHERE contacto_id = ?"),
                               {DateValue(data), DateValue(carencia), DateValue(rescisao), ticked ? 1 : 0,
                                ticked ? QStringLiteral("1") : QStringLiteral("0"), contactId});
    if (n < 0)
        return Failed(c);
    return n == 0 ? Outcome::Refuse(RemovedMeanwhile()) : Outcome();
}

qv::db::RecordsetPtr FamilyList(Connection& c, qint32 contactId, QString* error)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT socio_familia_id, nome, grau_descrit, data_nascimento FROM vwPlano_Saude_Familias "
                                             "WHERE socio_id = ? ORDER BY grau_descrit, socio_familia_id"),
                              {contactId});
    // A failed query gives a null pointer, a query without rows gives a recordset already at its
    // end; callers must test the pointer before they read.
    if (!rs)
        *error = c.LastErrorText();
    return rs;
}

Outcome RemoveFamilyMember(Connection& c, qint32 socioFamiliaId, qint32 contactId)
{
    qv::db::Transaction t(c);
    bool ok = false;
    const QVariant code = c.Scalar(QStringLiteral("SELECT codABC_id FROM tbPlano_Saude_Familias WHERE socio_familia_id = ?"),
                                   {socioFamiliaId}, &ok);
    if (!ok)
        return Failed(c);
    // Movements carry the code's text and not its id, so the id is looked up in the code table and
    // matched through descrit. The count goes by member and code, not by the single family row:
    // with two children under one code, a movement for either blocks the removal of both.
    const QVariant n = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbPlano_Saude_Movimentos m JOIN tbPlano_Saude_Familias_CodeABC k "
                                               "ON m.codABC = k.descrit WHERE k.codABC_id = ? AND m.socio_id = ?"),
                                {qv::IsEmptyOrNull(code) ? 0 : code.toInt(), contactId}, &ok);
    if (!ok)
        return Failed(c);
    if (n.toLongLong() > 0)
        return Outcome::Refuse(QStringLiteral("Não é possível remover este familiar porque tem lançamentos associados."));
    if (c.Execute(QStringLiteral("DELETE FROM tbPlano_Saude_Familias WHERE socio_familia_id = ?"), {socioFamiliaId}) < 0)
        return Failed(c);
    return t.commit() ? Outcome() : Failed(c);
}

std::optional<FamilyRow> ReadFamilyMember(Connection& c, qint32 socioFamiliaId, QString* error)
{
    // Value(0) to Value(7) below follow this column list, so a column added in the middle shifts
    // the indexes after it.
    auto rs = c.OpenRecordset(QStringLiteral("SELECT nome, codABC_id, sexo, data_nascimento, data_carencia, seguradora_id, no_empresa, "
                                             "inactivo FROM tbPlano_Saude_Familias WHERE socio_familia_id = ?"),
                              {socioFamiliaId});
    if (!rs) {
        *error = c.LastErrorText();
        return std::nullopt;
    }
    FamilyRow r;
    if (!rs->EOF_()) {
        r.found = true;
        r.nome = rs->Value(0);
        r.codAbcId = rs->Value(1);
        r.sexo = rs->Value(2);
        r.nascimento = rs->Value(3);
        r.carencia = rs->Value(4);
        r.seguradoraId = rs->Value(5);
        r.noEmpresa = rs->Value(6);
        r.inactivo = rs->Value(7);
    }
    return r;
}

Outcome SaveFamilyMember(Connection& c, const FamilyInput& in, qint32* newId)
{
    // The required fields are checked before the transaction opens, so an incomplete form costs no
    // database work. The second text of each refusal names the field at fault.
    if (in.nome.trimmed().isEmpty())
        return Outcome::Refuse(QStringLiteral("Para gravar este registo tem de indicar o nome."), QStringLiteral("FXNome"));
    if (qv::IsEmptyOrNull(in.codAbcId))
        return Outcome::Refuse(QStringLiteral("Para gravar este registo tem o grau de parentesco."), QStringLiteral("FXCodABC"));
    if (qv::IsEmptyOrNull(in.sexo))
        return Outcome::Refuse(QStringLiteral("Para gravar este registo tem o sexo."), QStringLiteral("FXSexo"));
    // The check looks at what DateValue returns, since that is what gets stored: a date it turns
    // into Null is refused like a missing one.
    const QVariant nascimento = DateValue(in.nascimento);
    if (qv::IsEmptyOrNull(nascimento))
        return Outcome::Refuse(QStringLiteral("Para gravar este registo tem a data de nascimento."), QStringLiteral("FXData_Nascimento"));
    // One list serves both statements: their first eight placeholders stand in this order, and the
    // ninth is the row's id for an update or the member's id for an insert. An update therefore
    // leaves socio_id alone.
    const QVariantList values{IdOrNull(in.codAbcId), in.nome.trimmed(), nascimento, DateValue(in.carencia), IdOrNull(in.sexo),
                              IdOrNull(in.seguradoraId), TrimmedOrNull(in.noEmpresa), in.inactivo ? 1 : 0};
    qv::db::Transaction t(c);
    // This must run inside the transaction and ahead of the write that stores the insurer's id;
    // without an insurer the value passed is Null.
    if (!qv::db::ParentLocks::Keep(c, {{QStringLiteral("tbPlano_Saude_Familias_Seguradoras"), QStringLiteral("seguradora_id"), IdOrNull(in.seguradoraId)}}))
        return Failed(c);
    if (in.id != 0) {
        const qint64 n = c.Execute(QStringLiteral("UPDATE tbPlano_Saude_Familias SET codABC_id = ?, nome = ?, data_nascimento = ?, "
                                                  "data_carencia = ?, sexo = ?, seguradora_id = ?, no_empresa = ?, inactivo = ? "
                                                  "WHERE socio_familia_id = ?"),
                                   values + QVariantList{in.id});
        if (n < 0)
            return Failed(c);
        if (n == 0)
            return Outcome::Refuse(RemovedMeanwhile());
    } else {
        if (c.Execute(QStringLiteral("INSERT INTO tbPlano_Saude_Familias (codABC_id, nome, data_nascimento, data_carencia, sexo, "
                                     "seguradora_id, no_empresa, inactivo, socio_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      values + QVariantList{in.socioId})
            < 0)
            return Failed(c);
        bool ok = false;
        // The identity is that of the latest insert on this connection, so it is read before
        // another statement can replace it.
        const QVariant last = c.LastIdentity(&ok);
        if (!ok)
            return Failed(c);
        // *newId is filled ahead of the commit, so it counts only when the outcome is a success.
        // An update leaves it untouched, and a caller that does not need the key may pass null.
        if (newId && !qv::IsEmptyOrNull(last))
            *newId = last.toInt();
    }
    return t.commit() ? Outcome() : Failed(c);
}

} // namespace qv::membership::fund
