#pragma once
/** @file The frame of the document imports' runs: the run's own transaction when protected, the log
 *  header, the progress window over the records, and the end (log closed, the run's own transaction
 *  committed) or the failure (progress closed, the run's transaction rolled back, a text naming the file
 *  line and what stayed). A transaction that was open before the run is left to its owner. */
#include "connection.h"
#include "importlog.h"
#include "progressrun.h"
#include "recordset.h"
#include <QString>
#include <functional>
#include <optional>

namespace qv::dues {

/** "A importação parou na linha N do ficheiro: reason" and what stayed: nothing with the protection on,
 *  the whole lines before it without (their number when rowsBefore is not negative). line 0: before the
 *  first line. */
QString RunFailureText(int line, const QString& reason, bool protectedRun, int rowsBefore = -1);

class LoggedRun {
public:
    LoggedRun(qv::db::Connection& c, qv::db::Recordset& rs, bool transactions);
    virtual ~LoggedRun() = default;

protected:
    /** The transaction, the log header (kind 10, lines grouped when protected) and the progress window
     *  started over the records; false with *error. */
    bool begin(const QString& user, const QString& message, const QString& title, QString* error);
    /** line() for every record from the first, the progress advanced after each; false with the failing
     *  record's file line in *failedLine. */
    bool eachLine(const std::function<bool()>& line, int* failedLine);
    /** Progress closed, log ended, the run's own transaction committed; false with *error. */
    bool finish(QString* error);
    /** Progress closed, the run's transaction rolled back; the text for the error convention. */
    QString fail(int line, const QString& reason);

    qv::db::Connection& m_c;
    qv::db::Recordset& m_rs;
    const bool m_transactions;
    qv::imports::ImportSql m_sql;
    qv::imports::ImportLog m_log;
    qint64 m_importId = 0;

private:
    std::optional<qv::db::Transaction> m_tx;
    qv::ProgressRun m_progress;
};

/** The file line where the record set's current row starts, as its reader told; without it, one line per
 *  row after a heading line. */
int FileLine(const qv::db::Recordset& rs);

} // namespace qv::dues
