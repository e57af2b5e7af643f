/*
 * Turns the rows of a recordset into billing documents, one per row, and logs the rows it refuses.
 * Run checks the options first, then fills a document template with everything the rows share,
 * opens the logged run and lets line() add contact, address and amount for each row. A row with
 * bad data is logged and skipped, whereas a database error stops the run. RunDocumentImport is the
 * entry point, and DocumentTypesSql supplies the query for listing document types.
 */
#include "documentimport.h"
#include "billingdocument.h"
#include "importcells.h"
#include "loggedrun.h"
#include "qvvariant.h"

namespace qv::dues {

using namespace documentimport;
using qv::db::Connection;

namespace {

/** The condition of the imported documents: one with no_dias 0, else the lowest, else 0. */
bool importCondition(Connection& c, int* cond, QString* error)
{
    bool ok = false;
    QVariant v = c.Scalar(QStringLiteral("SELECT cond_pag_id FROM tbCondicoes_Pagamento WHERE no_dias = 0"), {}, &ok);
    // Falls back only when no row was found, so a condition whose id is 0 is accepted here, unlike
    // in DefaultCondition.
    if (ok && qv::IsEmptyOrNull(v))
        v = c.Scalar(QStringLiteral("SELECT MIN(cond_pag_id) FROM tbCondicoes_Pagamento"), {}, &ok);
    if (!ok) {
        *error = LastError(c);
        return false;
    }
    *cond = qv::IsEmptyOrNull(v) ? 0 : v.toInt();
    return true;
}

/** The warehouse of the setting: Null is 1; 0 or text is refused. */
bool warehouse(const QVariant& setting, int* armazem, QString* message)
{
    if (qv::IsEmptyOrNull(setting)) {
        *armazem = 1;
        return true;
    }
    // The setting may arrive as text: " 3 " gives 3, while "A1" and "0" are refused.
    bool ok = false;
    *armazem = setting.toString().trimmed().toInt(&ok);
    if (!ok || *armazem == 0) {
        *message = QStringLiteral("Não é possivel iniciar a importação. O campo de sistemas ARMAZEM_ID não está definido.");
        return false;
    }
    return true;
}

// One import from start to end. m_doc is reused for every row, so line() must overwrite each field
// that differs between rows. m_o is a reference, so the options have to outlive the run.
class Run : LoggedRun {
public:
    Run(Connection& c, qv::db::Recordset& rs, const DocumentImportOptions& o) : LoggedRun(c, rs, o.transactions), m_o(o) {}
    DocumentImportResult go();

private:
    bool refuseBadInput();
    bool line(int* skipped);
    DocumentImportResult failed(int line, const QString& reason);

