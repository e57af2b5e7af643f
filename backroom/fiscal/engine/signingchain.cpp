#include "signingchain.h"
#include "fiscalvalues.h"
#include "counters.h"
#include "parentlocks.h"
#include "progressrun.h"
#include "signer.h"
#include <QMap>
#include <algorithm>

namespace qv::fiscal {

namespace {

using qv::db::Connection;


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
        const auto n = DocumentNumber(rs->Value(1));
        if (!n) {
            *error = QStringLiteral("O número \"%1\" do documento %2 não é um número inteiro.")
                         .arg(rs->Value(1).toString(), rs->Value(0).toString());
            return std::nullopt;
        }
        rows.append({rs->Value(0).toLongLong(), *n, rs->Value(2).toDateTime(), Money(rs->Value(3)), rs->Value(4),
                     rs->Value(5)});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const ChainRow& a, const ChainRow& b) { return a.numero < b.numero; });
    return rows;
}

/** Recomputes valor, iva and total of one document from its lines. */
bool recomputeTotals(Connection& c, int armazem, qint64 id, qv::Currency desconto, qv::Currency descontoPerc)
{
    auto lines = c.OpenRecordset(QStringLiteral("SELECT preco_total, iva FROM vwDocumentos_Details "
                                                "WHERE armazem_id = ? AND documento_main_id = ?"),
                                 {armazem, id});
    if (!lines)
        return false;
    qv::Currency sumTotal, sumVat;
    for (lines->MoveFirst(); !lines->EOF_(); lines->MoveNext()) {
        sumTotal += Money(lines->Value(0));
        sumVat += Money(lines->Value(1));
    }
    const qv::Currency valor = RoundAway(RoundAway(sumTotal, 3), 2);
    const qv::Currency vat = RoundAway(sumVat, 2);
    const qv::Currency vatAfter = (vat * (qv::Currency::fromUnits(1) - descontoPerc)).rounded(2);
    const qv::Currency total = valor + vatAfter - desconto;
    return c.Execute(QStringLiteral("UPDATE tbDocumentos SET valor = ?, desconto = ?, desconto_perc = ?, iva = ?, "
                                    "total = ? WHERE armazem_id = ? AND documento_main_id = ?"),
                     {QVariant::fromValue(valor), QVariant::fromValue(desconto), QVariant::fromValue(descontoPerc),
                      QVariant::fromValue(vatAfter), QVariant::fromValue(total), armazem, id})
           >= 0;
}

/** The header-totals pass over the type's finalised documents of every warehouse. */
bool headerTotalsPass(Connection& c, int tipo, qv::ProgressRun& progress, QString* error)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT armazem_id, documento_main_id, desconto, desconto_perc "
                                             "FROM tbDocumentos WHERE tipo_doc_id = ? AND COALESCE(finalizado, 0) <> 0"),
                              {tipo});
    if (!rs) {
        *error = dbError(c);
        return false;
    }
    progress.Start(rs->RecordCount(), QStringLiteral("Verificar os cabeçalhos dos documentos..."), rebuild::kTitle, 0);
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        if (!recomputeTotals(c, rs->Value(0).toInt(), rs->Value(1).toLongLong(), Money(rs->Value(2)),
                             Money(rs->Value(3)))) {
            *error = dbError(c);
            return false;
        }
        progress.Advance(1);
    }
    progress.Close();
    return true;
}

