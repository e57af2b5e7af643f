/*
 * Opens a second database read-only and copies one search definition from it into the local one.
 * The expected path is OpenForeign, FindForeignSearch to turn a key into an id, LocalSearchExists
 * to learn whether that id is already taken, then CopySearch. Two fixed table lists drive the
 * copy: one says what is cleared, the other what is read and inserted. The local connection does
 * all the writing, inside a single transaction.
 */
#include "foreigndb.h"
#include "connection.h"
#include "menunodes.h"
#include "qvvariant.h"
#include "vbruntime.h"

namespace qv::menuadmin {

bool OpenForeign(qv::db::Connection& foreign, const QString& connectionString)
{
    auto values = qv::db::ParseConnectionString(connectionString);
    if (!values)
        return false;
    // Must be set before Open, which receives the parsed values.
    values->readOnly = true;
    if (!foreign.Open(*values))
        return false;
    // For PostgreSQL the session itself is also told to refuse writes. If that command fails, the
    // connection is closed again, so a session that might accept writes is not handed back.
    if (foreign.backend() == qv::db::Backend::PostgreSQL
        && foreign.Execute(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")) < 0) {
        foreign.Close();
        return false;
    }
    return true;
}

// The column order of an entry serves both the SELECT and the INSERT, and its number list decides
// how a value is converted. A number column left out of that list would be copied as text. Names
// are compared with their case, so "AutoSize" must be spelled alike in both lists.
const QVector<SearchTable>& CopiedSearchTables()
{
    // Shared by the six tables that hold nothing but the search id, a row id and a text.
    static const QStringList listed{"pesquisa_id", "id", "descrit"};
    static const QStringList pair{"pesquisa_id", "id"};
    static const QVector<SearchTable> tables{
        {"tbPesquisas",
         {"pesquisa_id", "chave", "defaulttable", "defaultwhere", "use_defaults", "dsum1", "dsum1_field", "dsum1_format",
          "dsum2", "dsum2_field", "dsum2_format", "dsum3", "dsum3_field", "dsum3_format", "help_file", "primary_key",
          "print_caption", "title", "autoexpand", "autolimpar", "autoselection", "ignorar", "logica", "paramet",
          "tabela", "campo", "grupos", "opcoes", "AutoSize", "window_left", "window_top", "window_width",
          "window_height"},
         {"pesquisa_id", "use_defaults", "autoexpand", "autolimpar", "autoselection", "ignorar", "opcoes", "AutoSize",
          "window_left", "window_top", "window_width", "window_height"}},
        {"tbPesquisas_Conditions", {"pesquisa_id", "id", "image_id", "field", "type", "valor"},
         {"pesquisa_id", "id", "image_id"}},
        {"tbPesquisas_Fields",
         {"pesquisa_id", "id", "name", "align", "bound_field", "caption", "format", "list_field", "sql_descrit", "type",
          "width", "width_print"},
         {"pesquisa_id", "id", "align", "width", "width_print"}},
        {"tbPesquisas_Images", listed, pair},
        {"tbPesquisas_List", listed, pair},
        {"tbPesquisas_List_Order", listed, pair},
        {"tbPesquisas_Parametros", listed, pair},
        {"tbPesquisas_Print", listed, pair},
        {"tbPesquisas_Print_Order", listed, pair},
        {"tbPesquisas_Tables", {"pesquisa_id", "id", "name", "sql_descrit"}, pair},
    };
    return tables;
}

// Holds the ten copied tables plus six _UserDefaults tables, which are emptied and not refilled:
// saved user settings for the replaced search are lost. The detail tables come before tbPesquisas,
// so the main row is deleted last. A table added to the copied list belongs here too, or its old
// rows would remain beside the new ones.
const QStringList& ClearedSearchTables()
{
    static const QStringList tables{
        "tbPesquisas_Tables",           "tbPesquisas_Print_UserDefaults",     "tbPesquisas_Print_Order_UserDefaults",
        "tbPesquisas_Print_Order",      "tbPesquisas_Print",                  "tbPesquisas_Parametros_UserDefaults",
        "tbPesquisas_Parametros",       "tbPesquisas_List_UserDefaults",      "tbPesquisas_List_Order_UserDefaults",
        "tbPesquisas_List_Order",       "tbPesquisas_List",                   "tbPesquisas_Images",
        "tbPesquisas_Fields_UserDefaults", "tbPesquisas_Fields",              "tbPesquisas_Conditions",
        "tbPesquisas"};
    return tables;
}

QVariant CopiedText(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return qv::Null();
    // Text made up of spaces alone becomes Null, the same as a missing value.
    const QString t = qv::VbTrim(v.toString());
    return t.isEmpty() ? qv::Null() : QVariant(t);
}

QVariant CopiedNumber(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return qv::Null();
    // Whole numbers return directly, since a detour through double would lose digits above 2^53.
    if (qv::IsWholeNumberType(v.metaType().id()))
        return v.toLongLong();
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
        return v.toDouble();
    // Other types are read through their text, with a comma turned into a decimal point. A
    // thousands separator is not understood: "1.234,5" becomes "1.234.5", which is no number and
    // gives Null.
    QString t = qv::VbTrim(v.toString());
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (t.isEmpty() || !ok)
        return qv::Null();
    if (d == double(qint64(d)))
        return qint64(d);
    return d;
}

namespace {

// The foreign rows of one table for the id, each inserted locally under the value rules.
bool copyTable(qv::db::Connection& local, qv::db::Connection& foreign, const SearchTable& s, qint64 id,
               modErrors::RtError* error)
{
    // One joined list feeds both statements, so the value at position i of a row belongs to column
    // i of the insert.
    const QString columns = s.columns.join(QStringLiteral(", "));
    auto rs = foreign.OpenRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE pesquisa_id = ?").arg(columns, s.table), {id});
    // The read failed on the foreign side, so the error has to be taken from that connection.
    if (!rs) {
        *error = LastError(foreign);
        return false;
    }
    // Builds one placeholder per column: six columns give five "?, " and a final "?". The column
    // list must not be empty.
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(s.table, columns, QStringLiteral("?, ").repeated(int(s.columns.size()) - 1) + QStringLiteral("?"));
    // A table without rows for this id simply inserts nothing and counts as success.
    for (; !rs->EOF_(); rs->MoveNext()) {
        QVariantList values;
        for (int i = 0; i < s.columns.size(); ++i) {
            const QString& column = s.columns.at(i);
            // Tested before the number list, which also contains this column, so the id comes from
            // the caller and not from the row.
            if (column == QLatin1String("pesquisa_id"))
                values << id;
            else if (s.numbers.contains(column))
                values << CopiedNumber(rs->Value(i));
            else
                values << CopiedText(rs->Value(i));
        }
        if (!Execute(local, insert, values, error))
            return false;
    }
    return true;
}

} // namespace

qint64 FindForeignSearch(qv::db::Connection& foreign, const QString& key)
{
    auto rs = foreign.OpenRecordset(QStringLiteral("SELECT pesquisa_id FROM tbPesquisas WHERE chave = ?"),
                                    {qv::VbTrim(key)});
    // The order of the tests matters: the recordset must exist and hold a row before its value is
    // read.
    if (!rs || rs->EOF_() || qv::IsEmptyOrNull(rs->Value(0)))
        return 0;
    return rs->Value(0).toLongLong();
}

// exists is written only when the query ran; after a false return it still holds whatever the
// caller put there.
bool LocalSearchExists(qv::db::Connection& local, qint64 id, bool* exists, modErrors::RtError* error)
{
    auto rs = local.OpenRecordset(QStringLiteral("SELECT pesquisa_id FROM tbPesquisas WHERE pesquisa_id = ?"), {id});
    if (!rs) {
        if (error)
            *error = LastError(local);
        return false;
    }
    *exists = !rs->EOF_();
    return true;
}

// All clearing is done before the first insert, so old and new rows of the id never mix. The
// foreign database is read inside the local transaction, and a failed read undoes the deletes as
// well. The id should be known to exist there: with no foreign rows, the clearing alone would be
// committed.
bool CopySearch(qv::db::Connection& local, qv::db::Connection& foreign, qint64 id, modErrors::RtError* error)
{
    return Transactional(local, error, [&](modErrors::RtError* e) {
        for (const QString& table : ClearedSearchTables())
            if (!Execute(local, QStringLiteral("DELETE FROM %1 WHERE pesquisa_id = ?").arg(table), {id}, e))
                return false;
        for (const SearchTable& s : CopiedSearchTables())
            if (!copyTable(local, foreign, s, id, e))
                return false;
        return true;
    });
}

} // namespace qv::menuadmin
