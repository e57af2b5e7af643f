/*
 * Reads the warehouse number as text and converts it, so that a stored 0 stays distinct from a
 * missing or unreadable setting.
 */
#include "fiscalsettings.h"
#include "modregistry.h"

namespace qv::fiscal {

std::optional<int> WarehouseSetting()
{
    const QVariant v = modRegistry::ObterValorString(kMainKey, QStringLiteral("Armazem"));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const int w = v.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(w) : std::nullopt;
}

} // namespace qv::fiscal
