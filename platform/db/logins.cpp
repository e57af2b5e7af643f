/*
 * Keeps the database's logins and proves them by two different means: on SQLite as rows of
 * qv_logins with a salted hash, on PostgreSQL as roles of the server. The methods of Logins that
 * take a name check it first and then branch on the backend; role commands get names as quoted
 * identifiers, while queries and SQLite's statements get them as bound values. The helpers in
 * detail make and compare the hashes, and SqliteCheckLogin keeps a process-wide set of proofs
 * already made. MakeReaderReady prepares a read-only role, which GrantAll needs in place before it
 * grants it, and ReaderReady tells whether that role can be used.
 */
#include "logins.h"
#include "internal.h"
#include <QAtomicInt>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <openssl/rand.h>

namespace qv::db {

namespace detail {

// An empty result is the refusal, so callers test it before they build a statement. The limit is
// PostgreSQL's 63 bytes of UTF-8, beyond which the server would cut the name: 32 letters "ç" are
// 64 bytes and are refused. Blanks at the ends are kept, and a"b becomes "a""b".
QString QuoteIdentifier(const QString& name)
{
    if (name.trimmed().isEmpty() || name.contains(QChar(0)) || name.toUtf8().size() > 63)
        return QString();
    QString t = name;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// One counter serves the whole process and all prefixes, and it is raised atomically, so two
// threads cannot get the same number.
QString NewConnectionName(const char* prefix)
{
    static QAtomicInt counter;
    return QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(counter.fetchAndAddRelaxed(1) + 1);
}

// An empty array means that OpenSSL gave no random bytes; callers test for it before they use the
// result as a salt or a key.
QByteArray RandomBytes(int n)
{
    QByteArray b(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(b.data()), n) != 1)
        b.clear();
    return b;
}

// The salt is used as given, and the same password, salt and count give the same 32 bytes, which
// is how a stored hash is checked. An empty array means that the derivation failed.
QByteArray HashPassword(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray pw = password.toUtf8();
    QByteArray out(32, '\0');
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        return QByteArray();
    return out;
}

bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    // Empty input is refused even against empty input: a failed HashPassword and a blank stored
    // hash would otherwise count as equal.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    // The differences are gathered and judged at the end, so the time taken does not tell where
    // the first one lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

// The salted password keys two HMACs, over "Client Key" and "Server Key", and the first is hashed
// once more into the stored key. The result is empty when the salt or the hash could not be made,
// and callers then send no statement.
QString ScramVerifier(const QString& password)
{
    const int iterations = 4096;
    const QByteArray salt = RandomBytes(16);
    // An accented letter can arrive as one character or as two; NFKC, which SCRAM's password
    // preparation also uses, brings both to the same bytes.
    const QString normal = password.normalized(QString::NormalizationForm_KC);
    const QByteArray salted = HashPassword(normal, salt, iterations);
    if (salt.isEmpty() || salted.isEmpty())
        return QString();
    const QByteArray clientKey = QMessageAuthenticationCode::hash("Client Key", salted, QCryptographicHash::Sha256);
    const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
    const QByteArray serverKey = QMessageAuthenticationCode::hash("Server Key", salted, QCryptographicHash::Sha256);
    // The layout is SCRAM-SHA-256$4096:salt$storedKey:serverKey, with the last three in Base64.
    // The count travels inside the verifier, so changing it here leaves roles made earlier valid.
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(storedKey.toBase64()),
             QString::fromLatin1(serverKey.toBase64()));
}

// A file another program holds locked reads as busy, not as damaged.
static int unreadable(const QSqlQuery& q)
{
    // Extended codes are cut to their primary one: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff = 5
    // = SQLITE_BUSY, which answers -3.
    const int code = q.lastError().nativeErrorCode().toInt() & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED ? -3 : -2;
}

// Goes from the cheap questions to the slow one: is there a table, has it a row, is the name in
// it, was this proof made before, and only then the PBKDF2 run. A missing or empty qv_logins
// answers -1 before the name is looked at, so a blank name on a database without logins gives -1
// and not 0.
int SqliteCheckLogin(QSqlDatabase& db, const QString& name, const QString& password)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'qv_logins'")))
        return unreadable(q);
    if (!q.next())
        return -1;
    q.finish();
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM qv_logins")) || !q.next())
        return unreadable(q);
    if (q.value(0).toLongLong() == 0)
        return -1;
    q.finish();
    if (name.trimmed().isEmpty())
        return 0;
    q.prepare(QStringLiteral("SELECT salt, hash, iterations FROM qv_logins WHERE name = ?"));
    q.addBindValue(name.trimmed());
    if (!q.exec())
        return unreadable(q);
    if (!q.next())
        return 0;
    const QByteArray salt = QByteArray::fromHex(q.value(0).toString().toLatin1());
    const QByteArray hash = QByteArray::fromHex(q.value(1).toString().toLatin1());
    const int iterations = q.value(2).toInt();
    q.finish();
    if (iterations <= 0)
        return 0;
    // A proof is remembered in this process only (keyed by a random secret), so the slow hash runs
    // once per login and not at every open.
    static const QByteArray secret = RandomBytes(32);
    // The proof covers the stored salt, hash and count too, so a password changed in the table
    // makes earlier proofs miss without clearing the set. The zero bytes keep the parts apart:
    // name "ab" with password "c" does not give the same input as "a" with "bc".
    const QByteArray proof = QMessageAuthenticationCode::hash(
        salt + hash + QByteArray::number(iterations) + '\0' + name.trimmed().toUtf8() + '\0' + password.toUtf8(),
        secret, QCryptographicHash::Sha256);
    // The lock guards the set alone and is not held during the slow hash, so one check does not
    // hold up another. Two threads proving the same login may both hash and both insert, which a
    // set bears.
    static QMutex proofsLock;
    static QSet<QByteArray> proofs;
    {
        QMutexLocker lock(&proofsLock);
        // Without a random secret the remembered proofs are not consulted, and each check pays for
        // the full hash.
        if (!secret.isEmpty() && proofs.contains(proof))
            return 1;
    }
    if (!SameBytes(HashPassword(password, salt, iterations), hash))
        return 0;
    {
        QMutexLocker lock(&proofsLock);
        proofs.insert(proof);
    }
    // A hash made with fewer iterations is made again now that the password is known.
    if (iterations < PasswordIterations) {
        // A failure from here on does not change the answer, as the password is already proved.
        // The proof remembered above belongs to the old salt and hash, so after a successful
        // update the next check runs the slow hash once more.
        const QByteArray newSalt = RandomBytes(16);
        const QByteArray newHash = HashPassword(password, newSalt, PasswordIterations);
        if (!newSalt.isEmpty() && !newHash.isEmpty()) {
            q.prepare(QStringLiteral("UPDATE qv_logins SET salt = ?, hash = ?, iterations = ? WHERE name = ?"));
            q.addBindValue(QString::fromLatin1(newSalt.toHex()));
            q.addBindValue(QString::fromLatin1(newHash.toHex()));
            q.addBindValue(PasswordIterations);
            q.addBindValue(name.trimmed());
            q.exec(); // a read-only file keeps the old hash, which still proves the password
            q.finish();
        }
    }
    return 1;
}

} // namespace detail

