/*
 * Keeps the finalised documents of one type and warehouse as a chain in which each signed message
 * ends with the signature before it. Finalising takes the next number and the current tip from the
 * series store, signs, and stores the new signature as the tip. Rebuilding signs the series again
 * from number 1, creating cancelled documents for missing numbers. Verifying walks the same
 * numbers, recomputes each message and at the end compares the last signature with the stored tip.
 * All three rely on SigningMessage giving the same text for the same document, and numbers below 1
 * stay outside the chain.
 */
#include "signingchain.h"
#include "fiscalvalues.h"
#include "counters.h"
#include "parentlocks.h"
#include "progressrun.h"
#include "rowstream.h"
#include "streamdate.h"
#include "seriesstore.h"
#include "signer.h"
#include <QMap>
#include <algorithm>

namespace qv::fiscal {

using qv::db::RowStream;

namespace {

using qv::db::Connection;


// Never returns an empty text, because RebuildSeries takes an empty error to mean success.
QString dbError(Connection& c)
{
    const QString e = c.LastErrorText();
    return e.isEmpty() ? QStringLiteral("Erro na base de dados.") : e;
}

/** One finalised document of a series, as the chain reads it. */
struct ChainRow {
    qint64 id = 0;
    qint64 numero = 0;
    QDateTime data;
    qv::Currency total;
    QVariant hash, hashIn;
};

/** The type's finalised documents in the warehouse, by number; *error names a number that is no whole
 *  number. */
std::optional<QList<ChainRow>> seriesRows(Connection& c, int armazem, int tipo, QString* error)
{
    // A Null finalizado counts as open. There is no ORDER BY because documento_no is written as
    // text, where "10" would sort before "9"; the rows are sorted by value below.
    auto rs = c.OpenRecordset(QStringLiteral("SELECT documento_main_id, documento_no, data, total, hash, hash_in "
                                             "FROM tbDocumentos WHERE tipo_doc_id = ? AND armazem_id = ? "
                                             "AND COALESCE(finalizado, 0) <> 0"),
                              {tipo, armazem});
    if (!rs) {
        *error = dbError(c);
        return std::nullopt;
    }
    QList<ChainRow> rows;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        // One unreadable number stops the whole read, since its place in the chain cannot be
        // known.
        const auto n = DocumentNumber(rs->Value(1));
        if (!n) {
            *error = QStringLiteral("O número \"%1\" do documento %2 não é um número inteiro.")
                         .arg(rs->Value(1).toString(), rs->Value(0).toString());
            return std::nullopt;
        }
        // A document that is signed needs its date for the message.
        if (*n >= 1 && !rs->Value(2).toDateTime().isValid()) {
            *error = QStringLiteral("O documento %1 (número %2) não tem data.").arg(rs->Value(0).toString()).arg(*n);
            return std::nullopt;
        }
        // Numbers below 1 are kept, even without a date: RebuildSeries still considers their dates
        // when it looks for the earliest one.
        rows.append({rs->Value(0).toLongLong(), *n, rs->Value(2).toDateTime(), qv::MoneyOrZero(rs->Value(3)), rs->Value(4),
                     rs->Value(5)});
    }
    // duplicatesText and signingPass both depend on this ascending order.
    std::stable_sort(rows.begin(), rows.end(), [](const ChainRow& a, const ChainRow& b) { return a.numero < b.numero; });
    return rows;
}

/** Recomputes valor, iva and total of one document from its lines. */
bool recomputeTotals(Connection& c, int armazem, qint64 id, qv::Currency desconto, qv::Currency descontoPerc)
{
    // The sums come from the lines and not from the header, so running this again does not take
    // the discount off the VAT twice.
    auto lines = c.OpenRecordset(QStringLiteral("SELECT preco_total, iva FROM vwDocumentos_Details "
                                                "WHERE armazem_id = ? AND documento_main_id = ?"),
                                 {armazem, id});
    if (!lines)
        return false;
    qv::Currency sumTotal, sumVat;
    for (lines->MoveFirst(); !lines->EOF_(); lines->MoveNext()) {
        sumTotal += qv::MoneyOrZero(lines->Value(0));
        sumVat += qv::MoneyOrZero(lines->Value(1));
    }
    // Rounding in two steps can differ from rounding once: 10.0045 becomes 10.005 and then 10.01,
    // while going straight to two decimals would give 10.00.
    const qv::Currency valor = RoundAway(RoundAway(sumTotal, 3), 2);
    const qv::Currency vat = RoundAway(sumVat, 2);
    // descontoPerc is a fraction, so 0.10 means 10 %, and here it lowers only the VAT; desconto
    // comes off the total as an amount. With lines of 100.00, VAT of 23.00, a fraction of 0.10 and
    // a desconto of 5.00, the VAT becomes 20.70 and the total 115.70.
    const qv::Currency vatAfter = (vat * (qv::Currency::fromUnits(1) - descontoPerc)).rounded(2);
    const qv::Currency total = valor + vatAfter - desconto;
    // A negative answer from Execute means failure, so only that counts as one here.
    return c.Execute(QStringLiteral("UPDATE tbDocumentos SET valor = ?, desconto = ?, desconto_perc = ?, iva = ?, "
                                    "total = ? WHERE armazem_id = ? AND documento_main_id = ?"),
                     {QVariant::fromValue(valor), QVariant::fromValue(desconto), QVariant::fromValue(descontoPerc),
                      QVariant::fromValue(vatAfter), QVariant::fromValue(total), armazem, id})
           >= 0;
}

/** The header-totals pass over the type's finalised documents of one warehouse. */
bool headerTotalsPass(Connection& c, int armazem, int tipo, qv::ProgressRun& progress, QString* error)
{
    // Only the series being re-signed: another warehouse's signed totals stay as they were signed.
    auto rs = c.OpenRecordset(QStringLiteral("SELECT armazem_id, documento_main_id, desconto, desconto_perc "
                                             "FROM tbDocumentos WHERE tipo_doc_id = ? AND armazem_id = ? "
                                             "AND COALESCE(finalizado, 0) <> 0"),
                              {tipo, armazem});
    if (!rs) {
        *error = dbError(c);
        return false;
    }
    progress.Start(rs->RecordCount(), QStringLiteral("Verificar os cabeçalhos dos documentos..."), rebuild::kTitle, 0);
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        if (!recomputeTotals(c, rs->Value(0).toInt(), rs->Value(1).toLongLong(), qv::MoneyOrZero(rs->Value(2)),
                             qv::MoneyOrZero(rs->Value(3)))) {
            *error = dbError(c);
            return false;
        }
        progress.Advance(1);
    }
    // Closed here because signingPass starts the same progress object again.
    progress.Close();
    return true;
}

