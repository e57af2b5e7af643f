/*
 * Turns variants into text for SQL statements and for display, and asks the server for its clock.
 * SqlValue brings a value to text through ValueText, then chooses the literal by kind, with Trtf
 * escaping quotes and the backend deciding the date and quote forms. A value that cannot be read
 * as the date or number asked for becomes null without a report, whereas ListField reports its
 * failures and returns an empty text. The kind numbers of SqlValue and ListField are separate
 * sets. Overloads without a backend or connection take the shared one from Data.
 */
#include "moddata.h"
#include "currency.h"
#include "dataenv.h"
#include "moderrors.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include <QRegularExpression>

namespace modData {

namespace {

const QString kModule = QStringLiteral("modData");

bool isNumberType(const QVariant& v)
{
    // Bool is not in the list, so it counts as text: SqlValue kind 2 sees "True" and gives null.
    // Currency is tested apart because its type id is registered at run time and cannot be a case
    // label.
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return v.typeId() == qMetaTypeId<qv::Currency>();
    }
}

/** A number with a point decimal and no grouping ("1234.5"). */
QString pointNumber(const QVariant& v)
{
    if (v.typeId() == qMetaTypeId<qv::Currency>()) {
        QString s = v.value<qv::Currency>().toString();
        // Zeros are cut only after a point, or "100" would shrink to "1". "12.5000" becomes
        // "12.5", and "3.0000" becomes "3" once its bare point is removed too.
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        return s;
    }
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as "0.3".
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

} // namespace

QString ValueText(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return QString();
    // Text is returned before the number step, so the string "1.5" keeps its point while the
    // number 1.5 becomes "1,5".
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (isNumberType(v))
        return pointNumber(v).replace(QLatin1Char('.'), QLatin1Char(','));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd-MM-yyyy"));
    if (v.typeId() == QMetaType::QDateTime) {
        // as CStr writes a date: the time only when there is one
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd-MM-yyyy"))
                                        : dt.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

bool IsPlainNumber(const QString& text)
{
    // A digit is needed on at least one side of the point: "5." and ".5" match, "." and "1e+20" do
    // not. SqlValue kind 2 puts matching text into the statement without quotes, so loosening this
    // pattern widens what can get there.
    static const QRegularExpression re(QStringLiteral("^ *[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+) *$"));
    return re.match(text).hasMatch();
}

namespace {

QString dateLiteral(const QDateTime& dt, qv::db::Backend backend)
{
    // Fractions of a second are not written in this form.
    if (backend == qv::db::Backend::TSql)
        return QStringLiteral("CONVERT(DATETIME,'") + dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            + QStringLiteral("',102)");
    return qv::db::Dialect(backend).DateLiteral(dt);
}

} // namespace

QString SqlValue(const QVariant& value, int kind)
{
    return SqlValue(value, kind, Data::Backend());
}

QString SqlValue(const QVariant& value, int kind, qv::db::Backend backend)
{
    const bool isNull = qv::IsEmptyOrNull(value);
    const QString text = isNull ? QString() : ValueText(value);
    const QString trimmed = qv::VbTrim(text);
    const bool blank = isNull || trimmed.isEmpty();

    switch (kind) {
    case 1:
    case 5: {
        // The text "- - -" stands for no date and is caught before the date test.
        if (blank || trimmed == QStringLiteral("- - -"))
            return QStringLiteral("null");
        if (!qv::IsDate(value))
            return QStringLiteral("null");
        const QDateTime dt = qv::ToDate(value);
        // A value that converts to qv::NoDate() is written as null too, not as a real date.
        if (!dt.isValid() || dt == qv::NoDate())
            return QStringLiteral("null");
        return dateLiteral(dt, backend);
    }
    case 2: {
        if (blank)
            return QStringLiteral("null");
        // Numbers already have a point from pointNumber; text gets its commas turned into points.
        // "12,5" becomes 12.5, but "1.234,5" becomes "1.234.5", which has two points and so ends
        // as null.
        const QString number = isNumberType(value) ? pointNumber(value)
                                                    : ReplaceInValue(text, QStringLiteral(","), QStringLiteral("."));
        return IsPlainNumber(number) ? number : QStringLiteral("null");
    }
    case 3:
    case 4:
        if (blank)
            return kind == 3 ? QStringLiteral("null") : QStringLiteral("''");
        // The outer blanks are gone by now. O'Neil gives 'O' + CHAR(39) + 'Neil' on T-SQL and
        // 'O''Neil' on the others; the quotes added here close the pieces that Trtf opens.
        return QLatin1Char('\'') + Trtf(trimmed, backend) + QLatin1Char('\'');
    case 6: {
        if (blank)
            return QStringLiteral("'%%'");
        // Each blank becomes a wildcard, so "ana silva" gives '%ana%silva%' and finds both words
        // in that order with anything between them.
        QString words = trimmed;
        words.replace(QLatin1Char(' '), QLatin1Char('%'));
        if (backend == qv::db::Backend::PostgreSQL)
            words.replace(QLatin1Char('\\'), QStringLiteral("\\\\")); // LIKE's escape character there
        return QStringLiteral("'%") + Trtf(words, backend) + QStringLiteral("%'");
    }
    default:
        return QString();
    }
}

QString ReplaceInValue(const QVariant& value, const QString& find, const QString& replacement)
{
    QString text = value.typeId() == QMetaType::QString ? value.toString() : ValueText(value);
    // An empty search text would match between the characters, so the value is returned as it is.
    if (find.isEmpty())
        return text;
    return text.replace(find, replacement, Qt::CaseInsensitive);
}

QString Trtf(QString& text, qv::db::Backend backend)
{
    if (!text.contains(QLatin1Char('\'')))
        return text;
    // T-SQL keeps the system's own form; the other backends double the quote.
    const QString escaped = backend == qv::db::Backend::TSql
        ? QString(text).replace(QLatin1Char('\''), QStringLiteral("' + CHAR(39) + '"))
        : QString(text).replace(QLatin1Char('\''), QStringLiteral("''"));
    // The caller's variable now holds the escaped text. Escape a value once: a second call would
    // escape the quotes added by the first.
    text = escaped;
    return text;
}

QString Trtf(QString& text)
{
    return Trtf(text, Data::Backend());
}

QString Trtf(const QString& text)
{
    // The named copy selects the overload that writes back, and the caller's text stays unchanged.
    QString copy = text;
    return Trtf(copy, Data::Backend());
}

QString Trtf(const QString& text, qv::db::Backend backend)
{
    QString copy = text;
    return Trtf(copy, backend);
}

QString ListField(const qv::db::Recordset& rs, const QString& field, int kind)
{
    const int index = rs.FieldIndex(field);
    // Tested before the record position, so a missing field gives " " without a report even when
    // there is no current record.
    if (index < 0)
        return QStringLiteral(" ");
    if (!rs.IsOpen() || rs.BOF() || rs.EOF_()) {
        modErrors::ReportNumbered(QString(), QString(), kModule, QStringLiteral("ListField"),
                                  {3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted.")});
        return QString();
    }
    QVariant v = rs.Value(index);
    if (qv::IsEmptyOrNull(v))
        return QStringLiteral(" ");
    // Text that holds a date is converted first, so that the date pattern is applied to a date;
    // other text goes to Format unchanged.
    if ((kind == 1 || kind == 7) && v.typeId() == QMetaType::QString && qv::IsDate(v))
        v = qv::ToDate(v);
    switch (kind) {
    case 1:
        return qv::Format(v, QStringLiteral("dd-mm-yyyy"));
    case 2:
        return qv::Format(v, QStringLiteral("#,##0.00;- #,##0.00"));
    case 3:
        return ValueText(v);
    case 4:
        return qv::Format(v, QStringLiteral("€ #,##0.00;€ -#,##0.00"));
    case 5:
        return qv::Format(v, QStringLiteral("0.00 %"));
    case 6: {
        bool ok = false;
        const double d = isNumberType(v) ? v.toDouble(&ok) : qv::ToDouble(v, &ok);
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is tested after
        // rounding and before the cast to qint32, because casting a double outside that range is
        // undefined in C++.
        const double r = ok ? qv::RoundHalfEven(d, 0) : 0.0;
        if (!ok || r > 2147483647.0 || r < -2147483648.0) {
            modErrors::ReportNumbered(QString(), QString(), kModule, QStringLiteral("ListField"),
                                      ok ? modErrors::RtError{modErrors::ErrOverflow, QStringLiteral("Overflow")}
                                         : modErrors::RtError{modErrors::ErrTypeMismatch, QStringLiteral("Type mismatch")});
            return QString();
        }
        return qv::Format(QVariant(qint32(r)), QStringLiteral("#,##0"));
    }
    case 7:
        return qv::Format(v, QStringLiteral("dd-mm-yyyy Hh:Nn:Ss"));
    default:
        return QString();
    }
}

QString ListField(const qv::db::RecordsetPtr& rs, const QString& field, int kind)
{
    // A null pointer is reported here, before it would be dereferenced for the other overload.
    if (!rs) {
        modErrors::ReportNumbered(QString(), QString(), kModule, QStringLiteral("ListField"),
                                  {modErrors::ErrObjectRequired, QStringLiteral("Object required")});
        return QString();
    }
    return ListField(*rs, field, kind);
}

} // namespace modData

namespace modCode {

QVariant GetServerDate()
{
    return GetServerDate(Data::SqlServer());
}

QVariant GetServerDate(qv::db::Connection& c)
{
    // Callers can tell the outcomes apart: Empty means the connection was not open, Null means the
    // query failed or its answer was not a date.
    if (c.State() != 1)
        return qv::Empty();
    bool ok = false;
    const QVariant v = c.Scalar(QStringLiteral("SELECT ") + c.dialect().Now() + QStringLiteral(" AS DATE"), {}, &ok);
    if (!ok || qv::IsEmptyOrNull(v))
        return qv::Null();
    if (v.typeId() == QMetaType::QDateTime)
        return v;
    // The server's time may arrive as text. The pattern is 19 characters long, so a fraction of a
    // second after it is cut off; text in another form goes to ToDate below.
    const QDateTime dt = QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dt.isValid())
        return dt;
    const QDateTime parsed = qv::ToDate(v);
    return parsed.isValid() ? QVariant(parsed) : qv::Null();
}

bool InTransaction()
{
    return InTransaction(Data::SqlServer());
}

bool InTransaction(qv::db::Connection& c)
{
    // The state is tested first, so the depth is not asked of a connection that is not open.
    return c.State() == 1 && c.TransactionDepth() != 0;
}

} // namespace modCode
