#pragma once
/** @file frmProcessarQuotas ("Processar Quotas"): one month of an automatic quota type for every member the type
 *  selects. The run is the engine's (quotabatch.h); the window reads the controls, shows the outcome and offers
 *  the report. */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace qv::duesimports {

class frmProcessarQuotas : public QWidget {
    Q_OBJECT
public:
    explicit frmProcessarQuotas(QWidget* parent = nullptr);
    Q_INVOKABLE void Form_Load();
    /** "OK". */
    Q_INVOKABLE void Command2_Click();

private:
    QComboBox* FXTipo_ID = nullptr;
    QLineEdit* FXAno = nullptr;
    QLineEdit* FXMes = nullptr;
    QCheckBox* FXTransactions = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace qv::duesimports
