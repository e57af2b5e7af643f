/*
 * Moves a member's data between the window's values and the database: values are normalised to
 * storable ones, checked, written with bound parameters and read back as display texts. The
 * functions keep no state of their own and share only the connection passed in. In a save,
 * CheckMemberSave comes first, and ArchiveLabourSituation must see the row before WriteMemberRow
 * overwrites it. Database failures in the readers and writers go through fail, which fills the
 * caller's error text; an absent row is a failure for the updates of a member but mostly an
 * ordinary empty result for the readers.
 */
#include "memberstore.h"
#include "connection.h"
#include "counters.h"
#include "parentlocks.h"
#include "prompter.h"
#include "qvvariant.h"
#include "recordrights.h"
#include "values.h"
#include "vbruntime.h"
#include <openssl/rand.h>

namespace qv::membership {

using qv::db::Connection;

namespace {

// Picks the text in a fixed order: the one given, else the connection's last error, else a general
// message, so a failure with a non-null error pointer never leaves it blank. It returns false so
// that bool functions can return the call directly; functions answering an optional call it and
// then return nullopt. A null error pointer is accepted.
bool fail(Connection& c, QString* error, const QString& text = QString())
{
    if (error)
        *error = !text.isEmpty() ? text : c.LastErrorText().isEmpty() ? QStringLiteral("Erro na base de dados.")
                                                                      : c.LastErrorText();
    return false;
}

QString dateText(const QVariant& v) { return qv::Format(v, QStringLiteral("dd-mm-yyyy")); }

// Drops the time of day, so two stamps on one day compare equal in ArchiveLabourSituation. An
// empty value gives an invalid QDate.
QDate dayOf(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return {};
    return v.canConvert<QDateTime>() && v.toDateTime().isValid() ? v.toDateTime().date() : qv::ToDate(v).date();
}

} // namespace

// Used both for values from the window and for values read back from the database, hence the three
// input kinds. The "- - -" that ReadModalities shows for a missing date turns into Null here, so a
// list row can be shown and saved again without inventing a date.
QVariant DateValue(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return {};
    QDateTime d;
    // Typed dates are taken as they are and do not pass through text parsing; a plain QDate
    // becomes midnight of that day.
    if (v.metaType().id() == QMetaType::QDate)
        d = QDateTime(v.toDate(), QTime(0, 0));
    else if (v.metaType().id() == QMetaType::QDateTime)
        d = v.toDateTime();
    else {
        const QString t = v.toString().trimmed();
        if (t.isEmpty() || t == QLatin1String("- - -") || !qv::IsDate(t))
            return {};
        d = qv::ToDate(t);
    }
    // Tested after all three branches, so the empty date is caught whether it came typed or as
    // text.
    if (!d.isValid() || qv::IsNoDate(d))
        return {};
    return d;
}

// Text of blanks is answered before the conversion, which matters for the " " that ReadModalities
// puts in sub-item 6 when there is no rate. Text that does not convert also ends as Null, with no
// error to tell it from a blank.
QVariant NumberValue(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v) || v.toString().trimmed().isEmpty())
        return {};
    const auto amount = qv::ToCurrency(v);
    return amount ? QVariant::fromValue(*amount) : QVariant();
}

// Brings both forms of "nothing chosen" down to one invalid variant, which is bound as Null. Other
// values pass unchanged; whether the id exists in its list is not looked at here.
QVariant ListValue(const QVariant& itemData)
{
    return qv::IsEmptyOrNull(itemData) ? QVariant() : itemData;
}

