#pragma once
/** @file Our stand-ins for the outside record components the statement window opens: the client, supplier
 *  and cost receipt editors and the cost editor (by class identity) and the patients component's payments
 *  class ("QvWard.Pagamentos"). Each follows the module protocol: Login, then Registo shows the record it
 *  was handed, read only, and when that window closes calls its caller's RemoteKey(key, flag) by name.
 *  They own themselves: an editor goes when its window closes. */
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QWidget;

namespace qv::ledger {

inline const QString ClientReceiptClass = QStringLiteral("{013CC74D-0CFA-41AC-A3A2-ACCF3EEF3A2F}");
inline const QString SupplierReceiptClass = QStringLiteral("{5B2B6205-908F-4692-A11B-1956DED8A67A}");
inline const QString CostReceiptClass = QStringLiteral("{A70F5A95-73B0-4021-A35A-6629F7DB9F80}");
inline const QString CostEditorClass = QStringLiteral("{4C567C14-C746-42C6-AA96-3B1BF9D18C29}");
inline const QString PatientPaymentsClass = QStringLiteral("QvWard.Pagamentos");

/** Registers the five classes unless something (a test double) is registered under the name already. */
void RegisterOutsideEditors();

class RecordViewer : public QObject {
    Q_OBJECT
public:
    RecordViewer(const QString& caption, int flag, QObject* parent = nullptr);
    ~RecordViewer() override;

    Q_INVOKABLE bool Login(const QString& User, const QString& Password);
    Q_INVOKABLE void Registo(QVariant& Rs, const QVariant& Key, const QVariant& Table = QVariant(),
                             const QVariant& Filter = QVariant(), QObject* Caller = nullptr);
    /** The cost editor's new-record member: shows an empty cost. */
    Q_INVOKABLE void NovoRegisto(const QVariant& Table, const QVariant& Key = QVariant(), const QVariant& Contacto = QVariant(),
                                 QObject* Caller = nullptr);

    QWidget* window() const { return m_window; }
    QString key() const { return m_key; }

private:
    void showWindow(const QStringList& names, const QStringList& values);
    void closed();

    QString m_caption;
    int m_flag = 0;
    QString m_user, m_key;
    QPointer<QObject> m_caller;
    QPointer<QWidget> m_window;
};

} // namespace qv::ledger
