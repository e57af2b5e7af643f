/*
 * Turns one search choice into a Criterion: an SQL fragment and a readable line tail. Each
 * fragment ends in a closing parenthesis without a partner, because ApplyCriterion puts the
 * opening one in front through CriterionConnector. The Sel_ functions answer unusable input with
 * an empty Criterion whose ok they have not set, and ApplyCriterion then leaves strWhere alone. An
 * o.logica of "Igual" selects the positive form and other text the negated one, with one exception
 * in textForm. T-SQL is written out here, while other backends take their literals and Like from
 * the Dialect.
 */
#include "criteria.h"
#include "sqltext.h"
#include "vbruntime.h"
#include <QDateTime>
#include <QTime>
#include <cmath>

namespace qv::finder {

using qv::db::Backend;

namespace {

bool isTSql(const qv::db::Dialect& d) { return d.backend() == Backend::TSql; }

/** A text between apostrophes as the dialect writes it. */
QString quoted(const QString& text, const qv::db::Dialect& d)
{
    return QLatin1Char('\'') + Trtf(text, d) + QLatin1Char('\'');
}

/** The four match modes, tested in the order "Qualquer Parte", "Inteiro", "Parte Final", "Parte Inicial". */
enum class Match { Any, Whole, End, Start, Other };
Match matchOf(const QString& campo)
{
    if (campo == QLatin1String("Qualquer Parte"))
        return Match::Any;
    if (campo == QLatin1String("Inteiro"))
        return Match::Whole;
    if (campo == QLatin1String("Parte Final"))
        return Match::End;
    if (campo == QLatin1String("Parte Inicial"))
        return Match::Start;
    return Match::Other;
}

/** The text forms shared by text and text-list criteria. */
Criterion textForm(const QString& expression, const QString& t, const CriterionOptions& o,
                   const qv::db::Dialect& d)
{
    Criterion c;
    const Match m = matchOf(o.campo);
    // Any text other than the four modes takes the "any part" form with the equal logic.
    const bool equal = o.logica == QLatin1String("Igual") || m == Match::Other;
    const QString eq = equal ? QStringLiteral("  =  ") : QStringLiteral("  <>  ");
    // Only the Like forms use the pattern that Transf changes in place; a whole match and the
    // readable line keep t as it came.
    QString pattern = t;
    if (o.ignorar)
        Transf(pattern);
    QString before, after;
    switch (m) {
    case Match::Whole:
        if (isTSql(d))
            c.fragment = expression + (equal ? QStringLiteral("='") : QStringLiteral("<>'")) + Trtf(t, d)
                + QStringLiteral("')");
        else
            c.fragment = expression + (equal ? QStringLiteral("=") : QStringLiteral("<>")) + quoted(t, d)
                + QStringLiteral(")");
        c.lineTail = eq + t;
        c.ok = true;
        return c;
    // SQL gets % and the readable line gets *: Ana with "Parte Inicial" searches for Ana% and
    // shows Ana*.
    case Match::Start:
        after = QStringLiteral("%");
        c.lineTail = eq + t + QStringLiteral("*");
        break;
    case Match::End:
        before = QStringLiteral("%");
        c.lineTail = eq + QStringLiteral("*") + t;
        break;
    case Match::Any:
    case Match::Other:
        before = after = QStringLiteral("%");
        c.lineTail = eq + QStringLiteral("*") + t + QStringLiteral("*");
        break;
    }
    // The T-SQL form opens a parenthesis of its own after Like, hence the two at its end; the
    // other form adds just the one that the connector needs.
    if (isTSql(d))
        c.fragment = expression + (equal ? QStringLiteral(" Like ('") : QStringLiteral(" Not Like ('")) + before
            + Trtf(pattern, d) + after + QStringLiteral("'))");
    else
        c.fragment = d.Like(expression, before + pattern + after, !equal) + QStringLiteral(")");
    c.ok = true;
    return c;
}

// Starts after the first caption, which ApplyCriterion puts in front, and repeats it for the
// second bound. With 10, 20 and the caption Valor the line reads Valor >= 10 e Valor <= 20, or
// negated Valor < 10 ou Valor > 20.
QString rangeLine(const QString& caption, bool equal, const QString& d1, const QString& d2)
{
    return (equal ? QStringLiteral("  >=  ") : QStringLiteral("  <  ")) + d1
        + (equal ? QStringLiteral("  e  ") : QStringLiteral("  ou  ")) + caption
        + (equal ? QStringLiteral("  <=  ") : QStringLiteral("  >  ")) + d2;
}

// Tries the plain time formats first and a date conversion only after them; 9:5 fits H:m and gives
// 09:05:00. On failure, blank text included, out keeps its value.
bool readTime(const QString& text, QTime* out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (const char* f : {"H:mm:ss", "H:m:s", "H:mm", "H:m", "HH:mm:ss", "HH:mm"}) {
        const QTime time = QTime::fromString(t, QLatin1String(f));
        if (time.isValid()) {
            *out = time;
            return true;
        }
    }
    const QDateTime dt = qv::ToDate(t);
    if (dt.isValid()) {
        *out = dt.time(); // a date given with the time is dropped: the column holds 1900-01-01
        return true;
    }
    return false;
}

// Hands back the text and not the parsed double, so no digit is lost to rounding. 12,5 becomes
// 12.5, while 1.234,5 becomes 1.234.5 and is refused. A point is read as the decimal sign, so
// 1.234 is a little over one.
bool numberText(const QString& tag, QString* out)
{
    QString v = tag.trimmed();
    v.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d)) // "inf" and "nan" are no numbers for SQL
        return false;
    *out = v;
    return true;
}

} // namespace

