/*
 * Reads and writes the rows behind the menu editors and supplies the queries for their pick lists.
 * The reads go through ReadRow, which returns a row as a map of lower-case column names. The saves
 * treat an id of 0 as a new row, take its key from nextKey and hand it back through the id pointer
 * after the write succeeded. Saving an item also replaces its two name lists, so it runs in a
 * transaction; the other saves write with a single statement.
 */
#include "menurows.h"
#include "connection.h"
#include "menunodes.h"
#include "qvvariant.h"
#include <QRegularExpression>

namespace qv::menuadmin {

namespace {

// The next key of a table: the highest + 1, 1 when the table is empty. Table and column are fixed names.
bool nextKey(qv::db::Connection& c, const QString& table, const QString& column, qint32* key, modErrors::RtError* error)
{
    // The flag tells a failed query from the Null that MAX gives for an empty table: the first is
    // an error, the second starts the keys at 1. With 41 as the highest key the result is 42.
    bool ok = false;
    const QVariant max = c.Scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(column, table), {}, &ok);
    if (!ok)
        return Fail(c, error);
    *key = qv::IsEmptyOrNull(max) ? 1 : qint32(max.toLongLong() + 1);
    return true;
}

// A column missing from an item's values arrives as an invalid QVariant; it is bound as a database
// Null like any other empty value.
QVariant nullable(const QVariant& v)
{
    return qv::IsEmptyOrNull(v) ? qv::Null() : v;
}

// Deletes the old names and inserts the new ones with their position as id: the names A and B get
// the ids 0 and 1, and ReadFieldNames sorts by that id to restore the order. A blank name is
// stored as Null and skipped when read. The delete comes before the inserts, so the caller has to
// hold a transaction for a failed insert to bring the old list back.
bool replaceList(qv::db::Connection& c, const QString& table, qint32 id, const QStringList& names,
                 modErrors::RtError* error)
{
    if (!Execute(c, QStringLiteral("DELETE FROM %1 WHERE list_id = ?").arg(table), {id}, error))
        return false;
    for (int i = 0; i < names.size(); ++i)
        if (!Execute(c, QStringLiteral("INSERT INTO %1 (list_id, id, descrit) VALUES (?, ?, ?)").arg(table),
                     {id, i, TrimmedOrNull(names.at(i))}, error))
            return false;
    return true;
}

} // namespace

// Empty text counts as 0. "+5" and "-3" are accepted and "1.5" is refused by the pattern;
// "3000000000" matches the pattern but does not fit 32 bits, so toInt refuses it. On false *value
// is left unchanged.
bool ParseOrdem(const QString& text, qint32* value)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(t).hasMatch())
        return false;
    bool ok = false;
    const qint32 v = t.toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

QString OrdemMessage()
{
    return QStringLiteral("O campo Ordem tem de ser um número inteiro.");
}

QString TrimmedText(const QString& text)
{
    const QString t = text.trimmed();
    // Qt tells a null QString from an empty one; the literal makes sure that the text returned is
    // not null. TrimmedOrNull is the counterpart for columns where blank text should become Null.
    return t.isNull() ? QStringLiteral("") : t;
}

QVariant TrimmedOrNull(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? qv::Null() : QVariant(t);
}

// True with *found false means that the query ran and gave no row; false means that it failed. The
// map is cleared first, so values of an earlier read do not survive in either case. Just the first
// row is taken, and the lower-case keys let callers look up a column however the database spells
// it.
bool ReadRow(qv::db::Connection& c, const QString& sql, qint32 id, QVariantMap* row, bool* found,
             modErrors::RtError* error)
{
    row->clear();
    *found = false;
    auto rs = c.OpenRecordset(sql, {id});
    if (!rs)
        return Fail(c, error);
    if (rs->EOF_())
        return true;
    *found = true;
    for (int i = 0; i < rs->FieldCount(); ++i)
        row->insert(rs->FieldName(i).toLower(), rs->Value(i));
    return true;
}

bool ReadMainMenu(qv::db::Connection& c, qint32 id, QVariantMap* row, bool* found, modErrors::RtError* error)
{
    return ReadRow(c, QStringLiteral("SELECT * FROM tbMenu_Main WHERE menu_id = ?"), id, row, found, error);
}

