/*
 * Turns cells of the current record into values, T-SQL literals or bindable parameters, choosing
 * the conversion by the kind number. GetField, WriteSQL and FieldParam each find the column
 * through FieldColumn and settle a missing one before reading the cell. WriteSQL and FieldParam
 * run kind 3 text through TransString, after which SqlValue or ParamValue finishes the work.
 * GetField keeps parsing rules of its own, such as reading a whole number as cents, so its result
 * can differ from the parameter bound for the same cell.
 */
#include "importfields.h"
#include "currency.h"
#include "faultlog.h"
#include "moddata.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include <QDate>

namespace qv::imports {

int FieldColumn(const QString& name, const qv::db::Recordset& rs)
{
    return rs.FieldIndex(name);
}

bool CheckField(const QString& name, const qv::db::Recordset& rs) { return FieldColumn(name, rs) >= 0; }

namespace {

bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

void reportNull()
{
    qv::ReportError(QStringLiteral("modData"), QStringLiteral("GetField"), 94, QStringLiteral("Utilização inválida de Null"));
}

// A number in the regional form: optional sign, digits, optional decimal comma.
bool regionalNumber(const QString& text, double* out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    QString s = t;
    s.replace(u',', u'.');
    // A point in the text as given refuses it, so under kind 3 "12.50" stays text while "12,50"
    // counts as a number. Two commas refuse it too: under kind 2 "1.250,50" arrives here as
    // "1,250,50", and GetField answers 0.
    if (t.count(u',') > 1 || t.contains(u'.') || !modData::IsPlainNumber(s))
        return false;
    bool ok = false;
    *out = s.toDouble(&ok);
    return ok;
}

QVariant digitDate(const QString& t)
{
    QString built;
    if (t.size() == 8) {
        // "31122005" ends in 2005 and is read day first; "20051231" ends in 1231 and is read year
        // first. The test is strictly above 1900, so "01011900" is cut as 0101-19-00, which is no
        // date and is reported below.
        if (t.mid(4, 4).toInt() > 1900)
            built = t.mid(0, 2) + u'-' + t.mid(2, 2) + u'-' + t.mid(4, 4);
        else
            built = t.mid(0, 4) + u'-' + t.mid(4, 2) + u'-' + t.mid(6, 2);
    } else if (t.size() == 6) {
        built = t.mid(0, 2) + u'-' + t.mid(2, 2) + QStringLiteral("-20") + t.mid(4, 2);
    } else {
        return 0;
    }
    // Only the year-first form has a dash at index 4: "2005-12-31" against "31-12-2005", where
    // index 4 is a digit of the year.
    const QDate d = built.size() == 10 && built.at(4) == u'-' ? QDate::fromString(built, QStringLiteral("yyyy-MM-dd"))
                                                               : QDate::fromString(built, QStringLiteral("dd-MM-yyyy"));
    if (!d.isValid()) {
        qv::ReportError(QStringLiteral("modData"), QStringLiteral("GetField"), 13, QStringLiteral("Tipos incompatíveis"));
        return QVariant();
    }
    return QDateTime(d, QTime(0, 0));
}

} // namespace

QVariant GetField(const QString& name, const qv::db::Recordset& rs, int kind)
{
    const int col = FieldColumn(name, rs);
    if (col < 0) {
        switch (kind) {
        case 1: return qv::NoDate();
        case 2: return 0.0;
        case 3: return QString();
        default: return QVariant();
        }
    }
    const QVariant cell = rs.Value(col);
    switch (kind) {
    case 1: {
        if (qv::IsEmptyOrNull(cell))
            return 0;
        const QString t = modData::ValueText(cell).trimmed();
        // IsDate is asked first, so digitDate sees only all-digit text that IsDate did not accept.
        if (qv::IsDate(t))
            return qv::ToDate(t);
        if (allDigits(t))
            return digitDate(t);
        return 0;
    }
    case 2: {
        if (qv::IsEmptyOrNull(cell)) {
            reportNull();
            return QVariant();
        }
        QString t = modData::ValueText(cell);
        // Points turn into commas before parsing because regionalNumber refuses points; "12.50"
        // and "12,50" therefore give the same 12.5.
        t.replace(u'.', u',');
        t = t.trimmed();
        double d = 0;
        if (!regionalNumber(t, &d))
            return 0.0;
        // The comma decides the scale, not the value: "300" is 3, while "300,0" is 300.
        return t.contains(u',') ? d : d / 100.0;
    }
    case 3: {
        if (qv::IsEmptyOrNull(cell)) {
            reportNull();
            return QVariant();
        }
        const QString t = modData::ValueText(cell).trimmed();
        double d = 0;
        if (regionalNumber(t, &d))
            return modData::ValueText(d);
        return t;
    }
    default:
        return QVariant();
    }
}

QString WriteSQL(const QString& name, const qv::db::Recordset& rs, int kind)
{
    const int col = FieldColumn(name, rs);
    if (col < 0)
        return modData::SqlValue(QVariant(), kind, qv::db::Backend::TSql);
    const QVariant cell = rs.Value(col);
    if (kind == 3) {
        if (qv::IsEmptyOrNull(cell))
            return QStringLiteral("null");
        return modData::SqlValue(TransString(modData::ValueText(cell)), 3, qv::db::Backend::TSql);
    }
    return modData::SqlValue(cell, kind, qv::db::Backend::TSql);
}

QVariant ParamValue(const QVariant& value, int kind)
{
    const bool isNull = qv::IsEmptyOrNull(value);
    const QString text = isNull ? QString() : modData::ValueText(value);
    const QString trimmed = qv::VbTrim(text);
    // Blank text binds Null whatever the kind, so the cases below can count on at least one
    // visible character.
    if (isNull || trimmed.isEmpty())
        return qv::Null();
    switch (kind) {
    case 1: {
        if (trimmed == QLatin1String("- - -") || !qv::IsDate(value))
            return qv::Null();
        const QDateTime dt = qv::ToDate(value);
        // NoDate, which GetField returns for an absent date column, stands for "no date" and is
        // bound as Null rather than as a real day.
        if (!dt.isValid() || dt == qv::NoDate())
            return qv::Null();
        return dt;
    }
    case 2: {
        // Comma and point are both taken as the decimal mark here, and the cents rule of GetField
        // does not apply: "1250" binds 1250, not 12.5.
        QString number = trimmed;
        number.replace(u',', u'.');
        if (!modData::IsPlainNumber(number))
            return qv::Null();
        number = number.trimmed();
        bool whole = false;
        // The exact types are tried before the inexact one. "42" binds as qint64; "12,50" has
        // become "12.50", is not whole and is offered to Currency; a double is used only when
        // Currency refuses the text.
        const qint64 n = number.toLongLong(&whole);
        if (whole)
            return n;
        if (const auto c = qv::Currency::parse(number))
            return QVariant::fromValue(*c);
        return number.toDouble();
    }
    case 3:
        return trimmed;
    default:
        return qv::Null();
    }
}

QVariant FieldParam(const QString& name, const qv::db::Recordset& rs, int kind)
{
    const int col = FieldColumn(name, rs);
    if (col < 0)
        return qv::Null();
    const QVariant cell = rs.Value(col);
    if (kind == 3) {
        if (qv::IsEmptyOrNull(cell))
            return qv::Null();
        return ParamValue(TransString(modData::ValueText(cell)), 3);
    }
    return ParamValue(cell, kind);
}

int CheckGenero(const QString& name)
{
    // Markers match anywhere in the name, not as whole words, so "HOTEL" also catches "HOTELARIA".
    // Blanks and commas inside a marker count: " SA " does not catch "LISA". Accents are not
    // folded, which is why one word can stand here in several spellings.
    static const char* const markers[] = {
        " LDA", ",LDA", "LDª", "ADM.COND", " ADM ", " SA ", ",SA", " S.A.", ",S.A.", " EIRL", ",EIRL", "ASSOCIACAO",
        "ASSOCIAÇAO", "ASSOCIAÇÃO", " STORE", "SERVIÇOS", "SERVICOS", "CAFE ", "ADM CD", "ADM.", "CONSULTORES",
        "CONSULTORIA", "CONSULTADORIA", ",LD", "ESCRITORIO", "ESTADO MAIOR", "ESTALAGEM", "HOTEL", "ACTIVIDADE",
        "EMBAIXADA", "EXTERNATO", " CRL", ",CRL", "CENTRO ", " CENTRO", "PRODUTO", "S.A", "GESTAO", "GESTÃO",
        "FUNDAÇÃO", "FUNDAÇAO", "FUNDACAO", "MOBILIARIA", "SCHOOL", "INSTALACOES", "INSTALAÇOES", "INSTALAÇÕES",
        "ASSOCIADO", "TECNOLOGIA", "E.I.R.L", "E.I.R.L.", "SOCIEDADE", " C.R.", "ALBERGARIA", "ACADEMY",
        "IMOBILIARIO", "SOC.", "SUCURSAL", "HOLDING"};
    static const QStringList upper = [] {
        QStringList l;
        for (const char* m : markers)
            l << QString::fromUtf8(m).toUpper();
        return l;
    }();
    const QString n = name.toUpper();
    for (const QString& m : upper)
        if (n.contains(m))
            return 2;
    return 1;
}

QString TransPalavra(const QString& word)
{
    if (word.isEmpty())
        return word;
    if (word.size() == 1)
        return word.toUpper();
    return word.left(1).toUpper() + word.mid(1).toLower();
}

QString TransString(const QString& text)
{
    // Without a blank the text is one word and points do not split it: "S.A." gives "S.a.". With a
    // blank the loop below splits at points as well, so "X S.A." stays "X S.A.".
    if (!text.contains(u' '))
        return TransPalavra(text);
    static const QStringList single{QStringLiteral("A"), QStringLiteral("O"), QStringLiteral("À"), QStringLiteral("E")};
    static const QStringList particles{QStringLiteral("No"), QStringLiteral("Na"), QStringLiteral("Da"), QStringLiteral("De"),
                                       QStringLiteral("Do"), QStringLiteral("Ou"), QStringLiteral("Um"), QStringLiteral("Em"),
                                       QStringLiteral("Nos")};
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        if (text.at(pos) == u' ' || text.at(pos) == u'.') {
            end = pos + 1; // a blank or a point at the start is a piece of its own
        } else {
            while (end < n && text.at(end) != u' ' && text.at(end) != u'.')
                ++end;
            if (end < n)
                ++end; // the separator stays with its piece
        }
        const QString piece = text.mid(pos, end - pos);
        // The word is cased before the lookup, so both lists must hold their entries in that form,
        // such as "De". Trimming removes the blank but not a point: "DE " is a particle, "DE." is
        // not.
        const QString w = TransPalavra(piece.trimmed());
        if (single.contains(w)) {
            // One-letter words go small except as the last piece or the opening one: "A CASA E O
            // MAR" gives "A Casa e o Mar" and "BLOCO A" gives "Bloco A". The particles have no
            // such exception, so "DA SILVA" gives "da Silva".
            const bool last = end == n;
            const bool opening = pos == 0 && piece.size() == 2;
            out += (last || opening) ? piece.toUpper() : piece.toLower();
        } else if (particles.contains(w)) {
            out += piece.toLower();
        } else {
            out += TransPalavra(piece);
        }
        pos = end;
    }
    return out;
}

} // namespace qv::imports
