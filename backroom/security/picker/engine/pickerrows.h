#pragma once
/** @file The picker's two lists, without widgets: the users (code, descrit and the linked contact's
 *  nome_union, by descrit) or the groups (code, descrit, by descrit). */
#include "connection.h"

namespace qv::security {

/** The rows the picker lists; null when the read fails (the error stays on c). */
qv::db::RecordsetPtr OpenPickerRows(qv::db::Connection& c, bool users);

} // namespace qv::security