bool ReadItemRow(qv::db::Connection& c, qint32 listId, QVariantMap* row, bool* found, modErrors::RtError* error)
{
    return ReadRow(c, QStringLiteral("SELECT * FROM tbMenu_Main_Items WHERE list_id = ?"), listId, row, found, error);
}

// The sub-menu editor names descrit and menu_id when it fills its list from this query, so both
// columns have to stay in it.
QString PickerSql::MainMenus()
{
    return QStringLiteral("SELECT menu_id, descrit FROM tbMenu_Main ORDER BY ordem");
}

// The parameter is the key of the main menu whose sub-menus are listed.
QString PickerSql::SubMenus()
{
    return QStringLiteral("SELECT sub_id, descrit FROM tbMenu_Main_Sub WHERE menu_id = ? ORDER BY ordem");
}

QString PickerSql::Searches()
{
    return QStringLiteral("SELECT pesquisa_id, chave FROM tbPesquisas ORDER BY chave");
}

QString PickerSql::SearchTables()
{
    return QStringLiteral("SELECT name FROM tbPesquisas_Tables WHERE pesquisa_id = ? ORDER BY name");
}

bool ReadSubMenu(qv::db::Connection& c, qint32 id, QVariantMap* row, bool* found, modErrors::RtError* error)
{
    return ReadRow(c, QStringLiteral("SELECT * FROM tbMenu_Main_Sub WHERE sub_id = ?"), id, row, found, error);
}

