#pragma once
/** @file The suite's file dialog: Qt's own dialog (never the desktop's), whose file list speaks as the
 *  rest of the suite does whatever LANG says (dates "dd-MM-yyyy HH:mm", sizes with a decimal comma) and
 *  widens its columns to show each caption and each entry whole once a folder is read. */
class QFileDialog;
class QWidget;
class QString;

namespace qv {

/** Makes dialog the suite's file dialog; call before it shows. */
void MakeSuiteFileDialog(QFileDialog* dialog);

/** Shows a modal file dialog of the suite: open (one existing file), open any (an existing file or the
 *  typed name of one that does not exist), save (asks before replacing), or a folder. start is a folder or
 *  a file in it; filter is Qt's ("Texto (*.txt);;Todos (*)"). Returns the path chosen, empty when cancelled. */
enum class FileDialogKind { Open, OpenAny, Save, Folder };
QString RunSuiteFileDialog(QWidget* parent, FileDialogKind kind, const QString& title, const QString& start,
                           const QString& filter);

} // namespace qv
