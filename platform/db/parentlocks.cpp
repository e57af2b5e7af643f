#include "parentlocks.h"
#include "connectionprivate.h"
#include "dialect.h"
#include "internal.h"
#include <QAtomicInt>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <algorithm>
#include <sqlite3.h>

namespace qv::db {

namespace {

const QString kSource = QStringLiteral("ParentLocks");

QMutex g_seamLock;
std::function<void(Connection&, const QString&)> g_beforeRemove;

bool nothingStored(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    return v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

} // namespace

namespace {

QAtomicInt g_jobLockWait = 5000;

/** Tries the lock keyExpression (a bigint expression of one parameter) names until it is taken or the
 *  wait is over: a short pause first, growing to a quarter of a second. */
bool lockWithin(Connection& c, const QString& keyExpression, const QVariant& key)
{
    if (c.backend() != Backend::PostgreSQL)
        return true;
    const QString sql = QStringLiteral("SELECT pg_try_advisory_xact_lock(%1)").arg(keyExpression);
    QElapsedTimer waited;
    waited.start();
    for (qint64 pause = 20;; pause = std::min<qint64>(pause * 2, 250)) {
        bool ok = false;
        const QVariant taken = c.Scalar(sql, {key}, &ok);
        if (!ok)
            return false;
        if (taken.toBool())
            return true;
        const qint64 left = JobLockWait() - waited.elapsed();
        if (left <= 0) {
            ConnectionInternals::AddError(c, ErrTimeout, JobBusyText(), QStringLiteral("LockForTransaction"));
            return false;
        }
        QThread::msleep(static_cast<unsigned long>(std::min(pause, left)));
    }
}

/** SQLite: begins tx with the file's write lock waited for at most the job's wait, the connection's busy
 *  time-out set back after it; another writer past the wait is the job's refusal. */
bool beginWithin(Transaction& tx, Connection& c)
{
    if (c.backend() != Backend::SQLite || c.InTransaction())
        return tx.Begin();
    sqlite3* h = detail::SqliteHandle(c.database());
    if (h)
        sqlite3_busy_timeout(h, JobLockWait());
    const bool began = tx.Begin();
    if (h)
        sqlite3_busy_timeout(h, (c.Values().connectTimeout > 0 ? c.Values().connectTimeout : 15) * 1000);
    const QList<Error> errors = c.Errors();
    if (!began && !errors.isEmpty()
        && (errors.last().state == QString::number(SQLITE_BUSY) || errors.last().state == QString::number(SQLITE_LOCKED)))
        ConnectionInternals::AddError(c, ErrTimeout, JobBusyText(), QStringLiteral("BeginJob"));
    return began;
}

} // namespace

QString JobBusyText()
{
    return QStringLiteral("Outro posto está a fazer esta operação; tente de novo dentro de momentos.");
}

int JobLockWait()
{
    return g_jobLockWait.loadRelaxed();
}

void SetJobLockWait(int milliseconds)
{
    g_jobLockWait.storeRelaxed(std::max(0, milliseconds));
}

bool LockForTransaction(Connection& c, qint64 key)
{
    return lockWithin(c, QStringLiteral("CAST(? AS bigint)"), key);
}

bool LockForTransaction(Connection& c, const QString& name)
{
    return lockWithin(c, QStringLiteral("hashtext(?)"), name.toLower());
}

bool BeginJob(Transaction& tx, Connection& c, qint64 key)
{
    return beginWithin(tx, c) && LockForTransaction(c, key);
}

bool BeginJob(Transaction& tx, Connection& c, const QString& name)
{
    return beginWithin(tx, c) && LockForTransaction(c, name);
}

QString ParentLocks::RemovedText()
{
    return QStringLiteral("Não foi possível gravar: um dos valores escolhidos foi removido entretanto por outro utilizador. "
                          "Escolha outro valor e grave de novo.");
}

bool ParentLocks::Keep(Connection& c, const QList<ParentRow>& parents)
{
    for (const ParentRow& p : parents) {
        if (!IsPlainName(p.table) || !IsPlainName(p.key)) {
            c.addError(ErrCommand, QStringLiteral("Nome de tabela ou coluna inválido: %1.%2").arg(p.table, p.key), kSource);
            return false;
        }
    }
    // Only PostgreSQL inside a transaction has something to hold: SQLite's IMMEDIATE writer already keeps
    // every other writer out, and without a transaction a lock would end with its own statement.
    const bool hold = c.backend() == Backend::PostgreSQL && c.InTransaction();
    for (const ParentRow& p : parents) {
        if (nothingStored(p.value) || (p.mayBeAbsent && !hold))
            continue;
        // FOR KEY SHARE waits for a removal that holds the row and then passes over the row it deleted.
        const QString sql = hold ? QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %2 = ? FOR KEY SHARE) AS l")
                                 : QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?");
        const RecordsetPtr rs = c.OpenRecordset(sql.arg(p.table, p.key), {p.value});
        if (!rs)
            return false;
        const bool there = !rs->EOF_() && rs->Value(0).toLongLong() > 0;
        if (!there && !p.mayBeAbsent) {
            c.addError(ErrCommand, RemovedText(), kSource);
            return false;
        }
    }
    return true;
}

bool ParentLocks::Hold(Connection& c, const QString& table, const QString& key, const QVariant& value)
{
    if (!IsPlainName(table) || !IsPlainName(key)) {
        c.addError(ErrCommand, QStringLiteral("Nome de tabela ou coluna inválido: %1.%2").arg(table, key), kSource);
        return false;
    }
    if (c.backend() != Backend::PostgreSQL)
        return true;
    if (!c.InTransaction()) {
        c.addError(ErrNoTransaction, QStringLiteral("A remoção tem de correr dentro de uma transacção."), kSource);
        return false;
    }
    return c.OpenRecordset(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? FOR UPDATE").arg(table, key), {value}) != nullptr;
}

qint64 ParentLocks::Remove(Connection& c, const QString& table, const QString& key, const QVariant& value)
{
    if (!IsPlainName(table) || !IsPlainName(key)) {
        c.addError(ErrCommand, QStringLiteral("Nome de tabela ou coluna inválido: %1.%2").arg(table, key), kSource);
        return -1;
    }
    std::function<void(Connection&, const QString&)> pause;
    {
        QMutexLocker lock(&g_seamLock);
        pause = g_beforeRemove;
    }
    if (pause)
        pause(c, table);
    return c.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, key), {value});
}

void ParentLocks::SetBeforeRemove(std::function<void(Connection&, const QString&)> pause)
{
    QMutexLocker lock(&g_seamLock);
    g_beforeRemove = std::move(pause);
}

} // namespace qv::db
