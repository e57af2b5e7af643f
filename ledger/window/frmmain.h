#pragma once
/** @file frmMain, "Análise de Contas Bancárias": the account statement window. The user picks an account
 *  and a period; the statement list shows its movements with the balance carried in and a running
 *  balance; ticking a row reconciles it; the toolbar starts a transfer, a search, the print dialog and a new
 *  cost. Outside editors and the transfer editor call back RemoteKey by name; the print dialog calls
 *  Reactivate. Everything runs on the library connection (LedgerLibrary). */
#include "modresize.h"
#include "statement.h"
#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QToolBar;
class QTreeView;

namespace qv::ledger {

class FrmMain : public QWidget {
    Q_OBJECT
public:
    explicit FrmMain(QWidget* parent = nullptr);
    ~FrmMain() override;

    /** Form_Load: dates, accounts, the stored account, placement, the first fill. Runs once. */
    void Load();
    bool loaded() const { return m_loaded; }

    Q_INVOKABLE void Fill();
    /** Opens the movement of a statement row in the editor of its origin. */
    Q_INVOKABLE void Abrir_Flist(int It);
    Q_INVOKABLE void Abrir(qint32 Origem_ID, qint32 Armazem_ID, qint32 Doc_ID);
    Q_INVOKABLE void Reactivate(qint32 Coa, QObject* ObjR);
    /** Refills the list and selects the row keyed by the flag's prefix followed by ID. */
    Q_INVOKABLE void RemoteKey(const QString& ID, qint32 Flag);

    /** The list's check event (the box already toggled). */
    void ListView1_ItemCheck(int row);
    void ListView1_DblClick();
    /** "Procurar" and F3. */
    void Procurar();
    void ProcurarSeguinte();
    /** Toolbar buttons by index (1 to 10). */
    void Toolbar1_ButtonClick(int index);
    QAction* ToolbarButton(int index) const;

    StatementModel* model() const { return m_model; }
    /** The selected row, -1 when none. */
    int SelectedRow() const;
    void SelectRow(int row);
    /** The account list's selected conta_id, Null when none. */
    QVariant AccountId() const;
    /** The outside editor kept for an origin (1, 2, 3 or 10). */
    QObject* OutsideEditor(int origin) const;

    QFrame* Frame1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label = nullptr;
    QFrame* Frame2 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* FXConta_ID = nullptr;
    QLabel* FXData_Inicio_Label = nullptr;
    QDateEdit* FXData_Inicio = nullptr;
    QLabel* FXData_Fim_Label = nullptr;
    QDateEdit* FXData_Fim = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QCheckBox* FXConcil_Only = nullptr;
    QTreeView* ListView1 = nullptr;
    QLabel* FXDebitos_Label = nullptr;
    QLineEdit* FXDebitos = nullptr;
    QLabel* FXCreditos_Label = nullptr;
    QLineEdit* FXCreditos = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildToolbar();
    void place();
    void resizeRule();
    /** Column widths for the rows shown and the list's width. */
    void fitColumns();
    void accountChosen();
    void filterChanged();
    void tick(int row, int origin, qint64 armazem, qint64 doc);
    void untick(int row, int origin, qint64 armazem, qint64 doc);
    void refreshAfterWrite(int origin, qint64 armazem, qint64 doc);
    bool findFrom(int first);
    void NovaTransferencia();
    void Imprimir();
    void NovoCusto();

    StatementModel* m_model = nullptr;
    ProportionalResize m_rpl;
    QList<QAction*> m_buttons; // index 1..10 at 0..9
    double m_columnTwips[9] = {};
    QString m_search;
    QPointer<QObject> m_editors[4]; // client, supplier, cost receipts, patient payments
    bool m_loaded = false;
    bool m_resizing = false;
};

} // namespace qv::ledger
