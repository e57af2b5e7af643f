/*
 * Puts the prompter's questions to the user as Qt dialogs, and hands files and addresses to the
 * desktop. InstallQtPrompter makes the one QtPrompter the process prompter, provided a
 * QApplication and a usable display exist. InstallWindowLookup is independent of that: it
 * registers two functions that find the user's window at the moment they are called. The file
 * dialogs share one remembered folder, read by startIn before a dialog opens and written by
 * remember after a choice. MsgBox and the file dialogs wait for an answer, whereas Notice returns
 * at once.
 */
#include "qtprompter.h"
#include "faultlog.h"
#include "filedialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

namespace qv {

namespace {

/** "Texto (*.txt)|*.txt|Todos (*.*)|*.*" as Qt wants it: "Texto (*.txt);;Todos (*.*)". */
QString qtFilter(const QString& filter)
{
    // A filter without a bar, the empty one included, passes through unchanged.
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Descriptions and patterns alternate, so the loop takes pairs; a last description without a
    // pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(u';', u' ');
        const QString suffix = u'(' + patterns + u')';
        // The patterns go in brackets after the description unless it already ends with them:
        // "Imagens" with "*.jpg;*.png" becomes "Imagens (*.jpg *.png)".
        out << (desc.endsWith(suffix) ? desc : desc + u' ' + suffix);
    }
    return out.join(QStringLiteral(";;"));
}

QString titleOr(const QString& title)
{
    return title.isEmpty() ? ApplicationTitle() : title;
}

// The object name Notice gives its box, by which userWindow recognises and skips it.
const QLatin1String kNoticeName("qvFailureNotice");

/** The window the user is in: a modal dialog over the others, else the active window (never a notice). */
QWidget* userWindow()
{
    for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activeWindow()})
        if (w && w->objectName() != kNoticeName)
            return w;
    return nullptr;
}

/** The title of the library whose code made the window the user is in, or one of the windows it lies on. */
QString userWindowLibraryTitle()
{
    // Climbs from the window to its parents and stops at the first class for which LibraryTitle
    // has a title; empty when none has.
    for (QWidget* w = userWindow(); w; w = w->parentWidget())
        if (const QString t = LibraryTitle(w->metaObject()); !t.isEmpty())
            return t;
    return QString();
}

QWidget* parentWindow()
{
    return QApplication::activeWindow();
}

/** The folder of the last file or folder chosen in a file dialog of this process. */
QString& lastFolder()
{
    static QString folder;
    return folder;
}

/** Where a file dialog opens: the folder (or file) the caller names; without one, the last folder used,
 *  otherwise the user's documents folder (never the program's own folder). */
