#pragma once
// tst_everyform's column check: every list a window shows with rows shows each visible column's header and
// cells whole. The bank statement is looked at with the demonstration's current account chosen, so that it
// holds rows.
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTest>
#include <QTreeView>

namespace everyform {

/** The demonstration's account whose statement holds rows. */
inline QString StatementAccount()
{
    return QStringLiteral("Conta à Ordem – Banco Atlântico");
}

/** In the bank statement, chooses StatementAccount; a fault when it shows no rows then. */
inline QStringList ChooseStatementAccount(QWidget* window)
{
    auto* account = window->findChild<QComboBox*>(QStringLiteral("FXConta_ID"));
    auto* list = window->findChild<QTreeView*>(QStringLiteral("ListView1"));
    if (!account || !list || window->objectName() != QLatin1String("frmMain") || !account->isVisibleTo(window))
        return {};
    // The list writes the dash as a hyphen.
    const int at = account->findText(QString(StatementAccount()).replace(QChar(0x2013), u'-'));
    if (at < 0)
        return {QStringLiteral("extrato: a conta «%1» não está na lista").arg(StatementAccount())};
    account->setCurrentIndex(at);
    QTest::qWait(50);
    if (!list->model() || list->model()->rowCount() == 0)
        return {QStringLiteral("extrato: a conta «%1» não mostra movimentos").arg(StatementAccount())};
    return {};
}

/** The width a header section needs for its whole caption. */
inline int HeaderNeed(QHeaderView* header, int column)
{
    const QString caption = header->model()->headerData(column, header->orientation()).toString();
    if (caption.isEmpty())
        return 0;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int need = header->fontMetrics().horizontalAdvance(caption) + 2 * margin;
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column)
        need += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
    return need;
}

/** The faults of the lists window shows now: "lista «name», coluna «caption»: …". */
inline QStringList ColumnFaults(QWidget* window)
{
    QStringList out;
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        QHeaderView* header = nullptr;
        if (auto* tree = qobject_cast<QTreeView*>(view))
            header = tree->header();
        else if (auto* table = qobject_cast<QTableView*>(view))
            header = table->horizontalHeader();
        QAbstractItemModel* model = view->model();
        if (!header || !model || !view->isVisibleTo(window) || view->visibleRegion().isEmpty()
            || view->objectName().startsWith(QLatin1String("qt_")) || model->rowCount(view->rootIndex()) == 0)
            continue;
        const int rows = qMin(model->rowCount(view->rootIndex()), 300);
        for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
            const int width = header->sectionSize(c);
            if (header->isSectionHidden(c) || width <= 0)
                continue;
            const QString caption = model->headerData(c, Qt::Horizontal).toString();
            const QString where = QStringLiteral("lista «%1», coluna «%2»").arg(view->objectName(), caption);
            if (!header->isHidden() && HeaderNeed(header, c) > width)
                out << QStringLiteral("%1: o título precisa de %2 px e tem %3").arg(where).arg(HeaderNeed(header, c)).arg(width);
            int need = 0;
            QString widest;
            for (int r = 0; r < rows; ++r) {
                const QModelIndex i = model->index(r, c, view->rootIndex());
                if (i.data(Qt::DisplayRole).toString().isEmpty())
                    continue;
                QStyleOptionViewItem option;
                option.initFrom(view);
                option.font = view->font();
                option.widget = view;
                option.features |= QStyleOptionViewItem::HasDisplay;
                const int w = view->itemDelegateForIndex(i)->sizeHint(option, i).width();
                if (w > need) {
                    need = w;
                    widest = i.data(Qt::DisplayRole).toString();
                }
            }
            if (c == 0 && qobject_cast<QTreeView*>(view) && static_cast<QTreeView*>(view)->rootIsDecorated())
                need += static_cast<QTreeView*>(view)->indentation();
            if (need > width)
                out << QStringLiteral("%1: «%2» precisa de %3 px e tem %4").arg(where, widest).arg(need).arg(width);
        }
    }
    return out;
}

} // namespace everyform
