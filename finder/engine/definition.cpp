/*
 * Reads a stored search definition from the tbPesquisas tables into one LoadedDefinition and works
 * out where its window goes. LoadDefinition runs the readers in a fixed order, because the first
 * one sets the pesquisaId by which the others select their rows. A reader that fails records the
 * error in the shared result and returns false, which ends the chain and leaves what was read
 * before it. The remaining functions stand apart from that chain: lookups of a single field or
 * search row, the running of a field's list statement, and a placement calculation that needs no
 * database.
 */
#include "definition.h"
#include "qvvariant.h"
#include "recordopen.h"
#include "sqltext.h"
#include "userselect.h"
#include "vbruntime.h"
#include <QFile>

namespace qv::finder {

namespace {
/** ListField kind 3: the value as text, " " for Null or a missing column. */
QString listField(const qv::db::Recordset& rs, const char* column)
{
    const QVariant v = rs.Value(QLatin1String(column));
    return qv::IsEmptyOrNull(v) ? QStringLiteral(" ") : v.toString();
}

// The built-in value stands in only for a Null or empty column. Any stored number other than 0
// counts as true, so 1 and -1 both do.
bool flagOr(const QVariant& v, bool builtIn)
{
    return qv::IsEmptyOrNull(v) ? builtIn : v.toLongLong() != 0;
}

// A fractional value is rounded to the nearest whole number with halves going to the even one, so
// 3.5 gives 4, where a plain int cast would give 3. A stored 0 is kept and does not turn into the
// built-in value.
int intOr(const QVariant& v, int builtIn)
{
    return qv::IsEmptyOrNull(v) ? builtIn : int(qv::ToLongHalfEven(v.toDouble()));
}

// Returns false so that a reader can record the failure and leave in one statement. Without a text
// of its own it takes the connection's last error, so it is called straight after the command that
// failed.
bool stop(LoadedDefinition& d, qv::db::Connection& c, const QString& what = QString())
{
    d.kind = qv::Outcome::Kind::Failed;
    d.message = what.isEmpty() ? c.LastErrorText() : what;
    return false;
}
/** The definition's own row: id, key field, titles, sums. */
bool readSearchRow(qv::db::Connection& c, const QString& key, LoadedDefinition& d)
{
    auto def = c.OpenRecordset(QStringLiteral("SELECT * FROM tbPesquisas WHERE chave = ?"), {key});
    if (!def) {
        return stop(d, c);
    }
    // No matching row is not a failure: d keeps the caller's pesquisaId with found false, and the
    // later readers still run with that id.
    if (!def->EOF_()) {
        d.found = true;
        d.pesquisaId = def->Value(QStringLiteral("pesquisa_id")).toInt();
        d.primaryKey = def->Value(QStringLiteral("primary_key"));
        d.printCaption = def->Value(QStringLiteral("print_caption"));
        d.helpFile = def->Value(QStringLiteral("help_file"));
        const QVariant title = def->Value(QStringLiteral("title"));
        d.title = qv::IsEmptyOrNull(title) ? QStringLiteral("Pesquisar") : title.toString();
        for (int n = 0; n < 3; ++n) {
            // The column names are built from the index: n = 0 reads dsum1, dsum1_field and
            // dsum1_format. Without a label the other two columns are not read and stay null.
            const QString p = QStringLiteral("dsum%1").arg(n + 1);
            auto& s = d.sums[size_t(n)];
            const QVariant label = def->Value(p);
            s.shown = !qv::IsEmptyOrNull(label);
            if (!s.shown)
                continue;
            s.label = label.toString();
            s.field = def->Value(p + QStringLiteral("_field"));
            s.format = def->Value(p + QStringLiteral("_format"));
        }
        d.autoSize = def->Value(QStringLiteral("AutoSize"));
    }
    return true;
}

/** The search fields: the user's own list, else the definition's; fields the rights withhold are left out. */
bool readFields(qv::db::Connection& c, const QString& u, const PolicyCheck& holds, LoadedDefinition& d)
{
    auto mine = c.OpenRecordset(QStringLiteral("SELECT * FROM tbPesquisas_Parametros_UserDefaults WHERE "
                                               "pesquisa_id = ? AND user_descrit = ?"),
                                {d.pesquisaId, u});
    if (!mine) {
        return stop(d, c);
    }
    // A single row of the user's own switches the whole list over; the two lists are never merged.
    // If the rights then withhold every one of those rows, the list ends up empty and does not
    // fall back to the definition's.
    const bool userRows = !mine->EOF_();
    const QString t = userRows ? QStringLiteral("tbPesquisas_Parametros_UserDefaults")
                               : QStringLiteral("tbPesquisas_Parametros");
    // The one arg call fills every %1, and t is one of two fixed table names, so no outside text
    // enters the statement. The LEFT JOIN keeps parameter rows whose field is gone; they arrive
    // with a Null caption and are dropped in the loop.
    QString sql = QStringLiteral("SELECT %1.*, tbPesquisas_Fields.caption, tbPesquisas_Fields.type, "
                                 "tbPesquisas_Fields.bound_field, tbPesquisas_Fields.list_field, "
                                 "tbPesquisas_Fields.sql_descrit, tbPesquisas_Fields.format FROM %1 LEFT JOIN "
                                 "tbPesquisas_Fields ON %1.pesquisa_id = tbPesquisas_Fields.pesquisa_id AND "
                                 "%1.descrit = tbPesquisas_Fields.name WHERE %1.pesquisa_id = ?")
                      .arg(t);
    // The values must stand in the order of the question marks: the search id first, then the
    // user, which is added only together with its condition.
    QVariantList params{d.pesquisaId};
    if (userRows) {
        sql += QStringLiteral(" AND %1.user_descrit = ?").arg(t);
        params << u;
    }
    sql += QStringLiteral(" ORDER BY %1.id").arg(t);
    auto fields = c.OpenRecordset(sql, params);
    if (!fields) {
        return stop(d, c);
    }
    for (; !fields->EOF_(); fields->MoveNext()) {
        const QVariant descrit = fields->Value(QStringLiteral("descrit"));
        if (!qv::IsEmptyOrNull(descrit) && FieldWithheld(descrit.toString(), u, holds, true))
            continue;
        if (qv::IsEmptyOrNull(fields->Value(QStringLiteral("caption"))))
            continue; // no field of that name
        SearchField f;
        // The id comes from the parameter row, since the join takes no id from tbPesquisas_Fields.
        // Id 17 gives "#17", the form FindField compares with.
        f.key = QStringLiteral("#") + fields->Value(QStringLiteral("id")).toString();
        f.caption = fields->Value(QStringLiteral("caption")).toString();
        f.name = listField(*fields, "descrit");
        f.type = listField(*fields, "type");
        f.boundField = listField(*fields, "bound_field");
        f.listField = listField(*fields, "list_field");
        f.listSql = listField(*fields, "sql_descrit");
        f.format = listField(*fields, "format");
        d.fields.append(f);
    }
    return true;
}

bool readTables(qv::db::Connection& c, LoadedDefinition& d)
{
    auto tables = c.OpenRecordset(QStringLiteral("SELECT * FROM tbPesquisas_Tables WHERE pesquisa_id = ? ORDER BY id"),
                                  {d.pesquisaId});
    if (!tables) {
        return stop(d, c);
    }
    for (; !tables->EOF_(); tables->MoveNext()) {
        const QVariant name = tables->Value(QStringLiteral("name"));
        if (qv::IsEmptyOrNull(name))
            continue;
        SearchTable st;
        st.found = true;
        st.id = tables->Value(QStringLiteral("id")).toInt();
        st.name = name.toString();
        st.sql = ConvertNullToString(tables->Value(QStringLiteral("sql_descrit")));
        d.tables.append(st);
    }
    return true;
}

// A row without a name is skipped, but a picture that is refused or missing ends the whole load.
// Paths already added stay, and the defaults row is then not read.
bool readImages(qv::db::Connection& c, LoadedDefinition& d)
{
    auto images = c.OpenRecordset(QStringLiteral("SELECT * FROM tbPesquisas_Images WHERE pesquisa_id = ? ORDER BY id"),
                                  {d.pesquisaId});
    if (!images) {
        return stop(d, c);
    }
    for (; !images->EOF_(); images->MoveNext()) {
        const QVariant name = images->Value(QStringLiteral("descrit"));
        if (qv::IsEmptyOrNull(name))
            continue;
        // Pictures named in the database open only from the program's Media folder.
        const QString path = ProgramFile(QStringLiteral("Media"), name.toString());
        if (path.isEmpty()) {
            return stop(d, c, QStringLiteral("Bad file name or number"));
        }
        if (!QFile::exists(path)) {
            return stop(d, c, QStringLiteral("File not found: ") + name.toString());
        }
        d.imageFiles << path;
    }
    return true;
}

/** Placement and options: the user's row, else the definition's. */
bool readDefaults(qv::db::Connection& c, const QString& u, LoadedDefinition& d)
{
    auto row = c.OpenRecordset(
        QStringLiteral("SELECT * FROM tbPesquisas_UserDefaults WHERE pesquisa_id = ? AND user_descrit = ?"),
        {d.pesquisaId, u});
    bool fromUser = true;
    // Only an empty result falls back to the definition's row. A failed read leaves row null and
    // reaches the error below, so it is not hidden behind the definition's values; the same test
    // also covers the second query.
    if (row && row->EOF_()) {
        fromUser = false;
        row = c.OpenRecordset(QStringLiteral("SELECT * FROM tbPesquisas WHERE pesquisa_id = ?"), {d.pesquisaId});
    }
    if (!row) {
        return stop(d, c);
    }
    if (!row->EOF_()) {
        DefaultsRow r;
        r.fromUser = fromUser;
        r.left = intOr(row->Value(QStringLiteral("window_left")), 60);
        r.top = intOr(row->Value(QStringLiteral("window_top")), 60);
        r.width = intOr(row->Value(QStringLiteral("window_width")), 15000);
        r.height = intOr(row->Value(QStringLiteral("window_height")), 11000);
        r.logica = row->Value(QStringLiteral("logica"));
        r.campo = row->Value(QStringLiteral("campo"));
        r.tabela = row->Value(QStringLiteral("tabela"));
        r.paramet = row->Value(QStringLiteral("paramet"));
        r.opcoes = flagOr(row->Value(QStringLiteral("opcoes")), true);
        r.ignorar = flagOr(row->Value(QStringLiteral("ignorar")), true);
        r.autoexpand = flagOr(row->Value(QStringLiteral("autoexpand")), false);
        r.autoselection = flagOr(row->Value(QStringLiteral("autoselection")), true);
        r.autolimpar = flagOr(row->Value(QStringLiteral("autolimpar")), false);
        d.defaults = r;
    }
    return true;
}

} // namespace

// The result points into the caller's vector, so it holds only until that vector is changed or
// destroyed.
const SearchField* FindField(const QVector<SearchField>& fields, const QString& key)
{
    for (const SearchField& f : fields)
        if (f.key == key)
            return &f;
    return nullptr;
}

// found and ok are written without a test and must not be null; only error may be. No matching row
// leaves ok true and found false, with just the caption filled.
SearchField ReadFieldByCaption(qv::db::Connection& c, int pesquisaId, const QString& caption, bool* found,
                               bool* ok, QString* error)
{
    SearchField f;
    f.caption = caption;
    *found = false;
    auto rs = c.OpenRecordset(
        QStringLiteral("SELECT * FROM tbPesquisas_Fields WHERE pesquisa_id = ? AND caption = ? ORDER BY id"),
        {pesquisaId, qv::VbTrim(caption)});
    *ok = bool(rs);
    if (!rs) {
        if (error)
            *error = c.LastErrorText();
        return f;
    }
    if (rs->EOF_())
        return f;
    *found = true;
    f.name = ConvertNullToString(rs->Value(QStringLiteral("name")));
    f.type = ConvertNullToString(rs->Value(QStringLiteral("type")));
    f.format = ConvertNullToString(rs->Value(QStringLiteral("format")));
    return f;
}

qv::db::RecordsetPtr OpenFieldList(qv::db::Connection& c, const SearchField& field, QString* why)
{
    // A Null statement was stored as a single blank by listField; trimming turns it back into an
    // empty text before it is run.
    return qv::db::RunReadOnlySelect(c, field.listSql.trimmed(), why);
}

// An unknown key still gives a recordset, only without rows, so callers test EOF_() as well as
// null.
qv::db::RecordsetPtr OpenSearchRow(qv::db::Connection& c, const QString& key)
{
    return c.OpenRecordset(QStringLiteral("SELECT * FROM tbPesquisas WHERE chave = ?"), {key});
}

qv::db::RecordsetPtr OpenSearchRow(qv::db::Connection& c, int pesquisaId)
{
    return c.OpenRecordset(QStringLiteral("SELECT * FROM tbPesquisas WHERE pesquisa_id = ?"), {pesquisaId});
}

LoadedDefinition LoadDefinition(qv::db::Connection& c, const QString& key, const QString& user, int currentId,
                                const PolicyCheck& holds)
{
    LoadedDefinition d;
    d.pesquisaId = currentId;
    if (key.isEmpty())
        return d;
    const QString u = qv::VbTrim(user);
    // The && chain stops at the first failure. The result of readDefaults needs no test, because
    // stop has already recorded a failure in d.
    if (readSearchRow(c, key, d) && readFields(c, u, holds, d) && readTables(c, d) && readImages(c, d))
        readDefaults(c, u, d);
    return d;
}

std::optional<QRect> ComputePlacement(const DefaultsRow& d, const QVariant& autoSize, bool definitionFound,
                                      int viewType, bool smallWindow, int screenW, int screenH)
{
    const QRect stored(d.left, d.top, d.width, d.height);
    // For a view type other than 0, stored bounds win over the AutoSize setting; a height of 0
    // means no stored bounds and falls through to the rules below.
    if (viewType != 0 && d.height != 0)
        return stored;
    // Only a stored 0 switches automatic sizing off. A Null value, or a definition that was not
    // found, goes on to the screen calculation.
    if (definitionFound && !qv::IsEmptyOrNull(autoSize) && autoSize.toLongLong() == 0) {
        if (d.height != 0)
            return stored;
        return std::nullopt;
    }
    const double W = screenW, H = screenH;
    // Up to 15360 twips wide, the window takes the full width from the corner and leaves 450 at
    // the bottom: 15360 x 11520 gives a height of 11070.
    if (screenW <= 15360)
        return QRect(0, 0, screenW, int(qv::ToLongHalfEven(H - 450)));
    // The margins are fractions of the screen, taken off on both sides. With 28800 x 16200 and
    // smallWindow false, left is 720, width 27360, top 567 - 200 = 367 and height 16200 - 1134 -
    // 150 = 14916, which leaves 917 below the window.
    const double mx = smallWindow ? 0.08 : 0.025, my = smallWindow ? 0.1 : 0.035;
    const int left = int(qv::ToLongHalfEven(mx * W));
    const int width = int(qv::ToLongHalfEven(W - 2 * mx * W));
    const int top = int(qv::ToLongHalfEven(my * H - 200));
    const int height = int(qv::ToLongHalfEven(H - 2 * my * H - 150));
    return QRect(left, top, width, height);
}

} // namespace qv::finder
