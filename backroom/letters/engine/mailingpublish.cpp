/*
 * Turns a stored batch into one RTF document of letters. Abrir_Lote checks the permission,
 * refreshes the recipients through RenewAddresses, reads the rows in letter order and prepares
 * templates and owner data; then LetterMerge::merge makes one letter at a time for the document
 * writer. They share the row cursor: merge starts on a letter's first row and leaves it on the
 * next letter's, which is what ends the loop. The table kRowFields decides which tokens a mailing
 * type fills and from which column. Errors go through failure, which turns a missing template or a
 * locked document into a refusal and reports the rest.
 */
#include "mailingpublish.h"
#include "safefile.h"
#include "documentwriter.h"
#include "faultlog.h"
#include "letterfields.h"
#include "letterrun.h"
#include "lettertemplates.h"
#include "mailingbatch.h"
#include "modcheckpermissions.h"
#include "moddata.h"
#include "modregistry.h"
#include "progressrun.h"
#include "prompter.h"
#include "qvvariant.h"
#include "rtfmerge.h"
#include "rtftemplate.h"
#include "stringrtf.h"
#include "values.h"
#include "vbruntime.h"

#include <QDir>
#include <functional>

namespace letters {

namespace {

using qv::rtf::FileError;

const QString kModule = QStringLiteral("frmMaillings");
const QString kProcedure = QStringLiteral("Abrir_Lote");
const QString kMarker = QStringLiteral("<<recibo_no>>");

// One bit per type number, so a field's set of types is tested with a single AND. Type 7 is bit 7,
// value 128; bit 0 is unused.
constexpr unsigned typeBit(int t) { return 1u << t; }
constexpr unsigned kAll = 0x1FFE;                               // 1 .. 12
// Must name the same types as isPayment, which picks the view to join; otherwise a letter would
// ask for columns of the other view.
constexpr unsigned kPayments = typeBit(2) | typeBit(6);
constexpr unsigned kReceipts = kAll & ~kPayments;

bool isPayment(int tipo) { return tipo == 2 || tipo == 6; }

// Text blanks only Null, TextOrBlank also empty text. Risco is formatted as a date like Date, but
// blanks empty text as well. Amount goes through MailingAmount.
enum class Kind { Text, TextOrBlank, Date, Amount, Risco };

// One token may take its value from different columns: "<<doc_no>>" reads doc_no for types 2 and
// 6, pp_num for 8 and 9, and p_directo_num for 11 and 12. Keep the masks of entries with the same
// token apart.
struct RowField {
    const char* token;
    const char* column;
    unsigned types;
    Kind kind;
};

// In the order each copy of the row is filled; a token listed twice never applies twice to one type.
const RowField kRowFields[] = {
    {"<<recibo_no>>", "recibo_no", kAll, Kind::TextOrBlank},
    {"<<tipo>>", "tipo", kAll, Kind::TextOrBlank},
    {"<<apolice_no>>", "apolice_no", kAll, Kind::TextOrBlank},
    {"<<ramo>>", "ramo", kReceipts, Kind::TextOrBlank},
    {"<<seguradora>>", "seguradora", kAll, Kind::TextOrBlank},
    {"<<data_vencimento>>", "data_vencimento", kReceipts, Kind::Date},
    {"<<data_resolucao>>", "data_resolucao", kReceipts, Kind::Date},
    {"<<risco>>", "risco", kAll, Kind::Risco},
    {"<<data_pag>>", "data_pag", kPayments, Kind::Date},
    {"<<pago>>", "pago", kPayments, Kind::Amount},
    {"<<modo_pagamento>>", "modo_pagamento", kPayments, Kind::TextOrBlank},
    {"<<divida>>", "divida", kPayments, Kind::Amount},
    {"<<data_p>>", "data", kPayments, Kind::Date},
    {"<<doc_no>>", "doc_no", kPayments, Kind::Text},
    {"<<cliente>>", "cliente", kAll, Kind::Text},
    {"<<motivo>>", "motivo", kReceipts, Kind::Text},
    {"<<motivo_devolucao>>", "motivo_devolucao", typeBit(7), Kind::Text},
    {"<<modo_pagamento>>", "pp_modo_pagamento_descrit", typeBit(8) | typeBit(9) | typeBit(11) | typeBit(12), Kind::Text},
    {"<<data_pagamento>>", "pp_data_inicio", typeBit(8) | typeBit(9), Kind::Text},
    {"<<data_pagamento>>", "p_directo_data", typeBit(11) | typeBit(12), Kind::Text},
    {"<<doc_no>>", "pp_num", typeBit(8) | typeBit(9), Kind::Text},
    {"<<doc_no>>", "p_directo_num", typeBit(11) | typeBit(12), Kind::Text},
    {"<<p_directo_data>>", "p_directo_data", typeBit(10), Kind::Date},
};

// What a letter without a table row loses, in this order.
const char* const kBlanked[] = {"<<recibo_no>>", "<<tipo>>", "<<risco>>", "<<apolice_no>>", "<<ramo>>", "<<seguradora>>",
                                "<<data_vencimento>>", "<<data_resolucao>>", "<<data>>", "<<pago>>", "<<doc_no>>",
                                "<<modo_pagamento>>", "<<premio_total>>", "<<divida>>", "<<p_directo_data>>", "<<motivo>>",
                                "<<motivo_devolucao>>", "<<cliente>>"};

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

QString fieldValue(const QVariant& v, Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return isNull(v) ? BlankValue : qv::rtf::StringRTF(qv::Format(v));
    case Kind::TextOrBlank:
        return isNull(v) || v.toString().isEmpty() ? BlankValue : qv::rtf::StringRTF(qv::Format(v));
    case Kind::Date:
        return isNull(v) ? BlankValue : qv::Format(v, QStringLiteral("dd-mm-yyyy"));
    case Kind::Risco:
        return isNull(v) || v.toString().isEmpty() ? BlankValue : qv::Format(v, QStringLiteral("dd-mm-yyyy"));
    case Kind::Amount:
        return isNull(v) ? BlankValue : MailingAmount(v);
    }
    return BlankValue;
}

// An empty result keeps a missing amount apart from zero: rowAmount prints it blank and adds
// nothing, while choiceShare counts it as 0.
std::optional<qv::Currency> money(const QVariant& v)
{
    return isNull(v) ? std::nullopt : qv::Currency::fromVariant(v);
}

qint64 whole(const QVariant& v) { return isNull(v) ? 0 : v.toLongLong(); }

/** A row's share of the total that picks the body. */
qv::Currency choiceShare(int batchType, const qv::db::Recordset& row)
{
    // This sum only chooses between the two bodies. The printed total comes from rowAmount and may
    // differ: type 6 weighs valor here and prints the sum of divida.
    const auto value = [&row](const char* column) { return money(row.Value(QLatin1String(column))).value_or(qv::Currency()); };
    if (batchType == 2)
        return value("pago").rounded(2);
    if (batchType == 6)
        return value("valor");
    // For the other batch types the tipo_id read from the row sets the sign. A row of 1 with
    // total_divida 100 and a row of 3 with premio_total 130 make -30, which picks the negative
    // body if the type has one.
    switch (whole(row.Value(QStringLiteral("tipo_id")))) {
    case 1:
    case 9: return value("total_divida");
    case 3:
    case 5: return -value("premio_total");
    default: return {};
    }
}

using Fields = QList<qv::rtf::MergeField>;

/** The row amount of one copy: its "<<premio_total>>" field and what it adds to the letter total. */
void rowAmount(Fields& copy, int batchType, const qv::db::Recordset& row, qv::Currency* total)
{
    const auto column = [&row](const char* name) { return row.Value(QLatin1String(name)); };
    const auto add = [total](const QVariant& v, bool negate) {
        if (const auto m = money(v))
            *total += negate ? -*m : *m;
    };
    // Types 2 and 6 add to the total without a "<<premio_total>>" field, since their row amounts
    // are already filled as "<<pago>>" and "<<divida>>" from kRowFields.
    if (batchType == 2) {
        add(column("pago"), false);
    } else if (batchType == 6) {
        add(column("divida"), false);
    } else if (batchType != 1 && batchType != 3) {
        copy.append({QStringLiteral("<<premio_total>>"), fieldValue(column("premio_total"), Kind::Amount)});
        add(column("premio_total"), false);
    } else {
        // In batches of type 1 or 3 the row's tipo_id picks the column. A value other than 1, 9, 3
        // or 5 appends no field and leaves the total as it is.
        const qint64 own = whole(column("tipo_id"));
        if (own == 1 || own == 9) {
            copy.append({QStringLiteral("<<premio_total>>"), fieldValue(column("total_divida"), Kind::Amount)});
            add(column("total_divida"), false);
        } else if (own == 3 || own == 5) {
            // The amount is turned round both in print and in the sum: a premio_total of 50 shows
            // as minus 50 and takes 50 off the letter's total.
            const auto m = money(column("premio_total"));
            copy.append({QStringLiteral("<<premio_total>>"), m ? MailingAmount(QVariant::fromValue(-*m)) : BlankValue});
            add(column("premio_total"), true);
        }
    }
}

QString totalToken(int batchType)
{
    // The token has to match the column rowAmount adds up: pago for type 2, divida for type 6, the
    // premium amounts otherwise.
    return batchType == 2 ? QStringLiteral("<<sum_pago>>")
         : batchType == 6 ? QStringLiteral("<<sum_divida>>")
                          : QStringLiteral("<<sum_premio_total>>");
}

/** The addressee's fields of one letter; no row leaves them as typed. */
bool letterFields(Fields& letter, qv::db::Connection& c, const QVariant& maillingId, const QString& date, QString* error)
{
    // Left joins keep the detail row when the contact, title or address is missing; those fields
    // then come out as BlankValue. Gender 2 has a fixed form of address, gender 1 falls back to
    // one when no title text is found, and the rest take the title's text.
    const auto rs = c.OpenRecordset(
        QStringLiteral("SELECT c.nome_union, c.no_contribuinte, m.morada, m.cpostal_id, m.cpostal, m.localidade_descrit, "
                       "p.codigo, p.localidade, d.mailling_no, "
                       "CASE WHEN c.genero_id = 2 THEN 'Exmos Senhores' "
                       "WHEN c.genero_id = 1 AND t.mailling IS NULL THEN 'Exmo(a) Senhor(a)' ELSE t.mailling END AS titulo_mailling "
                       "FROM tbMailling_Details d LEFT JOIN tbContactos c ON c.contacto_id = d.contacto_id "
                       "LEFT JOIN tbContactos_Singulares s ON s.contacto_id = d.contacto_id "
                       "LEFT JOIN tbTitulos t ON t.descrit = s.titulo "
                       "LEFT JOIN tbContactos_Moradas m ON m.morada_id = d.morada_id "
                       "LEFT JOIN tbContactos_Moradas_Cpostais p ON p.cpostal_id = m.cpostal_id WHERE d.mailling_id = ?"),
        {maillingId});
    if (!rs) {
        *error = c.LastErrorText();
        return false;
    }
    if (rs->EOF_())
        return true;
    const auto v = [&rs](const char* column) { return rs->Value(QLatin1String(column)); };
    // An address with a cpostal_id takes code and locality from the postcode table, one without it
    // from the text stored with the address.
    const bool catalogue = !isNull(v("cpostal_id"));
    const QPair<const char*, QVariant> fields[] = {
        {"<<nome>>", v("nome_union")},
        {"<<morada>>", v("morada")},
        {"<<codigo>>", catalogue ? v("codigo") : v("cpostal")},
        {"<<localidade>>", catalogue ? v("localidade") : v("localidade_descrit")},
        {"<<contribuinte_no>>", v("no_contribuinte")},
        {"<<data>>", date},
        {"<<mailling_no>>", v("mailling_no")},
        {"<<titulo_mailling>>", v("titulo_mailling")},
    };
    for (const auto& [token, value] : fields)
        letter.append({QString::fromLatin1(token), fieldValue(value, Kind::Text)});
    return true;
}

QString serverDateText(qv::db::Connection& c)
{
    // The date comes from GetServerDate, not from the local clock. When merge has no fixedDate
    // this runs again for each letter that has a contact.
    const QVariant now = modCode::GetServerDate(c);
    return qv::Format(now, QStringLiteral("dd mmmm")) + u' ' + qv::Format(now, QStringLiteral("yyyy"));
}

PublishResult refused(const QString& text, int icon, const QString& title)
{
    // The box is shown here and the same text goes into the result, so a caller that receives
    // Refused need not show it again.
    qv::MsgBox(text, icon, title);
    PublishResult r;
    r.kind = qv::Outcome::Kind::Refused;
    r.message = text;
    r.style = icon;
    r.title = title;
    return r;
}

/** The one failure path: the progress window closes, then the message or the report. */
PublishResult failure(qv::ProgressRun* progress, const FileError& e)
{
    if (progress)
        progress->Close();
    const QString title = QStringLiteral("Maillings");
    // These two file errors get a fixed message and end as Refused, with no entry in the report.
    // Anything else becomes Failed and is reported under Abrir_Lote.
    if (e.number == qv::rtf::ErrFileNotFound)
        return refused(QStringLiteral("Não é possivel abrir o lote pretendido porque não foi possível encontrar o ficheiro de template "
                                      "especificado."),
                       qv::Mb::Information, title);
    if (e.number == qv::rtf::ErrPermissionDenied)
        return refused(QStringLiteral("Não é possivel abrir o lote de cartas pretendido porque este já se encontra aberto."),
                       qv::Mb::Information, title);
    PublishResult r;
    r.kind = qv::Outcome::Kind::Failed;
    r.message = e.description.isEmpty() ? QStringLiteral("Erro na base de dados.") : e.description;
    qv::ReportErrorText(kModule, kProcedure, r.message);
    return r;
}

PublishResult failure(qv::ProgressRun* progress, const QString& description)
{
    // A database error has no file error number; -1 stands in its place, so the text goes on to
    // the report.
    return failure(progress, FileError{-1, description});
}

/** Reads a template named by the type from the Templates folder; a name that is not a plain file name
 *  counts as missing. */
FileError readTemplate(const QString& folder, const QString& name, qv::rtf::TemplateParts* parts)
{
    if (!IsPlainFileName(name))
        return {qv::rtf::ErrFileNotFound, QString()};
    QString text;
    // A FileError tests true when it holds an error, so this form returns early only on failure.
    if (FileError e = qv::rtf::ReadTemplate(folder + u'/' + name, &text))
        return e;
    if (!qv::rtf::SplitTemplate(text, parts))
        return {qv::rtf::ErrInvalidArgument, QStringLiteral("O modelo %1 não tem nenhum parágrafo (\\par).").arg(name)};
    return {};
}

QString letterRowsStatement(int tipo, bool oneLetter)
{
    const QString detail = QStringLiteral("SELECT d.mailling_id, d.lote_id, d.tipo_id, d.related_id, d.mailling_no, d.contacto_id, d.morada_id, ");
    // The views are joined on the batch as well as the notice, so a notice that is in several
    // batches brings only this batch's row. The left join keeps details the view does not return;
    // their fields are blank.
    QString sql = isPayment(tipo)
        ? detail + QStringLiteral("v.* FROM tbMailling_Details d LEFT JOIN vwClientes_Pagamentos_Mailling v "
                                  "ON v.p_pagamento_id = d.related_id AND v.lote_id = d.lote_id")
        : detail + QStringLiteral("v.*, r.descrit AS ramo, mp.descrit AS pp_modo_pagamento_descrit FROM tbMailling_Details d "
                                  "LEFT JOIN vwClientes_Recibos_Mailling v ON v.recibo_id = d.related_id AND v.lote_id = d.lote_id "
                                  "LEFT JOIN tbRamos r ON r.ramo_descrit_id = v.ramo_descrit_id "
                                  "LEFT JOIN tbModos_Pagamento mp ON mp.modo_pagamento_id = v.pp_modo_pag");
    sql += QStringLiteral(" WHERE d.lote_id = ?");
    // Adds a second placeholder, so the caller must append the letter number after the batch id.
    if (oneLetter)
        sql += QStringLiteral(" AND d.mailling_no = ?");
    // merge takes neighbouring rows with the same mailling_no as one letter, so this order is
    // required; related_id settles the order of rows inside the letter.
    return sql + QStringLiteral(" ORDER BY d.mailling_no, d.related_id");
}

} // namespace

