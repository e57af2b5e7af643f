// The receipt and the sales document with its copies.
#include "connection.h"
#include "documentjob.h"
#include "documents.h"
#include "documentwriter.h"
#include "moddata.h"
#include "qvvariant.h"
#include "rtfmerge.h"
#include "rtfreader.h"
#include "stringrtf.h"
#include "vbruntime.h"

namespace qv::ledger {

namespace {

// In these patterns the part after the semicolon formats negative values: kSigned puts a minus and
// a space before the number, kBracketed puts it in parentheses. kGrouped has a single part for
// both signs.
const QString kGrouped = QStringLiteral("#,##0.00");
const QString kSigned = QStringLiteral("#,##0.00;- #,##0.00");
const QString kBracketed = QStringLiteral("#,##0.00;(#,##0.00)");

/** A numeric value read exactly (PostgreSQL numerics may come as text with a point). */
std::optional<Currency> exact(const QVariant& v)
{
    // Null becomes nullopt rather than zero, so callers can leave a missing amount blank and out
    // of their sums.
    return qv::IsEmptyOrNull(v) ? std::nullopt : Currency::fromVariant(v);
}

QString numberText(const QVariant& v, const QString& pattern)
{
    const std::optional<Currency> c = exact(v);
    // Gives an empty string for a value that cannot be read as a number.
    return c ? qv::Format(QVariant::fromValue(*c), pattern) : QString();
}

QDateTime dateOf(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return qv::ToDate(v);
}

/** A field as the templates take it: nullText (unescaped) for Null, else the escaped form. */
QString field(const qv::db::Recordset& rs, const QString& name, const QString& nullText,
              const std::function<QString(const QVariant&)>& form = {})
{
    // The form function is not called for Null, so the formatters passed in need not provide the
    // blank themselves. Its result is escaped here, which means a form returns plain text, not
    // RTF.
    const QVariant v = rs.Value(name);
    if (qv::IsEmptyOrNull(v))
        return nullText;
    return PrintStringRTF(form ? form(v) : modData::ValueText(v));
}

QString dayForm(const QVariant& v)
{
    return dateOf(v).toString(QStringLiteral("dd-MM-yyyy"));
}

QString plainNumber(const QVariant& v)
{
    const std::optional<Currency> c = exact(v);
    // A value that does not convert to Currency is shown as its ordinary text instead of being
    // lost.
    return c ? modData::ValueText(QVariant::fromValue(*c)) : modData::ValueText(v);
}

} // namespace

// Fills the template in three passes: the header fields, the payment rows, then the sums, which
// are complete only once the payments have been read. The payments come through a callback, so
// that the query runs only if the template has a row for them.
ReceiptMerge MergeReceipt(const QString& templ, const qv::db::Recordset& r,
                          const std::function<qv::db::RecordsetPtr()>& payments)
{
    ReceiptMerge m;
    const QString one = QStringLiteral(" ");
    const QVariant printed = r.Value(QStringLiteral("imprimido"));
    // The count is the one from before this printing, since BuildReceipt raises it only after the
    // file is written. So 0 gives "Original", 1 gives "Duplicado", and 2 or more, or Null read as
    // -1, gives "Triplicado".
    const qlonglong times = qv::IsEmptyOrNull(printed) ? -1 : printed.toLongLong();
    const QString copy = times == 0 ? QStringLiteral("Original")
                                    : times == 1 ? QStringLiteral("Duplicado") : QStringLiteral("Triplicado");
    // One merge: neither the rows nor the sums look into a value placed before them.
    qv::rtf::PlacedValues held;
    m.text = qv::rtf::ReplaceFields(templ, held.HoldFields({
        {QStringLiteral("<<nome>>"), field(r, QStringLiteral("nome"), one)},
        {QStringLiteral("<<morada>>"), field(r, QStringLiteral("morada"), one)},
        {QStringLiteral("<<codigo>>"), field(r, QStringLiteral("cod_postal"), one)},
        {QStringLiteral("<<localidade>>"), field(r, QStringLiteral("localidade"), one)},
        {QStringLiteral("<<data_doc>>"), field(r, QStringLiteral("data"), one, dayForm)},
        {QStringLiteral("<<no_contribuinte>>"), field(r, QStringLiteral("contribuinte"), one)},
        {QStringLiteral("<<utilizador>>"), field(r, QStringLiteral("utilizador"), one)},
        {QStringLiteral("<<armazem>>"), field(r, QStringLiteral("armazem"), one)},
        {QStringLiteral("<<recibo_no>>"), field(r, QStringLiteral("recibo_no"), one)},
        {QStringLiteral("<<doc_no>>"), field(r, QStringLiteral("doc_no"), one)},
        {QStringLiteral("<<entidade>>"), field(r, QStringLiteral("entidade"), one)},
        {QStringLiteral("<<copia>>"), PrintStringRTF(copy)},
    }));
    qv::rtf::RowSet rows;
    // <<tipo>> marks the row to repeat, which is why it is missing from the header fields above:
    // replacing it there would remove the marker before the row is looked for.
    rows.markers = {QStringLiteral("<<tipo>>")};
    rows.tokens = {QStringLiteral("<<tipo>>"), QStringLiteral("<<documento_no>>"), QStringLiteral("<<documento_total>>"),
                   QStringLiteral("<<valor>>"), QStringLiteral("<<documento_divida>>")};
    rows.blank = QStringLiteral("  ");
    // Without a payment row in the template, or without a callback, no payment is read and the
    // three sums stay at their starting value.
    if (qv::rtf::FindRowSet(m.text, rows).found() && payments) {
        const qv::db::RecordsetPtr p = payments();
        const QString two = QStringLiteral("  ");
        // A null recordset, as after a failed query, skips the loop just as an empty one does; the
        // caller has to tell the two apart.
        for (; p && !p->EOF_(); p->MoveNext()) {
            const std::optional<Currency> valor = exact(p->Value(QStringLiteral("valor")));
            const std::optional<Currency> peso = exact(p->Value(QStringLiteral("peso")));
            const std::optional<Currency> total = exact(p->Value(QStringLiteral("documento_total")));
            const std::optional<Currency> divida = exact(p->Value(QStringLiteral("documento_divida")));
            std::optional<Currency> paid;
            // The amount shown is the payment's valor weighted by its peso: 200.00 with a peso of
            // 0.5 gives 100.00. If either is missing, the cell stays blank and sum_valor is not
            // changed.
            if (valor && peso)
                paid = *valor * *peso;
            if (total)
                m.sumTotal += *total;
            if (paid)
                m.sumValor += *paid;
            if (divida)
                m.sumDivida += *divida;
            // The values must follow the order of rows.tokens, as they are matched by position.
            // Adding a token means adding a value at the same place here.
            rows.records.append({field(*p, QStringLiteral("tipo"), two), field(*p, QStringLiteral("documento_no"), two),
                                 field(*p, QStringLiteral("documento_total"), two, plainNumber),
                                 paid ? PrintStringRTF(qv::Format(QVariant::fromValue(*paid), kSigned)) : two,
                                 field(*p, QStringLiteral("documento_divida"), two,
                                       [](const QVariant& v) { return numberText(v, kSigned); })});
        }
    }
    qv::rtf::MergeRows(m.text, held.HoldRows(rows));
    auto sum = [](const Currency& c) { return PrintStringRTF(qv::Format(QVariant::fromValue(c), kSigned)); };
    m.text = qv::rtf::ReplaceFields(m.text, held.HoldFields({{QStringLiteral("<<sum_documento_total>>"), sum(m.sumTotal)},
                                                             {QStringLiteral("<<sum_valor>>"), sum(m.sumValor)},
                                                             {QStringLiteral("<<sum_documento_divida>>"), sum(m.sumDivida)}}));
    // Has to come last: the held values enter the text only here, after every search for tokens is
    // over.
    m.text = held.Release(m.text);
    return m;
}

// The number is the copy's position within one printing, starting at 1, not the stored print count
// that MergeReceipt uses. From the fifth copy on, the label is the same.
QString CopyLabel(int copy)
{
    switch (copy) {
    case 1: return QStringLiteral("Original");
    case 2: return QStringLiteral("Duplicado");
    case 3: return QStringLiteral("Triplicado");
    case 4: return QStringLiteral("Quadriplicado");
    default: return QStringLiteral("Cópia");
    }
}

// Merges one copy of the body. The line and VAT recordsets are read forward to their end and not
// rewound, so each copy needs freshly opened ones; a null pointer counts as no rows. The header is
// only read at its current row.
QString MergeSalesCopy(const QString& body, const qv::db::Recordset& h, qv::db::Recordset* lines, qv::db::Recordset* vat,
                       int copy)
{
    const QString one = QStringLiteral(" "), two = QStringLiteral("  ");
    auto number = [](const QString& pattern) {
        // The pattern is captured by value because the returned function is used after this call
        // has ended.
        return [pattern](const QVariant& v) { return numberText(v, pattern); };
    };
    auto hour = [](const QVariant& v) { return dateOf(v).toString(QStringLiteral("dd-MM-yyyy HH:mm")); };
    // Any RTF in the remarks is reduced to plain text first; field then escapes the result, so its
    // formatting codes do not mix with those of the template.
    auto plainObs = [](const QVariant& v) { return qv::rtf::ToPlainText(v.toString()); };
    qv::rtf::PlacedValues held;
    QString text = qv::rtf::ReplaceFields(body, held.HoldFields({
        {QStringLiteral("<<nome>>"), field(h, QStringLiteral("nome"), one)},
        {QStringLiteral("<<morada>>"), field(h, QStringLiteral("morada"), one)},
        {QStringLiteral("<<codigo>>"), field(h, QStringLiteral("cod_postal"), one)},
        {QStringLiteral("<<localidade>>"), field(h, QStringLiteral("localidade"), one)},
        {QStringLiteral("<<data_doc>>"), field(h, QStringLiteral("data"), one, dayForm)},
        {QStringLiteral("<<data_doc_hora>>"), field(h, QStringLiteral("data"), one, hour)},
        {QStringLiteral("<<no_contribuinte>>"), field(h, QStringLiteral("contribuinte"), one)},
        {QStringLiteral("<<utilizador>>"), field(h, QStringLiteral("utilizador"), one)},
        {QStringLiteral("<<armazem>>"), field(h, QStringLiteral("armazem"), one)},
        {QStringLiteral("<<tipo>>"), field(h, QStringLiteral("tipo"), one)},
        {QStringLiteral("<<cond_pagamento>>"), field(h, QStringLiteral("cond_pagamento"), one)},
        {QStringLiteral("<<data_limite>>"), field(h, QStringLiteral("data_limite_pagamento"), one, dayForm)},
        {QStringLiteral("<<doc_no>>"), field(h, QStringLiteral("documento_no_descrit"), one)},
        {QStringLiteral("<<totalsemiva>>"), field(h, QStringLiteral("valor"), one, number(kGrouped))},
        {QStringLiteral("<<totaliva>>"), field(h, QStringLiteral("iva"), one, number(kGrouped))},
        {QStringLiteral("<<total>>"), field(h, QStringLiteral("total"), one, number(kGrouped))},
        {QStringLiteral("<<obs>>"), field(h, QStringLiteral("obs"), one, plainObs)},
        {QStringLiteral("<<copia>>"), qv::rtf::StringRTF(CopyLabel(copy))},
        // Filled by the fiscal copies; this listing leaves them blank.
        {QStringLiteral("<<extenso>>"), QString()},
        {QStringLiteral("<<assinatura>>"), QString()},
    }));
    // Each record below gives its values in the order of these tokens. The token names differ from
    // the columns they show: <<descrit>> takes nome and <<iva>> takes taxa_iva, the rate, while
    // the amount of VAT appears in the summary rows.
    qv::rtf::RowSet detail;
    detail.markers = {QStringLiteral("<<descrit>>")};
    detail.tokens = {QStringLiteral("<<descrit>>"), QStringLiteral("<<codigop>>"), QStringLiteral("<<quantidade>>"),
                     QStringLiteral("<<preco>>"), QStringLiteral("<<desconto>>"), QStringLiteral("<<iva>>"),
                     QStringLiteral("<<preco_total>>")};
    detail.blank = two;
    for (; lines && !lines->EOF_(); lines->MoveNext())
        detail.records.append({field(*lines, QStringLiteral("nome"), two), field(*lines, QStringLiteral("codigo"), two),
                               field(*lines, QStringLiteral("quantidade"), two, plainNumber),
                               field(*lines, QStringLiteral("preco"), two, number(kBracketed)),
                               field(*lines, QStringLiteral("desconto"), two, number(QStringLiteral("0.00 %"))),
                               field(*lines, QStringLiteral("taxa_iva"), two, number(QStringLiteral("0.00 %"))),
                               field(*lines, QStringLiteral("preco_total"), two, number(kBracketed))});
    qv::rtf::MergeRows(text, held.HoldRows(detail));
    // A second, separate row set with its own marker, so the VAT summary repeats independently of
    // the detail lines. It expects one record per rate, already added up by the query.
    qv::rtf::RowSet summary;
    summary.markers = {QStringLiteral("<<txiva>>")};
    summary.tokens = {QStringLiteral("<<txiva>>"), QStringLiteral("<<incidencia>>"), QStringLiteral("<<valoriva>>")};
    summary.blank = two;
    for (; vat && !vat->EOF_(); vat->MoveNext())
        summary.records.append({field(*vat, QStringLiteral("taxa_iva"), two, number(QStringLiteral("0.0%"))),
                                field(*vat, QStringLiteral("incidencia"), two, number(kGrouped)),
                                field(*vat, QStringLiteral("valor_iva"), two, number(kGrouped))});
    qv::rtf::MergeRows(text, held.HoldRows(summary));
    return held.Release(text);
}

// Produces the receipt file and returns its path, or an empty string when there is none. The steps
// run from reading to writing: template, receipt, payments, output file, and only then the print
// count, so a printing that stops earlier does not count as a copy.
QString BuildReceipt(qv::db::Connection& c, QString& outFile, qint64 reciboId, qint64 armazemId)
{
    detail::Job job{QStringLiteral("frmImpressoes"), QStringLiteral("ConstructRecibo"), QStringLiteral("Recibo.doc"), true,
                    QStringLiteral("Tem uma impressão já aberta. Feche esse ficheiro antes de iniciar uma nova impressão.")};
    const QString folder = detail::TemplatesFolder(job);
    QString templ;
    if (!detail::ReadJobTemplate(job, folder, &templ))
        return QString();
    const QVariantList key{reciboId, armazemId};
    auto receipt = c.OpenRecordset(QStringLiteral("SELECT * FROM vwDocumentos_Recibos WHERE recibo_id = ? AND armazem_id = ?"), key);
    // A null recordset is a failed query and is reported; a receipt that does not exist ends just
    // below with an empty result and no report from here.
    if (!receipt) {
        detail::ReportFailure(job, c.LastErrorText());
        return QString();
    }
    if (receipt->EOF_())
        return QString();
    // MergeReceipt cannot report a failed payments query, so the callback records it here. Without
    // the flag, a receipt would be written with no payment rows and zero sums.
    bool failed = false;
    const ReceiptMerge m = MergeReceipt(templ, *receipt, [&] {
        auto p = c.OpenRecordset(QStringLiteral("SELECT * FROM vwDocumentos_Pagamentos WHERE recibo_id = ? AND armazem_id = ? "
                                                "ORDER BY pag_id"),
                                 key);
        failed = !p;
        return p;
    });
    if (failed) {
        detail::ReportFailure(job, c.LastErrorText());
        return QString();
    }
    if (!detail::SettleOutFile(job, outFile) || detail::WriteMerged(job, outFile, m.text).isEmpty())
        return QString();
    // COALESCE lets a count that is still null start at 1. An error here is reported, but the path
    // is still returned, because the file has already been written.
    if (c.Execute(QStringLiteral("UPDATE tbDocumentos_Recibos SET imprimido = COALESCE(imprimido, 0) + 1 "
                                 "WHERE recibo_id = ? AND armazem_id = ?"),
                  key)
        < 0)
        detail::ReportFailure(job, c.LastErrorText());
    return outFile;
}

// Writes all copies of a sales document into one file. The document type names the template; its
// prolog is written once and its body is merged again for each copy. Failed queries and writes are
// reported and give an empty string.
QString BuildSalesDocument(qv::db::Connection& c, QString& outFile, qint64 tipoDocId, qint64 documentoMainId,
                           qint64 armazemId)
{
    // The template name is left empty here because it depends on the document type; it is filled
    // in from the type's row before the template is read.
    detail::Job job{QStringLiteral("frmImpressoes"), QStringLiteral("ConstructDoc"), QString(), true,
                    QStringLiteral("Tem uma impressão já aberta. Feche esse ficheiro antes de iniciar uma nova impressão.")};
    // Reports and gives the empty result in one step, so each error exit can be a single return.
    // It holds job by reference and thus sees the template name set later.
    auto fail = [&job](const QString& description) {
        detail::ReportFailure(job, description);
        return QString();
    };
    const QString folder = detail::TemplatesFolder(job);
    auto type = c.OpenRecordset(QStringLiteral("SELECT filename FROM tbDocumentos_Tipos WHERE tipo_doc_id = ?"), {tipoDocId});
    if (!type)
        return fail(c.LastErrorText());
    if (type->EOF_())
        return QString();
    const QVariant filename = type->Value(0);
    // A type without a file name is reported as an error, unlike a missing type row, which ends
    // quietly above.
    if (qv::IsEmptyOrNull(filename))
        return fail(QStringLiteral("Invalid use of Null"));
    job.templateName = filename.toString();
    QString templ;
    if (!detail::ReadJobTemplate(job, folder, &templ) || !detail::SettleOutFile(job, outFile))
        return QString();
    qv::rtf::TemplateParts parts;
    // The split must succeed before the output is opened, since the writer takes the prolog and
    // the merged bodies separately.
    if (!qv::rtf::SplitTemplate(templ, &parts))
        return fail(QStringLiteral("Invalid procedure call or argument"));

    qv::rtf::DocumentWriter writer(qv::rtf::DocumentWriter::Layout::Copies());
    if (const qv::rtf::FileError e = writer.open(outFile)) {
        detail::OutputFailed(job, e, outFile);
        return QString();
    }
    if (!writer.writeProlog(parts.prolog))
        return fail(writer.error().description);
    const QVariantList key{documentoMainId, armazemId};
    auto count = c.OpenRecordset(QStringLiteral("SELECT t.no_copias FROM tbDocumentos d LEFT JOIN tbDocumentos_Tipos t "
                                                "ON t.tipo_doc_id = d.tipo_doc_id WHERE d.documento_main_id = ? AND d.armazem_id = ?"),
                                 key);
    if (!count)
        return fail(c.LastErrorText());
    // Stays at 1 only when the document has no row; a document whose type gives a null number of
    // copies is refused. With zero copies the loop below does not run and the file gets no body.
    qlonglong copies = 1;
    if (!count->EOF_()) {
        const QVariant n = count->Value(0);
        if (qv::IsEmptyOrNull(n))
            return fail(QStringLiteral("Invalid use of Null"));
        copies = n.toLongLong();
    }
    const QString where = QStringLiteral(" WHERE documento_main_id = ? AND armazem_id = ?");
    // The loop number also selects the label: three copies come out as "Original", "Duplicado" and
    // "Triplicado".
    for (int copy = 1; copy <= copies; ++copy) {
        // All three queries run again for every copy, because MergeSalesCopy uses up the lines and
        // the VAT rows.
        auto header = c.OpenRecordset(QStringLiteral("SELECT * FROM vwDocumentos") + where, key);
        if (!header)
            return fail(c.LastErrorText());
        if (header->EOF_())
            continue;
        auto lines = c.OpenRecordset(QStringLiteral("SELECT * FROM vwDocumentos_Details") + where
                                         + QStringLiteral(" ORDER BY documento_id"),
                                     key);
        // Groups the lines by rate: two lines at the same rate with a preco_total of 100.00 and
        // 50.00 give a single summary row with an incidencia of 150.00.
        auto vat = c.OpenRecordset(QStringLiteral("SELECT taxa_iva, SUM(preco_total) AS incidencia, SUM(iva) AS valor_iva "
                                                  "FROM vwDocumentos_Details")
                                       + where + QStringLiteral(" GROUP BY taxa_iva ORDER BY taxa_iva"),
                                   key);
        if (!lines || !vat)
            return fail(c.LastErrorText());
        if (!writer.writeLetter(MergeSalesCopy(parts.body, *header, lines.get(), vat.get(), copy)))
            return fail(writer.error().description);
        // Raised once for each copy written, so a printing of three copies adds 3, whereas a
        // receipt adds 1 per printing. A failure here stops the remaining copies and the call
        // returns an empty string.
        if (c.Execute(QStringLiteral("UPDATE tbDocumentos SET imprimido = COALESCE(imprimido, 0) + 1") + where, key) < 0)
            return fail(c.LastErrorText());
    }
    // The path is returned only after the writer has finished the file; an error at this point is
    // treated like a failed write of a copy.
    if (!writer.finish())
        return fail(writer.error().description);
    return outFile;
}

} // namespace qv::ledger
