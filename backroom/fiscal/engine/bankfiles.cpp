/*
 * Builds the Multibanco references file and the fixed-width fields it consists of. ExportAeps
 * first reads and checks the documents and composes the complete text in memory, so a refusal
 * leaves the disk and the database untouched. It then writes the file under a temporary name,
 * stores today's mark in tbSIBS and only at the end puts the file in its place. The fill helpers
 * cut a value that is too long without a word, which is why the sizes are checked before they are
 * called.
 */
#include "bankfiles.h"
#include "fiscalvalues.h"
#include "documentwriter.h"
#include "faultlog.h"
#include "rtfmerge.h"
#include "rtftemplate.h"
#include "saftwriter.h"
#include "stringrtf.h"
#include "values.h"
#include "vbruntime.h"
#include <QDir>
#include <QFile>
#include "safefile.h"

namespace qv::fiscal {

namespace {

using qv::db::Connection;
using qv::db::RecordsetPtr;

/** The plain text of a value: numbers without thousands and with the decimal comma. */
QString textForm(const QVariant& v)
{
    // Null becomes an empty text, which the fill helpers turn into a field of filler only.
    if (qv::IsEmptyOrNull(v))
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return qv::Format(QVariant::fromValue(qv::MoneyOrZero(v)));
    default:
        return v.toString();
    }
}

QString filled(const QVariant& value, int width, QChar fill, const char* helper)
{
    // A negative width is reported under the calling helper's name and gives an empty text, so the
    // line being built comes out shorter.
    if (width < 0) {
        qv::ReportErrorText(QStringLiteral("frmSIBSAEPS"), QLatin1String(helper),
                            QStringLiteral("Largura de campo inválida: %1.").arg(width));
        return QString();
    }
    const QString t = textForm(value);
    if (width == 0)
        return QString();
    // The cut keeps the left end: "123456" in a field of 5 becomes "12345", a different number.
    return t.size() > width ? t.left(width) : QString(width - t.size(), fill) + t;
}

/** The amount to the cent, halves away from zero, in the pattern. */
QString cents(qv::Currency v, const QString& pattern)
{
    // Rounding comes before formatting, so the pattern has no third decimal left to decide on.
    return qv::Format(QVariant::fromValue(RoundAway(v, 2)), pattern);
}

BankFileResult refused(const QString& message)
{
    BankFileResult r;
    r.kind = BankFileResult::Kind::Refused;
    r.message = message;
    return r;
}

BankFileResult failed(const QString& message)
{
    BankFileResult r;
    r.kind = BankFileResult::Kind::Failed;
    // An empty database error still gives the user a general text.
    r.message = message.isEmpty() ? QStringLiteral("Erro na base de dados.") : message;
    return r;
}

} // namespace

QString DoFillSpaces(const QVariant& value, int width)
{
    return filled(value, width, QLatin1Char(' '), "DoFillSpaces");
}

QString DoFillZeros(const QVariant& value, int width)
{
    return filled(value, width, QLatin1Char('0'), "DoFillZeros");
}

QString GetSIBSReferencia(const QVariant& cliente, const QVariant& documento)
{
    // Client 12 and document 345 give "0012" + "00345", that is "001200345"; a Null counts as 0.
    return DoFillZeros(qv::NullAs(cliente, QStringLiteral("0")), 4)
           + DoFillZeros(qv::NullAs(documento, QStringLiteral("0")), 5);
}

QString ZeroPadded(const QString& text, int width)
{
    // Unlike DoFillZeros this never cuts, so the result may be wider than the field.
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char('0')) + text;
}

QString FormatHashDot00(qv::Currency v)
{
    return cents(v, QStringLiteral("#.00"));
}

QString Format0Dot00(qv::Currency v)
{
    return cents(v, QStringLiteral("0.00"));
}

QString FormatGrouped(qv::Currency v)
{
    return cents(v, QStringLiteral("#,##0.00"));
}

