/*
 * Reads single cells of the current row by column name, sorting out absent columns and empty cells
 * first, so that GetField is asked only where there is a value.
 */
#include "importcells.h"
#include "importfields.h"
#include "qvvariant.h"

namespace qv::dues {

namespace {
bool nullCell(const QString& name, const qv::db::Recordset& rs)
{
    // A negative index means the column is absent and must not reach Value().
    const int col = qv::imports::FieldColumn(name, rs);
    return col < 0 || qv::IsEmptyOrNull(rs.Value(col));
}
} // namespace

std::optional<qv::Currency> AmountCell(const QString& name, const qv::db::Recordset& rs)
{
    if (nullCell(name, rs))
        return std::nullopt;
    return qv::Currency::fromDouble(qv::imports::GetField(name, rs, 2).toDouble());
}

QString TextCell(const QString& name, const qv::db::Recordset& rs)
{
    if (nullCell(name, rs))
        return QString();
    return qv::imports::GetField(name, rs, 3).toString();
}

int FileLine(const qv::db::Recordset& rs)
{
    return rs.AbsolutePosition() + 1;
}

} // namespace qv::dues
