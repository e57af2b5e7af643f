#pragma once
/** @file What the quota runs share (no widgets): the outcome of a run, the dues engine of the members library
 *  working on the run's connection, the run's transactions and month bounds.
 *
 *  One connection: the run lends its connection to QvMembership.Quotas (LendConnection), so the engine's quotas,
 *  documents, incomes and counters join the run's transaction. With protection ticked the whole run is one
 *  transaction; unticked each source row (each member) is one. */
#include "outcome.h"
#include "connection.h"
#include "iquotas.h"
#include "currency.h"
#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace qv::duesimports {

/** How a run ended: done (importId is its log header, message the closing one), refused before writing
 *  anything (message, title, icon and focus to show), stopped after starting (a refusal whose log header
 *  keeps no end), or failed (message is the error to report). */
struct RunOutcome : qv::Outcome {
    RunOutcome() = default;
    RunOutcome(const qv::Outcome& o) : qv::Outcome(o) {}
    bool stopped = false; ///< refused after the run began
    qint64 importId = 0;
    int processed = 0;
    int rejected = 0;     ///< rows refused and logged
};

/** The message of an engine that does not start. */
inline QString EngineLoginText() { return QStringLiteral("Não foi possível iniciar a DLL do Módulo dos Associados."); }

/** QvMembership.Quotas for one run, created by class name, working on the run's connection until released. */
class DuesEngine {
public:
    explicit DuesEngine(qv::db::Connection& c);
    ~DuesEngine();
    DuesEngine(const DuesEngine&) = delete;
    DuesEngine& operator=(const DuesEngine&) = delete;

    /** Why the class could not be created ("" when it was). */
    QString error() const { return m_error; }
    /** Login with the back office's user and scrambled password; then the run's connection is lent. */
    bool Login(const QString& user, const QString& password);
    /** ProcessarQuota; a fault inside the engine comes back in *fault (the row must then be undone). */
    QString ProcessarQuota(qint32 contactId, qint32& quotaId, qint32 tipoId, qv::Currency value, qint32 ano, qint32 mes,
                           qv::Currency taxa, qv::Currency rend1, qv::Currency rend2, bool flags, QString* fault);
    /** ProcessarQuotas: one answer per order, each with the fault that stopped it ("" when none). */
    QList<qv::QuotaAnswer> ProcessarQuotas(const QList<qv::QuotaOrder>& orders);
    /** ProcessarRendimento; false and *fault on a fault. */
    bool ProcessarRendimento(qint32 contactId, qint32 ano, qint32 mes, qv::Currency rend1, qv::Currency rend2, qint32 flags,
                             QString* fault);

private:
    qv::db::Connection& m_c;
    std::unique_ptr<QObject> m_object;
    qv::IQuotas* m_quotas = nullptr;
    QString m_error;
};

/** Where a failure stopped a file run, and what stayed, in the document imports' words. line: the file line
 *  where the failing record starts (FileLine of the record set at that record); -1: after the last line. */
QString FailureAt(int line, const QString& error, bool protectedRun, int rowsBefore);

/** A whole number the way the run reads a typed or read value ("12", " 3 ", "2,6" rounds half to even); nullopt
 *  when not numeric. */
std::optional<qint64> WholeNumber(const QVariant& value);

/** An amount read from a file cell (the import family's reading: "." is the decimal comma, no comma means cents). */
qv::Currency AmountOf(const QString& column, const class qv::db::Recordset& rs);

} // namespace qv::duesimports
