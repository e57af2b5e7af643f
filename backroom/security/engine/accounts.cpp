// User accounts: the login with its role, the numbered row, the group links, deletion and passwords.
#include "counters.h"
#include "logins.h"
#include "qvvariant.h"
#include "storeinternal.h"
#include "values.h"

namespace qv::security {

using qv::db::Connection;
using qv::db::Counters;
using qv::db::Logins;

// Pads the number with zeros to four digits: '&' and 7 give "&0007". Policy lists hold these codes
// end to end and are cut every five characters, so a number above 9999 must not get here: 10000
// would give six characters and shift the codes after it.
QString FormatCode(QChar prefix, qint64 number)
{
    return prefix + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

QVariant TextOrNull(const QString& text)
{
    // A null and an empty string both become an invalid QVariant, so a blank text is handed to the
    // database as no value instead of an empty string.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

namespace {

/** Takes the login out of the role and drops it; true when it is gone. */
bool dropLogin(Connection& c, const QString& login)
{
    // A login that is already absent counts as dropped, which lets the clean-up in Create run
    // after a rollback that has removed it.
    if (!Logins::Exists(c, login))
        return true;
    Logins::RevokeRole(c, login, AccountRole);
    Logins::Drop(c, login);
    // Success is judged by looking for the login again, not by what the two calls report; errors
    // they left on the connection are then cleared.
    const bool gone = !Logins::Exists(c, login);
    c.ClearErrors();
    return gone;
}

} // namespace

namespace detail {

// Replaces the whole set of links: the row is updated, the key's old links are deleted and the
// given ones inserted, all in one transaction. An empty list therefore leaves the user or group
// without links. keyColumn goes into the SQL text itself, so it must be a fixed column name and
// not input.
Result UpdateWithLinks(Connection& c, const QString& update, const QVariantList& params, const QString& keyColumn, qint64 key,
                       const QList<Link>& links)
{
    qv::db::Transaction tx(c);
    bool ok = c.Execute(update, params) >= 0
              && c.Execute(QStringLiteral("DELETE FROM tbGroups_Users_Links WHERE %1 = ?").arg(keyColumn), {key}) >= 0;
    // Tells which side of the link the key is on. With "user_id", key 5 and link id 3 store user 5
    // in group 3; with "group_id" they store user 3 in group 5.
    const bool byUser = keyColumn == QLatin1String("user_id");
    for (qsizetype i = 0; ok && i < links.size(); ++i)
        ok = c.Execute(QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) VALUES (?, ?, ?)"),
                       {byUser ? key : links[i].id, byUser ? links[i].id : key, links[i].primary ? 1 : 0})
             >= 0;
    // A failed statement skips the commit, so a partly replaced set of links is rolled back.
    if (!ok || !tx.commit()) {
        tx.rollback();
        return qv::Outcome::Fail(c.LastErrorText());
    }
    return qv::Outcome::Done(key);
}

// Looks at the counter without drawing from it, so a creation refused here uses up no number. An
// empty optional means the caller may go on.
std::optional<Result> CounterRefusal(Connection& c, const QString& name, const QString& missing, const QString& exhausted,
                                     bool nullExhausts)
{
    const std::optional<qint64> peek = Counters::Peek(c, name);
    if (!peek) {
        bool ok = false;
        // No value can mean that the counter's row is absent or that it holds nothing usable.
        // Counting the rows tells these apart, and with nullExhausts an existing row is answered
        // as exhausted. If the count itself fails, the counter is called missing.
        const QVariant rows = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContadores WHERE nome = ?"), {name}, &ok);
        c.ClearErrors();
        return qv::Outcome::Refuse(nullExhausts && ok && rows.toLongLong() > 0 ? exhausted : missing);
    }
    // 9999 still passes and 10000 is refused, the same bound both Create methods apply to the
    // number they draw.
    if (*peek > 9999)
        return qv::Outcome::Refuse(exhausted);
    return std::nullopt;
}

Result DeleteWithLinks(Connection& c, const QString& codeQuery, const QVariant& codeParam, const QString& table,
                       const QString& keyColumn, qint64 key)
{
    qv::db::Transaction tx(c);
    bool ok = false;
    // The code has to be read before the row goes, because policies refer to holders by code and
    // not by id. An empty code makes RemoveCode succeed without touching a policy.
    const QVariant code = c.Scalar(codeQuery, {codeParam}, &ok);
    ok = ok && Policies::RemoveCode(c, qv::TextOrEmpty(code))
         && c.Execute(QStringLiteral("DELETE FROM tbGroups_Users_Links WHERE %1 = ?").arg(keyColumn), {key}) >= 0
         && c.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key}) >= 0 && tx.commit();
    if (!ok) {
        tx.rollback();
        return qv::Outcome::Fail(c.LastErrorText());
    }
    return qv::Outcome::Done();
}

} // namespace detail

