#include "parentlocks.h"
#include <QMutex>
#include <QRegularExpression>

namespace qv::db {

namespace {

const QString kSource = QStringLiteral("ParentLocks");

QMutex g_seamLock;
std::function<void(Connection&, const QString&)> g_beforeRemove;

bool plainName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

bool nothingStored(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    return v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

} // namespace

QString ParentLocks::RemovedText()
{
    return QStringLiteral("Não foi possível gravar: um dos valores escolhidos foi removido entretanto por outro utilizador. "
                          "Escolha outro valor e grave de novo.");
}

bool ParentLocks::Keep(Connection& c, const QList<ParentRow>& parents)
{
    for (const ParentRow& p : parents) {
        if (!plainName(p.table) || !plainName(p.key)) {
            c.addError(ErrCommand, QStringLiteral("Nome de tabela ou coluna inválido: %1.%2").arg(p.table, p.key), kSource);
            return false;
        }
    }
    if (c.backend() != Backend::PostgreSQL)
        return true;
    if (!c.InTransaction())
        return true; // each statement commits by itself: there is nothing to hold it until
    for (const ParentRow& p : parents) {
        if (nothingStored(p.value))
            continue;
        // One statement, one snapshot: "seen" counts the row as the statement began; "kept" counts it once
        // locked, after waiting for a removal that held it. Seen but not kept: removed meanwhile.
        const RecordsetPtr rs = c.OpenRecordset(
            QStringLiteral("SELECT (SELECT COUNT(*) FROM %1 WHERE %2 = ?) AS seen, "
                           "(SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %2 = ? FOR KEY SHARE) AS l) AS kept")
                .arg(p.table, p.key),
            {p.value, p.value});
        if (!rs)
            return false;
        if (rs->EOF_())
            continue;
        if (rs->Value(0).toLongLong() > 0 && rs->Value(1).toLongLong() == 0) {
            c.addError(ErrCommand, RemovedText(), kSource);
            return false;
        }
    }
    return true;
}

bool ParentLocks::Hold(Connection& c, const QString& table, const QString& key, const QVariant& value)
{
    if (!plainName(table) || !plainName(key)) {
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
    if (!plainName(table) || !plainName(key)) {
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
