#pragma once
/** @file Data: the data environment of a deliverable, with its one shared connection SqlServer, open for
 *  the life of the process. QvCommon is linked statically into every deliverable with hidden symbols, so
 *  the launcher, the search library, the desktop and each other deliverable have a Data of their own.
 *  The common library's SQL helpers (GetServerDate, InTransaction, ControlFill, CheckSecurityPolicy,
 *  SqlValue's runtime dialect) use Data::SqlServer() unless given a connection. */
#include "connection.h"

class Data {
public:
    /** The shared connection, created (closed) on first use. */
    static qv::db::Connection& SqlServer();
    /** Makes c the shared connection (not owned; tests or a deliverable that keeps its own);
     *  nullptr goes back to the built-in one. */
    static void SetSqlServer(qv::db::Connection* c);
    /** The backend SQL texts are rendered for at run time: the shared connection's, SQLite when it has
     *  never been given a connection string. */
    static qv::db::Backend Backend();
};
