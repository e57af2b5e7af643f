#pragma once
/** @file Record-level rights of the contact files (the members library's modCheckPermissions).
 *
 *  CheckObjectSecurity(user, record id, object type, operation): whether the user may open (0), change (1),
 *  remove (2) or re-permission (3) one record, or create (4) records in the file. Object types name the
 *  file's table and key column (100 members: tbAssociados / contacto_id; 0 and 10 clients; 8 the
 *  communications themselves; ...). Operations 0-3 look for the record's row of <table>_Permitions whose
 *  user_code holds the user's code, or whose group_code holds one of the user's group codes, followed by
 *  the operation's digit 1 (the condition of modCheckPermissions::ReadPermitionsDef with the allow pattern
 *  "1[012][012][012]" shifted to the operation). Operation 4 looks the user's own and group codes up in
 *  <table>_Permitions_Criar_Groups, then <table>_Permitions_Criar_Users. A user without any group link, an
 *  unknown type or operation, and a file whose permission table the database lacks all give False; a
 *  failing query is reported ("modCheckPermissions") and gives False. The record id and codes go to the
 *  server as parameters or escaped literals; table names come from the object-type list only.
 *
 *  GetDefaultPermitions(user, file, group codes, user codes): the entries a new record of the file receives
 *  for the user, from the <table>_Permitions_Criar_Groups row of the user's primary group ("$0001" when its
 *  group_code is empty). The file is a table name beginning "tb" or a tbContactos_Tipos descrit (its
 *  related table). An unknown file leaves both outputs untouched and says nothing; a user without a
 *  primary group (an empty login among them), or whose group may not create in the file, gets both empty
 *  and the error message. */
#include <QString>

namespace qv::db {
class Connection;
}

namespace qv::membership {

/** Object type of the members file. */
constexpr int ObjectMembers = 100;

enum class Operation : int { Open = 0, Change = 1, Remove = 2, Permissions = 3, Create = 4 };

bool CheckObjectSecurity(qv::db::Connection& c, const QString& user, qint32 recordId, qint32 objectType, qint32 operation);
/** On the library's connection, for the library's CurrentUser, object type 100. */
bool CheckMemberRight(qint32 contactId, Operation op);

/** An empty user has no primary group: both outputs empty, with that message; the variable stays empty. */
void GetDefaultPermitions(qv::db::Connection& c, QString& user, const QString& file, QString& groupCodes, QString& userCodes);

/** The table and key column of an object type; false for a type that names no file. */
bool ObjectTable(qint32 objectType, QString* table, QString* keyColumn);

} // namespace qv::membership