// The first check that stops the save decides the message, so the user sees one problem at a time.
// Nothing is written. A refusal carries its own title and icon for the window, while a query that
// fails comes back as Fail with the connection's text.
std::optional<qv::Outcome> CheckMemberSave(Connection& c, const SaveCheck& s)
{
    const int stop = qv::Mb::OkOnly | qv::Mb::Critical;
    const QString security = QStringLiteral("Sistema de Segurança");
    // A new member has no record to hold rights on yet, so the create right is asked with id 0; a
    // change is asked for the contact itself.
    if (s.isNew ? !CheckObjectSecurity(c, s.user, 0, ObjectMembers, int(Operation::Create))
                : !CheckObjectSecurity(c, s.user, s.contactId, ObjectMembers, int(Operation::Change)))
        return qv::Outcome::Refuse(s.isNew ? QStringLiteral("Não tem permissões para criar este registo, contacte o administrador "
                                                            "do sistema para que este lhe estabeleça as permissões necessárias.")
                                           : QStringLiteral("Não tem permissões para alterar (ou gravar) este registo, contacte o "
                                                            "administrador do sistema para que este lhe estabeleça as permissões "
                                                            "necessárias."),
                                   QString(), stop, security);
    if (!s.companyChosen)
        return qv::Outcome::Refuse(QStringLiteral("Tem de indicar a empresa deste associado!"), QString(),
                                   qv::Mb::OkOnly | qv::Mb::Information, s.caption);
    const QString number = s.memberNumber.trimmed();
    if (number.isEmpty())
        return std::nullopt; // compared as Null: never a duplicate
    // The member's own row is left out, so saving contact 12 again with its number "345" passes,
    // while contact 13 with "345" is refused. The number is trimmed first, so " 345 " is looked up
    // as "345".
    auto rs = c.OpenRecordset(QStringLiteral("SELECT contacto_id FROM tbAssociados WHERE contacto_id <> ? AND no_socio = ?"),
                              {s.contactId, number});
    if (!rs)
        return qv::Outcome::Fail(c.LastErrorText());
    if (!rs->EOF_())
        return qv::Outcome::Refuse(QStringLiteral("Não é possível gravar esta ficha.\n\r\n\rJá existe na base de dados um "
                                                  "associado com o mesmo número."),
                                   QString(), stop, QStringLiteral("Gravar"));
    return std::nullopt;
}

// The SQL text and the parameter list grow side by side, and placeholders are matched by position.
// A column added to one must be added at the same place in the other, or the values after it land
// in the wrong columns.
bool WriteMemberRow(Connection& c, qint32 contactId, const MemberFields& f, QString* error)
{
    QString sql = QStringLiteral("UPDATE tbAssociados SET no_socio = ?, no_empresa = ?, ");
    QVariantList p{f.noSocio, f.noEmpresa};
    // When the flag is off the column is left out of the statement altogether, so the stored
    // no_diverso1 survives instead of being set to Null.
    if (f.writeNoDiverso1) {
        sql += QStringLiteral("no_diverso1 = ?, ");
        p << f.noDiverso1;
    }
    sql += QStringLiteral("no_diverso2 = ?, data_socio = ?, data_empresa = ?, data_obito = ?, data_empresa_rescisao = ?, "
                          "equipamento_id = ?, empresa_id = ?, base_id = ?, categoria_id = ?, site_username = ?, "
                          "site_password = ?, data_categoria = ?, situacao_laboral_id = ?, data_situacao_laboral = ?, "
                          "modo_pagamento_id = ?, nib = ?, diverso1 = ?, data_rescisao = ? WHERE contacto_id = ?");
    // Same order as the columns named just above, with contactId last for the WHERE clause.
    p << f.noDiverso2 << f.dataSocio << f.dataEmpresa << f.dataObito << f.dataEmpresaRescisao << f.equipamentoId
      << f.empresaId << f.baseId << f.categoriaId << f.siteUsername << f.sitePassword << f.dataCategoria
      << f.situacaoLaboralId << f.dataSituacaoLaboral << f.modoPagamentoId << f.nib << f.diverso1 << f.dataRescisao
      << contactId;
    // Names the list rows this member is about to refer to. It stands before the UPDATE, so a
    // false answer returns with the member row not yet changed.
    if (!qv::db::ParentLocks::Keep(c, {{QStringLiteral("tbAssociados_Empresas"), QStringLiteral("empresa_id"), f.empresaId},
                                      {QStringLiteral("tbAssociados_Bases"), QStringLiteral("base_id"), f.baseId},
                                      {QStringLiteral("tbAssociados_Categorias"), QStringLiteral("categoria_id"), f.categoriaId},
                                      {QStringLiteral("tbAssociados_Situacoes_Laborais"), QStringLiteral("situacao_laboral_id"), f.situacaoLaboralId},
                                      {QStringLiteral("tbAssociados_Modos_Pagamentos"), QStringLiteral("modo_pagamento_id"), f.modoPagamentoId}}))
        return fail(c, error);
    const qint64 n = c.Execute(sql, p);
    // A negative count means the statement failed; zero means it ran but found no row. The second
    // case leaves no database error to quote, so it brings its own text.
    if (n < 0)
        return fail(c, error);
    if (n == 0)
        return fail(c, error, QStringLiteral("O contacto não tem registo no ficheiro de associados."));
    return true;
}

