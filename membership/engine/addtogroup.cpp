/*
 * Puts a contact into a contact file through a procedure registered at load time, and wraps that
 * call for new members. addToGroup keeps two outcomes apart: a null result with ok false means
 * that a statement failed, while ok true comes with a numbered row, 0 for done and the rest for
 * refusals. It checks file, table and contact before it opens the transaction, so a refusal writes
 * nothing. AddUserToGroup fetches the default codes, calls the procedure by name and turns a
 * failed call or a refusal into a message.
 */
#include "addtogroup.h"
#include "connection.h"
#include "contactlinks.h"
#include "moderrors.h"
#include "procedures.h"
#include "prompter.h"
#include "qvvariant.h"
#include "recordrights.h"
#include "values.h"

namespace qv::membership {

using qv::db::Connection;
using qv::db::RecordsetPtr;

namespace {

RecordsetPtr answer(int number, const QString& descrit)
{
    return qv::db::Recordset::FromRows({QStringLiteral("error_number"), QStringLiteral("error_descrit")},
                                       {{number, descrit}});
}

RecordsetPtr addToGroup(Connection& c, const QVariantList& args, bool* ok)
{
    *ok = false;
    bool idOk = false;
    const qint64 id = args.value(0).toLongLong(&idOk);
    const QString file = qv::TextOrEmpty(args.value(1)).trimmed();
    // Null codes become empty text, so the permission row gets "" and not Null.
    const QVariant groups = qv::IsEmptyOrNull(args.value(2)) ? QVariant(QString()) : QVariant(args.value(2).toString());
    const QVariant users = qv::IsEmptyOrNull(args.value(3)) ? QVariant(QString()) : QVariant(args.value(3).toString());

    // The prefix test is case-sensitive and picks the lookup column: "Clientes" is matched against
    // descrit and its table read from related, while a "tb" name is matched against related and is
    // itself the table.
    const bool byTable = file.startsWith(QLatin1String("tb"));
    auto type = c.OpenRecordset(byTable ? QStringLiteral("SELECT contacto_tipo_id, related FROM tbContactos_Tipos WHERE related = ? "
                                                         "ORDER BY contacto_tipo_id")
                                        : QStringLiteral("SELECT contacto_tipo_id, related FROM tbContactos_Tipos WHERE descrit = ? "
                                                         "ORDER BY contacto_tipo_id"),
                                {file});
    if (!type)
        return nullptr;
    if (!byTable && type->EOF_()) {
        *ok = true;
        return answer(1, QStringLiteral("o ficheiro \"%1\" não existe").arg(file));
    }
    // Only a "tb" name can arrive here without a row. typeId then stays invalid, and the link step
    // below is skipped.
    const QVariant typeId = type->EOF_() ? QVariant() : type->Value(0);
    const QString table = byTable ? file : qv::TextOrEmpty(type->Value(1)).trimmed();
    // A table name cannot be bound as a parameter and goes into the SQL text below, so it must
    // pass this check first.
    if (!qv::contacts::IsTableName(c, table)) {
        *ok = true;
        return answer(2, QStringLiteral("a tabela do ficheiro \"%1\" não existe").arg(file));
    }
    bool found = false;
    const QVariant contact = c.Scalar(QStringLiteral("SELECT contacto_id FROM tbContactos WHERE contacto_id = ?"), {id}, &found);
    // found is used as the query's success, not as proof of a row; a contact that does not exist
    // shows as an invalid value in the next test.
    if (!found)
        return nullptr;
    // Text that is not a number converts to 0, so idOk is needed to keep it from standing for a
    // contact numbered 0.
    if (!idOk || !contact.isValid()) {
        *ok = true;
        return answer(3, QStringLiteral("o contacto não existe"));
    }

    // Each return between here and commit() leaves the transaction uncommitted, so the rows are
    // kept together or not at all.
    qv::db::Transaction t(c);
    // each row only when it is missing, so a second call leaves one of each
    auto missing = [&](const QString& sql, const QVariantList& params, bool* bad) {
        // False means either that the row exists or that the count failed. Only bad tells them
        // apart, which is why failed is tested after each use.
        bool ok2 = false;
        const QVariant n = c.Scalar(sql, params, &ok2);
        *bad = !ok2;
        return ok2 && n.toLongLong() == 0;
    };
    bool failed = false;
    if (typeId.isValid()
        && missing(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = ? AND contacto_tipo_id = ?"),
                   {id, typeId}, &failed)
        && c.Execute(QStringLiteral("INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (?, ?)"),
                     {id, typeId})
               < 0)
        return nullptr;
    if (failed)
        return nullptr;
    if (missing(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE contacto_id = ?").arg(table), {id}, &failed)
        && c.Execute(QStringLiteral("INSERT INTO %1 (contacto_id) VALUES (?)").arg(table), {id}) < 0)
        return nullptr;
    if (failed)
        return nullptr;
    const QString permitions = table + QStringLiteral("_Permitions");
    if (qv::contacts::IsTableName(c, permitions)) {
        const qint64 n = c.Execute(QStringLiteral("UPDATE %1 SET group_code = ?, user_code = ? WHERE contacto_id = ?").arg(permitions),
                                   {groups, users, id});
        if (n < 0)
            return nullptr;
        // No row updated means the contact has no permission row yet, so one is inserted with the
        // same codes.
        if (n == 0
            && c.Execute(QStringLiteral("INSERT INTO %1 (contacto_id, group_code, user_code) VALUES (?, ?, ?)").arg(permitions),
                         {id, groups, users})
                   < 0)
            return nullptr;
    }
    if (!t.commit())
        return nullptr;
    *ok = true;
    return answer(0, QString());
}

} // namespace

void RegisterMembershipProcedures()
{
    qv::db::Procedures::Register(AddToGroupProcedure(), addToGroup);
}

// The procedure is there for every process that loads the members library.
Q_CONSTRUCTOR_FUNCTION(RegisterMembershipProcedures)

bool AddUserToGroup(Connection& c, const QString& user, qint32 contactId, const QString& file)
{
    if (c.State() != 1)
        return false;
    QString login = user;
    QString groups, users;
    GetDefaultPermitions(c, login, file, groups, users);
    // With no default codes there is nothing to grant, and the caller gets false without a
    // message.
    if (groups.isEmpty() && users.isEmpty())
        return false;
    bool ok = false;
    auto rs = c.CallProcedure(AddToGroupProcedure(), {contactId, file, groups, users}, &ok);
    if (!ok) { // the call failed: the error convention, not the server's missing answer
        modErrors::ReportDescription(QStringLiteral("Associados"), QStringLiteral("Associados"), QStringLiteral("frmInicial"),
                                     QStringLiteral("AddUserToGroup"),
                                     {qv::db::ErrCommand, c.LastErrorText().isEmpty() ? QStringLiteral("Erro na base de dados.")
                                                                                       : c.LastErrorText()});
        return false;
    }
    const QString title = QStringLiteral("Ficheiros");
    if (!rs || rs->EOF_()) {
        qv::MsgBox(QStringLiteral("EOF: Não foi possível receber a confirmação do servidor de dados."), qv::Mb::OkOnly, title);
        return false;
    }
    const int number = rs->Value(QStringLiteral("error_number")).toInt();
    // error_descrit is the tail of a sentence: number 3 reads "Não é possivel adicionar o registo
    // porque o contacto não existe."
    if (number != 0) {
        qv::MsgBox(QStringLiteral("Não é possivel adicionar o registo porque ") + rs->Value(QStringLiteral("error_descrit")).toString()
                       + QStringLiteral("."),
                   qv::Mb::OkOnly, title);
        return false;
    }
    return true;
}

} // namespace qv::membership
