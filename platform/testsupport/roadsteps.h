#pragma once
/** @file What every road test does with the windows it walks through, as the user does: finding a shown
 *  window, a child, clicking, typing, a tool strip's action, a tree node, every node of a tree; counting rows; the prompter's
 *  messages. And the start every road over a plugin that keeps its first connection shares: each backend in
 *  a process of its own (QV_ROAD_ROW_IN_OWN_PROCESS). Header only. */
#include "connection.h"
#include "testsupport.h"
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <initializer_list>

/** Skips the PostgreSQL row without the test command's cluster; then runs the current row of testFunction in
 *  a child process and returns with its verdict, while the child goes on with the row itself. */
#define QV_ROAD_ROW_IN_OWN_PROCESS(testFunction, backend)                                                      \
    do {                                                                                                       \
        if ((backend) == QLatin1String("postgres") && !qv::test::PostgresAvailable())                         \
            QSKIP("PostgreSQL not available");                                                                 \
        bool passed_ = false;                                                                                  \
        if (qv::test::RunRowInOwnProcess(QStringLiteral(testFunction), QString::fromLatin1(QTest::currentDataTag()), \
                                         &passed_)) {                                                          \
            QVERIFY(passed_);                                                                                  \
            return;                                                                                            \
        }                                                                                                      \
    } while (false)

namespace qv::test {

/** Runs a road's named steps on road in order, stopping at the first that fails (check
 *  QTest::currentTestFailed() after it). */
template <class Road>
void RunSteps(Road* road, std::initializer_list<void (Road::*)()> steps)
{
    for (void (Road::*step)() : steps) {
        (road->*step)();
        if (QTest::currentTestFailed())
            return;
    }
}

/** The visible top-level window of that name (of type T), nullptr when none. */
template <class T = QWidget>
T* TopLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return qobject_cast<T*>(w);
    return nullptr;
}

/** The visible top-level window of that name, or nullptr. */
inline QWidget* VisibleWindow(const QString& name)
{
    return TopLevel<QWidget>(name);
}

/** w's child of that type and name; a warning names one that is missing. */
template <class T = QWidget>
T* Child(QWidget* w, const char* name)
{
    T* c = w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!c)
        qWarning() << "no" << name;
    return c;
}

/** A left click on w's push button of that name. */
inline void Click(QWidget* w, const char* button)
{
    if (auto* b = Child<QPushButton>(w, button))
        QTest::mouseClick(b, Qt::LeftButton);
}

/** Clicks the push button of that name inside the window's child parentName. */
inline void Click(QWidget* window, const QString& parentName, const char* button)
{
    QWidget* box = window->findChild<QWidget*>(parentName);
    QVERIFY2(box, qPrintable(parentName));
    auto* b = box->findChild<QPushButton*>(QLatin1String(button));
    QVERIFY2(b, button);
    b->click();
}

/** Types into a field of a window as the user would (the field found by its name inside parentName, or in
 *  the window itself when parentName is empty). */
inline void Type(QWidget* window, const QString& parentName, const char* field, const QString& text)
{
    QWidget* box = parentName.isEmpty() ? window : window->findChild<QWidget*>(parentName);
    QVERIFY2(box, qPrintable(parentName));
    auto* e = box->findChild<QLineEdit*>(QLatin1String(field));
    QVERIFY2(e, field);
    e->clear();
    e->setFocus();
    e->insert(text); // as typed (keyClicks takes only ASCII)
}

/** Triggers the window's action of that name. */
inline void Toolbar(QWidget* window, const char* action)
{
    for (QAction* a : window->findChildren<QAction*>())
        if (a->objectName() == QLatin1String(action)) {
            a->trigger();
            return;
        }
    QFAIL(action);
}

/** Clicks a tree node by its key (user role of column 0, "#SQL1"). */
inline bool ClickNode(QTreeWidget* tree, const QString& key)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == key) {
            tree->scrollToItem(*it);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(*it).center());
            return true;
        }
    return false;
}

/** Every node of a tree's model, parents before their children (column 0). */
inline QList<QPersistentModelIndex> TreeNodes(const QAbstractItemModel* model)
{
    QList<QPersistentModelIndex> nodes;
    QList<QModelIndex> todo{QModelIndex()};
    while (!todo.isEmpty()) {
        const QModelIndex parent = todo.takeFirst();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            nodes << i;
            todo << i;
        }
    }
    return nodes;
}

inline qint64 Count(qv::db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    return c.Scalar(sql, params).toLongLong();
}

/** What the prompter showed, one line. */
inline QString Messages(const ScopedPrompter& sp)
{
    return sp.p.messages().join(QStringLiteral(" / "));
}

} // namespace qv::test
