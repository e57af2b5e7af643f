/*
 * Builds the text for an import run that ended early: where it stopped, then what stayed saved.
 */
#include "runfailure.h"

namespace qv::dues {

QString RunFailureText(int line, const QString& reason, bool protectedRun)
{
    // The reason goes in last, so a place marker inside it stays as written.
    const QString where = line > 0 ? QStringLiteral("A importação parou na linha %1 do ficheiro: %2").arg(line).arg(reason)
                                   : QStringLiteral("A importação parou antes da primeira linha: %1").arg(reason);
    return where
        + (protectedRun ? QStringLiteral("\n\nNenhuma alteração ficou gravada.")
                        : QStringLiteral("\n\nFicaram gravadas as linhas anteriores, completas; nada desta linha."));
}

} // namespace qv::dues
