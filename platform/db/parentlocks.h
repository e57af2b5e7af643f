#pragma once
/** @file Row locks that keep a removal apart from the writers of the rows that point at what it removes,
 *  and the transaction's lock of a key that serialises one job between connections (LockForTransaction).
 *
 *  A removal that counts the rows still pointing at a row, and deletes it when there are none, holds the
 *  row first (Hold: SELECT ... FOR UPDATE), then counts, then deletes it with Remove. A writer that stores
 *  a column pointing at such a row keeps the row (Keep) inside its transaction before its insert or update,
 *  and stores nothing when the row is gone. Whichever comes second waits until the other's transaction
 *  ends: a removal then counts the writer's row and refuses; a writer finds the row gone and refuses.
 *
 *  On PostgreSQL Keep locks the row (SELECT ... FOR KEY SHARE) and Hold locks it for the removal. On SQLite
 *  every writer's transaction begins IMMEDIATE and so already holds the file's write lock: Keep only checks
 *  that the row is there, and Hold does nothing. Without a transaction Keep checks on both backends and
 *  holds nothing. Table and column names come from the program (plain identifiers, checked); values go to
 *  the server as parameters. */
#include "connection.h"
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace qv::db {

/** A row a writer's column points at: its table, the column that holds the pointed-at value there (the
 *  key, usually), and the value the writer stores. mayBeAbsent marks a value that is stored even when no
 *  row holds it (a copy of what was stored before, a 0 that stands for none): such a row is kept when it
 *  is there and never refused. */
struct ParentRow {
    QString table;
    QString key;
    QVariant value;
    bool mayBeAbsent = false;
};

class ParentLocks {
public:
    /** Keeps each parent row from being removed until the transaction ends; call it inside the writer's
     *  transaction, before its insert or update. A Null or empty value points at nothing and is passed
     *  over. False, with RemovedText() as an Error on c, when no row holds a value (removed while the
     *  writer's window showed it, or while this transaction waited), unless that parent may be absent; false, with the server's
     *  Error, when a statement fails. The writer then stores nothing. Without a transaction the rows are
     *  checked and not held. */
    static bool Keep(Connection& c, const QList<ParentRow>& parents);
    /** Holds the row that a removal is about to count for and delete, until the transaction ends. A row
     *  that is not there holds nothing. False, with an Error on c, on failure or, on PostgreSQL, without a
     *  transaction. */
    static bool Hold(Connection& c, const QString& table, const QString& key, const QVariant& value);
    /** Deletes the held row (the removal's own delete): rows deleted, -1 on failure. */
    static qint64 Remove(Connection& c, const QString& table, const QString& key, const QVariant& value);

    /** Test seam: runs at the start of every Remove, that is between a removal's count and its delete,
     *  with the connection and the table. An empty function removes it. */
    static void SetBeforeRemove(std::function<void(Connection&, const QString& table)> pause);

    /** The text of a writer's failure when a row it points at was removed meanwhile. */
    static QString RemovedText();
};

/** What a job whose lock another connection holds past the wait tells the user: "Outro posto está a fazer
 *  esta operação; tente de novo dentro de momentos." */
QString JobBusyText();
/** How long a job waits for its lock, in milliseconds: 5,000 unless a test sets another wait. */
int JobLockWait();
void SetJobLockWait(int milliseconds);

/** Takes, and holds until the caller's transaction ends, the lock of one key that serialises a job between
 *  connections, waiting at most JobLockWait() for a holder to let go (PostgreSQL: pg_try_advisory_xact_lock,
 *  tried again until then), so a stopped or hung workstation holds no other for ever. SQLite needs nothing:
 *  its writers' transactions hold the file's write lock from their start. Call inside a transaction. False
 *  with JobBusyText() as an Error on c when the wait ends, or with the server's Error when the lock fails;
 *  the caller then writes nothing and rolls back. */
bool LockForTransaction(Connection& c, qint64 key);
/** The same on a name's lock (the server's hashtext of the name in lower case). */
bool LockForTransaction(Connection& c, const QString& name);

/** Begins tx when it has not begun, and takes the job's lock: on PostgreSQL the key's (LockForTransaction),
 *  on SQLite the file's write lock (BEGIN IMMEDIATE waiting at most JobLockWait(); the connection's own busy
 *  time-out comes back after it). False with JobBusyText() as an Error on c when another connection holds
 *  either past the wait, with the connection's Error on another failure; nothing is written. */
bool BeginJob(Transaction& tx, Connection& c, qint64 key);
bool BeginJob(Transaction& tx, Connection& c, const QString& name);

} // namespace qv::db
