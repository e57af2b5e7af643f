/*
 * Runs the statement while the list takes the rows in batches through a callback, then completes
 * the fill from the final record set.
 */
#include "listread.h"
#include "connection.h"
#include "lista.h"
#include "userselect.h"

namespace qv::finder {

qv::db::RecordsetPtr FillWhileReading(Lista& list, qv::db::Connection& c, const QString& statement, QString* why)
{
    const bool filling = list.BeginFill();
    const qv::db::Recordset::RowsRead shown = [&list](const qv::db::RecordsetPtr& partial) { list.AddRows(*partial); };
    // When the list refuses the fill, the statement still runs, without a callback.
    qv::db::RecordsetPtr rs = qv::db::RunReadOnlySelect(c, statement, why, filling ? shown : qv::db::Recordset::RowsRead());
    if (!rs) {
        list.model()->clearRows();
        return nullptr;
    }
    list.SetRecordset(rs);
    if (filling) {
        // Adds only rows the callbacks had not taken yet.
        list.AddRows(*rs);
        list.EndFill();
    }
    return rs;
}

} // namespace qv::finder
