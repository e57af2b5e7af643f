/*
 * Fills the console lists of the catalogues and carries out the loads, saves and removals behind
 * them. Fillers clear the list, add columns and then rows keyed by '#' plus the id, the form in
 * which the console handlers read the id back. Loaders answer nullopt for a missing row as well as
 * for a failure, and the optional ok flag tells the two apart. Saves that have input rules check
 * them before writing. Apart from titles, a removal holds the row, counts its dependants, deletes
 * and commits inside one transaction, and each early return leaves that transaction uncommitted.
 */
#include "lawcatalogues.h"
#include "commercialconsole.h"
#include "consolelistmodel.h"
#include "currency.h"
#include "listfillers.h"
#include "moddata.h"
#include "parentlocks.h"
#include "prompter.h"
#include "qvvariant.h"
#include "rowstream.h"
#include "tablekeys.h"
#include "tablerows.h"
#include "values.h"
#include "vbruntime.h"

namespace qv::contactcat {

using qv::catalogs::NewKey;
using qv::catalogs::RemovedMeanwhile;
using qv::catalogs::SaveRow;
using qv::catalogs::TrimmedOrNull;
using qv::catalogs::WriteRow;
using qv::console::FillContext;
using qv::console::ListRow;

namespace {

/** The text of a value as the lists show it: two blanks for Null. */
QString cell(const QVariant& v)
{
    return qv::IsEmptyOrNull(v) ? QStringLiteral("  ") : modData::ValueText(v);
}

// Common opening of a full fill. The connection test is an optional hook and runs before the list
// is cleared; the columns are added again by each filler afterwards.
void start(FillContext& ctx)
{
    if (ctx.testConnection)
        ctx.testConnection();
    ctx.list.Clear();
}

// Selects by key, so it has to run after the row is in the list. An unknown key changes nothing,
// and the scroll hook may be absent.
void select(FillContext& ctx, const QString& key)
{
    const int row = ctx.list.FindKey(key);
    if (row < 0)
        return;
    ctx.list.SetCurrentRow(row);
    if (ctx.scrollTo)
        ctx.scrollTo(row);
}

/** The first row of a keyed query; nullopt when none, *ok false on failure. */
qv::db::RecordsetPtr one(qv::db::Connection& c, const QString& sql, qint64 id, bool* ok)
{
    // The record set comes back standing on its first row, ready for Value(). No row gives null
    // with *ok true, a failed query null with *ok false; ok itself may be null.
    qv::db::RecordsetPtr rs = c.OpenRecordset(sql, {id});
    if (ok)
        *ok = rs != nullptr;
    if (!rs || rs->EOF_())
        return nullptr;
    return rs;
}

// Gives either a Currency or Null: a value that cannot be read as a Currency also becomes Null, so
// callers have just these two cases.
QVariant money(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return QVariant();
    const std::optional<qv::Currency> m = qv::Currency::fromVariant(v);
    return m ? QVariant::fromValue(*m) : QVariant();
}

/** Count of rows of table whose column equals value; nullopt on failure. */
std::optional<qint64> dependants(qv::db::Connection& c, const QString& table, const QString& column, qint64 value)
{
    bool ok = false;
    // Table and column names cannot be bound as parameters and are put into the text, so callers
    // must pass fixed names and never input. The value itself is bound.
    const QVariant n = c.Scalar(QStringLiteral("SELECT COUNT(*) AS no FROM %1 WHERE %2 = ?").arg(table, column), {value}, &ok);
    if (!ok)
        return std::nullopt;
    return n.toLongLong();
}

/** Holds the row a removal counts for (until its transaction ends), so a writer of a row pointing at it
 *  waits for the removal, or the removal for the writer. */
bool hold(qv::db::Connection& c, const QString& table, const QString& key, qint32 id)
{
    return qv::db::ParentLocks::Hold(c, table, key, id);
}

// Last step of a removal. It commits the caller's transaction, so everything that belongs to the
// removal must be done before this call. Only a negative result of Remove is a failure; anything
// else goes on to the commit.
Outcome deleteRow(qv::db::Connection& c, qv::db::Transaction& t, const QString& table, const QString& key, qint32 id)
{
    if (qv::db::ParentLocks::Remove(c, table, key, id) < 0)
        return Outcome::Fail(c.LastErrorText());
    if (!t.commit())
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(id);
}

// The two names differ only in their ending: this one holds the expense types, the next one the
// entries that refer to expense types and lawyers.
const QString kPrecos = QStringLiteral("tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos");
const QString kLancamentos = QStringLiteral("tbProcessos_Trabalhos_Tarefas_Lancamentos");

} // namespace

// ------------------------------------------------------------------ lists

void FillAdvogados(FillContext& ctx, qint32)
{
    start(ctx);
    ctx.list.AddColumn(QStringLiteral("Nº Série"), 1000);
    ctx.list.AddColumn(QStringLiteral("Advogado"), 6000);
    qv::db::RecordsetPtr rs = ctx.c.OpenRecordset(QStringLiteral("SELECT * FROM vwAdvogados ORDER BY advogado_descrit"));
    // The headers are already in place here, so a failed query leaves an empty list with its
    // columns.
    if (!rs) {
        qv::console::ReportFillError(QStringLiteral("Fill_Advogados"), ctx.c);
        return;
    }
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QVariant name = rs->Value(QStringLiteral("advogado_descrit"));
        if (qv::IsEmptyOrNull(name))
            continue;
        const QString id = modData::ValueText(rs->Value(QStringLiteral("advogado_id")));
        // Key, text of column 0, and the texts from column 1 on: lawyer 12 has the key "#12" and
        // the text "12". Removals take the id from the key and "Abrir" takes it from the text, so
        // both must keep this form.
        ctx.list.AddRow({QLatin1Char('#') + id, id, 3, {modData::ValueText(name)}});
    }
}