namespace {

bool validName(const QString& name) { return !detail::QuoteIdentifier(name.trimmed()).isEmpty(); }

QString ident(const QString& name) { return detail::QuoteIdentifier(name.trimmed()); }

// Both statements take salt, hash, iterations and name in that order, so one list of values serves
// the two. Exactly one row must change: an UPDATE that finds no such name changes 0 rows and
// answers false.
bool sqliteSet(Connection& c, const QString& name, const QString& password, bool create)
{
    const QByteArray salt = detail::RandomBytes(16);
    const QByteArray hash = detail::HashPassword(password, salt, detail::PasswordIterations);
    if (salt.isEmpty() || hash.isEmpty())
        return false;
    const QString sql = create ? QStringLiteral("INSERT INTO qv_logins (salt, hash, iterations, name) VALUES (?, ?, ?, ?)")
                               : QStringLiteral("UPDATE qv_logins SET salt = ?, hash = ?, iterations = ? WHERE name = ?");
    return c.Execute(sql, {QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()),
                           detail::PasswordIterations, name.trimmed()}) == 1;
}

/** Objects of the current database that the role owns (tables, views, sequences, functions, schemas...). */
qint64 ownedHere(Connection& c, const QString& name, bool* ok)
{
    // deptype 'o' marks ownership, and the test on dbid leaves out what the role owns in other
    // databases. The caller must read *ok before it relies on the number.
    return c.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_shdepend d JOIN pg_catalog.pg_roles r ON r.oid = d.refobjid "
                                   "WHERE r.rolname = ? AND d.deptype = 'o' AND d.dbid = "
                                   "(SELECT oid FROM pg_catalog.pg_database WHERE datname = current_database())"),
                    {name}, ok)
        .toLongLong();
}

