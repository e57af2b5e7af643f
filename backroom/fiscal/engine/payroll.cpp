// The payroll-deduction file and the members listings of the bank-file windows.
#include "bankfiles.h"
#include "fiscalvalues.h"
#include "documentwriter.h"
#include "rtfmerge.h"
#include "rtftemplate.h"
#include "saftwriter.h"
#include "stringrtf.h"
#include <QDir>
#include "safefile.h"
#include "values.h"

namespace qv::fiscal {

namespace {

using qv::db::Connection;
using qv::db::RecordsetPtr;



// Builds a result with no file and no records. A Failed result with an empty message gets a
// general database text, so the user is not shown a blank error; a Refused message is passed on as
// it is.
BankFileResult result(BankFileResult::Kind kind, const QString& message)
{
    BankFileResult r;
    r.kind = kind;
    r.message = kind == BankFileResult::Kind::Failed && message.isEmpty() ? QStringLiteral("Erro na base de dados.") : message;
    return r;
}

/** One member's line: the documents it adds up and their sum. */
struct Member {
    QVariant contacto, noEmpresa, nome, codigo, descrit;
    qv::Currency total;
    // Kept so that ExportPayroll marks exactly the documents summed in total, and unmark can clear
    // the same ones. Both values are needed to address a document.
    QList<std::pair<qint64, int>> documents; ///< documento_main_id, armazem_id
};

/** The documents of the file or a listing, grouped per member in the order of no_empresa. */
std::optional<QList<Member>> members(Connection& c, ListingKind kind, bool file, const PayrollRequest& r)
{
    // The loop below reads these columns by position, 0 for documento_main_id up to 7 for divida,
    // so a change in their order must be made in both places.
    QString sql = QStringLiteral(
        "SELECT d.documento_main_id, d.armazem_id, d.contacto_id, a.no_empresa, c.nome_union, t.codigo_desconto, t.descrit, "
        "d.divida FROM vwDocumentos d LEFT JOIN tbContactos c ON c.contacto_id = d.contacto_id "
        "LEFT JOIN tbAssociados a ON a.contacto_id = d.contacto_id LEFT JOIN tbDocumentos_Tipos t ON t.tipo_doc_id = d.tipo_doc_id "
        "WHERE d.tipo_doc_id = ? AND d.divida <> 0 AND COALESCE(d.anulado, 0) = 0 AND d.data >= ? AND d.data <= ?");
    QVariantList params{r.tipoDocId, r.inicio, r.fim};
    // A check-up does without this condition, because its company filter below already drops
    // documents with no row in tbAssociados: a NULL empresa_id matches no list.
    if (kind != ListingKind::CheckUp)
        sql += QStringLiteral(" AND a.contacto_id IS NOT NULL");
    // An Aeps listing skips this whole block, so it also takes documents that are not finalised or
    // are already blocked, whatever the company or payment mode.
    if (kind != ListingKind::Aeps) {
        // One "?" is added per company, so three give "?, ?, ?", and each value joins params in
        // the same pass to keep both in step. An empty list would leave "IN ()", which is why
        // checks refuses it first.
        sql += QStringLiteral(" AND COALESCE(d.finalizado, 0) <> 0 AND COALESCE(d.bloqueado, 0) = 0 AND a.empresa_id IN (");
        for (qsizetype i = 0; i < r.empresas.size(); ++i) {
            sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
            params << r.empresas[i];
        }
        sql += QLatin1Char(')');
        if (!qv::IsEmptyOrNull(r.modoPagamentoId) && (file || kind == ListingKind::Payroll)) {
            sql += QStringLiteral(" AND a.modo_pagamento_id = ?");
            params << r.modoPagamentoId;
        } else if (!qv::IsEmptyOrNull(r.modoPagamentoId) && kind == ListingKind::CheckUp) {
            // The check-up turns the mode round and lists members who pay in another way. The IS
            // NULL test is needed for members with no mode, since NULL <> ? is not true.
            sql += QStringLiteral(" AND (a.modo_pagamento_id IS NULL OR a.modo_pagamento_id <> ?)");
            params << r.modoPagamentoId;
        }
    }
    // The grouping below compares a row only with the last member added, so a member's rows must
    // be adjacent. Without this order one member could appear on several lines.
    sql += QStringLiteral(" ORDER BY a.no_empresa, d.contacto_id");
    RecordsetPtr rs = c.OpenRecordset(sql, params);
    if (!rs)
        return std::nullopt;
    QList<Member> out;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        // A change of contact or company number starts a new member. Rows of 10.00 and 5.00 for
        // one member and then 7.00 for another give two entries, with totals 15.00 and 7.00.
        if (out.isEmpty() || out.last().contacto != rs->Value(2) || out.last().noEmpresa != rs->Value(3))
            out.append({rs->Value(2), rs->Value(3), rs->Value(4), rs->Value(5), rs->Value(6), {}, {}});
        out.last().total += qv::MoneyOrZero(rs->Value(7));
        out.last().documents.append({rs->Value(0).toLongLong(), rs->Value(1).toInt()});
    }
    return out;
}

// Returns the first reason to refuse the request, or an empty string when it may go on. A missing
// payment mode stops only the file; a listing without one simply gets no condition on the mode.
QString checks(ListingKind kind, bool file, const PayrollRequest& r)
{
    if (file && qv::IsEmptyOrNull(r.modoPagamentoId))
        return bankfiles::kNoMode;
    if (qv::IsEmptyOrNull(r.tipoDocId))
        return bankfiles::kNoType;
    if (kind != ListingKind::Aeps && r.empresas.isEmpty())
        return bankfiles::kNoCompany;
    return QString();
}

/** Undoes marks after the file could not be put in place. */
void unmark(Connection& c, const QList<Member>& list)
{
    // The export's own transaction is already committed by now, so the marks can only be undone in
    // a new one. Setting 0 restores the earlier state, because the export marks only documents
    // that were not blocked before.
    qv::db::Transaction tx(c);
    for (const Member& m : list)
        for (const auto& [id, armazem] : m.documents)
            c.Execute(QStringLiteral("UPDATE tbDocumentos SET bloqueado = 0 WHERE documento_main_id = ? AND armazem_id = ?"),
                      {id, armazem});
    tx.commit();
}

} // namespace