/** Refusals before anything is written; "" when the run may go on. */
QString refusal(Connection& c, int armazem, const DocumentType& type, int* count, QString* error)
{
    // A database failure fills *error as well as the returned text. RebuildSeries looks at error
    // first and so can tell a failure from a refusal.
    bool ok = false;
    const int open = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE tipo_doc_id = ? AND armazem_id = ? "
                                             "AND COALESCE(finalizado, 0) = 0"),
                              {type.tipoDocId, armazem}, &ok)
                         .toInt();
    if (!ok) {
        *error = dbError(c);
        return *error;
    }
    // An open document of the type in this warehouse blocks the rebuild, whatever its number.
    if (open > 0)
        return rebuild::kOpenDocuments;
    *count = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE tipo_doc_id = ? AND armazem_id = ? "
                                     "AND COALESCE(finalizado, 0) <> 0"),
                      {type.tipoDocId, armazem}, &ok)
                 .toInt();
    if (!ok) {
        *error = dbError(c);
        return *error;
    }
    // Tested before the document name, so a type that lacks both is reported for its invoice type.
    if (type.found && type.invoiceTypeId.isNull())
        return rebuild::kNoInvoiceType;
    if (!type.found || type.docName.trimmed().isEmpty())
        return rebuild::kNoDocName;
    if (type.peso == 0)
        return rebuild::kNoInvoiceType;
    // Tested last, so a badly set up type is named even when its series is empty.
    if (*count < 1)
        return rebuild::kNothingToSign;
    return QString();
}

