/*
 * Validates client and supplier document types and writes them together with the counter that
 * numbers their documents. CheckDocumentType runs the checks that need no query first and ends in
 * duplicates. SaveDocumentType repeats duplicates under the table lock, writes the row, settles
 * the flags, calls ensureCounter and may move the type's documents, in one transaction. The side
 * held in DocumentType picks both the tables and the rules, so a changed rule has to say which
 * side it holds for. The two counter-name helpers only shape the text that CheckDocumentType later
 * expects to end in _no.
 */
#include "documenttypes.h"
#include "counteredit.h"
#include "qvvariant.h"
#include "seriesstore.h"
#include "tablekeys.h"
#include "vbruntime.h"

namespace qv::catalogs {

namespace {
const QString Br = QStringLiteral("\n\r");
// Shared by duplicates and the two failed-write paths of SaveDocumentType, so the user reads the
// same refusal whether a query or the write itself met the clash.
const QString DuplicateCounter =
    QStringLiteral("Não é possível gravar este registo porque já existe um outro tipo de documento com o mesma Nome de Contador.");

// Compares text and not a number, so " 1", "+1" and "1,0" do not pass. A caller that wants the
// looser reading converts with wholeOrNull first.
bool isWeight(const QString& text)
{
    return text == QLatin1String("1") || text == QLatin1String("0") || text == QLatin1String("-1");
}

QVariant textOrNull(const QString& t)
{
    const QString v = t.trimmed();
    return v.isEmpty() ? QVariant() : QVariant(v);
}

// Blank or non-numeric text gives Null; anything else is rounded to a 32-bit whole number. A
// supplier weight typed as "1,2" becomes 1 and then passes isWeight.
QVariant wholeOrNull(const QString& t)
{
    if (t.trimmed().isEmpty() || !qv::IsNumeric(t))
        return QVariant();
    return qint32(qv::ToLongHalfEven(qv::ToDouble(t)));
}

QVariant idOrNull(const QVariant& v)
{
    return qv::IsEmptyOrNull(v) ? QVariant() : v;
}

// Must be asked for the same side as documentsTable: each types table numbers its rows on its own,
// so a tipo_doc_id from one side means nothing in the other side's documents.
QString typesTable(DocumentSide side)
{
    return side == DocumentSide::Client ? QStringLiteral("tbDocumentos_Tipos") : QStringLiteral("tbDocumentos_Fornec_Tipos");
}

QString documentsTable(DocumentSide side)
{
    return side == DocumentSide::Client ? QStringLiteral("tbDocumentos") : QStringLiteral("tbDocumentos_Fornec");
}

/** Another type with this value in column (descrit or doc_name). */
std::optional<bool> taken(qv::db::Connection& c, const char* column, qint32 id, const QString& value)
{
    bool ok = false;
    // The column name goes into the statement as text, so pass a literal and not typed input; id
    // and value are bound. The row being edited is left out, or saving it unchanged would clash
    // with itself.
    const QVariant n = c.Scalar(QStringLiteral("SELECT Count(*) FROM tbDocumentos_Tipos WHERE tipo_doc_id <> ? AND %1 = ?").arg(QLatin1String(column)),
                                {id, value}, &ok);
    // An empty optional means the query failed, which callers must keep apart from false, the
    // answer for a free value.
    if (!ok)
        return std::nullopt;
    return n.toLongLong() != 0;
}

// Runs twice for one save: early from CheckDocumentType, and again from SaveDocumentType once the
// table is locked. An id of 0 stands for a new type.
Outcome duplicates(qv::db::Connection& c, qint32 id, const DocumentType& t)
{
    if (t.side == DocumentSide::Supplier)
        return Outcome(); // supplier types may share descriptions and counter names
    // A blank description is stored as Null, so several types may go without one and there is
    // nothing to compare.
    if (!t.descrit.trimmed().isEmpty()) {
        const std::optional<bool> d = taken(c, "descrit", id, t.descrit.trimmed());
        if (!d)
            return Outcome::Fail(c.LastErrorText());
        if (*d)
            return Outcome::Refuse(QStringLiteral("Não é possível gravar este registo porque já existe um outro tipo de documento com a mesma descrição."), QStringLiteral("FXDescrit"));
    }
    const std::optional<bool> n = taken(c, "doc_name", id, t.docName.trimmed());
    if (!n)
        return Outcome::Fail(c.LastErrorText());
    if (*n)
        return Outcome::Refuse(DuplicateCounter, QStringLiteral("FXDoc_Name"));
    return Outcome();
}

/** The type's counter, made when missing: one above the series' highest number, with its signature. A
 *  client type's counter row is warehouse 1's series; every warehouse's series of the name is set from
 *  its own documents (backroom/fiscal's series store). */
Outcome ensureCounter(qv::db::Connection& c, const QString& name, DocumentSide side)
{
    // One flag serves both queries of this function; test it after each before using the result.
    bool ok = false;
    const QVariant exists = c.Scalar(QStringLiteral("SELECT Count(*) FROM tbContadores WHERE nome = ?"), {name}, &ok);
    if (!ok)
        return Outcome::Fail(c.LastErrorText());
    // An existing counter is left as it is, since resetting it on every update would disturb a
    // running series.
    if (exists.toLongLong() != 0)
        return Outcome();
    if (side == DocumentSide::Client) {
        QString error;
        if (!qv::fiscal::EnsureSeriesStore(c, &error) || !qv::fiscal::ResetSeriesCounters(c, name, &error))
            return Outcome::Fail(error);
        return Outcome();
    }
    // Supplier documents keep one counter over every warehouse and are not signed here.
    const std::optional<qint64> highest = HighestDocumentNumber(c, name, &ok, documentsTable(side), typesTable(side));
    if (!ok)
        return Outcome::Fail(c.LastErrorText());
    // With supplier documents 1 to 3 the counter starts at 4; with no document yet it starts at 1.
    if (c.Execute(QStringLiteral("INSERT INTO tbContadores (nome, contador, hash, hash_inprogress) VALUES (?, ?, ?, 0)"),
                  {name, highest ? *highest + 1 : 1, QString()})
        < 0)
        return Outcome::Fail(c.LastErrorText());
    return Outcome();
}
} // namespace

QString CounterNameOnEnter(const QString& box, const QString& descrit)
{
    if (!box.isEmpty() || descrit.isEmpty())
        return box;
    return descrit.toLower().remove(QLatin1Char(' ')) + QStringLiteral("_no");
}

// Lower case comes before the suffix test, so "Fatura_NO" gives "fatura_no" and not
// "fatura_no_no". Only the space character is removed; a tab stays.
QString CounterNameOnLeave(const QString& box)
{
    if (box.isEmpty())
        return box;
    QString t = box.toLower().remove(QLatin1Char(' '));
    if (!t.endsWith(QLatin1String("_no")))
        t += QStringLiteral("_no");
    return t;
}

// Stops at the first refusal, so the order of the checks decides which message the user sees. The
// last step reads the table, which is why a passed check can still be overtaken by another save.
Outcome CheckDocumentType(qv::db::Connection& c, qint32 id, const DocumentType& t)
{
    const bool client = t.side == DocumentSide::Client;
    const QVariant weight = wholeOrNull(t.peso);
    // The client weight must be typed exactly as 1, 0 or -1, while the supplier weight is first
    // rounded to a whole number.
    if (client ? !isWeight(t.peso) : (weight.isNull() || !isWeight(weight.toString())))
        return Outcome::Refuse(QStringLiteral("O valor para o campo 'Peso do documento na Conta Corrente' tem de ser igual a 1, 0 ou -1."));
    // Comparing with the text "0" is enough here because the check above has already limited a
    // client weight to three exact texts.
    if (client && t.peso == QLatin1String("0") && !qv::IsEmptyOrNull(t.invoiceTypeId))
        return Outcome::Refuse(QStringLiteral("Os documentos com peso 0 (Zero) não podem ter o campo (InvoiceType) indicado."), QStringLiteral("FXInvoice_Type_ID"));
    const QVariant stocks = wholeOrNull(t.changeStocks);
    if (stocks.isNull() || !isWeight(stocks.toString()))
        return Outcome::Refuse(QStringLiteral("O valor para o campo 'Peso do documento na modificação de stocks' tem de ser igual a 1, 0 ou -1."));
    if (t.docName.isEmpty())
        return Outcome::Refuse(QStringLiteral("Tem de indicar um nome para o contador de documentos."));
    if (client && t.filename.isEmpty())
        return Outcome::Refuse(QStringLiteral("Tem de indicar um nome para o ficheiro de template de impressão deste documento."));
    // The comparison is case-sensitive and looks at the untrimmed name, so "nd_NO" and "nd_no "
    // are both refused.
    if (!t.docName.endsWith(QLatin1String("_no")))
        return Outcome::Refuse(QStringLiteral("O nome do contador de documentos tem de terminar com a seguinte sequencia de caracteres:") + Br + Br
                       + QStringLiteral("''_no''"));
    if (client) {
        if (!qv::IsNumeric(t.noCopias))
            return Outcome::Refuse(QStringLiteral("Tem de indicar um valor numerico para o número de cópias do documento."));
        // Accepted copies run from 1 to 14: 0 and 15 are both refused.
        const qint64 copies = qv::ToLongHalfEven(qv::ToDouble(t.noCopias));
        if (copies < 1)
            return Outcome::Refuse(QStringLiteral("Tem de indicar um valor numerico superior a zero para o número de cópias do documento."));
        if (copies >= 15)
            return Outcome::Refuse(QStringLiteral("Tem de indicar um valor numerico inferior a 15 para o número de cópias do documento."));
    }
    if (t.needsRecibo && t.isRecibo)
        return Outcome::Refuse(QStringLiteral("O documento configurado não pode ser simultaneamente configurado para equivaler a um recibo e necessitar de "
                                      "um recibo ao mesmo tempo."));
    if (t.linkEncomendas && t.changeStocks.trimmed() == QLatin1String("0"))
        return Outcome::Refuse(QStringLiteral("Não é possivel registar que este documento é integrável com encomendas porque este tipo de documento não "
                                      "modifica os stocks de mercadorias.")
                       + Br + Br);
    return duplicates(c, id, t);
}

// In SQL a comparison with Null is not true, so documents without a centre are not counted, and a
// Null centroId gives 0. Look at ok before using the number, as 0 may also come from a failed
// query.
qint64 DocumentsElsewhere(qv::db::Connection& c, DocumentSide side, qint32 id, const QVariant& centroId, bool* ok)
{
    const QVariant n = c.Scalar(QStringLiteral("SELECT Count(*) FROM %1 WHERE tipo_doc_id = ? AND centro_id <> ?").arg(documentsTable(side)),
                                {id, centroId}, ok);
    return n.toLongLong();
}

// An id of 0 inserts and any other id updates. Each return before the commit leaves the
// transaction unfinished, so the row, flags, counter and moved documents stand or fall together.
Outcome SaveDocumentType(qv::db::Connection& c, qint32 id, const DocumentType& t, bool moveDocuments)
{
    const bool client = t.side == DocumentSide::Client;
    QStringList columns{QStringLiteral("descrit"),      QStringLiteral("centro_id"), QStringLiteral("peso"),
                        QStringLiteral("is_recibo"),    QStringLiteral("needs_recibo"), QStringLiteral("change_stocks"),
                        QStringLiteral("doc_name"),     QStringLiteral("link_encomendas")};
    // Values are matched to columns by position, here and in the client additions below; add to
    // both lists at the same place.
    QVariantList values{textOrNull(t.descrit), idOrNull(t.centroId), wholeOrNull(t.peso), t.isRecibo ? 1 : 0, t.needsRecibo ? 1 : 0,
                        wholeOrNull(t.changeStocks), client ? textOrNull(t.docName) : QVariant(t.docName), t.linkEncomendas ? 1 : 0};
    if (client) {
        columns << QStringLiteral("invoice_type_id") << QStringLiteral("predef") << QStringLiteral("filename") << QStringLiteral("no_copias")
                << QStringLiteral("convert_new") << QStringLiteral("convert_old") << QStringLiteral("activo");
        values << idOrNull(t.invoiceTypeId) << (t.predef ? 1 : 0) << textOrNull(t.filename) << wholeOrNull(t.noCopias) << idOrNull(t.convertNew)
               << idOrNull(t.convertOld) << (t.activo ? 1 : 0);
    }
    const QString table = typesTable(t.side);
    // Has to equal the stored doc_name: trimmed for a client type, as typed for a supplier type.
    // The counter is looked up and created under this name.
    const QString name = client ? t.docName.trimmed() : t.docName;
    qv::db::Transaction tx(c);
    // The lock comes before the repeated checks and NextKey; taken later, two editors could both
    // find a name free or read the same highest key.
    if (!LockTable(c, table))
        return Outcome::Fail(c.LastErrorText());
    // Checked again under the lock: another editor may have saved meanwhile.
    if (const Outcome d = duplicates(c, id, t); !d.done())
        return d;
    qint64 saved = id;
    if (id == 0) {
        bool ok = false;
        const QVariant exists = c.Scalar(QStringLiteral("SELECT Count(*) FROM tbContadores WHERE nome = ?"), {name}, &ok);
        if (!ok)
            return Outcome::Fail(c.LastErrorText());
        // A new type may not adopt an existing counter, because its documents would carry on
        // numbers that belong to another series.
        if (exists.toLongLong() != 0)
            return Outcome::Refuse(QStringLiteral("O nome do contador indicado já existe na base de dados, deve indicar um novo nome."));
        QString error;
        const std::optional<qint64> next = NextKey(c, table, QStringLiteral("tipo_doc_id"), &error);
        if (!next)
            return Outcome::Fail(error.isEmpty() ? c.LastErrorText() : error);
        saved = *next;
        // The key takes the first placeholder and each column adds one: 15 client columns give 16
        // placeholders, 8 supplier columns give 9.
        if (c.Execute(QStringLiteral("INSERT INTO %1 (tipo_doc_id, %2) VALUES (?%3)")
                          .arg(table, columns.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(columns.size())),
                      QVariantList{saved} + values)
            < 0)
            return client && taken(c, "doc_name", 0, name).value_or(false) ? Outcome::Refuse(DuplicateCounter, QStringLiteral("FXDoc_Name")) : Outcome::Fail(c.LastErrorText());
    } else {
        // The join puts " = ?, " between the names and the template adds the final " = ?", so the
        // bound values are the columns in order and then the id.
        const qint64 rows = c.Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE tipo_doc_id = ?").arg(table, columns.join(QStringLiteral(" = ?, "))),
                                      values + QVariantList{id});
        if (rows < 0)
            return client && taken(c, "doc_name", id, name).value_or(false) ? Outcome::Refuse(DuplicateCounter, QStringLiteral("FXDoc_Name")) : Outcome::Fail(c.LastErrorText());
        // No error but no row touched means that the type was deleted after the editor loaded it.
        if (rows == 0)
            return Outcome::Refuse(RemovedMeanwhile());
    }
    const auto exec = [&c, &table](const QString& sql, const QVariantList& p) { return c.Execute(sql.arg(table), p) >= 0; };
    bool ok = true;
    // The saved row already holds its own flag from the write above, so only the others need
    // clearing.
    if (client && t.predef)
        ok = exec(QStringLiteral("UPDATE %1 SET predef = 0 WHERE tipo_doc_id <> ?"), {saved});
    // Clears the flag on the whole table before setting it on one row. The second statement
    // overrides the weights just written: a peso of 0 ends as 1 and needs_recibo as 1.
    if (ok && t.adiantamento)
        ok = exec(QStringLiteral("UPDATE %1 SET adiantamento = 0"), {})
            && exec(QStringLiteral("UPDATE %1 SET adiantamento = 1, peso = 1, needs_recibo = 1, is_recibo = 0 WHERE tipo_doc_id = ?"), {saved});
    if (ok && t.adiantamentoCredito)
        ok = exec(QStringLiteral("UPDATE %1 SET adiantamento_credito = 0"), {})
            && exec(QStringLiteral("UPDATE %1 SET adiantamento_credito = 1, peso = -1, needs_recibo = 1, is_recibo = 0 WHERE tipo_doc_id = ?"),
                    {saved});
    if (!ok)
        return Outcome::Fail(c.LastErrorText());
    // Inside the same transaction, so a counter that cannot be made also undoes the type.
    if (const Outcome counter = ensureCounter(c, name, t.side); !counter.done())
        return counter;
    // Moves all documents of the type, those without a centre included, so it can touch more rows
    // than DocumentsElsewhere counted.
    if (moveDocuments && !qv::IsEmptyOrNull(t.centroId)
        && c.Execute(QStringLiteral("UPDATE %1 SET centro_id = ? WHERE tipo_doc_id = ?").arg(documentsTable(t.side)), {t.centroId, saved}) < 0)
        return Outcome::Fail(c.LastErrorText());
    if (!tx.commit())
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(saved);
}

QString OtherDocumentTypesSql()
{
    return QStringLiteral("SELECT * FROM tbDocumentos_Tipos WHERE tipo_doc_id <> ? ORDER BY descrit");
}

} // namespace qv::catalogs