// Compares the stored situation with the one on screen and, if it was replaced, copies it to the
// history and clears it. Call it before WriteMemberRow: afterwards the stored situation and date
// would already be the new ones and the old ones could no longer be archived. The cause and the
// remarks are cleared here because WriteMemberRow does not write them, and they would otherwise
// stay attached to the new situation.
bool ArchiveLabourSituation(Connection& c, qint32 contactId, const QVariant& chosen, const QVariant& shownDate,
                            QString* error, bool* archived)
{
    if (archived)
        *archived = false;
    // Without a chosen situation or a usable date there is nothing to replace the stored one with;
    // that is success with *archived false.
    if (qv::IsEmptyOrNull(chosen) || qv::IsEmptyOrNull(DateValue(shownDate)))
        return true;
    auto rs = c.OpenRecordset(QStringLiteral("SELECT data_situacao_laboral, situacao_laboral_id, situacao_laboral_causa_id, "
                                             "situacao_laboral_obs FROM tbAssociados WHERE contacto_id = ?"),
                              {contactId});
    if (!rs)
        return fail(c, error);
    if (rs->EOF_())
        return true;
    const QVariant storedDate = rs->Value(0), storedSituation = rs->Value(1);
    // With situation 3 dated 01-02-2020 stored, choosing 4 dated 15-03-2021 archives it. Choosing
    // 4 and keeping 01-02-2020 does not, nor does keeping 3 with a new date: one change alone
    // counts as a correction of the same entry. A stored Null in either field counts as replaced
    // without any comparison.
    const bool replaced = qv::IsEmptyOrNull(storedDate) || qv::IsEmptyOrNull(storedSituation)
        || (chosen.toLongLong() != storedSituation.toLongLong() && dayOf(shownDate) != dayOf(storedDate));
    if (!replaced)
        return true;
    const QVariant none;
    auto orNone = [&](const QVariant& v) { return qv::IsEmptyOrNull(v) ? none : v; };
    // The history copies what the member row holds, whether or not its rows are still there.
    if (!qv::db::ParentLocks::Keep(c, {{QStringLiteral("tbAssociados_Situacoes_Laborais"), QStringLiteral("situacao_laboral_id"), orNone(storedSituation), true},
                                      {QStringLiteral("tbAssociados_Situacoes_Laborais_Causas"), QStringLiteral("situacao_laboral_causa_id"), orNone(rs->Value(2)), true}}))
        return fail(c, error);
    // The || stops at the first failure, so the columns are cleared only after the history row has
    // been inserted. The inserted values are those read above, with DateValue turning an empty
    // stored date into Null.
    if (c.Execute(QStringLiteral("INSERT INTO tbAssociados_Situacoes_Laborais_Historico (contacto_id, situacao_laboral_id, "
                                 "situacao_laboral_causa_id, data, obs) VALUES (?, ?, ?, ?, ?)"),
                  {contactId, orNone(storedSituation), orNone(rs->Value(2)), DateValue(storedDate), orNone(rs->Value(3))})
            < 0
        || c.Execute(QStringLiteral("UPDATE tbAssociados SET situacao_laboral_causa_id = NULL, situacao_laboral_obs = NULL, "
                                    "situacao_laboral_id = NULL, data_situacao_laboral = NULL WHERE contacto_id = ?"),
                     {contactId})
               < 0)
        return fail(c, error);
    if (archived)
        *archived = true;
    return true;
}

