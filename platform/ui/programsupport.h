#pragma once
/** @file What every program that serves classes on the bus does besides its own work.
 *  - The prompter: the Qt dialogs; when $QV_PROMPTER_FILE names a file, a scripted prompter answering from
 *    its lines instead (one answer a line: a whole number answers a message box, any other text an input
 *    or file box; no more lines: the first button). Tests start programs this way.
 *  - A test driver: with $QV_TEST_DRIVER set, "<Deliverable>.TestDriver" is published beside the program's
 *    class; it reads properties and clicks controls by objectName and tells what the prompter showed. */
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

/** Installs the prompter described above (call once after QApplication exists). */
void InstallProgramPrompter();
/** Loads Qt's own Portuguese texts (standard dialogs, context menus) into the application: the European
 *  catalogue where it has a text, the Brazilian one for the rest. Call once after QApplication exists;
 *  false when neither catalogue is installed. */
bool InstallQtTranslations();
/** Publishes the test driver when $QV_TEST_DRIVER is set; true when it was published. */
bool PublishTestDriver(const QString& deliverable);
/** True while a top-level window of this program is shown. */
bool AnyWindowShown();

/** The test driver. Controls are found by objectName among the shown top-level windows and everything
 *  inside them (menu entries included). Clicks run after the call has returned, so a click that opens
 *  a dialog or runs a long sequence does not hold up the caller. */
class TestDriver : public QObject {
    Q_OBJECT
public:
    explicit TestDriver(QObject* parent = nullptr) : QObject(parent) {}
    /** A property of the control ("text", "visible", "enabled", a dynamic property ...); Empty when
     *  there is no such control. */
    Q_INVOKABLE QVariant Read(const QString& objectName, const QString& property);
    /** Clicks a button or triggers a menu entry or action; false when there is none enabled. */
    Q_INVOKABLE bool Click(const QString& objectName);
    /** Makes row the current row of a list or tree (and clicks it, as a user's click would). */
    Q_INVOKABLE bool Select(const QString& objectName, int row);
    /** Closes a top-level window as its close box does. */
    Q_INVOKABLE bool Close(const QString& objectName);
    /** objectNames of the shown top-level windows. */
    Q_INVOKABLE QStringList Windows();
    /** What the prompter showed so far, "kind|title|text" each. */
    Q_INVOKABLE QStringList Prompts();
    /** The clipboard's text as this program sees it. */
    Q_INVOKABLE QString Clipboard();
    /** Rows of a list or tree, their columns' texts joined by tabs. */
    Q_INVOKABLE QStringList Rows(const QString& objectName);
};

} // namespace qv