void FillTitulos(FillContext& ctx, qint32)
{
    start(ctx);
    ctx.list.AddColumn(QStringLiteral("Nº Série"), 1000);
    ctx.list.AddColumn(QStringLiteral("Titulo"), 1100);
    ctx.list.AddColumn(QStringLiteral("Titulo de Mailings"), 3500);
    qv::db::RecordsetPtr rs = ctx.c.OpenRecordset(QStringLiteral("SELECT * FROM tbTitulos ORDER BY descrit"));
    if (!rs) {
        qv::console::ReportFillError(QStringLiteral("Fill_Titulos"), ctx.c);
        return;
    }
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QString id = modData::ValueText(rs->Value(QStringLiteral("titulo_id")));
        ctx.list.AddRow({QLatin1Char('#') + id, id, 3, {cell(rs->Value(QStringLiteral("descrit"))), cell(rs->Value(QStringLiteral("mailling")))}});
    }
}

void FillAdvogadosPrecos(FillContext& ctx, qint32 id)
{
    start(ctx);
    ctx.list.AddColumn(QStringLiteral("Nº Série"), 800);
    ctx.list.AddColumn(QStringLiteral("Descrição"), 4500);
    ctx.list.AddColumn(QStringLiteral("Preço"), 1500);
    ctx.list.AddColumn(QStringLiteral("Base"), 1500);
    // The LEFT JOIN keeps expense types that have no base. The join must not become an inner one,
    // or those rows would vanish from the list.
    qv::db::RecordsetPtr rs = ctx.c.OpenRecordset(
        QStringLiteral("SELECT p.*, b.descrit AS base FROM %1 p LEFT JOIN tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases b"
                       " ON p.base_id = b.base_id WHERE p.counter = 0 OR p.counter IS NULL ORDER BY p.descrit")
            .arg(kPrecos));
    if (!rs) {
        qv::console::ReportFillError(QStringLiteral("Fill_Advogados_Precos"), ctx.c);
        return;
    }
    QString selected;
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QVariant key = rs->Value(QStringLiteral("preco_id"));
        const QString idText = modData::ValueText(key);
        ctx.list.AddRow({QLatin1Char('#') + idText, idText, 3,
                         {modData::ListField(rs, QStringLiteral("descrit"), 3), modData::ListField(rs, QStringLiteral("preco"), 4),
                          modData::ListField(rs, QStringLiteral("base"), 3)}});
        // The key is only remembered here; the selection follows once all rows are in. An id of 0
        // asks for no selection.
        if (id != 0 && key.toLongLong() == id)
            selected = QLatin1Char('#') + idText;
    }
    // Stays empty when the wanted row was left out by the counter condition, and then nothing is
    // selected.
    if (!selected.isEmpty())
        select(ctx, selected);
}

