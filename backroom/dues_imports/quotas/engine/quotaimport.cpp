/*
 * Imports quotas from a record set, one per row, by finding the member, checking the fields,
 * working out a rate and handing the quota to the dues engine. RunQuotaImport turns away a missing
 * type or record set, then run checks the columns, creates the engine, opens the log and passes
 * the rows to row one after another. A row that breaks a rule is logged as rejected and the import
 * goes on; a database, log or engine fault ends it. With protection one transaction spans the log
 * and the rows, otherwise each row has its own.
 */
#include "quotaimport.h"
#include "importfields.h"
#include "importlog.h"
#include "loggedrun.h"
#include "progressrun.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include "quotabatch.h"

namespace qv::duesimports {

namespace {

using qv::imports::CheckField;
using qv::imports::FieldColumn;

// A column the record set lacks reads as an empty variant, the same as a cell with no value, so
// callers need no separate check.
QVariant cell(const qv::db::Recordset& rs, const QString& column)
{
    const int i = FieldColumn(column, rs);
    return i < 0 ? QVariant() : rs.Value(i);
}

double number(const QVariant& v)
{
    return qv::ToDouble(v);
}

// Works directly on the caller's record set, whose position is shared state: row and failed both
// read the record it stands on, and only run moves it.
class QuotaImport {
public:
    QuotaImport(qv::db::Connection& c, qv::db::Recordset& rs, const QuotaImportOptions& o)
        : m_c(c), m_rs(rs), m_o(o), m_sql(c), m_log(m_sql)
    {
    }
    RunOutcome run();

private:
    /** One row; false when a failure ends the run (m_error). */
    bool row(DuesEngine& engine, RunOutcome& r);
    // Its result says whether the import can go on, not whether the row was good: true once the
    // rejection is logged, false when logging failed. That is why row can return it directly.
    bool refuse(qint64 related, const QString& descrit, const QString& reason, RunOutcome& r);
    RunOutcome failed(const QString& error, int record);

