/*
 * Reads what the picker offers with one fixed statement for each kind, already sorted by descrit,
 * so the window can add the rows as they come.
 */
#include "pickerrows.h"

namespace qv::security {

qv::db::RecordsetPtr OpenPickerRows(qv::db::Connection& c, bool users)
{
    return c.OpenRecordset(users ? QStringLiteral("SELECT tbUsers.code, tbUsers.descrit, tbContactos.nome_union FROM tbUsers "
                                                  "LEFT JOIN tbContactos ON tbUsers.contacto_id = tbContactos.contacto_id "
                                                  "ORDER BY tbUsers.descrit")
                                 : QStringLiteral("SELECT code, descrit FROM tbGroups ORDER BY descrit"));
}

} // namespace qv::security
