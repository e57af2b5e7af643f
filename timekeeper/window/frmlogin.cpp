// frmLogin: the counter's login dialog.
#include "frmlogin.h"
#include "modcode.h"
#include "modencriptserial.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace timekeeper {

namespace {

// Builds the login dialog in code, prefills it from the stored login and holds its caller until
// the user is done. The constructor lays out the fields and ends in formLoad; ShowAndWait then
// shows the window and waits for it to be hidden. OK, Cancelar, the window's close button and
// Enter in the password box all hide the dialog rather than delete it, so the caller can read the
// Cancelar flag and the fields afterwards. Labels made by this helper belong to the parent passed
// in, which deletes them.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& r)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    return l;
}

} // namespace

FrmLogin::FrmLogin() : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login QV Counter"));
    setFixedSize(qv::TwipsToPixels(7440), qv::TwipsToPixels(4500));
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* band = label(this, "Image1", QString(), QRect(0, 0, width(), 56));
    band->setStyleSheet(QStringLiteral("background: rgb(32, 64, 128);"));
    QFont bold = font();
    bold.setBold(true);
    auto* title = label(this, "Label3", QStringLiteral("Contador Automatico de Tarefas"), QRect(16, 10, 400, 18));
    title->setFont(bold);
    auto* sub = label(this, "Label4", QStringLiteral("LOGIN - Autenticação"), QRect(16, 30, 400, 18));
    for (QLabel* l : {title, sub})
        l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    label(this, "Label1", QStringLiteral("Nome utilizador:"), QRect(24, 84, 120, 20));
    FXUser = new QLineEdit(this);
    FXUser->setObjectName(QStringLiteral("FXUser"));
    FXUser->setGeometry(150, 82, 300, 24);
    label(this, "Label2", QStringLiteral("Palavra-passe:"), QRect(24, 120, 120, 20));
    FXPassword = new QLineEdit(this);
    FXPassword->setObjectName(QStringLiteral("FXPassword"));
    FXPassword->setEchoMode(QLineEdit::Password);
    FXPassword->setGeometry(150, 118, 300, 24);
    // Routes the key presses of this box through eventFilter, which looks for Enter.
    FXPassword->installEventFilter(this);
    FXRecord = new QCheckBox(QStringLiteral("Recordar a palavra-passe"), this);
    FXRecord->setObjectName(QStringLiteral("FXRecord"));
    FXRecord->setGeometry(150, 152, 300, 22);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(width() - 200, height() - 44, 88, 28);
    Command2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(width() - 104, height() - 44, 88, 28);
    connect(Command1, &QPushButton::clicked, this, [this] {
        // The flag is set before close(), because hiding ends the caller's wait and the flag is
        // read next.
        Cancelar = false;
        close();
    });
    connect(Command2, &QPushButton::clicked, this, [this] {
        Cancelar = true;
        close();
    });
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    // Runs last, because it writes into the fields created above.
    formLoad();
}

void FrmLogin::formLoad()
{
    const QVariant remember = ObterValorString(kUserKey, QStringLiteral("Remember"));
    // A missing value and "0" both mean no remembered login: the fields stay empty and FXRecord
    // unticked.
    if (qv::IsNull(remember) || remember.toString() == QLatin1String("0"))
        return;
    const QVariant user = ObterValorString(kUserKey, QStringLiteral("Username"));
    if (!qv::IsNull(user))
        FXUser->setText(user.toString());
    const QVariant password = ObterValorString(kUserKey, QStringLiteral("Password"));
    if (!qv::IsNull(password))
        FXPassword->setText(modEncriptSerial::DencriptSerial(password.toString()));
    FXRecord->setChecked(true);
}

void FrmLogin::ShowAndWait()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    // Turns null if the dialog is deleted during the wait, so the check below does not touch a
    // dead object.
    QPointer<FrmLogin> self(this);
    QEventLoop loop;
    QTimer tick;
    // Polling every 20 ms lets one test cover each way the dialog can be hidden, and its deletion
    // too.
    tick.setInterval(20);
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!self || !self->isVisible())
            loop.quit();
    });
    tick.start();
    loop.exec();
}

void FrmLogin::closeEvent(QCloseEvent* e)
{
    // Shown: only hidden, so that the start-up can still read the fields.
    if (isVisible()) {
        hide();
        e->ignore();
        return;
    }
    // A window already hidden accepts the close; with WA_DeleteOnClose off, the object still
    // survives it.
    e->accept();
}

bool FrmLogin::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == FXPassword && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Cancelar is left as it stands, false unless its button was pressed. Returning true
            // consumes the key, so the box does not handle it as well.
            hide();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace timekeeper
