/*
 * Reads in a few statements what the import would otherwise ask row by row, and keeps the answers
 * in maps by member. readMembers must succeed first, because the other reads take their contact
 * ids from it through eachChunk. The maps record "asked and nothing there" as an entry of its own,
 * so a caller queries the database only when there is no entry. Incomes and quotas are handed out
 * once and then removed, because settling a row can change the tables behind them.
 */
#include "paymentsreads.h"
#include "marks.h"
#include "duesrun.h"
#include "qvvariant.h"
#include "values.h"
#include <QSet>

namespace qv::duesimports {

namespace {

// Keeps the number of bound parameters per statement bounded: 1200 members take three statements
// of 500, 500 and 200.
constexpr int Chunk = 500;

} // namespace

// On failure the map is emptied and m_membersRead stays false, so member() gives no answers and
// eachChunk refuses to run.
bool PaymentsReads::readMembers(const QList<QVariant>& keys)
{
    m_members.clear();
    m_membersRead = false;
    QList<QVariant> distinct;
    QSet<QString> seen;
    // Keys are told apart by their text, so a number 17 and the text "17" count as one and the
    // first seen is bound.
    for (const QVariant& k : keys)
        if (!qv::IsEmptyOrNull(k) && !seen.contains(k.toString())) {
            seen.insert(k.toString());
            distinct << k;
        }
    // the server compares, as the line's own query does: the key as bound against the number trimmed
    for (qsizetype at = 0; at < distinct.size(); at += Chunk) {
        const QList<QVariant> part = distinct.mid(at, Chunk);
        QStringList values;
        for (qsizetype i = 0; i < part.size(); ++i)
            values << QStringLiteral("(?)");
        // Both PostgreSQL and SQLite name the first column of a VALUES list column1. MIN picks the
        // lowest contact when several share a number.
        auto rs = m_c.OpenRecordset(QStringLiteral("SELECT k.column1, MIN(a.contacto_id) FROM (VALUES %1) AS k JOIN tbAssociados a ON "
                                                   "TRIM(a.no_empresa) = k.column1 GROUP BY k.column1")
                                        .arg(values.join(QStringLiteral(", "))),
                                    QVariantList(part.cbegin(), part.cend()));
        if (!rs) {
            m_members.clear();
            return false;
        }
        // Entered as 0 before the results are read, so a number without a member is known to have
        // none and needs no second query.
        for (const QVariant& k : part)
            m_members.insert(k.toString(), 0);
        for (; !rs->EOF_(); rs->MoveNext())
            m_members.insert(rs->Value(0).toString(), rs->Value(1).toInt());
    }
    m_membersRead = true;
    return true;
}

// No value means that the key was not read and the caller must query; 0 means that it was read and
// no member has it.
std::optional<qint32> PaymentsReads::member(const QVariant& key) const
{
    if (!m_membersRead || qv::IsEmptyOrNull(key))
        return std::nullopt;
    const auto it = m_members.constFind(key.toString());
    if (it == m_members.cend())
        return std::nullopt;
    return it.value();
}

// Leaves out the zeros that stand for unmatched numbers. The order is that of a QSet, so callers
// must not rely on it.
QList<qint32> PaymentsReads::members() const
{
    QSet<qint32> ids;
    for (auto it = m_members.cbegin(); it != m_members.cend(); ++it)
        if (it.value() != 0)
            ids.insert(it.value());
    return QList<qint32>(ids.cbegin(), ids.cend());
}

// The sql needs %1 where the marks of the IN list go. Without matched members it runs nothing and
// returns true. take also gets the chunk's ids, so it can make entries for members that return no
// rows.
bool PaymentsReads::eachChunk(const QString& sql, const QVariantList& tail,
                              const std::function<void(const QList<qint32>&, const qv::db::RecordsetPtr&)>& take)
{
    if (!m_membersRead)
        return false;
    const QList<qint32> ids = members();
    // An id falls into one chunk only, so sums grouped by contact are complete within a single
    // statement.
    for (qsizetype at = 0; at < ids.size(); at += Chunk) {
        const QList<qint32> part = ids.mid(at, Chunk);
        QVariantList params;
        for (qint32 id : part)
            params << id;
        // The ids are bound first, so the IN list must stand before the other placeholders in the
        // sql.
        params << tail;
        const qv::db::RecordsetPtr rs = m_c.OpenRecordset(sql.arg(qv::db::Marks(part.size())), params);
        if (!rs)
            return false;
        take(part, rs);
    }
    return true;
}

bool PaymentsReads::readIncomes(int ano, int mes)
{
    m_incomes.clear();
    m_incomesAno = ano;
    m_incomesMes = mes;
    const bool ok = eachChunk(QStringLiteral("SELECT contacto_id, SUM(rend1), SUM(rend2) FROM tbAssociados_Rendimentos WHERE "
                                             "contacto_id IN (%1) AND data >= ? AND data <= ? GROUP BY contacto_id"),
                              {qv::MonthFirstMoment(ano, mes), qv::MonthLastMoment(ano, mes)}, [this](const QList<qint32>& part, const qv::db::RecordsetPtr& rs) {
                                  // Members without incomes get a pair of nulls, which row() turns
                                  // into zeros without another query.
                                  for (qint32 id : part)
                                      m_incomes.insert(id, {QVariant(), QVariant()});
                                  for (; !rs->EOF_(); rs->MoveNext())
                                      m_incomes.insert(rs->Value(0).toInt(), {rs->Value(1), rs->Value(2)});
                              });
    // A later chunk may fail after earlier ones were stored; partial results are dropped.
    if (!ok)
        m_incomes.clear();
    return ok;
}

// A row of another month gets no value and leaves the entry in place. A second row of the same
// member and month finds it gone and must query, since the first may have written incomes.
std::optional<std::pair<QVariant, QVariant>> PaymentsReads::takeIncomes(qint32 member, int ano, int mes)
{
    if (ano != m_incomesAno || mes != m_incomesMes)
        return std::nullopt;
    const auto it = m_incomes.find(member);
    if (it == m_incomes.end())
        return std::nullopt;
    const std::pair<QVariant, QVariant> sums = it.value();
    m_incomes.erase(it);
    return sums;
}

bool PaymentsReads::readQuotas(int ano, int mes, qint32 tipoId)
{
    m_quotas.clear();
    m_quotasAno = ano;
    m_quotasMes = mes;
    const bool ok = eachChunk(QStringLiteral("SELECT contacto_id, quota_id, valor, inprogress FROM tbAssociados_Quotas WHERE "
                                             "contacto_id IN (%1) AND ano = ? AND mes = ? AND tipo_id = ? "
                                             "ORDER BY contacto_id, COALESCE(valor, 0) DESC, quota_id"),
                              {ano, mes, tipoId}, [this](const QList<qint32>& part, const qv::db::RecordsetPtr& rs) {
                                  for (qint32 id : part)
                                      m_quotas.insert(id, MonthQuota());
                                  for (; !rs->EOF_(); rs->MoveNext()) {
                                      MonthQuota& q = m_quotas[rs->Value(0).toInt()];
                                      // The sort puts the highest valor first, null counting as 0,
                                      // then the lowest quota_id, and only the first row is kept.
                                      // Of quotas 7 (10), 8 (12) and 9 (12), number 8 stays.
                                      if (q.found)
                                          continue;
                                      q.found = true;
                                      q.id = rs->Value(1).toInt();
                                      q.valor = rs->Value(2);
                                      q.inprogress = rs->Value(3);
                                  }
                              });
    if (!ok)
        m_quotas.clear();
    return ok;
}

// The entry is removed before the month is compared, so even a row of another month uses it up.
// Later rows of that member in the pass get no value and can't work from a copy taken before the
// earlier row was settled.
std::optional<MonthQuota> PaymentsReads::takeQuota(qint32 member, int ano, int mes)
{
    const auto it = m_quotas.find(member);
    if (it == m_quotas.end())
        return std::nullopt;
    const MonthQuota q = it.value();
    m_quotas.erase(it);
    if (ano != m_quotasAno || mes != m_quotasMes)
        return std::nullopt;
    return q;
}

bool PaymentsReads::readPaid(int ano, int mes, qint32 tipoDoc, qint32 armazem, qint32 recibo)
{
    m_paid.clear();
    m_paidRead = false;
    QString sql = QStringLiteral("SELECT d.contacto_id, SUM(p.valor) FROM tbDocumentos d JOIN tbDocumentos_Pagamentos p ON p.armazem_id = "
                                 "d.armazem_id AND p.documento_main_id = d.documento_main_id WHERE d.contacto_id IN (%1) AND d.data >= ? "
                                 "AND d.data <= ? AND (d.tipo_doc_id = ? OR d.tipo_doc_id = 0) AND COALESCE(p.anulado, 0) = 0");
    QVariantList tail{qv::MonthFirstMoment(ano, mes), qv::MonthLastMoment(ano, mes), tipoDoc};
    // A receipt of 0 means none yet, so there is nothing to leave out. The two values join tail in
    // the order of their placeholders.
    if (recibo != 0) {
        sql += QStringLiteral(" AND NOT (p.recibo_id = ? AND p.armazem_id = ?)");
        tail << recibo << armazem;
    }
    // GROUP BY is added last because the receipt condition above still belongs to the WHERE
    // clause.
    m_paidRead = eachChunk(sql + QStringLiteral(" GROUP BY d.contacto_id"), tail, [this](const QList<qint32>& part, const qv::db::RecordsetPtr& rs) {
        for (qint32 id : part)
            m_paid.insert(id, QVariant());
        for (; !rs->EOF_(); rs->MoveNext())
            m_paid.insert(rs->Value(0).toInt(), rs->Value(1));
    });
    if (!m_paidRead)
        m_paid.clear();
    return m_paidRead;
}

QString PickerSql(DuesPick pick)
{
    switch (pick) {
    case DuesPick::QuotaTypes:
        return QStringLiteral("SELECT * FROM tbAssociados_Quotas_Tipos ORDER BY descrit");
    case DuesPick::AutomaticQuotaTypes:
        return QStringLiteral("SELECT * FROM tbAssociados_Quotas_Tipos WHERE automatic <> 0 ORDER BY descrit");
    case DuesPick::Companies:
        return QStringLiteral("SELECT * FROM tbAssociados_Empresas ORDER BY descrit");
    }
    // Reached only by a value outside the enumerators; callers then get no statement.
    return QString();
}

// A failed query comes back as a null record set, which the caller must test before reading.
qv::db::RecordsetPtr OpenMasterReceipt(qv::db::Connection& c, qint64 masterId)
{
    return c.OpenRecordset(QStringLiteral("SELECT recibo_id, armazem_id FROM vwDocumentos_Recibos WHERE recibo_master_id = ?"),
                           {masterId});
}

} // namespace qv::duesimports
