#include "rowstream.h"
#include "connection.h"
#include "connectionprivate.h"
#include "currency.h"
#include <QAtomicInt>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

namespace qv::db {

namespace {

QAtomicInt g_cursors;

QString dbError(Connection& c)
{
    const QString e = c.LastErrorText();
    return e.isEmpty() ? QStringLiteral("Erro na base de dados.") : e;
}

/** The PostgreSQL type a bound value is read back as. */
QString castType(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return QStringLiteral("BIGINT");
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return QStringLiteral("TIMESTAMP");
    case QMetaType::Double:
        return QStringLiteral("NUMERIC");
    default:
        return v.metaType() == QMetaType::fromType<qv::Currency>() ? QStringLiteral("NUMERIC") : QStringLiteral("TEXT");
    }
}

} // namespace

struct RowStream::Direct {
    QSqlQuery query;
};

struct RowStream::Cursor {
    QString name;
    std::optional<Transaction> tx;
    RecordsetPtr batch;
    int size = 0;
    bool started = false;
    bool done = false;
    bool open = false;
};

RowStream::RowStream(Connection& c, const QString& sql, const QVariantList& params, int batch) : m_c(c)
{
    // a failed statement inside a transaction that undoes only it needs the cursor's savepoints
    if (c.backend() != Backend::PostgreSQL || (batch == Alone && !c.statementUndo())) {
        c.runHook();
        const auto after = qScopeGuard([&c] { c.afterCommand(); });
        if (!c.State()) {
            c.closedError(QStringLiteral("RowStream"));
            m_error = dbError(c);
            return;
        }
        QSqlQuery q(c.database());
        q.setForwardOnly(true);
        bool ok = q.prepare(ConnectionInternals::ServerText(c, sql));
        for (int i = 0; ok && i < params.size(); ++i)
            q.bindValue(i, c.BindValue(params.at(i)));
        if (!ok || !q.exec()) {
            c.commandFailed(q.lastError(), QStringLiteral("RowStream"));
            m_error = dbError(c);
            return;
        }
        m_direct = std::make_unique<Direct>(Direct{std::move(q)});
        return;
    }
    m_cursor = std::make_unique<Cursor>();
    m_cursor->size = batch == Alone ? 2000 : batch;
    m_cursor->name = QStringLiteral("qv_stream_%1").arg(g_cursors.fetchAndAddRelaxed(1) + 1);
    // the reconnect guards judge the link before the stream's own transaction begins, as before any command
    c.runHook();
    if (!c.State()) {
        c.closedError(QStringLiteral("RowStream"));
        m_error = dbError(c);
        return;
    }
    if (!c.InTransaction()) {
        m_cursor->tx.emplace(c);
        if (!m_cursor->tx->began()) {
            m_error = dbError(c);
            return;
        }
    }
    // Each "?" (outside quotes) becomes a setting of the transaction read back with its type.
    QString text;
    QString settings;
    QVariantList values;
    bool quoted = false;
    int n = 0;
    for (const QChar ch : sql) {
        if (ch == QLatin1Char('\''))
            quoted = !quoted;
        if (ch != QLatin1Char('?') || quoted) {
            text += ch;
            continue;
        }
        const QVariant p = params.value(n);
        const QString key = QStringLiteral("qv.%1_%2").arg(m_cursor->name).arg(++n);
        if (!p.isValid() || p.isNull()) {
            text += QStringLiteral("NULL");
            continue;
        }
        text += QStringLiteral("CAST(current_setting('%1') AS %2)").arg(key, castType(p));
        settings += (settings.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("set_config('%1', ?, true)").arg(key);
        values << c.BindValue(p).toString();
    }
    if ((!settings.isEmpty() && !c.OpenRecordset(QStringLiteral("SELECT ") + settings, values))
        || c.Execute(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(m_cursor->name) + text) < 0) {
        m_error = dbError(c);
        m_cursor->tx.reset(); // a transaction of its own ends with the failure
        return;
    }
    m_cursor->open = true;
    fetch(); // the first batch, so the columns are known before the first row is asked for
}

RowStream::~RowStream()
{
    end();
}

void RowStream::end()
{
    if (!m_cursor)
        return;
    // after a failure the cursor goes with the transaction: a CLOSE would only add an error
    if (m_cursor->open && !Failed() && m_c.State())
        m_c.Execute(QStringLiteral("CLOSE %1").arg(m_cursor->name));
    m_cursor->open = false;
    m_cursor->tx.reset(); // a transaction of its own is rolled back: it only read
}

bool RowStream::fetch()
{
    Cursor& k = *m_cursor;
    k.batch = m_c.OpenRecordset(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(k.size).arg(k.name));
    if (!k.batch) {
        m_error = dbError(m_c);
        end();
        return false;
    }
    k.done = k.batch->RecordCount() < k.size;
    k.batch->MoveFirst();
    if (k.batch->EOF_())
        end(); // every row read: the cursor and a transaction of its own end now
    return !k.batch->EOF_();
}

bool RowStream::Next()
{
    if (Failed())
        return false;
    if (m_direct) {
        if (m_direct->query.next())
            return true;
        if (m_direct->query.lastError().isValid()) {
            m_c.commandFailed(m_direct->query.lastError(), QStringLiteral("RowStream"));
            m_error = dbError(m_c);
        }
        return false;
    }
    Cursor& k = *m_cursor;
    if (!k.started) {
        k.started = true;
        return k.batch && !k.batch->EOF_();
    }
    if (k.batch && !k.batch->EOF_()) {
        k.batch->MoveNext();
        if (!k.batch->EOF_())
            return true;
    }
    if (k.done) {
        end();
        return false;
    }
    return fetch();
}

QVariant RowStream::Value(int column) const
{
    if (m_direct)
        return m_direct->query.value(column);
    return m_cursor && m_cursor->batch ? m_cursor->batch->Value(column) : QVariant();
}

int RowStream::FieldCount() const
{
    if (m_direct)
        return m_direct->query.record().count();
    return m_cursor && m_cursor->batch ? m_cursor->batch->FieldCount() : 0;
}

int RowStream::FieldIndex(const QString& name) const
{
    if (m_direct) {
        const QSqlRecord r = m_direct->query.record();
        for (int i = 0; i < r.count(); ++i)
            if (r.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    return m_cursor && m_cursor->batch ? m_cursor->batch->FieldIndex(name) : -1;
}

} // namespace qv::db