Result Accounts::Create(Connection& c, const QString& typed, const QString& password, const QVariant& contactId, bool disabled,
                        const QString& defaultDatabase)
{
    // The trimmed text is what is checked, created as login and stored in descrit; the password is
    // taken as typed.
    const QString login = typed.trimmed();
    if (login.isEmpty())
        return qv::Outcome::Refuse(Msg::LoginEmpty);
    if (defaultDatabase.trimmed().isEmpty())
        return qv::Outcome::Fail(QStringLiteral("O valor \"dtInitialCatalog\" não está definido nas definições."));
    if (password.isEmpty())
        return qv::Outcome::Refuse(Msg::PasswordEmpty);
    // The limit is checked before anything reaches the server; the number itself is drawn below.
    if (std::optional<Result> refused = detail::CounterRefusal(c, QStringLiteral("user_id"), Msg::NoUserCounter, Msg::NoMoreUsers, true))
        return *refused;
    if (Logins::Exists(c, login))
        return qv::Outcome::Refuse(Msg::UserExists);
    Result r;
    QString error, refusal;
    bool made = false;
    {
        // The login, its role, the number and the row commit together (roles are transactional on both
        // backends); the clean-up below covers a transaction the caller holds open.
        qv::db::Transaction tx(c);
        if (!Logins::Create(c, login, password)) {
            // The text is copied before ClearErrors wipes it, and the connection is cleaned before
            // the login is looked up again.
            error = c.LastErrorText();
            c.ClearErrors();
            tx.rollback();
            if (Logins::Exists(c, login)) // made by someone else meanwhile: not ours to drop
                return qv::Outcome::Refuse(Msg::UserExists);
            return qv::Outcome::Fail(error);
        }
        // From here each step runs only if the one before it worked. A failing step leaves made
        // false and fills error or refusal, which the code after the transaction turns into the
        // result.
        if (!Logins::GrantRole(c, login, AccountRole)) {
            error = c.LastErrorText();
        } else if (const std::optional<qint64> n = Counters::Take(c, QStringLiteral("user_id")); !n) {
            error = c.LastErrorText();
            // No number and no error text means the counter gave nothing, which is a refusal and
            // not a database failure.
            if (error.isEmpty())
                refusal = Msg::NoUserCounter;
        } else if (*n > 9999) {
            // The earlier look reserved nothing, so another session may have drawn the last number
            // since; the bound is tested again on the number really drawn.
            refusal = Msg::NoMoreUsers;
        } else {
            r.code = FormatCode(QLatin1Char('&'), *n);
            bool ok = c.Execute(QStringLiteral("INSERT INTO tbUsers (contacto_id, code, descrit, disabled) VALUES (?, ?, ?, ?)"),
                                {contactId, r.code, login, disabled ? 1 : 0})
                      == 1;
            if (ok) {
                // The new id must be readable and positive, otherwise the row is not accepted and
                // everything is undone.
                r.id = c.LastIdentity(&ok).toLongLong();
                ok = ok && r.id > 0;
            }
            made = ok && tx.commit();
            if (!made)
                error = c.LastErrorText();
        }
        if (!made)
            tx.rollback();
    }
    if (!made) {
        // A failed Logins::Create has returned earlier, so the login dropped here is one this call
        // made.
        dropLogin(c, login);
        // A refusal takes precedence over an error text, and a fixed message stands in when the
        // server gave none.
        Result failed = refusal.isEmpty() ? qv::Outcome::Fail(error.isEmpty() ? QStringLiteral("Não foi possível criar o utilizador.") : error)
                                          : qv::Outcome::Refuse(refusal);
        failed.code = r.code; // the number drawn is shown all the same
        return failed;
    }
    return r;
}

Result Accounts::Update(Connection& c, qint64 userId, const QVariant& contactId, bool disabled, const QList<Link>& groups)
{
    // The login name is not changed here; the links carry group ids and replace all the user's
    // groups.
    return detail::UpdateWithLinks(c, QStringLiteral("UPDATE tbUsers SET contacto_id = ?, disabled = ? WHERE user_id = ?"),
                                   {contactId, disabled ? 1 : 0, userId}, QStringLiteral("user_id"), userId, groups);
}

Result Accounts::Delete(Connection& c, qint64 userId, const QString& login)
{
    // The code is looked up by login while the rows are deleted by id, so both arguments must
    // belong to the same user.
    Result r = detail::DeleteWithLinks(c, QStringLiteral("SELECT code FROM tbUsers WHERE descrit = ?"), login, QStringLiteral("tbUsers"),
                                       QStringLiteral("user_id"), userId);
    // The login is dropped only after the rows are gone for good. If that fails the deletion still
    // stands, and the message names the login that stayed behind.
    if (r.done() && !dropLogin(c, login))
        r.message = Msg::LoginNotDropped.arg(login);
    return r;
}

Accounts::Password Accounts::ChangePassword(Connection& c, const QString& login, const QString& oldPassword,
                                            const QString& newPassword)
{
    if (newPassword.isEmpty())
        return Password::Empty;
    if (!oldPassword.isEmpty() && !Logins::Check(c.Values(), login, oldPassword))
        return Password::WrongOld;
    if (!Logins::ChangePassword(c, login, newPassword)) {
        // The caller learns of the failure from the returned value, so the error is not left on
        // the connection.
        c.ClearErrors();
        return Password::Failed;
    }
    return Password::Changed;
}

} // namespace qv::security
