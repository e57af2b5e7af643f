#pragma once
/** @file frmSeguro ("Plano de Saúde"): a member's health-plan subscription and family, opened by the member
 *  window's fund button when the installation's plan is a health plan; frmFamilias_record ("Ficha de
 *  Familiar"): one family member, which refreshes the subscription's list and selects its row when it closes.
 *  Every write asks the member's change right first. */
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QToolBar;
class QTreeWidget;

namespace qv::membership::fund {

class frmSeguro : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qint32 Contacto_ID MEMBER Contacto_ID)
public:
    explicit frmSeguro(QWidget* parent = nullptr);
    QPointer<QObject> Main;
    qint32 Contacto_ID = 0;
    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Fill_Familiares();
    Q_INVOKABLE void Paint();
    Q_INVOKABLE void Command2_Click(); ///< "&OK"
    Q_INVOKABLE void Command1_Click(); ///< "Cancelar"
    Q_INVOKABLE void Toolbar1_ButtonClick(const QString& key);
    QTreeWidget* familyList() const { return m_list; }

private:
    void openFamily(qint32 id);
    QLabel* m_name = nullptr;
    QLabel* m_number = nullptr;
    QCheckBox* m_activo = nullptr;
    QDateTimeEdit* m_data = nullptr;
    QDateTimeEdit* m_carencia = nullptr;
    QDateTimeEdit* m_rescisao = nullptr;
    QTreeWidget* m_list = nullptr;
    QToolBar* m_bar = nullptr;
};

class frmFamilias_record : public QWidget {
    Q_OBJECT
public:
    explicit frmFamilias_record(QWidget* parent = nullptr);
    QPointer<frmSeguro> Main;
    qint32 Socio_Familia_ID = 0;
    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command1_Click(); ///< "OK"
    Q_INVOKABLE void Command2_Click(); ///< "Cancelar"

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLineEdit* m_nome = nullptr;
    QComboBox* m_cod = nullptr;
    QComboBox* m_sexo = nullptr;
    QDateTimeEdit* m_nascimento = nullptr;
    QDateTimeEdit* m_carencia = nullptr;
    QComboBox* m_seguradora = nullptr;
    QLineEdit* m_noEmpresa = nullptr;
    QCheckBox* m_inactivo = nullptr;
};

} // namespace qv::membership::fund
