#include "desktoplist.h"
#include "lista.h"
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>

namespace qv::workbench {

struct DesktopList::Private {};

DesktopList::DesktopList(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>()), m_rsList(std::make_shared<qv::db::Recordset>()),
      m_tlista(std::make_unique<Lista>())
{
    buildControls();
}
DesktopList::~DesktopList() = default;
void DesktopList::buildControls()
{
    m_listView = new QTreeView(this);
    m_listView->setObjectName(QStringLiteral("ListView1"));
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("FXFind"));
    m_dataInicio = new QLineEdit(this);
    m_dataInicio->setObjectName(QStringLiteral("FXData_Inicio"));
    m_dataFim = new QLineEdit(this);
    m_dataFim->setObjectName(QStringLiteral("FXData_Fim"));
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("FXCounter"));
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("FXCurrent_Label_Selected"));
}
void DesktopList::SetConnection(qv::db::Connection* connection) { m_conn = connection; }
void DesktopList::SetUser(const QString& cuser) { m_user = cuser; }
void DesktopList::SetCallbacks(const ListCallbacks&) {}
void DesktopList::SetCommands(const ListCommands&) {}
ListCommands DesktopList::commands() const { return {}; }
void DesktopList::SetOwnLayout(bool) {}
void DesktopList::SetMediaFolder(const QString&) {}
void DesktopList::FillList(long, bool, const QString&, const QString&, const QString&, long) {}
void DesktopList::RecordChanged(long) {}
void DesktopList::FindEvent() {}
void DesktopList::mnEditarLayout_Click() {}
void DesktopList::mnRepor_Click() {}
void DesktopList::ClearListArea() {}
void DesktopList::ArmFind() {}
void DesktopList::Unload() {}
int DesktopList::RowCount() const { return 0; }
bool DesktopList::HasRow(long) const { return false; }
QString DesktopList::SelectedKey() const { return {}; }
bool DesktopList::SelectKey(const QString&) { return false; }
QString DesktopList::CellText(int, int) const { return {}; }
QLabel* DesktopList::DSUM_Label(int) const { return nullptr; }
bool DesktopList::eventFilter(QObject* watched, QEvent* event) { return QWidget::eventFilter(watched, event); }

} // namespace qv::workbench
