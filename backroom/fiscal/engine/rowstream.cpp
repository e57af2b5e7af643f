/*
 * Runs a query and hands out its rows one by one, going forward only. On PostgreSQL the
 * constructor declares a server cursor, next() moves through batches fetched from it, and the
 * destructor closes it; on another backend a single prepared query is stepped instead. value()
 * reads the row that the last successful next() reached. Database errors are kept in m_error
 * rather than thrown. StreamDate converts date values that may arrive as text.
 */
#include "rowstream.h"
#include "currency.h"
#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>

namespace qv::fiscal {

namespace {

// Numbers the cursors across the process, since two streams open in one transaction need different
// names.
QAtomicInt g_cursors;

QString dbError(qv::db::Connection& c)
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

// Only ever clears ok, so several calls can share one flag and be checked once at the end.
int digits(const QString& s, int from, int len, bool* ok)
{
    int v = 0;
    for (int i = from; i < from + len; ++i) {
        const ushort ch = s.at(i).unicode();
        if (ch < '0' || ch > '9') {
            *ok = false;
            return 0;
        }
        v = v * 10 + (ch - '0');
    }
    return v;
}

} // namespace

struct RowStream::Sqlite {
    QSqlQuery query;
};

struct RowStream::Cursor {
    QString name;
    // Set only when the caller had no transaction open; otherwise the cursor lives inside the
    // caller's and ends with it at the latest.
    std::optional<qv::db::Transaction> tx;
    qv::db::RecordsetPtr batch;
    int size = 0;
    bool done = false;
    bool open = false;
};

RowStream::RowStream(qv::db::Connection& c, const QString& sql, const QVariantList& params, int batch) : m_c(c)
{
    if (c.backend() != qv::db::Backend::PostgreSQL) {
        auto q = c.Prepare(sql);
        if (!q) {
            m_error = dbError(c);
            return;
        }
        for (const QVariant& p : params)
            q->addBindValue(c.BindValue(p));
        if (!q->exec()) {
            m_error = q->lastError().text();
            return;
        }
        m_lite = std::make_unique<Sqlite>(Sqlite{std::move(*q)});
        return;
    }
    m_cursor = std::make_unique<Cursor>();
    m_cursor->size = batch;
    m_cursor->name = QStringLiteral("qv_stream_%1").arg(g_cursors.fetchAndAddRelaxed(1) + 1);
    // Needed before anything else is sent: a cursor declared without HOLD and the local settings
    // below both last only as long as a transaction.
    if (!c.InTransaction())
        m_cursor->tx.emplace(c);
    // Each "?" (outside quotes) becomes a setting of the transaction read back with its type.
    QString text;
    QString settings;
    QVariantList values;
    bool quoted = false;
    int n = 0;
    for (const QChar ch : sql) {
        // A doubled quote inside a literal flips this twice, so the state is right again after it.
        if (ch == QLatin1Char('\''))
            quoted = !quoted;
        if (ch != QLatin1Char('?') || quoted) {
            text += ch;
            continue;
        }
        // Read before n is raised: values count from 0, setting names from 1. A parameter missing
        // from the list comes back invalid and is written as NULL.
        const QVariant p = params.value(n);
        const QString key = QStringLiteral("qv.%1_%2").arg(m_cursor->name).arg(++n);
        if (!p.isValid() || p.isNull()) {
            text += QStringLiteral("NULL");
            continue;
        }
        // DECLARE takes no bound parameters, so the value travels in a setting. Settings are text,
        // hence the cast: an integer 7 is read back as CAST(current_setting('qv.qv_stream_1_1') AS
        // BIGINT).
        text += QStringLiteral("CAST(current_setting('%1') AS %2)").arg(key, castType(p));
        settings += (settings.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("set_config('%1', ?, true)").arg(key);
        values << c.BindValue(p).toString();
    }
    if ((!settings.isEmpty() && !c.OpenRecordset(QStringLiteral("SELECT ") + settings, values))
        || c.Execute(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(m_cursor->name) + text) < 0) {
        m_error = dbError(c);
        return;
    }
    // Set only after DECLARE succeeded, so the destructor does not close a cursor that does not
    // exist, an error that would abort a caller's transaction.
    m_cursor->open = true;
}

RowStream::~RowStream()
{
    if (m_cursor && m_cursor->open && m_c.State())
        m_c.Execute(QStringLiteral("CLOSE %1").arg(m_cursor->name));
    // A transaction of its own ends with the guard (rolled back: it only read).
}

bool RowStream::next()
{
    if (failed())
        return false;
    if (m_lite) {
        if (m_lite->query.next())
            return true;
        // The end of the rows and a failed step both return false; only the query's error tells
        // them apart.
        if (m_lite->query.lastError().isValid())
            m_error = m_lite->query.lastError().text();
        return false;
    }
    Cursor& k = *m_cursor;
    if (k.batch && !k.batch->EOF_()) {
        k.batch->MoveNext();
        if (!k.batch->EOF_())
            return true;
    }
    if (k.done)
        return false;
    k.batch = m_c.OpenRecordset(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(k.size).arg(k.name));
    if (!k.batch) {
        m_error = dbError(m_c);
        return false;
    }
    // A batch that is not full is the last. With a size of 100, 250 rows take three fetches, while
    // 200 rows need a third, empty one to find the end.
    k.done = k.batch->RecordCount() < k.size;
    k.batch->MoveFirst();
    return !k.batch->EOF_();
}

QVariant RowStream::value(int column) const
{
    if (m_lite)
        return m_lite->query.value(column);
    return m_cursor && m_cursor->batch ? m_cursor->batch->Value(column) : QVariant();
}

QDateTime StreamDate(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.isNull() || v.metaType().id() != QMetaType::QString)
        return v.toDateTime();
    const QString s = v.toString();
    const int n = int(s.size());
    // Text must start as yyyy-MM-dd. The length is tested first, so the fixed positions read after
    // it exist.
    bool ok = n >= 10 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-');
    const int y = ok ? digits(s, 0, 4, &ok) : 0, mo = ok ? digits(s, 5, 2, &ok) : 0, d = ok ? digits(s, 8, 2, &ok) : 0;
    if (!ok)
        return QDateTime();
    int h = 0, mi = 0, se = 0, ms = 0;
    if (n >= 16) {
        h = digits(s, 11, 2, &ok);
        mi = digits(s, 14, 2, &ok);
        if (n >= 19)
            se = digits(s, 17, 2, &ok);
        if (n >= 21 && s.at(19) == QLatin1Char('.')) {
            int count = 0;
            for (int i = 20; i < n && count < 3; ++i, ++count) {
                const ushort ch = s.at(i).unicode();
                if (ch < '0' || ch > '9')
                    break;
                ms = ms * 10 + (ch - '0');
            }
            // Pads the fraction to three digits: ".5" gives 5, then 50, then 500 ms. Digits after
            // the third are dropped, not rounded.
            for (; count < 3; ++count)
                ms *= 10;
        }
        if (!ok)
            return QDateTime();
    }
    return QDateTime(QDate(y, mo, d), QTime(h, mi, se, ms));
}

} // namespace qv::fiscal