// Three outcomes have to be told apart: a number, nullopt with *noCounter true (no number is due)
// and nullopt with *noCounter false (an error). The noCounter pointer is written without a test
// and must not be null, whereas error may be.
std::optional<qint64> DrawMemberNumber(Connection& c, const QVariant& empresaId, bool* noCounter, QString* error)
{
    *noCounter = false;
    if (qv::IsEmptyOrNull(empresaId)) {
        *noCounter = true;
        return std::nullopt;
    }
    auto rs = c.OpenRecordset(QStringLiteral("SELECT contador FROM tbAssociados_Empresas WHERE empresa_id = ?"), {empresaId});
    if (!rs) {
        fail(c, error);
        return std::nullopt;
    }
    // A company that is not found and one whose counter name is blank are treated alike.
    const QString name = rs->EOF_() ? QString() : qv::TextOrEmpty(rs->Value(0)).trimmed();
    if (name.isEmpty()) {
        *noCounter = true; // the company names no counter: the member gets no number
        return std::nullopt;
    }
    // A missing counter row is made once, whoever comes first; the other writer waits and leaves it.
    if (c.Execute(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES (?, 1) ON CONFLICT (nome) DO NOTHING"), {name})
        < 0) {
        fail(c, error);
        return std::nullopt;
    }
    // The branch after Take uses an empty LastErrorText to recognise a counter without a value.
    // Text left over from an earlier statement would be mistaken for a failure of Take.
    c.ClearErrors();
    // The duplicate check ran before the draw: a number another member already holds (typed by hand, or
    // from another company's counter) is passed over, so the counter ends past it.
    for (;;) {
        // If the draws give 120 and then 121, and some member already has 120, the first is
        // dropped and 121 is returned. Dropped numbers are not put back into the counter.
        const std::optional<qint64> n = qv::db::Counters::Take(c, name);
        // With an error text on the connection the statement failed and that text is passed on;
        // without one the counter gave no value, and the message names the counter.
        if (!n) {
            fail(c, error,
                 c.LastErrorText().isEmpty() ? QStringLiteral("O contador de números de associado \"%1\" não tem valor.").arg(name)
                                             : QString());
            return std::nullopt;
        }
        // Looks through the members of all companies, not just this one, and passes the number as
        // text, as CheckMemberSave does.
        auto held = c.OpenRecordset(QStringLiteral("SELECT contacto_id FROM tbAssociados WHERE no_socio = ?"),
                                    {QString::number(*n)});
        if (!held) {
            fail(c, error);
            return std::nullopt;
        }
        // The number is returned but not yet stored on a member; no_socio is filled by the member
        // row's own update.
        if (held->EOF_())
            return n;
    }
}

// Three random bytes make six hexadecimal digits and the last is cut off: bytes 1A F0 3C give
// "1af03c", hence "1af03". RAND_bytes answers 1 on success; on anything else the buffer is not
// used, and the caller must be ready for an empty string.
QString NewSitePassword()
{
    unsigned char bytes[3];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex()).left(5).toLower();
}

