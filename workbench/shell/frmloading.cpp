/*
 * Shows a frameless loading window while the main window is prepared behind it. The constructor
 * builds the controls, picks the picture and starts a one-second timer, so the window can be
 * painted before the heavy work begins. The timer's single tick creates FrmMain, reads the
 * start-up items from the shared connection and passes each non-null class to FrmMain::LoadClass,
 * moving the progress bar one step per row. When the rows are done, the main window is shown and
 * this one closes and deletes itself.
 */
#include "frmloading.h"
#include "menustore.h"
#include "artwork.h"
#include "connection.h"
#include "frmmain.h"
#include "modsession.h"
#include "qvvariant.h"
#include "roundedoutline.h"
#include "vbruntime.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLibrary>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <dlfcn.h>

namespace qv::workbench {

namespace {

// The folder of the library this code lives in (the plugin, or the test program).
QString libraryFolder()
{
    // dladdr finds the loaded module that contains this function's own address, so a plugin gets
    // its own folder and not that of the host program. The application folder is used only when
    // the lookup fails.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

} // namespace

FrmLoading::FrmLoading(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool)
{
    setObjectName(QStringLiteral("frmLoading"));
    setWindowTitle(QStringLiteral("Loading"));
    setAttribute(Qt::WA_DeleteOnClose);
    const int w = qv::TwipsToPixels(9000), h = qv::TwipsToPixels(4305);
    resize(w, h);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - QPoint(w / 2, h / 2));
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setGeometry(0, 0, w, h);
    m_image->setScaledContents(true);
    auto* label = new QLabel(QStringLiteral("Carregando os seus dados . . ."), this);
    label->setObjectName(QStringLiteral("Label3"));
    label->setGeometry(qv::TwipsToPixels(3765), qv::TwipsToPixels(3450), qv::TwipsToPixels(3495), qv::TwipsToPixels(240));
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(QStringLiteral("color: palette(window);"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(false);
    m_progress->setGeometry(qv::TwipsToPixels(3765), qv::TwipsToPixels(3750), qv::TwipsToPixels(4890), qv::TwipsToPixels(210));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &FrmLoading::Timer1_Timer);

    // The shipped picture when there is one; our own drawing otherwise.
    const QString file = libraryFolder() + QStringLiteral("/frmLoading.bmp");
    QPixmap pm;
    // A file that exists but cannot be decoded also ends in the drawn picture, so the label gets a
    // picture either way.
    if (!QFile::exists(file) || !pm.load(file))
        pm = DrawPicture(QStringLiteral("frmLoading"), QSize(w, h));
    m_image->setPixmap(pm);
    QCoreApplication::processEvents();
    setMask(qv::RoundedOutline(w, h));
    m_timer->start();
}

void FrmLoading::Timer1_Timer()
{
    // Must come first: processEvents in the loop below would otherwise let the timer fire again
    // and start a second load inside this one.
    m_timer->stop();
    m_timer->setInterval(0);
    auto* main = new FrmMain;
    m_progress->setMaximum(2);
    auto& c = modSession::SqlServer();
    auto rs = MenuStore::OpenStartupItems(c);
    if (!rs) {
        modSession::ReportError(QStringLiteral("frmLoading"), QStringLiteral("Timer1_Timer"), 1, c.LastErrorText());
        return;
    }
    if (!rs->EOF_()) {
        const int count = rs->RecordCount();
        rs->MoveFirst();
        m_progress->setMaximum(count);
        m_progress->setValue(0);
        // One step per row, counted even when the class is null, so the bar reaches RecordCount at
        // the last row. repaint and processEvents keep the window drawn while this loop holds the
        // thread.
        while (!rs->EOF_()) {
            m_progress->setValue(m_progress->value() + 1);
            const QVariant cls = rs->Value(QStringLiteral("class"));
            if (!qv::IsEmptyOrNull(cls))
                main->LoadClass(cls.toString(), false);
            repaint();
            QCoreApplication::processEvents();
            rs->MoveNext();
        }
    }
    rs->Close();
    // With no rows the maximum is still the 2 set above, so the bar also ends full in that case.
    m_progress->setValue(m_progress->maximum());
    main->show();
    close();
}

} // namespace qv::workbench
