#pragma once
/** @file What the quota payments import reads for all the file's lines at once instead of line by line (no
 *  widgets): the member of each company number, and for one pass the members' income sums and what their
 *  documents of the window month were paid before the run. A line whose answer was not read so (another
 *  month) reads it itself, as before. The run's own writes never reach these answers
 *  (it writes no member; its payments go on its own receipt, which the paid sums leave out), except the
 *  incomes and the month's quota, which each member takes once: a later line of the same member reads them
 *  again (only a member's own lines write its incomes and quotas). */
#include "connection.h"
#include "settlement.h"
#include <QHash>
#include <QList>
#include <QVariant>
#include <functional>
#include <optional>

namespace qv::duesimports {

class PaymentsReads {
public:
    explicit PaymentsReads(qv::db::Connection& c) : m_c(c) {}

    /** The members of the company numbers as the line reads them (text, trimmed; Null ones are left out): the
     *  first by contacto_id whose number, trimmed of spaces, is the key. False when the read failed. */
    bool readMembers(const QList<QVariant>& keys);
    /** The member of key (0: none); nullopt when it was not read. */
    std::optional<qint32> member(const QVariant& key) const;

    /** For one pass: the income sums of the members read by readMembers in the month ano/mes. */
    bool readIncomes(int ano, int mes);
    /** The member's sums of that month (rend1, rend2; Null when none), once; nullopt when not read, taken
     *  already or for another month. */
    std::optional<std::pair<QVariant, QVariant>> takeIncomes(qint32 member, int ano, int mes);

    /** For one pass: the quota of the members read by readMembers in the month ano/mes of type tipoId, the
     *  one the line's own read would find first (greatest value, then lowest id). */
    bool readQuotas(int ano, int mes, qint32 tipoId);
    /** The member's quota of that month (found false when none), for the member's first line of the pass that
     *  settles: nullopt when not read, taken already or asked for another month (which ends it too). */
    std::optional<MonthQuota> takeQuota(qint32 member, int ano, int mes);

    /** For one pass: what the payments not of receipt recibo (0: none yet) paid the members' documents of
     *  the month of type tipoDoc or 0. */
    bool readPaid(int ano, int mes, qint32 tipoDoc, qint32 armazem, qint32 recibo);
    /** The sum (Null when none) for member in the month read; nullopt when not read. */
    const QHash<qint32, QVariant>* paid() const { return m_paidRead ? &m_paid : nullptr; }

private:
    QList<qint32> members() const;
    /** Runs sql (its %1 the marks of a chunk of the members read) once per chunk, the chunk's ids bound before
     *  tail; take gets each chunk's ids and answer. False when a read fails. */
    bool eachChunk(const QString& sql, const QVariantList& tail,
                   const std::function<void(const QList<qint32>&, const qv::db::RecordsetPtr&)>& take);
    qv::db::Connection& m_c;
    QHash<QString, qint32> m_members;
    bool m_membersRead = false;
    QHash<qint32, std::pair<QVariant, QVariant>> m_incomes;
    int m_incomesAno = 0, m_incomesMes = 0;
    QHash<qint32, MonthQuota> m_quotas;
    int m_quotasAno = 0, m_quotasMes = 0;
    QHash<qint32, QVariant> m_paid;
    bool m_paidRead = false;
};

/** The lists the dues import windows' pickers fill from (whole rows, by descrit). */
enum class DuesPick { QuotaTypes, AutomaticQuotaTypes, Companies };
QString PickerSql(DuesPick pick);

/** The first receipt of a master receipt (recibo_id, armazem_id); null when the read fails. */
qv::db::RecordsetPtr OpenMasterReceipt(qv::db::Connection& c, qint64 masterId);

} // namespace qv::duesimports
