/*
 * Builds a mailing batch from the rows a type's source view holds for a date range, and supplies
 * the lists and SQL text that go with it. BuildBatch checks the type, counts the rows, then in one
 * transaction locks the counter, inserts the batch row, finds a recipient for each source row,
 * numbers the letters, inserts the detail rows and moves the counter on. The recipients stay in
 * source order; numbering sorts indexes into that list, and the inserts read it back unsorted.
 * Database errors in the build end in fail, which closes the progress window and rolls back before
 * it reports.
 */
#include "mailingbatch.h"
#include "dialect.h"
#include "faultlog.h"
#include "progressrun.h"
#include "prompter.h"
#include "recordset.h"
#include "values.h"

#include <QRegularExpression>
#include <algorithm>
#include <numeric>

namespace letters {

namespace {

const QString kModule = QStringLiteral("frmMaillings");

QString text(const qv::db::Recordset& rs, const char* column)
{
    return qv::TextOrEmpty(rs.Value(QLatin1String(column)));
}

// Null becomes 0, which the recipient code reads as no contact or no address, so a missing id and
// an id of 0 are treated alike.
qint64 whole(const QVariant& v)
{
    return v.isNull() ? 0 : v.toLongLong();
}

/** "FROM view WHERE (strwhere) AND data >= ? AND data < ?", the condition left out when empty. */
QString sourceClause(const MailingType& t)
{
    // Names cannot be bound as parameters, so they are joined into the text; BuildBatch passes
    // them through IsPlainName before it comes here. The two placeholders take the range, start
    // first.
    QString sql = QStringLiteral(" FROM ") + t.workingView + QStringLiteral(" WHERE ");
    // A condition "a = 1 OR b = 2" becomes "(a = 1 OR b = 2) AND ...", so both branches stay
    // limited by the dates.
    if (!t.strwhere.trimmed().isEmpty())
        sql += u'(' + t.strwhere + QStringLiteral(") AND ");
    return sql + t.data + QStringLiteral(" >= ? AND ") + t.data + QStringLiteral(" < ?");
}

/** The counter rows locked for this transaction: the greatest last number (Null counts as 1), 0 and
 *  *rows false when the table is empty. */
std::optional<qint64> lockCounter(qv::db::Connection& c, bool* rows)
{
    const QString lock = c.backend() == qv::db::Backend::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString();
    const auto rs = c.OpenRecordset(QStringLiteral("SELECT mailling_no FROM tbContadores") + lock);
    if (!rs)
        return std::nullopt;
    *rows = rs->RecordCount() > 0;
    // With an empty table the result stays 0 and the first letter is number 1; a single row
    // holding Null gives 1, so the first letter is number 2.
    qint64 last = 0;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        const QVariant v = rs->Value(0);
        last = std::max(last, v.isNull() ? qint64(1) : v.toLongLong());
    }
    return last;
}

/** Recipient of one source row: the policy's mailing contact and address, else the row's contact (type 7:
 *  the insurer); the address, when still 0, the contact's default or any. */
std::optional<Recipient> recipientOf(qv::db::Connection& c, int tipo, const qv::db::Recordset& row)
{
    Recipient r;
    bool ok = true;
    // Type 7 does not ask the policy, so moradaId stays 0 and the insurer's address comes from
    // AddressOf below.
    if (tipo == 7) {
        r.contactId = whole(row.Value(QStringLiteral("seguradora_id")));
    } else {
        const auto policy = c.OpenRecordset(QStringLiteral("SELECT envio_contacto_id, envio_morada_id FROM tbClientes_Apolices "
                                                           "WHERE apolice_id = ?"),
                                            {row.Value(QStringLiteral("apolice_id"))});
        if (!policy)
            return std::nullopt;
        if (!policy->EOF_()) {
            r.contactId = whole(policy->Value(0));
            r.moradaId = whole(policy->Value(1));
        }
        if (r.contactId == 0)
            r.contactId = whole(row.Value(QStringLiteral("contacto_id")));
    }
    // A row without a contact skips the lookup but is still returned, so its notice gets a detail
    // row with contact 0. Only a failed query gives nullopt.
    if (r.moradaId == 0 && r.contactId != 0)
        r.moradaId = AddressOf(c, r.contactId, &ok);
    if (!ok)
        return std::nullopt;
    return r;
}

// Either pointer may be null, when that step has not begun or is already over. Callers pass the
// connection's error text as an argument, so it is read before the rollback runs.
BuildResult fail(qv::ProgressRun* progress, qv::db::Transaction* tx, const QString& description)
{
    if (progress)
        progress->Close();
    if (tx)
        tx->rollback();
    BuildResult r;
    r.kind = qv::Outcome::Kind::Failed;
    r.message = description.isEmpty() ? QStringLiteral("Erro na base de dados.") : description;
    qv::ReportErrorText(kModule, QStringLiteral("Command9_Click"), r.message);
    return r;
}

} // namespace

