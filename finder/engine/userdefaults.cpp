/*
 * Stores and removes one user's settings for one search. Saving reads first, because what already
 * exists decides between INSERT, UPDATE and no write at all. BuildSaveDefaults only composes SQL
 * and parameters, which SaveDefaults_Pesquisas then runs. Column widths are kept in a table of
 * their own, one row per field. ResetUserDefaults clears every table that UserDefaultTables lists,
 * in one transaction. Execute signals failure with a negative result, so a statement that touches
 * no row still counts as done.
 */
#include "userdefaults.h"
#include "qvvariant.h"
#include "sqltext.h"
#include "vbruntime.h"

namespace qv::finder {

namespace {
// The user name passes through here for lookups, writes and deletes alike, so the same key is used
// in all of them.
QString trimmedText(const QString& s)
{
    return qv::VbTrim(s); // blank text is stored as "", never NULL
}
} // namespace

BuiltStatement BuildSaveDefaults(const SearchDefaultsValues& v, bool existing)
{
    BuiltStatement b;
    b.insert = !existing;
    // These nine values serve both statements, so their order must match the column list of the
    // INSERT and the SET list of the UPDATE.
    const QVariantList common{v.autoexpand ? 1 : 0, v.autolimpar ? 1 : 0, v.autoselection ? 1 : 0,
                              v.ignorar ? 1 : 0,    trimmedText(v.logica), trimmedText(v.paramet),
                              trimmedText(v.tabela), trimmedText(v.campo), trimmedText(v.grupos)};
    if (!existing) {
        QStringList cols{QStringLiteral("pesquisa_id"), QStringLiteral("user_descrit"), QStringLiteral("autoexpand"),
                         QStringLiteral("autolimpar"),  QStringLiteral("autoselection"), QStringLiteral("ignorar"),
                         QStringLiteral("logica"),      QStringLiteral("paramet"),      QStringLiteral("tabela"),
                         QStringLiteral("campo"),       QStringLiteral("grupos"),       QStringLiteral("opcoes")};
        // The closing 0 belongs to opcoes. Two keys, nine common values and this one fill the
        // twelve columns above; each optional group must add as many names as values.
        b.params << v.pesquisaId << trimmedText(v.user) << common << 0;
        if (v.defaultColumns) {
            cols << QStringLiteral("defaulttable") << QStringLiteral("defaultwhere");
            b.params << trimmedText(v.defaultTable) << trimmedText(v.defaultWhere);
        }
        if (v.placement) {
            cols << QStringLiteral("window_left") << QStringLiteral("window_top") << QStringLiteral("window_width")
                 << QStringLiteral("window_height");
            b.params << v.placement->x() << v.placement->y() << v.placement->width() << v.placement->height();
        }
        // One mark is made per column, so the marks follow the names, not the parameters: 12 at
        // least, 18 with both optional groups.
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        b.sql = QStringLiteral("INSERT INTO tbPesquisas_UserDefaults (") + cols.join(QStringLiteral(", "))
            + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
        return b;
    }
    // opcoes is a fixed 0 in the text and takes no parameter, unlike in the INSERT, so only the
    // nine common values are bound here.
    QStringList sets{QStringLiteral("autoexpand = ?"), QStringLiteral("autolimpar = ?"),
                     QStringLiteral("autoselection = ?"), QStringLiteral("ignorar = ?"),
                     QStringLiteral("logica = ?"),     QStringLiteral("paramet = ?"),
                     QStringLiteral("tabela = ?"),     QStringLiteral("campo = ?"),
                     QStringLiteral("grupos = ?"),     QStringLiteral("opcoes = 0")};
    b.params << common;
    if (v.placement) {
        sets << QStringLiteral("window_left = ?") << QStringLiteral("window_top = ?")
             << QStringLiteral("window_width = ?") << QStringLiteral("window_height = ?");
        b.params << v.placement->x() << v.placement->y() << v.placement->width() << v.placement->height();
    }
    if (v.defaultColumns) {
        // defaultwhere precedes defaulttable here, the reverse of the INSERT. The parameters below
        // follow the same order; swapping only one of the two would store each text in the other's
        // column.
        sets << QStringLiteral("defaultwhere = ?") << QStringLiteral("defaulttable = ?");
        b.params << trimmedText(v.defaultWhere) << trimmedText(v.defaultTable);
    }
    b.sql = QStringLiteral("UPDATE tbPesquisas_UserDefaults SET ") + sets.join(QStringLiteral(", "))
        + QStringLiteral(" WHERE pesquisa_id = ? AND user_descrit = ?");
    // The key values go last because the marks of the WHERE clause come after all those of the SET
    // list.
    b.params << v.pesquisaId << trimmedText(v.user);
    return b;
}

bool SaveDefaults_Pesquisas(qv::db::Connection& c, const SearchDefaultsValues& v, QString* error)
{
    auto rs = c.OpenRecordset(
        QStringLiteral("SELECT * FROM tbPesquisas_UserDefaults WHERE pesquisa_id = ? AND user_descrit = ?"),
        {v.pesquisaId, trimmedText(v.user)});
    if (!rs) {
        if (error)
            *error = c.LastErrorText();
        return false;
    }
    // A row already at hand means UPDATE, an empty result INSERT. EOF_ has to be read before the
    // record set is closed.
    const BuiltStatement b = BuildSaveDefaults(v, !rs->EOF_());
    rs->Close();
    if (c.Execute(b.sql, b.params) < 0) {
        if (error)
            *error = c.LastErrorText();
        return false;
    }
    return true;
}

// Handles the columns one by one and stops at the first failing statement. With a definition width
// of 1500 and no row of the user's, 1500 writes nothing and 1800 inserts a row. Going back to 1500
// later updates that row.
bool SaveDefaults_ColumnsWidth(qv::db::Connection& c, int pesquisaId, const QString& user,
                               const QVector<ColumnWidth>& columns, QString* error)
{
    const QString u = trimmedText(user);
    // The error text is fetched right after the failed call, before another statement can replace
    // it.
    auto failed = [&] {
        if (error)
            *error = c.LastErrorText();
        return false;
    };
    for (const ColumnWidth& col : columns) {
        if (col.field.trimmed().isEmpty())
            continue;
        auto def = c.OpenRecordset(QStringLiteral("SELECT * FROM tbPesquisas_Fields WHERE pesquisa_id = ? AND name = ?"),
                                   {pesquisaId, col.field});
        if (!def)
            return failed();
        // A field that the definition lacks, or gives no width, has nothing to compare with and is
        // passed over.
        if (def->EOF_() || qv::IsEmptyOrNull(def->Value(QStringLiteral("width"))))
            continue;
        // The width is made whole before the comparisons, because the stored widths are read as
        // whole numbers too.
        const qint64 w = qv::ToLongHalfEven(col.widthTwips);
        const qint64 d = def->Value(QStringLiteral("width")).toLongLong();
        const QVariant widthPrint = def->Value(QStringLiteral("width_print"));
        auto mine = c.OpenRecordset(QStringLiteral("SELECT * FROM tbPesquisas_Fields_UserDefaults WHERE pesquisa_id = ? "
                                                   "AND user_descrit = ? AND name = ?"),
                                    {pesquisaId, u, col.field});
        if (!mine)
            return failed();
        if (mine->EOF_()) {
            if (w == d)
                continue; // at the definition's width there is nothing of the user's to keep
            // The new row copies the definition's print width, because ReadReportColumns prefers
            // the user's value. A Null stays Null and lets the definition's width apply there.
            QVariant printWidth = qv::IsEmptyOrNull(widthPrint) ? qv::Null() : QVariant(widthPrint.toLongLong());
            if (c.Execute(QStringLiteral("INSERT INTO tbPesquisas_Fields_UserDefaults (pesquisa_id, user_descrit, "
                                         "name, width, width_print) VALUES (?, ?, ?, ?, ?)"),
                          {pesquisaId, u, col.field, w, printWidth})
                < 0)
                return failed();
            continue;
        }
        // A stored Null width counts as different; widening back to the definition's width is saved too.
        const QVariant stored = mine->Value(QStringLiteral("width"));
        if (!qv::IsEmptyOrNull(stored) && stored.toLongLong() == w)
            continue;
        // Only width changes; the print width in the user's row is left as it is.
        if (c.Execute(QStringLiteral("UPDATE tbPesquisas_Fields_UserDefaults SET width = ? WHERE pesquisa_id = ? AND "
                                     "user_descrit = ? AND name = ?"),
                      {w, pesquisaId, u, col.field})
            < 0)
            return failed();
    }
    return true;
}

// ResetUserDefaults builds a DELETE for each name, so a table added here must have both
// pesquisa_id and user_descrit.
QStringList UserDefaultTables()
{
    return {QStringLiteral("tbPesquisas_Fields_UserDefaults"),       QStringLiteral("tbPesquisas_List_Order_UserDefaults"),
            QStringLiteral("tbPesquisas_List_UserDefaults"),         QStringLiteral("tbPesquisas_Parametros_UserDefaults"),
            QStringLiteral("tbPesquisas_Print_Order_UserDefaults"),  QStringLiteral("tbPesquisas_Print_UserDefaults"),
            QStringLiteral("tbPesquisas_UserDefaults")};
}

// The optional callback runs inside the transaction and before the deletes, so what it writes
// through this connection is committed or rolled back with them.
bool ResetUserDefaults(qv::db::Connection& c, int pesquisaId, const QString& user, QString* error,
                       const std::function<void()>& inside)
{
    qv::db::Transaction tx(c); // begins only when none is open; ends only what it began
    if (inside)
        inside();
    for (const QString& t : UserDefaultTables()) {
        // A table name cannot be bound as a parameter, so it is put into the text; it comes from
        // the fixed list above, while the values are bound.
        if (c.Execute(QStringLiteral("DELETE FROM %1 WHERE pesquisa_id = ? AND user_descrit = ?").arg(t),
                      {pesquisaId, trimmedText(user)})
            < 0) {
            if (error)
                *error = c.LastErrorText();
            // If the caller had already opened a transaction, it is left open here and the caller
            // decides on the rollback after seeing false.
            if (tx.began())
                tx.rollback();
            return false;
        }
    }
    return tx.began() ? tx.commit() : true;
}

} // namespace qv::finder
