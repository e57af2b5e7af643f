/*
 * Shows a handed record as a read-only table of field names and values, under the class names the
 * editors are asked for by. Registo or NovoRegisto gathers the rows, and showWindow builds the
 * window and puts a CloseWatch on it. Closing that window runs closed(), which tells the caller
 * and then schedules the viewer's own deletion. Caller and window are held by QPointer, so either
 * may be destroyed before the viewer.
 */
#include "standins.h"
#include "components.h"
#include "moddata.h"
#include "qvvariant.h"
#include "recordset.h"
#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv::ledger {

namespace {

/** Tells the viewer when its window closes. */
class CloseWatch : public QObject {
public:
    CloseWatch(QObject* parent, std::function<void()> onClose) : QObject(parent), m_onClose(std::move(onClose)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The callback is taken out and cleared before it runs, so a second close event cannot
        // notify the caller twice. The event is then passed on and the window closes as usual.
        if (e->type() == QEvent::Close && m_onClose) {
            auto f = std::move(m_onClose);
            m_onClose = nullptr;
            f();
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> m_onClose;
};

void registerOnce(const QString& name, const QString& caption, int flag)
{
    if (qv::Components::RegisteredFactory(name))
        return;
    qv::Components::RegisterClass(name, [caption, flag] { return new RecordViewer(caption, flag); });
}

} // namespace

void RegisterOutsideEditors()
{
    registerOnce(ClientReceiptClass, QStringLiteral("Recibo de Cliente"), 2004);
    registerOnce(SupplierReceiptClass, QStringLiteral("Recibo de Fornecedor"), 2006);
    registerOnce(CostReceiptClass, QStringLiteral("Recibo de Custos"), 2002);
    registerOnce(CostEditorClass, QStringLiteral("Custo"), 0);
    registerOnce(PatientPaymentsClass, QStringLiteral("Recibo de Tratamentos"), 0);
}

RecordViewer::RecordViewer(const QString& caption, int flag, QObject* parent)
    : QObject(parent), m_caption(caption), m_flag(flag)
{
}

RecordViewer::~RecordViewer()
{
    delete m_window.data();
}

bool RecordViewer::Login(const QString& User, const QString& Password)
{
    Q_UNUSED(Password);
    m_user = User;
    return true;
}

void RecordViewer::Registo(QVariant& Rs, const QVariant& Key, const QVariant& Table, const QVariant& Filter,
                           QObject* Caller)
{
    Q_UNUSED(Table);
    Q_UNUSED(Filter);
    m_key = Key.toString();
    m_caller = Caller;
    QStringList names, values;
    // A variant without a recordset, or a recordset at its end, leaves both lists empty and gives
    // a table with no rows.
    const auto rs = Rs.value<qv::db::RecordsetPtr>();
    if (rs && !rs->EOF_()) {
        for (int i = 0; i < rs->FieldCount(); ++i) {
            names << rs->FieldName(i);
            const QVariant v = rs->Value(i);
            values << (qv::IsEmptyOrNull(v) ? QString() : modData::ValueText(v));
        }
    }
    showWindow(names, values);
}

void RecordViewer::NovoRegisto(const QVariant& Table, const QVariant& Key, const QVariant& Contacto, QObject* Caller)
{
    Q_UNUSED(Key);
    Q_UNUSED(Contacto);
    m_caller = Caller;
    showWindow({QStringLiteral("Tabela")}, {Table.toString()});
}

void RecordViewer::showWindow(const QStringList& names, const QStringList& values)
{
    // Plain deletion sends no close event, so replacing a window does not run closed(), which
    // would notify the caller and end this viewer.
    delete m_window.data();
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("frmRegisto"));
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(m_caption + (m_key.isEmpty() ? QString() : QStringLiteral(" ") + m_key));
    auto* table = new QTableWidget(int(names.size()), 2, w);
    table->setObjectName(QStringLiteral("Campos"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers); // read only: the record belongs to its editor
    table->setHorizontalHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Valor")});
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    for (int i = 0; i < names.size(); ++i) {
        table->setItem(i, 0, new QTableWidgetItem(names.at(i)));
        table->setItem(i, 1, new QTableWidgetItem(values.value(i)));
    }
    auto* lay = new QVBoxLayout(w);
    lay->addWidget(table);
    w->resize(420, 360);
    w->installEventFilter(new CloseWatch(w, [this] { closed(); }));
    m_window = w;
    w->show();
}

void RecordViewer::closed()
{
    // A flag other than 0 is reported even with an empty key; flag 0 is reported only with a key.
    // Key "15" in the client receipt viewer gives RemoteKey("15", 2004), while a cost viewer that
    // only had NovoRegisto calls nothing.
    if (m_caller && m_flag != 0) {
        QVariantList args{m_key, m_flag};
        qv::CallByName(m_caller, QStringLiteral("RemoteKey"), args); // the caller's errors are its own
    } else if (m_caller && !m_key.isEmpty()) {
        QVariantList args{m_key, 0};
        qv::CallByName(m_caller, QStringLiteral("RemoteKey"), args);
    }
    // Deferred because this runs inside the window's close event: deleting at once would destroy
    // the window and its filter while both are still in use.
    deleteLater();
}

} // namespace qv::ledger
