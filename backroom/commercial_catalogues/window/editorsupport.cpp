/*
 * Keeps the console that opened an editor in step with it, and lays out labelled fields. The
 * console is held through a QPointer, so closing it first is harmless.
 */
#include "editorsupport.h"
#include "components.h"
#include "faultlog.h"
#include "frmadmin.h"
#include "prompter.h"
#include <QGridLayout>
#include <QLabel>

namespace qv::catalogs {

bool RefillConsole(const QPointer<QObject>& console, const QString& nodeKey, const QString& filler, qint32 arg, qint32 id)
{
    auto* admin = qobject_cast<qv::backroom::frmAdmin*>(console.data());
    // False is returned in one case: the list was refilled and the row is not in it.
    if (!admin || admin->SelectedTreeKey() != nodeKey)
        return true; // closed, or showing another list: nothing to refresh
    if (filler == QLatin1String("Fill_Opcoes"))
        admin->Fill_Opcoes(QString());
    else
        admin->RunFiller(filler, arg);
    auto& list = admin->console().list();
    // Rows are keyed by "#" and the id, so id 8 is looked up as "#8".
    const int row = list.FindKey(QLatin1Char('#') + QString::number(id));
    if (row < 0)
        return false;
    list.SetCurrentRow(row);
    admin->ShowRow(row);
    return true;
}

void ReactivateConsole(const QPointer<QObject>& console, QObject* editor)
{
    if (!console)
        return;
    QVariantList args{1, QVariant::fromValue<QObject*>(editor), 0};
    qv::CallByName(console.data(), QStringLiteral("Reactivate"), args);
}

void AddField(QGridLayout* grid, int row, const QString& label, QWidget* field, int span)
{
    grid->addWidget(new QLabel(label), row, 0);
    grid->addWidget(field, row, 1, 1, span);
}

} // namespace qv::catalogs