bool ReadMailingTypes(qv::db::Connection& c, QList<MailingType>* types, QString* error)
{
    // Cleared before the query, so a failure leaves an empty list and not the rows of an earlier
    // call.
    types->clear();
    const auto rs = c.OpenRecordset(QStringLiteral("SELECT * FROM tbMailling_Tipos WHERE descrit is not null ORDER BY descrit"));
    if (!rs) {
        *error = c.LastErrorText();
        return false;
    }
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        MailingType t;
        // The "#" form is what BuildableType parses. A type numbered 15 is still listed here, but
        // its key "#15" is turned down when a batch is built.
        t.key = u'#' + text(*rs, "tipo_id");
        t.descrit = text(*rs, "descrit");
        t.data = text(*rs, "data");
        t.tabela = text(*rs, "tabela");
        t.strwhere = text(*rs, "strwhere");
        t.workingView = text(*rs, "working_view");
        t.doc = text(*rs, "doc");
        t.pRegistry = text(*rs, "p_registry");
        t.agruparId = text(*rs, "agrupar_id");
        t.rootField = text(*rs, "root_field");
        t.relatedId = text(*rs, "related_id");
        t.agrupar2Id = text(*rs, "agrupar2_id");
        types->append(t);
    }
    return true;
}

bool ReadLastBatches(qv::db::Connection& c, QList<BatchListRow>* rows, QString* error)
{
    rows->clear();
    // The join drops batches whose tipo_id has no row in tbMailling_Tipos.
    const auto rs = c.OpenRecordset(QStringLiteral("SELECT tbMailling.*, tbMailling_Tipos.descrit as tipo FROM tbMailling, tbMailling_Tipos "
                                                   "WHERE tbMailling.tipo_id = tbMailling_Tipos.tipo_id ORDER BY lote_id DESC"));
    if (!rs) {
        *error = c.LastErrorText();
        return false;
    }
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
        rows->append({rs->Value(QStringLiteral("lote_id")).toLongLong(), rs->Value(QStringLiteral("created_date")).toDateTime(),
                      text(*rs, "tipo"), text(*rs, "created_by")});
    return true;
}

