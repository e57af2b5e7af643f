#include "definition.h"

namespace qv::finder {

LoadedDefinition LoadDefinition(qv::db::Connection&, const QString&, const QString&, int currentId,
                                const PolicyCheck&)
{
    LoadedDefinition d;
    d.pesquisaId = currentId;
    return d;
}

std::optional<QRect> ComputePlacement(const DefaultsRow&, const QVariant&, bool, int, bool, int, int)
{
    return std::nullopt;
}

} // namespace qv::finder