/** A login goes without taking anything with it: what it owns here passes to the database's owner, and
 *  only then DROP OWNED (which has nothing left to drop but its grants); its memberships are revoked and
 *  the role dropped. When anything is still owned (the login owns the database, or the hand-over was
 *  refused) DROP OWNED is never run: the role stays and Drop answers false. */
bool pgDrop(Connection& c, const QString& name)
{
    Transaction t(c);
    bool ok = false;
    const QString owner = c.Scalar(QStringLiteral("SELECT pg_catalog.pg_get_userbyid(datdba) FROM pg_catalog.pg_database "
                                                  "WHERE datname = current_database()"),
                                   {}, &ok)
                              .toString();
    if (!ok || owner.isEmpty())
        return false;
    // When the login is itself the database's owner there is no one to hand over to, so the count
    // below decides.
    if (owner != name)
        c.Execute(QStringLiteral("REASSIGN OWNED BY %1 TO %2").arg(ident(name), ident(owner)));
    // Counted after the hand-over, because what is still owned now is what DROP OWNED would
    // destroy. A count that failed holds DROP OWNED back just as one above 0 does.
    const qint64 owned = ownedHere(c, name, &ok);
    if (ok && owned == 0)
        c.Execute(QStringLiteral("DROP OWNED BY %1").arg(ident(name)));
    const RecordsetPtr roles = c.OpenRecordset(QStringLiteral("SELECT r.rolname FROM pg_catalog.pg_auth_members m "
                                                              "JOIN pg_catalog.pg_roles r ON r.oid = m.roleid "
                                                              "JOIN pg_catalog.pg_roles u ON u.oid = m.member WHERE u.rolname = ?"),
                                               {name});
    for (; roles && !roles->EOF_(); roles->MoveNext())
        c.Execute(QStringLiteral("REVOKE %1 FROM %2").arg(ident(roles->Value(0).toString()), ident(name)));
    const bool dropped = c.Execute(QStringLiteral("DROP ROLE %1").arg(ident(name))) >= 0;
    // What went through stays even when the role itself could not go.
    return t.commit() && dropped;
}

/** Whether routine p (of pg_proc) belongs to the citext extension: the suite's own functions, which its
 *  columns' comparisons call. */
const QString kSuiteRoutine = QStringLiteral(
    "EXISTS (SELECT 1 FROM pg_catalog.pg_depend d JOIN pg_catalog.pg_extension e ON e.oid = d.refobjid "
    "WHERE d.classid = CAST('pg_catalog.pg_proc' AS pg_catalog.regclass) AND d.objid = p.oid AND d.deptype = 'e' "
    "AND e.extname = 'citext')");

/** The routines of schema public that everyone may call (PUBLIC's EXECUTE, also by default) and that are not
 *  the suite's own, as text of regprocedure. */
