/*
 * Deletes a contact together with the rows that hang on it, as a procedure handler registered by
 * name when the library loads. DeleteContact calls that name through the connection, deleteContact
 * checks for protection and a linked user before deleting in one transaction, and the one-row
 * answer is turned into a DeleteOutcome. The two queries at the end read a contact's audit columns
 * and its removal flag without changing anything.
 */
#include "deletecontact.h"
#include "contactlinks.h"
#include "procedures.h"
#include <QStringList>

namespace qv::contacts {

using qv::db::Connection;
using qv::db::RecordsetPtr;

namespace {

// Has to stay above the Q_CONSTRUCTOR_FUNCTION line: objects in one source file are initialised in
// order, and the registration uses this name while the library loads.
const QString ProcName = QStringLiteral("spDELETE_CONTACTO");

// The column names are a contract with DeleteContact, which reads both by name.
RecordsetPtr answer(int number, const QString& descrit)
{
    return qv::db::Recordset::FromRows({QStringLiteral("error_number"), QStringLiteral("error_descrit")},
                                       {{number, descrit}});
}

/** Rows keyed by contacto_id in the contact's own tables (those of other parts only when they exist). */
const QStringList& ownTables()
{
    static const QStringList t{QStringLiteral("tbContactos_Singulares"), QStringLiteral("tbContactos_Institucionais"),
                               QStringLiteral("tbContactos_Moradas"),    QStringLiteral("tbContactos_Telefones"),
                               QStringLiteral("tbContactos_Emails"),     QStringLiteral("tbContactos_Obs"),
                               QStringLiteral("tbContactos_Fotos"),      QStringLiteral("tbContactos_Comunicacoes"),
                               QStringLiteral("tbContactos_Eventos"),    QStringLiteral("tbContactos_Tipos_Links")};
    return t;
}

// A null return means a database call failed. A contact that is absent, protected or tied to a
// user gives ok true with a non-zero number, so the caller can tell a refusal from a failure. Only
// the first argument is read.
RecordsetPtr deleteContact(Connection& c, const QVariantList& args, bool* ok)
{
    *ok = false;
    bool idOk = false;
    const qint64 id = args.value(0).toLongLong(&idOk);
    if (!idOk)
        return answer(1, QStringLiteral("o contacto não existe."));
    auto row = c.OpenRecordset(QStringLiteral("SELECT user_delete FROM tbContactos WHERE contacto_id = ?"), {id});
    if (!row)
        return nullptr;
    if (row->EOF_()) {
        *ok = true;
        return answer(1, QStringLiteral("o contacto não existe."));
    }
    const QVariant protect = row->Value(0);
    // A Null flag protects the contact just as a non-zero one does; deletion needs an explicit 0.
    if (protect.isNull() || protect.toLongLong() != 0) {
        *ok = true;
        return answer(2, QStringLiteral("o contacto está protegido pelo sistema."));
    }
    auto user = c.OpenRecordset(QStringLiteral("SELECT descrit FROM tbUsers WHERE contacto_id = ? ORDER BY user_id"), {id});
    if (!user)
        return nullptr;
    if (!user->EOF_()) {
        *ok = true;
        return answer(3, QStringLiteral("o contacto está associado ao utilizador %1.").arg(user->Value(0).toString()));
    }

    QStringList tables = ownTables();
    auto files = c.OpenRecordset(QStringLiteral("SELECT DISTINCT related FROM tbContactos_Tipos WHERE related IS NOT NULL"));
    if (!files)
        return nullptr;
    // Each related table brings a companion: "tbX" adds "tbX" and "tbX_Permitions". A table
    // already in the fixed list does no harm, as its second DELETE simply matches no rows.
    for (; !files->EOF_(); files->MoveNext()) {
        const QString t = files->Value(0).toString().trimmed();
        tables << t << t + QStringLiteral("_Permitions");
    }
    qv::db::Transaction tr(c);
    for (const QString& t : tables) {
        // A table name cannot be bound as a parameter and goes into the SQL text, so it has to
        // pass this check first.
        if (!IsTableName(c, t))
            continue; // a file whose table this database does not have
        if (c.Execute(QStringLiteral("DELETE FROM %1 WHERE contacto_id = ?").arg(t), {id}) < 0)
            return nullptr;
    }
    // Relations are removed from both sides, whether the contact owns the row or is the other
    // party. The contact's own row goes last, after the rows that refer to it.
    if (c.Execute(QStringLiteral("DELETE FROM tbContactos_Links WHERE contacto_id = ? OR Contacto_Link_ID = ?"), {id, id}) < 0
        || c.Execute(QStringLiteral("DELETE FROM tbContactos WHERE contacto_id = ?"), {id}) < 0)
        return nullptr;
    if (!tr.commit())
        return nullptr;
    *ok = true;
    return answer(0, QString());
}

} // namespace

void RegisterContactProcedures()
{
    qv::db::Procedures::Register(ProcName, deleteContact);
}

// The procedure is there for every process that loads the library.
Q_CONSTRUCTOR_FUNCTION(RegisterContactProcedures)

DeleteOutcome DeleteContact(Connection& c, qint32 id)
{
    // On success the kind stays as DeleteOutcome sets it initially; only a failure or a non-zero
    // error number changes it.
    DeleteOutcome out;
    bool ok = false;
    auto rs = c.CallProcedure(ProcName, {id, 0}, &ok);
    if (!ok || !rs || rs->EOF_()) {
        out.kind = qv::Outcome::Kind::Failed;
        out.message = c.LastErrorText(); // as the connection has it, even when nothing was answered
        return out;
    }
    out.errorNumber = rs->Value(QStringLiteral("error_number")).toInt();
    out.message = rs->Value(QStringLiteral("error_descrit")).toString();
    if (out.errorNumber != 0)
        out.kind = qv::Outcome::Kind::Refused;
    return out;
}

qv::db::RecordsetPtr OpenContactAudit(qv::db::Connection& c, qint32 id)
{
    return c.OpenRecordset(QStringLiteral("SELECT modified_by, modified_date, created_by, created_date FROM tbContactos "
                                          "WHERE contacto_id = ?"),
                           {id});
}

// Reads the same user_delete flag that deleteContact tests, along with the name. An unknown id
// gives a recordset with no row.
qv::db::RecordsetPtr OpenContactRemoval(qv::db::Connection& c, qint32 id)
{
    return c.OpenRecordset(QStringLiteral("SELECT user_delete, nome_union FROM tbContactos WHERE contacto_id = ?"), {id});
}

} // namespace qv::contacts
