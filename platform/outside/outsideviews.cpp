/*
 * Shows two small windows on behalf of callers that are reached by name: a corner notice and a
 * read-only table of one record. Each keeps its caller as a weak pointer, so a caller destroyed in
 * the meantime is skipped. The notice calls back when it is clicked. The record viewer takes both
 * opening calls through open(), which copies the row into text lists, builds the window and
 * installs a close filter; that filter leads to closed(), which picks the callback from the ids
 * and flag stored earlier. Those ids must therefore be set before open() runs.
 */
#include "outsideviews.h"
#include "components.h"
#include "outside.h"
#include "prompter.h"
#include "qvvariant.h"
#include "recordset.h"
#include "vbruntime.h"
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace qv::outside {

namespace {

/** Tells the viewer when its window closes. */
class CloseWatch : public QObject {
public:
    // The filter is made a child of the window it watches, so it goes when that window goes.
    CloseWatch(QObject* parent, std::function<void()> onClose) : QObject(parent), m_onClose(std::move(onClose)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The callback is moved out and cleared before it runs, so a second Close event on the
        // same window cannot report twice.
        if (e->type() == QEvent::Close && m_onClose) {
            auto f = std::move(m_onClose);
            m_onClose = nullptr;
            f();
        }
        // The base filter returns false, so the window still receives the event and closes
        // normally.
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> m_onClose;
};

QString shown(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return QString();
    // A time of exactly midnight counts as a pure date: 5 March 2024 00:00 gives "05-03-2024",
    // while 14:30 on that day gives "05-03-2024 14:30:00".
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("dd-MM-yyyy") : QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    }
    return qv::Format(v);
}

} // namespace

// ------------------------------------------------------------------ the notification popup

NotifyPopup::NotifyPopup(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmNotify"));
    // Keeps the keyboard focus in the window the user is working in when the notice appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setStyleSheet(QStringLiteral("QFrame#frmNotify{background:#fdfbe8;border:1px solid #8a7d3c;}"
                                 "QLabel#Titulo{font-weight:bold;color:#3b3b3b;}QLabel#Texto{color:#204a87;}"));
    setCursor(Qt::PointingHandCursor);
    auto* lay = new QVBoxLayout(this);
    auto* t = new QLabel(this);
    t->setObjectName(QStringLiteral("Titulo"));
    auto* x = new QLabel(this);
    x->setObjectName(QStringLiteral("Texto"));
    x->setWordWrap(true);
    lay->addWidget(t);
    lay->addWidget(x);
    // The fixed size is what lets ShowNotify work out the corner position from width() and
    // height() before the popup is shown.
    setFixedSize(300, 90);
}

void NotifyPopup::ShowNotify(const QVariant& Number, const QVariant& Title, const QVariant& Text, const QVariant& Owner,
                             const QVariant& Code, const QVariant& Flag)
{
    Q_UNUSED(Number);
    Q_UNUSED(Flag);
    m_title = Title.toString();
    m_text = Text.toString();
    m_code = Code.toString();
    m_owner = Owner.value<QObject*>();
    findChild<QLabel*>(QStringLiteral("Titulo"))->setText(m_title);
    findChild<QLabel*>(QStringLiteral("Texto"))->setText(m_text);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // QRect::right() is left + width - 1. With an available area of 1920 x 1040 at the origin,
        // x is 1919 - 300 - 12 = 1607 and y is 1039 - 90 - 12 = 937.
        move(r.right() - width() - 12, r.bottom() - height() - 12);
    }
    show();
    // The popup is the timer's context, so nothing fires if it is destroyed first. Closing only
    // hides it, as WA_DeleteOnClose is not set.
    QTimer::singleShot(8000, this, &QWidget::close);
}

void NotifyPopup::Show(const QVariant& Number, const QVariant& Title, const QVariant& Text, const QVariant& Owner,
                       const QVariant& Code, const QVariant& Flag)
{
    ShowNotify(Number, Title, Text, Owner, Code, Flag);
}

void NotifyPopup::Click()
{
    if (m_owner) {
        QVariantList args{0, m_code};
        qv::CallByName(m_owner, QStringLiteral("RetornoQVNotify"), args); // errors ignored
    }
    close();
}

void NotifyPopup::mousePressEvent(QMouseEvent*)
{
    Click();
}

// ------------------------------------------------------------------ read-only record views

RecordViewer::RecordViewer(const QString& caption, int flag, const QString& name, bool ownsItself, QObject* parent)
    : QObject(parent), m_caption(caption), m_name(name), m_flag(flag), m_ownsItself(ownsItself)
{
}