// Compares neighbours only, so rows must be sorted by number. Numbers 3, 3, 3, 7, 7 give "3, 7";
// those below 1 are not signed and may repeat.
QString duplicatesText(const QList<ChainRow>& rows)
{
    QStringList dup;
    for (qsizetype i = 1; i < rows.size(); ++i)
        if (rows[i].numero == rows[i - 1].numero && rows[i].numero >= 1
            && !dup.contains(QString::number(rows[i].numero)))
            dup << QString::number(rows[i].numero);
    if (dup.isEmpty())
        return QString();
    return QStringLiteral("Existem documentos deste tipo com números repetidos: %1.\n\r"
                          "Corrija a numeração antes de reconstruir as assinaturas.")
        .arg(dup.join(QStringLiteral(", ")));
}

/** The signing pass: 1..N with fillers; the tip is left in *tip. */
bool signingPass(Connection& c, int armazem, const DocumentType& type, const QString& keyText,
                 const QList<ChainRow>& rows, const QDateTime& earliest, qv::ProgressRun& progress, RebuildResult& out,
                 QString* tip)
{
    progress.Start(int(rows.size()), QStringLiteral("Assinando os documentos selecionados..."), rebuild::kTitle, 0);
    // The date a filler will take: that of the last real document passed, or earliest while there
    // has been none.
    QDateTime d = earliest;
    qint64 n = 1;
    QString previous;
    for (const ChainRow& row : rows) {
        // Runs once for each number up to the row's own. Rows numbered 2 and 5 make fillers for 1,
        // 3 and 4, so fillers ends at 3 and signedCount at 5. Rows must be sorted, without repeats
        // and from 1 up: a second row with the same number would find n already past it and be
        // left unsigned.
        while (n <= row.numero) {
            qint64 id = row.id;
            qv::Currency total = row.total;
            if (n == row.numero) {
                d = row.data;
            } else {
                // A filler needs an id of its own, because row.id belongs to the document still to
                // come.
                const auto newId = qv::db::Counters::Take(c, QStringLiteral("documento_main_id"));
                if (!newId || *newId == 0) {
                    out.message = rebuild::kNoDocumentId;
                    return false;
                }
                id = *newId;
                // Fillers are signed with a total of 0.00 and inserted as finalised and cancelled,
                // so the numbering closes without adding an amount.
                total = qv::Currency();
                // the filler goes where the series' documents already are, with or without a warehouse row
                if (!qv::db::ParentLocks::Keep(c, {{QStringLiteral("tbArmazens"), QStringLiteral("armazem_id"), armazem, true},
                                                  {QStringLiteral("tbDocumentos_Tipos"), QStringLiteral("tipo_doc_id"), type.tipoDocId}})
                    || c.Execute(QStringLiteral("INSERT INTO tbDocumentos (documento_main_id, armazem_id, data, documento_no, "
                                             "tipo_doc_id, total, finalizado, anulado) VALUES (?, ?, ?, ?, ?, ?, 1, 1)"),
                              {id, armazem, d, QString::number(n), type.tipoDocId, QVariant::fromValue(total)})
                    < 0) {
                    // The caller starts with Refused; only database errors turn it into Failed.
                    out.kind = RebuildResult::Kind::Failed;
                    out.message = dbError(c);
                    return false;
                }
                ++out.fillers;
            }
            const QString message = SigningMessage(d, type.docName, armazem, n, total, previous);
            const QString signature = AssinarMensagem(message, keyText);
            // Both failure answers of the signer are caught here. Otherwise the error text would
            // be stored as a signature and chained into the next message.
            if (signature == kKeyError || signature.isEmpty()) {
                out.message = kKeyError;
                return false;
            }
            // The message is stored beside its signature, so VerifySeries can tell changed
            // document data from a bad signature.
            if (c.Execute(QStringLiteral("UPDATE tbDocumentos SET hash = ?, hash_in = ? WHERE armazem_id = ? AND "
                                         "documento_main_id = ?"),
                          {signature, message, armazem, id})
                < 0) {
                out.kind = RebuildResult::Kind::Failed;
                out.message = dbError(c);
                return false;
            }
            ++out.signedCount;
            // This makes the chain: the next message ends with this signature, so a change to one
            // document alters every signature after it.
            previous = signature;
            ++n;
        }
        // Counts rows and not fillers, to match the total given to Start.
        progress.Advance(1);
    }
    progress.Close();
    *tip = previous;
    return true;
}

} // namespace

