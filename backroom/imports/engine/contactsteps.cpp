/*
 * Turns the current row of an import into the writes for one contact and keeps the run's own
 * bookkeeping around them. RunFrame::Start opens the log header and the progress window, the
 * caller works through the rows with ContactIds and ContactSteps, and Finish or Failed ends the
 * run. ContactSteps resolves column names through a cache that lasts until reset(), so a change of
 * file needs that call before the next row. New rows go through ImportSql, which may hold them
 * back; a contact's held rows are therefore flushed before its table is read or updated. A false
 * return means stop, with the text left in an error member or the result.
 */
#include "contactsteps.h"
#include "counters.h"
#include "importfields.h"
#include "moddata.h"
#include "parentlocks.h"
#include "qvvariant.h"
#include <QDate>

namespace qv::imports {

// "Ana Maria Silva" gives c = 0 and b = 10, so given is "Ana Maria", surname "Silva" and, without
// a key, the short name "Ana Silva". "Ana Silva, Dr." gives c = 10 and b = 4, so the surname is
// the 5 characters from index 4, "Silva". A single word "Ana" without a key gets the short name
// "Ana Ana".
NameParts SplitPersonName(const QString& n, const QString& key)
{
    const qsizetype len = n.size();
    const qsizetype c = n.lastIndexOf(u',') + 1; // 1-based, 0 when none
    // Positions are 1-based, so c - 2 is the 0-based index just before the comma. It is held at 0
    // because lastIndexOf counts a negative start from the end of the text, which would search
    // behind a leading comma.
    const qsizetype b = c ? n.lastIndexOf(u' ', c - 2 < 0 ? 0 : c - 2) + 1 : n.lastIndexOf(u' ') + 1;
    const qsizetype firstBlank = n.indexOf(u' ');
    const qsizetype f = firstBlank < 0 ? len + 1 : firstBlank + 1;
    NameParts p;
    p.given = b == 0 ? n : n.left(b - 1);
    if (c != 0)
        p.surname = n.mid(b, c - 1 - b);
    else
        p.surname = b == 0 ? n : n.mid(b);
    p.shortName = !key.trimmed().isEmpty() ? key.trimmed() : n.left(f - 1) + u' ' + p.surname;
    return p;
}

// The order matters: UpdateColumns pairs entry i with stored value i, so the values must be read
// in this same order of targets. The source dnascimento feeds two targets, each judged by its own
// stored value.
const StoredColumn kPersonColumns[12] = {
    {"no_bi", "no_bi", 3}, {"profissao", "profissao", 3}, {"titulo", "titulo", 3}, {"empresa_no", "empresa_no", 3},
    {"empresa", "empresa", 3}, {"empresa_cargo", "empresa_cargo", 3}, {"empresa_dep", "empresa_dep", 3},
    {"sexo", "sexo_id", 0}, {"dnascimento", "dnascimento", 1}, {"dnascimento", "daniversario", 1},
    {"carta_conducao", "carta_conducao", 3}, {"data_carta_conducao", "data_carta_conducao", 1}};

// The name carries the day only, so runs on the same date get the same name and FindOrAddGroup
// puts their records in one group. The local date stands in when the server gives none.
QString RunGroupName(qv::db::Connection& c)
{
    const QVariant today = modCode::GetServerDate(c);
    return QStringLiteral("Importação de ")
           + (qv::IsEmptyOrNull(today) ? QDate::currentDate() : today.toDate()).toString(QStringLiteral("dd-MM-yyyy"));
}

bool FindOrAddGroup(ImportSql& sql, const QString& table, const QString& name, qint64* id)
{
    QVariant v;
    // MIN yields a row even without a match, with Null for "no such group", and picks the lowest
    // id when several groups share the name.
    if (!sql.scalar(QStringLiteral("SELECT MIN(tipo_id) FROM ") + sql.table(table) + QStringLiteral(" WHERE descrit = ?"), {name}, &v))
        return false;
    *id = qv::IsEmptyOrNull(v) ? 0 : v.toLongLong();
    if (!*id)
        *id = sql.insertReturning(QStringLiteral("INSERT INTO ") + sql.table(table) + QStringLiteral(" (descrit) VALUES (?) RETURNING tipo_id"), {name});
    return *id != 0;
}

bool ReadCreateRights(ImportSql& sql, const QString& table, const QString& user, CreateRights* rights)
{
    // The left joins keep the user's row when there is no default group or no entry for it in the
    // rights table; found is then true with both codes empty. Only an unknown user leaves found
    // false.
    auto q = sql.query(QStringLiteral("SELECT p.group_code, p.user_code FROM tbUsers u "
                                            "LEFT JOIN tbGroups_Users_Links l ON l.user_id = u.user_id AND l.predef <> 0 "
                                            "LEFT JOIN tbGroups g ON g.group_id = l.group_id LEFT JOIN ")
                                 + sql.table(table) + QStringLiteral(" p ON p.code = g.code WHERE u.descrit = ? ORDER BY u.user_id LIMIT 1"),
                             {user});
    if (!q)
        return false;
    if (q->next()) {
        rights->found = true;
        // Built from a literal so that the code is an empty string and not a null QString, which
        // could be bound as Null.
        rights->group = q->value(0).isNull() ? QString(QLatin1String("")) : q->value(0).toString();
        rights->user = q->value(1).isNull() ? QString(QLatin1String("")) : q->value(1).toString();
    }
    q->finish();
    return true;
}

// With a block, remaining should count the records still to come, this one included, so that one
// take covers the case where all of them are new. For 10 records and a first id of 101, m_next is
// 101 and m_end 111; a used-up block simply leads to another.
bool ContactIds::take(qint64 remaining, qint64* id, QString* error)
{
    // A take that fails without an error text from the connection is reported as a missing
    // counter.
    const auto noCounter = [this, error] {
        *error = m_c.LastErrorText().isEmpty() ? QStringLiteral("Não existe o contador de contactos (tbContadores.contacto_id).")
                                               : m_c.LastErrorText();
        return false;
    };
    if (!m_block) {
        const std::optional<qint64> v = qv::db::Counters::TakeColumn(m_c, QStringLiteral("contacto_id"));
        if (!v)
            return noCounter();
        *id = *v;
        return true;
    }
    if (m_next >= m_end) {
        const qint64 n = qMax<qint64>(1, remaining);
        const std::optional<qint64> first = qv::db::Counters::TakeColumnBlock(m_c, QStringLiteral("contacto_id"), n);
        if (!first)
            return noCounter();
        m_next = *first;
        m_end = *first + n;
    }
    *id = m_next++;
    return true;
}

// With ids 101 to 110 taken as a block and four used, m_next is 105 and m_end 111, so 6 go back.
// Without a block both are 0 and the amount is 0.
bool ContactIds::giveBack(QString* error)
{
    if (!qv::db::Counters::GiveBackColumn(m_c, QStringLiteral("contacto_id"), m_end - m_next)) {
        *error = m_c.LastErrorText();
        return false;
    }
    // Marks the tail as gone: a later take() opens a new block instead of handing out returned
    // ids, and a second call gives back 0.
    m_next = m_end;
    return true;
}

bool RunFrame::Start(qv::db::Recordset& rs, const QString& user, const QString& title, ImportRunResult* r)
{
    // Failed is the starting state, so each early return already carries it; Finish alone changes
    // it to Done.
    r->kind = ImportRunResult::Kind::Failed;
    // the lines' keys are searched set-wise: on the tables' real numbers, not the planner's defaults
    if (!m_c.FreshenStatistics()) {
        r->message = m_c.LastErrorText();
        return false;
    }
    if (!m_log.Open(ImportKind::Contacts, user)) {
        r->message = m_log.error();
        return false;
    }
    // Set before the remaining checks, so a run that fails from here on can still be traced to its
    // log header.
    r->importId = m_log.ImportId();
    if (m_progress.error()) {
        Failed(*r, m_progress.error().description);
        return false;
    }
    rs.MoveFirst();
    m_progress.Start(rs.RecordCount(), QStringLiteral("Importação de dados em curso ..."), title, 0);
    return true;
}

// The order is binding: the unused ids and the log's end are written before the commit, so that a
// failure in either, or in the commit itself, ends in the same rollback.
bool RunFrame::Finish(ContactIds& ids, ImportRunResult* r)
{
    m_progress.Close();
    QString error;
    if (!ids.giveBack(&error))
        return Failed(*r, error), false;
    if (!m_log.Close())
        return Failed(*r, m_log.error()), false;
    if (!m_run.commit())
        return Failed(*r, m_c.LastErrorText()), false;
    r->kind = ImportRunResult::Kind::Done;
    return true;
}

// Leaves importId and the counts in r as they stand. The copy returned lets a caller end its run
// in one statement; Start and Finish ignore it and return false.
ImportRunResult RunFrame::Failed(ImportRunResult& r, const QString& error)
{
    Abort();
    r.kind = ImportRunResult::Kind::Failed;
    r.message = error;
    return r;
}

void RunFrame::Abort()
{
    m_progress.Close();
    m_run.rollback();
}

// " masc" gives 1; "F" and an empty text both give 2.
int SexCode(const QString& text) { return text.trimmed().startsWith(u'M', Qt::CaseInsensitive) ? 1 : 2; }

// The SQL object and the record set are kept by reference and must outlive this object; cells are
// read from whatever row the record set is on at that moment.
ContactSteps::ContactSteps(ImportSql& sql, const qv::db::Recordset& rs, ColumnFinder find, BeginStep begin, PhoneKindRule kinds)
    : m_sql(sql), m_rs(rs), m_find(std::move(find)), m_begin(std::move(begin)), m_kinds(std::move(kinds))
{
}

// The postal codes stay, since they come from the database and not from the file's columns.
void ContactSteps::reset()
{
    m_cols.clear();
    m_hasObs = -1;
    m_present = Present();
}

int ContactSteps::column(const QString& name)
{
    auto it = m_cols.constFind(name);
    // An absent column is cached too, as -1, so the finder is asked once per name until reset().
    if (it == m_cols.cend())
        it = m_cols.insert(name, m_find(name));
    return it.value();
}

QVariant ContactSteps::cell(const QString& name)
{
    const int i = column(name);
    return i < 0 ? QVariant() : m_rs.Value(i);
}

// The trimmed value of a column; empty when absent, Null or blank.
QString ContactSteps::filled(const QString& name)
{
    const QVariant v = cell(name);
    return qv::IsEmptyOrNull(v) ? QString() : modData::ValueText(v).trimmed();
}

namespace {
// Column 0 of a family has no number: morada, morada1, morada2 and so on.
QString suffix(int n) { return n == 0 ? QString() : QString::number(n); }
} // namespace

bool ContactSteps::Notes(qint64 id, bool checkExisting)
{
    // m_hasObs is -1 until looked up, then 0 or 1; a file without any obs column costs no query
    // per contact.
    if (m_hasObs < 0) {
        m_hasObs = 0;
        for (int i = 1; i <= 9 && !m_hasObs; ++i)
            m_hasObs = has(QStringLiteral("obs") + QString::number(i)) ? 1 : 0;
    }
    if (!m_hasObs)
        return true;
    if (checkExisting) {
        QVariant v;
        // A note still held in memory would be missed by the count below, and the contact would
        // get a second one.
        if (!m_sql.flushRows(QStringLiteral("tbContactos_Obs"), id))
            return sqlFail();
        if (!m_sql.scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Obs WHERE contacto_id = ?"), {id}, &v))
            return sqlFail();
        if (v.toLongLong() > 0)
            return true;
    }
    QString obs;
    for (int i = 1; i <= 9; ++i) {
        const QString name = QStringLiteral("obs") + QString::number(i);
        // The test is on the column, not its content: obs1 "a" and obs3 "b" without an obs2 give
        // "\n\ra\n\rb".
        if (has(name))
            obs += QStringLiteral("\n\r") + modData::ValueText(cell(name));
    }
    if (!begin())
        return false;
    if (!m_sql.insertRow(QStringLiteral("tbContactos_Obs"), QStringLiteral("INSERT INTO tbContactos_Obs (contacto_id, obs) VALUES "),
                         {id, ParamValue(obs, 3)}, id))
        return sqlFail();
    return true;
}

// Expects two columns, the text first and the default flag second; a Null flag counts as not
// default.
bool ContactSteps::readChannel(const QString& table, const QString& columns, qint64 id, Channel* ch)
{
    if (!m_sql.flushRows(table, id))
        return sqlFail();
    auto q = m_sql.query(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE contacto_id = ?"), {id});
    if (!q)
        return sqlFail();
    while (q->next()) {
        ch->values << q->value(0).toString();
        if (q->value(1).toLongLong() != 0)
            ++ch->defaults;
    }
    q->finish();
    return true;
}

bool ContactSteps::postalCode(const QString& code, QVariant* id)
{
    // the postal-code catalogue does not change during a run: each code is asked once
    const auto it = m_postalCodes.constFind(code.toUpper());
    // A code the catalogue lacks is cached as Null, so it is not asked again either.
    if (it != m_postalCodes.cend()) {
        *id = it.value();
        return true;
    }
    QVariant v;
    if (!m_sql.scalar(QStringLiteral("SELECT MIN(cpostal_id) FROM tbContactos_Moradas_Cpostais WHERE codigo = ?"), {code}, &v))
        return sqlFail();
    *id = qv::IsEmptyOrNull(v) ? qv::Null() : QVariant(v.toLongLong());
    // Bounds the memory by starting over; codes dropped here are just queried again.
    if (m_postalCodes.size() >= 20000)
        m_postalCodes.clear();
    m_postalCodes.insert(code.toUpper(), *id);
    return true;
}

void ContactSteps::findPresent()
{
    if (m_present.known)
        return;
    for (int n = 0; n <= 9; ++n)
        if (has(QStringLiteral("morada") + suffix(n)))
            m_present.moradas << n;
    // The position in this list is the family number handed to the PhoneKindRule, and the order
    // decides which number comes first and may become the default.
    const struct { const char* family; int count; } families[] = {{"telefone", 10}, {"telemovel", 10}, {"fax", 3}};
    for (int f = 0; f < 3; ++f)
        for (int n = 0; n < families[f].count; ++n)
            if (has(QString::fromLatin1(families[f].family) + suffix(n)))
                m_present.phones << qMakePair(f, QString::fromLatin1(families[f].family) + suffix(n));
    for (int n = 0; n <= 9; ++n)
        if (has(QStringLiteral("email") + suffix(n)))
            m_present.mails << QStringLiteral("email") + suffix(n);
    m_present.known = true;
}

// Expects findPresent() to have run and stored to hold the contact's addresses, or nothing for a
// new contact.
bool ContactSteps::addresses(qint64 id, Channel& stored)
{
    for (const int n : std::as_const(m_present.moradas)) {
        const QString morada = QStringLiteral("morada") + suffix(n);
        const QString value = filled(morada);
        if (value.isEmpty())
            continue;
        bool repeated = false;
        for (const QString& s : std::as_const(stored.values))
            if (s.trimmed().compare(value, Qt::CaseInsensitive) == 0) {
                repeated = true;
                break;
            }
        if (repeated)
            continue;
        const int isDefault = stored.defaults == 0 ? 1 : 0;
        const QString codeCol = QStringLiteral("cod_postal") + suffix(n), placeCol = QStringLiteral("localidade") + suffix(n);
        const bool hasCode = has(codeCol), hasPlace = has(placeCol);
        QVariant cpostalId = qv::Null();
        const QString code = hasCode ? filled(codeCol) : QString();
        if (!code.isEmpty() && !postalCode(code, &cpostalId))
            return false;
        // A code found in the catalogue is stored through cpostal_id alone, with the text columns
        // Null; otherwise the file's own code and place are kept as text.
        const bool inCatalogue = !qv::IsEmptyOrNull(cpostalId);
        QString columns = QStringLiteral("contacto_id, descrit, morada, cpostal_id, pais_id, morada_default");
        QVariantList values{id, qv::Null(), ParamValue(TransString(value), 3), cpostalId, 173, isDefault};
        // Column and value must be added in step, since values are matched by position. The choice
        // rests on the file's columns and not on the row's content.
        if (hasCode) {
            columns += QStringLiteral(", cpostal");
            values << (inCatalogue ? qv::Null() : ParamValue(cell(codeCol), 3));
        }
        if (hasPlace) {
            columns += QStringLiteral(", localidade_descrit");
            const QVariant place = cell(placeCol);
            values << (inCatalogue || qv::IsEmptyOrNull(place) ? qv::Null() : ParamValue(TransString(modData::ValueText(place)), 3));
        }
        if (!begin())
            return false;
        // Index 4 is pais_id in the list above; a column put before it would shift this index.
        if (!m_sql.keep({{QStringLiteral("tbPaises"), QStringLiteral("pais_id"), values.at(4)}}))
            return fail(m_sql.connection().LastErrorText());
        if (!m_sql.insertRow(QStringLiteral("tbContactos_Moradas"), QStringLiteral("INSERT INTO tbContactos_Moradas (") + columns + QStringLiteral(") VALUES "),
                             values, id))
            return sqlFail();
        // Remembered for the rest of the row: a morada1 equal to morada is then skipped, and with
        // the default count raised a different one is added with flag 0.
        stored.values << value;
        stored.defaults += isDefault;
    }
    return true;
}

// One numbered column of a family: added unless a stored entry contains it (as the database compares:
// without case, accents kept); the first new one is the default when the contact has none.
bool ContactSteps::containedEntry(qint64 id, Channel& stored, const QString& column, const QString& table, const QString& insert, int family)
{
    const QString value = filled(column);
    if (value.isEmpty())
        return true;
    const int isDefault = stored.defaults == 0 ? 1 : 0;
    // The test goes one way: with "123456" stored, "3456" is skipped, but with "3456" stored,
    // "123456" is added.
    for (const QString& s : std::as_const(stored.values))
        if (s.contains(value, Qt::CaseInsensitive))
            return true;
    QVariantList values{id, value};
    // E-mails pass family -1 and get no kind, so the value list has three entries instead of four
    // and must match the columns named in insert.
    if (family >= 0)
        values << m_kinds(family, value);
    values << isDefault;
    if (!begin())
        return false;
    if (!m_sql.insertRow(table, insert, values, id))
        return sqlFail();
    stored.values << value;
    stored.defaults += isDefault;
    return true;
}

// Pass existing as false only for a contact without stored channels, because nothing is read then
// and repeats would go unnoticed. The three telephone families share one list, so a fax equal to a
// telefone of the same row is not added and there is one default among them.
bool ContactSteps::Channels(qint64 id, bool existing)
{
    findPresent(); // the file's columns of each family, in their order
    Channel moradas, phones, mails;
    if (existing) {
        if (!readChannel(QStringLiteral("tbContactos_Moradas"), QStringLiteral("morada, morada_default"), id, &moradas)
            || !readChannel(QStringLiteral("tbContactos_Telefones"), QStringLiteral("telefone, telefone_default"), id, &phones)
            || !readChannel(QStringLiteral("tbContactos_Emails"), QStringLiteral("email, email_default"), id, &mails))
            return false;
    }
    if (!addresses(id, moradas))
        return false;
    const QString phoneTable = QStringLiteral("tbContactos_Telefones"), mailTable = QStringLiteral("tbContactos_Emails");
    const QString phone = QStringLiteral("INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES ");
    for (const auto& p : std::as_const(m_present.phones))
        if (!containedEntry(id, phones, p.second, phoneTable, phone, p.first))
            return false;
    const QString mail = QStringLiteral("INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES ");
    for (const QString& column : std::as_const(m_present.mails))
        if (!containedEntry(id, mails, column, mailTable, mail, -1))
            return false;
    return true;
}

// The values come back in the order of columns, as UpdateColumns needs them; without a row the
// list is empty. Only the first row is read.
bool ContactSteps::ReadRow(const QString& table, const QStringList& columns, qint64 id, QVariantList* values, bool* found)
{
    if (!m_sql.flushRows(table, id))
        return sqlFail();
    auto q = m_sql.query(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table
                                   + QStringLiteral(" WHERE contacto_id = ?"),
                               {id});
    if (!q)
        return sqlFail();
    values->clear();
    *found = q->next();
    if (*found)
        for (int i = 0; i < columns.size(); ++i)
            *values << q->value(i);
    q->finish();
    return true;
}

bool ContactSteps::UpdateColumn(const QString& table, const QString& column, const QVariant& value, qint64 id)
{
    if (!begin())
        return false;
    // An UPDATE cannot reach a row that is still held in memory, so the contact's held rows of
    // this table are written first.
    if (!m_sql.flushRows(table, id))
        return sqlFail();
    // table and column come from the callers' fixed lists
    if (!m_sql.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE contacto_id = ?").arg(table, column), {value, id}))
        return sqlFail();
    return true;
}

// Without force, stored must hold at least n values in the order of cols; with force it is not
// looked at. If the stored dnascimento is filled and daniversario is Null, only daniversario is
// written. The file having the column is what counts, not whether its cell is filled. A failure
// stops the loop with the earlier columns already updated.
bool ContactSteps::UpdateColumns(const QString& table, const StoredColumn* cols, int n, const QVariantList& stored, qint64 id, bool force)
{
    for (int i = 0; i < n; ++i) {
        const QString source = QString::fromLatin1(cols[i].source);
        if (!has(source) || (!force && !stored.at(i).isNull()))
            continue;
        const QVariant value = cols[i].kind == 0 ? QVariant(SexCode(modData::ValueText(cell(source)))) : ParamValue(cell(source), cols[i].kind);
        if (!UpdateColumn(table, QString::fromLatin1(cols[i].target), value, id))
            return false;
    }
    return true;
}

} // namespace qv::imports