const QString kPublicRoutines = QStringLiteral(
    "SELECT CAST(CAST(p.oid AS pg_catalog.regprocedure) AS text) FROM pg_catalog.pg_proc p "
    "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'public' "
    "AND (p.proacl IS NULL OR EXISTS (SELECT 1 FROM pg_catalog.aclexplode(p.proacl) a "
    "WHERE a.grantee = 0 AND a.privilege_type = 'EXECUTE')) AND NOT ") + kSuiteRoutine;

/** The suite's own routines, as text of regprocedure. */
const QString kSuiteRoutines = QStringLiteral("SELECT CAST(CAST(p.oid AS pg_catalog.regprocedure) AS text) "
                                              "FROM pg_catalog.pg_proc p WHERE ") + kSuiteRoutine;

/** Runs head + the routines routines lists (comma-separated) + tail in one statement; true when it lists none. */
bool onRoutines(Connection& c, const QString& routines, const QString& head, const QString& tail)
{
    // regprocedure text carries the argument types and any quotes a name needs, so overloads stay
    // distinct and the text can go straight into the statement: "GRANT EXECUTE ON ROUTINE
    // f(integer), g(text) TO ...".
    const RecordsetPtr rs = c.OpenRecordset(routines);
    if (!rs)
        return false;
    QStringList found;
    for (; !rs->EOF_(); rs->MoveNext())
        found << rs->Value(0).toString();
    // With nothing listed no statement is run, since one without a routine would be a syntax
    // error; that case is a success.
    return found.isEmpty() || c.Execute(head + found.join(QStringLiteral(", ")) + tail) >= 0;
}

/** EXECUTE on the suite's own functions for who, an identifier already quoted (none where citext is not
 *  installed). */
bool grantSuiteFunctions(Connection& c, const QString& who)
{
    return onRoutines(c, kSuiteRoutines, QStringLiteral("GRANT EXECUTE ON ROUTINE "), QStringLiteral(" TO ") + who);
}

/** PUBLIC's EXECUTE taken from the routines of kPublicRoutines: a function of the schema (dblink's, one an
 *  administrator wrote) is called only by its owner and by those it is granted to. */
bool revokePublicRoutines(Connection& c)
{
    return onRoutines(c, kPublicRoutines, QStringLiteral("REVOKE EXECUTE ON ROUTINE "), QStringLiteral(" FROM PUBLIC"));
}

} // namespace

// On PostgreSQL a role without LOGIN counts too, as pg_roles lists both sorts. A failed query
// answers false like a missing name, so false is no proof that the name is free.
bool Logins::Exists(Connection& c, const QString& name)
{
    if (!validName(name))
        return false;
    bool ok = false;
    const QVariant v = c.backend() == Backend::SQLite
                           ? c.Scalar(QStringLiteral("SELECT 1 FROM qv_logins WHERE name = ?"), {name.trimmed()}, &ok)
                           : c.Scalar(QStringLiteral("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = ?"), {name.trimmed()}, &ok);
    return ok && v.isValid() && !v.isNull();
}

bool Logins::Create(Connection& c, const QString& name, const QString& password)
{
    if (!validName(name)) {
        c.addError(ErrNoTransaction, QStringLiteral("O nome do utilizador não é válido."), QStringLiteral("Logins"));
        return false;
    }
    if (Exists(c, name)) {
        c.addError(ErrCommand, QStringLiteral("O utilizador \"%1\" já existe.").arg(name.trimmed()), QStringLiteral("Logins"));
        return false;
    }
    if (c.backend() == Backend::SQLite)
        return sqliteSet(c, name, password, true);
    const QString verifier = detail::ScramVerifier(password);
    if (verifier.isEmpty())
        return false;
    // CREATE ROLE takes no bound values, so the name goes in as a quoted identifier and the
    // verifier, not the password, as a text literal.
    return c.Execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(ident(name), c.dialect().TextLiteral(verifier))) >= 0;
}