// Accepts digits with an optional leading minus, after trimming. "007" gives 7 and so repeats "7",
// while "+5", "1.0", a lone "-" and a value too large for 64 bits give nothing. Rebuilding and
// verifying both read numbers through here and so agree on what counts as one.
std::optional<qint64> DocumentNumber(const QVariant& documentoNo)
{
    if (!documentoNo.isValid() || documentoNo.isNull())
        return std::nullopt;
    const QString t = documentoNo.toString().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < t.size(); ++i)
        if (!t[i].isDigit() && !(i == 0 && t[i] == QLatin1Char('-')))
            return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

namespace {
// typeAt reads these columns by position, so their order and its offsets must change together.
const QString kTypeColumns = QStringLiteral("t.tipo_doc_id, t.descrit, t.peso, t.invoice_type_id, t.doc_name, t.filename, "
                                            "t.codigo_desconto");

/** A type from the record set's columns from `first` on (kTypeColumns); found false when they are Null. */
DocumentType typeAt(const qv::db::Recordset& rs, int first)
{
    DocumentType t;
    if (rs.Value(first).isNull())
        return t;
    t.found = true;
    t.tipoDocId = rs.Value(first).toInt();
    t.descrit = rs.Value(first + 1).toString();
    t.peso = rs.Value(first + 2).toInt();
    // A Null becomes an invalid QVariant, for which isNull() is true; refusal tests exactly that.
    t.invoiceTypeId = rs.Value(first + 3).isNull() ? QVariant() : rs.Value(first + 3);
    t.docName = rs.Value(first + 4).toString();
    t.filename = rs.Value(first + 5).toString();
    t.codigoDesconto = rs.Value(first + 6).toInt();
    return t;
}
} // namespace

// A missing type and a failed query both come back with found false. Only a failure sets *error,
// so the caller must pass it in empty and look at it afterwards.
DocumentType ReadDocumentType(Connection& c, int tipoDocId, QString* error)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT ") + kTypeColumns + QStringLiteral(" FROM tbDocumentos_Tipos t WHERE t.tipo_doc_id = ?"),
                              {tipoDocId});
    if (!rs) {
        if (error)
            *error = dbError(c);
        return DocumentType();
    }
    if (rs->EOF_())
        return DocumentType();
    return typeAt(*rs, 0);
}

namespace {
const QString kAlreadyFinalised = QStringLiteral("O documento já está finalizado.");
FinaliseResult finalise(Connection& c, int armazem, qint64 documentoMainId, const std::function<QString()>& keyText);
} // namespace

FinaliseResult FinaliseDocument(Connection& c, int armazem, qint64 documentoMainId)
{
    // The installation's key is read only for a signed type.
    return finalise(c, armazem, documentoMainId, [] { return SigningKeyText(); });
}

