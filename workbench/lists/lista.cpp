#include "lista.h"

namespace qv::workbench {

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}
int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int ListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }
QVariant ListModel::data(const QModelIndex&, int) const { return {}; }
QVariant ListModel::headerData(int, Qt::Orientation, int) const { return {}; }
Qt::ItemFlags ListModel::flags(const QModelIndex& index) const { return QAbstractTableModel::flags(index); }
void ListModel::reset(const QVector<ListSlot>&, QVector<Row>, const QVector<QIcon>&) {}
void ListModel::clear() {}
int ListModel::rowOfKey(const QString&) const { return -1; }
void ListModel::updateRow(int, Row) {}
void ListModel::removeRow(int) {}
QString ListModel::cellText(int, int) const { return {}; }
void ListModel::rebuildKeys() {}

Lista::Lista() : m_slots(MaxSlots) {}
Lista::~Lista() = default;
void Lista::SetList(QTreeView* view) { m_view = view; }
bool Lista::EditHeader(int, const QString&, const QString&, int, int, const QString&) { return false; }
void Lista::ClearHeaders() {}
bool Lista::AddCondition(const QString&, const QVariant&, int) { return false; }
void Lista::ClearConditions() {}
bool Lista::Fill(const qv::db::RecordsetPtr&, bool) { return false; }
bool Lista::Refresh(long, const QString&, const QString&) { return false; }
QString Lista::GetField_Headers(int) const { return {}; }
QString Lista::ConvertKey(const QString& itemKey) { return itemKey.left(itemKey.size() - 1); }
QVector<ListSlot> Lista::ActiveSlots() const { return {}; }
int Lista::ItemCount() const { return 0; }

} // namespace qv::workbench