bool Logins::ChangePassword(Connection& c, const QString& name, const QString& newPassword)
{
    if (!validName(name) || !Exists(c, name)) {
        c.addError(ErrCommand, QStringLiteral("O utilizador \"%1\" não existe.").arg(name.trimmed()), QStringLiteral("Logins"));
        return false;
    }
    // The new salt and hash also make the proofs that SqliteCheckLogin remembers for the old
    // password miss.
    if (c.backend() == Backend::SQLite)
        return sqliteSet(c, name, newPassword, false);
    const QString verifier = detail::ScramVerifier(newPassword);
    if (verifier.isEmpty())
        return false;
    return c.Execute(QStringLiteral("ALTER ROLE %1 PASSWORD %2").arg(ident(name), c.dialect().TextLiteral(verifier))) >= 0;
}

bool Logins::Drop(Connection& c, const QString& name)
{
    if (!validName(name) || !Exists(c, name)) {
        c.addError(ErrCommand, QStringLiteral("O utilizador \"%1\" não existe.").arg(name.trimmed()), QStringLiteral("Logins"));
        return false;
    }
    if (c.backend() == Backend::SQLite) {
        // The memberships go first: if this fails the login stays, and no rows are left behind for
        // a later login of the same name to inherit. 0 rows is fine here, as a login may have no
        // role, while the login itself must be exactly one row.
        if (c.Execute(QStringLiteral("DELETE FROM qv_login_roles WHERE name = ?"), {name.trimmed()}) < 0)
            return false;
        return c.Execute(QStringLiteral("DELETE FROM qv_logins WHERE name = ?"), {name.trimmed()}) == 1;
    }
    // pgDrop compares the name with the catalog's as it stands, so it must arrive trimmed.
    return pgDrop(c, name.trimmed());
}

// A membership already there is a success: SQLite looks for the row first, and PostgreSQL accepts
// a repeated GRANT. On PostgreSQL a group that does not exist is made on the way, as a role
// without LOGIN.
bool Logins::GrantRole(Connection& c, const QString& name, const QString& role)
{
    if (!validName(name) || !validName(role)) {
        c.addError(ErrCommand, QStringLiteral("O nome do utilizador ou do grupo não é válido."), QStringLiteral("Logins"));
        return false;
    }
    if (c.backend() == Backend::SQLite) {
        bool ok = false;
        const QVariant v = c.Scalar(QStringLiteral("SELECT 1 FROM qv_login_roles WHERE name = ? AND role = ?"),
                                    {name.trimmed(), role.trimmed()}, &ok);
        if (!ok)
            return false;
        if (v.isValid())
            return true;
        return c.Execute(QStringLiteral("INSERT INTO qv_login_roles (name, role) VALUES (?, ?)"), {name.trimmed(), role.trimmed()}) == 1;
    }
    bool ok = false;
    const QVariant v = c.Scalar(QStringLiteral("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = ?"), {role.trimmed()}, &ok);
    if (!ok)
        return false;
    if (!v.isValid() && c.Execute(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(ident(role))) < 0)
        return false;
    return c.Execute(QStringLiteral("GRANT %1 TO %2").arg(ident(role), ident(name))) >= 0;
}

// Taking away a membership that does not exist is a success: on SQLite 0 deleted rows pass the
// test >= 0, and on PostgreSQL the catalog is asked first and no REVOKE is run.
bool Logins::RevokeRole(Connection& c, const QString& name, const QString& role)
{
    if (!validName(name) || !validName(role)) {
        c.addError(ErrCommand, QStringLiteral("O nome do utilizador ou do grupo não é válido."), QStringLiteral("Logins"));
        return false;
    }
    if (c.backend() == Backend::SQLite)
        return c.Execute(QStringLiteral("DELETE FROM qv_login_roles WHERE name = ? AND role = ?"), {name.trimmed(), role.trimmed()}) >= 0;
    bool ok = false;
    const QVariant v = c.Scalar(QStringLiteral("SELECT 1 FROM pg_catalog.pg_auth_members m JOIN pg_catalog.pg_roles r ON r.oid = m.roleid "
                                               "JOIN pg_catalog.pg_roles u ON u.oid = m.member WHERE r.rolname = ? AND u.rolname = ?"),
                                {role.trimmed(), name.trimmed()}, &ok);
    if (!ok)
        return false;
    if (!v.isValid())
        return true;
    return c.Execute(QStringLiteral("REVOKE %1 FROM %2").arg(ident(role), ident(name))) >= 0;
}

