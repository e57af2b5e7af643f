/*
 * Brings a recordset of contacts into the database: a record is matched to a stored contact by tax
 * number, key or full name, then updates that contact or creates a new one, and is logged.
 * RunContactImport hands over to Run::go(), which checks the file and settings before walking the
 * records through matchLine(), create() or update(), and the Channels step. With transactions on,
 * one transaction opened late by begin() covers the run, inserts may be held and written in
 * groups, and matches are read 64 records at a time. That needs order: held contacts are flushed
 * before a search, and create() reports new keys to created().
 */
#include "contactimport.h"
#include "importfields.h"
#include "importlog.h"
#include "importsql.h"
#include "moddata.h"
#include "parentlocks.h"
#include "qvvariant.h"
#include <QHash>
#include <QSet>
#include <QStringList>

namespace qv::imports {

// The comparison is exact and case-sensitive. go() relies on this list before the name is joined
// into SQL as a table name and as the stem of others, such as tbFornecedores_Tipos.
bool IsContactFile(const QString& table)
{
    static const QStringList files{QStringLiteral("tbOutros_Contactos"), QStringLiteral("tbClientes_Advogados"),
                                   QStringLiteral("tbFornecedores"), QStringLiteral("tbEntidades_Custos")};
    return files.contains(table);
}

namespace {

const QString kTitle = QStringLiteral("Importação");

// An id of 0 means that no contact was found; go() chooses between create() and update() on it.
// The other fields are the stored values that update() needs for its decisions and its log line.
struct Match {
    qint64 id = 0;
    QVariant chave, generoId;
    QString nomeUnion;
};

/** A small catalogue (areas of business, company types) held for the run. */
struct Catalogue {
    // These two names are put into the SQL text of catalogueKey(), so they must stay fixed names
    // set by the constructor and never come from the file.
    QString table, key;
    bool loaded = false;
    QList<QPair<qint64, QString>> rows; // in key order
};

/** The lines read ahead for their matches, in one statement per key column. */
constexpr int kAhead = 64;

/** A key as no value equal to it under the database's collation (without case; PostgreSQL's citext) can
 *  differ from it: compatibility forms decomposed, case folded, all but letters and digits dropped. Empty
 *  (not sure) when the key holds a character outside the Latin-1 letters whose equalities this keeps. */
QString looseKey(const QString& v, bool* sure)
{
    *sure = false;
    // One such character makes the whole key unsure. The caller must then ask the database, since
    // "ß" or "æ" could equal another spelling there that folding here would not reproduce.
    for (const QChar ch : v) {
        const char16_t u = ch.unicode();
        if (u > 0xFF || u == 0xDF || u == 0xE6 || u == 0xC6 || u == 0xF0 || u == 0xD0 || u == 0xFE || u == 0xDE || u == 0xF8 || u == 0xD8
            || u == 0xB5)
            return QString();
    }
    // Decomposition splits an accented letter into base and mark, and the mark is dropped with
    // spaces and punctuation: "São-Tomé 12" becomes "saotome12". The form is deliberately too
    // wide: "Sao Tome 12" gives the same text although the database keeps accents apart, so equal
    // loose forms only mean a possible match, while different ones rule it out.
    QString out;
    for (const QChar ch : v.normalized(QString::NormalizationForm_KD))
        if (ch.isLetterOrNumber())
            out += ch.toCaseFolded();
    *sure = true;
    // A key of punctuation alone, such as "---", gives an empty text with sure set to true, so
    // callers must test the flag and not the text.
    return out;
}

/** What the read-ahead knows of a line's match. */
struct AheadLine {
    // Ask sends the record to a query of its own, None means surely no stored contact at the time
    // of reading, and Found means that match holds the row.
    enum Kind { Ask, None, Found } kind = Ask;
    QString column;
    QString loose; // the key's loose form when sure
    Match match;
};

// update() reads these columns in this order and expects the area and company type right after
// them, at indexes 4 and 5 here.
const StoredColumn kInstitutionColumns[] = {
    {"cae", "cae", 3}, {"no_empregados", "no_empregados", 2}, {"capital", "capital", 2}, {"volume_negocios", "volume_negocios", 2}};

class Run {
public:
    // The connection, recordset and options are kept by reference and must outlive the Run.
    // Members are initialised in the order of their declaration, so m_sql has to stay declared
    // before m_log and m_steps, which are built from it.
    Run(qv::db::Connection& c, qv::db::Recordset& rs, const ContactImportOptions& o)
        : m_c(c), m_rs(rs), m_o(o), m_sql(c), m_log(m_sql),
          m_steps(
              m_sql, rs, [&rs](const QString& name) { return FieldColumn(name, rs); },
              [this](QString* error) {
                  // ContactSteps gets the run's own begin(), so that its writes join the same
                  // transaction as those made here; the error text is copied out because the steps
                  // report through their own error().
                  if (begin())
                      return true;
                  *error = m_error;
                  return false;
              },
              [&o](int family, const QString&) { return o.phoneKinds[family]; })
    {
        m_areas.table = QStringLiteral("tbContactos_Institucionais_Areas_Negocio");
        m_areas.key = QStringLiteral("area_negocio_id");
        m_types.table = QStringLiteral("tbContactos_Institucionais_Tipos");
        m_types.key = QStringLiteral("tipo_sociedade_id");
    }

