/*
 * Runs the user or group picker through late-bound component calls and converts its result to a
 * string list, passing failures back as text.
 */
#include "securitypicker.h"
#include "components.h"
#include "connection.h"
#include "dataenv.h"
#include <memory>

namespace qv::security {

void RegisterPicker()
{
    RegisterUserGroupPicker();
}

QStringList PickCodes(bool users, QString* error)
{
    qv::ComponentError err;
    std::unique_ptr<QObject> picker(qv::Components::CreateObject(PickerClassId, &err));
    if (!picker) {
        *error = err.description;
        return {};
    }
    QVariantList args{QVariant::fromValue<QObject*>(&Data::SqlServer())};
    QVariant result;
    const qv::ComponentError e = qv::CallByName(picker.get(), users ? QStringLiteral("PickUsers") : QStringLiteral("PickGroups"), args, &result);
    // Failures return an empty list, so callers should pass in an empty error string and test
    // that.
    if (e.number != 0) {
        *error = e.description;
        return {};
    }
    return result.toStringList();
}

} // namespace qv::security