QString MailingAmount(const QVariant& value)
{
    // The part after the semicolon is for negative values and writes its own minus sign after the
    // euro sign.
    return qv::Format(value, QStringLiteral("€ #,##0.00;€ - #,##0.00"));
}

bool RenewAddresses(qv::db::Connection& c, qint64 loteId, bool renewAddress, QString* error)
{
    // source_id is the contact stored in the detail row and target_id the same id as found in
    // tbContactos. A source without a target therefore means that the contact no longer exists;
    // target_morada_id tells the same of the address.
    const auto rs = c.OpenRecordset(QStringLiteral("SELECT d.mailling_id, d.tipo_id, d.related_id, d.contacto_id AS source_id, d.morada_id, "
                                                   "c.contacto_id AS target_id, m.morada_id AS target_morada_id FROM tbMailling_Details d "
                                                   "LEFT JOIN tbContactos c ON c.contacto_id = d.contacto_id "
                                                   "LEFT JOIN tbContactos_Moradas m ON m.morada_id = d.morada_id WHERE d.lote_id = ?"),
                                    {loteId});
    if (!rs) {
        *error = c.LastErrorText();
        return false;
    }
    bool ok = true;
    for (rs->MoveFirst(); ok && !rs->EOF_(); rs->MoveNext()) {
        const int tipo = int(whole(rs->Value(QStringLiteral("tipo_id"))));
        const QString notice = isPayment(tipo)
            ? QStringLiteral("SELECT apolice_id, contacto_id FROM vwClientes_Pagamentos WHERE p_pagamento_id = ?")
            : QStringLiteral("SELECT apolice_id, contacto_id FROM vwClientes_Recibos WHERE recibo_id = ?");
        const auto n = c.OpenRecordset(notice, {rs->Value(QStringLiteral("related_id"))});
        if (!n)
            break;
        // A notice or policy that is not found counts as zeros or Null from here on, so the choice
        // below needs no separate branch for it.
        const qint64 apolice = n->EOF_() ? 0 : whole(n->Value(0)); // Null counts as 0
        const qint64 noticeContact = n->EOF_() ? 0 : whole(n->Value(1));
        const auto p = c.OpenRecordset(QStringLiteral("SELECT envio_contacto_id, envio_morada_id, seguradora_id FROM tbClientes_Apolices "
                                                      "WHERE apolice_id = ?"),
                                       {apolice});
        if (!p)
            break;
        const QVariant envioContact = p->EOF_() ? QVariant() : p->Value(0);
        const qint64 envioMorada = p->EOF_() ? 0 : whole(p->Value(1));
        const qint64 source = whole(rs->Value(QStringLiteral("source_id")));

        qint64 contact = 0, morada = 0;
        bool lookUp = true; // the contact's default, else any address
        // The first case that fits wins: the insurer for type 7, the notice's contact when none is
        // stored, the policy's mailing contact on renewal, and otherwise the stored contact.
        if (tipo == 7) {
            contact = p->EOF_() ? 0 : whole(p->Value(2));
        } else if (source == 0) {
            contact = noticeContact;
        } else if (renewAddress) {
            // With mailing contact 12 and address 30 the row gets 12 and 30 without a lookup. With
            // no mailing contact and no mailing address it keeps the stored contact and takes that
            // contact's default address.
            contact = whole(envioContact) != 0 ? whole(envioContact) : source;
            if (!isNull(envioContact) && envioMorada != 0) {
                morada = envioMorada;
                lookUp = false;
            }
        } else if (isNull(rs->Value(QStringLiteral("target_id")))) {
            // The contact is gone, so its id stays as stored and the address is emptied, since
            // morada is still 0 and no lookup follows.
            contact = source;
            lookUp = false;
        } else {
            contact = source;
            // An address that still exists is kept even if it is not the default; only a missing
            // one is looked up again.
            if (!isNull(rs->Value(QStringLiteral("target_morada_id")))) {
                morada = whole(rs->Value(QStringLiteral("morada_id")));
                lookUp = false;
            }
        }
        if (lookUp && contact != 0)
            morada = AddressOf(c, contact, &ok);
        // 0 means none inside this function and is written back as Null.
        const auto orNull = [](qint64 v) { return v == 0 ? QVariant() : QVariant(v); };
        if (ok && c.Execute(QStringLiteral("UPDATE tbMailling_Details SET contacto_id = ?, morada_id = ? WHERE mailling_id = ?"),
                            {orNull(contact), orNull(morada), rs->Value(QStringLiteral("mailling_id"))})
                      < 0)
            ok = false;
    }
    // Both tests are needed. A break after a failed query leaves the cursor before the end, while
    // a failed lookup or update clears ok and still moves on, perhaps past the last row.
    if (!ok || !rs->EOF_()) {
        *error = c.LastErrorText();
        return false;
    }
    return true;
}