    ContactImportResult go();

private:
    bool has(const QString& name) { return m_steps.has(name); }
    QVariant cell(const QString& name) { return m_steps.cell(name); }
    QString text(const QString& name) { return modData::ValueText(cell(name)); }

    // Returning false lets a caller store the text and leave in one statement; go() later passes
    // m_error to the frame.
    bool fail(const QString& error)
    {
        m_error = error;
        return false;
    }
    bool sqlFail() { return fail(m_sql.error()); }
    bool begin();
    /** The file's key of the current record: its column and trimmed value; false when it has none. */
    bool keyOf(const QString& fullName, QString* column, QString* value);
    bool match(const QString& fullName, Match* m);
    /** The matches of the next kAhead records, read set-wise (inside the run's transaction only). */
    bool readAhead();
    /** The current record's match: from the read-ahead when it is sure, else asked alone. */
    bool matchLine(int line, const QString& fullName, Match* m);
    void created(const QVariant& taxNumber, const QVariant& key, const QString& name);
    QString lineName()
    {
        // Without nome_completo the name is joined and then trimmed, so "Ana" with a blank surname
        // gives "Ana" and not "Ana " as the search value.
        if (m_exactFull)
            return text(QStringLiteral("nome_completo")).trimmed();
        return (text(QStringLiteral("nome")) + u' ' + text(QStringLiteral("apelido"))).trimmed();
    }
    /** A new contact; its full name is the file's own (untrimmed, the surname only when there is one),
     *  not the trimmed name the match looked for. */
    bool create(qint64* id);
    /** The person row of a new contact: the file's columns only. */
    bool personRow(qint64 id, const NameParts& parts);
    bool update(const Match& m);
    bool catalogueKey(Catalogue& cat, const QString& value, qint64* key);
    bool stepFail() { return fail(m_steps.error()); }
    // Lines are written in groups only inside the run's transaction; a line before its first change
    // stands outside it.
    bool logLine(qint64 relatedId, const QString& descrit, int outcome, const QVariant& obs = QVariant())
    {
        // Set again for each record because the transaction may open partway through the run,
        // which changes the answer of InTransaction().
        m_log.SetGrouped(m_o.transactions && m_c.InTransaction());
        return m_log.Line(ImportKind::Contacts, relatedId, descrit, outcome, obs);
    }
    bool insertLink(qint64 id)
    {
        return m_sql.insertRow(QStringLiteral("tbContactos_Tipos_Links"),
                               QStringLiteral("INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES "), {id, m_typeId}, id);
    }
    bool updateColumn(const QString& table, const QString& column, const QVariant& value, qint64 id)
    {
        // Errors of m_steps live in that object, so they are moved to m_error here; callers can
        // simply return false.
        return m_steps.UpdateColumn(table, column, value, id) || stepFail();
    }

