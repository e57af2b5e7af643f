/*
 * Fills the console's list of bank accounts and saves or deletes single accounts in
 * tbContas_Bancarias. Both writes take the same path: the user's policy is checked first, then a
 * transaction is opened and the table locked, then the rules are queried, then the statement runs
 * and the commit comes last. A refusal or failure on the way therefore returns before the commit.
 * AccountColumns ties the SQL text to the bound values, so the parameter list and both statements
 * have to be built from it in the same order.
 */
#include "bankaccounts.h"
#include "consolelistmodel.h"
#include "listfillers.h"
#include "modcheckpermissions.h"
#include "moddata.h"
#include "parentlocks.h"
#include "qvvariant.h"
#include "tablekeys.h"

namespace qv::catalogs {

// Each call refills the whole list, whatever the argument. The list is cleared before the query
// runs, so when the view cannot be opened the error is reported and the list keeps its headings
// without rows.
void FillContasBancarias(qv::console::FillContext& ctx, qint32)
{
    if (ctx.testConnection)
        ctx.testConnection();
    ctx.list.Clear();
    ctx.list.AddColumn(QStringLiteral("Nº Série"), 1000);
    ctx.list.AddColumn(QStringLiteral("Tipo"), 1500);
    ctx.list.AddColumn(QStringLiteral("Descrição"), 2000);
    ctx.list.AddColumn(QStringLiteral("Banco"), 2500);
    ctx.list.AddColumn(QStringLiteral("Nº Conta"), 1500);
    qv::db::RecordsetPtr rs = ctx.c.OpenRecordset(QStringLiteral("SELECT * FROM vwContas_Bancarias ORDER BY descrit"));
    if (!rs) {
        qv::console::ReportFillError(QStringLiteral("Fill_Contas_Bancarias"), ctx.c.LastErrorText());
        return;
    }
    // Holds rs by reference and so reads whichever record MoveNext has reached. An empty or Null
    // field becomes two spaces.
    const auto cell = [&rs](const char* f) {
        const QVariant v = rs->Value(QLatin1String(f));
        return qv::IsEmptyOrNull(v) ? QStringLiteral("  ") : modData::ValueText(v);
    };
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QString id = modData::ValueText(rs->Value(QStringLiteral("conta_id")));
        // The key is "#" plus conta_id, such as "#12" for account 12, and SelectedRowId cuts the
        // first character off again to get the id. The four cells follow the serial number in
        // column 0, so the description lands in column 2, where the removal question reads it.
        ctx.list.AddRow({QLatin1Char('#') + id, id, 3, {cell("tipo"), cell("descrit"), cell("banco"), cell("conta_no")}});
    }
}

// Shared by the save and the removal. The empty second argument means no field gets the focus, and
// the title given here takes precedence over the console's own caption when the refusal is shown.
Outcome AccountsPolicyRefusal()
{
    return Outcome::Refuse(QStringLiteral("Não tem permissões para alterar as propriedades das contas bancárias, contacte o administrador "
                                  "do sistema para que este lhe estabeleça as permissões necessárias."), QString(),
                   qv::Mb::Critical, QStringLiteral("Sistema de Segurança"));
}

// Built once and then shared. A column added here enters the UPDATE, the INSERT and the parameter
// list together, because SaveAccount derives all three from this list.
const QStringList& AccountColumns()
{
    static const QStringList cols{QStringLiteral("tipo_id"), QStringLiteral("banco_id"), QStringLiteral("code"), QStringLiteral("descrit"),
                                  QStringLiteral("conta_no"), QStringLiteral("nib"), QStringLiteral("saldo"), QStringLiteral("saldo_data"),
                                  QStringLiteral("data_closed"), QStringLiteral("armazem_id"), QStringLiteral("utilizador_id"),
                                  QStringLiteral("protected"), QStringLiteral("inactivo")};
    return cols;
}

namespace {
/** The warehouse/user rule; a refusal, or nothing. */
Outcome checkWarehouse(qv::db::Connection& c, qint32 id, const QVariantHash& values)
{
    const QVariant warehouse = values.value(QStringLiteral("armazem_id"));
    // An account without a warehouse is exempt from the rule. The default Outcome counts as done,
    // which is what SaveAccount tests before it goes on.
    if (qv::IsEmptyOrNull(warehouse))
        return Outcome();
    const QVariant user = values.value(QStringLiteral("utilizador_id"));
    QString sql;
    QVariantList params;
    // An existing account leaves itself out of the count and is compared by warehouse and user
    // together. Saving account 7 with warehouse 2 and no user clashes with account 9 only if that
    // one also has warehouse 2 and a Null user. The Null case needs IS NULL, since "= ?" matches
    // no row in SQL when the value is Null.
    if (id != 0) {
        sql = QStringLiteral("SELECT Count(*) FROM tbContas_Bancarias WHERE conta_id <> ? AND armazem_id = ?");
        params = {id, warehouse};
        if (qv::IsEmptyOrNull(user)) {
            sql += QStringLiteral(" AND utilizador_id IS NULL");
        } else {
            sql += QStringLiteral(" AND utilizador_id = ?");
            params << user;
        }
    } else {
        // A new account is compared by warehouse alone: one existing account with warehouse 2
        // blocks it, whichever user either of them has.
        sql = QStringLiteral("SELECT Count(*) FROM tbContas_Bancarias WHERE armazem_id = ?");
        params = {warehouse};
    }
    bool ok = false;
    const QVariant n = c.Scalar(sql, params, &ok);
    // A query that failed must not pass for a count of 0, which would let the save through.
    if (!ok)
        return Outcome::Fail(c.LastErrorText());
    if (n.toLongLong() == 0)
        return Outcome();
    return Outcome::Refuse(id != 0 ? QStringLiteral("O Armazem e Utilizador que indicou já existe noutra conta. Só pode atribuir uma conta para "
                                            "cada armazem/utilizador.")
                           : QStringLiteral("O Armazem que indicou já existe noutra conta. Só pode atribuir uma conta para cada armazem."));
}
} // namespace