FinaliseResult FinaliseDocument(Connection& c, int armazem, qint64 documentoMainId, const QString& keyText)
{
    // Capturing by reference is enough, because finalise calls the function before it returns.
    return finalise(c, armazem, documentoMainId, [&keyText] { return keyText; });
}

namespace {
// Checks the document, takes its number, signs if the type is signed, writes the document and then
// the new tip, all in one transaction. A return before the commit leaves out.ok unset with the
// reason in out.error. keyText is a function so that an unsigned type never causes the key to be
// read.
FinaliseResult finalise(Connection& c, int armazem, qint64 documentoMainId, const std::function<QString()>& keyText)
{
    FinaliseResult out;
    if (!EnsureSeriesStore(c, &out.error))
        return out;
    qv::db::Transaction tx(c);
    if (!tx.Begin()) {
        out.error = dbError(c);
        return out;
    }
    // The document with what finalising needs of its type, in one read. PostgreSQL locks its row first: a
    // second finaliser waits here and then reads it finalised (SQLite: the writer's lock of BEGIN IMMEDIATE).
    const QString lock = c.backend() == qv::db::Backend::PostgreSQL ? QStringLiteral(" FOR UPDATE OF d") : QString();
    // The lock names only d because PostgreSQL refuses FOR UPDATE on the optional side of an outer
    // join. The type's row is therefore read without a lock.
    auto doc = c.OpenRecordset(QStringLiteral("SELECT d.tipo_doc_id, d.data, d.total, d.finalizado, t.tipo_doc_id, t.peso, "
                                              "t.invoice_type_id, t.doc_name FROM tbDocumentos d LEFT JOIN tbDocumentos_Tipos t ON t.tipo_doc_id = "
                                              "d.tipo_doc_id WHERE d.armazem_id = ? AND d.documento_main_id = ?")
                                   + lock,
                               {armazem, documentoMainId});
    // A null record set means the query failed; an empty one means there is no such document.
    if (!doc || doc->EOF_()) {
        out.error = doc ? QStringLiteral("O documento não existe.") : dbError(c);
        return out;
    }
    if (doc->Value(3).toInt() != 0) {
        out.error = kAlreadyFinalised;
        return out;
    }
    DocumentType type;
    // Column 4 is the type's own id from the LEFT JOIN, Null when the document points to a type
    // that does not exist. Just the fields used below are filled in.
    if (!doc->Value(4).isNull()) {
        type.found = true;
        type.tipoDocId = doc->Value(4).toInt();
        type.peso = doc->Value(5).toInt();
        type.invoiceTypeId = doc->Value(6).isNull() ? QVariant() : doc->Value(6);
        type.docName = doc->Value(7).toString();
    }
    // Unsigned types need the name too, because number and tip are kept by document name and
    // warehouse.
    if (!type.found || type.docName.trimmed().isEmpty()) {
        out.error = rebuild::kNoDocName;
        return out;
    }
    // Only now, after the check: one statement takes the number and the tip and keeps the series row
    // locked to the commit.
    const auto taken = TakeSeriesNumber(c, type.docName, armazem, &out.error);
    if (!taken)
        return out;
    // taken holds the new number first and then the previous document's signature, which ends the
    // message below.
    out.numero = taken->first;
    QString message, signature;
    // An unsigned type still gets its number, but hash, hash_in and the tip are written as Null.
    if (type.isSigned()) {
        message = SigningMessage(doc->Value(1).toDateTime(), type.docName, armazem, out.numero, qv::MoneyOrZero(doc->Value(2)),
                                 taken->second);
        signature = AssinarMensagem(message, keyText());
        if (signature == kKeyError || signature.isEmpty()) {
            out.error = kKeyError;
            return out;
        }
    }
    // Only an open document: no row changed means another finaliser came first, and this number goes back
    // with the rollback.
    const qint64 changed =
        c.Execute(QStringLiteral("UPDATE tbDocumentos SET finalizado = 1, documento_no = ?, hash = ?, hash_in = ? "
                                 "WHERE armazem_id = ? AND documento_main_id = ? AND COALESCE(finalizado, 0) = 0"),
                  {QString::number(out.numero), signature.isEmpty() ? QVariant() : QVariant(signature),
                   message.isEmpty() ? QVariant() : QVariant(message), armazem, documentoMainId});
    if (changed == 0) {
        out.error = kAlreadyFinalised;
        return out;
    }
    // One changed row is the only good outcome left here: 0 was answered above, and a negative
    // count is a database error. The tip must be stored in the same commit as the document, or the
    // next one would chain to an old signature.
    const bool ok = changed == 1 && StoreSeriesTip(c, type.docName, armazem, signature.isEmpty() ? QVariant() : QVariant(signature));
    if (!ok || !tx.commit()) {
        out.error = dbError(c);
        return out;
    }
    out.ok = true;
    out.hash = signature;
    return out;
}
} // namespace

