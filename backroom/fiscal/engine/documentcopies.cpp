/*
 * Prints the finalised documents of one type and period into a single RTF file made from the
 * type's template. ConstructDoc finds the template, splits it at its first \par into a prolog,
 * written once, and a body, which Composer fills anew for each document before the writer appends
 * it. Composer replaces the tokens in steps on one text: user, company, client, reference, total
 * in words, signature, document fields and last the table rows. Any step that cannot go on throws
 * a Stop, and the one catch in ConstructDoc turns it into the result.
 */
#include "documentcopies.h"
#include "fiscalvalues.h"
#include "amountwords.h"
#include "bankfiles.h"
#include "currency.h"
#include "documentwriter.h"
#include "fiscalsettings.h"
#include "progressrun.h"
#include "prompter.h"
#include "rtfmerge.h"
#include "rtfreader.h"
#include "rtftemplate.h"
#include "shell.h"
#include "stringrtf.h"
#include <QDir>
#include <QFileInfo>
#include "vbruntime.h"

namespace qv::fiscal {

namespace {

using qv::db::Connection;
using qv::db::RecordsetPtr;



// Carries an outcome from any depth up to ConstructDoc. It is not only for errors: with Kind::Done
// and no message it ends a run that has nothing to print.
struct Stop {
    Stop(CopiesResult::Kind k, const QString& m, const QString& t = QString()) : kind(k), message(m), title(t) {}
    CopiesResult::Kind kind;
    QString message;
    QString title;
};

// Turns a failed query into a Stop, so callers can use the recordset without testing it for null.
RecordsetPtr open(Connection& c, const QString& sql, const QVariantList& params = {})
{
    RecordsetPtr rs = c.OpenRecordset(sql, params);
    if (!rs)
        throw Stop{CopiesResult::Kind::Failed, c.LastErrorText()};
    return rs;
}

/** A value through StringRTF; filler when Null. */
QString rtf(const QVariant& v, const QString& filler = QStringLiteral(" "))
{
    return qv::IsEmptyOrNull(v) ? filler : qv::rtf::StringRTF(v.toString());
}

// With parentheses a negative amount loses its sign: -25.5 gives "(25,50)" where the decimal sign
// is a comma, and "-25,50" without them. Null gives an empty text, so callers that need a filler
// test for Null themselves.
QString grouped(const QVariant& v, bool parentheses = false)
{
    if (qv::IsEmptyOrNull(v))
        return QString();
    const qv::Currency m = qv::MoneyOrZero(v);
    if (parentheses && m < qv::Currency())
        return QLatin1Char('(') + FormatGrouped(-m) + QLatin1Char(')');
    return FormatGrouped(m);
}

/** A fraction as a percentage with the decimals of pattern ("0.00"), and the sign after it. */
QString percent(const QVariant& v, const QString& pattern, const QString& sign)
{
    if (qv::IsEmptyOrNull(v))
        return QString();
    // The stored value is a fraction: 0.23 with "0.00" and " %" gives "23,00 %" where the decimal
    // sign is a comma.
    return qv::Format(QVariant::fromValue(qv::MoneyOrZero(v) * 100), pattern) + sign;
}

/** A quantity without the zeros after its last decimal. */
QString quantityText(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return QString();
    return qv::Format(QVariant::fromValue(qv::MoneyOrZero(v)));
}

// The order of the tests is the rule: genero_id 2 wins over a title, and a title wins over
// sexo_id. Without a genero_id the result is a blank, even if a title is there. A sexo_id other
// than 1 gives the feminine form, and Null the neutral one. The fixed forms bring their own
// trailing space, while a stored title is used as it is.
QString formOfAddress(const RecordsetPtr& client)
{
    const QVariant genero = client->Value(QStringLiteral("genero_id")), titulo = client->Value(QStringLiteral("titulo")),
                   sexo = client->Value(QStringLiteral("sexo_id"));
    if (qv::IsEmptyOrNull(genero))
        return QStringLiteral(" ");
    if (genero.toInt() == 2)
        return qv::rtf::StringRTF(u"A ");
    if (!qv::IsEmptyOrNull(titulo))
        return qv::rtf::StringRTF(titulo.toString());
    if (qv::IsEmptyOrNull(sexo))
        return qv::rtf::StringRTF(u"Exmo.(a) Senhor(a) ");
    return qv::rtf::StringRTF(sexo.toInt() == 1 ? u"Exmo. Senhor " : u"Exma. Senhora ");
}

// Fills the template body for one document at a time. It holds only references to the connection
// and the request, so both must outlive it, and it keeps nothing from one document to the next:
// the company is read again for each.
class Composer {
public:
    Composer(Connection& c, const CopiesRequest& r) : m_c(c), m_r(r) {}
    QString compose(const QString& body, const RecordsetPtr& d);

private:
    void company(QString& t);
    QString client(QString& t, const RecordsetPtr& d);
    void rows(QString& t, const RecordsetPtr& d);
    Connection& m_c;
    const CopiesRequest& m_r;
};

void Composer::company(QString& t)
{
    // Only the first row is used, and the sort on predef puts the default company there;
    // empresa_id settles ties.
    RecordsetPtr e = open(m_c, QStringLiteral("SELECT no_contribuinte, nome_union, morada, cod_postal, localidade, pais, telefone, "
                                              "email, fax, tipo_sociedade, capital FROM vwEmpresas_Completo ORDER BY predef DESC, empresa_id"));
    // Without a company the <<owner_...>> tokens stay in the text as they are.
    if (e->EOF_())
        return;
    // A missing tax number or name refuses the whole run, not just this document, because the Stop
    // leaves the loop in ConstructDoc.
    if (qv::IsEmptyOrNull(e->Value(0))) {
        throw Stop{CopiesResult::Kind::Refused, copies::kNoTaxNumber, kAppTitle};
    }
    t = qv::rtf::ReplaceString(t, u"<<owner_contribuinte>>", rtf(e->Value(0)));
    if (qv::IsEmptyOrNull(e->Value(1))) {
        throw Stop{CopiesResult::Kind::Refused, copies::kNoName, kAppTitle};
    }
    // Token i takes column i + 1 of the SELECT above, column 0 being the tax number already
    // placed. A change to either list must be made in both.
    const char* tokens[] = {"<<owner_nome>>", "<<owner_morada>>", "<<owner_codigo_postal>>", "<<owner_localidade>>",
                            "<<owner_pais>>", "<<owner_telefone>>", "<<owner_email>>", "<<owner_fax>>", "<<owner_tipo_sociedade>>"};
    for (int i = 0; i < 9; ++i)
        t = qv::rtf::ReplaceString(t, QString::fromLatin1(tokens[i]), rtf(e->Value(i + 1)));
    // The capital stays out of the loop because it is an amount and needs the grouped format.
    const QVariant capital = e->Value(10);
    t = qv::rtf::ReplaceString(t, u"<<owner_capital>>", qv::IsEmptyOrNull(capital) ? QStringLiteral(" ") : qv::rtf::StringRTF(grouped(capital)));
}

/** Fills the client's fields; returns the client number of the reference. */
QString Composer::client(QString& t, const RecordsetPtr& d)
{
    // Stays "0" when the document has no contact, or the contact no client, so the client part of
    // the reference reads "0000".
    QString number = QStringLiteral("0");
    const QVariant contact = d->Value(QStringLiteral("contacto_id"));
    RecordsetPtr cl;
    if (!qv::IsEmptyOrNull(contact))
        cl = open(m_c, QStringLiteral("SELECT cliente_no, chave, genero_id, titulo, sexo_id FROM vwClientes_Completos "
                                      "WHERE contacto_id = ?"),
                  {contact});
    // The tokens are still replaced by a blank, so that none is printed.
    if (!cl || cl->EOF_()) {
        for (const char* f : {"<<cliente_no>>", "<<chave>>", "<<titulo_mailing>>"})
            t = qv::rtf::ReplaceString(t, QString::fromLatin1(f), u" ");
        return number;
    }
    // Trimmed because compose() counts its characters to decide whether the reference fits.
    if (!qv::IsEmptyOrNull(cl->Value(0)))
        number = cl->Value(0).toString().trimmed();
    t = qv::rtf::ReplaceString(t, u"<<cliente_no>>", rtf(cl->Value(0)));
    t = qv::rtf::ReplaceString(t, u"<<chave>>", rtf(cl->Value(1)));
    t = qv::rtf::ReplaceString(t, u"<<titulo_mailing>>", formOfAddress(cl));
    return number;
}

void Composer::rows(QString& t, const RecordsetPtr& d)
{
    // Lines belong to a document by both values together, so each query here must filter on the
    // pair.
    const QVariantList key{d->Value(QStringLiteral("documento_main_id")), d->Value(QStringLiteral("armazem_id"))};
    RecordsetPtr l = open(m_c, QStringLiteral("SELECT nome, codigo, quantidade, preco, desconto, taxa_iva, preco_total "
                                              "FROM vwDocumentos_Details WHERE documento_main_id = ? AND armazem_id = ?"),
                          key);
    // The marker names the token by which the template's row is found. The cells of each record
    // must follow the order of the tokens.
    qv::rtf::RowSet detail;
    detail.markers = {QStringLiteral("<<descrit>>")};
    detail.tokens = {QStringLiteral("<<descrit>>"), QStringLiteral("<<codigop>>"), QStringLiteral("<<quantidade>>"),
                     QStringLiteral("<<preco>>"), QStringLiteral("<<desconto>>"), QStringLiteral("<<iva>>"),
                     QStringLiteral("<<preco_total>>")};
    detail.blank = QStringLiteral("  ");
    const QString two = QStringLiteral("  ");
    // The discount and the VAT rate are fractions shown as percentages; price and line total show
    // a negative in parentheses. A Null cell gets the same two blanks as the set's blank value.
    for (l->MoveFirst(); !l->EOF_(); l->MoveNext())
        detail.records.append({rtf(l->Value(0), two), rtf(l->Value(1), two),
                               qv::IsEmptyOrNull(l->Value(2)) ? two : qv::rtf::StringRTF(quantityText(l->Value(2))),
                               qv::IsEmptyOrNull(l->Value(3)) ? two : qv::rtf::StringRTF(grouped(l->Value(3), true)),
                               qv::IsEmptyOrNull(l->Value(4)) ? two : qv::rtf::StringRTF(percent(l->Value(4), QStringLiteral("0.00"), QStringLiteral(" %"))),
                               qv::IsEmptyOrNull(l->Value(5)) ? two : qv::rtf::StringRTF(percent(l->Value(5), QStringLiteral("0.00"), QStringLiteral(" %"))),
                               qv::IsEmptyOrNull(l->Value(6)) ? two : qv::rtf::StringRTF(grouped(l->Value(6), true))});
    // One row for each VAT rate of the document, with the sums made by the database.
    RecordsetPtr s = open(m_c, QStringLiteral("SELECT taxa_iva, SUM(preco_total), SUM(iva) FROM vwDocumentos_Details "
                                              "WHERE documento_main_id = ? AND armazem_id = ? GROUP BY taxa_iva"),
                          key);
    qv::rtf::RowSet summary;
    summary.markers = {QStringLiteral("<<txiva>>")};
    summary.tokens = {QStringLiteral("<<txiva>>"), QStringLiteral("<<incidencia>>"), QStringLiteral("<<valoriva>>")};
    summary.blank = two;
    // The format differs from the detail rows: one decimal and no space before the sign ("23,0%"
    // against "23,00 %"), and a negative sum keeps its minus.
    for (s->MoveFirst(); !s->EOF_(); s->MoveNext())
        summary.records.append({qv::IsEmptyOrNull(s->Value(0)) ? two : qv::rtf::StringRTF(percent(s->Value(0), QStringLiteral("0.0"), QStringLiteral("%"))),
                                qv::IsEmptyOrNull(s->Value(1)) ? two : qv::rtf::StringRTF(grouped(s->Value(1))),
                                qv::IsEmptyOrNull(s->Value(2)) ? two : qv::rtf::StringRTF(grouped(s->Value(2)))});
    // Each set is looked up just before it is merged, so the summary is searched in the text that
    // already holds the detail rows. A template without the marker is accepted; a marker found
    // outside a table row stops the run.
    for (const qv::rtf::RowSet* set : {&detail, &summary}) {
        const qv::rtf::RowSpan span = qv::rtf::FindRowSet(t, *set);
        if (span.marker >= 0 && span.start < 0)
            throw Stop{CopiesResult::Kind::Failed, QStringLiteral("O modelo do documento não tem a linha de %1 numa tabela.")
                                                 .arg(set == &detail ? QStringLiteral("detalhe") : QStringLiteral("resumo do IVA"))};
        qv::rtf::MergeRows(t, *set);
    }
}

// The client step must come before the reference, which needs the number it returns.
QString Composer::compose(const QString& body, const RecordsetPtr& d)
{
    QString t = qv::rtf::ReplaceString(body, u"<<username>>", m_r.user.isEmpty() ? QStringLiteral(" ") : qv::rtf::StringRTF(m_r.user));
    company(t);
    const QString number = client(t, d);
    // A number that would be cut gives another document's reference: none is printed then.
    const QVariant documentNo = d->Value(QStringLiteral("documento_no"));
    // The nine characters print in groups of three: "001200345" becomes "001 200 345". When the
    // parts do not fit, ref has been cut and is dropped for a blank.
    const QString ref = GetSIBSReferencia(number, documentNo);
    const bool fits = number.size() <= 4 && documentNo.toString().size() <= 5;
    t = qv::rtf::ReplaceString(t, u"<<SIBSREF>>",
                               fits ? ref.left(3) + QLatin1Char(' ') + ref.mid(3, 3) + QLatin1Char(' ') + ref.mid(6, 3) : QStringLiteral(" "));
    const QVariant total = d->Value(QStringLiteral("total"));
    // A Null total prints a blank. A total outside the range of GetExtenso gives an empty text,
    // and the token then disappears.
    QString words = qv::IsEmptyOrNull(total) ? QStringLiteral(" ") : GetExtenso(qv::MoneyOrZero(total));
    // Only the first letter is raised: "doze mil euros" becomes "Doze mil euros".
    if (!qv::IsEmptyOrNull(total) && !words.isEmpty())
        words = qv::rtf::StringRTF(words.left(1).toUpper()) + words.mid(1);
    t = qv::rtf::ReplaceString(t, u"<<extenso>>", words);
    t = qv::rtf::ReplaceString(t, u"<<assinatura>>", SignatureMark(d->Value(QStringLiteral("hash"))));
    const QDateTime data = d->Value(QStringLiteral("data")).toDateTime();
    const QVariant limite = d->Value(QStringLiteral("data_limite_pagamento"));
    auto col = [&](const char* c) { return rtf(d->Value(QString::fromLatin1(c))); };
    // Amounts need this in place of col(), which would print the stored value without grouping or
    // fixed decimals.
    auto amount = [&](const char* c) {
        const QVariant v = d->Value(QString::fromLatin1(c));
        return qv::IsEmptyOrNull(v) ? QStringLiteral(" ") : qv::rtf::StringRTF(grouped(v));
    };
    // Pairs each template token with its finished text. The notes in obs are reduced to plain text
    // before StringRTF encodes them. An invalid date prints a blank.
    const QList<std::pair<const char*, QString>> fields{
        {"<<nome>>", col("nome")},
        {"<<morada>>", col("morada")},
        {"<<codigo>>", col("cod_postal")},
        {"<<localidade>>", col("localidade")},
        {"<<data_doc>>", data.isValid() ? data.toString(QStringLiteral("dd-MM-yyyy")) : QStringLiteral(" ")},
        {"<<data_doc_hora>>", data.isValid() ? data.toString(QStringLiteral("dd-MM-yyyy HH:mm")) : QStringLiteral(" ")},
        {"<<no_contribuinte>>", col("contribuinte")},
        {"<<utilizador>>", col("utilizador")},
        {"<<armazem>>", col("armazem")},
        {"<<tipo>>", col("tipo")},
        {"<<cond_pagamento>>", col("cond_pagamento")},
        {"<<data_limite>>", qv::IsEmptyOrNull(limite) ? QStringLiteral(" ") : limite.toDateTime().toString(QStringLiteral("dd-MM-yyyy"))},
        {"<<doc_no>>", col("documento_no_descrit")},
        {"<<totalsemiva>>", amount("valor")},
        {"<<totaliva>>", amount("iva")},
        {"<<total>>", amount("total")},
        {"<<obs>>", qv::rtf::StringRTF(qv::rtf::ToPlainText(d->Value(QStringLiteral("obs")).toString()))},
        {"<<copia>>", qv::rtf::StringRTF(m_r.copia)}};
    // One pass: a value holding another field's token prints as it is.
    QList<qv::rtf::MergeField> merge;
    for (const auto& [token, value] : fields)
        merge.append({QString::fromLatin1(token), value});
    t = qv::rtf::ReplaceFields(t, merge);
    // The rows come last, so ReplaceFields does not see the article texts, and a token inside one
    // of them is not taken for a document field.
    rows(t, d);
    return t;
}

} // namespace

QString SignatureMark(const QVariant& hash)
{
    if (qv::IsEmptyOrNull(hash))
        return QStringLiteral("Processado por Computador");
    const QString h = hash.toString();
    QString mark;
    // Takes the 1st, 11th, 21st and 31st characters of the hash, in that order. A shorter hash
    // gives fewer: one of 25 characters gives three.
    for (int i : {0, 10, 20, 30})
        if (i < h.size())
            mark += h[i];
    return qv::rtf::StringRTF(mark + QStringLiteral("-Processado por computador /DGCI"));
}

CopiesResult ConstructDoc(Connection& c, const CopiesRequest& r)
{
    CopiesResult out;
    // Writer and progress are declared before the try, so that the catch can close them.
    qv::rtf::DocumentWriter writer(qv::rtf::DocumentWriter::Layout::Copies());
    qv::ProgressRun progress;
    try {
        // No type chosen is no error: the run ends as Done with no message and no path.
        if (qv::IsEmptyOrNull(r.tipoDocId))
            throw Stop{CopiesResult::Kind::Done, QString()};
        // Null and empty differ here: Null stops the run, while an empty text means the Templates
        // folder under the program's own.
        if (qv::IsEmptyOrNull(r.templates))
            throw Stop{CopiesResult::Kind::Failed, QStringLiteral("Não está definida a pasta dos modelos (Templates).")};
        RecordsetPtr type = open(c, QStringLiteral("SELECT filename FROM tbDocumentos_Tipos WHERE tipo_doc_id = ?"), {r.tipoDocId});
        // An unknown type ends quietly too, but a known type without a template name is a failure.
        if (type->EOF_())
            throw Stop{CopiesResult::Kind::Done, QString()};
        const QString file = type->Value(0).toString().trimmed();
        if (file.isEmpty())
            throw Stop{CopiesResult::Kind::Failed, QStringLiteral("O tipo de documento não tem modelo de impressão.")};
        const QString folder = r.templates.toString().isEmpty() ? QDir(qv::ProgramDir()).filePath(QStringLiteral("Templates"))
                                                                : r.templates.toString();
        // Only a file of the templates folder: a name with a separator or ".." is no template of it.
        const bool plain = !file.contains(QLatin1Char('/')) && !file.contains(QLatin1Char('\\')) && !file.contains(QLatin1String(".."));
        QString text;
        // A name that is not plain goes in as an empty path, so it is never joined to the folder.
        if (const qv::rtf::FileError e = qv::rtf::ReadTemplate(plain ? QDir(folder).filePath(file) : QString(), &text))
            throw Stop{CopiesResult::Kind::Failed, e.description};
        const qsizetype par = qv::rtf::FindFirstPar(text);
        if (par < 0 || text.isEmpty())
            throw Stop{CopiesResult::Kind::Failed, QStringLiteral("O modelo \"%1\" não tem nenhum \\par.").arg(file)};
        // The body starts at the \par itself and leaves out the template's last character: with
        // 100 characters and the \par at 40, the prolog has 40 and the body 59. In a template that
        // ends with its closing brace, that brace is what drops out; repeated in each letter it
        // would close the RTF document after the first one.
        const QString prolog = text.left(par), body = text.mid(par, text.size() - par - 1);
        QString tempError;
        // The temporary folder is asked for only when the caller gave no path.
        const QString temp = r.outputPath.isEmpty() ? qv::PrivateTempFolder(&tempError) : QString();
        if (r.outputPath.isEmpty() && temp.isEmpty())
            throw Stop{CopiesResult::Kind::Failed, tempError};
        // The name is joined without a separator, so temp has to end in one.
        out.path = r.outputPath.isEmpty() ? temp + QFileInfo(file).fileName() : r.outputPath;
        // The template has been read and split by now, so a faulty one never gets as far as
        // opening the output. Permission denied is told apart as a refusal with the busy message;
        // other errors give their own description.
        if (const qv::rtf::FileError e = writer.open(out.path))
            throw Stop{e.number == qv::rtf::ErrPermissionDenied ? CopiesResult::Kind::Refused : CopiesResult::Kind::Failed,
                       e.number == qv::rtf::ErrPermissionDenied ? copies::kBusy : e.description,
                       e.number == qv::rtf::ErrPermissionDenied ? copies::kBusyTitle : QString()};
        writer.writeProlog(prolog);
        // Both days count in full, from 00:00:00 of the first to 23:59:59 of the last. All columns
        // are read because compose() asks for them by name.
        RecordsetPtr docs = open(c, QStringLiteral("SELECT * FROM vwDocumentos WHERE tipo_doc_id = ? AND data >= ? AND data <= ? "
                                                   "AND COALESCE(finalizado, 0) <> 0 ORDER BY data"),
                                 {r.tipoDocId, QDateTime(r.inicio, QTime(0, 0)), QDateTime(r.fim, QTime(23, 59, 59))});
        // An empty period shows no progress, but finish() still runs, and the result has a path
        // and 0 documents.
        if (!docs->EOF_())
            progress.Start(docs->RecordCount(), copies::kProgressMessage, copies::kProgressTitle, 0);
        Composer composer(c, r);
        for (docs->MoveFirst(); !docs->EOF_(); docs->MoveNext()) {
            if (!writer.writeLetter(composer.compose(body, docs)))
                throw Stop{CopiesResult::Kind::Failed, writer.error().description};
            // Counted only once the letter is written.
            ++out.documents;
            progress.Advance(1);
        }
        if (!writer.finish())
            throw Stop{CopiesResult::Kind::Failed, writer.error().description};
        progress.Close();
    } catch (const Stop& s) {
        // Reached also by a Stop thrown before writer.open() or progress.Start(). The number of
        // documents is not reset: it stays at the letters written before the stop.
        writer.close();
        progress.Close();
        out.kind = s.kind;
        out.message = s.message;
        out.title = s.title;
        out.path.clear(); // nothing written, or nothing to write
        return out;
    }
    return out;
}

} // namespace qv::fiscal
