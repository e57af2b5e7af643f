#pragma once
/** @file frmSite ("Credenciais de Acesso ao Site"): the member's web-site user name, password (masked, with a
 *  "Mostrar" tick; "Gerar" draws five hex digits) and access switch, written at "OK" and handed back to the
 *  member window's Site_Username / Site_Password as typed. frmSituacao_Laboral ("Detalhes da Situação
 *  Laboral"): the current situation with its cause and observations, the archived ones and their removal;
 *  "&OK" archives and writes in one transaction, then sets the member window's list and date without asking
 *  anything and clears its change flag. */
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

namespace qv::membership::fund {

class frmSite : public QWidget {
    Q_OBJECT
public:
    explicit frmSite(QWidget* parent = nullptr);
    QPointer<QObject> Main;
    qint32 Contacto_ID = 0;
    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command3_Click(); ///< "Gerar"
    Q_INVOKABLE void Command2_Click(); ///< "OK"
    Q_INVOKABLE void Command1_Click(); ///< "Cancelar"

private:
    QLabel* m_name = nullptr;
    QLabel* m_number = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_show = nullptr;
    QCheckBox* m_activo = nullptr;
};

class frmSituacao_Laboral : public QWidget {
    Q_OBJECT
public:
    explicit frmSituacao_Laboral(QWidget* parent = nullptr);
    QPointer<QObject> Main;
    qint32 Contacto_ID = 0;
    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void FillHistorico();
    Q_INVOKABLE void CauseRule();
    Q_INVOKABLE void Command2_Click(); ///< "&OK"
    Q_INVOKABLE void Command1_Click(); ///< "&Cancelar"
    Q_INVOKABLE void Toolbar3_ButtonClick(const QString& key);

private:
    QDateTimeEdit* m_data = nullptr;
    QComboBox* m_situacao = nullptr;
    QComboBox* m_causa = nullptr;
    QPlainTextEdit* m_obs = nullptr;
    QTreeWidget* m_list = nullptr;
};

} // namespace qv::membership::fund
