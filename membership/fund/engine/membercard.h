#pragma once
/** @file The member card `Print_Cartao`: the member's name, number, admission date and company code at
 *  fixed places of a 99 mm detail section, Arial, 1-inch margins, and "(Segunda Via)" on the second copy. */
#include "bandedreport.h"
#include <QString>

namespace qv::db {
class Connection;
}

namespace qv::membership::fund {

/** The card's design with no data; `Label1` ("(Segunda Via)") shown on the second copy only. */
qv::report::Report MemberCardLayout(bool secondCopy);

/** The design with the member's row of vwAssociados_Completos and the company's code as `empresa_code`
 *  (no row for an unsaved or unknown member: an empty card). False with *error when the row cannot be read. */
bool MemberCard(qv::db::Connection& c, qint32 contactId, bool secondCopy, qv::report::Report* card, QString* error);

} // namespace qv::membership::fund
