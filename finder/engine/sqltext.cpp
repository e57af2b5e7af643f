/*
 * Rewrites the search tables' SQL text and turns variants into SQL literals or plain text. It
 * works by searching the text, not by parsing SQL, so blanks, commas, quotes and letter case
 * decide what is found. GetValid adds a condition, TSelect a column, and CalcFieldQuiet looks up
 * the expression behind an alias. GetCalcField wraps that lookup with messages for missing input.
 * The literal functions map Null to a fixed text, so their result can always be placed in a
 * statement.
 */
#include "sqltext.h"
#include "faultlog.h"
#include "prompter.h"
#include "qvvariant.h"
#include "values.h"
#include "vbruntime.h"
#include <cmath>

namespace qv::finder {

namespace {
const QString kUnion = QStringLiteral(" UNION ");
}

// Cuts the statement in front of each UNION and puts the condition at the end of every piece.
// "SELECT a FROM t UNION SELECT a FROM u" has one cut, so the condition appears after t and again
// after u. UNION ALL is cut the same way, as ALL simply stays with the following piece.
QString GetValid(const QString& statement, const QString& condition)
{
    QList<int> cuts; // index of the blank in front of each UNION
    int from = 0;
    for (;;) {
        const int p = statement.indexOf(kUnion, from, Qt::CaseInsensitive);
        if (p < 0)
            break;
        cuts.append(p);
        // The search resumes on the blank that ends this match, since that blank may also be the
        // one in front of the next UNION.
        from = p + kUnion.size() - 1;
    }
    if (cuts.isEmpty())
        return statement + QLatin1Char(' ') + condition;
    QString result = statement.left(cuts.first() + 1) + QLatin1Char(' ') + condition;
    for (int i = 0; i < cuts.size(); ++i) {
        const int start = cuts[i] + 1;
        const int end = i + 1 < cuts.size() ? cuts[i + 1] + 1 : statement.size();
        QString part = statement.mid(start, end - start);
        if (i + 1 < cuts.size())
            part.chop(1); // the blank in front of the next UNION comes back after the condition
        result += QLatin1Char(' ') + part + QLatin1Char(' ') + condition;
    }
    return result;
}

// Walks back from the alias to " as ", then on to the comma that opens the column. In "SELECT id,
// preco * 1.23 as total FROM t", total gives " preco * 1.23" with its leading blank. Meeting a
// comma or " from " before any " as " means the name is a plain field, and it is returned
// unchanged.
QString CalcFieldQuiet(const QString& alias, const QString& statement, bool* missing)
{
    if (missing)
        *missing = alias.isEmpty() || statement.isEmpty();
    if (alias.isEmpty() || statement.isEmpty())
        return QString();
    const int occurrence = statement.indexOf(alias, 0, Qt::CaseInsensitive);
    if (occurrence < 0)
        return alias;
    int asPos = -1;
    for (int i = occurrence - 1; i >= 0; --i) {
        if (statement.at(i) == QLatin1Char(','))
            break;
        if (statement.mid(i, 4).compare(QLatin1String(" as "), Qt::CaseInsensitive) == 0) {
            asPos = i;
            break;
        }
        if (statement.mid(i, 6).compare(QLatin1String(" from "), Qt::CaseInsensitive) == 0)
            break;
        if (i == 0)
            break;
    }
    if (asPos < 0)
        return alias;
    // A comma between apostrophes belongs to a literal, so "a & ', ' & b" is not split there.
    bool inQuotes = false;
    for (int j = asPos - 1; j >= 0; --j) {
        const QChar ch = statement.at(j);
        if (ch == QLatin1Char('\''))
            inQuotes = !inQuotes;
        else if (ch == QLatin1Char(',') && !inQuotes)
            return statement.mid(j + 1, asPos - j - 1);
    }
    // The first column has no comma in front of it, so its alias is returned instead of the
    // expression.
    return alias;
}

QString GetCalcField(const QString& alias, const QString& statement)
{
    if (alias.isEmpty()) {
        qv::MsgBox(QStringLiteral("Não foi definido um campo para a determinação da string de retorno."),
                   qv::Mb::Critical);
        return QString();
    }
    if (statement.isEmpty()) {
        qv::MsgBox(QStringLiteral("Não foi definido um command SQL para a determinação da string de retorno."),
                   qv::Mb::Critical);
        return QString();
    }
    return CalcFieldQuiet(alias, statement);
}

QString TSelect(QString& statement)
{
    static const QString insert = QStringLiteral(", 'TEMP' AS Campo1 ");
    int i = 0;
    while (i < statement.size()) {
        if (QStringView(statement).mid(i, 4) == QLatin1String("FROM")) {
            statement.insert(i, insert);
            // The insertion pushed FROM to i + insert.size(); the extra 1 steps past its F.
            // Without the jump the same FROM would be found again and the loop would never end.
            i += insert.size() + 1;
        } else {
            ++i;
        }
    }
    return statement;
}

QString Transf(QString& text)
{
    text.replace(QLatin1Char(' '), QLatin1Char('%'));
    return text;
}

QString FillExact(const QVariant& valor, int n)
{
    const QString text = qv::TextOrEmpty(valor);
    if (n < 1) {
        if (!text.isEmpty())
            qv::ReportErrorText(QStringLiteral("frmPesquisar"), QStringLiteral("FillExact"),
                                QStringLiteral("Invalid procedure call or argument"));
        return QString();
    }
    if (text.size() > n)
        return text.left(n - 1);
    return text + QString(n - text.size(), QLatin1Char(' '));
}

QString Trtf(const QString& text, const qv::db::Dialect& d)
{
    return d.EscapeQuotes(text);
}

QString SqlText(const QVariant& value, const qv::db::Dialect& d)
{
    if (qv::IsEmptyOrNull(value))
        return QStringLiteral("''");
    const QString t = qv::VbTrim(value.toString());
    if (t.isEmpty())
        return QStringLiteral("''");
    return QLatin1Char('\'') + Trtf(t, d) + QLatin1Char('\'');
}

QString SqlNumber(const QVariant& value)
{
    if (qv::IsEmptyOrNull(value))
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble()) ? QString::number(value.toDouble(), 'g', 15) : QStringLiteral("null");
    default:
        break;
    }
    QString t = value.toString().trimmed();
    if (t.isEmpty())
        return QStringLiteral("null");
    // A decimal comma becomes a point, so "3,5" gives 3.5. "1.234,5" turns into "1.234.5", which
    // is no number, and ends as null.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    // The text itself is returned, not the converted double, so its digits are kept as typed.
    return ok && std::isfinite(d) ? t : QStringLiteral("null");
}

QString ConvertNullToString(const QVariant& v)
{
    return qv::TextOrEmpty(v);
}

QString ConvertNullToLong(const QVariant& v, bool* ok)
{
    if (ok)
        *ok = true;
    // Null counts as a valid zero and leaves *ok true; only a value that cannot be converted
    // clears it.
    if (qv::IsEmptyOrNull(v))
        return QStringLiteral("0");
    bool good = false;
    double d = 0;
    if (v.typeId() == QMetaType::QString)
        d = qv::ToDouble(v, &good); // text in the Portuguese convention ("1.234,5")
    else
        d = v.toDouble(&good);
    if (!good) {
        if (ok)
            *ok = false;
        qv::ReportErrorText(QStringLiteral("frmPesquisar"), QStringLiteral("ConvertNullToLong"),
                            QStringLiteral("Type mismatch"));
        return QString();
    }
    return QString::number(qv::ToLongHalfEven(d));
}

} // namespace qv::finder
