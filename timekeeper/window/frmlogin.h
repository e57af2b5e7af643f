#pragma once
/** @file frmLogin ("Login QV Counter"): the counter's login dialog. Its loading fills the remembered login
 *  when Remember is set. A close request while it is shown only hides it (the start-up then reads its
 *  fields); Enter in the password box hides it too, both counting as "OK". */
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace timekeeper {

class FrmLogin : public QWidget {
    Q_OBJECT
public:
    FrmLogin();

    /** True after "Cancelar", false after "OK". */
    bool Cancelar = false;

    /** Shows the dialog modally and returns when it is hidden (or gone). */
    void ShowAndWait();

    QLineEdit* FXUser = nullptr;
    QLineEdit* FXPassword = nullptr;
    QCheckBox* FXRecord = nullptr;
    QPushButton* Command1 = nullptr; ///< "OK"
    QPushButton* Command2 = nullptr; ///< "Cancelar"

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void formLoad();
};

} // namespace timekeeper
