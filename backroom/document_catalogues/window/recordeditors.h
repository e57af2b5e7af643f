#pragma once
/** @file Three small record editors the console opens by form name: frmHospital ("Hospital"),
 *  frmTemplatesClientes ("Modelos de Impressão (Templates)", either template table) and frmValidadores
 *  ("Utilizadores Autorizados"). Each saves through recordcatalogues.h and refills the console's list when
 *  it still shows the editor's node. */
#include "catalogueeditor.h"

class QComboBox;
class QLineEdit;

namespace qv::catalogs {

class frmHospital : public CatalogueEditor {
    Q_OBJECT
    Q_PROPERTY(qint32 Hospital_ID MEMBER m_id)
public:
    explicit frmHospital(QWidget* parent = nullptr);
    Q_INVOKABLE void Form_Load() override;
    Q_INVOKABLE void Command2_Click();

private:
    QList<QLineEdit*> m_fields; ///< in HospitalColumns() order
};

class frmTemplatesClientes : public CatalogueEditor {
    Q_OBJECT
    Q_PROPERTY(QObject* MainForm READ mainForm WRITE setMainForm)
    Q_PROPERTY(QString strTable MEMBER m_table)
    Q_PROPERTY(qint32 Template_ID MEMBER m_id)
public:
    explicit frmTemplatesClientes(QWidget* parent = nullptr);
    QObject* mainForm() const { return m_main; }
    void setMainForm(QObject* o) { m_main = o; }
    Q_INVOKABLE void Form_Load() override;
    /** "Procurar": the open-file dialog, starting at the setting Templates; writes no setting. */
    Q_INVOKABLE void Command3_Click();
    Q_INVOKABLE void Command2_Click();

private:
    QString m_table;
    QLineEdit *m_descrit, *m_path;
};

class frmValidadores : public CatalogueEditor {
    Q_OBJECT
    Q_PROPERTY(qint32 Validador_ID MEMBER m_id)
public:
    explicit frmValidadores(QWidget* parent = nullptr);
    Q_INVOKABLE void Form_Load() override;
    Q_INVOKABLE void Command2_Click();

private:
    QComboBox *m_contacto, *m_level;
};

/** Registers the three editors in the back-office window registry. */
void RegisterRecordForms();

} // namespace qv::catalogs
