#pragma once
/** @file Row locks that keep a removal apart from the writers of the rows that point at what it removes.
 *
 *  A removal that counts the rows still pointing at a row, and deletes it when there are none, holds the
 *  row first (Hold: SELECT ... FOR UPDATE), then counts, then deletes it with Remove. A writer that stores
 *  a column pointing at such a row keeps the row (Keep: SELECT ... FOR KEY SHARE) inside its transaction
 *  before its insert or update. Whichever comes second waits until the other's transaction ends: a removal
 *  then counts the writer's row and refuses; a writer finds the row gone and stores nothing.
 *
 *  PostgreSQL only. On SQLite every writer's transaction begins IMMEDIATE and so already holds the file's
 *  write lock: Keep and Hold do nothing there. Table and column names come from the program (plain
 *  identifiers, checked); values go to the server as parameters. */
#include "connection.h"
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace qv::db {

/** A row a writer's column points at: its table, the column that holds the pointed-at value there (the
 *  key, usually), and the value the writer stores. */
struct ParentRow {
    QString table;
    QString key;
    QVariant value;
};

class ParentLocks {
public:
    /** Keeps each parent row from being removed until the transaction ends; call it inside the writer's
     *  transaction, before its insert or update. A Null or empty value, and a value no row holds, keeps
     *  nothing (the writer stores it as before); without a transaction nothing can be held and nothing is.
     *  False, with an Error on c, when a row that was there has been removed meanwhile (the writer must
     *  then store nothing) or a statement fails. */
    static bool Keep(Connection& c, const QList<ParentRow>& parents);
    /** Holds the row that a removal is about to count for and delete, until the transaction ends. A row
     *  that is not there holds nothing. False, with an Error on c, on failure or without a transaction. */
    static bool Hold(Connection& c, const QString& table, const QString& key, const QVariant& value);
    /** Deletes the held row (the removal's own delete): rows deleted, -1 on failure. */
    static qint64 Remove(Connection& c, const QString& table, const QString& key, const QVariant& value);

    /** Test seam: runs at the start of every Remove, that is between a removal's count and its delete,
     *  with the connection and the table. An empty function removes it. */
    static void SetBeforeRemove(std::function<void(Connection&, const QString& table)> pause);

    /** The text of a writer's failure when a row it points at was removed meanwhile. */
    static QString RemovedText();
};

} // namespace qv::db
