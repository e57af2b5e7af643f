#pragma once
/** @file The merge fields a template may hold: 43 contact fields, then 17 member fields. */
#include <QList>
#include <QString>

namespace pickers {

struct MergeField {
    QString key;     ///< "#" and the row's number
    QString caption; ///< what the list shows
    QString column;  ///< the field's name in the merges: the token is "<<" column ">>"
};

/** Rows always listed. */
constexpr int ContactFieldCount = 43;

/** The 60 rows in list order. */
const QList<MergeField>& MergeFields();

/** The token a row puts on the clipboard. */
inline QString MergeToken(const QString& column)
{
    return QStringLiteral("<<") + column + QStringLiteral(">>");
}

} // namespace pickers
