/*
 * Registers two classes by name with qv::Components and implements them: a small popup for notices
 * and a plain window for one communication. ShowNotify stores the notice's code and owner, and a
 * click hands the code back to that owner through RetornoQVNotify. Registo takes an open recordset
 * inside a QVariant and shows the subject and time of its current row.
 */
#include "standins.h"
#include "components.h"
#include "qvvariant.h"
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::workbench {

void RegisterStandIns()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qv::Components::RegisterClass(NotifyPopupClass, [] { return new NotifyPopup; });
    qv::Components::RegisterClass(CommRecordClass, [] { return new CommRecord; });
}

NotifyPopup::NotifyPopup(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmNotify"));
    // Keeps the popup from taking the focus from the window the user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setStyleSheet(QStringLiteral("QFrame#frmNotify{background:#fdfbe8;border:1px solid #8a7d3c;}"
                                 "QLabel#Titulo{font-weight:bold;color:#3b3b3b;}QLabel#Texto{color:#204a87;}"));
    setCursor(Qt::PointingHandCursor);
    auto* lay = new QVBoxLayout(this);
    auto* t = new QLabel(this);
    // ShowNotify finds the labels by these object names and uses the result unchecked; the style
    // sheet selects by them too.
    t->setObjectName(QStringLiteral("Titulo"));
    auto* x = new QLabel(this);
    x->setObjectName(QStringLiteral("Texto"));
    x->setWordWrap(true);
    lay->addWidget(t);
    lay->addWidget(x);
    setFixedSize(300, 90);
}

void NotifyPopup::ShowNotify(int& Number, QString& Title, QString& Text, QObject* Owner, QString& Code, bool& Flag)
{
    Q_UNUSED(Number);
    Q_UNUSED(Flag);
    m_title = Title;
    m_text = Text;
    m_code = Code;
    m_owner = Owner;
    findChild<QLabel*>(QStringLiteral("Titulo"))->setText(Title);
    findChild<QLabel*>(QStringLiteral("Texto"))->setText(Text);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // Lower right corner of the work area, 12 pixels in: with right() at 1919 and a width of
        // 300, x is 1607.
        move(r.right() - width() - 12, r.bottom() - height() - 12);
    }
    show();
    // With this as context object, the timer is dropped if the popup is destroyed first.
    QTimer::singleShot(8000, this, &QWidget::close);
}

void NotifyPopup::Click()
{
    if (m_owner) {
        // The code travels as the second argument, after a fixed 0.
        QVariantList args{0, m_code};
        qv::CallByName(m_owner, QStringLiteral("RetornoQVNotify"), args); // errors ignored
    }
    close();
}

void NotifyPopup::mousePressEvent(QMouseEvent*)
{
    Click();
}

CommRecord::CommRecord(QObject* parent)
    : QObject(parent)
{
}

CommRecord::~CommRecord()
{
    delete m_window.data();
}

bool CommRecord::Login(QString& User, QString& Password)
{
    Q_UNUSED(Password);
    m_user = User;
    return true;
}

void CommRecord::Registo(QVariant& Rs, QVariant& Key, QString& Table, QString& LastSql, QObject* Caller)
{
    Q_UNUSED(Table);
    Q_UNUSED(LastSql);
    Q_UNUSED(Caller);
    m_key = Key.toString();
    // A QVariant holding another type yields a null pointer, and the row is then not read.
    const auto rs = Rs.value<qv::db::RecordsetPtr>();
    QString when;
    if (rs && !rs->EOF_()) {
        const QVariant a = rs->Value(QStringLiteral("assunto"));
        m_subject = qv::IsEmptyOrNull(a) ? QString() : a.toString();
        when = rs->Value(QStringLiteral("datahora")).toString();
    }
    // One window per record object: the previous one goes before the next is built.
    delete m_window.data();
    auto* w = new QLabel;
    w->setObjectName(QStringLiteral("frmComunicacao"));
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(QStringLiteral("Comunicação ") + m_key);
    w->setText(m_subject + QStringLiteral("\n") + when);
    w->setMargin(16);
    m_window = w;
    w->show();
}

} // namespace qv::workbench