    qv::db::Connection& m_c;
    qv::db::Recordset& m_rs;
    const QuotaImportOptions& m_o;
    qv::imports::ImportSql m_sql;
    qv::imports::ImportLog m_log;
    qint32 m_tipo = 0;
    int m_done = 0;
    QString m_error;
};

// Only the sign of record matters here: a negative one marks a failure that belongs to no row.
RunOutcome QuotaImport::failed(const QString& error, int record)
{
    // the record set stands on the failing record
    RunOutcome r = qv::Outcome::Fail(FailureAt(record < 0 ? -1 : qv::dues::FileLine(m_rs), error, m_o.transactions, m_done));
    r.importId = m_log.ImportId();
    return r;
}

bool QuotaImport::refuse(qint64 related, const QString& descrit, const QString& reason, RunOutcome& r)
{
    ++r.rejected;
    if (m_log.Line(qv::imports::ImportKind::Quotas, related, descrit, qv::imports::Outcome::Rejected, reason))
        return true;
    m_error = m_log.error();
    return false;
}

// Checks go from the member to the fields to the engine, and the first broken rule ends the row,
// except for the two incomes, which are both looked at.
bool QuotaImport::row(DuesEngine& engine, RunOutcome& r)
{
    const QVariant code = cell(m_rs, QStringLiteral("auxiliar"));
    const QString descrit = qv::IsEmptyOrNull(code) ? QString() : qv::imports::GetField(QStringLiteral("auxiliar"), m_rs, 3).toString();
    qint32 member = 0;
    const QVariant key = qv::imports::FieldParam(QStringLiteral("auxiliar"), m_rs, 3);
    if (!qv::IsEmptyOrNull(key)) {
        bool ok = false;
        // If several members share the number, the lowest contacto_id is taken. No match gives 0,
        // which is refused below.
        const QVariant found = m_c.Scalar(QStringLiteral("SELECT contacto_id FROM tbAssociados WHERE auxiliar = ? ORDER BY contacto_id"),
                                          {key}, &ok);
        if (!ok) {
            m_error = m_c.LastErrorText();
            return false;
        }
        member = qv::IsEmptyOrNull(found) ? 0 : found.toInt();
    }
    if (member == 0)
        return refuse(0, descrit, QuotaImportText::SemAssociado(), r);

    const QVariant ano = cell(m_rs, QStringLiteral("ano")), mes = cell(m_rs, QStringLiteral("mes")),
                   valor = cell(m_rs, QStringLiteral("valor"));
    if (!qv::IsNumeric(ano))
        return refuse(member, descrit, QStringLiteral("O campo ANO não é valor numérico válido."), r);
    if (!qv::IsNumeric(mes))
        return refuse(member, descrit, QStringLiteral("O campo MES não é um valor numérico válido."), r);
    if (!qv::IsNumeric(valor))
        return refuse(member, descrit, QStringLiteral("O campo VALOR não é um valor numérico válido."), r);
    const qint64 year = *WholeNumber(ano), month = *WholeNumber(mes);
    if (year > 2150 || year < 1950)
        return refuse(member, descrit, QStringLiteral("O campo ANO não está num intervalo de valores válido."), r);
    if (month > 12 || month < 1)
        return refuse(member, descrit, QStringLiteral("O campo MES não está num intervalo de valores válido."), r);
    if (!(number(valor) > 0))
        return refuse(member, descrit, QStringLiteral("O campo VALOR tem de ser superior a ZERO."), r);

    // Both incomes are checked before the row is given up, so a row with two bad ones gets two log
    // lines and adds two to the rejected count.
    bool accepted = true;
    qv::Currency incomes[2];
    const char* names[2] = {"REND1", "REND2"};
    for (int i = 0; i < 2; ++i) {
        const QString column = QStringLiteral("rend%1").arg(i + 1);
        // The income columns are optional; one that is absent leaves its income at zero.
        if (!CheckField(column, m_rs))
            continue;
        const QVariant v = cell(m_rs, column);
        QString reason;
        if (!qv::IsNumeric(v))
            reason = QStringLiteral("O campo %1 não é um valor numérico válido.").arg(QLatin1String(names[i]));
        else if (number(v) < 0)
            reason = QStringLiteral("O campo %1 tem de ser superior a ZERO.").arg(QLatin1String(names[i]));
        if (!reason.isEmpty()) {
            accepted = false;
            if (!refuse(member, descrit, reason, r))
                return false;
            continue;
        }
        incomes[i] = AmountOf(column, m_rs);
    }
    if (!accepted)
        return true;
    const qv::Currency amount = AmountOf(QStringLiteral("valor"), m_rs);
    // The rate is worked back from the amount, so that incomes times rate give the quota: 15 on
    // incomes of 1000 and 500 is 15 / 1500 = 0.01. Without incomes the amount itself becomes the
    // first income at rate 1, which also avoids dividing by zero.
    qv::Currency rate = qv::Currency::fromUnits(1);
    const qv::Currency sum = incomes[0] + incomes[1];
    if (sum != qv::Currency())
        rate = amount.divided(sum);
    else
        incomes[0] = amount;

    // Done for each row that passed the checks. A failed login rejects that row and the import
    // continues, unlike the batch run, which stops.
    if (!engine.Login(m_o.user, m_o.password))
        return refuse(member, descrit, EngineLoginText(), r);
    qint32 quotaId = 0;
    QString fault;
    const QString result = engine.ProcessarQuota(member, quotaId, m_tipo, amount, qint32(year), qint32(month), rate, incomes[0],
                                                 incomes[1], false, &fault);
    // A fault is an error that ends the import; a returned text is a refusal of this quota alone
    // and is logged with the quota's id instead of the member's.
    if (!fault.isEmpty()) {
        m_error = fault;
        return false;
    }
    if (!result.isEmpty())
        return refuse(quotaId, descrit, result, r);
    ++r.processed;
    if (m_log.Line(qv::imports::ImportKind::Quotas, quotaId, descrit, qv::imports::Outcome::Created))
        return true;
    m_error = m_log.error();
    return false;
}

// The columns are checked once up front, so a file without one of them is refused as a whole
// before anything is logged.
RunOutcome QuotaImport::run()
{
    const QString caption = QuotaImportText::Caption();
    if (!m_rs.IsOpen()) {
        return qv::Outcome::Refuse(QuotaImportText::SemDados(), QString(), qv::Mb::Critical, QStringLiteral("Importação"));
    }
    const QList<QPair<QString, QString>> required{
        {QStringLiteral("auxiliar"), QStringLiteral("de identificação do associado")},
        {QStringLiteral("ano"), QStringLiteral("do campo 'ANO'")},
        {QStringLiteral("mes"), QStringLiteral("do campo 'MES'")},
        {QStringLiteral("valor"), QStringLiteral("do campo 'VALOR'")}};
    for (const auto& [column, what] : required) {
        if (!CheckField(column, m_rs)) {
            return qv::Outcome::Refuse(QuotaImportText::Coluna(what), QString(), qv::Mb::Information, caption);
        }
    }
    m_tipo = m_o.tipoId.toInt();
    DuesEngine engine(m_c); // before anything is written: an engine that is not there leaves no log
    if (!engine.error().isEmpty())
        return qv::Outcome::Fail(engine.error());
    qv::db::Transaction whole(m_c, qv::db::TransactionMode::AllOrNothing, qv::db::BeginLater{});
    if (m_o.transactions && !whole.Begin())
        return failed(m_c.LastErrorText(), -1);
    if (!m_log.Open(qv::imports::ImportKind::Quotas, m_o.user))
        return failed(m_log.error(), -1);
    qv::ProgressRun progress;
    if (progress.error())
        return failed(progress.error().description, -1);
    m_rs.MoveFirst();
    progress.Start(int(m_rs.RecordCount()), QStringLiteral("Importação de dados em curso ..."), caption, 0);
    RunOutcome r;
    for (int record = 0; !m_rs.EOF_(); m_rs.MoveNext(), ++record) {
        // Begun only when the run is unprotected, so a protected import stays within the single
        // outer transaction.
        qv::db::Transaction one(m_c, qv::db::TransactionMode::AllOrNothing, qv::db::BeginLater{});
        if (!m_o.transactions && !one.Begin())
            return failed(m_c.LastErrorText(), record);
        // Rejected rows are committed too, which keeps their log lines. row sets m_error before it
        // returns false, so an empty one points to the commit and the connection's text is used.
        if (!row(engine, r) || !one.commit())
            return failed(m_error.isEmpty() ? m_c.LastErrorText() : m_error, record);
        // Counts rejected rows as well as imported ones, and only after their commit.
        ++m_done;
        progress.Advance(1);
    }
    progress.Close();
    if (!m_log.Close())
        return failed(m_log.error(), -1);
    if (!whole.commit())
        return failed(m_c.LastErrorText(), -1);
    r.importId = m_log.ImportId();
    r.message = QuotaImportText::Sucesso();
    return r;
}

} // namespace

// The pointer may be null and is checked before it is dereferenced; a record set that exists but
// is closed is refused later, in run, with the same text.
RunOutcome RunQuotaImport(qv::db::Connection& c, qv::db::Recordset* rs, const QuotaImportOptions& o)
{
    if (qv::IsEmptyOrNull(o.tipoId)) {
        return qv::Outcome::Refuse(BatchText::SemTipo(), QStringLiteral("FXTipo_ID"));
    }
    if (!rs) {
        return qv::Outcome::Refuse(QuotaImportText::SemDados(), QString(), qv::Mb::Critical, QStringLiteral("Importação"));
    }
    QuotaImport run(c, *rs, o);
    return run.run();
}

} // namespace qv::duesimports
