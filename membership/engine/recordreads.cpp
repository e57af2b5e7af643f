/*
 * Runs the SQL behind one member's window on the caller's connection and keeps nothing between
 * calls. The openers return the recordset just as the connection gives it, so the caller tests it
 * and asks the connection for the error. The calls that take an error pointer send their failures
 * through one shared helper that picks the message. Both kind conversions go through one
 * transactional routine, which adds the missing subtype row before it sets genero_id.
 */
#include "recordreads.h"
#include "qvvariant.h"
#include "values.h"
#include <QDateTime>
#include <QStringList>

namespace qv::membership {

using qv::db::Connection;

namespace {

// The result is false in every case, so callers can write "|| fail(c, error)" as their last step.
// A null error just drops the message. The text is the connection's latest error, so no other
// statement may run on it first.
bool fail(Connection& c, QString* error)
{
    if (error)
        *error = c.LastErrorText().isEmpty() ? QStringLiteral("Erro na base de dados.") : c.LastErrorText();
    return false;
}

// Shared by the list and the single row, so both give the same columns in the same positions. The
// trailing space lets a WHERE clause be appended directly.
const QString kQuotaColumns = QStringLiteral("SELECT quota_id, ano, mes, tipo, nome_union, data, rend1, rend2, valor, divida "
                                             "FROM vwAssociados_Quotas ");

/** Adds a row keyed by contacto_id to the table unless the contact has one, then sets genero_id. */
bool convert(Connection& c, qint32 contactId, const QString& table, const QString& insert, const QVariantList& params,
             int genero, QString* error)
{
    qv::db::Transaction t(c);
    bool ok = false;
    // A table name cannot be a bound parameter, hence arg(). ok tells a failed count apart from a
    // real 0.
    const QVariant n = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE contacto_id = ?").arg(table), {contactId}, &ok);
    // The order matters: a failed count stops before any write, and a count of 1 skips the insert
    // but still runs the UPDATE. Only a negative result is a failure, so an UPDATE that touches 0
    // rows passes. The message is fetched before t is destroyed, as the return value is computed
    // first.
    if (!ok || (n.toLongLong() == 0 && c.Execute(insert, params) < 0)
        || c.Execute(QStringLiteral("UPDATE tbContactos SET genero_id = ? WHERE contacto_id = ?"), {genero, contactId}) < 0)
        return fail(c, error);
    return t.commit() || fail(c, error);
}

} // namespace

qv::db::RecordsetPtr OpenClientRow(Connection& c, qint32 contactId)
{
    return c.OpenRecordset(QStringLiteral("SELECT * FROM vwClientes WHERE contacto_id = ?"), {contactId});
}

qv::db::RecordsetPtr OpenContactRow(Connection& c, qint32 contactId)
{
    return c.OpenRecordset(QStringLiteral("SELECT * FROM tbContactos WHERE contacto_id = ?"), {contactId});
}

qv::db::RecordsetPtr OpenMemberRow(Connection& c, qint32 contactId)
{
    return c.OpenRecordset(QStringLiteral("SELECT * FROM tbAssociados WHERE contacto_id = ?"), {contactId});
}

bool ConvertToOrganisation(Connection& c, qint32 contactId, QString* error)
{
    return convert(c, contactId, QStringLiteral("tbContactos_Institucionais"),
                   QStringLiteral("INSERT INTO tbContactos_Institucionais (contacto_id) VALUES (?)"), {contactId}, 2, error);
}

PersonConversion ConvertToPerson(Connection& c, qint32 contactId, QString* error)
{
    bool ok = false;
    const QVariant name = c.Scalar(QStringLiteral("SELECT nome_union FROM tbContactos WHERE contacto_id = ?"), {contactId}, &ok);
    // The comma keeps the message that fail() stores, discards its false and returns Failed.
    if (!ok)
        return fail(c, error), PersonConversion::Failed;
    const QString text = qv::TextOrEmpty(name);
    if (text.isEmpty())
        return PersonConversion::NoName;
    // The name is used by the insert alone: a contact that already has a tbContactos_Singulares
    // row keeps the nome stored there.
    return convert(c, contactId, QStringLiteral("tbContactos_Singulares"),
                   QStringLiteral("INSERT INTO tbContactos_Singulares (contacto_id, nome) VALUES (?, ?)"), {contactId, text}, 1,
                   error)
               ? PersonConversion::Done
               : PersonConversion::Failed;
}

// There are three answers, so test the optional before its value: used as a condition by itself it
// only says that the read worked, even when the flag inside is false.
std::optional<bool> SituationNeedsCause(Connection& c, const QVariant& situacaoId, QString* error)
{
    bool ok = false;
    const QVariant need = c.Scalar(QStringLiteral("SELECT need_causa FROM tbAssociados_Situacoes_Laborais WHERE situacao_laboral_id = ?"),
                                   {situacaoId}, &ok);
    if (!ok) {
        fail(c, error);
        return std::nullopt;
    }
    return qv::IsNonZero(need);
}

// The inner join drops an event whose tipo_quota_id is Null or matches no type, which is how the
// recordset comes back empty.
qv::db::RecordsetPtr OpenModalityQuota(Connection& c, qint32 eventoId)
{
    return c.OpenRecordset(QStringLiteral("SELECT q.quota_valor FROM tbContactos_Eventos_Tipos e INNER JOIN tbAssociados_Quotas_Tipos q "
                                          "ON q.tipo_id = e.tipo_quota_id WHERE e.evento_id = ?"),
                           {eventoId});
}

qv::db::RecordsetPtr OpenQuotaList(Connection& c, qint32 contactId, const QDate& from, const QDate& to, const QVariant& tipoId)
{
    QString sql = kQuotaColumns + QStringLiteral("WHERE contacto_id = ? AND data >= ? AND data <= ?");
    // The values follow the order of the question marks: contact, first day, last day, then the
    // type if it is added below.
    QVariantList p{contactId, QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0))};
    // Only an invalid QVariant means all types. A typed null is still valid, so it adds the
    // condition.
    if (tipoId.isValid()) {
        sql += QStringLiteral(" AND tipo_id = ?");
        p << tipoId;
    }
    return c.OpenRecordset(sql + QStringLiteral(" ORDER BY ano, mes, tipo_id"), p);
}

