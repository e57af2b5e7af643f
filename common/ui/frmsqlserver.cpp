/*
 * Shows a small non-modal window that stays on top, tells the user the database server cannot be
 * reached and offers a retry. The constructor lays out fixed controls from measurements in twips
 * and starts with TryAgain false. A button click, the close box and Escape all lead to a hidden
 * window followed by hiddenByUser. WaitHidden() turns that into a blocking call: it runs a local
 * event loop until the window is gone, and TryAgain then holds the answer. Closing by the box or
 * Escape leaves TryAgain as it was.
 */
#include "frmsqlserver.h"
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

constexpr int kTwipsPerPixel = 15;

// Integer division drops any remainder, so measurements should be multiples of 15: 1005 by 1050
// twips becomes 67 by 70 pixels.
QRect twips(int left, int top, int width, int height)
{
    return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel);
}

/** The dialog's picture: a server with a warning mark, drawn at the size of Image1. */
QPixmap serverPicture(const QSize& size)
{
    QPixmap pm(size);
    // A new pixmap holds undefined pixels, so it must be cleared before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = size.width(), h = size.height();
    p.setPen(QPen(QColor(60, 60, 60), 1));
    for (int i = 0; i < 3; ++i) {
        // Slots start at 10, 36 and 62 % of the height and are 22 % high, which leaves gaps of 4
        // %.
        const QRectF slot(w * 0.1, h * (0.1 + i * 0.26), w * 0.6, h * 0.22);
        p.setBrush(QColor(200, 205, 215));
        p.drawRoundedRect(slot, 3, 3);
        p.setBrush(QColor(40, 160, 60));
        p.drawEllipse(QPointF(slot.right() - 8, slot.center().y()), 2.5, 2.5);
    }
    // Drawn after the slots because it overlaps their lower right part: they reach 70 % of the
    // width, the mark starts at 50 %.
    const QRectF mark(w * 0.5, h * 0.5, w * 0.48, h * 0.48);
    p.setBrush(QColor(230, 180, 20));
    p.drawEllipse(mark);
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(QPointF(mark.center().x(), mark.top() + mark.height() * 0.2),
               QPointF(mark.center().x(), mark.top() + mark.height() * 0.6));
    p.drawPoint(QPointF(mark.center().x(), mark.top() + mark.height() * 0.8));
    return pm;
}

} // namespace

frmSQLServer::frmSQLServer(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSQLServer"));
    setWindowTitle(QStringLiteral("Ligação ao Servidor de Dados (SQL)"));
    setFixedSize(6225 / kTwipsPerPixel, 2070 / kTwipsPerPixel);
    setModal(false);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twips(270, 270, 1005, 1050));

    Label1 = new QLabel(QStringLiteral("Problemas na ligação ao servidor de dados."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twips(1305, 225, 3885, 240));
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    Label1->setFont(bold);

    Label2[0] = new QLabel(QStringLiteral("Possivelmente o servidor SQL está desligado ou inacessível."), this);
    Label2[0]->setGeometry(twips(1305, 540, 4335, 240));
    Label2[1] = new QLabel(QStringLiteral("Certifique-se de que o respectivo servidor está ligado, e depois tente forçar "
                                          "a ligação carregando em 'Ligar ao servidor SQL'."),
                           this);
    Label2[1]->setGeometry(twips(1305, 810, 4335, 600));
    for (int i = 0; i < 2; ++i) {
        Label2[i]->setObjectName(QStringLiteral("Label2"));
        // Both labels share one object name, so this property is what tells them apart in a
        // lookup.
        Label2[i]->setProperty("Index", i);
        Label2[i]->setWordWrap(true);
    }

    Command1 = new QPushButton(QStringLiteral("&Ligar ao servidor SQL"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips(4185, 1530, 1950, 420));
    // Push buttons in a QDialog are auto-default; switching that off keeps Enter from starting a
    // retry by accident.
    Command1->setAutoDefault(false);
    Command2 = new QPushButton(QStringLiteral("&Sair"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twips(2610, 1530, 1545, 420));
    Command2->setAutoDefault(false);
    Command2->hide();

    connect(Command1, &QPushButton::clicked, this, &frmSQLServer::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmSQLServer::Command2_Click);

    // Form_Load
    Image1->setPixmap(serverPicture(Image1->size()));
    TryAgain = false;

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

frmSQLServer::~frmSQLServer() = default;

// The result depends on visibility at the time of the call, so two calls in a row hide and then
// destroy. deleteLater() waits for the event loop, which is why the click handlers can still emit
// their signal afterwards.
void frmSQLServer::Unload()
{
    if (isVisible())
        hide(); // an unload of the visible dialog only hides it
    else
        deleteLater();
}

void frmSQLServer::WaitHidden()
{
    // Becomes null if the dialog is destroyed while the loop runs, so the poll never touches a
    // dead object.
    QPointer<frmSQLServer> self(this);
    QEventLoop loop;
    QTimer poll;
    // The poll catches what sends no signal, such as a direct Unload() or destruction; it ends the
    // wait within about 50 ms.
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
        if (!self || !self->isVisible())
            loop.quit();
    });
    QObject::connect(this, &frmSQLServer::hiddenByUser, &loop, &QEventLoop::quit);
    poll.start();
    if (self && self->isVisible())
        loop.exec();
}

void frmSQLServer::closeEvent(QCloseEvent* e)
{
    // Closing the visible dialog (close box, system menu) only hides it.
    e->ignore();
    hide();
    Q_EMIT hiddenByUser();
}

// QDialog calls this for Escape. The base version is not called, so neither finished() nor
// rejected() is emitted.
void frmSQLServer::reject()
{
    hide();
    Q_EMIT hiddenByUser();
}

bool frmSQLServer::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        raise(); // stays above every other window on each activation
    return QDialog::event(e);
}

void frmSQLServer::Command1_Click()
{
    Command1->setEnabled(false);
    // Set before the window hides and the signal goes out, so whoever was waiting already finds
    // the new value.
    TryAgain = true;
    Unload();
    Q_EMIT hiddenByUser();
}

void frmSQLServer::Command2_Click()
{
    TryAgain = false;
    Unload();
    Q_EMIT hiddenByUser();
}
