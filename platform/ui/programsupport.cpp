/*
 * Sets up a program's prompter and Qt translations, and lets another process-side caller drive its
 * windows through TestDriver. The driver's control methods all resolve names through findControl,
 * which sees shown top-level windows and their descendants. Reads answer at once, while clicks and
 * closes are queued for the event loop, so a true result means the action was queued, not that it
 * has finished. The scripted prompter is kept in a file-wide pointer so that Prompts can report
 * what it showed.
 */
#include "programsupport.h"
#include "components.h"
#include "qtprompter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLibraryInfo>
#include <QMenu>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

namespace qv {

namespace {

// Stays null unless InstallProgramPrompter found QV_PROMPTER_FILE set; Prompts then returns an
// empty list.
ScriptedPrompter* filePrompter = nullptr;

/** Qt texts the installed Portuguese catalogues lack (the file dialogs' kinds of entry). */
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    // No catalogue is loaded into this translator, so the base class would report it as empty
    // although translate has texts to give.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        static const struct {
            const char *context, *source, *text;
        } texts[] = {{"QAbstractFileIconProvider", "Folder", "Pasta"},
                     {"QAbstractFileIconProvider", "Drive", "Unidade"},
                     {"QAbstractFileIconProvider", "Shortcut", "Atalho"},
                     {"QAbstractFileIconProvider", "Alias", "Atalho"},
                     {"QAbstractFileIconProvider", "Unknown", "Desconhecido"}};
        if (!context || !sourceText)
            return QString();
        for (const auto& t : texts)
            if (qstrcmp(context, t.context) == 0 && qstrcmp(sourceText, t.source) == 0)
                return QString::fromUtf8(t.text);
        // A null string tells Qt that this translator has no text, so the lookup goes on to the
        // catalogues installed before it.
        return QString();
    }
};

// The first match wins: windows are tried in Qt's order, each window's own name before those of
// its descendants. Only the window must be visible; a hidden control inside a shown window is
// still found.
QObject* findControl(const QString& name)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->objectName() == name)
            return top;
        if (QObject* o = top->findChild<QObject*>(name))
            return o;
    }
    return nullptr;
}

} // namespace

void InstallProgramPrompter()
{
    const QString file = qEnvironmentVariable("QV_PROMPTER_FILE");
    if (file.isEmpty()) {
        InstallQtPrompter();
        return;
    }
    filePrompter = new ScriptedPrompter;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        for (const QString& line : lines) {
            if (line.isEmpty())
                continue;
            bool number = false;
            // "2" is queued as the integer 2 and "lista.txt" as text. A number too large for an
            // int, such as "99999999999", fails the conversion and is queued as text as well. If
            // the file cannot be opened, the prompter is installed with no answers.
            const int n = line.toInt(&number);
            filePrompter->answer(number ? QVariant(n) : QVariant(line));
        }
    }
    setPrompter(filePrompter);
}

bool InstallQtTranslations()
{
    // Once per process: every program calls it, and so does the start-up of the windows' defaults.
    static int installed = -1;
    // -1 means not tried yet; later calls return the first outcome without loading anything again,
    // even when that outcome was failure.
    if (installed >= 0)
        return installed == 1;
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool any = false;
    // Installed last, looked up first: the European texts, then the Brazilian ones.
    for (const char* name : {"qtbase_pt_BR", "qtbase_pt_PT", "qt_pt_PT"}) {
        auto* t = new QTranslator(qApp);
        if (t->load(QString::fromLatin1(name), dir) && QCoreApplication::installTranslator(t))
            any = true;
        else
            delete t;
    }
    // Installed after the catalogues, so its few entries are asked first. Without any catalogue it
    // is left out, and Qt's texts stay as they are.
    if (any)
        QCoreApplication::installTranslator(new MissingQtTexts(qApp));
    installed = any ? 1 : 0;
    return any;
}

bool PublishTestDriver(const QString& deliverable)
{
    if (qEnvironmentVariable("QV_TEST_DRIVER").isEmpty())
        return false;
    auto* driver = new TestDriver(QCoreApplication::instance());
    return Components::Publish(deliverable + QStringLiteral(".TestDriver"), driver);
}

bool AnyWindowShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return true;
    return false;
}

// An unknown control and an unknown property both give an invalid QVariant, so the caller cannot
// tell them apart.
QVariant TestDriver::Read(const QString& objectName, const QString& property)
{
    QObject* o = findControl(objectName);
    return o ? o->property(property.toLatin1().constData()) : QVariant();
}

bool TestDriver::Click(const QString& objectName)
{
    QObject* o = findControl(objectName);
    if (auto* b = qobject_cast<QAbstractButton*>(o)) {
        if (!b->isEnabled())
            return false;
        // The button is the timer's context object, so the click is dropped if the button is
        // destroyed before the event loop reaches it.
        QTimer::singleShot(0, b, &QAbstractButton::click);
        return true;
    }
    if (auto* a = qobject_cast<QAction*>(o)) {
        if (!a->isEnabled())
            return false;
        QTimer::singleShot(0, a, [a] {
            // As a user's click on an entry of an open popup menu: the menu goes.
            if (auto* menu = qobject_cast<QMenu*>(a->parent()); menu && menu->isVisible())
                menu->hide();
            a->trigger();
        });
        return true;
    }
    return false;
}

// Rows are counted at the top level of the model only, so the children of a tree entry cannot be
// reached. The current row changes before the call returns; only the clicked signal is queued.
bool TestDriver::Select(const QString& objectName, int row)
{
    auto* view = qobject_cast<QAbstractItemView*>(findControl(objectName));
    if (!view || !view->model() || row < 0 || row >= view->model()->rowCount())
        return false;
    const QModelIndex index = view->model()->index(row, 0);
    view->setCurrentIndex(index);
    QTimer::singleShot(0, view, [view, index] { Q_EMIT view->clicked(index); });
    return true;
}

bool TestDriver::Close(const QString& objectName)
{
    auto* w = qobject_cast<QWidget*>(findControl(objectName));
    // findControl may return a control inside a window, and only a real window is accepted here.
    // The queued close goes through the window's closeEvent, which can still refuse it.
    if (!w || !w->isWindow())
        return false;
    QTimer::singleShot(0, w, &QWidget::close);
    return true;
}

QStringList TestDriver::Windows()
{
    QStringList out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out << w->objectName();
    return out;
}

QStringList TestDriver::Prompts()
{
    QStringList out;
    if (filePrompter)
        for (const PromptRecord& r : std::as_const(filePrompter->shown))
            out << r.kind + u'|' + r.title + u'|' + r.text;
    return out;
}

QString TestDriver::Clipboard()
{
    const QClipboard* cb = QGuiApplication::clipboard();
    return cb ? cb->text() : QString();
}

// Lists top-level rows only. A cell without display text becomes an empty string, so the tabs
// still line up with the columns.
QStringList TestDriver::Rows(const QString& objectName)
{
    QStringList out;
    auto* view = qobject_cast<QAbstractItemView*>(findControl(objectName));
    if (view && view->model())
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                cells << view->model()->index(r, c).data().toString();
            out << cells.join(u'\t');
        }
    return out;
}

} // namespace qv
