/*
 * Registers the component classes that the console creates by name, and implements the company
 * record by passing its work to a contact record. Login only keeps the user and password, so it
 * has to come before Registo or NovoRegisto, which each create a new contact record, log it in
 * with those values and hand the call on. After NovoRegisto the object stays alive until RemoteKey
 * arrives with the contact's id, offers that contact as the first company and ends the object.
 * Failures go to the error report; the caller gets no result to test.
 */
#include "backroomclasses.h"
#include "components.h"
#include "consolemenus.h"
#include "dataenv.h"
#include "faultlog.h"
#include "importwizard.h"
#include "outside.h"
#include "qvvariant.h"
#include "settingstree.h"
#include <QCoreApplication>
#include <memory>

namespace qv::backroom {

namespace {
const QString ContactRecordClass = QStringLiteral("QvContacts.General");

void report(const QString& procedure, int number, const QString& description)
{
    qv::ReportError(QStringLiteral("frmEmpresa"), procedure, number, description);
}
} // namespace

void RegisterClasses()
{
    qv::outside::RegisterOutsideComponents();
    if (!qv::Components::RegisteredFactory(qv::console::CompanyRecordClass))
        qv::Components::RegisterClass(qv::console::CompanyRecordClass, [] { return new CompanyRecord; });
    qv::imports::RegisterImportWizard();
}

bool CompanyRecord::Login(const QVariant& User, const QVariant& Password)
{
    m_user = User;
    m_password = Password;
    // No check is made here; the values are first used when contactRecord passes them on.
    return true;
}

QObject* CompanyRecord::contactRecord(const QString& procedure)
{
    qv::ComponentError e;
    // The unique_ptr deletes the record if the login fails; on success release() hands ownership
    // to the calling method, which must delete it.
    std::unique_ptr<QObject> record(qv::Components::CreateObject(ContactRecordClass, &e));
    if (!record) {
        report(procedure, e.number, e.description);
        return nullptr;
    }
    QVariantList login{m_user, m_password};
    if (const qv::ComponentError le = qv::CallByName(record.get(), QStringLiteral("Login"), login)) {
        report(procedure, le.number, le.description);
        return nullptr;
    }
    return record.release();
}

void CompanyRecord::Registo(const QVariant& Rs, const QVariant& Key, const QVariant& Table, const QVariant& Where,
                            const QVariant& Caller)
{
    Q_UNUSED(Rs);
    Q_UNUSED(Table);
    Q_UNUSED(Where);
    Q_UNUSED(Caller);
    std::unique_ptr<QObject> record(contactRecord(QStringLiteral("Registo")));
    if (!record)
        return;
    // the contact alone, by its id: the window's moves stay on it
    QVariantList args{QVariant(), Key, QString(), QString(), QVariant::fromValue<QObject*>(nullptr)};
    if (const qv::ComponentError e = qv::CallByName(record.get(), QStringLiteral("Registo"), args))
        report(QStringLiteral("Registo"), e.number, e.description);
}

void CompanyRecord::NovoRegisto(const QVariant& Table, const QVariant& Key, const QVariant& ContactoId, const QVariant& Caller)
{
    Q_UNUSED(Table);
    Q_UNUSED(Key);
    Q_UNUSED(ContactoId);
    Q_UNUSED(Caller);
    std::unique_ptr<QObject> record(contactRecord(QStringLiteral("NovoRegisto")));
    if (!record)
        return;
    // The new contact's window calls this object back when it closes: it stays until then.
    setParent(QCoreApplication::instance());
    QVariantList args{QStringLiteral(" "), QVariant(), 0, QVariant::fromValue<QObject*>(this)};
    if (const qv::ComponentError e = qv::CallByName(record.get(), QStringLiteral("NovoRegisto"), args))
        report(QStringLiteral("NovoRegisto"), e.number, e.description);
}

void CompanyRecord::RemoteKey(const QVariant& ID, const QVariant& Flag)
{
    Q_UNUSED(Flag);
    // Scheduled before the early return below, so the object is freed whether or not a contact was
    // saved. The deletion waits for the event loop, so the rest of the method can still run on
    // this object.
    deleteLater();
    // Empty, null and non-numeric values all end up as 0 and stop at the next test.
    const qint64 id = qv::IsEmptyOrNull(ID) ? 0 : ID.toLongLong();
    if (id <= 0)
        return; // nothing was saved
    qv::db::Connection& c = Data::SqlServer();
    const qint64 n = qv::console::AddFirstCompany(c, id);
    // Only a negative result is a failure; 0 passes without a report.
    if (n < 0)
        report(QStringLiteral("RemoteKey"), qv::db::ErrCommand, c.LastErrorText());
}

} // namespace qv::backroom
