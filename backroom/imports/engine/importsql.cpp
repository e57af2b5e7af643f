/*
 * Runs the statements of an import on one connection and keeps the last error text. Inside a
 * transaction with holding on, insertRow gathers rows by statement head and marks, and write sends
 * them in groups; otherwise each row goes out at once. Held rows are not in the database yet, so a
 * caller must flush a table before reading or changing its rows, and flush everything before the
 * commit.
 */
#include "importsql.h"

namespace qv::imports {

bool ImportRows::next()
{
    // The first call must not step over the first row, so it goes to the start; later calls move
    // on.
    if (m_started)
        m_rs->MoveNext();
    else if (m_rs->RecordCount() > 0)
        m_rs->MoveFirst();
    m_started = true;
    return !m_rs->EOF_();
}

bool ImportSql::exec(const QString& sql, const QVariantList& params)
{
    if (m_c.Execute(sql, params) >= 0)
        return true;
    m_error = m_c.LastErrorText();
    return false;
}

std::unique_ptr<ImportRows> ImportSql::query(const QString& sql, const QVariantList& params)
{
    qv::db::RecordsetPtr rs = m_c.OpenRecordset(sql, params);
    if (!rs) {
        m_error = m_c.LastErrorText();
        return nullptr;
    }
    return std::make_unique<ImportRows>(std::move(rs));
}

bool ImportSql::scalar(const QString& sql, const QVariantList& params, QVariant* value)
{
    bool ok = false;
    *value = m_c.Scalar(sql, params, &ok);
    if (!ok)
        m_error = m_c.LastErrorText();
    return ok;
}

// A key of 0 means failure, so an insert that returns no key is turned into an error too.
qint64 ImportSql::insertReturning(const QString& sql, const QVariantList& params)
{
    QVariant v;
    if (!scalar(sql, params, &v))
        return 0;
    if (!v.isValid() || v.isNull()) {
        m_error = QStringLiteral("Erro na base de dados: a chave nova não foi devolvida.");
        return 0;
    }
    return v.toLongLong();
}

namespace {
// rows of one statement: a power of two, its values within the smallest parameter limit (SQLite's 999)
int groupRows(int width, qsizetype rows)
{
    int n = 64;
    // With 20 values a row, 64 rows make 1280 values, over 999, and 32 make 640, so 32 is taken.
    while (n > 1 && (n > rows || n * width > 999))
        n /= 2;
    return n;
}
} // namespace

bool ImportSql::insertRow(const QString& table, const QString& head, const QVariantList& row, qint64 id, const QString& marks)
{
    const QString rowMarks =
        marks.isEmpty() ? QLatin1Char('(') + QStringLiteral("?, ").repeated(row.size() - 1) + QStringLiteral("?)") : marks;
    if (!holding())
        return exec(head + rowMarks, row);
    Held* h = nullptr;
    for (Held& each : m_held)
        if (each.head == head && each.marks == rowMarks)
            h = &each;
    if (!h) {
        m_held.append(Held{table, head, rowMarks, int(row.size()), {}, {}});
        h = &m_held.last();
    }
    h->values += row;
    h->ids.insert(id);
    // Writes as soon as one full group is held; with 20 values a row that is 32 rows.
    return h->values.size() < groupRows(h->width, 64) * h->width || write(*h);
}

// Leftover rows go out in falling powers of two, 13 as 8, 4 and 1. The list is emptied on failure
// too, so those rows are not sent again.
bool ImportSql::write(Held& h)
{
    // the rows keep their order, so a table's own keys follow the records; sizes are few, so the
    // statements stay kept
    qsizetype at = 0;
    bool ok = true;
    while (ok && at < h.values.size()) {
        const int n = groupRows(h.width, (h.values.size() - at) / h.width);
        QString sql = h.head + h.marks;
        for (int i = 1; i < n; ++i)
            sql += QStringLiteral(", ") + h.marks;
        ok = exec(sql, h.values.mid(at, qsizetype(n) * h.width));
        at += qsizetype(n) * h.width;
    }
    h.values.clear();
    h.ids.clear();
    return ok;
}

bool ImportSql::flushRows(const QString& table, qint64 id)
{
    for (Held& h : m_held)
        if (h.table == table && h.ids.contains(id) && !write(h))
            return false;
    return true;
}

bool ImportSql::flushTable(const QString& table)
{
    for (Held& h : m_held)
        if (h.table == table && !write(h))
            return false;
    return true;
}

bool ImportSql::flushRows()
{
    for (Held& h : m_held)
        if (!write(h))
            return false;
    return true;
}

bool ImportSql::keep(const QList<qv::db::ParentRow>& parents)
{
    if (!holding())
        return qv::db::ParentLocks::Keep(m_c, parents);
    QList<qv::db::ParentRow> missing;
    QStringList names;
    for (const qv::db::ParentRow& p : parents) {
        // The type id is part of the name, so the number 1 and the text "1" count as two parents.
        const QString name = p.table + u'|' + p.key + u'|' + p.value.toString() + u'|' + QString::number(p.value.typeId());
        if (!m_kept.contains(name)) {
            missing << p;
            names << name;
        }
    }
    if (missing.isEmpty())
        return true;
    if (!qv::db::ParentLocks::Keep(m_c, missing))
        return false;
    // Remembered only after Keep succeeded, so a failed parent is tried again on the next call.
    for (const QString& n : std::as_const(names))
        m_kept.insert(n);
    return true;
}

QString ImportSql::table(const QString& name) const
{
    // the name comes from an allow-list; PostgreSQL keeps unquoted names in small letters
    const QString n = m_c.backend() == qv::db::Backend::PostgreSQL ? name.toLower() : name;
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace qv::imports
