#pragma once
/** @file Internal: the steps every document builder shares (templates folder, template, output, messages). */
#include "rtftemplate.h"
#include <QString>

namespace qv::ledger::detail {

struct Job {
    QString module;       ///< the form whose builder runs, for reports
    QString procedure;    ///< the builder's procedure name, for reports
    QString templateName;
    bool folderFallback = false; ///< the installed templates when the setting is missing, without a message
    QString heldMessage = QStringLiteral("Tem uma impressão aberta. Feche esse ficheiro antes de iniciar uma nova impressão.");
};

/** Reports a failure of the job (the description alone). */
void ReportFailure(const Job& job, const QString& description);
/** The templates folder; "" after the registry message when the setting is missing and there is no fallback. */
QString TemplatesFolder(const Job& job);
/** Reads folder/templateName; on failure reports it, tells the user and gives false. */
bool ReadJobTemplate(const Job& job, const QString& folder, QString* text);
/** An empty OutFile becomes the template's name in the private temporary folder; false (reported) when no
 *  such folder can be made. */
bool SettleOutFile(const Job& job, QString& outFile);
/** A file error on the output: the held-file message for 70 (held, read-only, a folder at the path), a
 *  report otherwise. */
void OutputFailed(const Job& job, const qv::rtf::FileError& e, const QString& path);
/** Writes a one-record document; outFile, or "" after OutputFailed. */
QString WriteMerged(const Job& job, const QString& outFile, const QString& text);

} // namespace qv::ledger::detail