// Works in two passes: first a row for each labelled type in label order, then the member's
// subscriptions laid over the matching rows. A member with no subscriptions therefore still gets
// the full list, unticked.
std::optional<QVector<Modality>> ReadModalities(Connection& c, qint32 contactId, QString* error)
{
    auto types = c.OpenRecordset(QStringLiteral("SELECT evento_id, descrit FROM tbContactos_Eventos_Tipos ORDER BY descrit"));
    if (!types) {
        fail(c, error);
        return std::nullopt;
    }
    QVector<Modality> out;
    for (; !types->EOF_(); types->MoveNext()) {
        if (qv::IsEmptyOrNull(types->Value(1)))
            continue;
        Modality m;
        m.eventoId = types->Value(0).toInt();
        m.descrit = types->Value(1).toString();
        // Placeholders for the three display columns. Sub-items 4 to 6 stay empty strings unless
        // the member has a row for the type.
        for (int i = 1; i <= 3; ++i)
            m.sub[i] = QStringLiteral("- - -");
        out << m;
    }
    auto subs = c.OpenRecordset(QStringLiteral("SELECT evento_id, activado, data_inicio, data_fim, taxa FROM tbContactos_Eventos "
                                               "WHERE contacto_id = ?"),
                                {contactId});
    if (!subs) {
        fail(c, error);
        return std::nullopt;
    }
    for (; !subs->EOF_(); subs->MoveNext()) {
        const qint32 id = subs->Value(0).toInt();
        auto it = std::find_if(out.begin(), out.end(), [id](const Modality& m) { return m.eventoId == id; });
        if (it == out.end())
            continue; // a type that is gone, or has no label
        const QVariant on = subs->Value(1), start = subs->Value(2), end = subs->Value(3), rate = subs->Value(4);
        it->subscribed = true;
        // A subscription whose activado is Null counts as active; only a stored 0 removes the
        // tick.
        it->ticked = qv::IsEmptyOrNull(on) || on.toLongLong() != 0;
        // Sub-items 1 to 3 are the display texts and 4 to 6 repeat the same values with a single
        // blank for Null. The rate differs between the two: sub-item 3 carries the euro sign,
        // while sub-item 6 is the plain number that RewriteModalities reads back.
        it->sub[1] = qv::IsEmptyOrNull(start) ? QStringLiteral("- - -") : dateText(start);
        it->sub[2] = qv::IsEmptyOrNull(end) ? QStringLiteral("- - -") : dateText(end);
        it->sub[3] = qv::IsEmptyOrNull(rate) ? QStringLiteral("- - -") : qv::Format(rate, QStringLiteral("€ #,##0.00;€ -#,##0.00"));
        it->sub[4] = qv::IsEmptyOrNull(start) ? QStringLiteral(" ") : dateText(start);
        it->sub[5] = qv::IsEmptyOrNull(end) ? QStringLiteral(" ") : dateText(end);
        it->sub[6] = qv::IsEmptyOrNull(rate) ? QStringLiteral(" ") : qv::Format(rate, QStringLiteral("#,##0.00;- #,##0.00"));
    }
    return out;
}

// The rows given are the complete new state: a subscription absent from them is gone after the
// commit. An early return skips the commit, so a failed insert does not leave the delete committed
// on its own.
bool RewriteModalities(Connection& c, qint32 contactId, const QVector<Modality>& rows, QString* error)
{
    qv::db::Transaction t(c);
    if (c.Execute(QStringLiteral("DELETE FROM tbContactos_Eventos WHERE contacto_id = ?"), {contactId}) < 0)
        return fail(c, error);
    // Unticked rows are inserted too, with activado 0, and the subscribed flag plays no part. A
    // row with "- - -" in both dates and " " as its rate is stored with three Nulls.
    for (const Modality& m : rows)
        if (!qv::db::ParentLocks::Keep(c, {{QStringLiteral("tbContactos_Eventos_Tipos"), QStringLiteral("evento_id"), m.eventoId}})
            || c.Execute(QStringLiteral("INSERT INTO tbContactos_Eventos (contacto_id, evento_id, data_inicio, data_fim, activado, taxa) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"),
                      {contactId, m.eventoId, DateValue(m.sub[1]), DateValue(m.sub[2]), m.ticked ? 1 : 0, NumberValue(m.sub[6])})
            < 0)
            return fail(c, error);
    // A commit that fails is reported like a failed statement, so true means the new rows were
    // committed.
    return t.commit() || fail(c, error);
}

