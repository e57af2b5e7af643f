#pragma once
/** @file The members library's login state, one per loaded library and shared by its public classes
 *  (QvMembership.General and QvMembership.Quotas) and every window they open, and the one Login both
 *  classes run: modLibraryLogin::Login on the library's connection (Data::SqlServer), with the reconnect
 *  guard rebuilding from the section the DataServer value under "...\Shared\OUT" names. */
#include "modlibrarylogin.h"
#include "settingskey.h"
#include <QString>
#include <QVariant>
#include <functional>

namespace qv::db {
class Connection;
}

namespace qv::membership {

/** The main settings section the library's connection values live in. */
inline QString MainKey() { return qv::SettingsKey({qv::MainSettingsSection}); }
/** The key whose DataServer value names the library's settings section. */
inline QString SharedOutKey() { return qv::SettingsKey({qv::SharedSettingsSection, QStringLiteral("OUT")}); }

struct MembershipLibrary : modLibraryLogin::State {
    /** The Tabela / Table argument of the latest open or new call, as passed ("Inactivos": the inactive list). */
    QString OpenTable;
    static MembershipLibrary& instance();
    /** Forgets the login (tests; a later session). */
    static void Reset();
};

/** The library's connection (the common library's Data::SqlServer of this deliverable). */
qv::db::Connection& LibraryConnection();

/** Login of General and Quotas (see the file comment). A refusal is silent; a shared connection that does not
 *  open once the user was accepted is reported under className's "Login". */
bool LibraryLogin(const QVariant& user, const QVariant& password, const QString& className = QStringLiteral("General"));

/** What the reconnect guard asks while a reopen fails (true: try again). The window side sets the retry
 *  dialog; without one the guard gives up and the command goes ahead. */
void SetRetryPrompt(std::function<bool()> prompt);

} // namespace qv::membership
