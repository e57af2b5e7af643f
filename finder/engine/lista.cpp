#include "lista.h"

namespace qv::finder {

ListaModel::ListaModel(QObject* parent) : QAbstractTableModel(parent) {}
int ListaModel::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(m_rows.size()); }
int ListaModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(m_columns.size()); }
QVariant ListaModel::data(const QModelIndex&, int) const { return {}; }
QVariant ListaModel::headerData(int, Qt::Orientation, int) const { return {}; }
bool ListaModel::addColumn(const Column&) { return true; }
void ListaModel::clearColumns() {}
void ListaModel::clearRows() {}
void ListaModel::setRows(QVector<Row>) {}
int ListaModel::findKey(const QString&) const { return -1; }
void ListaModel::updateRow(int, const QStringList&, int, bool) {}
void ListaModel::removeRowAt(int) {}
void ListaModel::rebuildIndex() {}

Lista::Lista(QObject* parent) : QObject(parent), m_model(new ListaModel(this)) {}
Lista::~Lista() = default;
void Lista::SetList(QTreeView* view) { m_view = view; }
void Lista::SetIList(const QList<QIcon>* images) { m_images = images; }
qv::db::RecordsetPtr Lista::Recordset()
{
    if (!m_rs)
        m_rs = std::make_shared<qv::db::Recordset>();
    return m_rs;
}
void Lista::SetRecordset(qv::db::RecordsetPtr rs) { m_rs = std::move(rs); }
QString Lista::GetField_Headers(int) { return {}; }
void Lista::Clear() {}
QString Lista::TransEmpty(const QVariant&) { return {}; }
void Lista::Refresh(int, const QString&, const QString&) {}
void Lista::Fill(qv::db::RecordsetPtr, bool) {}
void Lista::Fill_Headers() {}
bool Lista::AddHeader(const QString&, const QString&, int, int, const QString&) { return false; }
bool Lista::EditHeader(int, const QString&, const QString&, int, int, const QString&) { return false; }
void Lista::ClearHeaders() {}
bool Lista::AddCondition(const QString&, const QVariant&, int) { return false; }
void Lista::ClearConditions() {}
QString Lista::ConvertKey(const QString& key) { return key.left(key.size() - 1); }
QVariant Lista::Return_FieldValue(const QString&, const QString&) { return {}; }
QString Lista::SelectedKey() const { return {}; }
bool Lista::SelectKey(const QString&) { return false; }
double Lista::ColumnWidthTwips(int) const { return 0; }

} // namespace qv::finder