std::optional<int> BuildableType(const QString& key)
{
    // "#7" gives 7 and "#12" gives 12, while "#0", "#07", "#13" and "7" do not match. The captured
    // group holds one or two digits, so toInt cannot fail.
    static const QRegularExpression re(QStringLiteral("^#([1-9]|1[0-2])$"));
    const auto m = re.match(key);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

QString SummaryRestriction(const qv::db::Dialect& d, const MailingType& t, QDate from, QDate to)
{
    const QString column = t.workingView + u'.' + t.data;
    // bracketed as the build does, so an OR in the condition cannot reach past the dates
    QString sql = t.strwhere.trimmed().isEmpty() ? QString() : u'(' + t.strwhere + QStringLiteral(") AND ");
    // For 1 to 31 March 2024 this form ends at <= 2024-03-31 23:59:59, the other at < the literal
    // for 2024-04-01. Both take in the last day.
    if (d.backend() == qv::db::Backend::TSql)
        return sql + column + QStringLiteral(" >= CONVERT(DATETIME,' ") + from.toString(QStringLiteral("yyyy-MM-dd"))
            + QStringLiteral(" 0:00:00',102) AND ") + column + QStringLiteral(" <= CONVERT(DATETIME,' ")
            + to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59',102)");
    return sql + column + QStringLiteral(" >= ") + d.DayLiteral(from) + QStringLiteral(" AND ") + column + QStringLiteral(" < ")
        + d.DayLiteral(to.addDays(1));
}

QList<qint64> NumberLetters(const QList<QPair<qint64, qint64>>& pairs, qint64 last, bool grouped)
{
    QList<qint64> numbers;
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        // Only neighbours are compared, so equal pairs must already stand together. After 40, the
        // pairs (5,1), (5,1), (5,2) give 41, 41, 42 grouped and 41, 42, 43 separate. The test for
        // i == 0 also keeps the look back inside the list.
        if (!grouped || i == 0 || pairs.at(i) != pairs.at(i - 1))
            ++last;
        numbers << last;
    }
    return numbers;
}

qint64 AddressOf(qv::db::Connection& c, qint64 contactId, bool* ok)
{
    // The second query runs only when the first worked and found no default. *ok is set to false
    // on failure and never to true, so the caller must start it as true and may share it between
    // calls.
    bool good = true;
    QVariant v = c.Scalar(QStringLiteral("SELECT morada_id FROM tbContactos_Moradas WHERE contacto_id = ? AND morada_default <> 0"),
                          {contactId}, &good);
    if (good && whole(v) == 0)
        v = c.Scalar(QStringLiteral("SELECT morada_id FROM tbContactos_Moradas WHERE contacto_id = ?"), {contactId}, &good);
    if (!good)
        *ok = false;
    return whole(v);
}

