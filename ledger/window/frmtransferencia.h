#pragma once
/** @file frmTransferencia, "Transferência entre Contas": records, changes, removes and prints a transfer
 *  between two accounts. Several may be open at once. When it closes with a transfer id it calls its
 *  Caller's RemoteKey("0" + id, 2050) by name. A side whose account is closed up to the transfer's dates is
 *  locked; a user without policy "#2302" sees no protected account and opens a transfer that names one
 *  read only. */
#include "transfer.h"
#include <QPointer>
#include <QWidget>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv::ledger {

class FrmTransferencia : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qint32 TRF_ID READ TRF_ID WRITE setTRF_ID)
    Q_PROPERTY(qint32 Origem_ID READ Origem_ID WRITE setOrigem_ID)
    Q_PROPERTY(QObject* Caller READ Caller WRITE setCaller)
public:
    explicit FrmTransferencia(QWidget* parent = nullptr);
    ~FrmTransferencia() override;

    qint32 TRF_ID() const { return m_trfId; }
    void setTRF_ID(qint32 id) { m_trfId = id; }
    qint32 Origem_ID() const { return m_origemId; }
    void setOrigem_ID(qint32 id) { m_origemId = id; }
    QObject* Caller() const { return m_caller; }
    void setCaller(QObject* c) { m_caller = c; }

    Q_INVOKABLE void SetLocks();
    /** Builds the transfer document from the controls; the written path or "". */
    Q_INVOKABLE QString DoReport(QString& OutFile, const QString& InFile);
    Q_INVOKABLE QString StringRTF(const QString& text);

    void Command1_Click(); ///< OK: check, save, close
    void Command2_Click(); ///< Cancelar
    void Command3_Click(); ///< Apagar
    void Command4_Click(); ///< Imprimir

    bool readOnly() const { return m_readOnly; }
    TransferLocks locks() const { return m_locks; }

    QDateTimeEdit* FXData = nullptr;
    QDateTimeEdit* FXData_Debito = nullptr;
    QComboBox* FXOrigem_ID = nullptr;
    QDateTimeEdit* FXData_Destino = nullptr;
    QDateTimeEdit* FXData_Debito_Destino = nullptr;
    QComboBox* FXDestino_ID = nullptr;
    QLineEdit* FXValor = nullptr;
    QPlainTextEdit* FXObs = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    TransferInput input() const;
    QWidget* control(const QString& name) const;

    qint32 m_trfId = 0;
    qint32 m_origemId = 0;
    QPointer<QObject> m_caller;
    TransferLocks m_locks;
    bool m_loaded = false;
    bool m_readOnly = false;
};

} // namespace qv::ledger
