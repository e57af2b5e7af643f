#pragma once
/** @file The contact import run (no widgets): every record of the reader's record set finds its stored
 *  contact (tax number, else short name, else full name) or creates one with its details, notes, file
 *  link, file row in the run's group and permission row; then its addresses, telephones and e-mails are
 *  added without repeats. The run is logged (kind 5) and, with `transactions`, all its writes after the
 *  log header are one transaction: any failure rolls them back and leaves the header without an end.
 *
 *  The run reads once what cannot change during it (the file's type, group, create rights, column
 *  positions), prepares each statement once, and tests a matched contact's channels in memory against
 *  its rows read once per record. Inside its transaction the rows it adds are held per table and written
 *  in groups (a table's held rows of a contact first when that contact's rows are read or changed), and
 *  the matches of the next 64 records are read in one statement; a record whose key may equal
 *  one created or found since then, or that the read-ahead cannot compare for sure, asks alone. */
#include "connection.h"
#include "contactsteps.h"
#include "recordset.h"
#include <QString>

namespace qv::imports {

struct ContactImportOptions {
    QString ficheiro = QStringLiteral("tbOutros_Contactos"); ///< the contact file new contacts go into
    bool forceUpdate = false;  ///< FXForceUpdate: overwrite stored columns (else fill Null ones)
    bool transactions = true;  ///< FXTransactions: one transaction for the run's writes
    QString user;              ///< the login user: log header and permission row
    QString progressTitle = QStringLiteral("Importação de Contactos");
    bool linkMatched = true;   ///< a matched contact joins the file's type link when it lacks it
    bool keyFromFile = true;   ///< a new contact's chave is the file's chave when it has one (else the short name)
    int phoneKinds[3] = {1, 3, 2}; ///< telefone, telemovel and fax kinds
};

using ContactImportResult = ImportRunResult;

/** The contact files a run may write (the file's own table names). */
bool IsContactFile(const QString& table);

/** Runs the import over rs from its first record (rs may be empty). Drives the progress window. */
ContactImportResult RunContactImport(qv::db::Connection& c, qv::db::Recordset& rs, const ContactImportOptions& o);

} // namespace qv::imports
