/*
 * Settles a record set of quota payments against the members' monthly quotas, logging refused rows
 * instead of stopping on them. CheckPaymentsImport tests the columns and options and yields the
 * warehouse; RunPaymentsImport then builds one PaymentsImport and calls run(). For each quota
 * type, run() clears the in-progress marks, reads ahead for the members and sends the rows through
 * row(), which ends in SettleRow. The rows share m_run, whose receipt carries over, and m_left,
 * which takes a row's unplaced amount to the next type. row() answers Next, Undo or Fail, which
 * run() turns into commit, rollback or the end.
 */
#include "paymentsimport.h"
#include "settingskey.h"
#include "paymentsreads.h"
#include "importfields.h"
#include "importlog.h"
#include "loggedrun.h"
#include "modregistry.h"
#include "progressrun.h"
#include "qvvariant.h"
#include "values.h"
#include "vbruntime.h"
#include <QLockFile>
#include <QVector>

namespace qv::duesimports {

namespace {

using qv::imports::CheckField;

const QString kSettingsKey = qv::SettingsKey({qv::MainSettingsSection});
const QString kStop = QStringLiteral("Não é possivel continuar a operação.");

// A column the record set lacks gives an empty QVariant, the same as no value, so callers that
// must tell the two apart ask CheckField first.
QVariant cell(const qv::db::Recordset& rs, const QString& column)
{
    const int i = qv::imports::FieldColumn(column, rs);
    return i < 0 ? QVariant() : rs.Value(i);
}

QString text(const qv::db::Recordset& rs, const QString& column)
{
    const QVariant v = cell(rs, column);
    return qv::IsEmptyOrNull(v) ? QString() : qv::imports::GetField(column, rs, 3).toString();
}

qv::Outcome refused(const QString& message, const QString& title = PaymentsText::Caption())
{
    return qv::Outcome::Refuse(message, QString(), qv::Mb::Information, title);
}

/** "Text\n\r\n\rNão é possivel continuar a operação." (line feed before carriage return, as the system writes). */
QString stopText(const QString& message, const QString& tail = kStop)
{
    return message + QStringLiteral("\n\r\n\r") + tail;
}

/** One run at a time over the shared in-progress marks: a session lock on PostgreSQL, a lock file beside the
 *  SQLite database. */
class RunLock {
public:
    explicit RunLock(qv::db::Connection& c) : m_c(c) {}
    ~RunLock()
    {
        // The lock belongs to the session, so no commit or rollback releases it. The hashed text
        // must stay the same as in take(), or another key would be unlocked. On SQLite the
        // QLockFile member lets go in its own destructor.
        if (m_pg)
            m_c.Scalar(QStringLiteral("SELECT pg_advisory_unlock(hashtext('tbAssociados_Quotas.inprogress'))"));
    }
    bool take()
    {
        if (m_c.dialect().isSqlite()) {
            m_file = std::make_unique<QLockFile>(m_c.Values().sqliteFile() + QStringLiteral(".quotaspagamentos.lock"));
            // With 0 a lock file never counts as stale by its age; Qt's default of 30 seconds
            // would let a second run take over from a long one.
            m_file->setStaleLockTime(0);
            return m_file->tryLock(0);
        }
        bool ok = false;
        const QVariant got = m_c.Scalar(QStringLiteral("SELECT pg_try_advisory_lock(hashtext('tbAssociados_Quotas.inprogress'))"), {}, &ok);
        // A failed query counts as not taken, and the destructor then unlocks nothing.
        m_pg = ok && got.toBool();
        return m_pg;
    }

private:
    qv::db::Connection& m_c;
    std::unique_ptr<QLockFile> m_file;
    bool m_pg = false;
};

// One object serves one run: the receipt, the marks of what was read and the row counter are not
// reset by run(). It keeps references to the connection, record set, options and callback, so
// these must outlive it.
class PaymentsImport {
public:
    PaymentsImport(qv::db::Connection& c, qv::db::Recordset& rs, const PaymentsImportOptions& o, const AdvanceDocuments& advances)
        : m_c(c), m_rs(rs), m_o(o), m_advances(advances), m_sql(c), m_log(m_sql), m_engine(c)
    {
    }
    RunOutcome run();

private:
    // Next goes on to the following row, also after a logged refusal. Undo means the row has
    // written something that must be rolled back before it is refused. Fail ends the run with
    // m_error as the reason.
    enum class Row { Next, Undo, Fail };
    Row row(int record);
    Row refuse(qint64 related, const QString& descrit, const QString& reason);
    bool incomes(qint32 member, int ano, int mes, const qv::Currency& r1, const qv::Currency& r2, int sign, QString* refusal);
    bool resetMarks();
    RunOutcome failed(const QString& error, int record);
    bool readSetWise();
    QString memberText() const;
    QString paymentText(const qv::Currency& amount, int ano, int mes) const;
    qint32 findMember();
    AdvanceMaker advanceFor(qint32 member);

