#pragma once
/** @file frmRemover ("Remover Ficheiro"): asks whether to remove the link to a file only, or the file and
 *  the link. The caller sets Label1, shows it modally and reads Cancelar and Option2. */
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace qv::archive {

class FrmRemover : public QDialog {
    Q_OBJECT
public:
    explicit FrmRemover(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QPushButton* Command1 = nullptr; ///< "&OK"
    QPushButton* Command2 = nullptr; ///< "Cancelar"
    bool Cancelar = false;

    void reject() override;

private:
    void command1Click();
};

} // namespace qv::archive