BankFileResult ExportAeps(Connection& c, const AepsRequest& r)
{
    if (qv::IsEmptyOrNull(r.tipoDocId))
        return refused(bankfiles::kNoType);
    // The COALESCE calls read a Null anulado as not cancelled and a Null finalizado as not
    // finalised.
    RecordsetPtr docs = c.OpenRecordset(QStringLiteral("SELECT documento_no, cliente_no, data, divida, armazem_id FROM vwDocumentos "
                                                       "WHERE tipo_doc_id = ? AND COALESCE(anulado, 0) = 0 AND COALESCE(finalizado, 0) <> 0 "
                                                       "AND data >= ? AND data <= ? ORDER BY documento_no"),
                                        {r.tipoDocId, r.inicio, r.fim});
    // No recordset means the query failed; an open one without rows is a refusal with its own
    // message.
    if (!docs)
        return failed(c.LastErrorText());
    if (docs->EOF_())
        return refused(bankfiles::kNoRows);
    const QString today = r.today.toString(QStringLiteral("yyyyMMdd"));
    QStringList details;
    for (docs->MoveFirst(); !docs->EOF_(); docs->MoveNext()) {
        const QString client = textForm(docs->Value(1)), number = docs->Value(0).toString();
        const QString amount = FormatHashDot00(qv::MoneyOrZero(docs->Value(3)));
        // A value cut to its field would give another document's reference or amount.
        if (client.size() > 4 || number.size() > 5 || amount.size() > 10)
            return refused(QStringLiteral("O documento %1/%2 do cliente %3 não cabe no ficheiro de referências Multibanco "
                                          "(cliente até 4 algarismos, documento até 5, valor até 10 caracteres).\n\r"
                                          "O ficheiro não foi criado.")
                               .arg(docs->Value(4).toString(), number, client));
        // With a valid date each record has 50 characters: 3 + 9 + 8 + 10 + 8 + 10 + 2. The first
        // date is the document's plus 180 days, and both amount fields carry the same value. An
        // amount of 0.50 fills its field as "0000000,50" where the decimal sign is a comma.
        details << QStringLiteral("180") + GetSIBSReferencia(docs->Value(1), docs->Value(0))
                       + docs->Value(2).toDateTime().date().addDays(180).toString(QStringLiteral("yyyyMMdd"))
                       + DoFillZeros(amount, 10) + today + DoFillZeros(amount, 10) + QStringLiteral("  ");
    }
    RecordsetPtr sibs = c.OpenRecordset(QStringLiteral("SELECT A002, A003, A004, A006, A007, A033 FROM tbSIBS"));
    if (!sibs)
        return failed(c.LastErrorText());
    // An empty tbSIBS gives Null for every field, and so blanks in the header.
    auto field = [&](int i) { return sibs->EOF_() ? QVariant() : sibs->Value(i); };
    // field(4) is A007 as the last run left it, so the header carries the previous mark next to
    // the new one (today and "1"). A006, field(3), comes after A033, not in the order of the
    // SELECT. The widths add up to 50, as in the records.
    const QString header = QStringLiteral("0") + DoFillSpaces(field(0), 4) + DoFillSpaces(field(1), 8) + DoFillSpaces(field(2), 8)
                           + today + QStringLiteral("1") + DoFillSpaces(field(4), 9) + DoFillSpaces(field(5), 5)
                           + DoFillSpaces(field(3), 3) + QStringLiteral("   ");
    QString text = header + QStringLiteral("\r\n");
    for (const QString& d : std::as_const(details))
        text += d + QStringLiteral("\r\n");
    // The trailer counts the detail records only; 1 + 8 + 41 keeps it at 50 characters.
    text += QStringLiteral("9") + DoFillZeros(QString::number(details.size()), 8) + QString(41, QLatin1Char(' ')) + QStringLiteral("\r\n");

    BankFileResult out;
    // The name depends only on the month of the start date, so two runs for March 2024 both aim at
    // AEPS202403.txt.
    out.file = QDir(r.folder).filePath(QStringLiteral("AEPS%1.txt").arg(r.inicio.date().toString(QStringLiteral("yyyyMM"))));
    // The file first, whole on disk under a temporary name; then the mark; then the file in its place.
    qv::SafeFile file(out.file);
    const QByteArray bytes = Cp1252(text);
    // A short write counts as a failure, and it is found before the mark is touched.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.finish())
        return failed(file.errorText());
    // Kept for putting the mark back if the file cannot be placed.
    const QVariant previous = field(4);
    const QString mark = today + QStringLiteral("1");
    {
        // The block ends the transaction before the file is put in place.
        qv::db::Transaction tx(c);
        if (c.Execute(QStringLiteral("UPDATE tbSIBS SET A007 = ?"), {mark}) < 0 || !tx.commit())
            return failed(c.LastErrorText()); // the file is discarded with its guard
    }
    // The mark is already committed here, so undoing it takes a second UPDATE. Its WHERE limits
    // that to rows still holding this run's mark.
    if (!file.commit()) {
        // The mark would name a file that was never sent: the previous one comes back.
        const bool restored = c.Execute(QStringLiteral("UPDATE tbSIBS SET A007 = ? WHERE A007 = ?"), {previous, mark}) >= 0;
        return failed(file.errorText()
                      + (restored ? QStringLiteral("\n\rA marca do ficheiro anterior (%1) foi reposta.")
                                        .arg(qv::IsEmptyOrNull(previous) ? QStringLiteral("vazia") : previous.toString())
                                  : QStringLiteral("\n\rNão foi possível repor a marca do ficheiro anterior: %1").arg(c.LastErrorText())));
    }
    out.kind = BankFileResult::Kind::Done;
    out.message = bankfiles::kFileDone;
    out.records = int(details.size());
    return out;
}

} // namespace qv::fiscal