    qv::db::Connection& m_c;
    qv::db::Recordset& m_rs;
    const PaymentsImportOptions& m_o;
    const AdvanceDocuments& m_advances;
    // Must stay declared before m_log, which is constructed from it; members are initialised in
    // declaration order.
    qv::imports::ImportSql m_sql;
    qv::imports::ImportLog m_log;
    DuesEngine m_engine;
    SettlementRun m_run;
    PaymentsReads m_reads{m_c};
    bool m_membersRead = false;
    // The number of ticked types. The value 1 switches on the income handling and the period
    // exclusions in row(); above 1, remainders are kept and turned into advances.
    int m_passes = 0;
    QVector<std::optional<qv::Currency>> m_left; ///< what each row still brings after the passes so far
    QString m_error;
    // Set together with m_error when row() returns Undo, so that run() can log the refusal after
    // the rollback.
    qint64 m_undoRelated = 0;
    int m_done = 0;
};

// A negative record means the error belongs to no row. Otherwise the line is taken from where the
// record set stands, not from the number passed, so m_rs must not be moved between the error and
// this call.
RunOutcome PaymentsImport::failed(const QString& error, int record)
{
    // the record set stands on the failing record
    RunOutcome r = qv::Outcome::Fail(FailureAt(record < 0 ? -1 : qv::dues::FileLine(m_rs), error, m_o.transactions, m_done));
    r.importId = m_log.ImportId();
    return r;
}

// Writing the refusal is what lets the run go on, so success gives Next. Only a log that can't be
// written gives Fail. A related id of 0 ties the line to no contact.
PaymentsImport::Row PaymentsImport::refuse(qint64 related, const QString& descrit, const QString& reason)
{
    if (m_log.Line(qv::imports::ImportKind::QuotaPayments, related, descrit, qv::imports::Outcome::Rejected, reason))
        return Row::Next;
    m_error = m_log.error();
    return Row::Fail;
}

QString PaymentsImport::memberText() const
{
    return text(m_rs, QStringLiteral("no_empresa")) + QStringLiteral(" - ") + text(m_rs, QStringLiteral("nome"));
}

QString PaymentsImport::paymentText(const qv::Currency& amount, int ano, int mes) const
{
    // The arg() calls bind to the last literal alone, so a %1 inside a member's name is left as it
    // is. The month is not padded: 2023 and 4 end the text with ", 2023-4)".
    return memberText() + QStringLiteral(" (valor: ") + qv::Format(QVariant::fromValue(amount), QStringLiteral("#,##0.00"))
        + QStringLiteral(", %1-%2)").arg(ano).arg(mes);
}

// Returns the contact id, 0 when the number is blank or matches no one, and -1 with m_error set
// when the query fails. The set-wise read answers first; the single query serves only keys it has
// no entry for. Both take the lowest id, so a number shared by contacts 40 and 52 gives 40.
qint32 PaymentsImport::findMember()
{
    const QVariant key = qv::imports::FieldParam(QStringLiteral("no_empresa"), m_rs, 3);
    if (qv::IsEmptyOrNull(key))
        return 0;
    if (const std::optional<qint32> read = m_reads.member(key))
        return *read;
    bool ok = false;
    const QVariant found = m_c.Scalar(QStringLiteral("SELECT contacto_id FROM tbAssociados WHERE TRIM(no_empresa) = ? ORDER BY contacto_id"),
                                      {key}, &ok);
    if (!ok) {
        m_error = m_c.LastErrorText();
        return -1;
    }
    return qv::IsEmptyOrNull(found) ? 0 : found.toInt();
}

AdvanceMaker PaymentsImport::advanceFor(qint32 member)
{
    // The receipt is read from m_run when the callback is called, not here, so a receipt made
    // while the same row is being settled is the one the advance goes on. The lambda holds this
    // and must not outlive the object.
    return [this, member](const qv::Currency& amount) { return m_advances(m_c, m_run.armazem, m_run.recibo, amount, member); };
}

// Returns false only for a database error, with m_error set. Otherwise it returns true, and a
// filled *refusal says that the row is to be refused, so callers must test both.
bool PaymentsImport::incomes(qint32 member, int ano, int mes, const qv::Currency& r1, const qv::Currency& r2, int sign, QString* refusal)
{
    if (!m_engine.Login(m_o.user, m_o.password)) {
        *refusal = EngineLoginText();
        return true;
    }
    qint32 flags = 0;
    // For the window month the flag tells whether the income row is already marked. resetMarks()
    // cleared the marks when the pass began, so a nonzero one was set since then; a null or absent
    // mark counts as 0. Other months are touched only with anterioresActualizar, and then the
    // row's sign is the flag.
    if (ano == m_run.windowAno && mes == m_run.windowMes) {
        bool ok = false;
        const QVariant mark = m_c.Scalar(QStringLiteral("SELECT inprogress FROM tbAssociados_Rendimentos WHERE contacto_id = ? AND data >= ? "
                                                        "AND data <= ? ORDER BY data"),
                                         {member, qv::MonthFirstMoment(ano, mes), qv::MonthLastMoment(ano, mes)}, &ok);
        if (!ok) {
            m_error = m_c.LastErrorText();
            return false;
        }
        flags = qv::IsEmptyOrNull(mark) || mark.toLongLong() == 0 ? 0 : 1;
    } else if (m_o.anterioresActualizar) {
        flags = sign;
    } else {
        return true;
    }
    QString fault;
    // a failed income update refuses the line and the run goes on
    qv::db::StatementUndoScope undo(m_c);
    if (!m_engine.ProcessarRendimento(member, ano, mes, r1, r2, flags, &fault))
        *refusal = QStringLiteral("Não foi possível actualizar a tabela de rendimentos do associado.");
    return true;
}

PaymentsImport::Row PaymentsImport::row(int record)
{
    const qint32 member = findMember();
    if (member < 0)
        return Row::Fail;
    if (member == 0)
        return refuse(0, memberText(), QStringLiteral("Não foi possível determinar o associado pelo Nº de Empresa Indicado."));
    // A row without its own year or month columns belongs to the window month. Each column is
    // judged separately, so a file with only MES combines it with the window's year.
    int ano = m_run.windowAno, mes = m_run.windowMes;
    if (CheckField(QStringLiteral("ano"), m_rs)) {
        const QVariant v = cell(m_rs, QStringLiteral("ano"));
        if (!qv::IsNumeric(v))
            return refuse(member, memberText(), QStringLiteral("O campo ANO não é valor numérico válido: ") + qv::TextOrEmpty(v));
        const qint64 y = *WholeNumber(v);
        if (y > 2200 || y < 1950)
            return refuse(member, memberText(), QStringLiteral("O campo ANO não está num intervalo de valores válido: ") + qv::TextOrEmpty(v));
        ano = int(y);
    }
    if (CheckField(QStringLiteral("mes"), m_rs)) {
        const QVariant v = cell(m_rs, QStringLiteral("mes"));
        if (!qv::IsNumeric(v))
            return refuse(member, memberText(), QStringLiteral("O campo MES não é um valor numérico válido: ") + qv::TextOrEmpty(v));
        const qint64 m = *WholeNumber(v);
        if (m > 12 || m < 1)
            return refuse(member, memberText(), QStringLiteral("O campo MES não está num intervalo de valores válido: ") + qv::TextOrEmpty(v));
        mes = int(m);
    }
    SettlementRow s;
    s.member = member;
    s.ano = ano;
    s.mes = mes;
    // A remainder from an earlier pass replaces the VALOR column. The amount is kept positive and
    // its direction goes into sign: a remainder of -5 becomes amount 5 with sign -1. A row refused
    // in the earlier passes has no remainder and starts again from VALOR.
    if (m_left[record]) {
        const qv::Currency left = *m_left[record];
        s.sign = left < qv::Currency() ? -1 : 1;
        s.amount = left < qv::Currency() ? -left : left;
    } else {
        const QVariant v = cell(m_rs, QStringLiteral("valor"));
        if (!qv::IsNumeric(v))
            return refuse(member, paymentText({}, ano, mes), QStringLiteral("O campo VALOR não é um valor numérico válido: ") + qv::TextOrEmpty(v));
        const qv::Currency a = AmountOf(QStringLiteral("valor"), m_rs);
        s.sign = qv::ToDouble(v) < 0 ? -1 : 1;
        s.amount = a < qv::Currency() ? -a : a;
    }
    // With several types zero is normal, since an earlier pass may have absorbed the whole row, so
    // the row is passed over without a log line.
    if (s.amount == qv::Currency()) {
        if (m_passes == 1)
            return refuse(member, paymentText(s.amount, ano, mes), QStringLiteral("O campo VALOR não pode ser igual a zero."));
        return Row::Next;
    }
    // When present, this column overrides the sign found above, also for a remainder. VALOR -12.50
    // with "+" gives amount 12.50 and sign 1. The match is exact, so a null value or a lowercase
    // "p" gives -1.
    if (CheckField(QStringLiteral("sinal"), m_rs)) {
        const QVariant v = cell(m_rs, QStringLiteral("sinal"));
        static const QStringList plus{QStringLiteral("+"), QStringLiteral("1"), QString(), QStringLiteral(" "), QStringLiteral("P")};
        s.sign = !qv::IsEmptyOrNull(v) && plus.contains(v.toString()) ? 1 : -1;
    }
    // the line's text, written only when a refusal names it
    const auto payment = [this, &s, ano, mes] { return paymentText(s.amount, ano, mes); };
    // The income checks and the excluded-period tests run with a single type only. With several,
    // s.rend1 and s.rend2 keep their initial values.
    if (m_passes == 1) {
        qv::Currency row[2];
        for (int i = 0; i < 2; ++i) {
            const QString column = QStringLiteral("rend%1").arg(i + 1);
            // An absent income column leaves that entry of row at its initial value and is no
            // reason to refuse.
            if (!CheckField(column, m_rs))
                continue;
            const QVariant v = cell(m_rs, column);
            const QString name = column.toUpper();
            if (!qv::IsNumeric(v))
                return refuse(member, payment(), QStringLiteral("O campo %1 não é um valor numérico válido: ").arg(name) + qv::TextOrEmpty(v));
            if (qv::ToDouble(v) < 0)
                return refuse(member, payment(), QStringLiteral("O campo %1 tem de ser superior a ZERO.").arg(name));
            row[i] = AmountOf(column, m_rs);
        }
        const bool samePeriod = ano == m_run.windowAno && mes == m_run.windowMes;
        if (!m_o.anteriores && !samePeriod)
            return refuse(0, payment(), QStringLiteral("Quotização não foi importada estar num período excluído."));
        // The limit year itself is let in: with anteriorAno 2018 a row of 2017 is refused and one
        // of 2018 goes on. A limit that can't be read counts as 0 and excludes nothing, as years
        // start at 1950.
        if (m_o.anteriores && m_o.anterioresIgnore && ano < WholeNumber(m_o.anteriorAno).value_or(0))
            return refuse(0, payment(), QStringLiteral("Quotização não foi importada por ser de um ano excluído."));
        QString refusal;
        if (m_o.rendimento) {
            if (!incomes(member, ano, mes, row[0], row[1], s.sign, &refusal))
                return Row::Fail;
            // The text itself tells the cases apart: a failed login is logged under the member,
            // any other refusal under 0. The comparison relies on incomes() passing
            // EngineLoginText() on unchanged.
            if (!refusal.isEmpty())
                return refuse(refusal == EngineLoginText() ? member : 0, payment(), refusal);
        }
        // With rendimento on, incomes() above may just have changed the table, so the sums are
        // queried afresh. Otherwise the sums read ahead serve the first row of a member in the
        // window month; later rows and other months fall through to the query.
        if (const auto read = m_o.rendimento ? std::nullopt : m_reads.takeIncomes(member, ano, mes)) {
            s.rend1 = qv::MoneyOrZero(read->first);
            s.rend2 = qv::MoneyOrZero(read->second);
        } else {
            auto sums = m_c.OpenRecordset(QStringLiteral("SELECT SUM(rend1), SUM(rend2) FROM tbAssociados_Rendimentos WHERE contacto_id = ? "
                                                         "AND data >= ? AND data <= ?"),
                                          {member, qv::MonthFirstMoment(ano, mes), qv::MonthLastMoment(ano, mes)});
            if (!sums) {
                m_error = m_c.LastErrorText();
                return Row::Fail;
            }
            s.rend1 = sums->EOF_() ? qv::Currency() : qv::MoneyOrZero(sums->Value(0));
            s.rend2 = sums->EOF_() ? qv::Currency() : qv::MoneyOrZero(sums->Value(1));
        }
        // The table holds no incomes for the month and the option to update them is off, but the
        // row brings some. They are used for the settlement and also offered to the table through
        // incomes(). A table that already has incomes wins over the row.
        if (s.rend1 + s.rend2 == qv::Currency() && !m_o.rendimento && row[0] + row[1] > qv::Currency()) {
            s.rend1 = row[0];
            s.rend2 = row[1];
            if (!incomes(member, ano, mes, row[0], row[1], s.sign, &refusal))
                return Row::Fail;
            if (!refusal.isEmpty())
                return refuse(refusal == EngineLoginText() ? member : 0, payment(), refusal);
        }
    }
    // Taken only after the refusals above, so a refused row does not use up the member's quota
    // read ahead.
    s.month = m_reads.takeQuota(member, ano, mes);
    const qint32 receiptBefore = m_run.recibo;
    const SettlementResult r = SettleRow(m_c, m_engine, m_run, s, advanceFor(member));
    if (r.done()) {
        // Kept only when a later pass or the advances step can use it. Since this is reached only
        // on success, a refused or undone row never loses part of its amount.
        if (m_passes > 1)
            m_left[record] = r.remainder;
        return Row::Next;
    }
    // A refusal that needs no undo is logged at once, inside the row's transaction, which run()
    // then commits.
    if (r.refused() && !r.undo)
        return refuse(r.related, payment(), r.message);
    m_error = r.message;
    if (r.failed())
        return Row::Fail;
    m_undoRelated = r.related;
    m_run.recibo = receiptBefore; // a receipt made by the undone row goes with it
    return Row::Undo;
}

// What the lines would read one by one, read for all of them at once: the members (once per run), the window
// month's incomes, quotas and what was paid before (each pass). A read that fails ends the run, as a line's would.
bool PaymentsImport::readSetWise()
{
    if (!m_membersRead) {
        QList<QVariant> keys;
        keys.reserve(m_rs.RecordCount());
        for (m_rs.MoveFirst(); !m_rs.EOF_(); m_rs.MoveNext())
            keys << qv::imports::FieldParam(QStringLiteral("no_empresa"), m_rs, 3);
        m_membersRead = m_reads.readMembers(keys);
        if (!m_membersRead)
            return false;
    }
    // The same conditions under which row() asks for incomes read ahead; in the other cases the
    // read would go unused.
    if (m_passes == 1 && !m_o.rendimento && !m_reads.readIncomes(m_run.windowAno, m_run.windowMes))
        return false;
    if (!m_reads.readQuotas(m_run.windowAno, m_run.windowMes, m_run.tipoId))
        return false;
    // Cleared before the new read so that it can't keep pointing at the previous type's sums. It
    // stays null when debts are not handled.
    m_run.paid = nullptr;
    if (m_run.dividas) {
        // The receipt is passed so that its own payments are left out. From the second pass on,
        // that includes what the earlier types placed on it.
        if (!m_reads.readPaid(m_run.windowAno, m_run.windowMes, m_run.tipoDoc, m_run.armazem, m_run.recibo))
            return false;
        m_run.paid = m_reads.paid();
    }
    return true;
}

// Null marks are brought to 0 as well. The WHERE clause keeps the update to rows that need it.
bool PaymentsImport::resetMarks()
{
    for (const char* table : {"tbAssociados_Quotas", "tbAssociados_Rendimentos"}) {
        if (m_c.Execute(QStringLiteral("UPDATE %1 SET inprogress = 0 WHERE inprogress <> 0 OR inprogress is null").arg(QLatin1String(table))) < 0) {
            m_error = m_c.LastErrorText();
            return false;
        }
    }
    return true;
}

// The order is lock, statistics, transaction, log, one pass per type, advances, closing of the
// log, commit. An early return relies on the destructors of the lock, the transactions and the
// progress run to clean up.
RunOutcome PaymentsImport::run()
{
    m_passes = int(m_o.tipos.size());
    m_run.passes = m_passes;
    m_run.windowAno = qint32(WholeNumber(m_o.ano).value_or(0));
    m_run.windowMes = qint32(WholeNumber(m_o.mes).value_or(0));
    // Only a null text falls back to the raw number; an empty but non-null one is kept.
    m_run.anoText = m_o.anoText.isNull() ? m_o.ano : m_o.anoText;
    m_run.mesText = m_o.mesText.isNull() ? m_o.mes : m_o.mesText;
    m_run.empresaId = m_o.empresaId.toInt();
    m_run.armazem = m_o.armazem;
    m_run.recibo = m_o.recibo;
    m_run.autoUpdate = m_o.autoUpdate;
    m_run.dividas = m_o.dividas;
    m_run.anterioresActualizar = m_o.anterioresActualizar;
    m_run.incomeColumns = CheckField(QStringLiteral("rend1"), m_rs) || CheckField(QStringLiteral("rend2"), m_rs);
    m_run.user = m_o.user;
    m_run.password = m_o.password;
    if (!m_engine.error().isEmpty())
        return failed(m_engine.error(), -1);
    // Declared before the transactions so that it is destroyed after them. The next run can't
    // start while this one's transaction is still open.
    RunLock lock(m_c);
    if (!lock.take())
        return refused(PaymentsText::OutraImportacao(), QString());
    if (!m_c.FreshenStatistics())
        return failed(m_c.LastErrorText(), -1);
    // This transaction and the per-row one below are alternatives: m_o.transactions decides which
    // of them is begun.
    qv::db::Transaction whole(m_c, qv::db::TransactionMode::AllOrNothing, qv::db::BeginLater{});
    if (m_o.transactions && !whole.Begin())
        return failed(m_c.LastErrorText(), -1);
    if (!m_log.Open(qv::imports::ImportKind::QuotaPayments, m_o.user))
        return failed(m_log.error(), -1);
    // Indexed by row position, so each loop must start at MoveFirst and count in step with
    // MoveNext.
    m_left.fill(std::nullopt, m_rs.RecordCount());
    for (int pass = 0; pass < m_passes; ++pass) {
        const auto& [tipoId, tipoText] = m_o.tipos.at(pass);
        if (m_o.passStarts)
            m_o.passStarts(pass);
        bool ok = false;
        const QVariant doc = m_c.Scalar(QStringLiteral("SELECT tipo_doc_id FROM tbAssociados_Quotas_Tipos WHERE tipo_id = ?"), {tipoId}, &ok);
        if (!ok)
            return failed(m_c.LastErrorText(), -1);
        // A type without a document type stops the run, but the work of the earlier types is kept:
        // the whole transaction is committed, not rolled back. Later types are not tried.
        if (qv::IsEmptyOrNull(doc) || doc.toLongLong() == 0) {
            RunOutcome r = qv::Outcome::Refuse(QStringLiteral("ERRO: Não é possivel determinar o tipo de documento contabilistico "
                                                              "associado à quotização selecionada. Verifique a Tabela de Tipos de "
                                                              "Quotizações."));
            r.stopped = true;
            r.importId = m_log.ImportId();
            if (!whole.commit())
                return failed(m_c.LastErrorText(), -1);
            return r;
        }
        m_run.tipoId = tipoId;
        m_run.tipoText = tipoText;
        m_run.tipoDoc = doc.toInt();
        qv::ProgressRun progress;
        if (progress.error())
            return failed(progress.error().description, -1);
        progress.Start(m_rs.RecordCount(), QStringLiteral("Importação de dados em curso (") + tipoText + QStringLiteral(")..."),
                       QStringLiteral("Importação de Quotizações"), 0);
        // Must come before readSetWise(), because the quotas read ahead carry a copy of their
        // inprogress mark.
        if (!resetMarks())
            return failed(m_error, -1);
        if (!readSetWise())
            return failed(m_c.LastErrorText(), -1);
        // Needed again here, since reading the members' numbers leaves the record set at its end.
        m_rs.MoveFirst();
        for (int record = 0; !m_rs.EOF_(); m_rs.MoveNext(), ++record) {
            qv::db::Transaction one(m_c, qv::db::TransactionMode::AllOrNothing, qv::db::BeginLater{});
            if (!m_o.transactions && !one.Begin())
                return failed(m_c.LastErrorText(), record);
            const std::optional<qv::Currency> left = m_left[record];
            const Row done = row(record);
            // Under the whole-run transaction there is no smaller one to roll back, so a row that
            // must be undone ends the run.
            if (done == Row::Fail || (done == Row::Undo && m_o.transactions))
                return failed(m_error, record);
            if (done == Row::Undo) {
                // unprotected: the row is undone and refused; the run goes on
                one.rollback();
                m_left[record] = left;
                if (refuse(m_undoRelated, memberText(), m_error) == Row::Fail)
                    return failed(m_error, record);
            } else if (!one.commit()) {
                return failed(m_c.LastErrorText(), record);
            }
            // Counts row visits, refused ones included: 100 rows with 3 types end at 300. failed()
            // hands the figure to FailureAt.
            ++m_done;
            progress.Advance(1);
        }
        progress.Close();
        if (!resetMarks())
            return failed(m_error, -1);
    }
    // For example, a row of 50 of which the first type places 30 and the second 15 leaves 5, which
    // becomes an advance on the run's receipt. Negative remainders are left alone.
    if (m_passes > 1) {
        qv::ProgressRun progress;
        if (progress.error())
            return failed(progress.error().description, -1);
        progress.Start(m_rs.RecordCount(), QStringLiteral("Importação de dados em curso (Verificar Adiantamentos)..."),
                       QStringLiteral("Importação de Quotizações"), 0);
        m_rs.MoveFirst();
        for (int record = 0; !m_rs.EOF_(); m_rs.MoveNext(), ++record) {
            // only what a pass placed part of and kept: a row refused in every pass is no one's advance
            if (m_left[record] && *m_left[record] > qv::Currency()) {
                qv::db::Transaction one(m_c, qv::db::TransactionMode::AllOrNothing, qv::db::BeginLater{});
                if (!m_o.transactions && !one.Begin())
                    return failed(m_c.LastErrorText(), record);
                const qint32 member = findMember();
                if (member < 0)
                    return failed(m_error, record);
                const QString e = m_advances(m_c, m_run.armazem, m_run.recibo, *m_left[record], member);
                if (!e.isEmpty()) {
                    if (m_o.transactions)
                        return failed(e, record);
                    one.rollback();
                    if (refuse(member, memberText(), e) == Row::Fail)
                        return failed(m_error, record);
                } else if (!one.commit()) {
                    return failed(m_c.LastErrorText(), record);
                }
            }
            progress.Advance(1);
        }
        progress.Close();
    }
    // Closed before the commit, so that under protection the log's last write belongs to the same
    // transaction as the payments.
    if (!m_log.Close())
        return failed(m_log.error(), -1);
    if (!whole.commit())
        return failed(m_c.LastErrorText(), -1);
    RunOutcome r;
    r.importId = m_log.ImportId();
    r.message = PaymentsText::Sucesso();
    return r;
}

} // namespace

// The checks run in a fixed order and the first failure decides the message. *companyPassed
// becomes true before the warehouse is looked at, so a refusal can come back with it set.
RunOutcome CheckPaymentsImport(qv::db::Recordset* rs, const PaymentsImportOptions& o, bool* companyPassed)
{
    if (companyPassed)
        *companyPassed = false;
    if (!rs || !rs->IsOpen()) {
        return qv::Outcome::Refuse(QStringLiteral("Erro: Existe um problema com os dados recebidos."), QString(), qv::Mb::Critical,
                                   QStringLiteral("Importação"));
    }
    const QString column = QStringLiteral("No ficheiro de origem tem de estar definino a coluna com os dados do campo '%1'.");
    if (!CheckField(QStringLiteral("no_empresa"), *rs))
        return refused(stopText(column.arg(QStringLiteral("NO_EMPRESA"))));
    if (!CheckField(QStringLiteral("valor"), *rs))
        return refused(stopText(column.arg(QStringLiteral("PAGAMENTO"))));
    // Only the first income column is required; row() accepts a file without the second.
    if (o.rendimento && !CheckField(QStringLiteral("rend1"), *rs))
        return refused(stopText(column.arg(QStringLiteral("RENDIMENTO")),
                                QStringLiteral("Não é possivel continuar a operação com esta opção selecionada.")));
    const auto y = WholeNumber(o.ano), m = WholeNumber(o.mes);
    if (!y)
        return refused(stopText(QStringLiteral("Tem de indicar um valor válido para o ANO.")));
    if (*y > 2200 || *y < 1950)
        return refused(stopText(QStringLiteral("O campo ANO não está num intervalo de valores válido.")));
    if (!m)
        return refused(stopText(QStringLiteral("Tem de indicar um valor válido para o MES.")));
    if (*m > 12 || *m < 1)
        return refused(stopText(QStringLiteral("O campo MES não está num intervalo de valores válido.")));
    if (qv::IsEmptyOrNull(o.empresaId))
        return refused(PaymentsText::SemEmpresa(), QString());
    if (companyPassed)
        *companyPassed = true;
    const QVariant w = modRegistry::ObterValorString(kSettingsKey, QStringLiteral("Armazem"), qv::Null());
    if (qv::IsEmptyOrNull(w))
        return refused(stopText(PaymentsText::SemArmazem()));
    const auto armazem = WholeNumber(w);
    if (!armazem || *armazem <= 0) // warehouses are numbered from 1
        return refused(stopText(PaymentsText::ArmazemInvalido()));
    return qv::Outcome::Done(*armazem);
}

// The options' warehouse is used as it stands, without the checks above being repeated, so
// CheckPaymentsImport has to come first.
RunOutcome RunPaymentsImport(qv::db::Connection& c, qv::db::Recordset& rs, const PaymentsImportOptions& o,
                             const AdvanceDocuments& advances)
{
    PaymentsImport run(c, rs, o, advances);
    return run.run();
}

} // namespace qv::duesimports
