#pragma once
/** @file Warehouses (tbArmazens): the console's list, the editor's row from its opening to its save, and
 *  the removal. A new warehouse's row is made when its editor opens, under the next MAX + 1 id taken with
 *  the table locked (tablekeys.h), and deleted again when the editor closes unsaved.
 *  ADD_ARMAZEM runs when a warehouse starts holding stocks, DELETE_ARMAZEM when it stops and when it is
 *  removed, each inside the writer's transaction. */
#include "catalogoutcome.h"
#include "connection.h"
#include <QVariantHash>
#include <functional>
#include <optional>

namespace qv::console {
struct FillContext;
}

namespace qv::catalogs {

/** Fill_Armazens: "Nº Série", "Descrição", "SQL Gateway"; every row, by description. */
void FillArmazens(qv::console::FillContext& ctx, qint32 arg);

/** The editable columns in the save's order (armazem_id first). host_password is written only when the
 *  values hold it (a newly typed password). */
const QStringList& WarehouseColumns();

/** Makes the new row (id MAX + 1, flags 0, last_update the empty date) and commits; Outcome.id the id. */
Outcome CreateWarehouse(qv::db::Connection& c);
/** The row by id; nullopt when there is none (or on failure, with *error). */
std::optional<QVariantHash> LoadWarehouse(qv::db::Connection& c, qint32 id, QString* error = nullptr);
/** OK: updates the row from values (column -> value, Null for empty), runs afterWrite (the console's
 *  refill and selection; false fails the save), the stock procedure for a change against hadStocks, and
 *  commits. A row removed meanwhile is refused with RemovedMeanwhile(). */
Outcome SaveWarehouse(qv::db::Connection& c, qint32 id, const QVariantHash& values, bool hadStocks,
                      const std::function<bool()>& afterWrite = {});
/** The unsaved new row of a closing editor. */
Outcome DeleteWarehouseRow(qv::db::Connection& c, qint32 id);
/** "&Remover": counts the client documents, supplier documents and orders (the first count not 0 refuses
 *  with it), then deletes the row and runs DELETE_ARMAZEM, all in one transaction. */
Outcome RemoveWarehouse(qv::db::Connection& c, qint32 id);

} // namespace qv::catalogs
