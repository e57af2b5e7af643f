#pragma once
/** @file What the list class needs of the view that shows it. This plain view keeps the current row, the
 *  column widths and the count text in memory, so a list fills and answers without a window; the window
 *  side shows the same on a QTreeView (finder/listview, SetList). */
#include <QHash>
#include <QObject>
#include <QString>

namespace qv::finder {

class ListaView : public QObject {
    Q_OBJECT
public:
    explicit ListaView(QObject* parent = nullptr);

    /** Width of a column as shown, in pixels (0 for a column never sized). */
    virtual int columnPixels(int column) const;
    virtual void setColumnPixels(int column, int pixels);
    /** The current row, -1 when none. */
    virtual int currentRow() const;
    /** Makes row current and brings it into view. */
    virtual void setCurrentRow(int row);
    /** The count the list shows on hover ("Estão listados n registos."). */
    virtual void setCountText(const QString& text);
    /** Rows were added while the list fills: a window shows them now, without running other messages. */
    virtual void showAddedRows() {}
    QString countText() const { return m_countText; }

private:
    QHash<int, int> m_pixels;
    int m_row = -1;
    QString m_countText;
};

} // namespace qv::finder
