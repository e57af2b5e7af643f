#pragma once
/** @file The list class shown on a QTreeView: the view gets the list's model (single row selection, whole
 *  rows, no root decoration, uniform row heights for long lists), column widths, current row and the count
 *  as its tool tip. */
#include "lista.h"
#include <QElapsedTimer>
#include <QPointer>
#include <QTreeView>


namespace qv::finder {

class ListaTreeView : public ListaView {
    Q_OBJECT
public:
    /** A binding owned by view. */
    explicit ListaTreeView(QTreeView* view);
    QTreeView* treeView() const { return m_view; }

    int columnPixels(int column) const override;
    void setColumnPixels(int column, int pixels) override;
    int currentRow() const override;
    void setCurrentRow(int row) override;
    void setCountText(const QString& text) override;
    void showAddedRows() override;

private:
    QPointer<QTreeView> m_view;
    QPointer<QAbstractItemModel> m_model; // whose resets start a new fill
    QElapsedTimer m_sinceShown; ///< since the last lay-out
    qint64 m_layoutMs = 0;      ///< what it took
    int m_rowsShown = 0;
    bool m_screenFull = false;
};

/** Shows list on view (nullptr: on no view). The binding is made once per view and lives as long as it. */
void SetList(Lista& list, QTreeView* view);

} // namespace qv::finder