QString RelationMark(const QVariant& flag)
{
    if (qv::IsEmptyOrNull(flag))
        return QStringLiteral(" ");
    // Any number other than 0 gives "(Sim)". Null has to be caught before this, as it has a mark
    // of its own.
    return qv::ToDouble(flag) != 0 ? QStringLiteral("(Sim)") : QStringLiteral("...");
}

void FillRelacoes(FillContext& ctx, qint32 id)
{
    // Shared by the single-row refresh and the full list, so a row reads the same whichever way it
    // was written.
    const auto texts = [](const qv::db::RecordsetPtr& rs) {
        return QStringList{cell(rs->Value(QStringLiteral("descrit"))), RelationMark(rs->Value(QStringLiteral("relate_singulares"))),
                           RelationMark(rs->Value(QStringLiteral("relate_institucionais"))),
                           RelationMark(rs->Value(QStringLiteral("relate_singulares_institucionais")))};
    };
    // Refresh of one item: the list is not cleared, so columns, order and the other rows stay as
    // they are.
    if (id != 0) {
        if (ctx.testConnection)
            ctx.testConnection();
        const QString key = QLatin1Char('#') + QString::number(id);
        const int row = ctx.list.FindKey(key);
        // Looked up before the query, since without a listed row there is nowhere to put the
        // texts.
        if (row < 0) {
            qv::console::ReportFillError(QStringLiteral("Fill_Relacoes"), QStringLiteral("O item %1 não está na lista.").arg(key));
            return;
        }
        qv::db::RecordsetPtr rs = ctx.c.OpenRecordset(QStringLiteral("SELECT * FROM tbContactos_Links_Tipos WHERE tipo_id = ?"), {id});
        if (!rs) {
            qv::console::ReportFillError(QStringLiteral("Fill_Relacoes"), ctx.c);
            return;
        }
        if (!rs->EOF_()) {
            const QStringList t = texts(rs);
            // Column 0 holds the id, so text i belongs in column i + 1: the description goes to 1
            // and the three marks to 2, 3 and 4.
            for (int i = 0; i < t.size(); ++i)
                ctx.list.SetCell(row, i + 1, t.at(i));
        }
        select(ctx, key);
        return;
    }
    start(ctx);
    ctx.list.AddColumn(QStringLiteral("Nº Série"), 1000);
    ctx.list.AddColumn(QStringLiteral("Tipo de Relação"), 3000);
    ctx.list.AddColumn(QStringLiteral("Singulares/Singulares"), 2000, Qt::AlignHCenter);
    ctx.list.AddColumn(QStringLiteral("Institucionais/Institucionais"), 2200, Qt::AlignHCenter);
    ctx.list.AddColumn(QStringLiteral("Singulares/Institucionais"), 2000, Qt::AlignHCenter);
    qv::db::RecordsetPtr rs = ctx.c.OpenRecordset(QStringLiteral("SELECT * FROM tbContactos_Links_Tipos ORDER BY tipo_id"));
    if (!rs) {
        qv::console::ReportFillError(QStringLiteral("Fill_Relacoes"), ctx.c);
        return;
    }
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QString idText = modData::ValueText(rs->Value(QStringLiteral("tipo_id")));
        ctx.list.AddRow({QLatin1Char('#') + idText, idText, 3, texts(rs)});
    }
}