Outcome SaveAccount(qv::db::Connection& c, const QString& user, qint32 id, const QVariantHash& values,
                    const std::function<bool(qint32 id)>& afterWrite)
{
    if (!modCheckPermissions::CheckSecurityPolicy(c, user, QLatin1String(AccountsPolicy)))
        return AccountsPolicyRefusal();
    if (qv::IsEmptyOrNull(values.value(QStringLiteral("tipo_id"))))
        return Outcome::Refuse(QStringLiteral("Não é possível gravar as informações sem indicar o tipo de conta."));
    QVariantList params;
    // Every listed column is written on each save. One that is absent from values yields an
    // invalid QVariant, so an update does not keep the old content of a column the caller left
    // out.
    for (const QString& col : AccountColumns())
        params << values.value(col);
    qv::db::Transaction t(c);
    if (!LockTable(c, QStringLiteral("tbContas_Bancarias")))
        return Outcome::Fail(c.LastErrorText());
    // Has to come after the lock: counted earlier, the result could be outdated by the time the
    // row is written.
    const Outcome check = checkWarehouse(c, id, values);
    if (!check.done())
        return check;
    if (!qv::db::ParentLocks::Keep(c, {{QStringLiteral("tbContas_Bancarias_Tipos"), QStringLiteral("tipo_id"), values.value(QStringLiteral("tipo_id"))},
                                      {QStringLiteral("tbContas_Bancarias_Bancos"), QStringLiteral("banco_id"), values.value(QStringLiteral("banco_id"))}}))
        return Outcome::Fail(c.LastErrorText());
    qint32 saved = id;
    if (id != 0) {
        // The id goes last because its placeholder stands in the WHERE clause, behind those of the
        // columns.
        params << id;
        // The join puts " = ?, " between the names and the text after it completes the last one,
        // so 13 columns give 13 placeholders plus the one for conta_id.
        const qint64 rows = c.Execute(QStringLiteral("UPDATE tbContas_Bancarias SET ") + AccountColumns().join(QStringLiteral(" = ?, "))
                                          + QStringLiteral(" = ? WHERE conta_id = ?"),
                                      params);
        if (rows < 0)
            return Outcome::Fail(c.LastErrorText());
        // No row matched the id, so the account was deleted after the editor had read it.
        if (rows == 0)
            return Outcome::Refuse(RemovedMeanwhile());
    } else {
        // One "?" plus the repeated ", ?" gives as many placeholders as columns: 1 + 12 for the
        // present 13.
        if (c.Execute(QStringLiteral("INSERT INTO tbContas_Bancarias (") + AccountColumns().join(QStringLiteral(", "))
                          + QStringLiteral(") VALUES (?") + QStringLiteral(", ?").repeated(AccountColumns().size() - 1) + QLatin1Char(')'),
                      params)
            < 0)
            return Outcome::Fail(c.LastErrorText());
        bool ok = false;
        const QVariant last = c.LastIdentity(&ok);
        if (!ok || qv::IsEmptyOrNull(last))
            return Outcome::Fail(c.LastErrorText());
        saved = qint32(last.toLongLong());
    }
    // Runs once the id is known, for an insert too, and before the commit, so a false result still
    // stops the save.
    if (afterWrite && !afterWrite(saved))
        return Outcome::Fail(QStringLiteral("A conta %1 não está na lista.").arg(saved));
    if (!t.commit())
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(saved);
}

Outcome RemoveAccount(qv::db::Connection& c, const QString& user, qint32 id)
{
    if (!modCheckPermissions::CheckSecurityPolicy(c, user, QLatin1String(AccountsPolicy)))
        return AccountsPolicyRefusal();
    // The tables that refer to an account, in the order they are checked, each with the end of its
    // refusal sentence.
    static const struct {
        const char* table;
        const char* ending;
    } refs[] = {{"tbCustos_Recibos", " registos dependentes nos pagamentos de custos."},
                {"tbDocumentos_Recibos", " registos dependentes nos recibos de clientes."},
                {"tbDocumentos_Fornec_Recibos", " registos dependentes nos pagamentos a fornecedores."}};
    qv::db::Transaction t(c);
    if (!LockTable(c, QStringLiteral("tbContas_Bancarias")))
        return Outcome::Fail(c.LastErrorText());
    for (const auto& r : refs) {
        bool ok = false;
        // The table name is put into the text because SQL placeholders stand for values only,
        // while the id is bound. With no cost payments and 3 customer receipts, the second pass
        // refuses with "existem 3 registos dependentes nos recibos de clientes."
        const QVariant n = c.Scalar(QStringLiteral("SELECT Count(*) AS no FROM %1 WHERE conta_id = ?").arg(QLatin1String(r.table)), {id}, &ok);
        if (!ok)
            return Outcome::Fail(c.LastErrorText());
        if (n.toLongLong() != 0)
            return Outcome::Refuse(QStringLiteral("Não é possível remover esta conta porque existem ") + modData::ValueText(n)
                           + QString::fromUtf8(r.ending));
    }
    // Only a negative result is a failure. An account that is already gone also ends as done, and
    // the console then drops its row.
    if (c.Execute(QStringLiteral("DELETE FROM tbContas_Bancarias WHERE conta_id = ?"), {id}) < 0)
        return Outcome::Fail(c.LastErrorText());
    if (!t.commit())
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(id);
}

} // namespace qv::catalogs