// Despite being a read, this can write: an empty group_code is replaced in the table as well as in
// the result, so both agree from then on. A caller in a transaction should expect that update to
// be part of it.
std::optional<PermissionEntry> ReadPermissions(Connection& c, qint32 contactId, bool inactive, QString* error)
{
    const QString table = PermissionsTable(inactive);
    auto rs = c.OpenRecordset(QStringLiteral("SELECT user_code, group_code FROM %1 WHERE contacto_id = ?").arg(table), {contactId});
    if (!rs) {
        fail(c, error);
        return std::nullopt;
    }
    PermissionEntry e;
    // No row is a valid answer with found left false; nullopt is kept for database failures.
    if (rs->EOF_())
        return e;
    e.found = true;
    e.userCode = qv::TextOrEmpty(rs->Value(0));
    e.groupCode = rs->Value(1);
    // Null and the empty string are different cases here. Null is returned untouched, and only the
    // empty string gets the default, with defaulted telling the caller that it happened.
    if (!qv::IsEmptyOrNull(e.groupCode) && e.groupCode.toString().isEmpty()) {
        e.groupCode = QStringLiteral("$00011111");
        e.defaulted = true;
        if (c.Execute(QStringLiteral("UPDATE %1 SET group_code = ? WHERE contacto_id = ?").arg(table), {e.groupCode, contactId}) < 0) {
            fail(c, error);
            return std::nullopt;
        }
    }
    return e;
}

// Replaces both code columns whole, so the caller must pass the full lists, including codes that
// did not change. It does not insert a missing row.
bool WritePermissions(Connection& c, qint32 contactId, bool inactive, const QString& groupCodes, const QString& userCodes,
                      QString* error)
{
    const qint64 n = c.Execute(QStringLiteral("UPDATE %1 SET group_code = ?, user_code = ? WHERE contacto_id = ?")
                                   .arg(PermissionsTable(inactive)),
                               {groupCodes, userCodes, contactId});
    if (n < 0)
        return fail(c, error);
    if (n == 0)
        return fail(c, error, QStringLiteral("O associado não tem registo de permissões."));
    return true;
}

// Touches the activo column alone. The date in data_rescisao belongs to WriteRescisao, so a switch
// that should change both needs both calls.
bool WriteActive(Connection& c, qint32 contactId, bool active, QString* error)
{
    const qint64 n = c.Execute(QStringLiteral("UPDATE tbAssociados SET activo = ? WHERE contacto_id = ?"), {active ? 1 : 0, contactId});
    if (n < 0)
        return fail(c, error);
    if (n == 0)
        return fail(c, error, QStringLiteral("O contacto não tem registo no ficheiro de associados."));
    return true;
}

bool WriteRescisao(Connection& c, qint32 contactId, bool now, QString* error)
{
    // The server's clock is an SQL expression and cannot be bound as a value, so it is placed in
    // the statement's text. Both possible texts come from code, not from input; the contact id
    // stays a parameter.
    const QString value = now ? c.dialect().Now() : QStringLiteral("NULL");
    const qint64 n = c.Execute(QStringLiteral("UPDATE tbAssociados SET data_rescisao = %1 WHERE contacto_id = ?").arg(value), {contactId});
    if (n < 0)
        return fail(c, error);
    if (n == 0)
        return fail(c, error, QStringLiteral("O contacto não tem registo no ficheiro de associados."));
    return true;
}

// With titulo "Dr.", apelido "B" and nome "A" the result is "Dr. B, A". Without apelido the nome
// is left out too and only "Dr." remains; without titulo the line starts with the blank that
// precedes apelido.
QString PersonHeader(const QString& nome, const QString& apelido, const QString& titulo)
{
    QString d = titulo;
    if (!apelido.isEmpty()) {
        d += QLatin1Char(' ') + apelido;
        if (!nome.isEmpty())
            d += QStringLiteral(", ") + nome;
    }
    return d;
}

