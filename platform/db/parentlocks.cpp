#include "parentlocks.h"
#include "dialect.h"
#include <QMutex>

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

bool LockForTransaction(Connection& c, qint64 key)
{
    if (c.backend() != Backend::PostgreSQL)
        return true;
    bool ok = false;
    return c.Scalar(QStringLiteral("SELECT 1 FROM (SELECT pg_advisory_xact_lock(?)) l"), {key}, &ok).isValid() && ok;
}

bool LockForTransaction(Connection& c, const QString& name)
{
    if (c.backend() != Backend::PostgreSQL)
        return true;
    bool ok = false;
    return c.Scalar(QStringLiteral("SELECT 1 FROM (SELECT pg_advisory_xact_lock(hashtext(?))) l"), {name.toLower()}, &ok).isValid() && ok;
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
