#pragma once
/** @file The schema runner: the four scripts (tables, views, procedures, initial data) in
 *  <program>/Scripts, batches separated by lines reading "GO", written in a neutral DDL with placeholders
 *  expanded per backend:
 *    {{IDENTITY}}  integer identity primary key     {{TEXT}}    case-insensitive text (citext / NOCASE)
 *    {{MONEY}}     NUMERIC(19,4) / REAL             {{DATETIME}} TIMESTAMP / TEXT 'yyyy-mm-dd hh:mm:ss'
 *    {{BLOB}}      BYTEA / BLOB                     {{BOOL}}    SMALLINT 0/1
 *    {{NOW}}       current date and time            {{NODATE}}  the 1900-01-01 literal
 *  The whole run is one transaction on PostgreSQL; on SQLite it builds into a temporary file renamed
 *  into place on success, so a failed batch leaves no half-built schema. */
#include "connection.h"
#include <QString>
#include <QStringList>

namespace qv::db {

struct SchemaResult {
    bool ok = false;
    QString script;    ///< file name of the failing script
    int batch = 0;     ///< 1-based batch number within it
    QString error;     ///< driver text (never a password)
};

class SchemaRunner {
public:
    /** The four script file names in order: "01_tables.sql", "02_views.sql", "03_procedures.sql", "04_data.sql". */
    static QStringList ScriptNames();
    /** <program>/Scripts, or $QV_SCRIPTS_DIR. */
    static QString ScriptsDir();
    /** Expands placeholders for a backend. */
    static QString Expand(const QString& sql, Backend b);
    /** Splits a script into batches on lines reading "GO" (any case, surrounding spaces). */
    static QStringList Batches(const QString& script);
    /** Runs every script in order on an open, empty database. */
    static SchemaResult Run(Connection& c, const QString& scriptsDir = QString());

    /** Creates a new database and builds it. SQLite: values.sqliteFile() must not exist yet; built in a
     *  temporary file and renamed. PostgreSQL: CREATE DATABASE <catalog> (connected as admin), built, and
     *  dropped again on failure. admin: values used to connect as a superuser for CREATE DATABASE. */
    static SchemaResult CreateDatabase(const ConnectionValues& target, const ConnectionValues& admin,
                                       const QString& scriptsDir = QString());
};

} // namespace qv::db
