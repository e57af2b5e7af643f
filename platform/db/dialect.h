#pragma once
/** @file Everything SQLite and PostgreSQL render differently. SQL is written in the subset both accept;
 *  these helpers produce the rest. Literal helpers escape every value; identifiers are never taken from
 *  outside input. */
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qv::db {

/** TSql renders only (exact T-SQL texts where they are part of the contract); it never connects. */
enum class Backend { SQLite, PostgreSQL, TSql };

/** True for a plain SQL name, the whole text (letters, digits, "_", not starting with a digit) and no word
 *  either backend reserves ("order", "select"): a stored name checked with it can only name a table, view or
 *  column when it enters a statement's text. */
bool IsPlainName(const QString& name);

class Dialect {
public:
    explicit Dialect(Backend b) : m_backend(b) {}
    Backend backend() const { return m_backend; }
    bool isSqlite() const { return m_backend == Backend::SQLite; }

    /** 'text' with quotes doubled; a null QString gives "null". */
    /** The text with its quotes escaped for a literal, without the enclosing quotes: T-SQL closes the
     *  literal and adds the quote as "' + CHAR(39) + '"; the other backends double it. A NUL is removed. */
    QString EscapeQuotes(const QString& text) const;
    QString TextLiteral(const QString& text) const;
    /** A number with a point decimal ("1234.5"). */
    QString NumberLiteral(const QVariant& number) const;
    /** A date/time literal comparable with the stored dates; an invalid date gives the no-date 1900-01-01. */
    QString DateLiteral(const QDateTime& dt) const;
    /** A date literal for the date part only (midnight). */
    QString DayLiteral(const QDate& d) const;
    /** Current server date and time ("GETDATE()"). */
    QString Now() const;
    /** Statement that returns the identity of the last insert in a column named "last". */
    QString LastIdentitySql(const QString& table, const QString& idColumn) const;
    /** "SELECT ... LIMIT n": the suffix to append for top-n ("" where the prefix form is used). */
    QString TopSuffix(int n) const;
    /** "TOP n " for T-SQL (goes after SELECT), "" elsewhere. */
    QString TopPrefix(int n) const;
    /** Statement returning one row when the table (or view) exists; bind the name as the first parameter. */
    QString TableExistsSql() const;
    /** Statement returning one row when the table has the column; bind the table and the column names
     *  as the two parameters (any case). */
    QString ColumnExistsSql() const;
    /** LIKE with SQL Server semantics: "expr LIKE pattern" where pattern may hold [abc], [a-c], [^a]
     *  classes, % and _. The pattern is a literal value (already unescaped text), rendered safely.
     *  Case-insensitive and accent-sensitive on any expression (numbers too); no escape character.
     *  PostgreSQL: ILIKE ... ESCAPE '' without classes, a case-insensitive regular expression with them.
     *  SQLite: the registered like(), so a LIKE written by hand in SQL gets the same rules there. */
    QString Like(const QString& expr, const QString& pattern, bool negate = false) const;
    /** Day of the month (1-31) of a date expression, as a whole number; Null for Null. */
    QString DayOf(const QString& expr) const;
    /** Month (1-12) of a date expression, as a whole number; Null for Null. */
    QString MonthOf(const QString& expr) const;
    /** Whole years from a date expression to today (an age: one less before this year's anniversary). */
    QString YearsSince(const QString& expr) const;
    /** Case-insensitive accent-sensitive collation suffix for ORDER BY on text ("" when the column type already gives it). */
    QString OrderCollation() const;
    /** "expr DESC" with Nulls after every value on each backend (PostgreSQL puts them first otherwise). */
    QString DescNullsLast(const QString& expr) const;

    /** The text/collation type a neutral script gets for {{TEXT}}. */
    QString TextType() const;
    /** SQL Server LIKE pattern -> PostgreSQL regular expression (anchored); public for tests.
     *  *matchesNothing: the pattern holds a class without any character (such as "[z-a]"). */
    static QString LikeToRegex(const QString& pattern, bool* matchesNothing = nullptr);

private:
    Backend m_backend;
};

} // namespace qv::db
