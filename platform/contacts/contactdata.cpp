/*
 * Reads and writes a contact as two rows sharing one contacto_id: the row in tbContactos and a
 * satellite row in the person or institution table. SavePerson and SaveInstitution only prepare
 * column names, values in the same order and the parent rows to keep; save() then runs the common
 * sequence in one transaction. The contact row is written first, since a new contact gets there
 * the id that its satellite row needs. A failure travels back as a SaveResult built by failure()
 * or failed(). None of the saves runs CheckIdentity, so the caller has to do so beforehand.
 */
#include "contactdata.h"
#include "counters.h"
#include "parentlocks.h"
#include "prompter.h"
#include "values.h"

namespace qv::contacts {

using qv::db::Transaction;

namespace {

// The comparison is strict: 01-01-1900 gives an invalid date and 02-01-1900 is the earliest one
// kept. A Null column converts to an invalid date as well, so callers have one "none" to test for.
QDate dateValue(const QVariant& v)
{
    const QDate d = v.toDateTime().date();
    // the no-date 01-01-1900 (and anything before it) is no date
    return d.isValid() && d > QDate(1900, 1, 1) ? d : QDate();
}

// An invalid date is bound as Null, the counterpart of dateValue, so a date that was loaded as
// none is not written back as a real day.
QVariant dateParam(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// Used in both directions, on column values when loading and on field values when saving. Blank
// text and text that is no whole number become Null, while 0 stays a value: "12" gives 12, "" and
// "abc" give Null.
QVariant idParam(const QVariant& v)
{
    if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty())
        return QVariant();
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

// Keeps "no amount" apart from zero: an unset optional is stored as Null, an amount of 0 as 0.
QVariant moneyParam(const std::optional<qv::Currency>& m)
{
    return m ? QVariant::fromValue(*m) : QVariant();
}

/** The contact's row of sql (one "?" = the id); nullptr when there is none or the read failed (*error set). */
qv::db::RecordsetPtr contactRow(Connection& c, qint32 id, QString* error, const QString& sql)
{
    auto rs = c.OpenRecordset(sql, {id});
    if (!rs && error)
        *error = c.LastErrorText();
    // A missing row also gives nullptr but leaves *error untouched, so a caller that passed in an
    // empty text can tell the two cases apart.
    return rs && !rs->EOF_() ? rs : nullptr;
}

// For failures found by the code itself, where the connection may hold no error to quote.
SaveResult failure(int number, const QString& text)
{
    SaveResult r;
    r.kind = qv::Outcome::Kind::Failed;
    r.message = text;
    r.errorNumber = number;
    return r;
}

// Takes the number from the last error on the connection, or 1 when the list is empty, and uses
// the fallback text only when the database gave none. Call it right after the failing statement,
// before another one changes the connection's errors.
SaveResult failed(Connection& c, const QString& fallback)
{
    const QList<qv::db::Error> errors = c.Errors();
    return failure(errors.isEmpty() ? 1 : errors.last().number,
                   c.LastErrorText().isEmpty() ? fallback : c.LastErrorText());
}

/** Inserts or updates tbContactos; on insert *id receives the new id. */
bool writeContact(Connection& c, qint32* id, int genero, const QString& nomeUnion, const QString& chave,
                  const QString& tax, const QString& user, SaveResult* r)
{
    // The dialect's expression for the current time goes into the SQL text through %1, because a
    // bound parameter would be taken as a value and not evaluated by the server.
    const QString now = c.dialect().Now();
    // Only the blank test trims; the number itself is bound as typed. This is why CheckIdentity
    // has to remove blanks on both sides when it compares.
    const QVariant taxValue = tax.trimmed().isEmpty() ? QVariant() : QVariant(tax);
    // Id 0 means a new contact. *id changes only after the insert has succeeded, so after a
    // failure it still holds 0.
    if (*id == 0) {
        QString why;
        const auto taken = TakeContactId(c, &why);
        if (!taken) {
            *r = failure(1, why);
            return false;
        }
        // %1 stands twice in the text and arg() replaces both, so created_date and modified_date
        // come from the same expression. The user is bound twice for the same reason, as creator
        // and as modifier.
        if (c.Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, "
                                     "created_by, created_date, modified_by, modified_date, user_delete) "
                                     "VALUES (?, ?, ?, ?, ?, ?, %1, ?, %1, 0)").arg(now),
                      {*taken, TextValue(nomeUnion), genero, TextValue(chave), taxValue, user, user}) != 1) {
            *r = failed(c, QStringLiteral("Não foi possível gravar o contacto."));
            return false;
        }
        *id = *taken;
        return true;
    }
    const qint64 n = c.Execute(QStringLiteral("UPDATE tbContactos SET nome_union = ?, genero_id = ?, chave = ?, "
                                              "no_contribuinte = ?, modified_by = ?, modified_date = %1 "
                                              "WHERE contacto_id = ?").arg(now),
                               {TextValue(nomeUnion), genero, TextValue(chave), taxValue, user, *id});
    // A negative count is a statement that failed, while 0 is one that ran and matched no row.
    // They are told apart because only the first has a database error to show.
    if (n < 0) {
        *r = failed(c, QStringLiteral("Não foi possível gravar o contacto."));
        return false;
    }
    // No insert is tried here: the id came from a contact that was loaded earlier, and its row is
    // gone by now.
    if (n == 0) {
        *r = failure(1, QStringLiteral("O contacto já não existe na base de dados."));
        return false;
    }
    return true;
}

/** Updates the satellite row; inserts it when it is missing. */
bool writeSatellite(Connection& c, const QString& table, qint32 id, const QStringList& columns,
                    const QVariantList& values, SaveResult* r)
{
    // Table and column names are put into the SQL text, so they must come from constants in the
    // code, as in SavePerson and SaveInstitution. The values are bound by position and must match
    // columns in number and order.
    QStringList sets;
    for (const QString& col : columns)
        sets << col + QStringLiteral(" = ?");
    // The id is the last parameter here, for the WHERE, but the first one in the insert below,
    // where contacto_id leads the column list.
    QVariantList params = values;
    params << id;
    qint64 n = c.Execute(QStringLiteral("UPDATE %1 SET %2 WHERE contacto_id = ?").arg(table, sets.join(QStringLiteral(", "))),
                         params);
    // Only a count of 0 leads to the insert; a failed update (negative) skips it and ends in the
    // check below with its own error. The insert needs one mark more than there are columns: the
    // six institution columns give seven.
    if (n == 0) {
        QStringList marks(columns.size() + 1, QStringLiteral("?"));
        QVariantList ins{id};
        ins << values;
        n = c.Execute(QStringLiteral("INSERT INTO %1 (contacto_id, %2) VALUES (%3)")
                          .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                      ins);
    }
    if (n != 1) {
        *r = failed(c, QStringLiteral("Não foi possível gravar o contacto."));
        return false;
    }
    return true;
}

// The sequence both kinds of contact share. Each early return leaves before t.commit(), so a
// contact row already written does not stay without its satellite. The steps depend on each other:
// writeContact settles the id, ParentLocks::Keep deals with the rows the satellite refers to, and
// only then is the satellite written.
SaveResult save(Connection& c, qint32 id, int genero, const QString& nomeUnion, const QString& chave, const QString& tax,
                const QString& user, const QString& table, const QStringList& columns, const QVariantList& values,
                const QList<qv::db::ParentRow>& parents)
{
    SaveResult r;
    if (c.State() != 1)
        return failure(qv::db::ErrClosed, QStringLiteral("A ligação à base de dados está fechada."));
    Transaction t(c);
    // A working copy: writeContact overwrites it with the new id, while id keeps the 0 that tells
    // below whether the contact was created.
    qint32 saved = id;
    if (!writeContact(c, &saved, genero, nomeUnion, chave, tax, user, &r))
        return r;
    // Must come before the satellite is written, since that row stores the ids of these parents.
    // RemovedText is the message when the connection has no error text of its own.
    if (!qv::db::ParentLocks::Keep(c, parents))
        return failed(c, qv::db::ParentLocks::RemovedText());
    if (!writeSatellite(c, table, saved, columns, values, &r))
        return r;
    if (!t.commit())
        return failed(c, QStringLiteral("Não foi possível gravar o contacto."));
    r.id = saved;
    r.created = id == 0;
    return r;
}

} // namespace

