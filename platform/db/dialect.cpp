/*
 * Builds the pieces of SQL text that differ between backends; nothing here runs a statement. A
 * Dialect holds just its backend, and its methods choose the wording by it. Text goes into
 * literals through TextLiteral and EscapeQuotes, dates through dateText, and the existence
 * statements leave "?" marks for the caller to bind. Like is the most involved path: on PostgreSQL
 * a pattern with a bracket is turned by LikeToRegex into a regular expression, and other patterns
 * stay with ILIKE. Expressions passed in are placed in the text as they are, so they must already
 * be valid SQL.
 */
#include "dialect.h"
#include "stamps.h"
#include "currency.h"
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv::db {

bool IsPlainName(const QString& name)
{
    // Words either backend reserves, which no statement takes as a bare name (PostgreSQL's reserved ones,
    // also those only a function or type may be named, and those SQLite refuses as a table or column); in
    // order, as strcmp orders.
    static const char* const reserved[] = {
        "ADD", "ALL", "ALTER", "ANALYSE", "ANALYZE", "AND", "ANY", "ARRAY", "AS", "ASC", "ASYMMETRIC",
        "AUTHORIZATION", "AUTOINCREMENT", "BETWEEN", "BINARY", "BOTH", "CASE", "CAST", "CHECK", "COLLATE",
        "COLLATION", "COLUMN", "COMMIT", "CONCURRENTLY", "CONSTRAINT", "CREATE", "CROSS", "CURRENT_CATALOG",
        "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_SCHEMA", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER",
        "DEFAULT", "DEFERRABLE", "DELETE", "DESC", "DISTINCT", "DO", "DROP", "ELSE", "END", "ESCAPE", "EXCEPT",
        "EXISTS", "FALSE", "FETCH", "FOR", "FOREIGN", "FREEZE", "FROM", "FULL", "GRANT", "GROUP", "HAVING", "ILIKE",
        "IN", "INDEX", "INITIALLY", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "LATERAL",
        "LEADING", "LEFT", "LIKE", "LIMIT", "LOCALTIME", "LOCALTIMESTAMP", "NATURAL", "NOT", "NOTHING", "NOTNULL",
        "NULL", "OFFSET", "ON", "ONLY", "OR", "ORDER", "OUTER", "OVERLAPS", "PLACING", "PRIMARY", "RAISE",
        "REFERENCES", "RETURNING", "RIGHT", "SELECT", "SESSION_USER", "SET", "SIMILAR", "SOME", "SYMMETRIC", "TABLE",
        "TABLESAMPLE", "THEN", "TO", "TRAILING", "TRANSACTION", "TRUE", "UNION", "UNIQUE", "UPDATE", "USER", "USING",
        "VALUES", "VARIADIC", "VERBOSE", "WHEN", "WHERE", "WINDOW", "WITH"};
    // Sizes the buffer below and must grow with any longer word added to the list. The extra
    // zeroed element keeps the copy terminated for strcmp.
    constexpr qsizetype longest = 17; // CURRENT_TIMESTAMP
    // The whole text, checked here: a pattern's "$" would also match before a final line break.
    char upper[longest + 1] = {};
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        // Only ASCII letters pass, so "preço" is refused; a digit is accepted from the second
        // character on, so "t1" passes and "1t" does not.
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
        if (i < longest)
            upper[i] = char(c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c);
    }
    // An empty name passes the loop without a check, so it is refused here.
    if (name.isEmpty())
        return false;
    // A name over 17 characters was copied only in part, but it cannot equal a listed word and is
    // accepted before the search. "order" is found as ORDER and refused, while "order1" passes.
    return name.size() > longest
        || !std::binary_search(std::begin(reserved), std::end(reserved), static_cast<const char*>(upper),
                               [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

QDateTime WholeSeconds(const QDateTime& dt)
{
    if (!dt.isValid())
        return dt;
    QDateTime out = dt; // its zone kept
    // Cuts the fraction and never rounds: 23:59:59.600 becomes 23:59:59 and stays on the same day.
    out.setTime(QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
    return out;
}

namespace {
QString dateText(const QDateTime& dt)
{
    if (!dt.isValid())
        return QStringLiteral("1900-01-01 00:00:00");
    const QTime t = dt.time();
    // The fraction is written only when there is one. Compared as text, "10:00:00" and
    // "10:00:00.000" would differ although they are the same time.
    return dt.toString(t.msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
// An unclosed "[" counts too; LikeToRegex then renders it as a plain character.
bool hasClass(const QString& pattern) { return pattern.contains(QLatin1Char('[')); }
} // namespace

QString Dialect::EscapeQuotes(const QString& text) const
{
    QString t = text;
    t.remove(QChar(0));
    // "O'Neil" becomes O''Neil, or O' + CHAR(39) + 'Neil for T-SQL, where the finished literal is
    // thus a concatenation of several.
    return t.replace(QLatin1Char('\''), m_backend == Backend::TSql ? QStringLiteral("' + CHAR(39) + '") : QStringLiteral("''"));
}

QString Dialect::TextLiteral(const QString& text) const
{
    // Null and empty differ: a null QString gives the word null, an empty one gives ''.
    if (text.isNull())
        return QStringLiteral("null");
    return QLatin1Char('\'') + EscapeQuotes(text) + QLatin1Char('\'');
}

QString Dialect::NumberLiteral(const QVariant& number) const
{
    if (!number.isValid() || number.isNull())
        return QStringLiteral("null");
    // Tested before the switch, whose cases list built-in types only; a Currency would otherwise
    // be read as text in the default branch.
    if (number.metaType() == QMetaType::fromType<qv::Currency>())
        return number.value<qv::Currency>().toString();
    switch (number.metaType().id()) {
    case QMetaType::Bool:
        return number.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::UChar:
    case QMetaType::Long: case QMetaType::ULong:
        return number.toString();
    case QMetaType::Double: case QMetaType::Float: {
        const double d = number.toDouble();
        // Infinity and NaN have no plain number literal, so they become null.
        if (!std::isfinite(d))
            return QStringLiteral("null");
        // The shortest digits that read back as the same double, with a point whatever the system
        // locale: 0.1 stays 0.1.
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default: {
        // numeric text: accept a point or a comma decimal; anything else is not a number
        QString t = number.toString().trimmed();
        // Thousands separators are not understood: "1,5" becomes 1.5, but "1.234,5" becomes
        // "1.234.5", fails to parse and gives null.
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return QStringLiteral("null");
        static const QRegularExpression plain(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]+)?$"));
        // Plain digits are passed on as text, so a long decimal keeps digits that a double would
        // lose. Other accepted forms go through the double: ".5" gives 0.5.
        if (plain.match(t).hasMatch())
            return t.startsWith(QLatin1Char('+')) ? t.mid(1) : t;
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    }
}

QString Dialect::DateLiteral(const QDateTime& dt) const
{
    const QString t = dateText(dt);
    switch (m_backend) {
    case Backend::SQLite: return QLatin1Char('\'') + t + QLatin1Char('\'');
    case Backend::PostgreSQL: return QStringLiteral("TIMESTAMP '") + t + QLatin1Char('\'');
    case Backend::TSql: return QStringLiteral("CONVERT(DATETIME,'") + t + QStringLiteral("',102)");
    }
    return QString();
}

QString Dialect::DayLiteral(const QDate& d) const
{
    // An invalid day is handed on as an invalid date and time, so it gets the same 1900-01-01 from
    // dateText.
    return DateLiteral(d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime());
}

QString Dialect::Now() const
{
    switch (m_backend) {
    // SQLite's 'now' is UTC; the modifier turns it into local time, to agree with LOCALTIMESTAMP
    // and GETDATE().
    case Backend::SQLite: return QStringLiteral("datetime('now','localtime')");
    case Backend::PostgreSQL: return TruncateToSecond(m_backend, QStringLiteral("LOCALTIMESTAMP"));
    case Backend::TSql: return QStringLiteral("GETDATE()");
    }
    return QString();
}

QString TruncateToSecond(Backend backend, const QString& expr)
{
    switch (backend) {
    case Backend::SQLite: return QStringLiteral("datetime(") + expr + QLatin1Char(')');
    // LOCALTIMESTAMP(0) and a cast to timestamp(0) round: 23:59:59.6 would be the next day
    case Backend::PostgreSQL: return QStringLiteral("date_trunc('second', ") + expr + QLatin1Char(')');
    // Takes the milliseconds off the value: .600 loses 600 ms. The expression is placed twice, so
    // it must give the same value both times.
    case Backend::TSql: return QStringLiteral("DATEADD(ms, -DATEPART(ms, %1), %1)").arg(expr);
    }
    return QString();
}

QString Dialect::LastIdentitySql(const QString& table, const QString& idColumn) const
{
    switch (m_backend) {
    case Backend::SQLite: return QStringLiteral("SELECT last_insert_rowid() AS last");
    case Backend::TSql: return QStringLiteral("SELECT @@Identity AS last");
    case Backend::PostgreSQL:
        // lastval() is the last value this session drew from any sequence, so an insert whose
        // trigger feeds another table can change it. Naming the table and column ties the answer
        // to one sequence; currval fails if the session has not drawn from it yet.
        if (table.isEmpty() || idColumn.isEmpty())
            return QStringLiteral("SELECT lastval() AS last");
        return QStringLiteral("SELECT currval(pg_get_serial_sequence(%1, %2)) AS last")
            .arg(TextLiteral(table.toLower()), TextLiteral(idColumn.toLower()));
    }
    return QString();
}

QString Dialect::TopSuffix(int n) const
{
    // Pairs with TopPrefix: a caller places both and one of them is empty. For n = 5 the result is
    // "SELECT TOP 5 ..." or "SELECT ... LIMIT 5".
    return m_backend == Backend::TSql ? QString() : QStringLiteral(" LIMIT %1").arg(n);
}

QString Dialect::TopPrefix(int n) const
{
    return m_backend == Backend::TSql ? QStringLiteral("TOP %1 ").arg(n) : QString();
}

QString Dialect::TableExistsSql() const
{
    switch (m_backend) {
    case Backend::SQLite:
        return QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE");
    case Backend::PostgreSQL:
        // The kinds are tables, views, materialized views and partitioned tables. PostgreSQL
        // stores unquoted names in lower case, so the bound name is lowered; a table created with
        // quoted capitals is not found.
        return QStringLiteral("SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                              " WHERE c.relkind IN ('r','v','m','p') AND n.nspname = current_schema()"
                              " AND c.relname = lower(?)");
    case Backend::TSql:
        return QStringLiteral("SELECT * FROM sysobjects WHERE name = ?");
    }
    return QString();
}

QString Dialect::ColumnExistsSql() const
{
    switch (m_backend) {
    case Backend::SQLite:
        return QStringLiteral("SELECT 1 FROM sqlite_master m JOIN pragma_table_info(m.name) c"
                              " WHERE m.type = 'table' AND m.name = ? COLLATE NOCASE AND c.name = ? COLLATE NOCASE");
    case Backend::PostgreSQL:
        // information_schema.columns lists the columns of views too, and only those the current
        // user has some right to.
        return QStringLiteral("SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema()"
                              " AND table_name = lower(?) AND column_name = lower(?)");
    case Backend::TSql:
        return QStringLiteral("SELECT 1 FROM syscolumns c JOIN sysobjects o ON c.id = o.id AND o.xtype = 'U'"
                              " WHERE o.name = ? AND c.name = ?");
    }
    return QString();
}

// Walks the pattern once and translates each piece: "a_[0-9]%" becomes "^a.[0-9].*$", and "1.5%"
// becomes "^1\.5.*$".
QString Dialect::LikeToRegex(const QString& pattern, bool* matchesNothing)
{
    if (matchesNothing)
        *matchesNothing = false;
    QString re = QStringLiteral("^");
    const int n = pattern.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%')) {
            re += QStringLiteral(".*");
        } else if (c == QLatin1Char('_')) {
            re += QLatin1Char('.');
        } else if (c == QLatin1Char('[')) {
            // The search starts two places on, so the character right after "[" always belongs to
            // the class: "[]]" is the class holding "]".
            const int close = pattern.indexOf(QLatin1Char(']'), i + 2 <= n ? i + 2 : n);
            // "[]" or an unclosed bracket is a plain character
            if (close < 0 || i + 1 >= n) {
                re += QStringLiteral("\\[");
                continue;
            }
            QString body = pattern.mid(i + 1, close - i - 1);
            QString cls = QStringLiteral("[");
            int j = 0;
            if (body.startsWith(QLatin1Char('^'))) {
                cls += QLatin1Char('^');
                j = 1;
            }
            const bool negated = j == 1;
            int items = 0;
            auto escaped = [](QChar b) {
                // These characters have a meaning inside a regular expression's brackets, so as
                // members of the class they need a backslash.
                const bool special = b == QLatin1Char('\\') || b == QLatin1Char('[') || b == QLatin1Char(']')
                                     || b == QLatin1Char('^') || b == QLatin1Char('-');
                return special ? QString(QLatin1Char('\\')) + b : QString(b);
            };
            for (; j < body.size(); ++j) {
                const QChar b = body.at(j);
                // A range needs a character on both sides of the hyphen; in "[a-]" the hyphen is
                // an ordinary member.
                if (j + 2 < body.size() && body.at(j + 1) == QLatin1Char('-')) {
                    // A reversed range ("[z-a]") holds no character, as in the SQLite like().
                    const QChar e = body.at(j + 2);
                    if (b.toLower() <= e.toLower()) {
                        cls += escaped(b) + QLatin1Char('-') + escaped(e);
                        ++items;
                    }
                    // Skips the rest of the range even when it was dropped: "[z-ab]" loses "z-a"
                    // and keeps "b".
                    j += 2;
                    continue;
                }
                cls += escaped(b);
                ++items;
            }
            // Moves to the closing bracket before either continue below, or the class body would
            // be read again as plain text.
            i = close;
            if (items == 0) {
                // Reached by "[^]" and by "[^z-a]", whose only range was dropped.
                if (negated) {
                    re += QLatin1Char('.'); // excludes nothing: any one character
                    continue;
                }
                if (matchesNothing)
                    *matchesNothing = true; // a class with no character: no text can match
                // A class that matches no character, so the expression stays valid and fails to
                // match even for a caller that passed no flag.
                re += QStringLiteral("[^\\s\\S]");
                continue;
            }
            cls += QLatin1Char(']');
            re += cls;
        } else {
            if (QStringLiteral("\\.^$|?*+()[]{}").contains(c))
                re += QLatin1Char('\\');
            re += c;
        }
    }
    // LIKE compares the whole text, while a regular expression would be content with a part of it;
    // hence both anchors.
    re += QLatin1Char('$');
    return re;
}

QString Dialect::Like(const QString& expr, const QString& pattern, bool negate) const
{
    switch (m_backend) {
    case Backend::SQLite:
    case Backend::TSql:
        return expr + (negate ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) + TextLiteral(pattern);
    case Backend::PostgreSQL:
        // The parentheses make the cast cover the whole expression, since "::" binds tighter than
        // operators such as "+". The empty ESCAPE turns off PostgreSQL's default backslash escape,
        // so a backslash in the pattern matches itself.
        if (!hasClass(pattern))
            return QStringLiteral("(") + expr + QStringLiteral(")::text") + (negate ? QStringLiteral(" NOT ILIKE ") : QStringLiteral(" ILIKE "))
                   + TextLiteral(pattern) + QStringLiteral(" ESCAPE ''");
    {
        bool never = false;
        const QString re = LikeToRegex(pattern, &never);
        // For "[z-a]" LIKE is false on every row. NOT LIKE holds for any text but is Null for a
        // Null, which a WHERE drops, so the negated form tests for not Null.
        if (never)
            return negate ? QStringLiteral("((") + expr + QStringLiteral(") IS NOT NULL)") : QStringLiteral("(1 = 0)");
        // The collation on the pattern decides which letters "~*" treats as the same in upper and
        // lower case.
        return QStringLiteral("(") + expr + QStringLiteral(")::text") + (negate ? QStringLiteral(" !~* ") : QStringLiteral(" ~* "))
               + TextLiteral(re) + QStringLiteral(" COLLATE \"pt-PT-x-icu\"");
    }
    }
    return QString();
}

QString Dialect::DayOf(const QString& expr) const
{
    switch (m_backend) {
    // strftime gives two-digit text such as "07"; the cast makes it the number 7, and a Null stays
    // Null.
    case Backend::SQLite: return QStringLiteral("CAST(strftime('%d', ") + expr + QStringLiteral(") AS INTEGER)");
    case Backend::PostgreSQL: return QStringLiteral("CAST(EXTRACT(DAY FROM ") + expr + QStringLiteral(") AS INTEGER)");
    case Backend::TSql: return QStringLiteral("DAY(") + expr + QLatin1Char(')');
    }
    return QString();
}

QString Dialect::MonthOf(const QString& expr) const
{
    switch (m_backend) {
    case Backend::SQLite: return QStringLiteral("CAST(strftime('%m', ") + expr + QStringLiteral(") AS INTEGER)");
    case Backend::PostgreSQL: return QStringLiteral("CAST(EXTRACT(MONTH FROM ") + expr + QStringLiteral(") AS INTEGER)");
    case Backend::TSql: return QStringLiteral("MONTH(") + expr + QLatin1Char(')');
    }
    return QString();
}

QString Dialect::YearsSince(const QString& expr) const
{
    switch (m_backend) {
    case Backend::SQLite:
        // Month and day have fixed width, so comparing them as text follows the calendar. From
        // August 1990 to May 2024 the years differ by 34, "05-10" is below "08-20", and the result
        // is 33. arg() replaces only a "%" followed by a number, so the strftime codes stay.
        return QStringLiteral("(CAST(strftime('%Y', 'now', 'localtime') AS INTEGER) - CAST(strftime('%Y', %1) AS INTEGER)"
                              " - (CASE WHEN strftime('%m-%d', 'now', 'localtime') < strftime('%m-%d', %1) THEN 1 ELSE 0 END))")
            .arg(expr);
    case Backend::PostgreSQL:
        // The cast drops the time of day, so a new year of age counts from the start of the
        // anniversary.
        return QStringLiteral("CAST(EXTRACT(YEAR FROM AGE(CURRENT_DATE, CAST(%1 AS DATE))) AS INTEGER)").arg(expr);
    case Backend::TSql:
        // DATEDIFF counts the turns of the year: from 31 December to 1 January it gives 1. Adding
        // that count back to the date shows whether the anniversary is still ahead, and if so one
        // is taken off.
        return QStringLiteral("(DATEDIFF(year, %1, GETDATE()) - CASE WHEN DATEADD(year, DATEDIFF(year, %1, GETDATE()), %1)"
                              " > GETDATE() THEN 1 ELSE 0 END)")
            .arg(expr);
    }
    return QString();
}

QString Dialect::OrderCollation() const
{
    switch (m_backend) {
    // QV_PT is not built into SQLite, so it must be registered on the connection before a
    // statement uses it. The leading space lets the suffix be appended directly to a column name.
    case Backend::SQLite: return QStringLiteral(" COLLATE QV_PT");
    case Backend::PostgreSQL: return QStringLiteral(" COLLATE \"pt-PT-x-icu\"");
    case Backend::TSql: return QString();
    }
    return QString();
}

// The result ends the sort term, so a suffix from OrderCollation must already be part of the
// expression passed in; after DESC it would be a syntax error.
QString Dialect::DescNullsLast(const QString& expr) const
{
    // SQLite and T-SQL already sort Null below every value
    return m_backend == Backend::PostgreSQL ? expr + QStringLiteral(" DESC NULLS LAST") : expr + QStringLiteral(" DESC");
}

QString Dialect::TextType() const
{
    switch (m_backend) {
    case Backend::SQLite: return QStringLiteral("TEXT COLLATE QV_PT");
    // CITEXT comes from the citext extension, which must be installed in the database before a
    // script uses this type; it makes comparisons ignore case.
    case Backend::PostgreSQL: return QStringLiteral("CITEXT COLLATE \"pt-PT-x-icu\"");
    case Backend::TSql: return QStringLiteral("VARCHAR(255)");
    }
    return QString();
}

} // namespace qv::db
