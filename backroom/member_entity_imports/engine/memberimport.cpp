/*
 * Runs one member import. go() checks the headers, then walks the record set: match() looks for a
 * stored contact and create() writes a new one when none is found. Notes, channels and
 * memberColumns() then fill in what hangs on the contact id, the last joining plain columns and
 * catalogue codes in one UPDATE. A failing step returns false, its text reaches m_error, and go()
 * passes it to the run frame. The transaction opens late, so begin() has to come before a write.
 * Rights, catalogues and the member group are kept in Run for the length of one import.
 */
#include "memberimport.h"
#include "contactsteps.h"
#include "importfields.h"
#include "importlog.h"
#include "importsql.h"
#include "memberfields.h"
#include "moddata.h"
#include "parentlocks.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include <QHash>

namespace qv::imports::members {

// Each name serves both as the file's header and as the tbAssociados column. The order matters:
// no_diverso1 (index 3) must stand before mutualidade_activo (index 17), because memberColumns()
// lets the later flag replace the 1 that the earlier code sets.
const MemberColumn kMemberColumns[37] = {
    {"auxiliar", 3}, {"no_socio", 3}, {"no_empresa", 3}, {"no_diverso1", 3}, {"no_diverso2", 3}, {"data_socio", 1},
    {"data_rescisao", 1}, {"data_empresa", 1}, {"data_categoria", 1}, {"data_situacao_laboral", 1}, {"nib", 3},
    {"diverso1", 3}, {"diverso2", 3}, {"rend1", 2}, {"rend2", 2}, {"mutualidade_data", 1}, {"mutualidade_data_rescisao", 1},
    {"mutualidade_activo", 2}, {"data_empresa_rescisao", 1}, {"data_obito", 1}, {"activo", 2}, {"seguro", 2},
    {"seguro_data", 1}, {"seguro_data_carencia", 1}, {"seguro_data_rescisao", 1}, {"data_service", 1},
    {"site_password", 3}, {"grupoacesso", 3}, {"r_segura", 3}, {"ultimo_login", 1}, {"contador_login", 2},
    {"aptca_no", 3}, {"aptca_data", 1}, {"no_smp", 3}, {"site_username", 3}, {"site_activo", 2}, {"password", 3}};

// The leading digit outranks the family: a fax "912345678" gives 3, a fax "218000000" gives 2 and
// a mobile "213456789" gives 1.
int MemberPhoneKind(int family, const QString& value)
{
    // Looks at the first character as passed, so "+351912345678" does not count as beginning with
    // 9 and gives 1.
    if (value.startsWith(u'9'))
        return 3;
    return family == 2 ? 2 : 1;
}

namespace {

/** A member catalogue read once per run: code -> id (the first row of a code). */
struct Lookup {
    // The file's column; its name can differ from the stored one, as "base" fills base_id.
    const char* source;
    const char* table;
    const char* key;
    const char* target; ///< the tbAssociados column; null for the marital status
    // Set after the first full read. The table is not queried until a row brings a code for it, so
    // a file without the column costs no query.
    bool loaded = false;
    // Keyed in capitals, which makes the comparison of codes independent of case.
    QHash<QString, qint64> ids;
};

// State of a single import. Members are built in declaration order, and the later ones use the
// earlier: m_run needs m_c, m_log needs m_sql, m_steps needs m_sql. The callback in m_steps holds
// this, so the object must stay where it was built.
class Run {
public:
    // The shared contact steps get three member rules: columns are found by CheckColumn (both
    // names trimmed), the transaction is opened through begin(), and telephone kinds come from
    // MemberPhoneKind.
    Run(qv::db::Connection& c, qv::db::Recordset& rs, const MemberImportOptions& o)
        : m_c(c), m_rs(rs), m_o(o), m_sql(c), m_log(m_sql),
          m_steps(
              m_sql, rs, [&rs](const QString& name) { return CheckColumn(name, rs); },
              [this](QString* error) {
                  // The steps call this before they write; on failure the text goes back through
                  // their own error, which go() copies into m_error again.
                  if (begin())
                      return true;
                  *error = m_error;
                  return false;
              },
              MemberPhoneKind)
    {
    }
    ContactImportResult go();

private:
    // Returns false so that a step can store its text and leave in one statement.
    bool fail(const QString& e)
    {
        m_error = e;
        return false;
    }
    bool sqlFail() { return fail(m_sql.error()); }
    bool stepFail() { return fail(m_steps.error()); }
    // Called before the writes of each row, so it runs many times in one import and Begin() has to
    // accept a transaction already open. Without transactions it succeeds and does nothing.
    bool begin()
    {
        if (m_o.transactions && !m_run.Begin())
            return fail(m_c.LastErrorText());
        return true;
    }
    // The grouping is set again for each line because it changes during a run: a matched line
    // before the first change is written outside the transaction, later ones inside it.
    bool logLine(qint64 id, const QString& descrit, int outcome)
    {
        m_log.SetGrouped(m_o.transactions && m_c.InTransaction());
        // The log writes through m_sql, so its error text is found there.
        return m_log.Line(ImportKind::Contacts, id, descrit, outcome) || sqlFail();
    }
    QVariant cell(const QString& name) { return m_steps.cell(name); }
    QString text(const QString& name) { return modData::ValueText(cell(name)); }
    // False means a database error. No match is true with id 0, which sends the row to create().
    bool match(qint64* id, QString* nomeUnion);
    bool memberMatch(const QString& column, qint64* id, QString* nomeUnion);
    bool create(const QString& name, qint64* id);
    bool memberColumns(qint64 id);
    // Adds to sets and values in step, one value for each column name, as memberColumns() joins
    // them by position.
    bool lookups(qint64 id, QStringList* sets, QVariantList* values);