// On PostgreSQL this covers the tables and sequences that exist at the time of the call; those
// made later need another one. No transaction is opened here, so a failure half way does not by
// itself undo the earlier grants. The connection must be one that MakeReaderReady accepts, or the
// answer is false.
bool Logins::GrantAll(Connection& c, const QString& name)
{
    if (!validName(name)) {
        c.addError(ErrCommand, QStringLiteral("O nome do utilizador não é válido."), QStringLiteral("Logins"));
        return false;
    }
    // SQLite has no rights per object to grant, so the answer is only whether the login exists.
    if (c.backend() == Backend::SQLite)
        return Exists(c, name);
    const QString who = ident(name);
    const QString db = ident(c.Scalar(QStringLiteral("SELECT current_database()")).toString());
    const QStringList statements = {
        QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2").arg(db, who),
        QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(who),
        QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1").arg(who),
        QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO %1").arg(who),
    };
    for (const QString& s : statements)
        if (c.Execute(s) < 0)
            return false;
    return grantSuiteFunctions(c, who) && MakeReaderReady(c)
        && c.Execute(QStringLiteral("GRANT %1 TO %2").arg(ident(ReaderRole()), who)) >= 0;
}

QString Logins::ReaderRole()
{
    return QStringLiteral("qv_reader");
}

// nullopt means that the query failed, which a caller must not read as "not ready". Ready means
// that the session's login belongs to the role or is a superuser, that the role may use schema
// public and read each table and view in it, and that no routine there outside the suite's own is
// open to PUBLIC. One new table without the grant is enough for false.
std::optional<bool> Logins::ReaderReady(Connection& c)
{
    if (c.backend() != Backend::PostgreSQL)
        return true;
    const QString role = ReaderRole();
    bool ok = false;
    // The CASE looks for the role first because PostgreSQL's privilege functions raise an error
    // for a role name that does not exist. The role is given four times, once for each
    // placeholder.
    const QVariant v = c.Scalar(
        QStringLiteral("SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = ?) THEN false ELSE "
                       "(pg_catalog.pg_has_role(session_user, ?, 'MEMBER') "
                       "OR (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = session_user)) "
                       "AND pg_catalog.has_schema_privilege(?, 'public', 'USAGE') "
                       "AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class k JOIN pg_catalog.pg_namespace s ON s.oid = k.relnamespace "
                       "WHERE s.nspname = 'public' AND k.relkind IN ('r', 'v', 'm', 'f', 'p') "
                       "AND NOT pg_catalog.has_table_privilege(?, k.oid, 'SELECT')) "
                       "AND NOT EXISTS (%1) END")
            .arg(kPublicRoutines),
        {role, role, role, role}, &ok);
    if (!ok)
        return std::nullopt;
    return v.toBool();
}