// Works in a fixed order: read the documents, write the file under SafeFile, mark the documents,
// commit the database, then commit the file. A return before the database commit leaves the
// transaction uncommitted, so no document stays marked for a file that was not delivered.
BankFileResult ExportPayroll(Connection& c, const PayrollRequest& r)
{
    const QString check = checks(ListingKind::Payroll, true, r);
    if (!check.isEmpty())
        return result(BankFileResult::Kind::Refused, check);
    qv::db::Transaction tx(c);
    const auto list = members(c, ListingKind::Payroll, true, r);
    if (!list)
        return result(BankFileResult::Kind::Failed, c.LastErrorText());
    if (list->isEmpty())
        return result(BankFileResult::Kind::Refused, bankfiles::kNoRows);
    // The query selects a single document type, so the first member's code serves for the file
    // name and for every line.
    const QString code = list->first().codigo.toString();
    // A type text "Quotas", a start in March 2024 and code 55 give "Quotas_202403_55.txt".
    const QString name = r.tipoText + QLatin1Char('_') + r.inicio.date().toString(QStringLiteral("yyyyMM")) + QLatin1Char('_')
                         + code + QStringLiteral(".txt");
    // The type text goes into the file name, so a slash, which would point to another folder, a
    // NUL character, a leading dot or a blank text is refused before anything is written.
    if (r.tipoText.contains(QLatin1Char('/')) || r.tipoText.contains(QChar(0)) || r.tipoText.trimmed().isEmpty()
        || r.tipoText.startsWith(QLatin1Char('.')))
        return result(BankFileResult::Kind::Failed, QStringLiteral("O nome \"%1\" não pode ser usado num nome de ficheiro.").arg(name));
    QString text;
    const QString start = r.inicio.date().toString(QStringLiteral("yyyyMMdd"));
    // One line per member with no separators: company number, start of the period, discount code
    // and total. A reader depends on the positions, so the widths and the order are part of the
    // format.
    for (const Member& m : *list)
        text += ZeroPadded(qv::TextOrEmpty(m.noEmpresa), 6) + start + code
                + ZeroPadded(Format0Dot00(m.total), 18) + QStringLiteral("\r\n");
    BankFileResult out;
    out.file = QDir(r.folder).filePath(name);
    qv::SafeFile file(out.file);
    const QByteArray bytes = Cp1252(text);
    // A short write counts as a failure too. The file is finished before any document is marked,
    // so a full disk shows up while the database can still be rolled back.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.finish())
        return result(BankFileResult::Kind::Failed, file.errorText());
    // Exactly the documents the lines add up; one already marked by another run stops this one.
    for (const Member& m : *list)
        for (const auto& [id, armazem] : m.documents)
            if (c.Execute(QStringLiteral("UPDATE tbDocumentos SET bloqueado = 1 WHERE documento_main_id = ? AND armazem_id = ? "
                                         "AND COALESCE(bloqueado, 0) = 0"),
                          {id, armazem})
                != 1)
                return result(BankFileResult::Kind::Failed, c.LastErrorText().isEmpty()
                                                          ? QStringLiteral("Um dos documentos foi bloqueado entretanto.")
                                                          : c.LastErrorText());
    // The marks are committed before the file is put in place. In the reverse order, a failed
    // commit would leave a file whose documents are still unmarked and could be exported again.
    if (!tx.commit())
        return result(BankFileResult::Kind::Failed, c.LastErrorText());
    if (!file.commit()) {
        unmark(c, *list);
        return result(BankFileResult::Kind::Failed, file.errorText());
    }
    out.kind = BankFileResult::Kind::Done;
    out.message = bankfiles::kFileDone;
    // Counts members, that is lines in the file, not the documents behind them.
    out.records = int(list->size());
    return out;
}

