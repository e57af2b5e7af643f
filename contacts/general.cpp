#include "general.h"
#include "components.h"
#include "contactbox.h"
#include "dataenv.h"
#include "frmcontacto.h"
#include "frmnovo.h"
#include "modencriptserial.h"
#include "modparentsform.h"
#include "modregistry.h"
#include "modtestconnection.h"
#include "qvvariant.h"
#include <QPointer>

namespace qv::contacts {

namespace {
const QString MainKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade");

QWidget* callerWindow(QObject* caller)
{
    auto* w = qobject_cast<QWidget*>(caller);
    return w ? w->window() : nullptr;
}
} // namespace

ContactsLibrary& ContactsLibrary::instance()
{
    static ContactsLibrary lib;
    return lib;
}

General::General(QObject* parent) : QObject(parent) {}

QWidget* General::lastWindow() const
{
    return qobject_cast<QWidget*>(m_last);
}

bool General::Login(QVariant& User, QVariant& Password)
{
    ContactsLibrary& lib = ContactsLibrary::instance();
    qv::db::Connection& data = Data::SqlServer();
    QString values[5];
    bool missing = false;
    const char* names[5] = {"dtSecurityInfo", "dtUser", "dtPassword", "dtInitialCatalog", "dtDataSource"};
    for (int i = 0; i < 5; ++i) {
        const QVariant v = modRegistry::ObterValorString(MainKey, QLatin1String(names[i]), qv::Null());
        missing = missing || qv::IsEmptyOrNull(v);
        values[i] = qv::IsEmptyOrNull(v) ? QString() : v.toString();
    }
    if (data.State() == 1 && lib.LoggedIn) {
        // logged in: True at once, unless the settings now name another database (a later session of this
        // process), whose login is then proved and whose connection replaces the old one
        const qv::db::ConnectionValues open = data.Values();
        if (open.dataSource.compare(values[4], Qt::CaseInsensitive) == 0
            && open.initialCatalog.compare(values[3], Qt::CaseInsensitive) == 0)
            return true;
        data.Close();
        lib = ContactsLibrary();
    }
    if (missing)
        return false;
    QString appPassword;
    if (!modEncriptSerial::TryDencriptSerial(values[2], &appPassword))
        return false;
    const QString user = qv::IsEmptyOrNull(User) ? QString() : User.toString();
    const QString scrambled = qv::IsEmptyOrNull(Password) ? QString() : Password.toString();
    qv::db::ConnectionValues trial;
    trial.securityInfo = values[0];
    trial.user = user;
    if (!scrambled.isEmpty() && !modEncriptSerial::TryDencriptSerial(scrambled, &trial.password))
        return false;
    trial.initialCatalog = values[3];
    trial.dataSource = values[4];
    {
        qv::db::Connection probe;
        if (!probe.Open(trial))
            return false; // refused silently
        probe.Close();
    }
    lib.CurrentUser = user;
    lib.CurrentPassword = scrambled;
    if (data.State() != 1) {
        qv::db::ConnectionValues app = trial;
        app.user = values[1];
        app.password = appPassword;
        if (!data.Open(app))
            return false;
        modTestConnection::InstallReconnectGuard(data, MainKey);
    }
    lib.LoggedIn = true;
    return true;
}

void General::open(const QVariant& rs, const QVariant& key, QObject* caller, qint32 index, qint32 instance, qint32 listId)
{
    if (!ContactsLibrary::instance().LoggedIn)
        return;
    qv::db::RecordsetPtr records = rs.value<qv::db::RecordsetPtr>();
    qint32 id = ContactIdOf(key);
    if (records && records->RecordCount() > 0 && !qv::IsEmpty(key)) {
        records->MoveFirst();
        if (!records->Find(QStringLiteral("contacto_id=") + QString::number(id)))
            records->MoveFirst();
    }
    modParentsForm::UnloadDeletions();
    frmContacto::Opener opener{caller, index, instance, listId, modParentsForm::GetNewParent(caller)};
    auto* w = new frmContacto(Data::SqlServer(), opener, nullptr);
    m_last = w;
    w->OpenRecord(records && records->RecordCount() > 0 ? records : nullptr, id);
    modParentsForm::ShowOwned(w, opener.host);
}

void General::create(QObject* caller, qint32 index, qint32 instance, qint32 listId)
{
    if (!ContactsLibrary::instance().LoggedIn)
        return;
    const auto kind = AskContactKind(callerWindow(caller));
    if (!kind) {
        // no window opens: the caller hears of it at once, so a desktop cell does not stay busy
        QVariantList args{0, index, instance, listId};
        if (caller && index != 0)
            qv::CallByName(caller, QStringLiteral("RemoteActivate"), args);
        return;
    }
    frmContacto::Opener opener{caller, index, instance, listId, nullptr};
    auto* w = new frmContacto(Data::SqlServer(), opener, nullptr);
    m_last = w;
    w->NewRecord(*kind);
    modParentsForm::ShowOwned(w, nullptr);
}

void General::ObjectOpen(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller,
                         qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID)
{
    Q_UNUSED(Tabela);
    Q_UNUSED(StrWhere);
    open(tRs, PKey, Caller, clCurrentIndex, clCurrentObject, clLast_Related_ID);
}

void General::Registo(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller)
{
    Q_UNUSED(Tabela);
    Q_UNUSED(StrWhere);
    open(tRs, PKey, Caller, 0, 0, 0);
}

void General::ObjectNew(QVariant& Table, QVariant& PKey, QVariant& Contacto_ID, QObject* Caller, qint32& clCurrentIndex,
                        qint32& clCurrentObject, qint32& clLast_Related_ID)
{
    Q_UNUSED(Table);
    Q_UNUSED(PKey);
    Q_UNUSED(Contacto_ID);
    create(Caller, clCurrentIndex, clCurrentObject, clLast_Related_ID);
}

void General::NovoRegisto(QVariant& Table, QVariant& PKey, QVariant& Contacto_ID, QObject* Caller)
{
    Q_UNUSED(Table);
    Q_UNUSED(PKey);
    Q_UNUSED(Contacto_ID);
    create(Caller, 0, 0, 0);
}

} // namespace qv::contacts