    const DocumentImportOptions& m_o;
    DocumentImportResult m_r;
    NewDocument m_doc;
    QString m_error;
};

// Returns true when the import must stop, with kind and message already set. Kind starts as
// Refused and changes to Failed only if the type query itself breaks. It runs before begin(), so a
// refusal opens no logged run.
bool Run::refuseBadInput()
{
    m_r.kind = DocumentImportResult::Kind::Refused;
    if (!warehouse(m_o.armazem, &m_doc.armazem, &m_r.message))
        return true;
    if (qv::IsEmptyOrNull(m_o.tipoDocId)) {
        m_r.message = kNoType;
        return true;
    }
    auto rs = m_c.OpenRecordset(QStringLiteral("SELECT doc_name FROM tbDocumentos_Tipos WHERE tipo_doc_id = ?"),
                                {m_o.tipoDocId.toInt()});
    if (!rs) {
        m_r.kind = DocumentImportResult::Kind::Failed;
        m_r.message = RunFailureText(0, LastError(m_c), true);
        return true;
    }
    if (rs->EOF_()) {
        m_r.message = kNoType;
        return true;
    }
    // The run sets numbered to true for all its documents, so a type without a counter name has to
    // be turned away here.
    if (qv::IsEmptyOrNull(rs->Value(0)) || rs->Value(0).toString().trimmed().isEmpty()) {
        m_r.message = kNoCounterName;
        return true;
    }
    m_doc.tipoDocId = m_o.tipoDocId.toInt();
    return false;
}

// Keeps the created and skipped counts gathered so far in the result; go() passes 0 as the line
// when the failure belongs to no row.
DocumentImportResult Run::failed(int line, const QString& reason)
{
    m_r.kind = DocumentImportResult::Kind::Failed;
    m_r.message = fail(line, reason);
    return m_r;
}

/** One line: a document, or a refused log line with the reason. */
bool Run::line(int* skipped)
{
    // Returns true to go on with the next row, also after a refused one, and false to end the run
    // with the reason in m_error.
    const std::optional<qv::Currency> amount = AmountCell(QStringLiteral("valor_sem_iva"), m_rs);
    const QString socio = TextCell(QStringLiteral("no_socio"), m_rs);
    const QString descrit = socio + QStringLiteral(": ") + TextCell(QStringLiteral("valor_sem_iva"), m_rs);
    QString reason;
    MemberRow member;
    if (!amount || *amount <= qv::Currency()) {
        reason = kNoAmount;
    } else {
        // An empty number skips the query and leaves found false, so it is refused as an unknown
        // member. The amount is tested first, so a row without a usable one costs no lookup.
        if (!socio.isEmpty())
            member = ReadMember(m_c, socio, &m_error);
        if (!m_error.isEmpty())
            return false;
        if (!member.found || qv::IsEmptyOrNull(member.contacto))
            reason = kNoMember;
    }
    // A refusal that cannot be logged ends the run, so no row is passed over without a trace.
    if (!reason.isEmpty()) {
        ++*skipped;
        if (!m_log.Line(qv::imports::ImportKind::Documents, 0, descrit, qv::imports::Outcome::Rejected, reason)) {
            m_error = m_log.error();
            return false;
        }
        return true;
    }
    m_doc.contacto = member.contacto.toLongLong();
    m_doc.fields = member.fields;
    m_doc.amount = *amount;
    const WrittenDocument w = WriteFinalDocument(m_c, m_doc);
    if (!w.done()) {
        m_error = w.message;
        return false;
    }
    ++m_r.created;
    return true;
}

DocumentImportResult Run::go()
{
    if (refuseBadInput())
        return m_r;
    if (!importCondition(m_c, &m_doc.condPag, &m_error))
        return failed(0, m_error);
    m_doc.numbered = true;
    // 1 January 1900 is treated as no date given, just like an invalid value.
    m_doc.data = (m_o.data.isValid() && m_o.data.date() != QDate(1900, 1, 1)) ? QVariant(m_o.data) : qv::Null();
    m_doc.utilizador = qv::Null();
    m_doc.user = m_o.user;
    m_doc.centro = qv::Null();
    // Writes 0 into both discount columns, where the advance documents pass Null.
    m_doc.zeroDiscount = 0;
    m_doc.lineName = kLineName;
    if (!begin(m_o.user, kProgressMessage, kTitle, &m_error))
        return failed(0, m_error);
    m_r.importId = m_importId;
    int at = 0;
    if (!eachLine([this] { return line(&m_r.skipped); }, &at))
        return failed(at, m_error);
    if (!finish(&m_error))
        return failed(0, m_error);
    m_r.kind = DocumentImportResult::Kind::Done;
    return m_r;
}

} // namespace

DocumentImportResult RunDocumentImport(Connection& c, qv::db::Recordset& rs, const DocumentImportOptions& o)
{
    Run run(c, rs, o);
    return run.go();
}

QString DocumentTypesSql(bool creditingOnly)
{
    // The short list keeps types with a positive peso that are not receipts. Of the advance types
    // made in advances.cpp, 10123 with peso 1 is listed and 10124 with -1 is not.
    return creditingOnly ? QStringLiteral("SELECT * FROM tbDocumentos_Tipos WHERE peso > 0 AND is_recibo = 0 ORDER BY descrit")
                         : QStringLiteral("SELECT * FROM tbDocumentos_Tipos ORDER BY descrit");
}

} // namespace qv::dues