    qv::db::Connection& m_c;
    qv::db::Recordset& m_rs;
    const ContactImportOptions& m_o;
    qv::db::Transaction m_run{m_c, qv::db::TransactionMode::AllOrNothing, qv::db::BeginLater{}}; // a failure undoes the whole run
    ImportSql m_sql;
    ImportLog m_log;
    ContactSteps m_steps;
    QString m_error;
    QString m_groupName;
    // Stays 0 until the first contact is created, so a run that only matches contacts neither
    // looks for nor adds a group.
    qint64 m_groupId = 0;
    qint64 m_typeId = 0;
    CreateRights m_rights;
    bool m_exactFull = false;
    ContactIds m_ids{m_c, m_o.transactions};
    // Counts the current record and those after it; go() lowers it as it moves on, and create()
    // passes it on when taking an id.
    int m_remaining = 0;
    Catalogue m_areas, m_types;
    ContactImportResult m_result;
    // Built once by the first new person. This holds because the columns of the file do not change
    // between records.
    QString m_personHead;
    QList<AheadLine> m_ahead;
    QHash<QString, QSet<QString>> m_createdAhead; // loose keys of contacts created since the read-ahead, by column
    QSet<qint64> m_matchedAhead;                  // contacts found since the read-ahead (a line may change them)
    bool m_aheadStale = false;                    // a contact created since has a key this cannot compare
};

// Called before many of the writes, not just the first, so m_run.Begin() has to accept being
// called again once the transaction is open. With transactions off it does nothing and succeeds.
bool Run::begin()
{
    if (m_o.transactions && !m_run.Begin())
        return fail(m_c.LastErrorText());
    return true;
}

// The tax number wins whenever its column exists, even if the cell is blank: a record with a blank
// no_contribuinte and chave "C12" has no key at all and becomes a new contact. A blank chave, in
// contrast, falls back to the name, so records of one file can search different columns.
bool Run::keyOf(const QString& fullName, QString* column, QString* value)
{
    if (has(QStringLiteral("no_contribuinte"))) {
        *column = QStringLiteral("no_contribuinte");
        *value = text(QStringLiteral("no_contribuinte")).trimmed(); // a blank tax number matches nothing
    } else if (has(QStringLiteral("chave")) && !text(QStringLiteral("chave")).trimmed().isEmpty()) {
        *column = QStringLiteral("chave");
        *value = text(QStringLiteral("chave")).trimmed();
    } else {
        *column = QStringLiteral("nome_union"); // the collation compares without case, accents kept
        *value = fullName;
    }
    return !value->isEmpty();
}

// Leaves m as it was when the record has no key or no row is found, so the caller must pass a
// fresh Match whose id is 0. True means that the search worked, not that it found something.
bool Run::match(const QString& fullName, Match* m)
{
    QString column, value;
    if (!keyOf(fullName, &column, &value))
        return true;
    // the contacts held for writing must be there to be found
    if (!m_sql.flushTable(QStringLiteral("tbContactos")))
        return sqlFail();
    // The column is one of the three fixed names set by keyOf(), which is why it can be joined
    // into the text; the value from the file is bound.
    auto q = m_sql.query(QStringLiteral("SELECT contacto_id, chave, genero_id, nome_union FROM tbContactos WHERE ") + column
                             + QStringLiteral(" = ? LIMIT 1"),
                         {value});
    if (!q)
        return sqlFail();
    if (q->next()) {
        m->id = q->value(0).toLongLong();
        m->chave = q->value(1);
        m->generoId = q->value(2);
        m->nomeUnion = q->value(3).toString();
    }
    q->finish();
    return true;
}

bool Run::readAhead()
{
    // What was noted about created and matched contacts concerns the old batch only. The new query
    // sees those changes, so the notes start empty.
    m_ahead.clear();
    m_createdAhead.clear();
    m_matchedAhead.clear();
    m_aheadStale = false;
    // Tested only at the start of a batch: if the transaction opens at the tenth record, the
    // remaining records of that batch still ask alone and reading ahead begins with the next one.
    if (!m_o.transactions || !m_c.InTransaction())
        return true; // each line asks alone
    // lineName() and keyOf() read the current record, so the loop has to move the recordset
    // itself. The position is put back afterwards, or go() would skip the records read here.
    const int pos = m_rs.AbsolutePosition();
    QHash<QString, QStringList> keys; // by column, each value once
    QHash<QString, QSet<QString>> looseKeys;
    for (int i = 0; i < kAhead && !m_rs.EOF_(); ++i, m_rs.MoveNext()) {
        AheadLine a;
        QString value;
        if (!keyOf(lineName(), &a.column, &value)) {
            a.kind = AheadLine::None;
        } else {
            bool sure = false;
            a.loose = looseKey(value, &sure);
            // None is provisional for a sure key: it stands if the query returns no row for it,
            // and is otherwise changed below to Found or Ask.
            a.kind = sure ? AheadLine::None : AheadLine::Ask;
            if (sure)
                looseKeys[a.column].insert(a.loose);
            // Duplicates are left out by exact text, so "Ana" and "ana" are both sent. A batch has
            // at most 64 records, so a column can never have more values than the statement has
            // places.
            if (!keys[a.column].contains(value))
                keys[a.column] << value;
            a.match.nomeUnion = value; // the exact key until the answer comes
        }
        m_ahead << a;
    }
    m_rs.SetAbsolutePosition(pos);
    if (keys.isEmpty())
        return true;
    if (!m_sql.flushTable(QStringLiteral("tbContactos")))
        return sqlFail();
    for (auto k = keys.cbegin(); k != keys.cend(); ++k) {
        // one text per column: the list filled up to its size with its first value
        QVariantList values;
        for (const QString& v : k.value())
            values << v;
        // With 3 different values the first is repeated 61 times to fill the 64 places; repeats in
        // an IN list do not change its result. A column is entered in keys together with a value,
        // so first() exists.
        while (values.size() < kAhead)
            values << values.first();
        auto q = m_sql.query(QStringLiteral("SELECT contacto_id, chave, genero_id, nome_union, ") + k.key() + QStringLiteral(" FROM tbContactos WHERE ")
                                 + k.key() + QStringLiteral(" IN (?") + QStringLiteral(", ?").repeated(kAhead - 1) + u')',
                             values);
        if (!q)
            return sqlFail();
        QHash<QString, QList<Match>> rows; // by loose key
        QHash<QString, QList<QString>> exact;
        // One unexplained row makes the whole column unsure, because it shows that the database
        // found two keys equal which looseKey() keeps apart, and it cannot be told which record
        // the row belongs to.
        bool unsure = false;
        while (q->next()) {
            Match m;
            m.id = q->value(0).toLongLong();
            m.chave = q->value(1);
            m.generoId = q->value(2);
            m.nomeUnion = q->value(3).toString();
            const QString stored = q->value(4).toString();
            bool sure = false;
            const QString loose = looseKey(stored, &sure);
            // a row whose loose form no line of the batch has: the lines of this column ask alone
            if (!sure || !looseKeys.value(k.key()).contains(loose))
                unsure = true;
            rows[loose] << m;
            exact[loose] << stored;
        }
        q->finish();
        for (AheadLine& a : m_ahead) {
            // An empty nomeUnion here marks a record without a key. It stays None and so leads to
            // a new contact.
            if (a.column != k.key() || a.kind == AheadLine::Ask || a.match.nomeUnion.isEmpty())
                continue;
            const QString value = a.match.nomeUnion;
            // Removes the borrowed key, so that a record left as None does not carry a name that
            // looks like a stored one.
            a.match = Match();
            const QList<Match> found = rows.value(a.loose);
            // Found needs a single row with exactly the same text. "ana silva" against a stored
            // "Ana Silva", or two rows sharing a loose form, goes back to match(), where the
            // database decides on equality and on the row.
            if (unsure || found.size() > 1 || (found.size() == 1 && exact.value(a.loose).constFirst() != value)) {
                a.kind = AheadLine::Ask;
            } else if (found.size() == 1) {
                a.kind = AheadLine::Found;
                a.match = found.constFirst();
            }
        }
    }
    return true;
}

// Expects line to start at 0 and grow by one per record, as the remainder by 64 is both the signal
// for a new batch and the index into it: record 130 starts no batch and uses entry 2.
bool Run::matchLine(int line, const QString& fullName, Match* m)
{
    if (line % kAhead == 0 && !readAhead())
        return false;
    // True for a whole batch when nothing was read ahead, since the list is then empty; the direct
    // query sees current data and needs no notes.
    if (line % kAhead >= m_ahead.size())
        return match(fullName, m);
    const AheadLine& a = m_ahead.at(line % kAhead);
    // a contact created since the read-ahead may be the one this line finds, one found since may have changed
    if (a.kind == AheadLine::Ask || m_aheadStale || m_createdAhead.value(a.column).contains(a.loose)
        || (a.kind == AheadLine::Found && m_matchedAhead.contains(a.match.id))) {
        if (!match(fullName, m))
            return false;
    } else if (a.kind == AheadLine::Found) {
        *m = a.match;
    }
    // Contacts found by a direct query are noted too, because update() may change their chave, and
    // a copy read earlier would then mislead a later record of the batch.
    if (m->id)
        m_matchedAhead.insert(m->id);
    return true;
}

// Must be called with the values written for a new contact. All three key columns are noted, since
// a later record of the batch may search by chave or by name.
void Run::created(const QVariant& taxNumber, const QVariant& key, const QString& name)
{
    if (m_ahead.isEmpty())
        return;
    const struct { const char* column; QString value; } keys[] = {
        {"no_contribuinte", taxNumber.toString()}, {"chave", key.toString()}, {"nome_union", name}};
    for (const auto& k : keys) {
        bool sure = false;
        m_createdAhead[QString::fromLatin1(k.column)].insert(looseKey(k.value, &sure));
        // Once one key is unsure, the rest of the batch asks alone, as its loose form cannot be
        // compared; the next readAhead() clears the flag.
        m_aheadStale = m_aheadStale || !sure;
    }
}

// Sets key to 0 and succeeds for a blank value, so callers must test the key before writing it.
// Otherwise it returns the first entry containing the text, or adds a new one.
bool Run::catalogueKey(Catalogue& cat, const QString& value, qint64* key)
{
    *key = 0;
    const QString v = value.trimmed();
    if (v.isEmpty())
        return true; // a blank cell is no value
    // Read at the first value needed and kept, with rows added by this run appended below, so a
    // text repeated in the file is not inserted twice.
    if (!cat.loaded) {
        auto q = m_sql.query(QStringLiteral("SELECT %1, descrit FROM %2 ORDER BY %1").arg(cat.key, cat.table));
        if (!q)
            return sqlFail();
        while (q->next())
            cat.rows.append({q->value(0).toLongLong(), q->value(1).toString()});
        q->finish();
        cat.loaded = true;
    }
    for (const auto& row : std::as_const(cat.rows))
        if (row.second.contains(v, Qt::CaseInsensitive)) {
            *key = row.first;
            // kept until the run commits, so the row cannot go while this contact points at it
            return begin() && (m_sql.keep({{cat.table, cat.key, row.first}})
                               || fail(m_sql.connection().LastErrorText()));
        }
    // Opened before the insert so that a new catalogue entry is undone together with the contacts
    // if the run fails.
    if (!begin())
        return false;
    *key = m_sql.insertReturning(QStringLiteral("INSERT INTO %1 (descrit) VALUES (?) RETURNING %2").arg(cat.table, cat.key), {v});
    if (!*key)
        return sqlFail();
    cat.rows.append({*key, v});
    return true;
}

// Writes the contact, its person or institution row, notes, type link, group row, permissions and
// log line, in that order, the id being taken first because the others carry it. The returned id
// stays 0 for a record without a name, which still counts as success.
bool Run::create(qint64* idOut)
{
    *idOut = 0;
    // 1 is a person and 2 an institution. A file with nome and apelido keeps 1; the tests below
    // apply to nome_completo only.
    int genero = 1;
    QString fullName;
    if (m_exactFull) {
        const auto decides = [this](const QString& name) {
            const QVariant v = cell(name);
            return !qv::IsEmptyOrNull(v) && !modData::ValueText(v).isEmpty();
        };
        fullName = text(QStringLiteral("nome_completo"));
        // Only the first of the two columns present is looked at. If tipo_sociedade exists but is
        // blank, CheckGenero decides from the name, even when no_empregados is filled.
        if (has(QStringLiteral("tipo_sociedade")))
            genero = decides(QStringLiteral("tipo_sociedade")) ? 2 : CheckGenero(fullName);
        else if (has(QStringLiteral("no_empregados")))
            genero = decides(QStringLiteral("no_empregados")) ? 2 : CheckGenero(fullName);
        else
            genero = CheckGenero(fullName);
    } else {
        fullName = text(QStringLiteral("nome"));
        if (!qv::IsEmptyOrNull(cell(QStringLiteral("apelido"))))
            fullName += u' ' + text(QStringLiteral("apelido"));
    }
    if (!begin())
        return false;
    // Success with an id of 0 lets the run go on, and tells go() to skip the Channels step for
    // this record.
    if (fullName.trimmed().isEmpty()) {
        // nothing to file under: the record is logged as not imported
        if (!logLine(0, QString(), Outcome::Rejected, QStringLiteral("Registo sem nome: não foi importado.")))
            return sqlFail();
        return true;
    }
    qint64 id = 0;
    if (!m_ids.take(m_remaining, &id, &m_error))
        return false;
    const QString key = m_o.keyFromFile && has(QStringLiteral("chave")) ? text(QStringLiteral("chave")).trimmed() : QString();
    QString shortName = key;
    NameParts parts;
    // A person's chave is the short name that SplitPersonName returns; an institution's is the key
    // from the file, or empty text when that is absent or not wanted.
    if (genero == 1) {
        parts = SplitPersonName(fullName, key);
        shortName = parts.shortName;
    }
    const QString properName = TransString(fullName);
    // the columns the file lacks are left out (Null, as their default)
    const bool hasTax = has(QStringLiteral("no_contribuinte"));
    // The order must follow the column list and the row template below. Later code also reads by
    // position: 1 is the stored name, 3 the chave and 4 the tax number, which exists only when the
    // file has that column.
    QVariantList contact{id, ParamValue(properName, 3), genero, ParamValue(TransString(shortName), 3)};
    if (hasTax)
        contact << FieldParam(QStringLiteral("no_contribuinte"), m_rs, 3);
    if (!m_sql.insertRow(QStringLiteral("tbContactos"),
                         QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, created_by, created_date, modified_by, "
                                        "modified_date, chave")
                             + (hasTax ? QStringLiteral(", no_contribuinte) VALUES ") : QStringLiteral(") VALUES ")),
                         contact, id,
                         QStringLiteral("(?, ?, ?, 'sa', ") + m_sql.now() + QStringLiteral(", 'sa', ") + m_sql.now()
                             + (hasTax ? QStringLiteral(", ?, ?)") : QStringLiteral(", ?)"))))
        return sqlFail();
    // Notes the converted values as written, not the file's text, because a later search compares
    // with what the table holds.
    created(hasTax ? contact.at(4) : QVariant(), contact.at(3), contact.at(1).toString());
    if (genero == 1) {
        if (!personRow(id, parts))
            return sqlFail();
    } else {
        if (!m_sql.insertRow(QStringLiteral("tbContactos_Institucionais"),
                             QStringLiteral("INSERT INTO tbContactos_Institucionais (contacto_id, cae, no_empregados, capital, volume_negocios) "
                                            "VALUES "),
                             {id, FieldParam(QStringLiteral("cae"), m_rs, 3), FieldParam(QStringLiteral("no_empregados"), m_rs, 2),
                              FieldParam(QStringLiteral("capital"), m_rs, 2), FieldParam(QStringLiteral("volume_negocios"), m_rs, 2)},
                             id))
            return sqlFail();
        qint64 k = 0;
        if (has(QStringLiteral("area_negocio"))) {
            if (!catalogueKey(m_areas, text(QStringLiteral("area_negocio")), &k))
                return false;
            // A blank cell gave 0, in which case the column is left alone instead of pointing at
            // an entry that does not exist.
            if (k && !updateColumn(QStringLiteral("tbContactos_Institucionais"), QStringLiteral("area_negocio_id"), k, id))
                return false;
        }
        if (has(QStringLiteral("tipo_sociedade"))) {
            if (!catalogueKey(m_types, text(QStringLiteral("tipo_sociedade")), &k))
                return false;
            if (k && !updateColumn(QStringLiteral("tbContactos_Institucionais"), QStringLiteral("tipo_sociedade_id"), k, id))
                return false;
        }
    }
    if (!m_steps.Notes(id, false))
        return false;
    if (!insertLink(id))
        return sqlFail();
    qint64 group = 0;
    if (!m_groupId && !FindOrAddGroup(m_sql, m_o.ficheiro + QStringLiteral("_Tipos"), m_groupName, &m_groupId))
        return sqlFail();
    group = m_groupId;
    if (!m_sql.keep({{m_o.ficheiro + QStringLiteral("_Tipos"), QStringLiteral("tipo_id"), group}}))
        return fail(m_sql.connection().LastErrorText());
    if (!m_sql.insertRow(m_o.ficheiro, QStringLiteral("INSERT INTO ") + m_sql.table(m_o.ficheiro) + QStringLiteral(" (contacto_id, tipo_id) VALUES "),
                         {id, group}, id))
        return sqlFail();
    const QString permissions = m_o.ficheiro + QStringLiteral("_Permitions");
    // Without rights for the user's group the contact is still created, just with no permissions
    // row.
    if (m_rights.found
        && !m_sql.insertRow(permissions, QStringLiteral("INSERT INTO ") + m_sql.table(permissions) + QStringLiteral(" (contacto_id, group_code, user_code) VALUES "),
                            {id, m_rights.group, m_rights.user}, id))
        return sqlFail();
    if (!logLine(id, contact.at(1).toString(), Outcome::Created)) // the text nome_union holds
        return sqlFail();
    *idOut = id;
    ++m_result.created;
    return true;
}

// Returns the result of the insert without setting m_error; create() does that through sqlFail().
bool Run::personRow(qint64 id, const NameParts& parts)
{
    // One source may fill two targets: a dnascimento column is written to both dnascimento and
    // daniversario.
    static const StoredColumn optional[] = {
        {"no_bi", "no_bi", 3}, {"profissao", "profissao", 3}, {"titulo", "titulo", 3}, {"empresa_no", "empresa_no", 3},
        {"empresa", "empresa", 3}, {"empresa_cargo", "empresa_cargo", 3}, {"empresa_dep", "empresa_dep", 3},
        {"dnascimento", "dnascimento", 1}, {"dnascimento", "daniversario", 1}, {"carta_conducao", "carta_conducao", 3},
        {"data_carta_conducao", "data_carta_conducao", 1}};
    if (m_personHead.isEmpty()) {
        QStringList columns{QStringLiteral("contacto_id"), QStringLiteral("nome"), QStringLiteral("apelido"), QStringLiteral("sexo_id")};
        for (const StoredColumn& o : optional)
            if (has(QString::fromLatin1(o.source)))
                columns << QString::fromLatin1(o.target);
        m_personHead = QStringLiteral("INSERT INTO tbContactos_Singulares (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
    }
    const int sexo = has(QStringLiteral("sexo")) ? SexCode(text(QStringLiteral("sexo"))) : 1;
    QVariantList values{id, ParamValue(TransString(parts.given), 3), ParamValue(TransString(parts.surname), 3), sexo};
    // Must walk the same list with the same test as the column list above, or values would land in
    // the wrong columns. With dnascimento as the one optional column, both lists have six entries.
    for (const StoredColumn& o : optional) {
        const QString source = QString::fromLatin1(o.source);
        if (has(source))
            values << FieldParam(source, m_rs, o.kind);
    }
    return m_sql.insertRow(QStringLiteral("tbContactos_Singulares"), m_personHead, values, id);
}

// Without forceUpdate, stored values are kept for chave, the area and the company type, and just
// the empty ones are filled from the file.
bool Run::update(const Match& m)
{
    const bool force = m_o.forceUpdate;
    // With both columns present the record was matched by tax number, so chave may differ or be
    // missing in the database. Without a tax number column, chave itself could be the search key
    // and is not rewritten.
    if (has(QStringLiteral("no_contribuinte")) && has(QStringLiteral("chave")) && (force || qv::IsEmptyOrNull(m.chave))) {
        if (!updateColumn(QStringLiteral("tbContactos"), QStringLiteral("chave"), ParamValue(cell(QStringLiteral("chave")), 3), m.id))
            return false;
    }
    // A contact whose genero_id is null is handled as an institution.
    const bool person = !qv::IsEmptyOrNull(m.generoId) && m.generoId.toInt() == 1;
    const QString table = person ? QStringLiteral("tbContactos_Singulares") : QStringLiteral("tbContactos_Institucionais");
    const StoredColumn* cols = person ? kPersonColumns : kInstitutionColumns;
    const int n = person ? int(std::size(kPersonColumns)) : int(std::size(kInstitutionColumns));
    QStringList targets;
    for (int i = 0; i < n; ++i)
        targets << QString::fromLatin1(cols[i].target);
    // These land at indexes n and n + 1 of the row read below, which is where the lookups expect
    // them.
    if (!person)
        targets << QStringLiteral("area_negocio_id") << QStringLiteral("tipo_sociedade_id");
    QVariantList current;
    bool found = false;
    if (!m_steps.ReadRow(table, targets, m.id, &current, &found))
        return stepFail();
    // A contact with no row in its detail table gets none here; its notes, link and log line are
    // still handled.
    if (found) {
        if (!m_steps.UpdateColumns(table, cols, n, current, m.id, force))
            return stepFail();
        if (!person) {
            const struct { Catalogue* cat; const char* source; int index; } lookups[] = {
                {&m_areas, "area_negocio", n}, {&m_types, "tipo_sociedade", n + 1}};
            for (const auto& l : lookups) {
                const QString source = QString::fromLatin1(l.source);
                // Tested before catalogueKey(), so that a value which would not be written cannot
                // add a catalogue entry either.
                if (!has(source) || (!force && !current.at(l.index).isNull()))
                    continue;
                qint64 k = 0;
                if (!catalogueKey(*l.cat, text(source), &k))
                    return false;
                if (k && !updateColumn(table, l.cat->key, k, m.id))
                    return false;
            }
        }
    }
    if (!m_steps.Notes(m.id, true))
        return stepFail();
    QVariant links;
    // A link inserted earlier in this run may still be held in memory. Without the flush the count
    // would be 0 for a contact occurring twice in the file, and the link would be inserted again.
    if (m_o.linkMatched && !m_sql.flushRows(QStringLiteral("tbContactos_Tipos_Links"), m.id))
        return sqlFail();
    if (m_o.linkMatched && !m_sql.scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = ? AND contacto_tipo_id = ?"),
                      {m.id, m_typeId}, &links))
        return sqlFail();
    if (m_o.linkMatched) {
        if (links.toLongLong() == 0) {
            if (!begin())
                return false;
            if (!insertLink(m.id))
                return sqlFail();
        }
        if (!begin())
            return false;
    }
    // Logs the name stored in the database, which can differ from the name in the file when the
    // match was by tax number or chave.
    if (!logLine(m.id, m.nomeUnion, Outcome::Matched))
        return sqlFail();
    ++m_result.matched;
    return true;
}

// All checks come before the frame starts, so a refused file leaves no contact changed. Refused
// stands for unsuitable input or settings, Failed for a database error.
ContactImportResult Run::go()
{
    ContactImportResult& r = m_result;
    const auto refused = [&r](const QString& message, const QString& title) {
        r.kind = ContactImportResult::Kind::Refused;
        r.message = message;
        r.title = title;
        return r;
    };
    if (!m_rs.IsOpen())
        return refused(QStringLiteral("Erro: Existe um problema com os dados recebidos."), kTitle);
    bool nome = false, apelido = false;
    // Column names are compared exactly, so "Nome" does not count as "nome".
    for (int i = 0; i < m_rs.FieldCount(); ++i) {
        const QString f = m_rs.FieldName(i);
        m_exactFull = m_exactFull || f == QLatin1String("nome_completo");
        nome = nome || f == QLatin1String("nome");
        apelido = apelido || f == QLatin1String("apelido");
    }
    // Either nome_completo alone or both other columns will do; nome without apelido is refused.
    if (!m_exactFull && !(nome && apelido))
        return refused(QStringLiteral("O ficheiro não tem a coluna nome_completo nem as colunas nome e apelido."), kTitle);
    if (!IsContactFile(m_o.ficheiro))
        return refused(QStringLiteral("O ficheiro de contactos \"%1\" não é conhecido.").arg(m_o.ficheiro), kTitle);
    QVariant typeId;
    if (!m_sql.scalar(QStringLiteral("SELECT MIN(contacto_tipo_id) FROM tbContactos_Tipos WHERE related = ?"), {m_o.ficheiro}, &typeId)) {
        r.kind = ContactImportResult::Kind::Failed;
        r.message = m_sql.error();
        return r;
    }
    // MIN returns one row even when nothing matches, with a null in it, so an undefined file shows
    // up here and not as an SQL error.
    if (qv::IsEmptyOrNull(typeId))
        return refused(QStringLiteral("O ficheiro de contactos \"%1\" não está definido nos tipos de contactos.").arg(m_o.ficheiro), kTitle);
    m_typeId = typeId.toLongLong();

    // the create rights of the importing user's primary group, read once
    if (!ReadCreateRights(m_sql, m_o.ficheiro + QStringLiteral("_Permitions_Criar_Groups"), m_o.user, &m_rights)) {
        r.kind = ContactImportResult::Kind::Failed;
        r.message = m_sql.error();
        return r;
    }
    m_groupName = RunGroupName(m_c);
    RunFrame frame(m_c, m_log, m_run);
    const auto failed = [&] { return frame.Failed(r, m_error); };
    if (!frame.Start(m_rs, m_o.user, m_o.progressTitle, &r))
        return r;
    m_remaining = m_rs.RecordCount();
    // all or nothing: rows are written in groups, and the matches of the lines ahead read together
    m_sql.SetHolding(m_o.transactions);
    int line = 0;
    // The counters move in the loop header so that a rejected record counts as well; otherwise the
    // batch index in matchLine() would drift away from the recordset.
    for (m_rs.MoveFirst(); !m_rs.EOF_(); m_rs.MoveNext(), --m_remaining, ++line) {
        const QString fullName = lineName();
        Match m;
        if (!matchLine(line, fullName, &m))
            return failed();
        qint64 id = m.id;
        if (!m.id) {
            if (!create(&id))
                return failed();
        } else if (!update(m)) {
            return failed();
        }
        // Runs for new and matched contacts alike, the second argument telling them apart. It is
        // skipped for an id of 0, as there is no contact to attach anything to.
        if (id && !m_steps.Channels(id, m.id != 0)) {
            m_error = m_steps.error();
            return failed();
        }
        frame.Advance();
    }
    // Writes what is still held before the run is finished. An error in a held row may therefore
    // appear only here, after the last record, and still fails the whole run.
    if (!m_sql.flushRows()) {
        m_error = m_sql.error();
        return failed();
    }
    frame.Finish(m_ids, &r);
    return r;
}

} // namespace

// A Run serves one import: its counters, catalogues and group are never reset, so each call builds
// a new one.
ContactImportResult RunContactImport(qv::db::Connection& c, qv::db::Recordset& rs, const ContactImportOptions& o)
{
    Run run(c, rs, o);
    return run.go();
}

} // namespace qv::imports
