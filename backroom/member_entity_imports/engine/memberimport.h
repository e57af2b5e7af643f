#pragma once
/** @file The member import run (no widgets): each record of the reader's record set finds its member
 *  (auxiliar, else no_empresa, else no_socio: by the stored form of the code or the trimmed cell, a member
 *  whose contact exists), else its contact (no_contribuinte, else the name), or becomes a new contact with
 *  person, client and member links, member and client rows in the run's member group and their permission
 *  rows; then person data (matched contacts), notes, addresses, telephones, e-mails, the member columns and
 *  the six member codes and the marital status. Logged as kind 5; with `transactions` one transaction
 *  begins at the run's first change (operation-1 lines before it stay outside) and ends with the run. */
#include "connection.h"
#include "contactimport.h"
#include "recordset.h"
#include <QString>

namespace qv::imports::members {

struct MemberImportOptions {
    bool forceUpdate = true;  ///< FXForceUpdate: overwrite stored person and member columns
    bool transactions = true; ///< FXTransactions
    QString user;             ///< the login user: log header and permission rows
};

/** The message and title a run refused before writing shows (see the result). */
inline const QString kNoKey = QStringLiteral("Não existe um campo chave de relação para a actualização e introdução de associados.");
inline const QString kNoName = QStringLiteral("Não foi possível determinar o valor do campo Nome. Verifique os dados de origem.");
inline const QString kMemberCaption = QStringLiteral("Importação de Associados");

/** Runs the import over rs from its first record. Refused: nothing written (no key), or, for the name stop
 *  (kNoName, no title), the rows before stay rolled back and rs is closed. Drives the progress window. */
ContactImportResult RunMemberImport(qv::db::Connection& c, qv::db::Recordset& rs, const MemberImportOptions& o);

/** The telephone kind of the member import: 3 for a number beginning with 9, else 1 (fax 2). */
int MemberPhoneKind(int family, const QString& value);

/** The member columns the file may fill, in their order, with their kinds (1 date, 2 number, 3 text). */
struct MemberColumn {
    const char* name;
    int kind;
};
extern const MemberColumn kMemberColumns[37];

} // namespace qv::imports::members
