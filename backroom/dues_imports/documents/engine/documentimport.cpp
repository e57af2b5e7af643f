#include "documentimport.h"
#include "billingdocument.h"
#include "importcells.h"
#include "importlog.h"
#include "progressrun.h"
#include "qvvariant.h"
#include "runfailure.h"

namespace qv::dues {

using namespace documentimport;
using qv::db::Connection;

namespace {

/** The condition of the imported documents: one with no_dias 0, else the lowest, else 0. */
bool importCondition(Connection& c, int* cond, QString* error)
{
    bool ok = false;
    QVariant v = c.Scalar(QStringLiteral("SELECT cond_pag_id FROM tbCondicoes_Pagamento WHERE no_dias = 0"), {}, &ok);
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
    bool ok = false;
    *armazem = setting.toString().trimmed().toInt(&ok);
    if (!ok || *armazem == 0) {
        *message = QStringLiteral("Não é possivel iniciar a importação. O campo de sistemas ARMAZEM_ID não está definido.");
        return false;
    }
    return true;
}

class Run {
public:
    Run(Connection& c, qv::db::Recordset& rs, const DocumentImportOptions& o) : m_c(c), m_rs(rs), m_o(o), m_sql(c), m_log(m_sql) {}
    DocumentImportResult go();

private:
    bool refuseBadInput();
    bool line(int* skipped);
    DocumentImportResult failed(int line, const QString& reason);

    Connection& m_c;
    qv::db::Recordset& m_rs;
    const DocumentImportOptions& m_o;
    qv::imports::ImportSql m_sql;
    qv::imports::ImportLog m_log;
    std::optional<qv::db::Transaction> m_tx;
    qv::ProgressRun m_progress;
    DocumentImportResult m_r;
    NewDocument m_doc;
    QString m_error;
};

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
        m_r.error = RunFailureText(0, LastError(m_c), true);
        return true;
    }
    if (rs->EOF_()) {
        m_r.message = kNoType;
        return true;
    }
    if (qv::IsEmptyOrNull(rs->Value(0)) || rs->Value(0).toString().trimmed().isEmpty()) {
        m_r.message = kNoCounterName;
        return true;
    }
    m_doc.tipoDocId = m_o.tipoDocId.toInt();
    return false;
}

DocumentImportResult Run::failed(int line, const QString& reason)
{
    m_progress.Close();
    if (m_tx)
        m_tx->rollback();
    m_r.kind = DocumentImportResult::Kind::Failed;
    m_r.error = RunFailureText(line, reason, m_o.transactions);
    return m_r;
}

/** One line: a document, or a refused log line with the reason. */
bool Run::line(int* skipped)
{
    const std::optional<qv::Currency> amount = AmountCell(QStringLiteral("valor_sem_iva"), m_rs);
    const QString socio = TextCell(QStringLiteral("no_socio"), m_rs);
    const QString descrit = socio + QStringLiteral(": ") + TextCell(QStringLiteral("valor_sem_iva"), m_rs);
    QString reason;
    MemberRow member;
    if (!amount || *amount <= qv::Currency()) {
        reason = kNoAmount;
    } else {
        if (!socio.isEmpty())
            member = ReadMember(m_c, socio, &m_error);
        if (!m_error.isEmpty())
            return false;
        if (!member.found || qv::IsEmptyOrNull(member.contacto))
            reason = kNoMember;
    }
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
    if (!w.ok) {
        m_error = w.error;
        return false;
    }
    ++m_r.created;
    return true;
}

DocumentImportResult Run::go()
{
    if (refuseBadInput())
        return m_r;
    if (m_o.transactions)
        m_tx.emplace(m_c);
    if (!importCondition(m_c, &m_doc.condPag, &m_error))
        return failed(0, m_error);
    m_doc.numbered = true;
    m_doc.data = (m_o.data.isValid() && m_o.data.date() != QDate(1900, 1, 1)) ? QVariant(m_o.data) : qv::Null();
    m_doc.utilizador = qv::Null();
    m_doc.user = m_o.user;
    m_doc.centro = qv::Null();
    m_doc.zeroDiscount = 0;
    m_doc.lineName = kLineName;
    if (!m_log.Open(qv::imports::ImportKind::Documents, m_o.user))
        return failed(0, m_log.error());
    m_r.importId = m_log.ImportId();
    m_log.SetGrouped(m_o.transactions);
    if (m_progress.error())
        return failed(0, m_progress.error().description);
    m_rs.MoveFirst();
    m_progress.Start(m_rs.RecordCount(), kProgressMessage, kTitle, 0);
    for (m_rs.MoveFirst(); !m_rs.AtEnd(); m_rs.MoveNext()) {
        if (!line(&m_r.skipped))
            return failed(FileLine(m_rs), m_error);
        m_progress.Advance(1);
    }
    m_progress.Close();
    if (!m_log.Close())
        return failed(0, m_log.error());
    if (m_tx && !m_tx->commit())
        return failed(0, LastError(m_c));
    m_r.kind = DocumentImportResult::Kind::Done;
    return m_r;
}

} // namespace

DocumentImportResult RunDocumentImport(Connection& c, qv::db::Recordset& rs, const DocumentImportOptions& o)
{
    Run run(c, rs, o);
    return run.go();
}

} // namespace qv::dues
