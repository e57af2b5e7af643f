#pragma once
/** @file The error convention: trap, report through "QvFaultLog.General", return the default. Every report
 *  is kept in the log and told to the person at the screen, once, in Portuguese (failurenotice.cpp). */
#include <QString>
#include <functional>

namespace qv {

/** Error numbers that the convention passes over. */
constexpr int ErrConnectionClosed = 3709;

/** Creates "QvFaultLog.General" and calls Report with the five texts: application title, application
 *  label, form or module name, procedure name, and "Error Number = <n> | Description = <d>".
 *  Does nothing when number is 0, or 3709 when skip3709. A blank description is given the text of its number
 *  (ErrorNumberText) first, so a failure is never passed over for want of words. The failure is also told to
 *  the user (ShowFailureNotice). Never throws, never fails. */
void ReportError(const QString& module, const QString& procedure, int number, const QString& description,
                 bool skip3709 = true, bool skipBlank = true);
/** The same with the description alone as the fifth text (the variant some procedures use); a blank one reads
 *  "Erro desconhecido.". */
void ReportErrorText(const QString& module, const QString& procedure, const QString& description);

/** The one reporter under both: hands the five texts to a fresh "QvFaultLog.General" (the log's own writer
 *  when the registry cannot make one or the call fails), then tells the failure to the user (number: the
 *  failure's, where the message is its description alone). An empty title or label is the program's
 *  (SetApplicationTitle). Never throws. */
void ReportTexts(const QString& title, const QString& label, const QString& module, const QString& procedure,
                 const QString& message, int number = -1);

/** The Portuguese notice the user is shown for a reported failure: what could not be done (from the
 *  procedure's name where it tells: a window's load, a list's fill, a save, a removal; else "a operação") and why
 *  (the description; the runtime's own words for a number whose description is blank or not Portuguese:
 *  a component not installed (429), an object not set (91), no printer (482), a missing value (94)...). A
 *  server's or driver's English never enters it: a bracketed part holding it is dropped, and a description
 *  that still reads as one gives way to a sentence that sends the reader to the log. Empty for 0. */
QString FailureNotice(int number, const QString& description, const QString& procedure = QString());
/** Shows FailureNotice through the prompter's Notice under NoticeTitle() (as it is when the failure is
 *  reported), unless the same failure was told already in this pass of the event loop or less than two seconds
 *  ago: one failure reported by each caller up the chain (the same description, or one holding the other) is
 *  one notice. The notice waits for the end of the pass (FlushFailureNotices), so a message box of the window's
 *  own that tells the same failure later in the pass takes its place. ReportTexts calls it. */
void ShowFailureNotice(int number, const QString& description, const QString& procedure = QString());
/** Ends the pass of the event loop now: the next report is of a new failure (a test's prompter does it as it
 *  goes, so tests stay apart). */
void EndFailurePass();
/** Shows the notices waiting for the end of their pass now (the event loop does it by itself; a test's
 *  prompter does it before it lists its notices). On the main thread only. */
void FlushFailureNotices();

/** A prompter tells the reporter of each message box it shows, as it opens (told: the box's text when it
 *  tells something, an OK alone and no question; else empty) and once it is answered: a failure the box's text
 *  told (the same words, one holding the other, or a long part in common) gets no notice, and while the box
 *  waits the failures of the pass that showed it are kept. A window that tells a failure in a box of its own
 *  shows the box before it reports. */
void NoteMessageBox(const QString& told, bool open);

/** The Portuguese text of a runtime or data-layer error number ("Tipos incompatíveis.", "Utilização
 *  inválida de Nulo."), for a failure reported without a description. */
QString ErrorNumberText(int number);

/** Keeps the words a failure's source gave (a server's English and its code) beside the Portuguese
 *  description it was told under: the log's record of a report that holds that description gets them too;
 *  the notice never does. Kept for a minute, the newest first. */
void KeepFailureDetail(const QString& description, const QString& detail);
/** The detail kept for a report's message ("" when none holds a kept description). */
QString FailureDetailFor(const QString& message);

/** The application title and label reported with every error (set once by each program). */
void SetApplicationTitle(const QString& title, const QString& label);
/** The application title of a message box without a title of its own: that of the library whose window is
 *  active (a plugin names it), else the program's (SetApplicationTitle), else the program's name. */
QString ApplicationTitle();
/** A failure notice's title: the caption of the window the user is in, else ApplicationTitle(). */
QString NoticeTitle();

/** A library's application title, recorded by any address inside it (the component registry records each
 *  plugin's), and read back by any other address inside the same library ("" for another). */
void SetLibraryTitle(const void* addressInLibrary, const QString& title);
QString LibraryTitle(const void* addressInLibrary);

/** What a process with windows tells the reporter about its screen (QvPlatformUi installs it when the
 *  application starts): the caption of the window the user is in, and the title of that window's library. */
struct WindowLookup {
    std::function<QString()> caption;
    std::function<QString()> libraryTitle;
};
void SetWindowLookup(const WindowLookup& lookup);

/** The log the reporter appends to: <data root>/Zelt Software/Logs/QvFaultLog.log. */
QString FaultLogPath();

} // namespace qv