BuildResult BuildBatch(qv::db::Connection& c, const BuildRequest& r)
{
    const std::optional<int> tipo = BuildableType(r.type.key);
    const MailingType& t = r.type;
    // the names the type gives for its source, date and key columns: plain names only
    if (!tipo || !qv::db::IsPlainName(t.workingView) || !qv::db::IsPlainName(t.data) || !qv::db::IsPlainName(t.relatedId))
        return fail(nullptr, nullptr, QStringLiteral("O tipo de mailling não indica a origem, a data ou a chave dos registos."));
    // The end is midnight after the last day: 1 to 31 March binds 1 March 0:00 and 1 April 0:00,
    // and the end itself is excluded.
    const QVariantList range{QDateTime(r.from, QTime(0, 0)), QDateTime(r.to.addDays(1), QTime(0, 0))};

    bool ok = true;
    // Counted before the transaction opens, so an empty range ends without writing. Afterwards the
    // number only sizes the progress bar; the loop below runs to the end of its own recordset.
    const qint64 count = c.Scalar(QStringLiteral("SELECT COUNT(*)") + sourceClause(t), range, &ok).toLongLong();
    if (!ok)
        return fail(nullptr, nullptr, c.LastErrorText());
    if (count == 0) {
        BuildResult none;
        none.kind = qv::Outcome::Kind::Refused;
        none.message = QStringLiteral("Não é possível processar o lote porque não existem registos para as restrições indicadas.");
        qv::MsgBox(none.message, qv::Mb::Information, QString());
        return none;
    }
    qv::ProgressRun progress;
    if (progress.error())
        return fail(nullptr, nullptr, progress.error().description);
    progress.Start(int(count), QStringLiteral("Construindo registos de Maillings ..."), QStringLiteral("Maillings"), 0);
    qv::db::Transaction tx(c);

    // The counter first: a second builder waits here until this batch is committed.
    bool counterRows = false;
    const std::optional<qint64> last = lockCounter(c, &counterRows);
    if (!last)
        return fail(&progress, &tx, c.LastErrorText());
    if (c.Execute(QStringLiteral("INSERT INTO tbMailling (tipo_id, created_date, created_by) VALUES (?, ") + c.dialect().Now()
                      + QStringLiteral(", ?)"),
                  {*tipo, r.user})
        != 1)
        return fail(&progress, &tx, c.LastErrorText());
    // Read straight after the insert, before another insert can change it; each detail row needs
    // this id.
    const qint64 lote = c.LastIdentity().toLongLong();
    if (lote <= 0) {
        // No id: the build ends quietly, nothing kept.
        progress.Close();
        tx.rollback();
        BuildResult quiet;
        quiet.kind = qv::Outcome::Kind::Failed;
        return quiet;
    }
    const auto rows = c.OpenRecordset(QStringLiteral("SELECT *") + sourceClause(t) + QStringLiteral(" ORDER BY ") + t.relatedId, range);
    if (!rows)
        return fail(&progress, &tx, c.LastErrorText());
    // The recipients first, in source order; each row is then inserted once, with its letter number.
    QList<QVariant> related;
    QList<QPair<qint64, qint64>> recipients;
    for (rows->MoveFirst(); !rows->EOF_(); rows->MoveNext()) {
        const std::optional<Recipient> to = recipientOf(c, *tipo, *rows);
        if (!to)
            return fail(&progress, &tx, c.LastErrorText());
        related << rows->Value(t.relatedId);
        recipients << qMakePair(to->contactId, to->moradaId);
        progress.Advance(1);
    }
    // Numbered by recipient and address; rows alike keep the order of their insertion (their mailling_id).
    QList<qsizetype> order(recipients.size());
    // order holds indexes into recipients. With recipients (9,1), (4,2), (9,1) after number 40,
    // grouped, order is 1, 0, 2, the numbers are 41, 42, 42, and numberOf gives 42, 41, 42 back in
    // source order.
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return recipients.at(a) < recipients.at(b); });
    QList<QPair<qint64, qint64>> sorted;
    for (const qsizetype i : std::as_const(order))
        sorted << recipients.at(i);
    const QList<qint64> numbers = NumberLetters(sorted, *last, r.grouped);
    QList<qint64> numberOf(recipients.size());
    for (qsizetype k = 0; k < order.size(); ++k)
        numberOf[order.at(k)] = numbers.at(k);
    const QString insert = QStringLiteral("INSERT INTO tbMailling_Details (lote_id, tipo_id, related_id, mailling_no, contacto_id, morada_id) "
                                          "VALUES (?, ?, ?, ?, ?, ?)");
    for (qsizetype i = 0; i < recipients.size(); ++i)
        if (c.Execute(insert, {lote, *tipo, related.at(i), numberOf.at(i), recipients.at(i).first, recipients.at(i).second}) != 1)
            return fail(&progress, &tx, c.LastErrorText());
    const int details = int(recipients.size());
    // The numbers never fall along the sorted list, so its last one is the greatest. Without rows
    // the counter keeps its value.
    const qint64 highest = numbers.isEmpty() ? *last : numbers.last();
    // The update has no WHERE, so each counter row ends with the same number. An empty table is
    // left empty.
    if (counterRows && c.Execute(QStringLiteral("UPDATE tbContadores SET mailling_no = ?"), {highest}) < 0)
        return fail(&progress, &tx, c.LastErrorText());
    progress.Close();
    // The progress window is already closed, so fail gets no pointer to it.
    if (!tx.commit())
        return fail(nullptr, &tx, c.LastErrorText());
    qv::MsgBox(QStringLiteral("Lote construído com sucesso."), qv::Mb::Information, QStringLiteral("Maillings"));

    BuildResult done;
    done.loteId = lote;
    done.details = details;
    // 0 marks a batch without details; lastNumber then repeats the counter's value.
    done.firstNumber = numbers.isEmpty() ? 0 : numbers.first();
    done.lastNumber = highest;
    return done;
}

QString EventTypesSql()
{
    return QStringLiteral("SELECT * FROM tbContactos_Eventos_Tipos ORDER BY descrit");
}

} // namespace letters
