/*
 * Loads a user's layout lists and replaces them, with the same statements for four sets of tables.
 * The SQL text is built from the names in LayoutTables, so the load and the save first test them
 * against a fixed list. The load takes the user's rows when he has some and the definition's rows
 * otherwise, separately for the chosen and the order list. A save writes to the user's tables
 * alone, so saving an empty list brings the definition's rows back at the next load. PrintBudget
 * stands apart and counts widths without the database.
 */
#include "layoutstore.h"
#include "qvvariant.h"
#include "values.h"
#include "vbruntime.h"

namespace qv::finder::editors {

namespace {

// The only table names these statements are built from.
const QStringList kTables{QStringLiteral("tbPesquisas_Parametros_UserDefaults"),
                          QStringLiteral("tbPesquisas_Parametros"),
                          QStringLiteral("tbPesquisas_List_UserDefaults"),
                          QStringLiteral("tbPesquisas_List"),
                          QStringLiteral("tbPesquisas_List_Order_UserDefaults"),
                          QStringLiteral("tbPesquisas_List_Order"),
                          QStringLiteral("tbPesquisas_Print_UserDefaults"),
                          QStringLiteral("tbPesquisas_Print"),
                          QStringLiteral("tbPesquisas_Print_Order_UserDefaults"),
                          QStringLiteral("tbPesquisas_Print_Order"),
                          QStringLiteral("tbMenu_Main_Items_Fields_UserDefaults"),
                          QStringLiteral("tbMenu_Main_Items_Fields"),
                          QStringLiteral("tbMenu_Main_Items_Fields_Order_UserDefaults"),
                          QStringLiteral("tbMenu_Main_Items_Fields_Order")};

// Table and column names cannot be bound as parameters, so they go into the statement text and
// must be known ones. An empty name passes because a layout may have no order list, but the chosen
// table must be named.
bool known(const LayoutTables& t)
{
    auto ok = [](const QString& name) { return name.isEmpty() || kTables.contains(name); };
    return (t.keyColumn == QLatin1String("pesquisa_id") || t.keyColumn == QLatin1String("list_id")) && ok(t.chosen)
           && ok(t.chosenDefault) && ok(t.order) && ok(t.orderDefault) && !t.chosen.isEmpty();
}

/** Where a row's field lives: the search's fields, reached through the desktop list's row when needed. */
QString fieldJoin(const LayoutTables& t, const QString& alias)
{
    // LEFT JOIN keeps a stored row whose field was removed; its caption then comes back Null,
    // which readRows takes as the mark of a gone field. The desktop join passes through
    // tbMenu_Main_Items to get from list_id to pesquisa_id.
    if (t.desktop)
        return QStringLiteral(" LEFT JOIN tbMenu_Main_Items m ON m.list_id = %1.list_id "
                              "LEFT JOIN tbPesquisas_Fields f ON f.pesquisa_id = m.pesquisa_id AND f.name = %1.descrit")
            .arg(alias);
    return QStringLiteral(" LEFT JOIN tbPesquisas_Fields f ON f.pesquisa_id = %1.pesquisa_id AND f.name = %1.descrit").arg(alias);
}

QString widthColumns(const LayoutTables& t)
{
    return t.printWidths ? QStringLiteral(", f.width_print AS wdef, u.width_print AS wuser") : QString();
}

QString widthJoin(const LayoutTables& t)
{
    // Holds the first placeholder of the finished statement, so whoever adds this join must put
    // the user before the id in the parameters. It also needs the alias f to be there already.
    return t.printWidths ? QStringLiteral(" LEFT JOIN tbPesquisas_Fields_UserDefaults u ON u.pesquisa_id = f.pesquisa_id "
                                          "AND u.name = f.name AND u.user_descrit = ?")
                         : QString();
}

bool hasRows(qv::db::Connection& c, const LayoutTables& t, const QString& table, int id, const QString& user, bool* ok)
{
    // A false result alone does not tell "no rows" from a failed query, so callers test *ok first.
    const QVariant n = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND user_descrit = ?").arg(table, t.keyColumn),
                                {id, user}, ok);
    return n.toLongLong() > 0;
}

/** Reads the chosen or order rows of one table into entries. */
bool readRows(qv::db::Connection& c, const LayoutTables& t, const QString& table, bool userTable, int id,
              const QString& user, QVector<LayoutEntry>* out)
{
    QString sql = QStringLiteral("SELECT r.descrit, f.caption%1 FROM %2 r%3%4 WHERE r.%5 = ?")
                      .arg(widthColumns(t), table, fieldJoin(t, QStringLiteral("r")), widthJoin(t), t.keyColumn);
    QVariantList params;
    if (t.printWidths)
        params << user;
    // The values follow the placeholders from left to right: for ana's own print columns of search
    // 900 they are ana (width join), 900, ana (row filter).
    params << id;
    if (userTable) {
        sql += QStringLiteral(" AND r.user_descrit = ?");
        params << user;
    }
    // The id is the position SaveLayout gave the row, so this sort restores the saved order.
    sql += QStringLiteral(" ORDER BY r.id");
    auto rs = c.OpenRecordset(sql, params);
    if (!rs)
        return false;
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QVariant name = rs->Value(0);
        if (qv::IsEmptyOrNull(name))
            continue;
        LayoutEntry e;
        e.key = QStringLiteral("#") + name.toString();
        const QVariant caption = rs->Value(1);
        if (qv::IsEmptyOrNull(caption)) {
            // The field is gone: a print column is dropped, the others show the stored name so it can go.
            if (t.printWidths)
                continue;
            e.missing = true;
            e.text = name.toString();
        } else {
            e.text = caption.toString();
        }
        if (t.printWidths)
            e.width = QString::number(ChosenPrintWidth(rs->Value(QStringLiteral("wuser")), rs->Value(QStringLiteral("wdef"))));
        out->append(e);
    }
    return true;
}

} // namespace