    qv::db::Connection& m_c;
    qv::db::Recordset& m_rs;
    const MemberImportOptions& m_o;
    qv::db::Transaction m_run{m_c, qv::db::TransactionMode::AllOrNothing, qv::db::BeginLater{}}; // a failure undoes the whole run
    ImportSql m_sql;
    ImportLog m_log;
    ContactSteps m_steps;
    // Text of the last failure; to be set before a step returns false, since failed() reads it.
    QString m_error;
    QString m_groupName;
    // 0 until the first contact is created, then reused for the rest of the run.
    qint64 m_groupId = 0;
    bool m_hasNome = false, m_hasApelido = false, m_hasFull = false, m_hasEmpresa = false;
    CreateRights m_memberRights, m_clientRights;
    ContactIds m_ids{m_c, m_o.transactions};
    // Records still to come, the current one included; create() passes it on when it takes a
    // contact number.
    int m_remaining = 0;
    // The first six write a column of tbAssociados. The last has no target there and goes to
    // tbContactos_Singulares.
    Lookup m_lookups[7] = {
        {"socio_empresa", "tbAssociados_Empresas", "empresa_id", "empresa_id", false, {}},
        {"base", "tbAssociados_Bases", "base_id", "base_id", false, {}},
        {"categoria", "tbAssociados_Categorias", "categoria_id", "categoria_id", false, {}},
        {"situacao_laboral", "tbAssociados_Situacoes_Laborais", "situacao_laboral_id", "situacao_laboral_id", false, {}},
        {"modo_pagamento", "tbAssociados_Modos_Pagamentos", "modo_pagamento_id", "modo_pagamento_id", false, {}},
        {"equipamento", "tbAssociados_Equipamentos", "equipamento_id", "equipamento_id", false, {}},
        {"estado_civil", "tbEstados_Civis", "estado_civil_id", nullptr, false, {}}};
    ContactImportResult m_result;
};

// A member code: the stored form (as the member columns write it) or the trimmed cell; blank matches nothing.
bool Run::memberMatch(const QString& column, qint64* id, QString* nomeUnion)
{
    const QVariant raw = cell(column);
    // A Null cell is turned into an empty text before it is trimmed and compared.
    const QString trimmed = qv::IsEmptyOrNull(raw) ? QString() : modData::ValueText(raw).trimmed();
    if (trimmed.isEmpty())
        return true;
    // The stored form drops leading zeros: "007" is searched as "7" and "007", so it finds members
    // written either way. GetField does not trim headers, so a padded header gives "" here and the
    // trimmed cell fills both places.
    const QString stored = GetField(column, m_rs, 3).toString();
    // the column comes from the fixed list of member keys
    auto q = m_sql.query(QStringLiteral("SELECT c.contacto_id, c.nome_union FROM tbAssociados a JOIN tbContactos c ON c.contacto_id = "
                                              "a.contacto_id WHERE a.%1 IN (?, ?) LIMIT 1")
                                   .arg(column),
                               {stored.isEmpty() ? trimmed : stored, trimmed});
    if (!q)
        return sqlFail();
    if (q->next()) {
        *id = q->value(0).toLongLong();
        *nomeUnion = q->value(1).toString();
    }
    q->finish();
    return true;
}

// The key is chosen by the columns of the file, not by the cells of the row. With an auxiliar
// column present, a blank auxiliar cell means no match; the row does not fall back to no_empresa,
// the tax number or the name.
bool Run::match(qint64* id, QString* nomeUnion)
{
    *id = 0;
    for (const char* key : {"auxiliar", "no_empresa", "no_socio"})
        if (m_steps.has(QString::fromLatin1(key)))
            return memberMatch(QString::fromLatin1(key), id, nomeUnion);
    QString sql = QStringLiteral("SELECT contacto_id, nome_union FROM tbContactos WHERE ");
    QString value;
    if (m_steps.has(QStringLiteral("no_contribuinte"))) {
        sql += QStringLiteral("no_contribuinte = ?");
        value = text(QStringLiteral("no_contribuinte")).trimmed();
    } else {
        sql += QStringLiteral("nome_union = ?"); // the collation compares without case, accents kept
        // Both parts are joined before trimming, so a blank apelido leaves "Ana" and two blank
        // parts leave an empty text.
        value = m_hasFull ? text(QStringLiteral("nome_completo")) : text(QStringLiteral("nome")) + u' ' + text(QStringLiteral("apelido"));
        value = value.trimmed();
    }
    // An empty value ends the search, otherwise it could match a contact stored with an empty tax
    // number or name.
    if (value.isEmpty())
        return true;
    auto q = m_sql.query(sql + QStringLiteral(" LIMIT 1"), {value});
    if (!q)
        return sqlFail();
    if (q->next()) {
        *id = q->value(0).toLongLong();
        *nomeUnion = q->value(1).toString();
    }
    q->finish();
    return true;
}

// Writes parents before children: contact, person and links, then the member and client rows, then
// rights and the log line. idOut stays 0 until all of it succeeded, and go() skips the other steps
// for a row whose id is 0.
bool Run::create(const QString& name, qint64* idOut)
{
    *idOut = 0;
    // Opened before the number is taken, so that undoing the run also gives the counter its old
    // value back.
    if (!begin())
        return false;
    qint64 id = 0;
    if (!m_ids.take(m_remaining, &id, &m_error))
        return false;
    if (name.isEmpty())
        return true; // the number is spent; no records for a row without a name
    // "maria dos santos silva" splits into given "maria dos santos", surname "silva" and short
    // name "maria silva".
    const NameParts parts = SplitPersonName(name, QString());
    const QString properName = TransString(name);
    // A chave column in the file decides even when its cell is blank, which binds Null; the short
    // name is used when the column is absent.
    const QVariant chave = m_steps.has(QStringLiteral("chave")) ? FieldParam(QStringLiteral("chave"), m_rs, 3)
                                                                 : ParamValue(TransString(parts.shortName), 3);
    const int sexo = m_steps.has(QStringLiteral("sexo")) ? SexCode(text(QStringLiteral("sexo"))) : 1;
    // One date fills both dnascimento and daniversario in the insert below.
    const QVariant birth = FieldParam(QStringLiteral("dnascimento"), m_rs, 1);
    const auto t = [this](const char* column) { return FieldParam(QString::fromLatin1(column), m_rs, 3); };
    qint64 group = 0;
    // The chain stops at the first statement that fails, so m_sql.error() still holds the text of
    // that statement.
    if (!m_sql.exec(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, created_by, created_date, modified_by, "
                                   "modified_date, chave, no_contribuinte) VALUES (?, ?, 1, 'sa', ")
                        + m_sql.now() + QStringLiteral(", 'sa', ") + m_sql.now() + QStringLiteral(", ?, ?)"),
                    {id, ParamValue(properName, 3), chave, t("no_contribuinte")})
        || !m_sql.exec(QStringLiteral("INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, no_bi, profissao, titulo, empresa_no, "
                                      "empresa, empresa_cargo, empresa_dep, sexo_id, dnascimento, daniversario, carta_conducao, "
                                      "data_carta_conducao) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {id, ParamValue(TransString(parts.given), 3), ParamValue(TransString(parts.surname), 3), t("no_bi"), t("profissao"),
                        t("titulo"), t("empresa_no"), t("empresa"), t("empresa_cargo"), t("empresa_dep"), sexo, birth, birth,
                        t("carta_conducao"), FieldParam(QStringLiteral("data_carta_conducao"), m_rs, 1)})
        || !m_sql.exec(QStringLiteral("INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (?, 10), (?, 100)"), {id, id}))
        return sqlFail();
    // Looked up at the first created contact, so a run that just matches members adds no group.
    if (!m_groupId && !FindOrAddGroup(m_sql, QStringLiteral("tbAssociados_Tipos"), m_groupName, &m_groupId))
        return sqlFail();
    group = m_groupId;
    // The group row has to be held before the member row that refers to it is inserted.
    if (!qv::db::ParentLocks::Keep(m_c, {{QStringLiteral("tbAssociados_Tipos"), QStringLiteral("tipo_id"), group}}))
        return fail(m_c.LastErrorText());
    // The member row starts with its id and group; memberColumns() reads it back and fills the
    // rest.
    if (!m_sql.exec(QStringLiteral("INSERT INTO tbAssociados (contacto_id, tipo_id) VALUES (?, ?)"), {id, group})
        || !m_sql.exec(QStringLiteral("INSERT INTO tbClientes (contacto_id) VALUES (?)"), {id}))
        return sqlFail();
    // Without a create right for the user's group no permission row is written; the client rows
    // below follow the same rule.
    if (m_memberRights.found
        && !m_sql.exec(QStringLiteral("INSERT INTO tbAssociados_Permitions (contacto_id, group_code, user_code) VALUES (?, ?, ?)"),
                       {id, m_memberRights.group, m_memberRights.user}))
        return sqlFail();
    if (m_clientRights.found
        && !m_sql.exec(QStringLiteral("INSERT INTO tbClientes_Permitions (contacto_id, group_code, user_code) VALUES (?, ?, ?)"),
                       {id, m_clientRights.group, m_clientRights.user}))
        return sqlFail();
    if (!logLine(id, qv::VbTrim(properName), Outcome::Created)) // the text nome_union holds
        return false;
    *idOut = id;
    // Counted after the log line, so a row that fails on the way is not in the total.
    ++m_result.created;
    return true;
}

// The member codes and the marital status: a code found overwrites, whatever FXForceUpdate says.
bool Run::lookups(qint64 id, QStringList* sets, QVariantList* values)
{
    for (Lookup& l : m_lookups) {
        const QString source = QString::fromLatin1(l.source);
        // The blank test comes before GetField because a Null cell read there under kind 3 is
        // reported as an error.
        if (!CheckField(source, m_rs) || qv::IsEmptyOrNull(cell(source)))
            continue;
        // The code is compared in its stored form: "0077" in the file looks for "77" in the
        // catalogue.
        const QString code = GetField(source, m_rs, 3).toString();
        if (code.isEmpty())
            continue;
        // Reads the whole catalogue at once; later rows are answered from ids without a query.
        if (!l.loaded) {
            const bool twoCodes = l.target == nullptr;
            // table and key from the fixed list above
            auto q = m_sql.query(QStringLiteral("SELECT %1, auxiliar%2 FROM %3 ORDER BY %1")
                                           .arg(QString::fromLatin1(l.key), twoCodes ? QStringLiteral(", auxiliar2") : QString(),
                                                QString::fromLatin1(l.table)));
            if (!q)
                return sqlFail();
            // Rows come in order of id and a code already present is kept, so of two rows with one
            // code the lower id wins. The marital status puts auxiliar and auxiliar2 into the same
            // table, and either finds it.
            while (q->next())
                for (int i = 1; i <= (twoCodes ? 2 : 1); ++i)
                    if (!q->value(i).isNull() && !l.ids.contains(q->value(i).toString().toUpper()))
                        l.ids.insert(q->value(i).toString().toUpper(), q->value(0).toLongLong());
            q->finish();
            l.loaded = true;
        }
        // An unknown code gives 0 and is passed over: the stored value stays and the run goes on.
        const qint64 found = l.ids.value(code.toUpper(), 0);
        if (!found)
            continue;
        // A member code waits for the common UPDATE; the marital status belongs to another table
        // and is written at once.
        if (l.target) {
            *sets << QString::fromLatin1(l.target);
            *values << found;
        } else if (!m_steps.UpdateColumn(QStringLiteral("tbContactos_Singulares"), QStringLiteral("estado_civil_id"), found, id)) {
            return stepFail();
        }
    }
    return true;
}

// The member columns by the update rule and the member codes, in one statement for the row.
bool Run::memberColumns(qint64 id)
{
    // Built in the order of kMemberColumns, so index i means the same column in names, stored and
    // the table.
    QStringList names;
    for (const MemberColumn& m : kMemberColumns)
        names << QString::fromLatin1(m.name);
    QVariantList stored;
    bool found = false;
    // found is false for a contact without a member row, which is no error: a match by tax number
    // or name can give one.
    if (!m_steps.ReadRow(QStringLiteral("tbAssociados"), names, id, &stored, &found))
        return stepFail();
    QStringList sets;
    QVariantList values;
    if (found) {
        const bool force = m_o.forceUpdate;
        for (int i = 0; i < int(std::size(kMemberColumns)); ++i) {
            const MemberColumn& m = kMemberColumns[i];
            const QString name = names.at(i);
            // Without force just the columns stored as Null are filled. In a member row created a
            // moment ago this lets the file's values into the columns still Null.
            if (!CheckField(name, m_rs) || (!force && !stored.at(i).isNull()))
                continue;
            QVariant value;
            if (name == QLatin1String("nib") || name == QLatin1String("site_password") || name == QLatin1String("password")) {
                value = ParamValue(cell(name), 3); // as written, trimmed: account digits and passwords unchanged
            } else if (name == QLatin1String("activo") && !force) {
                // Without force the cell is bound directly and may stay Null: "S" leaves activo
                // Null here, but becomes 0 under force.
                value = ParamValue(cell(name), 2);
            } else if (qv::IsEmptyOrNull(cell(name))) {
                // A blank cell clears the column: 0 for numbers, Null for dates and texts.
                value = m.kind == 2 ? QVariant(0) : qv::Null();
            } else {
                value = FieldParam(name, m_rs, m.kind);
                if (m.kind == 2 && qv::IsEmptyOrNull(value))
                    value = 0;
            }
            // Replaces the value already queued; a second entry would name the column twice in one
            // UPDATE, which SQL refuses.
            if (name == QLatin1String("mutualidade_activo") && sets.contains(name)) {
                values[sets.indexOf(name)] = value; // the file's flag comes after the one no_diverso1 sets
                continue;
            }
            sets << name;
            values << value;
            // Writing the code also switches the flag on: "M-1" without a mutualidade_activo
            // column in the file stores 1.
            if (name == QLatin1String("no_diverso1")) {
                sets << QStringLiteral("mutualidade_activo");
                values << 1;
            }
        }
    }
    // Runs even when there is no member row, since the marital status belongs to the person and is
    // written inside.
    if (!lookups(id, &sets, &values))
        return false;
    // Leaves before begin(), so a row with nothing to change does not open the transaction.
    if (!found || sets.isEmpty())
        return true;
    if (!begin())
        return false;
    QList<qv::db::ParentRow> parents; // each code found points at a row kept until the run commits
    for (const Lookup& l : m_lookups)
        if (l.target && sets.contains(QLatin1String(l.target)))
            parents.append({QString::fromLatin1(l.table), QString::fromLatin1(l.key), values.at(sets.indexOf(QLatin1String(l.target)))});
    if (!qv::db::ParentLocks::Keep(m_c, parents))
        return fail(m_c.LastErrorText());
    // Done after the parent rows are collected, because that search needs the bare column names.
    for (QString& s : sets)
        s += QStringLiteral(" = ?");
    // Last in the list, for the placeholder of the WHERE.
    values << id;
    // the columns come from the fixed lists of this file
    if (!m_sql.exec(QStringLiteral("UPDATE tbAssociados SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE contacto_id = ?"), values))
        return sqlFail();
    return true;
}

// The order is fixed: header checks and rights come first and write nothing, then the frame
// starts, then the rows run. Past frame.Start() an exit has to go through the frame: failed(),
// Abort() or Finish().
ContactImportResult Run::go()
{
    ContactImportResult& r = m_result;
    const auto refused = [&r](const QString& message, const QString& title, int style = qv::Mb::Information) {
        r.kind = ContactImportResult::Kind::Refused;
        r.message = message;
        r.title = title;
        r.style = style;
        return r;
    };
    if (!m_rs.IsOpen())
        return refused(QStringLiteral("Erro: Existe um problema com os dados recebidos."), QStringLiteral("Importação"), qv::Mb::Critical);
    // The three name headers must match exactly, in small letters and without blanks; no_empresa
    // may have blanks around it.
    for (int i = 0; i < m_rs.FieldCount(); ++i) {
        const QString f = m_rs.FieldName(i);
        m_hasNome = m_hasNome || f == QLatin1String("nome");
        m_hasApelido = m_hasApelido || f == QLatin1String("apelido");
        m_hasFull = m_hasFull || f == QLatin1String("nome_completo");
        m_hasEmpresa = m_hasEmpresa || f.trimmed() == QLatin1String("no_empresa");
    }
    const bool names = m_hasFull || (m_hasNome && m_hasApelido);
    // no_socio alone is not enough to start a run, although match() uses it when another key or
    // the names are there.
    if (!CheckField(QStringLiteral("auxiliar"), m_rs) && !m_hasEmpresa && !names)
        return refused(kNoKey, kMemberCaption);
    // the create rights of the importing user's primary group for members and clients, read once
    if (!ReadCreateRights(m_sql, QStringLiteral("tbAssociados_Permitions_Criar_Groups"), m_o.user, &m_memberRights)
        || !ReadCreateRights(m_sql, QStringLiteral("tbClientes_Permitions_Criar_Groups"), m_o.user, &m_clientRights)) {
        // The frame does not exist yet, so the result is filled in by hand.
        r.kind = ContactImportResult::Kind::Failed;
        r.message = m_sql.error();
        return r;
    }
    m_groupName = RunGroupName(m_c);
    RunFrame frame(m_c, m_log, m_run);
    // Reads m_error when called, so the text must be set before.
    const auto failed = [&] { return frame.Failed(r, m_error); };
    if (!frame.Start(m_rs, m_o.user, kMemberCaption, &r))
        return r;
    m_remaining = m_rs.RecordCount();
    // m_remaining goes down together with the move, so it counts the current record during the
    // body.
    for (m_rs.MoveFirst(); !m_rs.EOF_(); m_rs.MoveNext(), --m_remaining) {
        qint64 id = 0;
        QString nomeUnion;
        if (!match(&id, &nomeUnion))
            return failed();
        const bool matched = id != 0;
        if (matched) {
            // Logged before anything of the row is changed; while no earlier row has written, the
            // line stays when the run is undone.
            if (!logLine(id, nomeUnion, Outcome::Matched))
                return failed();
            ++r.matched;
            QVariantList stored;
            bool person = false;
            const QStringList targets = [] {
                QStringList l;
                for (const StoredColumn& s : kPersonColumns)
                    l << QString::fromLatin1(s.target);
                return l;
            }();
            // A contact without a person row is left as it is. targets follows kPersonColumns, so
            // stored lines up with the 12 columns passed beside it.
            if (!m_steps.ReadRow(QStringLiteral("tbContactos_Singulares"), targets, id, &stored, &person)
                || (person && !m_steps.UpdateColumns(QStringLiteral("tbContactos_Singulares"), kPersonColumns, 12, stored, id, m_o.forceUpdate))) {
                m_error = m_steps.error();
                return failed();
            }
        } else {
            // Reached when the row has no match and the file lacks the columns to name a new
            // contact.
            if (!names) {
                // the name stop: what the run wrote is undone, the records are closed
                frame.Abort();
                m_rs.Close();
                return refused(kNoName, QString());
            }
            QString name = m_hasFull ? text(QStringLiteral("nome_completo")) : text(QStringLiteral("nome"));
            // The blank is added just with a surname: "Ana " would be split with an empty surname.
            if (!m_hasFull && !qv::IsEmptyOrNull(cell(QStringLiteral("apelido"))))
                name += u' ' + text(QStringLiteral("apelido"));
            if (!create(name, &id))
                return failed();
        }
        // 0 here means a row without a name: its number is spent and nothing else is written for
        // it.
        if (id) {
            // matched tells the steps whether the contact was there before this row.
            if (!m_steps.Notes(id, matched) || !m_steps.Channels(id, matched)) {
                m_error = m_steps.error();
                return failed();
            }
            if (!memberColumns(id))
                return failed();
        }
        frame.Advance();
    }
    frame.Finish(m_ids, &r);
    return r;
}

} // namespace

// A new Run for each call, so rights, catalogues and the member group are read afresh.
ContactImportResult RunMemberImport(qv::db::Connection& c, qv::db::Recordset& rs, const MemberImportOptions& o)
{
    Run run(c, rs, o);
    return run.go();
}

} // namespace qv::imports::members
