#include "memberfields.h"
#include "faultlog.h"
#include "importfields.h"
#include "moddata.h"
#include "qvvariant.h"
#include "values.h"
#include "vbruntime.h"

namespace qv::imports::members {

int CheckColumn(const QString& name, const qv::db::Recordset& rs)
{
    const QString wanted = name.trimmed().toUpper();
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (rs.FieldName(i).trimmed().toUpper() == wanted)
            return i;
    return -1;
}

bool CheckField(const QString& name, const qv::db::Recordset& rs) { return CheckColumn(name, rs) >= 0; }

namespace {

int getColumn(const QString& name, const qv::db::Recordset& rs)
{
    const QString wanted = name.toUpper();
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (rs.FieldName(i).toUpper() == wanted)
            return i;
    return -1;
}

void reportNull()
{
    qv::ReportError(QStringLiteral("modData"), QStringLiteral("GetField"), 94, QStringLiteral("Utilização inválida de Null"));
}

// A number in the regional form: optional sign, digits, at most one decimal comma; the digit count.
bool regionalNumber(const QString& t, int* digits)
{
    if (t.isEmpty() || t.contains(u'.') || t.count(u',') > 1)
        return false;
    QString s = t;
    s.replace(u',', u'.');
    if (!modData::IsPlainNumber(s))
        return false;
    *digits = 0;
    for (QChar c : t)
        if (c.isDigit())
            ++*digits;
    return true;
}

} // namespace

QVariant GetField(const QString& name, const qv::db::Recordset& rs, int kind)
{
    const int col = getColumn(name, rs);
    if (col < 0) {
        switch (kind) {
        case 1: return qv::NoDate();
        case 2: return qint64(0);
        case 3: return QString();
        default: return QVariant();
        }
    }
    const QVariant cell = rs.Value(col);
    switch (kind) {
    case 1:
        // dates read as the family reads them; the two sets differ in names, numbers and text only
        return qv::imports::GetField(rs.FieldName(col), rs, 1);
    case 2: {
        if (qv::IsEmptyOrNull(cell)) {
            reportNull();
            return QVariant();
        }
        QString t = modData::ValueText(cell);
        t.replace(u'.', u',');
        t = t.trimmed();
        int digits = 0;
        if (!regionalNumber(t, &digits))
            return qint64(0);
        // as written: no implied cents
        const QVariant v = ParamValue(QString(t).replace(u',', u'.'), 2);
        return qv::NullAs(v, qint64(0));
    }
    case 3: {
        if (qv::IsEmptyOrNull(cell)) {
            reportNull();
            return QVariant();
        }
        const QString t = qv::VbTrim(modData::ValueText(cell));
        int digits = 0;
        // a code of 16 digits or more would lose digits as a number: it stays as written
        if (regionalNumber(t, &digits) && digits < 16) {
            QString s = t;
            s.replace(u',', u'.');
            return modData::ValueText(s.toDouble());
        }
        return t;
    }
    default:
        return QVariant();
    }
}

QVariant FieldParam(const QString& name, const qv::db::Recordset& rs, int kind)
{
    const int col = CheckColumn(name, rs);
    if (col < 0 || qv::IsEmptyOrNull(rs.Value(col)))
        return qv::Null();
    const QVariant v = GetField(name, rs, kind);
    if (kind == 1 && v.typeId() != QMetaType::QDateTime)
        return qv::Null(); // 0: no date
    return ParamValue(v, kind);
}

QString WriteSQL(const QString& name, const qv::db::Recordset& rs, int kind)
{
    const int col = CheckColumn(name, rs);
    if (kind < 1 || kind > 3) {
        // no reading for these kinds: a Null cell is "null", else the formatter's empty value ('' for 4, '%%' for 6)
        if (col >= 0 && qv::IsEmptyOrNull(rs.Value(col)))
            return QStringLiteral("null");
        const QString empty = modData::SqlValue(QVariant(), kind, qv::db::Backend::TSql);
        return empty.isEmpty() ? QStringLiteral("null") : empty;
    }
    const QVariant v = FieldParam(name, rs, kind);
    if (qv::IsEmptyOrNull(v))
        return QStringLiteral("null");
    const QString s = modData::SqlValue(v, kind, qv::db::Backend::TSql);
    return s.isEmpty() ? QStringLiteral("null") : s;
}

} // namespace qv::imports::members
