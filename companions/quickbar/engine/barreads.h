#pragma once
/** @file The shortcut bar's reads, without widgets: the logged-in user's contact key from the database, and
 *  the shortcuts from the bar's own file. */
#include "connection.h"
#include <QString>
#include <optional>

namespace quickbar {

/** The chave of the contact linked to the user (descrit); "" when it is Null; nullopt when the user has no
 *  such row or the read fails. */
std::optional<QString> UserContactKey(qv::db::Connection& c, const QString& user);
/** Every shortcut of the bar's file, by ID. */
qv::db::RecordsetPtr OpenShortcuts(qv::db::Connection& c);
/** One shortcut by its ID. */
qv::db::RecordsetPtr OpenShortcut(qv::db::Connection& c, qint64 id);

} // namespace quickbar
