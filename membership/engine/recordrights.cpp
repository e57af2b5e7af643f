/*
 * Answers whether a user may act on a record by looking for a matching row in permission tables
 * named after the object type. CheckObjectSecurity gets table and key from ObjectTable, has
 * ReadPermitionsDef build the SQL condition for the user, and says yes only when a row comes back.
 * CheckMemberRight is the same test bound to the library's connection and current user.
 * GetDefaultPermitions works apart from them: it goes from login to primary group to that group's
 * creation row, and hands that row's codes back.
 */
#include "recordrights.h"
#include "connection.h"
#include "contactlinks.h"
#include "membershiplibrary.h"
#include "modcheckpermissions.h"
#include "moderrors.h"
#include "prompter.h"
#include "qvvariant.h"
#include "values.h"

namespace qv::membership {

namespace {

const QString kModule = QStringLiteral("modCheckPermissions");

void report(const QString& procedure, qv::db::Connection& c)
{
    modErrors::ReportDescription(QString(), QString(), kModule, procedure,
                                 {-2147217900, c.LastErrorText().isEmpty() ? QStringLiteral("Erro na base de dados.")
                                                                           : c.LastErrorText()});
}

/** The allow pattern of operations 0 to 3: "1" in the operation's place, "[012]" in the others. */
QString allowPattern(int operation)
{
    // Operation 2 gives "[012][012]1[012]". A value outside 0 to 3 would leave no place that
    // demands "1", so CheckObjectSecurity turns such values away or handles them before coming
    // here.
    QString p;
    for (int i = 0; i < 4; ++i)
        p += i == operation ? QStringLiteral("1") : QStringLiteral("[012]");
    return p;
}

} // namespace

// Both outputs are written only when the type is found. The numbers have gaps: 12, for example,
// returns false and leaves them alone. A type added here also needs its permission tables named by
// the suffixes used below.
bool ObjectTable(qint32 objectType, QString* table, QString* keyColumn)
{
    struct Entry {
        int type;
        const char* table;
        const char* key;
    };
    static const Entry entries[] = {{0, "tbClientes", "contacto_id"},          {1, "tbColaboradores", "contacto_id"},
                                    {2, "tbOutros_Contactos", "contacto_id"},  {3, "tbOutsourcing", "contacto_id"},
                                    {4, "tbSeguradoras", "contacto_id"},       {5, "tbClientes_Apolices", "apolice_main_id"},
                                    {6, "tbClientes_Sinistros", "sinistro_id"}, {7, "tbSeguradoras_P_Contas", "PContas_ID"},
                                    {8, "tbContactos_Comunicacoes", "comunicacao_id"},
                                    {9, "tbPacientes", "contacto_id"},         {10, "tbClientes", "contacto_id"},
                                    {11, "tbFornecedores", "contacto_id"},     {15, "tbEntidades_Custos", "contacto_id"},
                                    {22, "tbClientes_Advogados", "contacto_id"}, {100, "tbAssociados", "contacto_id"}};
    for (const Entry& e : entries)
        if (e.type == objectType) {
            *table = QLatin1String(e.table);
            *keyColumn = QLatin1String(e.key);
            return true;
        }
    return false;
}

bool CheckObjectSecurity(qv::db::Connection& c, const QString& user, qint32 recordId, qint32 objectType, qint32 operation)
{
    QString table, key;
    if (!ObjectTable(objectType, &table, &key) || operation < 0 || operation > 4)
        return false;
    if (operation == 4) {
        // Creation is refused for type 8 whatever codes the user holds.
        if (objectType == 8)
            return false;
        // Creation has no digit to test, so the allow pattern stays empty and the condition is
        // built on the code column instead.
        const QString condition =
            modCheckPermissions::ReadPermitionsDef(c, user, QStringLiteral("code"), false, QString(), QString());
        if (condition.isEmpty())
            return false; // no group link: no right
        // The first table with a hit settles it. A miss among the groups goes on to the users, but
        // a failed query ends the check at once.
        for (const QString& suffix : {QStringLiteral("_Permitions_Criar_Groups"), QStringLiteral("_Permitions_Criar_Users")}) {
            const QString t = table + suffix;
            // Asking first keeps an absent table from turning into a failed query that would be
            // reported.
            if (!qv::contacts::IsTableName(c, t))
                continue; // this database has no such table: nobody is listed there
            auto rs = c.OpenRecordset(QStringLiteral("SELECT code FROM %1 WHERE ").arg(t) + condition);
            if (!rs) {
                report(QStringLiteral("CheckObjectSecurity"), c);
                return false;
            }
            if (!rs->EOF_())
                return true;
        }
        return false;
    }
    const QString condition =
        modCheckPermissions::ReadPermitionsDef(c, user, QString(), false, allowPattern(operation), QString());
    // An empty condition must stop here, or the statement below would end in a bare AND.
    if (condition.isEmpty())
        return false;
    // Type 8 is matched in its own table; the other types use the companion table, such as
    // tbAssociados_Permitions for type 100.
    const QString t = objectType == 8 ? table : table + QStringLiteral("_Permitions");
    if (!qv::contacts::IsTableName(c, t))
        return false;
    // For type 100 this reads "SELECT contacto_id FROM tbAssociados_Permitions WHERE contacto_id =
    // ? AND " plus the condition. The condition is joined on after arg(), so a percent sign in it
    // is never taken for a placeholder.
    auto rs = c.OpenRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ? AND ").arg(key, t) + condition, {recordId});
    if (!rs) {
        report(QStringLiteral("CheckObjectSecurity"), c);
        return false;
    }
    return !rs->EOF_();
}

bool CheckMemberRight(qint32 contactId, Operation op)
{
    // The cast relies on Operation having the same numbers as the operation codes. With Create the
    // contactId plays no part, since that branch never reads the record id.
    return CheckObjectSecurity(LibraryConnection(), MembershipLibrary::instance().CurrentUser, contactId, ObjectMembers,
                               int(op));
}

// A failed query is reported and leaves both outputs as the caller passed them, so old text in
// them does not prove that codes were found.
void GetDefaultPermitions(qv::db::Connection& c, QString& user, const QString& file, QString& groupCodes, QString& userCodes)
{
    QString table = file;
    // The test is case-sensitive: a name starting "TB" is looked up as a descrit.
    if (!file.startsWith(QLatin1String("tb"))) {
        auto rs = c.OpenRecordset(QStringLiteral("SELECT related FROM tbContactos_Tipos WHERE descrit = ?"), {file});
        if (!rs) {
            report(QStringLiteral("GetDefaultPermitions"), c);
            return;
        }
        if (rs->EOF_())
            return; // an unknown file: nothing changes, nothing is said
        table = qv::TextOrEmpty(rs->Value(0)).trimmed();
    }
    // An empty login is nobody's: it has no primary group (and never borrows another login's entries).
    qv::db::RecordsetPtr primary;
    if (!user.isEmpty()) {
        // If several links are marked predef, the lowest group_id wins because only the first row
        // is read. The left join keeps a link whose group is gone; its code is then Null and
        // counts as no primary group.
        primary = c.OpenRecordset(QStringLiteral("SELECT g.code FROM tbGroups_Users_Links l INNER JOIN tbUsers u ON u.user_id = l.user_id "
                                                 "LEFT JOIN tbGroups g ON g.group_id = l.group_id "
                                                 "WHERE u.descrit = ? AND l.predef <> 0 ORDER BY l.group_id"),
                                  {user});
        if (!primary) {
            report(QStringLiteral("GetDefaultPermitions"), c);
            return;
        }
    }
    // The tests run left to right: primary is null for an empty login, and a value may be read
    // only once EOF is ruled out. Trimming serves the blank test alone; the lookup uses the code
    // as stored.
    const QString code = !primary || primary->EOF_() || qv::IsEmptyOrNull(primary->Value(0)) ? QString() : primary->Value(0).toString();
    if (code.trimmed().isEmpty()) {
        groupCodes.clear();
        userCodes.clear();
        qv::MsgBox(QStringLiteral("O utilizador não tem um grupo primário definido, deverá comunicar esta situação ao "
                                  "administrador de segurança."),
                   qv::Mb::OkOnly | qv::Mb::Critical);
        return;
    }
    const QString criar = table + QStringLiteral("_Permitions_Criar_Groups");
    // Stays null when the creation table is absent, so that case and a group without a row share
    // the refusal below.
    qv::db::RecordsetPtr row;
    if (qv::contacts::IsTableName(c, criar)) {
        row = c.OpenRecordset(QStringLiteral("SELECT group_code, user_code FROM %1 WHERE code = ?").arg(criar), {code});
        if (!row) {
            report(QStringLiteral("GetDefaultPermitions"), c);
            return;
        }
    }
    if (!row || row->EOF_()) {
        groupCodes.clear();
        userCodes.clear();
        qv::MsgBox(QStringLiteral("O utilizador não pertence a um grupo com permissões para criar um registo no ficheiro "
                                  "indicado, deverá pedir ao administrador de segurança para que lhe atribua as "
                                  "permissões necessárias."),
                   qv::Mb::OkOnly | qv::Mb::Critical);
        return;
    }
    const QString g = qv::TextOrEmpty(row->Value(0));
    groupCodes = g.isEmpty() ? QStringLiteral("$0001") : g;
    // Unlike the group codes, an empty user_code gets no substitute and is passed on empty.
    userCodes = qv::TextOrEmpty(row->Value(1));
}

} // namespace qv::membership