// Returns how many documents were finalised, 0 when none was open, or -1 with *error set.
int FinaliseDemoDocuments(Connection& c, const QString& keyText, QString* error)
{
    // Only the demonstration's own invoices, and only those still open: a finishing stopped half-way
    // goes on where it stopped, and a document of the user's is never touched.
    QList<std::pair<int, qint64>> open;
    // The order of the ids decides the order of numbering, since each finalisation takes the next
    // number.
    for (const qint64 id : kDemoInvoiceIds) {
        bool ok = false;
        const QVariant found = c.Scalar(QStringLiteral("SELECT documento_main_id FROM tbDocumentos WHERE armazem_id = ? "
                                                       "AND documento_main_id = ? AND tipo_doc_id = ? "
                                                       "AND COALESCE(finalizado, 0) = 0 AND documento_no IS NULL"),
                                        {kDemoInvoiceWarehouse, id, kDemoInvoiceType}, &ok);
        if (!ok) {
            if (error)
                *error = dbError(c);
            return -1;
        }
        if (found.isValid() && !found.isNull())
            open.append({kDemoInvoiceWarehouse, id});
    }
    int done = 0;
    for (const auto& [armazem, id] : open) {
        // Each document commits by itself, so a failure on the third leaves the first two
        // finalised.
        const FinaliseResult r = FinaliseDocument(c, armazem, id, keyText);
        if (!r.ok) {
            if (error)
                *error = r.error;
            return -1;
        }
        ++done;
    }
    return done;
}

