// The shared wizard frame.
#include "wizardframe.h"
#include "focusmark.h"
#include "windowplace.h"
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace launcher {

namespace {
// The heights depend on each other: header 70, a gap of 10 and a page of 270 end at 350, and the
// buttons start at 400 - 40 = 360. A taller page would run under them.
constexpr int kWidth = 520;
constexpr int kHeight = 400;
constexpr int kHeader = 70;
constexpr int kPageHeight = 270;
} // namespace

WizardFrame::WizardFrame(const QString& caption, const QString& subtitle, int pageCount, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    setFixedSize(kWidth, kHeight);
    setModal(false);

    auto* band = new QFrame(this);
    band->setGeometry(0, 0, kWidth, kHeader);
    band->setStyleSheet(QStringLiteral("background:white;"));
    auto* welcome = new QLabel(QStringLiteral("Bemvindo!"), band);
    QFont f = welcome->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    welcome->setFont(f);
    welcome->setGeometry(15, 8, 300, 28);
    auto* sub = new QLabel(subtitle, band);
    sub->setStyleSheet(QStringLiteral("color:gray;"));
    sub->setGeometry(30, 38, 360, 20);
    auto* picture = new QLabel(QStringLiteral("QV"), band);
    picture->setAlignment(Qt::AlignCenter);
    picture->setStyleSheet(QStringLiteral("background:#1f4e79; color:white; font-weight:bold; font-size:18pt;"));
    picture->setGeometry(kWidth - 70, 8, 54, 54);

    // The pages lie on top of each other, so visibility alone decides which one is seen. Object
    // names count from 1, the list from 0.
    for (int i = 1; i <= pageCount; ++i) {
        auto* page = new QFrame(this);
        page->setObjectName(QStringLiteral("Frame_Passo%1").arg(i));
        page->setGeometry(10, kHeader + 10, kWidth - 20, kPageHeight);
        page->setVisible(i == 1);
        m_pages << page;
    }

    Command3 = new QPushButton(QStringLiteral("< Anterior"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setGeometry(kWidth - 330, kHeight - 40, 100, 28);
    Command3->setEnabled(false);
    Command1 = new QPushButton(QStringLiteral("Seguinte >"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(kWidth - 225, kHeight - 40, 100, 28);
    Command2 = new QPushButton(QStringLiteral("Finalizar"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(kWidth - 115, kHeight - 40, 100, 28);
    Command2->setEnabled(false);
    // A focused button answers Enter itself; elsewhere Enter goes to the forward button in use.
    // The default button's look is that of a focused one: a mark shows which of them has the focus.
    for (QPushButton* b : {Command1, Command2, Command3}) {
        // The filter goes on only after all three buttons exist, because updateDefault reads
        // Command1 and Command2 as soon as an enabled state changes.
        b->setAutoDefault(true);
        b->installEventFilter(this);
        qv::MarkFocus(b);
    }
    // The buttons got their first enabled states before the filter was there, so the first default
    // is set by hand: Command1.
    updateDefault();

    // Puts the dialog's middle on the screen's: a free area of 1920 x 1040 at (0, 0) gives (959,
    // 519) - (259, 199) = (700, 320).
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

bool WizardFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Whoever enables or disables a button need not care about the default; it follows from here.
    // The event itself still goes on to the button.
    if (event->type() == QEvent::EnabledChange)
        updateDefault();
    return QDialog::eventFilter(watched, event);
}

void WizardFrame::showEvent(QShowEvent* event)
{
    qv::ui::KeepOutOfTaskbar(this); // before the window is mapped
    QDialog::showEvent(event);
}

void WizardFrame::updateDefault()
{
    // "Finalizar" once it can be used (the last page), else "Seguinte >" while it can.
    QPushButton* forward = Command2->isEnabled() ? Command2 : Command1->isEnabled() ? Command1 : nullptr;
    // With neither button enabled forward is null and both lose the default. Command3 is never a
    // candidate.
    Command1->setDefault(forward == Command1);
    Command2->setDefault(forward == Command2);
}

int WizardFrame::CurrentPage() const
{
    // isVisibleTo ignores whether the dialog itself is shown, so the answer is right before the
    // first show too. 0 means that no page is visible.
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages.at(i)->isVisibleTo(this))
            return i + 1;
    }
    return 0;
}

void WizardFrame::ShowPage(int page)
{
    // A number outside 1..pageCount hides every page. Button states are left to the caller.
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages.at(i)->setVisible(i + 1 == page);
}

QLabel* WizardFrame::AddText(int page, const QString& text, int y, int height, const char* name)
{
    // The page owns the label. Page does no range check, so page must be 1..pageCount. Add labels
    // before the page is on screen: Qt does not show a child added later by itself.
    auto* l = new QLabel(text, Page(page));
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    l->setGeometry(10, y, kWidth - 50, height);
    return l;
}

QLabel* WizardFrame::AddHeading(int page, const QString& text)
{
    // Takes the top 22 pixels of the page; other texts need a y of 22 or more to stay clear of it.
    QLabel* l = AddText(page, text, 0, 22);
    QFont f = l->font();
    f.setBold(true);
    f.setUnderline(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color:#1f4e79;"));
    return l;
}

} // namespace launcher
