#pragma once
/** @file The shortcut bar's shared state (one set per process) and its log-in test. */
#include "connection.h"
#include "settingskey.h"
#include <QObject>
#include <QPointer>
#include <QString>

namespace quickbar {

struct BarState {
    QString Current_User;
    QString dtSecurityInfo, dtUser, dtPassword, dtInitialCatalog, dtDataSource;
    bool loggedIn = false;          ///< the last Login succeeded
    QPointer<QObject> actionRunner; ///< "QvShortcutRunner.General", created by the window
};

BarState& State();

/** The main settings section the five connection values are read from. */
inline const QString kMainKey = qv::SettingsKey({qv::MainSettingsSection});

/** Login: records Current_User, reads the five values (as the common library reads settings: the shadow
 *  file, then the registry, "SREF=" followed; nothing written), stores each as read, and opens a test
 *  connection as User with Password unscrambled. False without trying when a value is missing, User is
 *  empty or a password does not unscramble here. */
bool Login(const QString& User, const QString& Password, const QString& Current_User);

/** The bar's own connection values: the stored application log-in. */
qv::db::ConnectionValues BarConnectionValues();

/** The shortcuts file: "Menu.mdb" in the program folder, opened read-only. */
QString ShortcutsFile();
qv::db::ConnectionValues ShortcutsValues();

} // namespace quickbar
