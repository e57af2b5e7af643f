#pragma once
/** @file frmMainData ("Data"): asks for one date. The caller sets Label1 (what is dated), the caption, Label2 and
 *  DTPicker1, shows it modal (exec) and reads DTPicker1 afterwards. "&OK" or the close box only hides it while it
 *  is shown (there is no cancel: the date shown is taken); a close while hidden really closes it. */
#include <QDialog>

class QDateTimeEdit;
class QLabel;

namespace qv::membership::dues {

class frmMainData : public QDialog {
    Q_OBJECT
public:
    explicit frmMainData(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QDateTimeEdit* DTPicker1 = nullptr;
    Q_INVOKABLE void Command1_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
};

/** The member window's call: a modal date prompt owned by owner; the date taken. */
QDate AskDateDialog(QWidget* owner, const QString& label, const QString& caption, const QString& prompt, const QDate& start);

} // namespace qv::membership::dues
