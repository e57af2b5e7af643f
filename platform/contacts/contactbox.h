#pragma once
/** @file The base of the twelve contact boxes: the connection a host hands over (the box keeps none of its
 *  own and never ends a transaction it did not begin), the contact shown, the load call every box answers,
 *  and the change signal. What a box does with code-filled values is not an edit: loading raises no Changed.
 *
 *  Load call, by name: LoadContact(ContactId, NewRecord, Conn, Found, User, Password), trailing arguments
 *  optional. ContactId Empty or 0 with NewRecord True empties the box for a new contact; Conn, when given,
 *  becomes the box's connection; Found (by reference) comes back True when the contact was read; User and
 *  Password (scrambled) are kept for boxes that act for the user (communications, relations). Returns True
 *  when the box is loaded (a new contact counts). */
#include "connection.h"
#include "contactsexport.h"
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace qv::contacts {

class QV_CONTACTS_EXPORT ContactBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* Connection READ Connection WRITE setConnection)
    Q_PROPERTY(qint32 ContactId READ ContactId WRITE setContactId)
public:
    explicit ContactBox(QWidget* parent = nullptr);

    QObject* Connection() const;
    void setConnection(QObject* c);
    qint32 ContactId() const { return m_contactId; }
    /** The id a save gave the contact; boxes that hold rows for a new contact write them against it. */
    virtual void setContactId(qint32 id) { m_contactId = id; }

    Q_INVOKABLE bool LoadContact(const QVariant& ContactId, bool NewRecord, QObject* Conn, bool& Found,
                                 const QString& User, const QString& Password);
    Q_INVOKABLE bool LoadContact(const QVariant& ContactId, bool NewRecord, QObject* Conn, bool& Found,
                                 const QString& User);
    Q_INVOKABLE bool LoadContact(const QVariant& ContactId, bool NewRecord, QObject* Conn, bool& Found);
    Q_INVOKABLE bool LoadContact(const QVariant& ContactId = QVariant(), bool NewRecord = false, QObject* Conn = nullptr);

    /** The connection as the data layer's type; nullptr when none is set. */
    qv::db::Connection* db() const;
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    bool loading() const { return m_loading; }

Q_SIGNALS:
    void Changed();

protected:
    /** Reads the contact (id > 0) or empties the box (id 0); *found true when the contact was read. False on a
     *  failure the box has reported. */
    virtual bool load(qint32 id, bool* found) = 0;
    /** Emits Changed unless the box is loading. */
    void markChanged();
    /** Reports a failure by the error convention under the box's class name. */
    void report(const QString& procedure, const QString& description) const;
    /** True when the connection is open; reports under procedure otherwise. */
    bool ready(const QString& procedure) const;

    /** Runs f with the loading flag raised (no Changed from code-filled controls). */
    template <class F>
    auto whileLoading(F f)
    {
        const bool was = m_loading;
        m_loading = true;
        struct Reset {
            bool& flag;
            bool was;
            ~Reset() { flag = was; }
        } reset{m_loading, was};
        return f();
    }

private:
    QPointer<qv::db::Connection> m_connection;
    qint32 m_contactId = 0;
    QString m_user, m_password;
    bool m_loading = false;
};

/** A contact id from a late-bound argument: Empty, Null, blank or not a number give 0. */
QV_CONTACTS_EXPORT qint32 ContactIdOf(const QVariant& v);

} // namespace qv::contacts
