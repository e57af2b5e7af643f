#pragma once
/** @file How the security editors call the user and group picker (usergrouppicker.h): PickCodes creates it
 *  by its identity PickerClassId, calls PickUsers or PickGroups with the shared connection and releases
 *  it. Tests register a double under the identity. */
#include "usergrouppicker.h"
#include <QStringList>

namespace qv::security {

/** Registers the picker (RegisterUserGroupPicker). */
void RegisterPicker();
/** The chosen texts ("#" + code); *error is set when the picker cannot be created or called. */
QStringList PickCodes(bool users, QString* error);

} // namespace qv::security
