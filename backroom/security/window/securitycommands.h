#pragma once
/** @file The console's security commands (pop-ups mnLogins, mnGroups, mnPolicies) and the registration
 *  of everything this subsystem brings: the three lists, the command handlers, the picker, the older
 *  search server's stand-in and the windows by form name (frmUser, frmUserPassword, frmGroup,
 *  frmPoliticaS, frmPermissoes). RegisterSecurity is called once by the back-office plugin (and by tests). */

namespace qv::security {

void RegisterSecurity();

} // namespace qv::security
