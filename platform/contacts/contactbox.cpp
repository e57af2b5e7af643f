/*
 * Keeps what the contact boxes share: connection, contact id, user, password and the loading flag.
 * The shorter LoadContact forms fill in the kept user and password and end in the full one, which
 * stores its arguments and then runs the derived box's load() with the flag raised, so
 * markChanged() stays silent. The connection is held by a QPointer and reads as nullptr once that
 * object is destroyed.
 */
#include "contactbox.h"
#include "faultlog.h"

namespace qv::contacts {

ContactBox::ContactBox(QWidget* parent) : QWidget(parent) {}

QObject* ContactBox::Connection() const
{
    return m_connection.data();
}

void ContactBox::setConnection(QObject* c)
{
    // An object of another type gives nullptr and so clears the connection instead of keeping the
    // old one.
    m_connection = qobject_cast<qv::db::Connection*>(c);
}

qv::db::Connection* ContactBox::db() const
{
    return m_connection.data();
}

bool ContactBox::LoadContact(const QVariant& ContactId, bool NewRecord, QObject* Conn, bool& Found, const QString& User,
                             const QString& Password)
{
    m_user = User;
    m_password = Password;
    if (Conn)
        setConnection(Conn);
    const qint32 id = NewRecord ? 0 : ContactIdOf(ContactId);
    // Set directly, so an overridden setContactId does not run on a load. load() already sees the
    // new id, which stays even if it fails.
    m_contactId = id;
    bool found = false;
    const bool ok = whileLoading([&] { return load(id, &found); });
    Found = found;
    return ok;
}

bool ContactBox::LoadContact(const QVariant& ContactId, bool NewRecord, QObject* Conn, bool& Found, const QString& User)
{
    return LoadContact(ContactId, NewRecord, Conn, Found, User, m_password);
}

bool ContactBox::LoadContact(const QVariant& ContactId, bool NewRecord, QObject* Conn, bool& Found)
{
    return LoadContact(ContactId, NewRecord, Conn, Found, m_user, m_password);
}

bool ContactBox::LoadContact(const QVariant& ContactId, bool NewRecord, QObject* Conn)
{
    bool found = false;
    return LoadContact(ContactId, NewRecord, Conn, found, m_user, m_password);
}

void ContactBox::markChanged()
{
    if (!m_loading)
        Q_EMIT Changed();
}

void ContactBox::report(const QString& procedure, const QString& description) const
{
    // Keeps the part after the last "::", so "a::b::Box" is reported as "Box".
    qv::ReportError(QString::fromLatin1(metaObject()->className()).section(QStringLiteral("::"), -1), procedure, 1,
                    description);
}

bool ContactBox::ready(const QString& procedure) const
{
    if (db() && db()->State() == 1)
        return true;
    report(procedure, QStringLiteral("A ligação à base de dados não está definida ou está fechada."));
    return false;
}

qint32 ContactIdOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    // Decimals are cut off: "12.7" gives 12.
    return ok ? qint32(d) : 0;
}

} // namespace qv::contacts
