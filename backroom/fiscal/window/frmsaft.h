#pragma once
/** @file frmSAFT, "Exportar ficheiro SAFT - PT": the SAF-T (PT) 1.01_01 file of this installation's
 *  warehouse for a period, written to the desktop folder. Opened modeless by "Exportar Ficheiro SAFT". */
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qv::fiscal {

class frmSAFT : public QWidget {
    Q_OBJECT
public:
    explicit frmSAFT(QWidget* parent = nullptr);

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command1_Click() { close(); }
    Q_INVOKABLE void Command2_Click();

private:
    QComboBox* m_version;
    QDateEdit *m_inicio, *m_fim;
    QLabel* m_progressLabel;
    QProgressBar* m_bar;
    QPushButton *m_ok, *m_cancel;
};

} // namespace qv::fiscal
