/*
 * Copies each listed member's newest income values into the member row, using correlated
 * subqueries so that no income is read into the program. The single-member form passes a list of
 * one.
 */
#include "incomemirror.h"
#include "connection.h"
#include "marks.h"

namespace qv::membership {

bool MirrorNewestIncome(qv::db::Connection& c, qint32 contactId, QString* error)
{
    return MirrorNewestIncomes(c, {contactId}, error);
}

bool MirrorNewestIncomes(qv::db::Connection& c, const QList<qint32>& contactIds, QString* error)
{
    constexpr qsizetype Group = 500;
    // an undated income is never the newest
    const QString newest = QStringLiteral("(SELECT r.%2 FROM tbAssociados_Rendimentos r WHERE r.contacto_id = tbAssociados.contacto_id "
                                          "ORDER BY %1, r.rend_id DESC LIMIT 1)")
                               .arg(c.dialect().DescNullsLast(QStringLiteral("r.data")));
    // 1200 ids run as groups of 500, 500 and 200; an empty list runs nothing and succeeds.
    for (qsizetype at = 0; at < contactIds.size(); at += Group) {
        const QList<qint32> part = contactIds.mid(at, Group);
        QVariantList ids;
        for (const qint32 id : part)
            ids << id;
        // The first arg() filled the ordering and left %2 open for the column name here. Without
        // EXISTS, a member with no income would have both values overwritten with Null.
        if (c.Execute(QStringLiteral("UPDATE tbAssociados SET rend1 = %1, rend2 = %2 WHERE contacto_id IN (%3) AND EXISTS (SELECT 1 "
                                     "FROM tbAssociados_Rendimentos r WHERE r.contacto_id = tbAssociados.contacto_id)")
                          .arg(newest.arg(QStringLiteral("rend1")), newest.arg(QStringLiteral("rend2")), qv::db::Marks(part.size())),
                      ids)
            < 0) {
            *error = c.LastErrorText();
            // Earlier groups have already been executed, so undoing them is left to the caller's
            // transaction.
            return false;
        }
    }
    return true;
}

} // namespace qv::membership