qv::db::RecordsetPtr OpenQuotaListRow(Connection& c, qint32 quotaId)
{
    return c.OpenRecordset(kQuotaColumns + QStringLiteral("WHERE quota_id = ?"), {quotaId});
}

std::optional<int> LastQuotaYear(Connection& c, qint32 contactId, QString* error)
{
    bool ok = false;
    const QVariant last = c.Scalar(QStringLiteral("SELECT MAX(ano) FROM tbAssociados_Quotas WHERE contacto_id = ?"), {contactId}, &ok);
    if (!ok) {
        fail(c, error);
        return std::nullopt;
    }
    // MAX over no rows yields Null, not an empty result, and that becomes 0.
    return qv::IsEmptyOrNull(last) ? 0 : last.toInt();
}

QString LookupListQuery(const QString& table)
{
    static const QStringList known{QStringLiteral("tbAssociados_Empresas"),           QStringLiteral("tbAssociados_Bases"),
                                   QStringLiteral("tbAssociados_Categorias"),         QStringLiteral("tbAssociados_Situacoes_Laborais"),
                                   QStringLiteral("tbAssociados_Modos_Pagamentos"),   QStringLiteral("tbAssociados_Equipamentos"),
                                   QStringLiteral("tbAssociados_Quotas_Tipos")};
    // The name goes into the SQL text, so it must match this list exactly, letter case included. A
    // debug build stops here on any other name; a release build returns an empty query.
    Q_ASSERT(known.contains(table));
    return known.contains(table) ? QStringLiteral("SELECT * FROM %1 ORDER BY descrit").arg(table) : QString();
}

bool RemoveMemberRow(Connection& c, qint32 contactId, QString* error)
{
    // Deleting 0 rows counts as success, so a member without a row is no error.
    return c.Execute(QStringLiteral("DELETE FROM tbAssociados WHERE contacto_id = ?"), {contactId}) >= 0 || fail(c, error);
}

} // namespace qv::membership