// Uses the same selection as the export but only reads: no document is marked, so a listing can be
// repeated.
BankFileResult WriteListing(Connection& c, ListingKind kind, const PayrollRequest& r, const QString& templatesFolder)
{
    const QString check = checks(kind, false, r);
    if (!check.isEmpty())
        return result(BankFileResult::Kind::Refused, check);
    const auto list = members(c, kind, false, r);
    if (!list)
        return result(BankFileResult::Kind::Failed, c.LastErrorText());
    if (list->isEmpty())
        return result(BankFileResult::Kind::Refused, bankfiles::kNoRows);
    if (templatesFolder.trimmed().isEmpty())
        return result(BankFileResult::Kind::Refused, bankfiles::kNoTemplates);
    QString text;
    if (const qv::rtf::FileError e = qv::rtf::ReadTemplate(QDir(templatesFolder).filePath(bankfiles::kListingName), &text))
        return result(BankFileResult::Kind::Failed, e.description);
    // An empty or Null value becomes two spaces; other text goes through StringRTF, because raw
    // braces or backslashes would break the document.
    auto rtf = [](const QVariant& v) { return qv::IsEmptyOrNull(v) ? QStringLiteral("  ") : qv::rtf::StringRTF(v.toString()); };
    const QString fmt = QStringLiteral("dd-MM-yyyy");
    text = qv::rtf::ReplaceFields(text, {{QStringLiteral("<<tipo>>"), rtf(r.tipoText), Qt::CaseSensitive},
                                         {QStringLiteral("<<data_inicio>>"), rtf(r.inicio.toString(fmt)), Qt::CaseSensitive},
                                         {QStringLiteral("<<data_fim>>"), rtf(r.fim.toString(fmt)), Qt::CaseSensitive}});
    qv::rtf::RowSet rows;
    rows.markers = {QStringLiteral("<<no_empresa>>"), QStringLiteral("<<nome>>"), QStringLiteral("<<operacao>>")};
    // The values of each record appended below must follow the order of these tokens. <<divida>>
    // is filled in but is not one of the markers.
    rows.tokens = {QStringLiteral("<<no_empresa>>"), QStringLiteral("<<nome>>"), QStringLiteral("<<operacao>>"), QStringLiteral("<<divida>>")};
    rows.cs = Qt::CaseSensitive;
    qv::Currency total;
    for (const Member& m : *list) {
        rows.records.append({rtf(m.noEmpresa), rtf(m.nome), rtf(m.descrit), rtf(FormatGrouped(m.total))});
        total += m.total;
    }
    // Tested before merging: a marker was found but no start of a row for it, so there is nothing
    // to repeat per member.
    const qv::rtf::RowSpan span = qv::rtf::FindRowSet(text, rows);
    if (span.marker >= 0 && span.start < 0)
        return result(BankFileResult::Kind::Failed, QStringLiteral("O modelo \"%1\" não tem a linha de detalhe numa tabela.").arg(bankfiles::kListingName));
    // If no rows are merged the total goes back to zero, so the document does not show a sum for
    // members it does not list.
    if (qv::rtf::MergeRows(text, rows))
        text = qv::rtf::ReplaceString(text, QStringLiteral("<<count>>"), rtf(Format0Dot00(qv::Currency::fromUnits(list->size()))),
                                      Qt::CaseSensitive);
    else
        total = qv::Currency();
    text = qv::rtf::ReplaceString(text, QStringLiteral("<<total_divida>>"), rtf(FormatGrouped(total)), Qt::CaseSensitive);
    // Trailing line ends are removed so that the one added on writing is the only one, however
    // many the template had.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    BankFileResult out;
    out.file = QDir(r.folder).filePath(bankfiles::kListingName);
    QString error;
    if (!qv::WriteFileSafely(out.file, qv::rtf::EncodeDocumentText(text) + "\r\n", qv::PrivateFileMode, &error))
        return result(BankFileResult::Kind::Failed, error);
    out.kind = BankFileResult::Kind::Done;
    out.records = int(list->size());
    return out;
}

} // namespace qv::fiscal
