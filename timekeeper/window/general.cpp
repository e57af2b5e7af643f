// QvTimeKeeper.General and QvTimeKeeper.Status.
#include "general.h"
#include "frmcounter.h"
#include "startup.h"
#include "tasklistmodel.h"
#include <QApplication>
#include <QWidget>

namespace timekeeper {

// Exposes the start-up and a snapshot of what the counter shows. Run blocks until the start-up has
// ended and then calls the hook, if one was set; the Status methods read the live windows and the
// task model without changing them.
void General::Run()
{
    main();
    if (m_afterRun)
        m_afterRun();
}

QString Status::ShownWindow()
{
    // The login dialog is looked for first, so it wins when both windows are visible.
    for (const char* name : {"frmLogin", "frmCounter"})
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String(name))
                return w->objectName();
    return QString();
}

QStringList Status::TaskRows()
{
    QStringList out;
    FrmCounter* w = FrmCounter::Loaded();
    if (!w)
        return out;
    for (int r = 0; r < w->Tasks->rowCount(); ++r) {
        const TaskListModel::Row& row = w->Tasks->row(r);
        out << row.task.key + QLatin1Char('|') + (row.task.ticked ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char('|') + row.contador;
    }
    return out;
}

} // namespace timekeeper
