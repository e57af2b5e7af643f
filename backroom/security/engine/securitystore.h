#pragma once
/** @file The user and security administration without windows: user accounts (a database login in the
 *  role "nao_faz_nada", a tbUsers row with its code "&nnnn", its group links), groups ("$nnnn" and their
 *  member links), the security policies' holder lists ("&nnnn"/"$nnnn" runs of users_groups) and the
 *  removal of a code from every policy.
 *
 *  Every write runs in one qv::db::Transaction (begun only when none is open); codes are drawn with
 *  qv::db::Counters::Take inside it. Logins go through qv::db::Logins; no password enters SQL text, a log
 *  or an error text. A result carries either a message for the user (a refusal, shown by the window) or an
 *  error description (reported by the error convention), never both. */
#include "outcome.h"
#include "connection.h"
#include "userrowtext.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qv::security {

/** Texts the windows show. */
namespace Msg {
inline const QString LoginEmpty = QStringLiteral("Para criar um novo utilizador tem de indicar um login válido!");
inline const QString UserExists = QStringLiteral("O Utilizador que pretende criar já existe! Tem de indicar um login diferente.");
inline const QString NoMoreUsers = QStringLiteral("Não é possível criar mais utilizadores, contacte o administrador de sistema.");
inline const QString NoUserCounter = QStringLiteral("Não existe o contador \"user_id\": não é possível numerar novos utilizadores, contacte o administrador de sistema.");
inline const QString PasswordEmpty = QStringLiteral("A palavra-passe não pode ficar vazia. Indique uma palavra-passe.");
inline const QString GroupEmpty = QStringLiteral("Para criar um novo grupo tem de indicar um nome válido!");
inline const QString GroupExists = QStringLiteral("O Grupo que pretende criar já existe! Tem de indicar um nome diferente.");
inline const QString NoMoreGroups = QStringLiteral("Não é possível criar mais grupos, contacte o administrador de sistema.");
inline const QString NoGroupCounter = QStringLiteral("Não existe o contador \"group_id\": não é possível numerar novos grupos, contacte o administrador de sistema.");
inline const QString WrongOldPassword = QStringLiteral("A antiga palavra-passe está errada. A palavra-passe não foi alterada.");
inline const QString PasswordChanged = QStringLiteral("A palavra-passe foi alterada com sucesso!");
inline const QString PasswordFailed = QStringLiteral("Erros: A palavra-passe não foi alterada.");
inline const QString LoginNotDropped = QStringLiteral("O utilizador foi removido, mas não foi possível remover o seu login \"%1\" do servidor. Contacte o administrador do servidor.");
} // namespace Msg

/** The role every account's login joins. */
inline const QString AccountRole = QStringLiteral("nao_faz_nada");

/** Done (with the new row's id and code), refused (a message to show) or failed (an error to report). A
 *  removal whose login stays on the server is done with a message. */
struct Result : qv::Outcome {
    Result() = default;
    Result(const qv::Outcome& o) : qv::Outcome(o) {}
    QString code; ///< the new code
};

/** "&0007" / "$0123": the prefix and the number with four digits. */
QString FormatCode(QChar prefix, qint64 number);
/** Empty text → Null, else the text. */
QVariant TextOrNull(const QString& text);

struct Link {
    qint64 id = 0;        ///< group_id (account's links) or user_id (group's members)
    bool primary = false; ///< predef 1
};

class Accounts {
public:
    /** A new account: the login (trimmed, as Logins keeps it) in the role, then its row in one transaction
     *  with the code from "user_id". A failure after the login was made drops it again. */
    static Result Create(qv::db::Connection& c, const QString& login, const QString& password, const QVariant& contactId,
                         bool disabled, const QString& defaultDatabase);
    /** An existing account: contact, disabled mark and the whole set of group links, in list order. */
    static Result Update(qv::db::Connection& c, qint64 userId, const QVariant& contactId, bool disabled, const QList<Link>& groups);
    /** Policy entries, links and row in one transaction; then the login leaves the role and is dropped.
     *  ok with a message when the login could not be removed. */
    static Result Delete(qv::db::Connection& c, qint64 userId, const QString& login);

    enum class Password { Changed, WrongOld, Empty, Failed };
    /** A non-empty old password is proved first; an empty one resets the password. */
    static Password ChangePassword(qv::db::Connection& c, const QString& login, const QString& oldPassword,
                                   const QString& newPassword);
};

class Groups {
public:
    static Result Create(qv::db::Connection& c, const QString& name, const QString& description);
    /** Name, description and the whole set of member links (user ids, primary marks) in list order. */
    static Result Update(qv::db::Connection& c, qint64 groupId, const QString& name, const QString& description,
                         const QList<Link>& members);
    /** Policy entries of its code, its links and its row, in one transaction. */
    static Result Delete(qv::db::Connection& c, qint64 groupId);
};

/** A holder of a policy, or a member of a group, as the editors list it. */
struct Holder {
    QString key;  ///< "#" + code (policies) or "#" + user_id (groups)
    QString text;
    int icon = 1; ///< 1 user (ordinary member), 2 group (primary member)
    QString contactName;
};

class Policies {
public:
    /** The five-character entries of a users_groups text: none under 4 characters; length / 5 rounded. */
    static QStringList Entries(const QString& usersGroups);
    /** The row of a user ("&") or group code; nullopt when none (short entries match nothing). */
    static std::optional<Holder> FindHolder(qv::db::Connection& c, const QString& code, bool* ok = nullptr);
    /** Sorts rows by text (Portuguese collation) and joins their codes. */
    static QString SortAndJoin(QList<Holder>& rows);
    /** Writes descrit2 (empty → Null) and users_groups of one policy. */
    static Result Save(qv::db::Connection& c, qint64 permissionId, const QString& description, const QString& usersGroups);
    /** Takes the first occurrence of code out of every policy that lists it (inside the caller's
     *  transaction when one is open). */
    static bool RemoveCode(qv::db::Connection& c, const QString& code);
};

/** The rows the editors show, one read each; null when the statement fails (the connection keeps why). */
namespace Reads {
/** An account's row with its contact's name (nome_union), by id or by code. */
qv::db::RecordsetPtr Account(qv::db::Connection& c, qint64 userId);
qv::db::RecordsetPtr AccountByCode(qv::db::Connection& c, const QString& code);
/** The account's group links: group_id, predef, the group's descrit. */
qv::db::RecordsetPtr AccountGroups(qv::db::Connection& c, qint64 userId);
qv::db::RecordsetPtr Group(qv::db::Connection& c, qint64 groupId);
/** group_id and descrit of a group code. */
qv::db::RecordsetPtr GroupByCode(qv::db::Connection& c, const QString& code);
/** The group's member links: user_id, predef, the login (descrit) and the contact's name. */
qv::db::RecordsetPtr GroupMembers(qv::db::Connection& c, qint64 groupId);
qv::db::RecordsetPtr Policy(qv::db::Connection& c, qint64 permissionId);
/** The contact's whole row, as the contact record opens it. */
qv::db::RecordsetPtr Contact(qv::db::Connection& c, qint64 contactId);
/** The contact's name, "(nome não definido)" when it has none; nullopt when there is no such contact
 *  (*ok false when the read failed). */
std::optional<QString> ContactName(qv::db::Connection& c, qint64 contactId, bool* ok);
} // namespace Reads

/** Registers Fill_Users, Fill_Grupos and Fill_Politicas with the console's fillers. */
void RegisterSecurityLists();

} // namespace qv::security