// Can be run again on a prepared database: the role is created only when absent, and the grants
// repeat without error. The role comes first because the later statements name it.
bool Logins::MakeReaderReady(Connection& c)
{
    if (c.backend() != Backend::PostgreSQL)
        return true;
    // Only the administrator: what it changes (default rights among them) stays with the login that ran it.
    bool ok = false;
    // Administrator here means a superuser or the owner of this database. session_user is the
    // login that connected, which SET ROLE does not change.
    const bool administrator =
        c.Scalar(QStringLiteral("SELECT r.rolsuper OR d.datdba = r.oid FROM pg_catalog.pg_roles r, pg_catalog.pg_database d "
                                "WHERE r.rolname = session_user AND d.datname = current_database()"),
                 {}, &ok)
            .toBool();
    if (!ok)
        return false;
    if (!administrator) {
        c.addError(ErrCommand, QStringLiteral("Só o administrador da base de dados pode preparar o papel só de leitura \"%1\".")
                                   .arg(ReaderRole()),
                   QStringLiteral("Logins"));
        return false;
    }
    const QString role = ident(ReaderRole());
    // One role for the server: two databases built at once both try, and the second finds it made.
    const QStringList statements = {
        QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'qv_reader') THEN "
                       "CREATE ROLE %1 NOLOGIN NOINHERIT NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS; END IF; "
                       "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END$$")
            .arg(role),
        QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(role),
        QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(role),
        QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT ON TABLES TO %1").arg(role),
        // what this login makes later is no one's to call until granted
        QStringLiteral("ALTER DEFAULT PRIVILEGES REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC"),
    };
    for (const QString& s : statements)
        if (c.Execute(s) < 0)
            return false;
    if (!grantSuiteFunctions(c, role) || !revokePublicRoutines(c))
        return false;
    // The logins an earlier release gave the tables to (GrantAll then gave no role) read as the role too.
    const RecordsetPtr readers = c.OpenRecordset(QStringLiteral(
        "SELECT r.rolname FROM pg_catalog.pg_roles r WHERE r.rolcanlogin AND NOT r.rolsuper AND r.rolname <> session_user "
        "AND pg_catalog.has_table_privilege(r.oid, pg_catalog.to_regclass('public.tbcontadores'), 'SELECT') "
        "AND NOT pg_catalog.pg_has_role(r.oid, ?, 'MEMBER')"),
        {ReaderRole()});
    // to_regclass gives null where the table does not exist, so the list is then empty and not an
    // error; a null recordset means that the query itself failed.
    if (!readers)
        return false;
    for (; !readers->EOF_(); readers->MoveNext())
        if (c.Execute(QStringLiteral("GRANT %1 TO %2").arg(role, ident(readers->Value(0).toString()))) < 0)
            return false;
    // The login that ran this needs the membership too, as ReaderReady asks for it; a superuser
    // passes without the grant.
    const bool member = c.Scalar(QStringLiteral("SELECT pg_catalog.pg_has_role(session_user, ?, 'MEMBER') "
                                                "OR (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = session_user)"),
                                 {ReaderRole()}, &ok)
                            .toBool();
    if (!ok)
        return false;
    return member || c.Execute(QStringLiteral("GRANT %1 TO SESSION_USER").arg(role)) >= 0;
}

// On PostgreSQL the server judges: a trial connection with the name and password either opens or
// does not. On SQLite the file is opened under a connection of its own, and only the answer 1
// counts as proved, so a database without logins (-1) gives false.
bool Logins::Check(const ConnectionValues& server, const QString& name, const QString& password)
{
    if (!validName(name))
        return false;
    if (server.backend() == Backend::PostgreSQL) {
        ConnectionValues v = server;
        v.user = name.trimmed();
        v.password = password;
        Connection trial;
        return trial.Open(v);
    }
    const QString file = server.sqliteFile();
    if (file.isEmpty())
        return false;
    const QString cn = detail::NewConnectionName("qvlogin");
    bool proved = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), cn);
        db.setDatabaseName(file);
        // Opened read-only, a wrong path does not create an empty file, and SqliteCheckLogin
        // cannot store a renewed hash from here. Another program's lock is waited for up to 15000
        // ms, 15 seconds.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=15000"));
        // The collation and functions are registered before the first query, since SQLite fails a
        // statement that needs a collation the connection does not know.
        if (db.open() && detail::RegisterSqliteFunctions(detail::SqliteHandle(db)))
            proved = detail::SqliteCheckLogin(db, name, password) == 1;
        db.close();
    }
    // Qt wants no QSqlDatabase object left when its connection is removed; the inner block ends
    // the life of db before this line.
    QSqlDatabase::removeDatabase(cn);
    return proved;
}

} // namespace qv::db
