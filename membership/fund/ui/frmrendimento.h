#pragma once
/** @file The two record dialogs of the fund's histories: frmRendimento ("Rendimento": date, income, complement;
 *  after a save it calls Fill_Mutualidade on Main by name) and frmBeneficio ("Benefício": date, percentage,
 *  type, capital; after a save Main's Fill_Beneficios). Modeless; "&OK" checks, writes in one transaction and
 *  closes; a refusal leaves the dialog open with the user's entries. */
#include <QPointer>
#include <QWidget>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;

namespace qv::membership::fund {

class frmRendimento : public QWidget {
    Q_OBJECT
public:
    explicit frmRendimento(QWidget* parent = nullptr);
    QPointer<QObject> Main;
    qint32 Contacto_ID = 0;
    qint32 ID = 0;
    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command2_Click(); ///< "&OK"
    Q_INVOKABLE void Command1_Click(); ///< "&Cancelar"

private:
    QDateTimeEdit* m_data = nullptr;
    QLineEdit* m_rend1 = nullptr;
    QLineEdit* m_rend2 = nullptr;
};

class frmBeneficio : public QWidget {
    Q_OBJECT
public:
    explicit frmBeneficio(QWidget* parent = nullptr);
    QPointer<QObject> Main;
    qint32 Contacto_ID = 0;
    qint32 ID = 0;
    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click();

private:
    QDateTimeEdit* m_data = nullptr;
    QLineEdit* m_percent = nullptr;
    QComboBox* m_tipo = nullptr;
    QLineEdit* m_capital = nullptr;
};

} // namespace qv::membership::fund