// Signs a whole series again. The refusals, the number check, the duplicate check and the key test
// come before the first change to a document. Then the totals are recomputed, the series is read
// again and signed, and the tip is stored. In the result, Refused means the data or the key must
// be put right first, and Failed is for database errors.
RebuildResult RebuildSeries(Connection& c, int armazem, int tipoDocId, const QString& keyText)
{
    RebuildResult out;
    out.kind = RebuildResult::Kind::Refused; // until every document is signed
    QString error;
    if (!EnsureSeriesStore(c, &error)) {
        out.kind = RebuildResult::Kind::Failed;
        out.message = error;
        return out;
    }
    qv::db::Transaction tx(c);
    const DocumentType type = ReadDocumentType(c, tipoDocId, &error);
    int count = 0;
    if (error.isEmpty())
        out.message = refusal(c, armazem, type, &count, &error);
    // The series row next: finalisations of this series wait until the commit.
    if (error.isEmpty() && out.message.isEmpty() && !LockSeries(c, type.docName, armazem, &error) && error.isEmpty())
        error = dbError(c);
    // error is tested before out.message because a database failure inside refusal sets both.
    if (!error.isEmpty()) {
        out.kind = RebuildResult::Kind::Failed;
        out.message = error;
        return out;
    }
    if (!out.message.isEmpty())
        return out;
    const auto rows = seriesRows(c, armazem, tipoDocId, &error);
    if (!rows) {
        out.message = error;
        return out;
    }
    out.message = duplicatesText(*rows);
    if (!out.message.isEmpty())
        return out;
    // Tests the key once here, so that an unreadable one stops the run before any total is
    // rewritten.
    if (LerChavePrivada(keyText).isEmpty()) {
        out.message = kKeyError;
        return out;
    }
    qv::ProgressRun progress;
    // Has to come before signing, because the total is part of each signed message.
    if (!headerTotalsPass(c, armazem, tipoDocId, progress, &error)) {
        out.kind = RebuildResult::Kind::Failed;
        out.message = error;
        return out;
    }
    // Totals were rewritten: read the series again for the signing pass.
    const auto fresh = seriesRows(c, armazem, tipoDocId, &error);
    QString tip;
    if (!fresh) {
        out.kind = RebuildResult::Kind::Failed;
        out.message = error;
        return out;
    }
    // Fillers before the first number take the earliest date of the series' finalised documents, those
    // numbered below 1 (passed over) included.
    QList<ChainRow> walk;
    QDateTime earliest;
    // With documents numbered 0, 3 and 4, the date of 0 can become the fillers' date, but only 3
    // and 4 are walked. The order by number from seriesRows carries over.
    for (const ChainRow& r : *fresh) {
        if (r.data.isValid() && (!earliest.isValid() || r.data < earliest))
            earliest = r.data;
        if (r.numero >= 1)
            walk << r;
    }
    if (walk.isEmpty() || !signingPass(c, armazem, type, keyText, walk, earliest, progress, out, &tip)) {
        // refusal counted every finalised document, so a series with only numbers below 1 gets
        // this far.
        if (walk.isEmpty())
            out.message = rebuild::kNothingToSign;
        return out;
    }
    // The next finalisation chains to this tip, and VerifySeries compares it with the last
    // document's signature.
    if (!StoreSeriesTip(c, type.docName, armazem, tip) || !tx.commit()) {
        out.kind = RebuildResult::Kind::Failed;
        out.message = dbError(c);
        // Nothing was committed, so no fillers or signatures may be reported.
        out.fillers = out.signedCount = 0;
        return out;
    }
    out.kind = RebuildResult::Kind::Done;
    out.message = rebuild::kDone;
    return out;
}

// VerifySeries reads these columns by position. The CASE puts Null keys first explicitly, because
// SQLite sorts Null first by default and PostgreSQL last. The id settles the order of repeated
// numbers.
QString SeriesReadSql(const qv::db::Dialect& d)
{
    // Numbers that are no whole number come first, so they are named before anything else.
    return QStringLiteral("SELECT s.documento_main_id, s.documento_no, s.data, s.total, s.hash, s.hash_in, s.anulado, "
                          "s.valor, s.desconto FROM (SELECT d.documento_main_id, d.documento_no, d.data, d.total, d.hash, "
                          "d.hash_in, d.anulado, d.valor, d.desconto, %1 AS numkey FROM tbDocumentos d "
                          "WHERE d.tipo_doc_id = ? AND d.armazem_id = ? AND COALESCE(d.finalizado, 0) <> 0) s "
                          "ORDER BY CASE WHEN s.numkey IS NULL THEN 0 ELSE 1 END, s.numkey, s.documento_main_id")
        .arg(WholeNumberSql(d, QStringLiteral("d.documento_no")));
}

QString ChainCheck::text() const
{
    // One arg call with all three texts fills the places in a single pass, so a "%1" inside a
    // reason is not replaced again.
    return QStringLiteral("A cadeia de assinaturas falha no documento %1: %2.\n\r"
                          "Corrija-a com \"%3\" nas Ferramentas Administrativas.")
        .arg(invoiceNo, reason, kRebuildCommand);
}