/** Refusals before anything is written; "" when the run may go on. */
QString refusal(Connection& c, int armazem, const DocumentType& type, int* count, QString* error)
{
    bool ok = false;
    const int open = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE tipo_doc_id = ? AND armazem_id = ? "
                                             "AND COALESCE(finalizado, 0) = 0"),
                              {type.tipoDocId, armazem}, &ok)
                         .toInt();
    if (!ok) {
        *error = dbError(c);
        return *error;
    }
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
    if (type.found && type.invoiceTypeId.isNull())
        return rebuild::kNoInvoiceType;
    if (!type.found || type.docName.trimmed().isEmpty())
        return rebuild::kNoDocName;
    if (type.peso == 0)
        return rebuild::kNoInvoiceType;
    if (*count < 1)
        return rebuild::kNothingToSign;
    return QString();
}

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
                 const QList<ChainRow>& rows, qv::ProgressRun& progress, RebuildResult& out, QString* tip)
{
    progress.Start(int(rows.size()), QStringLiteral("Assinando os documentos selecionados..."), rebuild::kTitle, 0);
    QDateTime d = rows.first().data;
    for (const ChainRow& r : rows)
        if (r.data.isValid() && (!d.isValid() || r.data < d))
            d = r.data;
    qint64 n = 1;
    QString previous;
    for (const ChainRow& row : rows) {
        while (n <= row.numero) {
            qint64 id = row.id;
            qv::Currency total = row.total;
            if (n == row.numero) {
                d = row.data;
            } else {
                const auto newId = qv::db::Counters::Take(c, QStringLiteral("documento_main_id"));
                if (!newId || *newId == 0) {
                    out.message = rebuild::kNoDocumentId;
                    return false;
                }
                id = *newId;
                total = qv::Currency();
                if (!qv::db::ParentLocks::Keep(c, {{QStringLiteral("tbArmazens"), QStringLiteral("armazem_id"), armazem},
                                                  {QStringLiteral("tbDocumentos_Tipos"), QStringLiteral("tipo_doc_id"), type.tipoDocId}})
                    || c.Execute(QStringLiteral("INSERT INTO tbDocumentos (documento_main_id, armazem_id, data, documento_no, "
                                             "tipo_doc_id, total, finalizado, anulado) VALUES (?, ?, ?, ?, ?, ?, 1, 1)"),
                              {id, armazem, d, QString::number(n), type.tipoDocId, QVariant::fromValue(total)})
                    < 0) {
                    out.failed = true;
                    out.message = dbError(c);
                    return false;
                }
                ++out.fillers;
            }
            const QString message = SigningMessage(d, type.docName, armazem, n, total, previous);
            const QString signature = AssinarMensagem(message, keyText);
            if (signature == kKeyError || signature.isEmpty()) {
                out.message = kKeyError;
                return false;
            }
            if (c.Execute(QStringLiteral("UPDATE tbDocumentos SET hash = ?, hash_in = ? WHERE armazem_id = ? AND "
                                         "documento_main_id = ?"),
                          {signature, message, armazem, id})
                < 0) {
                out.failed = true;
                out.message = dbError(c);
                return false;
            }
            ++out.signedCount;
            previous = signature;
            ++n;
        }
        progress.Advance(1);
    }
    progress.Close();
    *tip = previous;
    return true;
}

} // namespace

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

DocumentType ReadDocumentType(Connection& c, int tipoDocId, QString* error)
{
    DocumentType t;
    auto rs = c.OpenRecordset(QStringLiteral("SELECT tipo_doc_id, descrit, peso, invoice_type_id, doc_name, filename, "
                                             "codigo_desconto FROM tbDocumentos_Tipos WHERE tipo_doc_id = ?"),
                              {tipoDocId});
    if (!rs) {
        if (error)
            *error = dbError(c);
        return t;
    }
    if (rs->EOF_())
        return t;
    t.found = true;
    t.tipoDocId = rs->Value(0).toInt();
    t.descrit = rs->Value(1).toString();
    t.peso = rs->Value(2).toInt();
    t.invoiceTypeId = rs->Value(3).isNull() ? QVariant() : rs->Value(3);
    t.docName = rs->Value(4).toString();
    t.filename = rs->Value(5).toString();
    t.codigoDesconto = rs->Value(6).toInt();
    return t;
}

FinaliseResult FinaliseDocument(Connection& c, int armazem, qint64 documentoMainId)
{
    return FinaliseDocument(c, armazem, documentoMainId, SigningKeyText());
}

FinaliseResult FinaliseDocument(Connection& c, int armazem, qint64 documentoMainId, const QString& keyText)
{
    FinaliseResult out;
    qv::db::Transaction tx(c);
    auto doc = c.OpenRecordset(QStringLiteral("SELECT tipo_doc_id, data, total, finalizado FROM tbDocumentos "
                                              "WHERE armazem_id = ? AND documento_main_id = ?"),
                               {armazem, documentoMainId});
    if (!doc || doc->EOF_()) {
        out.error = doc ? QStringLiteral("O documento não existe.") : dbError(c);
        return out;
    }
    if (doc->Value(3).toInt() != 0) {
        out.error = QStringLiteral("O documento já está finalizado.");
        return out;
    }
    QString error;
    const DocumentType type = ReadDocumentType(c, doc->Value(0).toInt(), &error);
    if (!type.found || type.docName.trimmed().isEmpty()) {
        out.error = error.isEmpty() ? rebuild::kNoDocName : error;
        return out;
    }
    // One statement takes the number and the tip and keeps the row locked to the commit.
    auto counter = c.OpenRecordset(QStringLiteral("UPDATE tbContadores SET contador = contador + 1, hash_inprogress = 1 "
                                                  "WHERE nome = ? RETURNING contador - 1, hash"),
                                   {type.docName});
    if (!counter || counter->EOF_()) {
        out.error = counter ? QStringLiteral("Não existe o contador \"%1\".").arg(type.docName) : dbError(c);
        return out;
    }
    out.numero = counter->Value(0).toLongLong();
    QString message, signature;
    if (type.isSigned()) {
        message = SigningMessage(doc->Value(1).toDateTime(), type.docName, armazem, out.numero, Money(doc->Value(2)),
                                 counter->Value(1).toString());
        signature = AssinarMensagem(message, keyText);
        if (signature == kKeyError || signature.isEmpty()) {
            out.error = kKeyError;
            return out;
        }
    }
    const bool ok =
        c.Execute(QStringLiteral("UPDATE tbDocumentos SET finalizado = 1, documento_no = ?, hash = ?, hash_in = ? "
                                 "WHERE armazem_id = ? AND documento_main_id = ?"),
                  {QString::number(out.numero), signature.isEmpty() ? QVariant() : QVariant(signature),
                   message.isEmpty() ? QVariant() : QVariant(message), armazem, documentoMainId})
            == 1
        && (signature.isEmpty()
                ? c.Execute(QStringLiteral("UPDATE tbContadores SET hash_inprogress = 0 WHERE nome = ?"), {type.docName})
                : c.Execute(QStringLiteral("UPDATE tbContadores SET hash = ?, hash_inprogress = 0 WHERE nome = ?"),
                            {signature, type.docName}))
               == 1;
    if (!ok || !tx.commit()) {
        out.error = dbError(c);
        return out;
    }
    out.ok = true;
    out.hash = signature;
    return out;
}

