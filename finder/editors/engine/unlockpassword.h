#pragma once
/** @file The restricted-access password of the search definition editor: the scrambled setting
 *  `DefinirCamposPassword` of the settings section that the search library's `DataServer` names. */
#include <QString>

namespace qv::finder::editors {

/** "HKEY_LOCAL_MACHINE\SOFTWARE\Quorvel\<DataServer>", or "" when DataServer is not set. */
QString PasswordSection();

/** True only when typed is not empty and equals (case counts) the unscrambled setting. A missing or empty
 *  setting, or one that does not unscramble on this machine, unlocks nothing. The typed text is never
 *  logged or reported. */
bool PasswordUnlocks(const QString& typed);

} // namespace qv::finder::editors