RecordViewer::~RecordViewer()
{
    // The window has no parent, so it is deleted here; the weak pointer is already null if the
    // window deleted itself on closing.
    delete m_window.data();
}

bool RecordViewer::Login(const QVariant& User, const QVariant& Password)
{
    Q_UNUSED(User);
    Q_UNUSED(Password);
    return true;
}

void RecordViewer::Registo(const QVariant& Rs, const QVariant& Key, const QVariant& Table, const QVariant& Where,
                           const QVariant& Caller)
{
    Q_UNUSED(Table);
    Q_UNUSED(Where);
    // Zeroes the ids of an earlier ObjectOpen on this viewer; a leftover index would send closed()
    // to RemoteActivate instead of RemoteKey.
    m_index = m_instance = m_listId = 0;
    open(Rs, Key, Caller);
}

void RecordViewer::ObjectOpen(const QVariant& Rs, const QVariant& Key, const QVariant& Table, const QVariant& Where,
                              const QVariant& Caller, const QVariant& Index, const QVariant& Instance, const QVariant& ListId)
{
    Q_UNUSED(Table);
    Q_UNUSED(Where);
    m_index = Index.toInt();
    m_instance = Instance.toInt();
    m_listId = ListId.toInt();
    open(Rs, Key, Caller);
}

void RecordViewer::NovoRegisto(const QVariant& Table, const QVariant& Key, const QVariant& Contact, const QVariant& Caller)
{
    AbsentComponent(m_name).NovoRegisto(Table, Key, Contact, Caller);
}

void RecordViewer::ObjectNew(const QVariant& Table, const QVariant& Key, const QVariant& Contact, const QVariant& Caller,
                             const QVariant& Index, const QVariant& Instance, const QVariant& ListId)
{
    AbsentComponent(m_name).ObjectNew(Table, Key, Contact, Caller, Index, Instance, ListId);
}

QString RecordViewer::value(const QString& field) const
{
    // m_fields and m_values run in parallel, so one index serves both. The match is
    // case-sensitive, and the first of two equal names wins.
    const qsizetype i = m_fields.indexOf(field);
    return i < 0 ? QString() : m_values.at(i);
}

void RecordViewer::open(const QVariant& rs, const QVariant& key, const QVariant& caller)
{
    m_key = key.toString();
    m_caller = caller.value<QObject*>();
    m_fields.clear();
    m_values.clear();
    const auto records = rs.value<qv::db::RecordsetPtr>();
    // Only the current row is read and the record set is not moved. With no record set, or at its
    // end, both lists stay empty and the table has no rows.
    if (records && !records->EOF_()) {
        for (int i = 0; i < records->FieldCount(); ++i) {
            m_fields << records->FieldName(i);
            m_values << shown(records->Value(i));
        }
    }
    delete m_window.data();
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("frmRegisto"));
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(m_caption + (m_key.isEmpty() ? QString() : QStringLiteral(" ") + m_key));
    auto* table = new QTableWidget(int(m_fields.size()), 2, w);
    table->setObjectName(QStringLiteral("Campos"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers); // read only: the record belongs to its editor
    table->setHorizontalHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Valor")});
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    for (int i = 0; i < m_fields.size(); ++i) {
        table->setItem(i, 0, new QTableWidgetItem(m_fields.at(i)));
        table->setItem(i, 1, new QTableWidgetItem(m_values.at(i)));
    }
    auto* lay = new QVBoxLayout(w);
    lay->addWidget(table);
    w->resize(420, 360);
    // The lambda holds a bare this. That holds up because the destructor deletes the window, and
    // the filter with it, before the viewer is gone.
    w->installEventFilter(new CloseWatch(w, [this] { closed(); }));
    m_window = w;
    w->show();
}

void RecordViewer::closed()
{
    // A non-zero index decides for RemoteActivate, whatever the flag is. With index 0, a flag or a
    // non-empty key is enough for RemoteKey; flag 0 with an empty key calls nothing.
    if (m_caller && m_index != 0) {
        QVariantList args{m_key, m_index, m_instance, m_listId};
        qv::CallByName(m_caller, QStringLiteral("RemoteActivate"), args); // the caller's errors are its own
    } else if (m_caller && (m_flag != 0 || !m_key.isEmpty())) {
        QVariantList args{m_key, m_flag};
        qv::CallByName(m_caller, QStringLiteral("RemoteKey"), args);
    }
    // Deletion is deferred because this runs inside the window's own close event, and the
    // destructor deletes that window.
    if (m_ownsItself)
        deleteLater();
}

} // namespace qv::outside
