#include "frmdata.h"
#include "vbruntime.h"
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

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
    connect(MonthView1, &QCalendarWidget::clicked, this, &FrmData::Paint);
    connect(MonthView1, &QCalendarWidget::selectionChanged, this, &FrmData::Paint);
    connect(Command1, &QPushButton::clicked, this, [this] {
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

QString FrmData::LongDate(const QDate& d)
{
    static const char* const days[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                       "sexta-feira", "sábado", "domingo"};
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

void FrmData::reject()
{
    // Escape and the close box do not end it either.
}

} // namespace qv::ledger
