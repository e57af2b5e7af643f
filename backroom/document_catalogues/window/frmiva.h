#pragma once
/** @file frmIVA, "Taxa de IVA": one VAT rate (rate, SAF-T (PT) code, description), opened by the
 *  console's generic "&Novo"/"&Abrir" on "t_iva", modeless over the console. */
#include <QDialog>
#include <QPointer>

class QLineEdit;

namespace qv::catalogs {

class frmIVA : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* Main READ main WRITE setMain)
    Q_PROPERTY(qint32 IVA_ID MEMBER m_id)
public:
    explicit frmIVA(QWidget* parent = nullptr);
    QObject* main() const { return m_main; }
    void setMain(QObject* o) { m_main = o; }
    qint32 IVA_ID() const { return m_id; }

    Q_INVOKABLE void Form_Load();
    /** "OK" (1) saves; "Cancelar" (0) closes. */
    Q_INVOKABLE void Command1_Click(qint32 Index);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QPointer<QObject> m_main;
    qint32 m_id = 0;
    bool m_loaded = false;
    QLineEdit *m_tx, *m_codigo, *m_descrit;
};

/** frmTipoCustoDocs, "Tipos de Documentos (Custos do Exercício)": one cost document type. */
class frmTipoCustoDocs : public QDialog {
    Q_OBJECT
    Q_PROPERTY(qint32 Doc_Tipo_ID MEMBER m_id)
    Q_PROPERTY(QObject* Main READ main WRITE setMain)
public:
    explicit frmTipoCustoDocs(QWidget* parent = nullptr);
    QObject* main() const { return m_main; }
    void setMain(QObject* o) { m_main = o; }
    qint32 Doc_Tipo_ID() const { return m_id; }

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click() { close(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QPointer<QObject> m_main;
    qint32 m_id = 0;
    bool m_loaded = false;
    QLineEdit *m_descrit, *m_peso;
};

/** Registers frmIVA and frmTipoCustoDocs in the back-office window registry. */
void RegisterTaxForms();

} // namespace qv::catalogs
