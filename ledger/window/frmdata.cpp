/*
 * Shows a month calendar in a modal dialog and keeps a written-out form of the chosen date above
 * it. Both calendar signals lead to Paint, which takes the selected date and has LongDate turn it
 * into text. The answer leaves in two forms, the Cancelar flag and the dialog result, and the OK
 * handler is what clears the flag. closeEvent and reject turn away the other ways of ending the
 * dialog while it is on screen.
 */
#include "frmdata.h"
#include "vbruntime.h"
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace qv::ledger {

FrmData::FrmData(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmData"));
    setWindowTitle(QStringLiteral("Data"));
    setFixedSize(300, 290);
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setGeometry(8, 8, 284, 30);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(12, 12, 276, 22);
    Label1->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setBold(true);
    Label1->setFont(f);
    MonthView1 = new QCalendarWidget(this);
    MonthView1->setObjectName(QStringLiteral("MonthView1"));
    MonthView1->setGeometry(8, 44, 284, 200);
    MonthView1->setDateRange(QDate(1753, 1, 1), QDate(9999, 12, 31));
    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(110, 254, 86, 26);
    Command2 = new QPushButton(QStringLiteral("&Cancelar"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(204, 254, 86, 26);
    // Has to come after all five widgets exist, because it widens or shifts each of them.
    fitDayNames();
    connect(MonthView1, &QCalendarWidget::clicked, this, &FrmData::Paint);
    connect(MonthView1, &QCalendarWidget::selectionChanged, this, &FrmData::Paint);
    connect(Command1, &QPushButton::clicked, this, [this] {
        // The flag is cleared before the dialog ends, so the caller finds it false as soon as the
        // modal call returns. Hiding first keeps closeEvent's refusal, which applies to a visible
        // dialog, away from this exit.
        Cancelar = false;
        hide();
        done(QDialog::Accepted);
    });
    connect(Command2, &QPushButton::clicked, this, [this] {
        hide();
        done(QDialog::Rejected);
    });
    Cancelar = true;
    Paint();
}

void FrmData::fitDayNames()
{
    // The day names are whole words here ("segunda", "sábado"): the calendar drops the week numbers and
    // widens, with the dialog, until the seven columns hold the widest name.
    MonthView1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The inner table is found by the object name Qt gives it, which is not public API. If it is
    // not found, the method returns and the design width stays.
    auto* days = MonthView1->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    if (!days || !days->model())
        return;
    int need = 0;
    for (int c = 0; c < days->model()->columnCount(); ++c) {
        const QModelIndex i = days->model()->index(0, c);
        QStyleOptionViewItem option;
        option.initFrom(days);
        option.widget = days;
        option.font = days->font();
        need = qMax(need, days->itemDelegateForIndex(i)->sizeHint(option, i).width());
    }
    const int columns = days->model()->columnCount();
    // With a widest name of 60 pixels and a frame of 1, 7 * 60 + 2 + 7 = 429 exceeds the design
    // width of 284, so everything grows by 145. qMax means the calendar is never narrowed.
    const int width = qMax(MonthView1->width(), columns * need + 2 * days->frameWidth() + columns);
    if (width == MonthView1->width())
        return;
    const int grow = width - MonthView1->width();
    setFixedSize(this->width() + grow, height());
    MonthView1->resize(width, MonthView1->height());
    Shape1->resize(Shape1->width() + grow, Shape1->height());
    Label1->resize(Label1->width() + grow, Label1->height());
    Command1->move(Command1->x() + grow, Command1->y());
    Command2->move(Command2->x() + grow, Command2->y());
}

QString FrmData::LongDate(const QDate& d)
{
    // Starts at Monday because dayOfWeek runs from 1 to 7: 14 March 2025 is a Friday, day 5, index
    // 4, "sexta-feira".
    static const char* const days[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                       "sexta-feira", "sábado", "domingo"};
    // An invalid date has day of week 0, which would index before the array.
    if (!d.isValid())
        return QString();
    return QString::fromUtf8(days[d.dayOfWeek() - 1]) + QStringLiteral(", ") + QString::number(d.day())
        + QStringLiteral(" de ") + qv::Format(QDateTime(d, QTime(0, 0)), QStringLiteral("mmmm")) + QStringLiteral(" de ")
        + QString::number(d.year());
}

void FrmData::Paint()
{
    Label1->setText(LongDate(MonthView1->selectedDate()));
    if (isVisible())
        repaint();
}

void FrmData::closeEvent(QCloseEvent* e)
{
    // While shown, only the two buttons end the dialog.
    if (isVisible())
        e->ignore();
}

// The base version would call done with Rejected. The buttons call done themselves, so the empty
// body does not affect them.
void FrmData::reject()
{
    // Escape and the close box do not end it either.
}

} // namespace qv::ledger
