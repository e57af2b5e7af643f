#pragma once
/** @file What the document imports say when a failure ends a run: the file line and what stayed. */
#include <QString>

namespace qv::dues {

/** "A importação parou na linha N do ficheiro: reason" and what stayed: nothing with the protection on,
 *  the whole lines before it without. line 0: before the first line. */
QString RunFailureText(int line, const QString& reason, bool protectedRun);

} // namespace qv::dues
