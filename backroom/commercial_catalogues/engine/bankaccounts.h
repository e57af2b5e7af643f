#pragma once
/** @file Bank accounts (tbContas_Bancarias): the console's list and the account editor's save and the
 *  removal, both under the policy "#2303". The save checks the warehouse/user rule and writes in one
 *  transaction with the table locked (tablekeys.h), so two editors cannot both pass the check. */
#include "catalogoutcome.h"
#include "connection.h"
#include <QVariantHash>
#include <functional>

namespace qv::console {
struct FillContext;
}

namespace qv::catalogs {

/** Fill_Contas_Bancarias: from vwContas_Bancarias by description. */
void FillContasBancarias(qv::console::FillContext& ctx, qint32 arg);

/** The policy every change of an account needs. */
inline constexpr const char* AccountsPolicy = "#2303";
/** The refusal of a user without it (stop icon, "Sistema de Segurança"). */
Outcome AccountsPolicyRefusal();

/** The columns the editor writes, in the statement's order. */
const QStringList& AccountColumns();

/** OK of the editor. id 0 inserts (Outcome.id the new id), otherwise updates. values: column -> value (Null
 *  for none). afterWrite runs inside the transaction (the console's refill; false fails the save). */
Outcome SaveAccount(qv::db::Connection& c, const QString& user, qint32 id, const QVariantHash& values,
                    const std::function<bool(qint32 id)>& afterWrite = {});

/** "&Remover": the policy, then the three counts (the first not 0 refuses with its table's ending), then
 *  the delete, in one transaction. */
Outcome RemoveAccount(qv::db::Connection& c, const QString& user, qint32 id);

} // namespace qv::catalogs