// Only an exact "e" gives AND; other text gives OR. Earlier criteria are not bracketed together,
// so SQL's precedence holds: A OR B AND C means A, or both B and C.
QString CriterionConnector(const QString& strWhere, const QString& grupo)
{
    if (strWhere.isEmpty())
        return QStringLiteral(" (");
    return grupo == QLatin1String("e") ? QStringLiteral(" AND (") : QStringLiteral(" OR (");
}

QString CriterionLinePrefix(const QString& strWhere, const QString& grupo)
{
    if (strWhere.isEmpty())
        return QString();
    return QLatin1Char('(') + grupo + QStringLiteral(") ");
}

QString ApplyCriterion(QString& strWhere, const Criterion& c, const QString& caption, const QString& grupo)
{
    if (!c.ok)
        return QString();
    // The line is made before strWhere grows, because prefix and connector both take an empty
    // strWhere to mean the first criterion. In the other order the first line would get a group
    // prefix.
    const QString line = CriterionLinePrefix(strWhere, grupo) + caption + c.lineTail;
    strWhere += CriterionConnector(strWhere, grupo) + c.fragment;
    return line;
}

// Blanks alone count as nothing typed, but accepted text goes to textForm untrimmed.
Criterion Sel_Text(const QString& expression, const QString& typed, const CriterionOptions& o,
                   const qv::db::Dialect& d)
{
    if (typed.trimmed().isEmpty() || expression.isEmpty())
        return {};
    return textForm(expression, typed, o, d);
}

// Only an empty text is refused: a list entry made of blanks is a valid choice here, unlike in
// Sel_Text.
Criterion Sel_ListText(const QString& expression, const QString& text, const CriterionOptions& o,
                       const qv::db::Dialect& d)
{
    if (text.isEmpty() || expression.isEmpty())
        return {};
    return textForm(expression, text, o, d);
}

Criterion Sel_ListNumber(const QString& expression, const QString& itemText, qint64 itemData,
                         const CriterionOptions& o, const qv::db::Dialect& d)
{
    if (expression.isEmpty())
        return {};
    Criterion c;
    const bool equal = o.logica == QLatin1String("Igual");
    // Item data of 0 is taken as no number, and the quoted text is compared instead: data 7 gives
    // = 7, data 0 with the text Norte gives = 'Norte'.
    const QString v = itemData != 0 ? QString::number(itemData) : quoted(itemText, d);
    c.fragment = expression + (equal ? QStringLiteral(" = ") : QStringLiteral(" <> ")) + v + QStringLiteral(")");
    c.lineTail = (equal ? QStringLiteral("  =  ") : QStringLiteral("  <>  ")) + itemText;
    c.ok = true;
    return c;
}

// Both bounds belong to the positive range, and the negated form takes what lies strictly outside.
// The bounds are not swapped: with "Igual", a start after the end matches no row.
Criterion Sel_Date(const QString& name, const QString& caption, const QDate& start, const QDate& end,
                   const CriterionOptions& o, const qv::db::Dialect& d)
{
    if (name.isEmpty() || !start.isValid() || !end.isValid())
        return {};
    Criterion c;
    const bool equal = o.logica == QLatin1String("Igual");
    QString s, e;
    if (isTSql(d)) {
        s = QStringLiteral("CONVERT(DATETIME,'") + start.toString(QStringLiteral("yyyy-MM-dd"))
            + QStringLiteral(" 00:00:00', 102)");
        e = QStringLiteral("CONVERT(DATETIME,'") + end.toString(QStringLiteral("yyyy-MM-dd"))
            + QStringLiteral(" 00:00:00', 102)");
    } else {
        s = d.DayLiteral(start);
        e = d.DayLiteral(end);
    }
    if (equal)
        c.fragment = QStringLiteral("(") + name + QStringLiteral(" >= ") + s + QStringLiteral(") AND (") + name
            + QStringLiteral(" <= ") + e + QStringLiteral("))");
    else
        c.fragment = QStringLiteral("(") + name + QStringLiteral(" < ") + s + QStringLiteral(") OR (") + name
            + QStringLiteral(" > ") + e + QStringLiteral("))");
    c.lineTail = rangeLine(caption, equal, qv::Format(QDateTime(start, QTime(0, 0)), QStringLiteral("dd-mm-yyyy")),
                           qv::Format(QDateTime(end, QTime(0, 0)), QStringLiteral("dd-mm-yyyy")));
    c.ok = true;
    return c;
}

