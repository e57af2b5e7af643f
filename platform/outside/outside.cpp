/*
 * Fills the component registry with factories and holds the code of three of the classes behind
 * them. AbsentComponent shows a notice and, where a member goes through release(), answers the
 * calling object on a later turn of the event loop. SearchServer keeps the login it is given and
 * passes it to a new QvFinder.General object on each call, so Login() has to come before
 * Pesquisar() or AppShow(). UpgradeChecker records a version and answers its callback, again from
 * the event loop.
 */
#include "outside.h"
#include "components.h"
#include "outsideviews.h"
#include "prompter.h"
#include <QPointer>
#include <QTimer>
#include <memory>

namespace qv::outside {

namespace {

// The first registration under a name wins: a test double has to be registered before
// RegisterOutsideComponents() runs, and running that again replaces nothing.
void registerOnce(const QString& className, std::function<QObject*()> factory)
{
    if (!qv::Components::RegisteredFactory(className))
        qv::Components::RegisterClass(className, std::move(factory));
}

void absent(const QString& className, const QString& name)
{
    // The name is captured by copy because the factory is called after this function has returned.
    registerOnce(className, [name] { return new AbsentComponent(name); });
}

void viewer(const QString& className, const QString& caption, int flag, const QString& name, bool ownsItself)
{
    registerOnce(className, [=] { return new RecordViewer(caption, flag, name, ownsItself); });
}

// One value for the whole process, whichever checker sets it; -1 until the first Check().
int g_lastVersion = -1;

} // namespace

QString AbsentText(const QString& name)
{
    return name + QStringLiteral(": este componente não faz parte desta instalação.");
}

void RegisterOutsideComponents()
{
    registerOnce(NotifyClass, [] { return new NotifyPopup; });
    registerOnce(UpgradeClass, [] { return new UpgradeChecker; });
    registerOnce(SearchServerClass, [] { return new SearchServer; });
    // the bank statement holds its receipt editors weakly: they go with their windows
    viewer(ClientReceiptClass, QStringLiteral("Recibo de Cliente"), 2004, QStringLiteral("Recibos de clientes"), true);
    viewer(SupplierReceiptClass, QStringLiteral("Recibo de Fornecedor"), 2006, QStringLiteral("Recibos de fornecedores"), true);
    viewer(CostReceiptClass, QStringLiteral("Recibo de Custos"), 2002, QStringLiteral("Recibos de custos"), true);
    viewer(PatientPaymentsClass, QStringLiteral("Recibo de Tratamentos"), 0, PatientPaymentsClass, true);
    // the desktop and the search window keep their record classes
    viewer(CommRecordClass, QStringLiteral("Comunicação"), 0, QStringLiteral("Comunicações"), false);
    viewer(LinklineClass, QStringLiteral("Comunicação"), 0, LinklineClass, false);
    // The second argument is the name the user reads, so this one yields "QvInsure.General: este
    // componente não faz parte desta instalação." Classes known by an identity in braces get a
    // readable name instead.
    absent(InsureClass, InsureClass);
    absent(DialClientClass, DialClientClass);
    absent(BillingClass, QStringLiteral("Cobranças"));
    absent(CostEditorClass, QStringLiteral("Custos"));
}

// ------------------------------------------------------------------ absent components

AbsentComponent::AbsentComponent(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

bool AbsentComponent::Login(const QVariant& User, const QVariant& Password)
{
    Q_UNUSED(User);
    Q_UNUSED(Password);
    return false;
}

void AbsentComponent::tell()
{
    qv::prompter().Notice(AbsentText(m_name), QStringLiteral("Aviso"));
}

// Tells the caller that its record is closed, choosing the callback by index. ObjectOpen with key
// 15, index 3, instance 1 and list 2 leads to RemoteActivate(15, 3, 1, 2); Registo with key 15
// passes index 0 and leads to RemoteKey(15).
void AbsentComponent::release(const QVariant& caller, const QVariant& key, const QVariant& index, const QVariant& instance,
                              const QVariant& listId)
{
    QPointer<QObject> target = caller.value<QObject*>();
    // A missing caller, or a variant that holds no object, leaves nobody to answer.
    if (!target)
        return;
    const QVariant id = key.isValid() ? key : QVariant(0);
    const qint32 idx = index.toInt(), inst = instance.toInt(), list = listId.toInt();
    // Deferred so that the caller has left its own call before it is called back. It may be
    // destroyed in the meantime, hence the weak pointer and the second check.
    QTimer::singleShot(0, target, [target, id, idx, inst, list] {
        if (!target)
            return;
        QVariantList args;
        if (idx != 0) {
            args = {id, idx, inst, list};
            qv::CallByName(target, QStringLiteral("RemoteActivate"), args); // the caller's errors are its own
        } else {
            args = {id};
            qv::CallByName(target, QStringLiteral("RemoteKey"), args);
        }
    });
}

void AbsentComponent::ObjectOpen(const QVariant& Rs, const QVariant& Key, const QVariant& Table, const QVariant& Where,
                                 const QVariant& Caller, const QVariant& Index, const QVariant& Instance, const QVariant& ListId)
{
    Q_UNUSED(Rs);
    Q_UNUSED(Table);
    Q_UNUSED(Where);
    // The notice comes first, so the callback is not queued until the notice call has returned.
    tell();
    release(Caller, Key, Index, Instance, ListId);
}

void AbsentComponent::ObjectNew(const QVariant& Table, const QVariant& Key, const QVariant& Contact, const QVariant& Caller,
                                const QVariant& Index, const QVariant& Instance, const QVariant& ListId)
{
    Q_UNUSED(Table);
    Q_UNUSED(Key);
    Q_UNUSED(Contact);
    tell();
    // No record was created, so the caller gets key 0 rather than the Key it passed.
    release(Caller, 0, Index, Instance, ListId);
}

void AbsentComponent::Registo(const QVariant& Rs, const QVariant& Key, const QVariant& Table, const QVariant& Where,
                              const QVariant& Caller)
{
    Q_UNUSED(Rs);
    Q_UNUSED(Table);
    Q_UNUSED(Where);
    tell();
    release(Caller, Key, 0, 0, 0);
}

void AbsentComponent::NovoRegisto(const QVariant& Table, const QVariant& Key, const QVariant& Contact, const QVariant& Caller)
{
    Q_UNUSED(Table);
    Q_UNUSED(Key);
    Q_UNUSED(Contact);
    Q_UNUSED(Caller);
    tell();
}

// ------------------------------------------------------------------ the older pick server

bool SearchServer::Login(const QString& User, const QString& Password)
{
    m_user = User;
    m_password = Password;
    return true;
}

QVariant SearchServer::Pesquisar(const QVariant& Key, const QVariant& Open, const QVariant&, const QVariant&, const QVariant&,
                                 const QVariant&, const QVariant&)
{
    // The finder lives only for this call, so the pick has to be complete when OpenSearch returns.
    std::unique_ptr<QObject> finder(qv::Components::CreateObject(QStringLiteral("QvFinder.General")));
    if (!finder)
        return 0;
    QVariantList login{m_user, m_password};
    qv::CallByName(finder.get(), QStringLiteral("Login"), login);
    // OpenSearch takes its arguments by position: the five empty values, the null object and the
    // zeros hold places this older interface does not fill. The remaining parameters of Pesquisar
    // are ignored.
    QVariantList args{Key, Open.toBool(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                      QVariant::fromValue<QObject*>(nullptr), 0, 0, 0};
    QVariant picked;
    // A true result from CallByName is taken as failure and reported as 0, the same answer as when
    // no finder could be created.
    if (qv::CallByName(finder.get(), QStringLiteral("OpenSearch"), args, &picked))
        return 0;
    bool ok = false;
    const qint64 id = picked.toLongLong(&ok);
    // A pick that does not convert to an integer also gives 0: "42" returns 42, while an empty
    // variant returns 0.
    return ok ? id : 0;
}

QVariant SearchServer::AppShow(const QVariant& Key, const QVariant& Open, const QVariant& Class, const QVariant& Table,
                               const QVariant& StrWhere, const QVariant& HideMenus, const QVariant& Expandir)
{
    std::unique_ptr<QObject> finder(qv::Components::CreateObject(QStringLiteral("QvFinder.General")));
    if (!finder)
        return QVariant();
    QVariantList login{m_user, m_password};
    qv::CallByName(finder.get(), QStringLiteral("Login"), login);
    // Flags the caller left out become false here, while the other arguments pass through
    // unchanged.
    QVariantList args{Key, Open.toBool(), Class, Table, StrWhere, HideMenus.toBool(), Expandir.toBool()};
    QVariant result;
    qv::CallByName(finder.get(), QStringLiteral("AppShow"), args, &result);
    return result;
}

// ------------------------------------------------------------------ the upgrade checker

int UpgradeChecker::LastCheckedVersion()
{
    return g_lastVersion;
}

// Looks nothing up: it stores the version, then calls NotNovaVersao_Alert on the callback once
// control is back in the event loop. A null callback, or one destroyed before then, is skipped,
// but the version is still stored.
void UpgradeChecker::Check(QObject* callback, int version)
{
    g_lastVersion = version;
    QPointer<QObject> target = callback;
    QTimer::singleShot(0, [target] {
        if (!target)
            return;
        QVariantList none;
        qv::CallByName(target, QStringLiteral("NotNovaVersao_Alert"), none);
    });
}

// Only informs the user; the requested version plays no part.
void UpgradeChecker::Install(int version)
{
    Q_UNUSED(version);
    qv::MsgBox(QStringLiteral("A instalação automática de novas versões não está disponível nesta plataforma."),
               qv::Mb::Information, QStringLiteral("Upgrades"));
}

} // namespace qv::outside