// Reads the series in number order and stops at the first fault, so the answer names the earliest
// broken document. The visitor gets a document only after its number, message and signature have
// passed; those before a fault have been visited by then.
ChainCheck VerifySeries(Connection& c, int armazem, const DocumentType& type, const QString& keyText, const SeriesVisitor& visit)
{
    ChainCheck out;
    // failed marks a check that could not be carried through, such as a number that cannot be
    // read, as opposed to a chain that was read and found broken. Number 7 of type FT in warehouse
    // 1 is named "FT 1/7".
    auto fail = [&](const QString& number, const QString& reason, bool failed = false) {
        out.ok = false;
        out.failed = failed;
        out.invoiceNo = QStringLiteral("%1 %2/%3").arg(type.docName).arg(armazem).arg(number);
        out.reason = reason;
        return out;
    };
    const SignatureVerifier verifier(keyText);
    RowStream rows(c, SeriesReadSql(c.dialect()), {type.tipoDocId, armazem});
    QString previous;
    qint64 expected = 1;
    // One object is refilled for each document, so a visitor must copy what it wants to keep.
    SeriesRow r;
    while (rows.Next()) {
        const auto n = DocumentNumber(rows.Value(1));
        if (!n)
            return fail(rows.Value(1).toString(),
                        QStringLiteral("o número \"%1\" não é um número inteiro").arg(rows.Value(1).toString()), true);
        if (*n < 1)
            continue;
        const QString number = QString::number(*n);
        // After 1 and 2 a third number is expected: another 2 is reported as repeated, a 4 as
        // document 3 missing.
        if (*n != expected)
            return fail(number, *n < expected ? QStringLiteral("o número está repetido")
                                              : QStringLiteral("falta o documento número %1").arg(expected));
        ++expected;
        r.id = rows.Value(0).toLongLong();
        r.numero = *n;
        r.data = StreamDate(rows.Value(2));
        r.total = qv::MoneyOrZero(rows.Value(3));
        const QString hash = rows.Value(4).toString();
        if (rows.Value(4).isNull() || hash.isEmpty())
            return fail(number, QStringLiteral("o documento não está assinado"));
        const QString message = SigningMessage(r.data, type.docName, armazem, r.numero, r.total, previous);
        // Compared before the signature, so that a changed date, total or predecessor is reported
        // as such and not just as an invalid signature.
        if (rows.Value(5).toString() != message)
            return fail(number, QStringLiteral("a mensagem assinada não corresponde ao documento"));
        if (!verifier.verify(message, hash))
            return fail(number, QStringLiteral("a assinatura não é válida"));
        previous = hash;
        if (visit) {
            r.anulado = rows.Value(6).toInt() != 0;
            // MoneyOrZero turns Null into 0, so the flag keeps an absent amount apart from a real
            // zero.
            r.hasValor = !qv::IsEmptyOrNull(rows.Value(7));
            r.valor = qv::MoneyOrZero(rows.Value(7));
            r.hasDesconto = !qv::IsEmptyOrNull(rows.Value(8));
            r.desconto = qv::MoneyOrZero(rows.Value(8));
            visit(r);
        }
    }
    // Next() also ends the loop when reading fails. Without this test a series read only in part
    // would be judged by the tip below.
    if (rows.Failed()) {
        out.ok = false;
        out.failed = true;
        out.reason = rows.Error();
        return out;
    }
    QString error;
    const auto state = ReadSeries(c, type.docName, armazem, &error);
    if (!error.isEmpty()) {
        out.ok = false;
        out.failed = true;
        out.reason = error;
        return out;
    }
    // Catches documents missing at the end, which the walk cannot see: with 5 of 5 removed, 1 to 4
    // still pass, but the tip holds the signature of 5. An empty series passes when there is no
    // stored state or its tip is empty.
    if ((state ? state->tip : QString()) != previous)
        return fail(QString::number(expected - 1),
                    expected > 1 ? QStringLiteral("o contador da série não guarda a assinatura do último documento")
                                 : QStringLiteral("o contador da série guarda uma assinatura sem documentos"));
    return out;
}

} // namespace qv::fiscal