// Reads the contact's kind first, since that decides which table holds the two header lines, and
// then the member's switch. Rows that are missing leave their texts empty and are not errors, so
// memberFound is what tells a member from a plain contact.
std::optional<HeaderTexts> ReadHeader(Connection& c, qint32 contactId, QString* error)
{
    HeaderTexts h;
    auto contact = c.OpenRecordset(QStringLiteral("SELECT nome_union, genero_id FROM tbContactos WHERE contacto_id = ?"), {contactId});
    if (!contact) {
        fail(c, error);
        return std::nullopt;
    }
    if (!contact->EOF_()) {
        // Kind 2 reads the institution's tables. Any other value, including Null, which toInt
        // turns into 0, is treated as a person.
        if (contact->Value(1).toInt() == 2) {
            // The LEFT JOIN keeps an institution without a business area: its name is still shown
            // and the second line is empty.
            auto rs = c.OpenRecordset(QStringLiteral("SELECT c.nome_union, a.descrit FROM tbContactos c INNER JOIN tbContactos_Institucionais i "
                                                     "ON i.contacto_id = c.contacto_id LEFT JOIN tbContactos_Institucionais_Areas_Negocio a "
                                                     "ON a.area_negocio_id = i.area_negocio_id WHERE c.contacto_id = ?"),
                                      {contactId});
            if (!rs) {
                fail(c, error);
                return std::nullopt;
            }
            if (!rs->EOF_()) {
                h.descrit1 = qv::TextOrEmpty(rs->Value(0));
                h.descrit2 = qv::TextOrEmpty(rs->Value(1));
            }
        } else {
            auto rs = c.OpenRecordset(QStringLiteral("SELECT nome, apelido, titulo, profissao FROM tbContactos_Singulares "
                                                     "WHERE contacto_id = ?"),
                                      {contactId});
            if (!rs) {
                fail(c, error);
                return std::nullopt;
            }
            if (!rs->EOF_()) {
                h.descrit1 = PersonHeader(qv::TextOrEmpty(rs->Value(0)), qv::TextOrEmpty(rs->Value(1)), qv::TextOrEmpty(rs->Value(2)));
                h.descrit2 = qv::TextOrEmpty(rs->Value(3));
            }
        }
    }
    // Asked whether or not the contact row was found, and activo is handed over as stored, so Null
    // stays distinguishable from 0.
    auto member = c.OpenRecordset(QStringLiteral("SELECT activo FROM tbAssociados WHERE contacto_id = ?"), {contactId});
    if (!member) {
        fail(c, error);
        return std::nullopt;
    }
    if (!member->EOF_()) {
        h.memberFound = true;
        h.activo = member->Value(0);
    }
    return h;
}

// A user "U1" on 5 March 2021 at 09:07:02 with no creator gives "Modificado por U1 em 05-03-2021
// 9:07:02"; the hour has no leading zero. A Null modifiedBy ends the line at once, even if the
// creator is known, while a Null modifiedDate only leaves its place blank and the creator still
// follows.
QString StatusLine(const QVariant& modifiedBy, const QVariant& modifiedDate, const QVariant& createdBy, const QVariant& createdDate)
{
    // the system's date separator is "-" under the suite's settings
    const QString stamp = QStringLiteral("dd-MM-yyyy H:mm:ss");
    QString line = QStringLiteral("Modificado por ");
    if (qv::IsEmptyOrNull(modifiedBy))
        return line;
    line += modifiedBy.toString() + QStringLiteral(" em ");
    if (!qv::IsEmptyOrNull(modifiedDate))
        line += modifiedDate.toDateTime().toString(stamp);
    if (qv::IsEmptyOrNull(createdBy))
        return line;
    line += QStringLiteral(", Criado por ") + createdBy.toString() + QStringLiteral(" em ");
    if (qv::IsEmptyOrNull(createdDate))
        return line;
    return line + createdDate.toDateTime().toString(stamp);
}

