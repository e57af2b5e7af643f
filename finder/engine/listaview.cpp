/*
 * Keeps the column widths, current row and count text in memory; each setter replaces the earlier
 * value, and a width belongs to one column.
 */
#include "listaview.h"

namespace qv::finder {

ListaView::ListaView(QObject* parent) : QObject(parent) {}

int ListaView::columnPixels(int column) const { return m_pixels.value(column, 0); }
void ListaView::setColumnPixels(int column, int pixels) { m_pixels.insert(column, pixels); }
int ListaView::currentRow() const { return m_row; }
void ListaView::setCurrentRow(int row) { m_row = row; }

void ListaView::setCountText(const QString& text)
{
    m_countText = text;
}

} // namespace qv::finder
