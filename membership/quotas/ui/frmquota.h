#pragma once
/** @file frmQuota ("Quota"): one quota of one member, new or existing, shown modeless. It prices the quota from
 *  its type (fixed value, the member's own amount, the member's modality fee, or the month's incomes times the
 *  rate), proposes the month after the member's latest quota of the type, saves through the quota engine
 *  (Gravar), settles the quota into a receipt ("Liquidar") and, on closing, calls its opener back
 *  (RemoteActivate with the desktop cell, else RemoteKey). Main (the member window) gets Fill_Quotas after a
 *  save. An existing quota without a document, or with anything paid, is read-only ("&Fechar"). */
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class frmMainChilds;

namespace qv::db {
class Connection;
}

namespace qv::membership::dues {

class frmQuota : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int MousePointer READ mousePointer WRITE setMousePointer)
public:
    explicit frmQuota(QWidget* parent = nullptr);
    ~frmQuota() override;

    QPointer<QObject> Main;
    qint32 Quota_ID = 0;
    qint32 Contacto_ID = 0;
    QPointer<QObject> MainClass;
    QPointer<QObject> CallBackClass;
    qint32 clCurrentIndex = 0, clCurrentObject = 0, clLast_Related_ID = 0;
    frmMainChilds* frmParent = nullptr;

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE bool Gravar();
    Q_INVOKABLE void Paint();
    Q_INVOKABLE void FXTipo_ID_Click();
    Q_INVOKABLE void Command1_Click(); ///< "&OK"
    Q_INVOKABLE void Command2_Click(); ///< "&Cancelar" / "&Fechar"
    Q_INVOKABLE void Command3_Click(); ///< "Liquidar"

    int mousePointer() const { return m_pointer; }
    void setMousePointer(int p);
    /** A control by its name (tests and hosts). */
    QWidget* control(const QString& name) const;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    QLineEdit* box(const char* name) const;
    void setIncomesVisible(bool visible);
    bool incomesVisible() const;
    bool load();
    /** Reports the connection's error under procedure (the pointer back to normal); false. */
    bool readFailed(const QString& procedure);
    void recompute();
    void monthIncomes(const QString& procedure);
    bool proposeMonth(const QString& procedure);
    // the type logic's prices; false when a read failed
    bool priceFixed(const QVariant& quotaValor, bool unica, const QVariant& campoTipo);
    bool priceModality(const QVariant& quotaValor);
    bool priceIncomes(const QVariant& taxa);
    bool validYearMonth(QLineEdit* b);
    void readOnly(bool documentless);
    void report(const QString& procedure, int number, const QString& description);
    void callBack();

    qv::db::Connection& m_c;
    QHash<QString, QWidget*> m_controls;
    int m_pointer = 0;
    bool m_loading = false;
    bool m_closing = false;
};

} // namespace qv::membership::dues
