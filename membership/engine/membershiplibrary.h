#pragma once
/** @file The members library's login state, one per loaded library and shared by its public classes
 *  (QvMembership.General and QvMembership.Quotas) and every window they open, and the one Login both
 *  classes run.
 *
 *  LibraryLogin(user, scrambled password): True at once while the library's connection (Data::SqlServer)
 *  is open and a login succeeded, unless the settings now name another database (a later session of the
 *  same process), whose login is then proved afresh. Otherwise it reads dtSecurityInfo, dtUser,
 *  dtPassword, dtInitialCatalog, dtDataSource under "HKEY_LOCAL_MACHINE\SOFTWARE\Quorvel\Contabilidade"
 *  (a missing one gives False), proves the given user and unscrambled password on a temporary connection
 *  (refused: False, silently), keeps the user and the still-scrambled password, and opens the library's
 *  connection as the stored application login with the reconnect guard (its section from the DataServer
 *  value under "...\Shared\OUT"). */
#include <QString>
#include <QVariant>

namespace qv::db {
class Connection;
}

namespace qv::membership {

/** The main settings section the library's connection values live in. */
inline QString MainKey() { return QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"); }
/** The key whose DataServer value names the library's settings section. */
inline QString SharedOutKey() { return QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Shared\\OUT"); }

struct MembershipLibrary {
    bool LoggedIn = false;
    QString CurrentUser;
    QString CurrentPassword; ///< scrambled, as received
    /** The Tabela / Table argument of the latest open or new call, as passed ("Inactivos": the inactive list). */
    QString OpenTable;
    static MembershipLibrary& instance();
    /** Forgets the login (tests; a later session). */
    static void Reset();
};

/** The library's connection (the common library's Data::SqlServer of this deliverable). */
qv::db::Connection& LibraryConnection();

/** Login of General and Quotas (see the file comment). */
bool LibraryLogin(const QVariant& user, const QVariant& password);

} // namespace qv::membership