// Makes one letter from the rows at the cursor. On true, *rowsUsed rows have been consumed,
// advance has run once for each, and the cursor is on the next letter, also when there is no
// contact and *letter is empty. On false the cursor has not moved on and *letter is unfinished.
bool LetterMerge::merge(qv::db::Connection& c, qv::db::Recordset& rows, QString* letter, int* rowsUsed, bool* hasContact,
                        const std::function<void()>& advance, QString* error) const
{
    // The letter's rows and the total that picks its body.
    const int first = rows.AbsolutePosition();
    const qint64 number = whole(rows.Value(QStringLiteral("mailling_no")));
    int n = 0;
    qv::Currency choice;
    // The body runs before the test, so at least one row is used and the caller's loop always gets
    // ahead. Rows numbered 41, 41, 42 make letters of 2 and 1 rows when grouped, and three letters
    // of one row when not.
    do {
        ++n;
        choice += choiceShare(batchType, rows);
        rows.MoveNext();
    } while (grouped && !rows.EOF_() && whole(rows.Value(QStringLiteral("mailling_no"))) == number);
    *rowsUsed = n;
    // Counting has moved the cursor past the letter, so it goes back for the contact and the
    // fields.
    rows.SetAbsolutePosition(first);
    *hasContact = whole(rows.Value(QStringLiteral("contacto_id"))) != 0;
    const auto done = [&] {
        rows.Move(n);
        for (int i = 0; i < n; ++i)
            advance();
    };
    if (!*hasContact) {
        letter->clear();
        done();
        return true;
    }
    // The whole letter is one merge: each step places marks, so no value is searched by a later step.
    const bool negative = !negativeBody.isEmpty() && choice < qv::Currency();
    *letter = negative ? negativeBody : body;
    // HoldFields puts marks in the text in place of the values and Release swaps them back at the
    // end. A client name that contains "<<pago>>" would otherwise be filled in by the row step.
    qv::rtf::PlacedValues held;
    Fields header = negative ? Fields() : ownerFields; // the negative body never had the owner's fields
    if (!letterFields(header, c, rows.Value(QStringLiteral("mailling_id")), fixedDate.isEmpty() ? serverDateText(c) : fixedDate,
                      error))
        return false;
    *letter = qv::rtf::ReplaceFields(*letter, held.HoldFields(header));

    qv::Currency total;
    const int tables = qv::rtf::FillRepeatingRows(*letter, kMarker, n, [&](int, int record, QString copy) {
        // A template may hold several tables with the marker, and each is filled with all n rows.
        // Starting again at record 0 keeps the total to one pass: rows of 100 and 50 in two tables
        // give 150, not 300.
        if (record == 0)
            total = qv::Currency();
        // The position is set from the record number, because the same rows are read again for
        // each table.
        rows.SetAbsolutePosition(first + record);
        Fields row;
        for (const RowField& f : kRowFields)
            if (f.types & typeBit(batchType))
                row.append({QString::fromLatin1(f.token), fieldValue(rows.Value(QLatin1String(f.column)), f.kind)});
        rowAmount(row, batchType, rows, &total);
        // A template whose row holds the marker only through a field of another type keeps no marker.
        row.append({kMarker, BlankValue});
        return qv::rtf::ReplaceFields(copy, held.HoldFields(row));
    });
    Fields tail;
    // Without a table no row was there to supply these tokens, so they are blanked and do not show
    // in the letter. The total then stays at zero.
    if (tables == 0)
        for (const char* token : kBlanked)
            tail.append({QString::fromLatin1(token), BlankValue});
    // Comes after the tables, because the total is added up while their rows are being filled.
    tail.append({totalToken(batchType), MailingAmount(QVariant::fromValue(total))});
    *letter = held.Release(qv::rtf::ReplaceFields(*letter, held.HoldFields(tail)));
    // Filling the tables has moved the cursor, and done counts its n rows from the letter's first
    // one.
    rows.SetAbsolutePosition(first);
    done();
    return true;
}