bool SaveMainMenu(qv::db::Connection& c, qint32* id, const MainMenuRow& row, modErrors::RtError* error)
{
    // The order of these values has to match both column lists below. The key is added at the end
    // for the UPDATE, where it belongs to the WHERE, and at the front for the INSERT.
    const QVariantList values{TrimmedText(row.descrit), TrimmedText(row.obs), row.ordem, nullable(row.tipo),
                              TrimmedText(row.className)};
    if (*id != 0) {
        if (c.Execute(QStringLiteral("UPDATE tbMenu_Main SET descrit = ?, obs = ?, ordem = ?, tipo = ?, class = ? "
                                     "WHERE menu_id = ?"),
                      values + QVariantList{*id}) < 0)
            return Fail(c, error);
        return true;
    }
    qint32 key = 0;
    if (!nextKey(c, QStringLiteral("tbMenu_Main"), QStringLiteral("menu_id"), &key, error))
        return false;
    if (c.Execute(QStringLiteral("INSERT INTO tbMenu_Main (menu_id, descrit, obs, ordem, tipo, class) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  QVariantList{key} + values) < 0)
        return Fail(c, error);
    *id = key;
    return true;
}

// An update may also move the sub-menu, since menu_id is written along with the text and the
// order. On a failed insert *id stays 0, so another attempt is again treated as a new row and
// fetches a new key.
bool SaveSubMenu(qv::db::Connection& c, qint32* id, const SubMenuRow& row, modErrors::RtError* error)
{
    if (*id != 0) {
        if (c.Execute(QStringLiteral("UPDATE tbMenu_Main_Sub SET descrit = ?, ordem = ?, menu_id = ? WHERE sub_id = ?"),
                      {TrimmedText(row.descrit), row.ordem, nullable(row.menuId), *id}) < 0)
            return Fail(c, error);
        return true;
    }
    qint32 key = 0;
    if (!nextKey(c, QStringLiteral("tbMenu_Main_Sub"), QStringLiteral("sub_id"), &key, error))
        return false;
    if (c.Execute(QStringLiteral("INSERT INTO tbMenu_Main_Sub (sub_id, menu_id, descrit, ordem) VALUES (?, ?, ?, ?)"),
                  {key, nullable(row.menuId), TrimmedText(row.descrit), row.ordem}) < 0)
        return Fail(c, error);
    *id = key;
    return true;
}

// SaveItem builds its assignments, its column list, its question marks and its values from this
// one list, so a column added here reaches both statements. list_id is left out because it is the
// key and is handled apart.
const QStringList& ItemColumns()
{
    static const QStringList columns{
        "menu_id",    "sub_id",      "task",        "descrit",     "obs",      "ordem",    "sql_command",
        "sql_where",  "sql_order",   "pesquisa_id", "data_field",  "data_inicio", "data_fim", "novo",
        "abrir",      "apagar",      "imprimir",    "pesquisa",    "class",    "find_view", "find_field",
        "find_field1", "find_field2", "find_field3", "startup",    "has_security", "tabela"};
    return columns;
}

bool ReadFieldNames(qv::db::Connection& c, const QString& table, qint64 listId, QStringList* names,
                    modErrors::RtError* error)
{
    // A table name cannot be bound as a parameter and goes into the SQL text, so names other than
    // these two are refused before a statement is built.
    if (table != QLatin1String("tbMenu_Main_Items_Fields") && table != QLatin1String("tbMenu_Main_Items_Fields_Order")) {
        if (error)
            *error = {modErrors::ErrInvalidProcedureCall, QStringLiteral("Tabela de campos desconhecida.")};
        return false;
    }
    auto rs = c.OpenRecordset(QStringLiteral("SELECT descrit FROM %1 WHERE list_id = ? ORDER BY id").arg(table), {listId});
    if (!rs)
        return Fail(c, error);
    for (; !rs->EOF_(); rs->MoveNext())
        if (!qv::IsEmptyOrNull(rs->Value(0)))
            names->append(rs->Value(0).toString());
    return true;
}

bool ReadItem(qv::db::Connection& c, qint32 id, ItemRow* item, bool* found, modErrors::RtError* error)
{
    // ReadFieldNames appends, so both lists are emptied first; otherwise a second read into the
    // same ItemRow would double the names. The lists are read even when the item's row was not
    // found.
    item->fields.clear();
    item->order.clear();
    if (!ReadRow(c, QStringLiteral("SELECT * FROM tbMenu_Main_Items WHERE list_id = ?"), id, &item->values, found, error))
        return false;
    return ReadFieldNames(c, QStringLiteral("tbMenu_Main_Items_Fields"), id, &item->fields, error)
        && ReadFieldNames(c, QStringLiteral("tbMenu_Main_Items_Fields_Order"), id, &item->order, error);
}

// Writes the item's row and both lists in one transaction, so a failure in a list also undoes the
// row. A column absent from item.values is written as Null, on an update too, so the caller has to
// supply the complete set of values.
bool SaveItem(qv::db::Connection& c, qint32* id, const ItemRow& item, modErrors::RtError* error)
{
    QVariantList values;
    QStringList sets;
    for (const QString& column : ItemColumns()) {
        values << nullable(item.values.value(column));
        sets << column + QStringLiteral(" = ?");
    }
    // The work uses a copy of the id: nextKey stores the new key in it before the commit is
    // certain, and the caller's *id must not show a key that was rolled back.
    qint32 key = *id;
    const bool saved = Transactional(c, error, [&](modErrors::RtError* e) {
        if (key != 0) {
            if (!Execute(c, QStringLiteral("UPDATE tbMenu_Main_Items SET %1 WHERE list_id = ?").arg(sets.join(QStringLiteral(", "))),
                         values + QVariantList{key}, e))
                return false;
        } else {
            // One mark for each of the 27 columns plus one for list_id gives 28, matching the key
            // put in front of the values.
            const QString marks = QStringLiteral("?, ").repeated(int(ItemColumns().size())) + QStringLiteral("?");
            if (!nextKey(c, QStringLiteral("tbMenu_Main_Items"), QStringLiteral("list_id"), &key, e)
                || !Execute(c, QStringLiteral("INSERT INTO tbMenu_Main_Items (list_id, %1) VALUES (%2)")
                                   .arg(ItemColumns().join(QStringLiteral(", ")), marks),
                            QVariantList{key} + values, e))
                return false;
        }
        return replaceList(c, QStringLiteral("tbMenu_Main_Items_Fields"), key, item.fields, e)
            && replaceList(c, QStringLiteral("tbMenu_Main_Items_Fields_Order"), key, item.order, e);
    });
    // A key taken meanwhile by another administrator fails the save: the editor keeps its ID.
    if (saved)
        *id = key;
    return saved;
}

} // namespace qv::menuadmin
