#pragma once
/** @file frmMutualidade ("Mutualidade"): one member's subscription to the mutual fund, with the income and
 *  benefit histories. Ticking the box (a user's click) brings back the number the member held before or draws
 *  the next one and writes it at once; unticking keeps the shown number in mutualidade_no_ant. "&OK" writes the
 *  subscription; each write asks the member's change right first. The number follows in the member window's
 *  FXNo_Diverso1 (Main, held in a QPointer: a closed member window is skipped). */
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QToolBar;
class QTreeWidget;

namespace qv::membership::fund {

class frmMutualidade : public QWidget {
    Q_OBJECT
public:
    explicit frmMutualidade(QWidget* parent = nullptr);
    QPointer<QObject> Main;
    qint32 Contacto_ID = 0;

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Fill_Mutualidade();
    Q_INVOKABLE void Fill_Beneficios();
    Q_INVOKABLE void Paint();
    Q_INVOKABLE void FXActivo_Click();
    Q_INVOKABLE void Command2_Click(); ///< "&OK"
    Q_INVOKABLE void Command1_Click(); ///< "Cancelar"
    Q_INVOKABLE void Toolbar3_ButtonClick(const QString& key); ///< incomes
    Q_INVOKABLE void Toolbar1_ButtonClick(const QString& key); ///< benefits

private:
    void setMainNumber(const QString& text);
    /** The record dialog of a list: the income or benefit dialog on id (0: a new record). */
    void openRecord(bool income, qint32 id);
    void removeRecord(bool income);

    QLabel* m_name = nullptr;
    QLabel* m_number = nullptr;
    QCheckBox* m_activo = nullptr;
    QLineEdit* m_no = nullptr;
    QDateTimeEdit* m_data = nullptr;
    QDateTimeEdit* m_rescisao = nullptr;
    QTreeWidget* m_incomes = nullptr;
    QTreeWidget* m_benefits = nullptr;
    QToolBar* m_incomeBar = nullptr;
    QToolBar* m_benefitBar = nullptr;
};

} // namespace qv::membership::fund
