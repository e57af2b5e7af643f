#pragma once
/** @file frmData ("Data"): the modal dialog in which the user confirms or picks a bank debit date. The
 *  caller sets MonthView1's selected date, calls Paint, runs it modally and reads the date and Cancelar. */
#include <QDialog>

class QCalendarWidget;
class QFrame;
class QLabel;
class QPushButton;

namespace qv::ledger {

class FrmData : public QDialog {
    Q_OBJECT
public:
    explicit FrmData(QWidget* parent = nullptr);

    /** True from loading until OK is pressed. */
    bool Cancelar = true;
    /** Writes the selected date into Label1 in the long date form. */
    Q_INVOKABLE void Paint();
    /** The long date form ("dddddd"): "sexta-feira, 14 de março de 2025". */
    static QString LongDate(const QDate& d);

    QLabel* Label1 = nullptr;
    QCalendarWidget* MonthView1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QFrame* Shape1 = nullptr;

protected:
    /** Makes the calendar's day names fit their columns. */
    void fitDayNames();
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
};

} // namespace qv::ledger