QString PostalCodesQuestion()
{
    return QStringLiteral("A tabela dos códigos postais tem muitos registos. É provável que demore algum tempo para receber todos os "
                          "dados do servidor. Tem a certeza que deseja abrir esta tabela ?");
}

void FillCPostais(FillContext& ctx, qint32)
{
    start(ctx);
    // Asked after start(), so the previous list is already gone when the user answers No.
    if (qv::MsgBox(PostalCodesQuestion(), qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Códigos Postais")) != qv::Mb::Yes)
        return;
    ctx.list.AddColumn(QStringLiteral("Nº Série"), 1000);
    ctx.list.AddColumn(QStringLiteral("Código Postal"), 1100);
    ctx.list.AddColumn(QStringLiteral("Localidade"), 2000);
    ctx.list.AddColumn(QStringLiteral("Concelho"), 2000);
    ctx.list.AddColumn(QStringLiteral("Distrito"), 2000);
    // Many rows: read forward only, straight into the list, without a record set in between; nothing else
    // runs on the connection meanwhile, so the rows come as the server sends them.
    qv::db::RowStream q(ctx.c, QStringLiteral(
        "SELECT cpostal_id, codigo, localidade, concelho, distrito FROM tbContactos_Moradas_Cpostais ORDER BY codigo"),
        {}, qv::db::RowStream::Alone);
    // Fields are read by position: 0 is cpostal_id, then codigo, localidade, concelho and distrito
    // as 1 to 4. A change in the SELECT order must be followed here and in the column headers.
    const auto text = [&q](int i) {
        const QVariant v = q.Value(i);
        return v.isNull() ? QStringLiteral("  ") : v.toString();
    };
    // Gathered first and handed over in a single AddRows call instead of one call for each row.
    QList<ListRow> rows;
    while (q.Next()) {
        const QString id = q.Value(0).toString();
        rows.append({QLatin1Char('#') + id, id, 3, {text(1), text(2), text(3), text(4)}});
    }
    ctx.list.AddRows(rows); // on a failure, the rows read before it stay listed
    // The loop ends both at the last row and on an error, so the failure has to be asked for
    // separately.
    if (q.Failed())
        qv::console::ReportFillError(QStringLiteral("Fill_CPostais"), q.Error());
}

// ------------------------------------------------------------------ lawyers

std::optional<Lawyer> LoadLawyer(qv::db::Connection& c, qint32 id, bool* ok)
{
    qv::db::RecordsetPtr rs = one(c, QStringLiteral("SELECT * FROM vwAdvogados WHERE advogado_id = ?"), id, ok);
    if (!rs)
        return std::nullopt;
    Lawyer l;
    // Whatever counts as empty is turned into a plain Null, the state that SaveLawyer refuses.
    l.contactId = qv::IsEmptyOrNull(rs->Value(QStringLiteral("contacto_id"))) ? QVariant() : rs->Value(QStringLiteral("contacto_id"));
    l.name = modData::ValueText(rs->Value(QStringLiteral("advogado_descrit")));
    l.price = money(rs->Value(QStringLiteral("preco")));
    l.active = qv::IsNonZero(rs->Value(QStringLiteral("activo")));
    return l;
}

std::optional<QString> ContactName(qv::db::Connection& c, qint64 contactId, bool* ok)
{
    qv::db::RecordsetPtr rs = one(c, QStringLiteral("SELECT contacto_id, nome_union FROM tbContactos WHERE contacto_id = ?"), contactId, ok);
    if (!rs)
        return std::nullopt;
    return modData::ValueText(rs->Value(QStringLiteral("nome_union")));
}

Outcome SaveLawyer(qv::db::Connection& c, qint32 id, const QVariant& contactId, bool active, const QVariant& price)
{
    // The text test catches an empty string, which toLongLong below would turn into contact 0.
    if (qv::IsEmptyOrNull(contactId) || contactId.toString().isEmpty())
        return Outcome::Refuse(QStringLiteral("Não é possível gravar o registo sem indicar o advogado."));
    // Column names and values are matched by position, so the two lists must be changed together.
    // The flag is stored as 1 or 0.
    return SaveRow(c, id, QStringLiteral("tbAdvogados"), QStringLiteral("advogado_id"),
                   {QStringLiteral("contacto_id"), QStringLiteral("activo"), QStringLiteral("preco")},
                   {contactId.toLongLong(), active ? 1 : 0, price}, NewKey::Returning);
}

Outcome RemoveLawyer(qv::db::Connection& c, qint32 id)
{
    qv::db::Transaction t(c);
    if (!hold(c, QStringLiteral("tbAdvogados"), QStringLiteral("advogado_id"), id))
        return Outcome::Fail(c.LastErrorText());
    bool ok = false;
    // Read after the row is held, so that the contact counted for below still belongs to the
    // lawyer when the row is deleted.
    const QVariant contact = c.Scalar(QStringLiteral("SELECT contacto_id FROM tbAdvogados WHERE advogado_id = ?"), {id}, &ok);
    if (!ok)
        return Outcome::Fail(c.LastErrorText());
    // The entries' advogado_id is compared with the contact's id, not with the lawyer's row id.
    // For lawyer 5 with contact 210, the entries with advogado_id 210 are counted; a lawyer
    // without a contact is counted under 0.
    const std::optional<qint64> n = dependants(c, kLancamentos, QStringLiteral("advogado_id"), qv::IsEmptyOrNull(contact) ? 0 : contact.toLongLong());
    if (!n)
        return Outcome::Fail(c.LastErrorText());
    // Leaves before the delete and the commit, so a refusal changes nothing. The empty second
    // argument means that no field is named, as there is no editor to point at.
    if (*n != 0)
        return Outcome::Refuse(QStringLiteral("Não é possível remover este advogado porque existem %1 lancamentos dependentes deste.").arg(*n), QString(),
                       qv::Mb::Information, qv::catalogs::ConsoleCaption());
    return deleteRow(c, t, QStringLiteral("tbAdvogados"), QStringLiteral("advogado_id"), id);
}

// ------------------------------------------------------------------ expense types

std::optional<ExpenseType> LoadExpenseType(qv::db::Connection& c, qint32 id, bool* ok)
{
    qv::db::RecordsetPtr rs = one(c, QStringLiteral("SELECT * FROM %1 WHERE preco_id = ?").arg(kPrecos), id, ok);
    if (!rs)
        return std::nullopt;
    ExpenseType e;
    e.descrit = modData::ValueText(rs->Value(QStringLiteral("descrit")));
    e.price = money(rs->Value(QStringLiteral("preco")));
    const QVariant base = rs->Value(QStringLiteral("base_id"));
    // A missing base stays Null instead of becoming 0, so SaveExpenseType can still tell that none
    // was chosen.
    e.baseId = qv::IsEmptyOrNull(base) ? QVariant() : base;
    return e;
}

QString BasesSql()
{
    return QStringLiteral("SELECT * FROM tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases");
}

Outcome SaveExpenseType(qv::db::Connection& c, qint32 id, const QString& descrit, const QVariant& price, const QVariant& baseId)
{
    // The second argument of a refusal names the field at fault. The order of the checks matters:
    // with both fields missing, the base is the one reported.
    if (qv::IsEmptyOrNull(baseId))
        return Outcome::Refuse(QStringLiteral("Tem de indicar a base de cálculo."), QStringLiteral("FXBase_ID"));
    // Tested on the trimmed text, which is also what gets stored, so a description of blanks alone
    // is refused.
    if (descrit.trimmed().isEmpty())
        return Outcome::Refuse(QStringLiteral("Tem de indicar uma descrição."), QStringLiteral("FXDescrit"));
    return SaveRow(c, id, kPrecos, QStringLiteral("preco_id"), {QStringLiteral("descrit"), QStringLiteral("preco"), QStringLiteral("base_id")},
                   {descrit.trimmed(), price, baseId.toLongLong()}, NewKey::Returning);
}

Outcome RemoveExpenseType(qv::db::Connection& c, qint32 id)
{
    qv::db::Transaction t(c);
    if (!hold(c, kPrecos, QStringLiteral("preco_id"), id))
        return Outcome::Fail(c.LastErrorText());
    // Here the entries refer to the row's own key, so id is counted directly, unlike in
    // RemoveLawyer. The row is held first, so no new entry for it can slip in between the count
    // and the delete.
    const std::optional<qint64> n = dependants(c, kLancamentos, QStringLiteral("preco_id"), id);
    if (!n)
        return Outcome::Fail(c.LastErrorText());
    if (*n != 0)
        return Outcome::Refuse(QStringLiteral("Não é possível remover este registo porque existem %1 lancamentos dependentes deste.").arg(*n), QString(),
                       qv::Mb::Information, qv::catalogs::ConsoleCaption());
    return deleteRow(c, t, kPrecos, QStringLiteral("preco_id"), id);
}

// ------------------------------------------------------------------ relation types

std::optional<RelationType> LoadRelationType(qv::db::Connection& c, qint32 id, bool* ok)
{
    qv::db::RecordsetPtr rs = one(c, QStringLiteral("SELECT * FROM tbContactos_Links_Tipos WHERE tipo_id = ?"), id, ok);
    if (!rs)
        return std::nullopt;
    // From here on this name hides the helper function one, so the query above has to come first.
    // A flag is set when the column is 1; Null converts to 0 and reads as false.
    const auto one = [&rs](const char* f) { return rs->Value(QLatin1String(f)).toInt() == 1; };
    // Filled by position in the order of the struct's members; relate_singulares_institucionais
    // ends up in mistas.
    return RelationType{modData::ValueText(rs->Value(QStringLiteral("descrit"))), one("relate_singulares"), one("relate_institucionais"),
                        one("relate_singulares_institucionais")};
}

Outcome SaveRelationType(qv::db::Connection& c, qint32 id, const RelationType& r)
{
    // A type that links no kind of contact is refused before the database is touched.
    if (!r.singulares && !r.institucionais && !r.mistas)
        return Outcome::Refuse(QStringLiteral("Tem de selecionar pelos menos um tipo de relacionamento."), QStringLiteral("FXCheck1"));
    // Flags are written as 1 or 0, which fits the comparison with 1 in LoadRelationType.
    return SaveRow(c, id, QStringLiteral("tbContactos_Links_Tipos"), QStringLiteral("tipo_id"),
                   {QStringLiteral("descrit"), QStringLiteral("relate_singulares"), QStringLiteral("relate_institucionais"),
                    QStringLiteral("relate_singulares_institucionais")},
                   {TrimmedOrNull(r.descrit), r.singulares ? 1 : 0, r.institucionais ? 1 : 0, r.mistas ? 1 : 0}, NewKey::Returning);
}

Outcome RemoveRelationType(qv::db::Connection& c, qint32 id)
{
    qv::db::Transaction t(c);
    if (!hold(c, QStringLiteral("tbContactos_Links_Tipos"), QStringLiteral("tipo_id"), id))
        return Outcome::Fail(c.LastErrorText());
    // The number matters only as zero or not: the refusal names the table instead of a count.
    const std::optional<qint64> n = dependants(c, QStringLiteral("tbContactos_Links"), QStringLiteral("tipo_id"), id);
    if (!n)
        return Outcome::Fail(c.LastErrorText());
    if (*n != 0)
        return Outcome::Refuse(QStringLiteral("Não é possivel remover o registo porque existem dados relacionados na tabela 'tbContactos_Links'."), QString(),
                       qv::Mb::Information, QStringLiteral("Remover"));
    return deleteRow(c, t, QStringLiteral("tbContactos_Links_Tipos"), QStringLiteral("tipo_id"), id);
}

// ------------------------------------------------------------------ work types

std::optional<WorkType> LoadWorkType(qv::db::Connection& c, qint32 id, bool* ok)
{
    qv::db::RecordsetPtr rs = one(c, QStringLiteral("SELECT * FROM tbProcessos_Trabalhos_Tipos WHERE tipo_id = ?"), id, ok);
    if (!rs)
        return std::nullopt;
    WorkType w;
    w.descrit = modData::ValueText(rs->Value(QStringLiteral("descrit")));
    qv::db::RecordsetPtr defs =
        c.OpenRecordset(QStringLiteral("SELECT descrit FROM tbProcessos_Trabalhos_Tipos_Defs WHERE tipo_id = ? ORDER BY ordem"), {id});
    // A failure here discards the type already read. Handing it out with an empty list would be
    // dangerous, because SaveWorkType replaces all stored definitions with the list it is given.
    if (!defs) {
        if (ok)
            *ok = false;
        return std::nullopt;
    }
    // Null definitions are dropped and leave no gap. If ordem 1, 2 and 3 hold "A", Null and "C",
    // the list is "A", "C", and saving it again numbers them 1 and 2.
    for (; !defs->EOF_(); defs->MoveNext())
        if (!qv::IsEmptyOrNull(defs->Value(0)))
            w.definitions << modData::ValueText(defs->Value(0));
    return w;
}

Outcome SaveWorkType(qv::db::Connection& c, qint32 id, const QString& descrit, const QStringList& definitions)
{
    qv::db::Transaction t(c);
    // WriteRow works inside the transaction opened above, so the type and its definitions are
    // committed together. SaveRow, used by the single-row saves, would finish the type on its own.
    const Outcome row = WriteRow(c, id, QStringLiteral("tbProcessos_Trabalhos_Tipos"), QStringLiteral("tipo_id"), {QStringLiteral("descrit")},
                                 {TrimmedOrNull(descrit)}, NewKey::Returning);
    if (!row.done())
        return row;
    // For a new type id is 0, so the definitions must use the key that the write returned.
    const qint64 saved = row.id;
    // All old definitions go before the new ones are written, so a shortened or reordered list
    // leaves no old rows behind. For a new type there is nothing to delete.
    if (c.Execute(QStringLiteral("DELETE FROM tbProcessos_Trabalhos_Tipos_Defs WHERE tipo_id = ?"), {saved}) < 0)
        return Outcome::Fail(c.LastErrorText());
    for (int i = 0; i < definitions.size(); ++i) {
        // ordem starts at 1 and follows the list. "A", "" and "C" are stored as 1 "A", 2 Null and
        // 3 "C"; a blank entry takes up a number, though LoadWorkType leaves it out later.
        if (c.Execute(QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tipos_Defs (tipo_id, ordem, descrit) VALUES (?, ?, ?)"),
                      {saved, i + 1, TrimmedOrNull(definitions.at(i))})
            < 0)
            return Outcome::Fail(c.LastErrorText());
    }
    // Nothing written above lasts until this succeeds, so Done is answered only afterwards.
    if (!t.commit())
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(saved);
}

Outcome RemoveWorkType(qv::db::Connection& c, qint32 id)
{
    qv::db::Transaction t(c);
    // Holding the type makes a work that is about to use it wait, so the count below stays true
    // until the delete.
    if (!hold(c, QStringLiteral("tbProcessos_Trabalhos_Tipos"), QStringLiteral("tipo_id"), id))
        return Outcome::Fail(c.LastErrorText());
    const std::optional<qint64> n = dependants(c, QStringLiteral("tbProcessos_Trabalhos"), QStringLiteral("tipo_id"), id);
    if (!n)
        return Outcome::Fail(c.LastErrorText());
    if (*n != 0)
        return Outcome::Refuse(QStringLiteral("Não é possível remover este trabalho porque existem %1 registos dependentes deste tipo de trabalho.").arg(*n), QString(),
                       qv::Mb::Information, qv::catalogs::ConsoleCaption());
    // The definitions refer to the type by tipo_id and are deleted before it. Both deletes share
    // the transaction, so if the second one fails the definitions stay too.
    if (c.Execute(QStringLiteral("DELETE FROM tbProcessos_Trabalhos_Tipos_Defs WHERE tipo_id = ?"), {id}) < 0)
        return Outcome::Fail(c.LastErrorText());
    return deleteRow(c, t, QStringLiteral("tbProcessos_Trabalhos_Tipos"), QStringLiteral("tipo_id"), id);
}

// ------------------------------------------------------------------ titles

std::optional<Title> LoadTitle(qv::db::Connection& c, qint32 id, bool* ok)
{
    qv::db::RecordsetPtr rs = one(c, QStringLiteral("SELECT * FROM tbTitulos WHERE titulo_id = ?"), id, ok);
    if (!rs)
        return std::nullopt;
    // Filled by position, descrit before mailling. The spelling "mailling" is that of the database
    // column and must be kept in the SQL.
    return Title{modData::ValueText(rs->Value(QStringLiteral("descrit"))), modData::ValueText(rs->Value(QStringLiteral("mailling")))};
}

Outcome NewTitle(qv::db::Connection& c, const QString& descrit, const QString& mailling)
{
    const QVariant title = TrimmedOrNull(descrit);
    qv::db::Transaction t(c);
    // A title that does not exist yet has no row to hold, so the whole table is locked. Without
    // it, two sessions adding the same title could both count 0 and both insert. The lock has to
    // come before the count.
    if (!qv::catalogs::LockTable(c, QStringLiteral("tbTitulos")))
        return Outcome::Fail(c.LastErrorText());
    // A blank title is Null, and in SQL a comparison with Null matches no row, so the check is
    // skipped; more than one blank title can therefore be added.
    if (!title.isNull()) {
        bool ok = false;
        // Compares the text as it will be stored: "  Dr. " is looked up as "Dr." and also saved as
        // "Dr.".
        const QVariant n = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbTitulos WHERE descrit = ?"), {title}, &ok);
        if (!ok)
            return Outcome::Fail(c.LastErrorText());
        if (n.toLongLong() != 0)
            return Outcome::Refuse(QStringLiteral("O titulo indicado já existe na tabela."));
    }
    // The 0 asks for an insert. It runs in the same transaction as the count, so the lock covers
    // both.
    const Outcome row = WriteRow(c, 0, QStringLiteral("tbTitulos"), QStringLiteral("titulo_id"),
                                 {QStringLiteral("descrit"), QStringLiteral("mailling")}, {title, TrimmedOrNull(mailling)}, NewKey::Returning);
    if (!row.done())
        return row;
    if (!t.commit())
        return Outcome::Fail(c.LastErrorText());
    // Carries the key of the new title and is handed out only after the commit.
    return row;
}

Outcome UpdateTitle(qv::db::Connection& c, qint32 id, const QString& descrit, const QString& mailling)
{
    return SaveRow(c, id, QStringLiteral("tbTitulos"), QStringLiteral("titulo_id"), {QStringLiteral("descrit"), QStringLiteral("mailling")},
                   {TrimmedOrNull(descrit), TrimmedOrNull(mailling)}, NewKey::Returning);
}

Outcome RemoveTitle(qv::db::Connection& c, qint32 id)
{
    qv::db::Transaction t(c);
    // No row is held and no dependants are counted for titles, so the answer is Done or Fail and
    // never a refusal.
    return deleteRow(c, t, QStringLiteral("tbTitulos"), QStringLiteral("titulo_id"), id);
}

} // namespace qv::contactcat
