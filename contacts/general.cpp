/*
 * Opens contact windows on behalf of callers that reach the library through the component
 * interface. Login fills the shared library state, which open and create test before they do
 * anything else. The public entry points drop the arguments they have no use for and pass on to
 * open or create; the two short forms send zeros for the cell numbers. Both paths then build a
 * frmContacto on the library connection, remember it for lastWindow, load its record and only then
 * show it.
 */
#include "general.h"
#include "components.h"
#include "contactbox.h"
#include "dataenv.h"
#include "frmcontacto.h"
#include "frmnovo.h"
#include "modparentsform.h"
#include "modtestconnection.h"
#include "qvvariant.h"
#include <QPointer>

namespace qv::contacts {

namespace {
QWidget* callerWindow(QObject* caller)
{
    // The cast gives nullptr for a null caller or one that is no widget, and the kind question
    // then has no parent window.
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
    return modLibraryLogin::Login(ContactsLibrary::instance(), User, Password, QString(), &modTestConnection::AskRetry);
}

void General::open(const QVariant& rs, const QVariant& key, QObject* caller, qint32 index, qint32 instance, qint32 listId)
{
    if (!ContactsLibrary::instance().LoggedIn)
        return;
    qv::db::RecordsetPtr records = rs.value<qv::db::RecordsetPtr>();
    qint32 id = ContactIdOf(key);
    // An id that is not in the caller's list leaves the record set on its first row. An empty key
    // skips the search, so the current row stays as the caller left it.
    if (records && records->RecordCount() > 0 && !qv::IsEmpty(key)) {
        records->MoveFirst();
        if (!records->Find(QStringLiteral("contacto_id=") + QString::number(id)))
            records->MoveFirst();
    }
    modParentsForm::UnloadDeletions();
    frmContacto::Opener opener{caller, index, instance, listId, modParentsForm::GetNewParent(caller)};
    auto* w = new frmContacto(Data::SqlServer(), opener, nullptr);
    m_last = w;
    // With a record set OpenRecord goes by the current row, so an empty one is passed as nullptr
    // to make it use the id.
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
        // Index 0 stands for no desktop cell, as NovoRegisto sends it, and such a caller gets no
        // call.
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