// The times are read before name is checked, so an unreadable time sets error even when name is
// empty, while an empty name alone sets none. A range does not wrap past midnight: 22:00 to 06:00
// with "Igual" matches no row.
Criterion Sel_Hora(const QString& name, const QString& caption, const QString& startText,
                   const QString& endText, const CriterionOptions& o, const qv::db::Dialect& d, QString* error)
{
    QTime ts, te;
    if (!readTime(startText, &ts) || !readTime(endText, &te)) {
        if (error)
            *error = QStringLiteral("Type mismatch");
        return {};
    }
    if (name.isEmpty())
        return {};
    Criterion c;
    const bool equal = o.logica == QLatin1String("Igual");
    const QString s = ts.toString(QStringLiteral("HH:mm:ss"));
    const QString e = te.toString(QStringLiteral("HH:mm:ss"));
    if (isTSql(d)) {
        if (equal)
            c.fragment = QStringLiteral("(") + name + QStringLiteral(" >= CONVERT(DATETIME,' 1900-01-01 ") + s
                + QStringLiteral(" ', 103)) AND (") + name + QStringLiteral(" <= CONVERT(DATETIME,' 1900-01-01 ")
                + e + QStringLiteral(" ',103)))");
        else
            c.fragment = QStringLiteral("(") + name + QStringLiteral(" < CONVERT(DATETIME,' 1900-01-01 ") + s
                + QStringLiteral(" ',103)) OR (") + name + QStringLiteral(" > CONVERT(DATETIME,' 1900-01-01 ") + e
                + QStringLiteral(" ',103)))");
    } else {
        // The bounds carry the same day as the column's values; with another day the date would
        // decide the comparison before the time did.
        const QString ls = d.DateLiteral(QDateTime(QDate(1900, 1, 1), ts));
        const QString le = d.DateLiteral(QDateTime(QDate(1900, 1, 1), te));
        if (equal)
            c.fragment = QStringLiteral("(") + name + QStringLiteral(" >= ") + ls + QStringLiteral(") AND (") + name
                + QStringLiteral(" <= ") + le + QStringLiteral("))");
        else
            c.fragment = QStringLiteral("(") + name + QStringLiteral(" < ") + ls + QStringLiteral(") OR (") + name
                + QStringLiteral(" > ") + le + QStringLiteral("))");
    }
    // Only the time parts are formatted, so this day does not show in the line.
    const QDateTime ds(QDate(1899, 12, 30), ts), de(QDate(1899, 12, 30), te);
    c.lineTail = rangeLine(caption, equal, qv::Format(ds, QStringLiteral("Hh:Nn:Ss")),
                           qv::Format(de, QStringLiteral("Hh:Nn:Ss")));
    c.ok = true;
    return c;
}

// The tags supply the SQL bounds and the shown texts only the readable line, so the caller must
// keep both pairs in step.
Criterion Sel_Number(const QString& expression, const QString& caption, const QString& tagIni,
                     const QString& tagFim, const QString& shownIni, const QString& shownFim,
                     const QString& format, const CriterionOptions& o)
{
    QString v1, v2;
    // The tags reach the statement as they are: only numbers may.
    if (expression.isEmpty() || !numberText(tagIni, &v1) || !numberText(tagFim, &v2))
        return {};
    Criterion c;
    const bool equal = o.logica == QLatin1String("Igual");
    // The parentheses keep a compound expression together. For A + B with the tags 1,5 and 3 the
    // positive fragment is ((A + B) >= 1.5 ) AND ((A + B) <= 3 )).
    const QString x = QStringLiteral("(") + expression + QStringLiteral(")");
    if (equal)
        c.fragment = QStringLiteral("(") + x + QStringLiteral(" >= ") + v1 + QStringLiteral(" ) AND (") + x
            + QStringLiteral(" <= ") + v2 + QStringLiteral(" ))");
    else
        c.fragment = QStringLiteral("(") + x + QStringLiteral(" < ") + v1 + QStringLiteral(" ) OR (") + x
            + QStringLiteral(" > ") + v2 + QStringLiteral(" ))");
    const QString d1 = format.isEmpty() ? shownIni : qv::Format(shownIni, format);
    const QString d2 = format.isEmpty() ? shownFim : qv::Format(shownFim, format);
    c.lineTail = rangeLine(caption, equal, d1, d2);
    c.ok = true;
    return c;
}

Criterion Sel_Boolean(const QString& name, const QString& combo1, const CriterionOptions& o)
{
    if (combo1.isEmpty() || name.isEmpty())
        return {};
    Criterion c;
    const bool equal = o.logica == QLatin1String("Igual");
    const bool sim = combo1 == QLatin1String("Sim");
    // True is tested as not 0, so 1 and -1 both count. "Igual" with "Sim", or the negated logic
    // with another choice, gives <> 0; the two mixed cases give = 0. A NULL in the column
    // satisfies neither test.
    c.fragment = name + ((equal == sim) ? QStringLiteral(" <> 0)") : QStringLiteral(" = 0)"));
    c.lineTail = (equal ? QStringLiteral("  =  ") : QStringLiteral("  <>  ")) + combo1;
    c.ok = true;
    return c;
}

} // namespace qv::finder
