#pragma once
/** @file The maker's outside components that the suite creates by class name or class identity, in one place:
 *  - those this installation has in a form of its own: the notification popup, the upgrade checker, the older
 *    pick server (over the search library), and read-only record views of receipts, patients' payments and
 *    communications;
 *  - those it does not have (the health-plan tools, the client billing record, the cost editor, the telephony
 *    client): each call the suite makes on them tells the user once, "<nome>: este componente não faz parte
 *    desta instalação.", and does nothing else.
 *  RegisterOutsideComponents registers all of them; every deliverable that creates one calls it. The suite's own
 *  components (the archive control, the contact record, the import file reader, the user and group picker, the
 *  task counter's editors) are not here. */
#include <QObject>
#include <QString>
#include <QVariant>

namespace qv::outside {

inline const QString NotifyClass = QStringLiteral("QvNotify.General");
inline const QString UpgradeClass = QStringLiteral("QvUpgrade.General");
inline const QString SearchServerClass = QStringLiteral("QvSearchServer.General");
inline const QString CommRecordClass = QStringLiteral("QvComunicacoes.General");
inline const QString LinklineClass = QStringLiteral("QvLinkline.General");
inline const QString InsureClass = QStringLiteral("QvInsure.General");
inline const QString DialClientClass = QStringLiteral("QvDialClient.General");
inline const QString PatientPaymentsClass = QStringLiteral("QvWard.Pagamentos");
inline const QString BillingClass = QStringLiteral("{D317D792-2BBA-4287-AE5C-62D1058B8B37}");
inline const QString ClientReceiptClass = QStringLiteral("{013CC74D-0CFA-41AC-A3A2-ACCF3EEF3A2F}");
inline const QString SupplierReceiptClass = QStringLiteral("{5B2B6205-908F-4692-A11B-1956DED8A67A}");
inline const QString CostReceiptClass = QStringLiteral("{A70F5A95-73B0-4021-A35A-6629F7DB9F80}");
inline const QString CostEditorClass = QStringLiteral("{4C567C14-C746-42C6-AA96-3B1BF9D18C29}");

/** What the user is told when the suite calls a component it does not have. */
QString AbsentText(const QString& name);

/** Registers every outside component above under its name; a class already registered under a name (a test
 *  double) is kept. */
void RegisterOutsideComponents();

/** An outside component this installation does not have. Login answers False and says nothing; every other
 *  member tells the user AbsentText(name) once per call through the prompter. A record opened or created by the
 *  desktop gives its cell back at once (RemoteActivate on the caller, after the call has returned). */
class AbsentComponent : public QObject {
    Q_OBJECT
public:
    explicit AbsentComponent(const QString& name, QObject* parent = nullptr);
    QString name() const { return m_name; }

    Q_INVOKABLE bool Login(const QVariant& User = QVariant(), const QVariant& Password = QVariant());
    // the module protocol
    Q_INVOKABLE void ObjectOpen(const QVariant& Rs = QVariant(), const QVariant& Key = QVariant(), const QVariant& Table = QVariant(),
                                const QVariant& Where = QVariant(), const QVariant& Caller = QVariant(),
                                const QVariant& Index = QVariant(), const QVariant& Instance = QVariant(),
                                const QVariant& ListId = QVariant());
    Q_INVOKABLE void ObjectNew(const QVariant& Table = QVariant(), const QVariant& Key = QVariant(), const QVariant& Contact = QVariant(),
                               const QVariant& Caller = QVariant(), const QVariant& Index = QVariant(),
                               const QVariant& Instance = QVariant(), const QVariant& ListId = QVariant());
    Q_INVOKABLE void Registo(const QVariant& Rs = QVariant(), const QVariant& Key = QVariant(), const QVariant& Table = QVariant(),
                             const QVariant& Where = QVariant(), const QVariant& Caller = QVariant());
    Q_INVOKABLE void NovoRegisto(const QVariant& Table = QVariant(), const QVariant& Key = QVariant(),
                                 const QVariant& Contact = QVariant(), const QVariant& Caller = QVariant());
    Q_INVOKABLE void Show(const QVariant& = QVariant()) { tell(); }
    Q_INVOKABLE void ObjectShow(const QVariant& = QVariant(), const QVariant& = QVariant()) { tell(); }
    // the health-plan tools
    Q_INVOKABLE void CallCartasDividas(const QVariant& = QVariant()) { tell(); }
    Q_INVOKABLE void CallListagemDividas(const QVariant& = QVariant()) { tell(); }
    Q_INVOKABLE void CallTransferenciasExport(const QVariant& = QVariant()) { tell(); }
    Q_INVOKABLE void CallTransferenciasListagem(const QVariant& = QVariant()) { tell(); }
    Q_INVOKABLE void CallHospitaisPagamentos(const QVariant& = QVariant()) { tell(); }
    Q_INVOKABLE void CallManutencaoDados(const QVariant& = QVariant()) { tell(); }
    Q_INVOKABLE void CallFechoAno(const QVariant& = QVariant()) { tell(); }
    // the telephony client
    Q_INVOKABLE void StartAndRegister(const QVariant& = QVariant(), const QVariant& = QVariant(), const QVariant& = QVariant())
    {
        tell();
    }

private:
    void tell();
    /** The desktop keeps a cell busy until the record's caller hears the record closed. */
    void release(const QVariant& caller, const QVariant& key, const QVariant& index, const QVariant& instance,
                 const QVariant& listId);
    QString m_name;
};

} // namespace qv::outside
