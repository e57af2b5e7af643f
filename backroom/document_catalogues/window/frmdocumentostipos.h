#pragma once
/** @file frmDocumentosTipos and frmDocumentosTiposFornec, "Tipo de Documento": one client or supplier
 *  document type (the supplier's form lacks the client-only fields), opened by the console's "Novo"/"Abrir"
 *  of the type's menu, modeless over the console (several may be open). Every
 *  check and the cost-centre question come before the one-transaction save (documenttypes.h); every close
 *  asks the console (when it still shows the node) to refill its list with the type's number. */
#include "documenttypes.h"
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qv::catalogs {

class frmDocumentosTipos : public QDialog {
    Q_OBJECT
    Q_PROPERTY(qint32 Tipo_Doc_ID MEMBER m_id)
    Q_PROPERTY(QObject* Main READ main WRITE setMain)
public:
    explicit frmDocumentosTipos(DocumentSide side = DocumentSide::Client, QWidget* parent = nullptr);
    QObject* main() const { return m_main; }
    void setMain(QObject* o) { m_main = o; }
    qint32 Tipo_Doc_ID() const { return m_id; }

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click() { close(); }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void loadSupplier();
    void freeze();

    DocumentSide m_side;
    QPointer<QObject> m_main;
    qint32 m_id = 0;
    bool m_loaded = false;
    // The client-only fields are nullptr on the supplier's form.
    QLineEdit *m_descrit, *m_peso, *m_changeStocks, *m_docName, *m_filename, *m_noCopias;
    QComboBox *m_invoice, *m_centro, *m_convertNew, *m_convertOld;
    QCheckBox *m_isRecibo, *m_needsRecibo, *m_activo, *m_predef, *m_adiantamento, *m_adiantamentoCredito, *m_linkEncomendas;
};

/** Registers frmDocumentosTipos and frmDocumentosTiposFornec in the back-office window registry. */
void RegisterDocumentTypeForms();

} // namespace qv::catalogs
