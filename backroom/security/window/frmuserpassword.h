#pragma once
/** @file frmUserPassword, "Alteração da Palavra-Chave": the old password, the new one and its
 *  confirmation for the login in FXLogin, each typed character shown as "*". "&Confirmar" needs the two new
 *  entries to agree exactly (two empty ones agree); the dialog then hides with Cancelar False. "&Cancelar" and
 *  the close box hide it with Cancelar True. It never closes itself while shown; its caller reads the boxes
 *  and deletes it. */
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv::security {

class FrmUserPassword : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Cancelar MEMBER Cancelar)
public:
    explicit FrmUserPassword(QWidget* parent = nullptr);

    bool Cancelar = false;
    QLabel* FXLogin = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void confirm();
};

/** Changes login's server password to the dialog's new entry (a non-empty old entry proved first) and tells
 *  the outcome, the reason of a refusal included (an empty new password is refused). When login is the
 *  signed-in user, the back office's sign-in password follows a change. */
void ChangeLoginPassword(const QString& login, const FrmUserPassword& dialog);

} // namespace qv::security
