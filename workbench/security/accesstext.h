#pragma once
/** @file The access text users_groups of a menu node (no widgets): "ALL", or five-character user ("&")
 *  and group ("$") codes one after the other. Reading it into list entries, finding users and groups by
 *  code, and writing it back. Table and key names come only from menunodes' fixed pairs. */
#include "menunodes.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::menuadmin {

/** One entry of the access list: key "#" + code, the text shown and the small icon (1 user, 2 group). */
struct AccessEntry {
    QString key;
    QString text;
    int icon = 0;
    QString code() const { return key.mid(1); }
};

/** The pieces of a stored text that is not "ALL": none under four characters; otherwise round(L / 5)
 *  pieces of five characters from the start (the last may be shorter). */
QStringList SplitAccessText(const QString& text);

/** The stored text of a node: "" when Null or when the row does not exist. */
bool ReadAccessText(qv::db::Connection& c, NodeKind kind, qint32 id, QString* text, modErrors::RtError* error);

/** The entry of a user (code beginning "&": tbUsers with its contact's nome_union) or of a group (any
 *  other code: tbGroups); nullopt when no row has the code. */
bool LookupUser(qv::db::Connection& c, const QString& code, std::optional<AccessEntry>* out, modErrors::RtError* error);
bool LookupGroup(qv::db::Connection& c, const QString& code, std::optional<AccessEntry>* out,
                 modErrors::RtError* error);
/** A piece of a stored text: user or group by its first character. */
bool LookupCode(qv::db::Connection& c, const QString& code, std::optional<AccessEntry>* out, modErrors::RtError* error);

/** The entries of a stored text, in its order; a code already listed or matching no row is skipped. */
bool ReadAccessEntries(qv::db::Connection& c, const QString& text, QVector<AccessEntry>* out,
                       modErrors::RtError* error);

/** Sets the node's users_groups in one transaction (a node deleted meanwhile changes no row). */
bool WriteAccessText(qv::db::Connection& c, NodeKind kind, qint32 id, const QString& text, modErrors::RtError* error);

} // namespace qv::menuadmin