LayoutTables SearchFieldTables()
{
    return {QStringLiteral("pesquisa_id"), QStringLiteral("tbPesquisas_Parametros_UserDefaults"),
            QStringLiteral("tbPesquisas_Parametros"), QString(), QString(), false, false};
}

LayoutTables ListColumnTables()
{
    return {QStringLiteral("pesquisa_id"), QStringLiteral("tbPesquisas_List_UserDefaults"), QStringLiteral("tbPesquisas_List"),
            QStringLiteral("tbPesquisas_List_Order_UserDefaults"), QStringLiteral("tbPesquisas_List_Order"), false, false};
}

LayoutTables PrintColumnTables()
{
    return {QStringLiteral("pesquisa_id"), QStringLiteral("tbPesquisas_Print_UserDefaults"), QStringLiteral("tbPesquisas_Print"),
            QStringLiteral("tbPesquisas_Print_Order_UserDefaults"), QStringLiteral("tbPesquisas_Print_Order"), false, true};
}

LayoutTables DesktopListTables()
{
    return {QStringLiteral("list_id"), QStringLiteral("tbMenu_Main_Items_Fields_UserDefaults"),
            QStringLiteral("tbMenu_Main_Items_Fields"), QStringLiteral("tbMenu_Main_Items_Fields_Order_UserDefaults"),
            QStringLiteral("tbMenu_Main_Items_Fields_Order"), true, false};
}

int ChosenPrintWidth(const QVariant& userWidth, const QVariant& definitionWidth)
{
    // A user width of 2500 wins over the definition's 1200, and Null in both gives 1000.
    // LoadLayout shows the same field with a blank width while it is still available.
    if (!qv::IsEmptyOrNull(userWidth))
        return int(qv::ToLongHalfEven(qv::ToDouble(userWidth)));
    if (!qv::IsEmptyOrNull(definitionWidth))
        return int(qv::ToLongHalfEven(qv::ToDouble(definitionWidth)));
    return 1000;
}