RebuildResult RebuildSeries(Connection& c, int armazem, int tipoDocId, const QString& keyText)
{
    RebuildResult out;
    QString error;
    qv::db::Transaction tx(c);
    const DocumentType type = ReadDocumentType(c, tipoDocId, &error);
    // The counter row first: finalisations of this series wait until the commit.
    if (type.found && !type.docName.trimmed().isEmpty()
        && c.Execute(QStringLiteral("UPDATE tbContadores SET hash_inprogress = 1 WHERE nome = ?"), {type.docName}) < 0)
        error = dbError(c);
    int count = 0;
    if (error.isEmpty())
        out.message = refusal(c, armazem, type, &count, &error);
    if (!error.isEmpty()) {
        out.failed = true;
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
    if (LerChavePrivada(keyText).isEmpty()) {
        out.message = kKeyError;
        return out;
    }
    qv::ProgressRun progress;
    if (!headerTotalsPass(c, tipoDocId, progress, &error)) {
        out.failed = true;
        out.message = error;
        return out;
    }
    // Totals were rewritten: read the series again for the signing pass.
    const auto fresh = seriesRows(c, armazem, tipoDocId, &error);
    QString tip;
    if (!fresh) {
        out.failed = true;
        out.message = error;
        return out;
    }
    QList<ChainRow> walk;
    for (const ChainRow& r : *fresh)
        if (r.numero >= 1)
            walk << r;
    if (walk.isEmpty() || !signingPass(c, armazem, type, keyText, walk, progress, out, &tip)) {
        if (walk.isEmpty())
            out.message = rebuild::kNothingToSign;
        return out;
    }
    if (c.Execute(QStringLiteral("UPDATE tbContadores SET hash = ?, hash_inprogress = 0 WHERE nome = ?"),
                  {tip, type.docName})
            < 0
        || !tx.commit()) {
        out.failed = true;
        out.message = dbError(c);
        out.fillers = out.signedCount = 0;
        return out;
    }
    out.ok = true;
    out.message = rebuild::kDone;
    return out;
}

ChainCheck VerifySeries(Connection& c, int armazem, const DocumentType& type, const QString& keyText)
{
    ChainCheck out;
    QString error;
    const auto rows = seriesRows(c, armazem, type.tipoDocId, &error);
    auto fail = [&](qint64 n, const QString& reason) {
        out.ok = false;
        out.invoiceNo = QStringLiteral("%1 %2/%3").arg(type.docName).arg(armazem).arg(n);
        out.reason = reason;
        return out;
    };
    if (!rows) {
        out.ok = false;
        out.reason = error;
        return out;
    }
    QString previous;
    qint64 expected = 1;
    for (const ChainRow& r : *rows) {
        if (r.numero < 1)
            continue;
        if (r.numero != expected)
            return fail(r.numero, r.numero < expected ? QStringLiteral("número repetido") : QStringLiteral("falta o número anterior"));
        ++expected;
        if (r.hash.isNull() || r.hash.toString().isEmpty()) {
            previous.clear();
            continue;
        }
        const QString message = SigningMessage(r.data, type.docName, armazem, r.numero, r.total, previous);
        if (r.hashIn.toString() != message)
            return fail(r.numero, QStringLiteral("a mensagem assinada não corresponde ao documento"));
        if (!VerificarAssinatura(message, r.hash.toString(), keyText))
            return fail(r.numero, QStringLiteral("a assinatura não é válida"));
        previous = r.hash.toString();
    }
    return out;
}

} // namespace qv::fiscal
