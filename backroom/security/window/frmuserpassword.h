#pragma once
/** @file frmUserPassword, "Alteração da Palavra-Chave": the old password, the new one and its
 *  confirmation for the login in FXLogin. "&Confirmar" needs two equal, non-empty new entries; the dialog
 *  then hides with Cancelar False. "&Cancelar" and the close box hide it with Cancelar True. It never
 *  closes itself while shown; its caller reads the boxes and deletes it. */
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

} // namespace qv::security
