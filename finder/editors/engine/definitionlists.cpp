/*
 * Turns the rows of a search definition into text entries and writes them back. The load reads
 * fields, then tables, then lays the user's own print widths over the fields, and it stops at the
 * first failed query or duplicate. The unlocked save replaces the definition's rows, while the
 * locked save compares the entries with the stored definition and writes to the user's own rows
 * alone. Both saves stop at the first failure and leave the undoing of earlier statements to the
 * caller's transaction.
 */
#include "definitionlists.h"
#include "qvvariant.h"
#include "sqltext.h"
#include "vbruntime.h"
#include <QRegularExpression>

namespace qv::finder::editors {

namespace {

// Gives a caller its false result and the reason in one expression. With no text of its own it
// takes the connection's last error, so call it before another statement runs on that connection.
bool fail(qv::db::Connection& c, QString* error, const QString& what = QString())
{
    if (error)
        *error = what.isEmpty() ? c.LastErrorText() : what;
    return false;
}

// The order must follow FieldEntry::Sub, since the load stores column i in sub[i] and at() reads
// sub[s - 1]: Type is 2 and finds "type" at index 1.
const char* const kFieldColumns[9] = {"caption", "type", "width", "width_print", "align",
                                      "format", "list_field", "bound_field", "sql_descrit"};

/** A stored whole number compared with an entry's text: the text must read as a number. */
bool wholeOf(const QString& text, qint64* out)
{
    if (!qv::IsNumeric(text))
        return false;
    *out = qv::ToLongHalfEven(qv::ToDouble(text));
    return true;
}

} // namespace

QString DisplayText(const QVariant& value)
{
    return qv::IsEmptyOrNull(value) ? QStringLiteral(" ") : value.toString();
}

bool SameFieldName(const QString& a, const QString& b)
{
    return a.trimmed().toCaseFolded() == b.trimmed().toCaseFolded();
}

QString NextFreeKey(const QStringList& keys)
{
    // With "#3" and "#4" in the list the count gives 3, both keys are taken, and "#5" is returned.
    // Lower free numbers are not looked for.
    for (qsizetype n = keys.size() + 1;; ++n) {
        const QString key = QStringLiteral("#%1").arg(n);
        if (!keys.contains(key))
            return key;
    }
}

QVariant TextParameter(const QString& text)
{
    return text.trimmed();
}

QVariant NumberParameter(const QString& text)
{
    const QString sql = qv::finder::SqlNumber(text);
    if (sql == QLatin1String("null"))
        return qv::Null();
    // SqlNumber has already read the comma as a point, so "2,5" arrives as 2.5 and is stored as 2,
    // the even neighbour.
    return qlonglong(qv::ToLongHalfEven(sql.toDouble()));
}

bool IsWidthText(const QString& text)
{
    // Digits only, so "-5" and "2,5" are refused here although NumberParameter turns both into
    // numbers.
    static const QRegularExpression whole(QStringLiteral("^[0-9]+$"));
    const QString t = text.trimmed();
    return t.isEmpty() || whole.match(t).hasMatch();
}

DefinitionLists LoadDefinitionLists(qv::db::Connection& c, int pesquisaId, const QString& user)
{
    DefinitionLists d;
    auto stop = [&](const QString& what = QString()) {
        d.kind = qv::Outcome::Kind::Failed;
        d.message = what.isEmpty() ? c.LastErrorText() : what;
        return d;
    };
    auto fields = c.OpenRecordset(QStringLiteral("SELECT * FROM tbPesquisas_Fields WHERE pesquisa_id = ? ORDER BY name"),
                                  {pesquisaId});
    if (!fields)
        return stop();
    for (; !fields->EOF_(); fields->MoveNext()) {
        const QVariant name = fields->Value(QStringLiteral("name"));
        // A Null name is skipped before the duplicate test, so several nameless rows do not stop
        // the load. As they are not in the list, an unlocked save of that list removes them from
        // the table.
        if (qv::IsEmptyOrNull(name))
            continue;
        FieldEntry f;
        f.name = name.toString();
        f.key = QStringLiteral("#") + f.name;
        for (int i = 0; i < 9; ++i)
            f.sub[size_t(i)] = DisplayText(fields->Value(QLatin1String(kFieldColumns[i])));
        // 'alfa' and 'ALFA' collide here. The user's widths below are matched to a field by name
        // alone, so a name has to be unique in the list.
        for (const FieldEntry& other : std::as_const(d.fields))
            if (SameFieldName(other.name, f.name))
                return stop(QStringLiteral("A pesquisa tem dois campos com o nome '%1'.").arg(f.name));
        d.fields.append(f);
    }
    auto tables = c.OpenRecordset(QStringLiteral("SELECT * FROM tbPesquisas_Tables WHERE pesquisa_id = ? ORDER BY name"),
                                  {pesquisaId});
    if (!tables)
        return stop();
    for (; !tables->EOF_(); tables->MoveNext()) {
        TableEntry t;
        // A Null id reads as one blank and is trimmed to nothing, giving the bare key "#"; a
        // second such row then counts as a duplicate.
        t.key = QStringLiteral("#") + DisplayText(tables->Value(QStringLiteral("id"))).trimmed();
        t.name = DisplayText(tables->Value(QStringLiteral("name")));
        t.sql = DisplayText(tables->Value(QStringLiteral("sql_descrit")));
        for (const TableEntry& other : std::as_const(d.tables))
            if (other.key == t.key)
                return stop(QStringLiteral("A pesquisa tem duas tabelas com o número %1.").arg(t.key.mid(1)));
        d.tables.append(t);
    }
    // Runs after the fields are in the list because it only overwrites their print widths. A row
    // whose name matches no field changes nothing, and the user's list width is not read.
    auto mine = c.OpenRecordset(QStringLiteral("SELECT name, width_print FROM tbPesquisas_Fields_UserDefaults "
                                               "WHERE pesquisa_id = ? AND user_descrit = ?"),
                                {pesquisaId, user.trimmed()});
    if (!mine)
        return stop();
    for (; !mine->EOF_(); mine->MoveNext()) {
        const QVariant width = mine->Value(QStringLiteral("width_print"));
        if (qv::IsEmptyOrNull(width))
            continue;
        const QString name = mine->Value(QStringLiteral("name")).toString();
        for (FieldEntry& f : d.fields)
            if (SameFieldName(f.name, name))
                f.at(FieldEntry::PrintWidth) = width.toString();
    }
    return d;
}

bool SaveDefinition(qv::db::Connection& c, int pesquisaId, const QVector<FieldEntry>& fields,
                    const QVector<TableEntry>& tables, QString* error)
{
    // Zero deleted rows is a normal result for a search without tables; a negative count is the
    // failure.
    if (c.Execute(QStringLiteral("DELETE FROM tbPesquisas_Tables WHERE pesquisa_id = ?"), {pesquisaId}) < 0)
        return fail(c, error);
    // The list position becomes the id, so a save can renumber rows, and keys made from the old
    // ids may no longer match the table.
    for (int i = 0; i < tables.size(); ++i)
        if (c.Execute(QStringLiteral("INSERT INTO tbPesquisas_Tables (id, pesquisa_id, name, sql_descrit) VALUES (?, ?, ?, ?)"),
                      {i, pesquisaId, TextParameter(tables[i].name), TextParameter(tables[i].sql)})
            < 0)
            return fail(c, error);
    if (c.Execute(QStringLiteral("DELETE FROM tbPesquisas_Fields WHERE pesquisa_id = ?"), {pesquisaId}) < 0)
        return fail(c, error);
    using S = FieldEntry::Sub;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldEntry& f = fields[i];
        // The values must stand in the order of the column names in the statement below, which is
        // not the order of Sub. A blank gives an empty text in a text column and Null in a number
        // column.
        const QVariantList values{i,
                                  pesquisaId,
                                  TextParameter(f.name),
                                  NumberParameter(f.at(S::Align)),
                                  TextParameter(f.at(S::BoundField)),
                                  TextParameter(f.at(S::Caption)),
                                  TextParameter(f.at(S::Format)),
                                  TextParameter(f.at(S::ListField)),
                                  TextParameter(f.at(S::Sql)),
                                  TextParameter(f.at(S::Type)),
                                  NumberParameter(f.at(S::Width)),
                                  NumberParameter(f.at(S::PrintWidth))};
        if (c.Execute(QStringLiteral("INSERT INTO tbPesquisas_Fields (id, pesquisa_id, name, align, bound_field, caption, "
                                     "format, list_field, sql_descrit, type, width, width_print) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      values)
            < 0)
            return fail(c, error);
    }
    return true;
}

bool SaveUserPrintWidths(qv::db::Connection& c, int pesquisaId, const QString& user,
                         const QVector<FieldEntry>& fields, QString* error)
{
    const QString u = user.trimmed();
    for (const FieldEntry& f : fields) {
        auto def = c.OpenRecordset(QStringLiteral("SELECT width_print FROM tbPesquisas_Fields WHERE pesquisa_id = ? AND name = ?"),
                                   {pesquisaId, f.name});
        if (!def)
            return fail(c, error);
        // Tested before the entry's text is parsed, so a field without a definition width is
        // passed over even when its entry reads "abc".
        if (def->EOF_() || qv::IsEmptyOrNull(def->Value(0)))
            continue;
        qint64 mineWidth = 0;
        if (!wholeOf(f.at(FieldEntry::PrintWidth), &mineWidth))
            return fail(c, error, f.at(FieldEntry::PrintWidth).trimmed().isEmpty()
                                      ? QStringLiteral("A largura de impressão do campo '%1' ficou em branco: sem a "
                                                       "definição desbloqueada, indique um número inteiro (em twips).").arg(f.name)
                                      : QStringLiteral("A largura de impressão do campo '%1' não é um número.").arg(f.name));
        if (qv::ToLongHalfEven(qv::ToDouble(def->Value(0))) == mineWidth)
            continue;
        auto row = c.OpenRecordset(QStringLiteral("SELECT width_print FROM tbPesquisas_Fields_UserDefaults "
                                                  "WHERE pesquisa_id = ? AND user_descrit = ? AND name = ?"),
                                   {pesquisaId, u, f.name});
        if (!row)
            return fail(c, error);
        // The insert also copies the entry's list width; the update further down leaves that
        // column alone.
        if (row->EOF_()) {
            if (c.Execute(QStringLiteral("INSERT INTO tbPesquisas_Fields_UserDefaults (pesquisa_id, user_descrit, name, "
                                         "width_print, width) VALUES (?, ?, ?, ?, ?)"),
                          {pesquisaId, u, f.name, mineWidth, NumberParameter(f.at(FieldEntry::Width))})
                < 0)
                return fail(c, error);
            continue;
        }
        // A row holding no print width (the list width alone) takes this one.
        const QVariant stored = row->Value(0);
        if (!qv::IsEmptyOrNull(stored) && qv::ToLongHalfEven(qv::ToDouble(stored)) == mineWidth)
            continue;
        if (c.Execute(QStringLiteral("UPDATE tbPesquisas_Fields_UserDefaults SET width_print = ? "
                                     "WHERE pesquisa_id = ? AND user_descrit = ? AND name = ?"),
                      {mineWidth, pesquisaId, u, f.name})
            < 0)
            return fail(c, error);
    }
    return true;
}

} // namespace qv::finder::editors
