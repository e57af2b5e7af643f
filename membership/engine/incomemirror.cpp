#include "incomemirror.h"
#include "connection.h"

namespace qv::membership {

bool MirrorNewestIncome(qv::db::Connection& c, qint32 contactId, QString* error)
{
    // an undated income is never the newest
    auto rs = c.OpenRecordset(QStringLiteral("SELECT rend1, rend2 FROM tbAssociados_Rendimentos WHERE contacto_id = ? "
                                             "ORDER BY %1, rend_id DESC")
                                  .arg(c.dialect().DescNullsLast(QStringLiteral("data"))),
                              {contactId});
    if (!rs) {
        *error = c.LastErrorText();
        return false;
    }
    if (rs->EOF_())
        return true;
    if (c.Execute(QStringLiteral("UPDATE tbAssociados SET rend1 = ?, rend2 = ? WHERE contacto_id = ?"),
                  {rs->Value(0), rs->Value(1), contactId})
        < 0) {
        *error = c.LastErrorText();
        return false;
    }
    return true;
}

} // namespace qv::membership