LayoutLists LoadLayout(qv::db::Connection& c, const LayoutTables& t, int id, const QString& user)
{
    LayoutLists l;
    auto stop = [&]() {
        l.kind = qv::Outcome::Kind::Failed;
        l.message = c.LastErrorText();
        return l;
    };
    if (!known(t)) {
        l.kind = qv::Outcome::Kind::Failed;
        l.message = QStringLiteral("Tabelas de layout desconhecidas.");
        return l;
    }
    const QString u = user.trimmed();
    bool ok = true;
    // The answer picks one table for both the available query and the chosen list. If the two used
    // different tables, a field could show up in both lists.
    l.userRows = hasRows(c, t, t.chosen, id, u, &ok);
    if (!ok)
        return stop();

    // Available: the search's fields that no chosen row names.
    const QString chosenTable = l.userRows ? t.chosen : t.chosenDefault;
    QString sql;
    QVariantList params;
    // Goes in first because the width join stands before the WHERE clause. A table set must not
    // have both desktop and printWidths on: the desktop query has no width join to use this value.
    if (t.printWidths)
        params << u;
    if (t.desktop) {
        sql = QStringLiteral("SELECT f.name, f.caption FROM tbPesquisas_Fields f JOIN tbMenu_Main_Items m ON m.pesquisa_id = f.pesquisa_id "
                             "WHERE m.list_id = ? AND NOT EXISTS (SELECT 1 FROM %1 r WHERE r.list_id = m.list_id AND r.descrit = f.name%2) "
                             "ORDER BY f.caption");
    } else {
        // %3 and %4 are filled at once, which leaves %1 and %2 to the arg call that both branches
        // share.
        sql = QStringLiteral("SELECT f.name, f.caption%3 FROM tbPesquisas_Fields f%4 "
                             "WHERE f.pesquisa_id = ? AND NOT EXISTS (SELECT 1 FROM %1 r WHERE r.pesquisa_id = f.pesquisa_id AND r.descrit = f.name%2) "
                             "ORDER BY f.name")
                  .replace(QLatin1String("%3"), widthColumns(t))
                  .replace(QLatin1String("%4"), widthJoin(t));
    }
    sql = sql.arg(chosenTable, l.userRows ? QStringLiteral(" AND r.user_descrit = ?") : QString());
    params << id;
    if (l.userRows)
        params << u;
    auto rs = c.OpenRecordset(sql, params);
    if (!rs)
        return stop();
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QVariant name = rs->Value(0);
        if (qv::IsEmptyOrNull(name))
            continue;
        LayoutEntry e;
        e.key = QStringLiteral("#") + name.toString();
        e.text = qv::TextOrEmpty(rs->Value(1));
        if (t.printWidths) {
            QVariant w = rs->Value(QStringLiteral("wuser"));
            if (qv::IsEmptyOrNull(w))
                w = rs->Value(QStringLiteral("wdef"));
            e.width = qv::IsEmptyOrNull(w) ? QStringLiteral(" ") : QString::number(qv::ToLongHalfEven(qv::ToDouble(w)));
        }
        l.available.append(e);
    }

    if (!readRows(c, t, chosenTable, l.userRows, id, u, &l.chosen))
        return stop();
    if (!t.order.isEmpty()) {
        // Asked apart from the chosen rows: a user may have his own columns and still follow the
        // definition's sort keys.
        const bool userOrder = hasRows(c, t, t.order, id, u, &ok);
        if (!ok)
            return stop();
        if (!readRows(c, t, userOrder ? t.order : t.orderDefault, userOrder, id, u, &l.order))
            return stop();
    }
    return l;
}

bool SaveLayout(qv::db::Connection& c, const LayoutTables& t, int id, const QString& user, const QStringList& chosen,
                const QStringList& order, QString* error)
{
    if (!known(t)) {
        if (error)
            *error = QStringLiteral("Tabelas de layout desconhecidas.");
        return false;
    }
    const QString u = user.trimmed();
    // The names are field names without the leading "#", because the load compares them with
    // f.name. The delete comes first, so an empty list leaves the user no rows in that table.
    auto write = [&](const QString& table, const QStringList& names) {
        if (c.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND user_descrit = ?").arg(table, t.keyColumn), {id, u}) < 0)
            return false;
        const QString insert =
            QStringLiteral("INSERT INTO %1 (id, %2, descrit, user_descrit) VALUES (?, ?, ?, ?)").arg(table, t.keyColumn);
        for (int i = 0; i < names.size(); ++i)
            if (c.Execute(insert, {i, id, names[i], u}) < 0)
                return false;
        return true;
    };
    // The order list is not tried when the chosen list fails. If the order list fails, the new
    // chosen rows are already written, so the caller has to roll back.
    if (!write(t.chosen, chosen) || (!t.order.isEmpty() && !write(t.order, order))) {
        if (error)
            *error = c.LastErrorText();
        return false;
    }
    return true;
}

int PrintBudget::WidthOf(const QString& widthText)
{
    if (!qv::IsNumeric(widthText))
        return 0;
    return int(qv::ToLongHalfEven(qv::ToDouble(widthText)));
}

void PrintBudget::use(int width)
{
    // Does not stop at the page: widths of 8000 and 4000 leave -1500 free and 12000 used, which
    // still add up to 10500.
    m_disp -= width;
    m_util += width;
}

bool PrintBudget::take(int width)
{
    // With 3500 left, 3500 is taken and 3501 refused. Once use() has pushed the free space below
    // zero, even a width of 0 is refused.
    if (m_disp - width < 0)
        return false;
    use(width);
    return true;
}

void PrintBudget::giveBack(int width)
{
    // Pass the width that was counted for the entry. With another one the sum would still be
    // right, so the slip would not show there.
    m_disp += width;
    m_util -= width;
}

int PrintBudget::Gauge(int value)
{
    // An overfull page with -1500 free and 12000 used shows as 0 and 10500.
    return qBound(0, value, Page);
}

} // namespace qv::finder::editors