std::optional<QString> ReadStatusLine(Connection& c, qint32 contactId, QString* error)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT modified_by, modified_date, created_by, created_date FROM tbContactos "
                                             "WHERE contacto_id = ?"),
                              {contactId});
    if (!rs) {
        fail(c, error);
        return std::nullopt;
    }
    // A contact without a row yields this sentence as the normal result, so the caller can show it
    // in the status line without treating it as an error.
    if (rs->EOF_())
        return QStringLiteral("Não foi possível abrir as definições deste registo.");
    return StatusLine(rs->Value(0), rs->Value(1), rs->Value(2), rs->Value(3));
}

// The ok flag separates a failed query from a count of zero. Subjects whose estado_id is Null are
// not counted, because the comparison with 10 is not true for them.
std::optional<int> CountPendingSubjects(Connection& c, qint32 contactId, QString* error)
{
    bool ok = false;
    const QVariant n = c.Scalar(QStringLiteral("SELECT COUNT(*) AS no FROM tbContactos_Comunicacoes WHERE estado_id < 10 "
                                               "AND contacto_id = ?"),
                                {contactId}, &ok);
    if (!ok) {
        fail(c, error);
        return std::nullopt;
    }
    return n.toInt();
}

// The singular has its own texts because both the noun and its adjective change. The caller must
// leave out zero, which would otherwise come out as a plural notice.
QPair<QString, QString> PendingNotice(int n)
{
    if (n == 1)
        return {QStringLiteral("Assunto Pendente!"),
                QStringLiteral("Este associado tem 1 assunto pendente. Por favor verifique a situação.")};
    return {QString::number(n) + QStringLiteral(" Assuntos Pendentes!"),
            QStringLiteral("Este associado tem %1 assuntos pendentes. Por favor verifique a situação.").arg(n)};
}

// The outer join keeps a link whose type row is gone, as a Null entry. The size of the list is
// thus the number of links, which RemovalQuestion uses to choose its wording.
std::optional<QVector<QVariant>> ReadFileLinks(Connection& c, qint32 contactId, QString* error)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT t.descrit FROM tbContactos_Tipos_Links l LEFT OUTER JOIN tbContactos_Tipos t "
                                             "ON t.contacto_tipo_id = l.contacto_tipo_id WHERE l.contacto_id = ? "
                                             "ORDER BY l.contacto_tipo_id"),
                              {contactId});
    if (!rs) {
        fail(c, error);
        return std::nullopt;
    }
    QVector<QVariant> out;
    for (; !rs->EOF_(); rs->MoveNext())
        out << rs->Value(0);
    return out;
}

QString RemovalQuestion(const QVector<QVariant>& links, const QString& caption)
{
    const QString lf = QStringLiteral("\n\r");
    QString q = links.size() > 1 ? QStringLiteral("Este contacto pertence a vários ficheiros, nomeadamente: ")
                                 : QStringLiteral("Este contacto pertence ao ficheiro: ");
    q += lf + lf;
    for (const QVariant& d : links)
        q += qv::TextOrEmpty(d) + lf;
    q += lf;
    // With a single link the file's name comes from the link itself and the question is a plain
    // yes or no. With several, "Não" takes on a meaning of its own, removal from one file only,
    // and that file is named by the caption passed in.
    if (links.size() == 1)
        return q + QStringLiteral("Deseja eliminar este contacto? - Clique em 'Sim' para apagar definitivamente este contacto do "
                                  "ficheiro de ")
            + qv::TextOrEmpty(links.first()) + QStringLiteral(".");
    return q + QStringLiteral("Deseja eliminar este contacto em todos estes ficheiros? - Clique em 'Sim' para apagar "
                              "definitivamente este contacto de todos os ficheiros, clique em 'Não' para apenas apagar no "
                              "ficheiro de ")
        + caption + QStringLiteral(".");
}

} // namespace qv::membership
