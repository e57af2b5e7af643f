#pragma once
/** @file frmImpressoes, "Impressões": takes the account statement the statement window shows to the
 *  printer, the word processor, a file or e-mail (one action, then it closes). Its builders: DoReport (the
 *  statement, from OwnerForm), ConstructRecibo and ConstructDoc (a receipt and a sales document named by
 *  ParentForm's members Recibo_ID / Tipo_Doc_ID, Documento_Main_ID, Armazem_ID, read by name). When it closes
 *  it calls ParentForm's Reactivate(1, itself) by name. */
#include <QPointer>
#include <QWidget>

class QAction;
class QFrame;
class QRadioButton;
class QToolBar;

namespace qv::ledger {

class FrmImpressoes : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
    Q_PROPERTY(QObject* OwnerForm READ OwnerForm WRITE setOwnerForm)
public:
    explicit FrmImpressoes(QWidget* parent = nullptr);
    ~FrmImpressoes() override;

    QObject* ParentForm() const { return m_parentForm; }
    void setParentForm(QObject* f) { m_parentForm = f; }
    QObject* OwnerForm() const { return m_ownerForm; }
    void setOwnerForm(QObject* f) { m_ownerForm = f; }

    /** Toolbar click by index (8 is "Cancelar"). */
    void Toolbar2_ButtonClick(int index);
    Q_INVOKABLE void Imprimir_Doc(qint32 Button);
    Q_INVOKABLE QString DoReport(QString& OutFile);
    Q_INVOKABLE QString ConstructRecibo(QString& OutFile);
    Q_INVOKABLE QString ConstructDoc(QString& OutFile);
    /** The print dialog's escaping: blank text becomes three spaces first. */
    Q_INVOKABLE QString StringRTF(const QString& text);
    QAction* ToolbarButton(int index) const;

    QFrame* Frame_Documento = nullptr;
    QRadioButton* Option_Documento = nullptr;
    QFrame* Frame_Recibo = nullptr;
    QRadioButton* Option_Recibo = nullptr;
    QToolBar* Toolbar2 = nullptr;

protected:
    void keyReleaseEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    /** A whole-number member of ParentForm by name; false (reported under procedure) when it has none. */
    bool parentNumber(const char* member, const QString& procedure, qint64* value) const;

    QPointer<QObject> m_parentForm, m_ownerForm;
    QList<QAction*> m_buttons;
};

} // namespace qv::ledger