// The outer trim removes the joining blank when one part is empty: "Ana" with no apelido gives
// "Ana", not "Ana ". Blanks inside a part are left as they are.
QString PersonFields::nomeUnion() const
{
    return QStringList{nome.trimmed(), apelido.trimmed()}.join(QLatin1Char(' ')).trimmed();
}

// Whitespace alone counts as blank, so such a text is stored as Null and not as an empty string.
QVariant TextValue(const QString& t)
{
    const QString s = t.trimmed();
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// A Null genero_id gives 0, which is neither GeneroPerson nor GeneroInstitution, whereas a contact
// that does not exist gives nullopt with *error unchanged. AddRelation relies on that to choose
// its message.
std::optional<int> ReadGenero(Connection& c, qint32 id, QString* error)
{
    bool ok = false;
    const QVariant v = c.Scalar(QStringLiteral("SELECT genero_id FROM tbContactos WHERE contacto_id = ?"), {id}, &ok);
    if (!ok && error)
        *error = c.LastErrorText();
    if (!ok || !v.isValid())
        return std::nullopt;
    return v.isNull() ? 0 : v.toInt();
}

std::optional<PersonFields> LoadPerson(Connection& c, qint32 id, QString* error)
{
    // The LEFT JOIN returns the contact even without a satellite row; its columns are then Null
    // and turn into empty texts, Null ids and invalid dates below. An inner join would make such a
    // contact look as if it did not exist.
    auto rs = contactRow(c, id, error, QStringLiteral(
        "SELECT c.chave, c.no_contribuinte, s.nome, s.apelido, s.titulo, s.no_bi, s.profissao, s.empresa, "
        "s.empresa_cargo, s.empresa_dep, s.empresa_no, s.carta_conducao, s.sexo_id, s.nac_id, s.dnascimento, "
        "s.data_carta_conducao FROM tbContactos c LEFT JOIN tbContactos_Singulares s ON s.contacto_id = c.contacto_id "
        "WHERE c.contacto_id = ?"));
    if (!rs)
        return std::nullopt;
    PersonFields f;
    f.chave = qv::TextOrEmpty(rs->Value(QStringLiteral("chave")));
    f.noContribuinte = qv::TextOrEmpty(rs->Value(QStringLiteral("no_contribuinte")));
    f.nome = qv::TextOrEmpty(rs->Value(QStringLiteral("nome")));
    f.apelido = qv::TextOrEmpty(rs->Value(QStringLiteral("apelido")));
    f.titulo = qv::TextOrEmpty(rs->Value(QStringLiteral("titulo")));
    f.noBi = qv::TextOrEmpty(rs->Value(QStringLiteral("no_bi")));
    f.profissao = qv::TextOrEmpty(rs->Value(QStringLiteral("profissao")));
    f.empresa = qv::TextOrEmpty(rs->Value(QStringLiteral("empresa")));
    f.empresaCargo = qv::TextOrEmpty(rs->Value(QStringLiteral("empresa_cargo")));
    f.empresaDep = qv::TextOrEmpty(rs->Value(QStringLiteral("empresa_dep")));
    f.empresaNo = qv::TextOrEmpty(rs->Value(QStringLiteral("empresa_no")));
    f.cartaConducao = qv::TextOrEmpty(rs->Value(QStringLiteral("carta_conducao")));
    f.sexoId = idParam(rs->Value(QStringLiteral("sexo_id")));
    f.nacId = idParam(rs->Value(QStringLiteral("nac_id")));
    f.dnascimento = dateValue(rs->Value(QStringLiteral("dnascimento")));
    f.dataCartaConducao = dateValue(rs->Value(QStringLiteral("data_carta_conducao")));
    return f;
}

std::optional<InstitutionFields> LoadInstitution(Connection& c, qint32 id, QString* error)
{
    auto rs = contactRow(c, id, error, QStringLiteral(
        "SELECT c.nome_union, c.chave, c.no_contribuinte, i.cae, i.no_empregados, i.capital, i.volume_negocios, "
        "i.area_negocio_id, i.tipo_sociedade_id FROM tbContactos c "
        "LEFT JOIN tbContactos_Institucionais i ON i.contacto_id = c.contacto_id WHERE c.contacto_id = ?"));
    if (!rs)
        return std::nullopt;
    InstitutionFields f;
    // The institution's name exists only in nome_union; the satellite has no name column, unlike
    // the person's with nome and apelido.
    f.nome = qv::TextOrEmpty(rs->Value(QStringLiteral("nome_union")));
    f.chave = qv::TextOrEmpty(rs->Value(QStringLiteral("chave")));
    f.noContribuinte = qv::TextOrEmpty(rs->Value(QStringLiteral("no_contribuinte")));
    f.cae = qv::TextOrEmpty(rs->Value(QStringLiteral("cae")));
    f.noEmpregados = idParam(rs->Value(QStringLiteral("no_empregados")));
    f.areaNegocioId = idParam(rs->Value(QStringLiteral("area_negocio_id")));
    f.tipoSociedadeId = idParam(rs->Value(QStringLiteral("tipo_sociedade_id")));
    const QVariant cap = rs->Value(QStringLiteral("capital"));
    // The test keeps a Null amount as an unset optional, so that moneyParam writes Null again on
    // the next save instead of a zero.
    if (!cap.isNull())
        f.capital = qv::Currency::fromVariant(cap);
    const QVariant vol = rs->Value(QStringLiteral("volume_negocios"));
    if (!vol.isNull())
        f.volumeNegocios = qv::Currency::fromVariant(vol);
    return f;
}

// The two lists below are matched by position, so a column added to one needs its value at the
// same place in the other. dnascimento is bound twice in a row because daniversario receives the
// same date. Only nac_id is passed on as a parent row to keep.
SaveResult SavePerson(Connection& c, qint32 id, const PersonFields& f, const QString& user)
{
    static const QStringList columns{
        QStringLiteral("nome"), QStringLiteral("apelido"), QStringLiteral("titulo"), QStringLiteral("no_bi"),
        QStringLiteral("profissao"), QStringLiteral("empresa"), QStringLiteral("empresa_cargo"),
        QStringLiteral("empresa_dep"), QStringLiteral("empresa_no"), QStringLiteral("carta_conducao"),
        QStringLiteral("sexo_id"), QStringLiteral("nac_id"), QStringLiteral("dnascimento"),
        QStringLiteral("daniversario"), QStringLiteral("data_carta_conducao")};
    const QVariantList values{TextValue(f.nome), TextValue(f.apelido), TextValue(f.titulo), TextValue(f.noBi),
                              TextValue(f.profissao), TextValue(f.empresa), TextValue(f.empresaCargo),
                              TextValue(f.empresaDep), TextValue(f.empresaNo), TextValue(f.cartaConducao),
                              idParam(f.sexoId), idParam(f.nacId), dateParam(f.dnascimento),
                              dateParam(f.dnascimento), dateParam(f.dataCartaConducao)};
    return save(c, id, GeneroPerson, f.nomeUnion(), f.chave, f.noContribuinte, user,
                QStringLiteral("tbContactos_Singulares"), columns, values,
                {{QStringLiteral("tbNacionalidades"), QStringLiteral("nac_id"), idParam(f.nacId)}});
}

// f.nome goes to nome_union through save() and is not among the satellite's columns. Both lookups,
// business area and company type, are passed as parent rows.
SaveResult SaveInstitution(Connection& c, qint32 id, const InstitutionFields& f, const QString& user)
{
    static const QStringList columns{QStringLiteral("cae"), QStringLiteral("no_empregados"), QStringLiteral("capital"),
                                     QStringLiteral("volume_negocios"), QStringLiteral("area_negocio_id"),
                                     QStringLiteral("tipo_sociedade_id")};
    const QVariantList values{TextValue(f.cae), idParam(f.noEmpregados), moneyParam(f.capital),
                              moneyParam(f.volumeNegocios), idParam(f.areaNegocioId), idParam(f.tipoSociedadeId)};
    return save(c, id, GeneroInstitution, f.nome, f.chave, f.noContribuinte, user,
                QStringLiteral("tbContactos_Institucionais"), columns, values,
                {{QStringLiteral("tbContactos_Institucionais_Areas_Negocio"), QStringLiteral("area_negocio_id"), idParam(f.areaNegocioId)},
                 {QStringLiteral("tbContactos_Institucionais_Tipos"), QStringLiteral("tipo_sociedade_id"), idParam(f.tipoSociedadeId)}});
}

std::optional<qint32> TakeContactId(Connection& c, QString* error)
{
    // Old errors are cleared first because the text chosen below depends on it: with no value
    // taken, an empty error text then means that the counter is not defined, and not that a
    // statement failed.
    c.ClearErrors();
    const auto v = qv::db::Counters::TakeColumn(c, QStringLiteral("contacto_id"));
    if (!v) {
        if (error)
            *error = c.LastErrorText().isEmpty()
                         ? QStringLiteral("Não é possível criar o contacto: o contador de contactos (contacto_id) não "
                                          "está definido na tabela de contadores.")
                         : c.LastErrorText();
        return std::nullopt;
    }
    return qint32(*v);
}

// The three blank tests come first and need no database. contactId is excluded from the search, so
// a contact does not collide with its own number; a new contact passes 0.
std::optional<qv::Outcome> CheckIdentity(Connection& c, bool singular, const QString& taxNumber, const QString& name,
                                     const QString& key, qint32 contactId, const QString& caption)
{
    const int info = qv::Mb::OkOnly | qv::Mb::Information;
    if (taxNumber.trimmed().isEmpty())
        return qv::Outcome::Refuse(QStringLiteral("Não é possivel gravar este registo sem indicar o número de contribuinte."),
                                   QString(), info);
    if (name.trimmed().isEmpty())
        return qv::Outcome::Refuse(singular ? QStringLiteral("Não é possivel gravar este registo sem indicar o nome do cliente.")
                                            : QStringLiteral("Não é possivel gravar este registo sem indicar o nome da empresa."),
                                   QString(), info);
    if (key.trimmed().isEmpty())
        return qv::Outcome::Refuse(QStringLiteral("Não é possivel gravar este registo sem indicar o campo 'Chave'."), QString(),
                                   info);

    // Blanks are removed here and by REPLACE in the query, so "123 456 789" typed now matches
    // "123456789" stored earlier, and the other way round.
    QString t = taxNumber.trimmed();
    t.remove(QLatin1Char(' '));
    auto other = c.OpenRecordset(QStringLiteral("SELECT contacto_id FROM tbContactos WHERE contacto_id <> ? "
                                                "AND REPLACE(no_contribuinte, ' ', '') = ? ORDER BY contacto_id"),
                                 {contactId, t});
    if (!other)
        return qv::Outcome::Fail(c.LastErrorText());
    if (other->EOF_())
        return std::nullopt;
    auto files = c.OpenRecordset(QStringLiteral("SELECT t.descrit FROM tbContactos_Tipos_Links l LEFT JOIN tbContactos_Tipos t "
                                                "ON t.contacto_tipo_id = l.contacto_tipo_id WHERE l.contacto_id = ?"),
                                 {other->Value(0)});
    if (!files)
        return qv::Outcome::Fail(c.LastErrorText());
    QStringList names;
    // The LEFT JOIN can yield a link whose file has no description; it adds no name to the
    // message.
    for (; !files->EOF_(); files->MoveNext())
        if (!files->Value(0).isNull())
            names << files->Value(0).toString();
    // Sharing a tax number is not enough for a refusal: without a named contact file to show, the
    // save may go on.
    if (names.isEmpty())
        return std::nullopt;
    const QString lf = QStringLiteral("\n\r");
    return qv::Outcome::Refuse(QStringLiteral("Não é possivel gravar este contacto porque já existe na base de dados no(s) "
                                              "seguinte(s) ficheiro(s):")
                                   + lf + lf + names.join(QStringLiteral(", ")) + lf,
                               QString(), info, caption);
}

} // namespace qv::contacts
