#pragma once
/** @file The demonstration database's finishing steps, after its schema is built: a signing key of its own,
 *  then its own invoices finalised and signed, then a mark that says both are done. A database whose schema
 *  is complete but that has no mark is finished by the next run of the wizard. No widgets. */
#include "connection.h"
#include <QString>

namespace launcher {

/** The key of the lock that serialises the finishing of one database between wizards (PostgreSQL; SQLite:
 *  the writer's lock does). */
inline constexpr qint64 kDemoFinishingLock = 0x517644656d6f5264LL;

/** Whether the database carries the finishing mark; nullopt with *error when it cannot be read. */
std::optional<bool> DemoFinished(qv::db::Connection& c, QString* error);

/** A 1024-bit RSA key for the demonstration's signed documents (openssl genrsa), written owner-only where the
 *  signer looks by default; an existing key file stays, also one another run places while this one makes
 *  its own. False with *error (in Portuguese) when no key could be made or written. */
bool MakeDemoSigningKey(QString* error);

/** Runs the finishing steps of a database whose schema is complete, unless its mark is there: the key, then
 *  the demonstration's own invoices (and no other document) finalised and the mark written, in one
 *  transaction. Two runs on one database queue (PostgreSQL: a transaction-level advisory lock; SQLite: the
 *  writer's lock) and the second, finding the mark, returns true having written nothing; one that waits
 *  longer than qv::db::JobLockWait() stops with qv::db::JobBusyText(), having written nothing. False with *error
 *  when a step fails; a failure leaves the invoices open and no mark (the key stays), and the next run
 *  starts them again. */
bool FinishDemoDatabase(qv::db::Connection& c, QString* error);

/** What a workstation whose signing key did not sign the demonstration's invoices is told (a second
 *  workstation's wizard on a database another one finished): that they were signed with another
 *  workstation's key, where this one expects the key file (the setting ChaveAssinatura) and that the
 *  workstations of one installation share one key file. "" when the key here verifies them, or when none
 *  is signed. */
QString ForeignKeyNotice(qv::db::Connection& c);

} // namespace launcher