PublishResult Abrir_Lote(qv::db::Connection& c, const PublishRequest& r)
{
    if (!modCheckPermissions::CheckSecurityPolicy(c, r.user, QStringLiteral("#0004")))
        return refused(QStringLiteral("Não tem permissões para abrir lotes de mailings, contacte o administrador do sistema para que este "
                                      "lhe estabeleça as permissões necessárias."),
                       qv::Mb::Critical | 4096, QStringLiteral("Sistema de Segurança"));
    QString error;
    // Runs before the rows are read, so the letters use the renewed contacts and addresses. It
    // covers the whole batch even when a single letter is asked for.
    if (!RenewAddresses(c, r.loteId, r.renewAddress, &error))
        return failure(nullptr, error);

    const auto type = c.OpenRecordset(QStringLiteral("SELECT d.tipo_id, t.doc, t.doc_negativo FROM tbMailling_Details d "
                                                     "LEFT JOIN tbMailling_Tipos t ON t.tipo_id = d.tipo_id WHERE d.lote_id = ?"),
                                      {r.loteId});
    if (!type)
        return failure(nullptr, c.LastErrorText());
    if (type->EOF_())
        return refused(QStringLiteral("Não foi possível abrir o lote especificado."), qv::Mb::Information, QString());
    // The first detail row speaks for the whole batch: its type picks the templates, the view and
    // the fields.
    const int tipo = int(whole(type->Value(0)));
    const QString doc = type->Value(1).toString();
    const QString docNegativo = type->Value(2).toString();
    // Keeps typeBit and the masks in kRowFields within the types they cover. A Null type arrives
    // as 0 and stops here too.
    if (tipo < 1 || tipo > 12)
        return failure(nullptr, QStringLiteral("O tipo de mailling %1 não tem cartas.").arg(tipo));

    QVariantList params{r.loteId};
    // relatedId is a mailling_id, and 0 asks for the whole batch. The id is turned into its letter
    // number, so every notice of that letter is read, not just the one named.
    if (r.relatedId != 0) {
        bool ok = true;
        params << whole(c.Scalar(QStringLiteral("SELECT mailling_no FROM tbMailling_Details WHERE mailling_id = ?"), {r.relatedId}, &ok));
        if (!ok)
            return failure(nullptr, c.LastErrorText());
    }
    const auto rows = c.OpenRecordset(letterRowsStatement(tipo, r.relatedId != 0), params);
    if (!rows)
        return failure(nullptr, c.LastErrorText());
    if (rows->RecordCount() == 0)
        return refused(QStringLiteral("O lote que pretende abrir está vazio."), qv::Mb::Information, QString());

    qv::ProgressRun progress;
    if (progress.error())
        return failure(nullptr, progress.error().description);
    progress.Start(rows->RecordCount(), QStringLiteral("Publicando as cartas ..."), QStringLiteral("Maillings"), 0);

    const QVariant folderValue = modRegistry::ObterValorString(SettingsKey(),
                                                               QStringLiteral("Templates"), qv::Null());
    const QString folder = qv::TextOrEmpty(folderValue);
    if (folder.isEmpty()) {
        qv::MsgBox(QStringLiteral("Erro nas definições do Registry, não está definida a string de Templates."), qv::Mb::Information,
                   QString());
        // After the message about the setting, failure closes the progress window and shows the
        // missing-template refusal as well.
        return failure(&progress, FileError{qv::rtf::ErrFileNotFound, QString()}); // never the file-system root
    }
    const QString reports = ReportsFolder();
    qv::MakeFolder(reports, qv::PrivateDirMode);

    // Everything that can refuse the document comes before the output is opened.
    qv::rtf::TemplateParts parts, negative;
    if (FileError e = readTemplate(folder, doc, &parts))
        return failure(&progress, e);
    if (!docNegativo.isEmpty())
        if (FileError e = readTemplate(folder, docNegativo, &negative))
            return failure(&progress, e);
    const OwnerRow owner = ReadOwner(c);
    if (owner.state == OwnerRow::Failed)
        return failure(&progress, owner.error);
    if (owner.state == OwnerRow::NoTaxNumber || owner.state == OwnerRow::NoName) {
        // refused knows nothing of the progress window, so it is closed here before the message
        // appears.
        progress.Close();
        return refused(OwnerRefusalMessage(owner.state), qv::Mb::Information, QString());
    }

    // The document takes the template's file name, which readTemplate has already accepted as a
    // plain one. Batches of the same type therefore write to the same path, and a permission error
    // on opening it is shown as a batch that is already open.
    const QString document = reports + u'/' + doc;
    qv::rtf::DocumentWriter writer(qv::rtf::DocumentWriter::Layout::Mailing());
    if (FileError e = writer.open(document))
        return failure(&progress, e);
    // The document has one prolog, taken from the standard template; letters made from the
    // negative body are written under it too.
    writer.writeProlog(parts.prolog);

    LetterMerge merge;
    merge.ownerFields = OwnerFields(owner);
    merge.batchType = tipo;
    merge.grouped = r.grouped;
    merge.body = parts.body;
    // Left empty when the type has no negative template; merge then uses the standard body
    // whatever the sign of the sum.
    merge.negativeBody = docNegativo.isEmpty() ? QString() : negative.body;
    PublishResult result;
    QString letter;
    rows->MoveFirst();
    while (!rows->EOF_()) {
        int used = 0;
        bool hasContact = true;
        if (!merge.merge(c, *rows, &letter, &used, &hasContact, [&progress] { progress.Advance(1); }, &error))
            return failure(&progress, error); // the document keeps the letters written so far
        // Counted in notices, not letters: a letter of three rows without a contact adds 3. merge
        // has already stepped past them, so continue goes on to the next letter.
        if (!hasContact) {
            result.withoutAddressee += used;
            continue;
        }
        if (!writer.writeLetter(letter))
            return failure(&progress, writer.error());
    }
    // The document is opened for the user and returned in the result only once finish has
    // succeeded.
    if (!writer.finish())
        return failure(&progress, writer.error());
    progress.Close();
    if (result.withoutAddressee > 0)
        qv::MsgBox(QStringLiteral("%1 aviso(s) do lote não tinham destinatário e ficaram fora das cartas.").arg(result.withoutAddressee),
                   qv::Mb::Information, QStringLiteral("Maillings"));
    if (r.openOnFinish)
        qv::OpenDocument(document, QStringLiteral("Maillings"));
    result.document = document;
    // Counts what the writer took, so letters left out for want of an addressee are not in it.
    result.letters = writer.letters();
    return result;
}

} // namespace letters
