#pragma once
/** @file The road from a listed row to the record class that owns it, and back (module protocol). */
#include "classpool.h"
#include "dialect.h"
#include "recordset.h"
#include <QObject>
#include <QString>
#include <QVariant>

namespace qv::finder {

/** Registo(tRs, PKey, Tabela, StrWhere, Caller) on the pool's current object. False (reported) on failure. */
bool CallRegisto(ClassPool& pool, qv::db::RecordsetPtr rs, const QString& key, QObject* tableCombo,
                 const QString& lastSql, QObject* caller);
/** NovoRegisto(Table, PKey, , Caller); errors ignored. */
void CallNovoRegisto(ClassPool& pool, QObject* tableCombo, QObject* caller);
/** A key as an SQL literal of its kind: its digits when numeric, else quoted text. */
QString KeyLiteral(const QVariant& id, const qv::db::Dialect& d);
/** The one-record query of RemoteKey: table statement restricted to keyField = id (through GetValid). */
QString OneRecordQuery(const QString& tableSql, const QString& keyField, const QVariant& id,
                       const qv::db::Dialect& d);
/** The restriction for a new record: "<primary_key> = <id>". */
QString KeyCondition(const QString& keyField, const QVariant& id, const qv::db::Dialect& d);
/** True when a file named by the database lies under the program folder (help files, pictures). */
bool ProgramFileAllowed(const QString& path);
/** The program-folder path for a name stored in the database ("Media/x.bmp", "help.chm"); "" when it would
 *  leave the program folder. */
QString ProgramFile(const QString& subFolder, const QString& name);
/** The help menu: opens a file named by the database (HelpFile) with the desktop's handler, only when it
 *  lies under the program folder; false otherwise (nothing is opened). */
bool OpenHelpFile(const QString& helpFile);

} // namespace qv::finder
