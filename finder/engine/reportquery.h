#pragma once
/** @file What the printed list reads: the statement of its rows (the search table's statement with the
 *  list's condition and the user's print order, else the definition's) and its columns (the user's print
 *  layout, else the definition's, with print widths; columns the user's rights withhold are left out). */
#include "connection.h"
#include "outcome.h"
#include <QString>
#include <QVector>

namespace qv::finder {

/** The page header has room for this many column captions. */
constexpr int ReportMaxColumns = 14;

/** One printed column: the page-header label and detail field number k (1-based). */
struct ReportColumn {
    int k = 0;
    QString caption;
    int left = 0;   ///< twips from the left edge
    int width = 0;  ///< twips
    int align = 0;  ///< 0 left, 1 right, 2 centre
    QString field;  ///< record-set field
    QString format; ///< display format, "" for none
};

/** The statement of the printed rows into *command; false with *error when the print order cannot be read. */
bool BuildReportStatement(qv::db::Connection& c, int pesquisaId, const QString& tableName, const QString& user,
                          const QString& strWhere, const QString& forcedWhere, QString* command, QString* error);

/** Done with the columns, or failed (failure says where; message says why, for the user). */
struct ReportColumns : qv::Outcome {
    enum class Failure {
        None,
        Read,     ///< the layout could not be read (error)
        TooMany,  ///< more columns than the page header holds
        NullValue ///< a column without caption, print width or alignment
    };
    Failure failure = Failure::None;
    QVector<ReportColumn> columns;
};
ReportColumns ReadReportColumns(qv::db::Connection& c, int pesquisaId, const QString& user);

} // namespace qv::finder