QString startIn(const QString& dir)
{
    if (!dir.trimmed().isEmpty())
        return dir;
    // The folder may have been removed since it was chosen, so it is checked again on each use.
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

/** Remembers the folder of a choice (a file's folder, or the folder itself); returns the choice. */
QString remember(const QString& chosen, bool isFolder)
{
    // An empty choice leaves the remembered folder as it was. For a file, "/home/a/x.txt" stores
    // "/home/a".
    if (!chosen.isEmpty())
        lastFolder() = isFolder ? QDir::cleanPath(chosen) : QFileInfo(chosen).absolutePath();
    return chosen;
}

class QtPrompter : public Prompter {
public:
    int MsgBox(const QString& text, int style, const QString& title) override
    {
        QMessageBox box(parentWindow());
        box.setWindowTitle(titleOr(title));
        box.setText(text);
        // The style packs three choices into one number: the icon under 0x70, the button set in
        // the low three bits and the default button under 0x300.
        switch (style & 0x70) {
        case Mb::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case Mb::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case Mb::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case Mb::Information:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        struct Btn {
            const char* text;
            QMessageBox::ButtonRole role;
            int answer;
        };
        // The order within each set matters: the default button is picked by its position, and the
        // fallback answer at the end may be the last entry.
        QList<Btn> buttons;
        switch (style & 7) {
        case Mb::OkCancel:
            buttons = {{"OK", QMessageBox::AcceptRole, Mb::Ok}, {"Cancelar", QMessageBox::RejectRole, Mb::Cancel}};
            break;
        case Mb::AbortRetryIgnore:
            buttons = {{"&Abortar", QMessageBox::RejectRole, Mb::Abort},
                       {"&Repetir", QMessageBox::AcceptRole, Mb::Retry},
                       {"&Ignorar", QMessageBox::AcceptRole, Mb::Ignore}};
            break;
        case Mb::YesNoCancel:
            buttons = {{"&Sim", QMessageBox::YesRole, Mb::Yes},
                       {"&Não", QMessageBox::NoRole, Mb::No},
                       {"Cancelar", QMessageBox::RejectRole, Mb::Cancel}};
            break;
        case Mb::YesNo:
            buttons = {{"&Sim", QMessageBox::YesRole, Mb::Yes}, {"&Não", QMessageBox::NoRole, Mb::No}};
            break;
        case Mb::RetryCancel:
            buttons = {{"&Repetir", QMessageBox::AcceptRole, Mb::Retry}, {"Cancelar", QMessageBox::RejectRole, Mb::Cancel}};
            break;
        default:
            buttons = {{"OK", QMessageBox::AcceptRole, Mb::Ok}};
            break;
        }
        // Runs parallel to buttons: made[i] is the widget for buttons[i], which the default,
        // Escape and answer lookups below rely on.
        QList<QAbstractButton*> made;
        for (const Btn& b : buttons)
            made << box.addButton(QString::fromUtf8(b.text), b.role);
        // The default is a zero-based position: 0x100 gives 1, the second button. A position
        // beyond the set leaves the choice to QMessageBox.
        const int defaultIndex = (style & 0x300) >> 8;
        if (defaultIndex < made.size())
            box.setDefaultButton(qobject_cast<QPushButton*>(made[defaultIndex]));
        // Escape means Cancel where there is one, OK when it is the only button; else it does nothing.
        for (int i = 0; i < buttons.size(); ++i)
            if (buttons[i].answer == Mb::Cancel || buttons.size() == 1)
                box.setEscapeButton(made[i]);
        // The text is passed on just for an OK-only box without the question icon; other boxes
        // pass an empty string. The call after exec, with false, ends what this one begins, so the
        // two must stay paired.
        NoteMessageBox((style & 7) == Mb::OkOnly && (style & 0x70) != Mb::Question ? text : QString(), true);
        box.exec();
        NoteMessageBox(QString(), false);
        QAbstractButton* clicked = box.clickedButton();
        for (int i = 0; i < made.size(); ++i)
            if (made[i] == clicked)
                return buttons[i].answer;
        // Reached when the box ended without one of its listed buttons: Yes/No then answers No,
        // Abort/Retry/Ignore answers Ignore, and other sets answer Cancel.
        return (style & 7) == Mb::YesNo || (style & 7) == Mb::AbortRetryIgnore ? buttons.last().answer : Mb::Cancel;
    }

    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override
    {
        bool ok = false;
        const QString s = QInputDialog::getText(parentWindow(), titleOr(title), prompt, QLineEdit::Normal, defaultText, &ok);
        // Cancelling gives an empty string, which a caller testing isEmpty() cannot tell from an
        // accepted blank line.
        return ok ? s : QString();
    }

    QString PasswordBox(const QString& prompt, const QString& title) override
    {
        bool ok = false;
        const QString s = QInputDialog::getText(parentWindow(), titleOr(title), prompt, QLineEdit::Password, QString(), &ok);
        return ok ? s : QString();
    }

    QString OpenFile(const QString& title, const QString& dir, const QString& filter) override
    {
        // startIn is evaluated before the dialog runs and remember after it, so a choice affects
        // the next dialog. The false marks the result as a file, whose parent folder is kept.
        return remember(RunSuiteFileDialog(parentWindow(), FileDialogKind::Open, title, startIn(dir), qtFilter(filter)), false);
    }

    QString OpenAnyFile(const QString& title, const QString& dir, const QString& filter) override
    {
        return remember(RunSuiteFileDialog(parentWindow(), FileDialogKind::OpenAny, title, startIn(dir), qtFilter(filter)), false);
    }

    QString SaveFile(const QString& title, const QString& dir, const QString& filter, const QString& defaultName) override
    {
        const QString folder = startIn(dir);
        // A default name is joined to the folder: "/home/a" and "r.txt" start the dialog at
        // "/home/a/r.txt".
        const QString start = defaultName.isEmpty() ? folder : QDir(folder).filePath(defaultName);
        return remember(RunSuiteFileDialog(parentWindow(), FileDialogKind::Save, title, start, qtFilter(filter)), false);
    }

    QString Folder(const QString& title, const QString& dir) override
    {
        return remember(RunSuiteFileDialog(parentWindow(), FileDialogKind::Folder, title, startIn(dir), QString()), true);
    }

    /** Shown without waiting: the caller goes on (a run, a timer) while the notice waits for its OK above
     *  every other window. A failure told while one is up is added to it. */
    void Notice(const QString& text, const QString& title) override
    {
        // The box deletes itself when closed, which clears this QPointer; the isVisible test
        // covers a box closed but not yet deleted.
        static QPointer<QMessageBox> current;
        static int added = 0;
        if (current && current->isVisible()) {
            // The first text opens the box and up to four more are appended. The fifth addition
            // puts in one closing sentence, and later ones change nothing until a new box resets
            // the count.
            if (++added <= 4)
                current->setText(current->text() + QStringLiteral("\n\n") + text);
            else if (added == 5)
                current->setText(current->text() + QStringLiteral("\n\nHouve ainda outras falhas: o registo de erros tem-nas todas."));
            return;
        }
        added = 0;
        // Allocated on the heap without a parent, so it outlives this call and does not go away
        // with another window.
        auto* box = new QMessageBox(QMessageBox::Warning, titleOr(title), text, QMessageBox::NoButton, nullptr);
        box->setObjectName(kNoticeName);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Together with show() instead of exec(), this blocks input to the program's other windows
        // while the caller keeps running.
        box->setWindowModality(Qt::ApplicationModal);
        box->setEscapeButton(box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
        box->show();
        box->raise();
        box->activateWindow();
        current = box;
    }

    bool ShellExecute(const QString& file, const QString& verb) override
    {
        const QFileInfo fi(file);
        // Anything with "://" or a leading "mailto:" counts as an address and skips the check that
        // the file exists.
        const bool isUrl = file.contains(QStringLiteral("://")) || file.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive);
        if (!isUrl && !fi.exists())
            return false;
        // Print is the one verb treated apart. Without an lp command the file is opened instead,
        // and with it true means that lp was started, not that the page was printed.
        if (!isUrl && verb.compare(QStringLiteral("print"), Qt::CaseInsensitive) == 0) {
            const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
            if (!lp.isEmpty())
                return QProcess::startDetached(lp, {fi.absoluteFilePath()});
        }
        return QDesktopServices::openUrl(isUrl ? QUrl(file) : QUrl::fromLocalFile(fi.absoluteFilePath()));
    }
};

} // namespace

Prompter& QtPrompterInstance()
{
    // Built on the first call and kept until the process ends, so the address given to setPrompter
    // stays valid.
    static QtPrompter p;
    return p;
}

void InstallWindowLookup()
{
    // The cast fails both for no application object and for one without widgets, where asking for
    // windows makes no sense.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // The first function gives the caption and the second the library title; both return an empty
    // string when no window is found.
    SetWindowLookup({[] {
                         const QWidget* w = userWindow();
                         return w ? w->window()->windowTitle() : QString();
                     },
                     userWindowLibraryTitle});
}

void InstallQtPrompter()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning("InstallQtPrompter: no QApplication; dialogs are answered with their defaults");
        return;
    }
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal") {
        qInfo("InstallQtPrompter: no display (%s); dialogs are answered with their defaults", qPrintable(platform));
        return;
    }
    setPrompter(&QtPrompterInstance());
}

} // namespace qv
