/*
 * Takes a list from its stored definition to rows in the list class, in a fixed order: definition,
 * search, dates, statement, totals, rows. Fill wraps fill, which takes one of three roads:
 * refreshOneRow for a single shown row, fillNew for a list with new columns, or the whole
 * statement again under the columns already there. One ListFillResult passes by reference through
 * the steps; each reads what earlier ones put there, so the search must be read before the totals
 * and the date texts set before openStatement. Between fills the object keeps the current search
 * id, the shared record set and the icons.
 */
#include "listfill.h"
#include "lista.h"
#include "modcheckpermissions.h"
#include "modregistry.h"
#include "qvvariant.h"
#include "sqltext.h"
#include "userdefaults.h"
#include "userselect.h"
#include "faultlog.h"
#include "values.h"
#include "vbruntime.h"
#include <QFile>

namespace qv::workbench {

namespace {

} // namespace

// The record set is made once here and later only has its contents replaced, so pointers handed
// out by rsList() stay good from fill to fill. The list is held by reference and must outlive this
// object.
ListFill::ListFill(qv::finder::Lista& list)
    : m_list(list), m_rsList(std::make_shared<qv::db::Recordset>())
{
    m_list.SetDesktopBuild(true);
}

// The message is the one sign of failure: whichever step wrote it, the result is marked Failed
// here. A step that must not fail the fill therefore has to keep its text out of r.message.
ListFillResult ListFill::Fill(const ListFillRequest& q)
{
    ListFillResult r = fill(q);
    if (!r.message.isEmpty())
        r.kind = qv::Outcome::Kind::Failed;
    return r;
}

// Each step sets r.stop before it runs, so an early return already names the place reached.
// Returning without a message is a normal end, as with NoList.
ListFillResult ListFill::fill(const ListFillRequest& q)
{
    using Stop = ListFillResult::Stop;
    ListFillResult r;
    if (!m_conn) {
        r.message = QStringLiteral("Sem ligação à base de dados.");
        return r;
    }
    // m_pesquisaId is about to change to the new list's search, while the columns on screen still
    // belong to the old one. Their widths are saved under this remembered id.
    const long startPesquisaId = m_pesquisaId;
    bool ok = false;
    r.definition = listsql::ReadListDefinition(*m_conn, q.listId, &ok, &r.message);
    if (!ok)
        return r;
    const listsql::ListDefinition& def = r.definition;
    QString where;
    if (def.found) {
        // A definition without a search runs with none, never with the previous list's.
        m_pesquisaId = qv::IsEmptyOrNull(def.pesquisaId) ? 0 : long(def.pesquisaId.toLongLong());
        if (!def.sqlWhereNull) {
            where = listsql::ResolveXi(def.sqlWhere, q.xi);
            // ResolveReg does not read the settings itself but calls this reader. It works on the
            // text ResolveXi has already filled in, and a failure here still counts as
            // Stop::Definition.
            const listsql::SettingReader read = [](const QString& key, const QString& name) {
                return modRegistry::ObterValorString(key, name);
            };
            if (!listsql::ResolveReg(where, read, &r.message))
                return r;
        }
    }
    r.stop = Stop::Search;
    if (!readSearch(r))
        return r;
    r.stop = Stop::NoList;
    // A search id with no row in tbPesquisas also ends here, since readSearch then succeeds and
    // leaves keyField empty.
    if (m_pesquisaId == 0 || def.sqlCommand.isEmpty() || r.keyField.isEmpty())
        return r;

    // The boxes show the definition's dates, or keep what the user typed while the list fills again.
    const QString start = q.refilling ? q.typedStart : def.dataInicio;
    // Typed dates are used word for word; only the definition's defaults go through
    // EvaluateDateDefault. A typed box left empty during a refill stays empty and does not bring
    // the default back.
    const QString end = q.refilling ? q.typedEnd : def.dataFim;
    r.startShown = !start.isEmpty();
    r.endShown = !end.isEmpty();
    r.startText = !r.startShown ? QString() : q.refilling ? q.typedStart : listsql::EvaluateDateDefault(*m_conn, start);
    r.endText = !r.endShown ? QString() : q.refilling ? q.typedEnd : listsql::EvaluateDateDefault(*m_conn, end);

    r.stop = Stop::Statement;
    bool oneRowFailed = false;
    // False from refreshOneRow is no failure of the fill: control goes on to the full statement
    // below. oneRowFailed tells fillRows whether that row's own read failed, which makes it
    // rewrite every row.
    if (q.refresh && q.id != 0 && refreshOneRow(q, startPesquisaId, r, &oneRowFailed)) {
        r.rows = m_list.model()->rowCount();
        r.stop = Stop::Done;
        return r;
    }
    if (!q.refresh)
        return fillNew(q, where, startPesquisaId, r);
    // No row callback is passed on a refresh, so the rows on screen stay until the statement has
    // been read completely.
    if (!openStatement(q, where, r))
        return r;
    sumTotals(r);
    // Widths of the columns on screen, for the search they belong to.
    if (m_list.model()->columnCount() > 0)
        saveColumnWidths(startPesquisaId);
    r.stop = Stop::Columns;
    // sumTotals rewinds the record set only when it has something to sum, so the rewind is done
    // here for the other cases.
    if (m_rsList->RecordCount() > 0)
        m_rsList->MoveFirst();
    // A row that cannot be read by its key alone (the statement holds a WHERE of its own) is not left as it
    // was: every row is rewritten from the statement just read.
    fillRows(q, r, oneRowFailed);
    r.rows = m_list.model()->rowCount();
    r.stop = Stop::Done;
    return r;
}

// Starts a list with new icons, conditions and columns. The order matters: old widths are saved
// before the columns go, and the columns exist before the statement hands over its first rows.
ListFillResult ListFill::fillNew(const ListFillRequest& q, const QString& where, long startPesquisaId, ListFillResult& r)
{
    using Stop = ListFillResult::Stop;
    // Stop is still Statement at this point, which also covers the row icons.
    if (!loadIcons(&r.message))
        return r;
    // Widths of the columns on screen are saved for the search they belong to before new columns come.
    if (m_list.model()->columnCount() > 0)
        saveColumnWidths(startPesquisaId);
    // The columns are made before the statement runs, so the rows show while they are read.
    m_list.SetRecordset(m_rsList);
    m_list.SetIList(&m_icons);
    m_list.Key_Field = r.keyField;
    r.stop = Stop::Columns;
    bool none = false;
    if (!loadConditions(&r.message) || !setupColumns(q.listId, &none, &r.message))
        return r;
    // Without columns the fill is not begun and no callback is given, yet the statement still
    // runs, so the record set and totals are there for the caller.
    const bool filling = !none && m_list.BeginFill();
    r.stop = Stop::Statement;
    const qv::db::Recordset::RowsRead shown = [this](const qv::db::RecordsetPtr& partial) { m_list.AddRows(*partial); };
    // A statement can fail after some rows were already shown; those are removed and the columns
    // kept. m_rsList still holds its earlier contents, because openStatement replaces them only on
    // success.
    if (!openStatement(q, where, r, filling ? shown : qv::db::Recordset::RowsRead())) {
        m_list.model()->clearRows();
        return r;
    }
    sumTotals(r);
    r.stop = Stop::Columns;
    // No columns is not an error: the result carries the totals, zero rows and Stop::Columns
    // without a message.
    if (none)
        return r;
    // the list finds no row's key or cells without these fields: it would stay empty with no word
    for (int i = -1; i < m_list.model()->columnCount(); ++i) {
        // The index starts at -1 to take the key field in the same loop. With three columns it
        // runs -1, 0, 1, 2: the key first, then each column. The fields are known only once the
        // statement has been opened.
        const QString field = i < 0 ? m_list.Key_Field : m_list.model()->columns().at(i).key;
        if (m_rsList->FieldIndex(field) < 0) {
            m_list.model()->clearRows();
            r.message = QStringLiteral("O campo \"%1\" desta listagem não existe no seu comando SQL.").arg(field);
            return r;
        }
    }
    if (m_rsList->RecordCount() > 0)
        m_rsList->MoveFirst();
    // Rows given during the read came from partial sets; the complete set goes in before EndFill
    // closes what BeginFill opened.
    if (filling) {
        m_list.AddRows(*m_rsList);
        m_list.EndFill();
    }
    r.rows = m_list.model()->rowCount();
    r.stop = Stop::Done;
    return r;
}

// Reads the key field and the captions, fields and formats of the three totals. False means the
// query failed; a search that does not exist returns true with keyField left empty.
bool ListFill::readSearch(ListFillResult& r)
{
    auto search = m_conn->OpenRecordset(QStringLiteral("SELECT * FROM tbPesquisas WHERE pesquisa_id = ?"),
                                       {qlonglong(m_pesquisaId)});
    if (!search) {
        r.message = m_conn->LastErrorText();
        return false;
    }
    if (search->RecordCount() == 0)
        return true;
    search->MoveFirst();
    r.keyField = qv::TextOrEmpty(search->Value(QStringLiteral("primary_key")));
    // n = 0 reads dsum1, dsum1_field and dsum1_format, and n = 2 the dsum3 columns. A total
    // without a caption keeps an empty field, and sumTotals then passes over it.
    for (int n = 0; n < 3; ++n) {
        const QString col = QStringLiteral("dsum%1").arg(n + 1);
        const QVariant caption = search->Value(col);
        if (qv::IsEmptyOrNull(caption))
            continue;
        r.totals[size_t(n)].caption = caption.toString();
        r.totals[size_t(n)].field = qv::TextOrEmpty(search->Value(col + QStringLiteral("_field")));
        r.totals[size_t(n)].format = qv::TextOrEmpty(search->Value(col + QStringLiteral("_format")));
    }
    return true;
}

// Builds the statement from the definition, the request and the user's rights, runs it, and puts
// the result in m_rsList. On false, r.message has the reason and m_rsList is unchanged.
bool ListFill::openStatement(const ListFillRequest& q, const QString& where, ListFillResult& r,
                             const qv::db::Recordset::RowsRead& rowsRead)
{
    const listsql::ListDefinition& def = r.definition;
    bool ok = false;
    const QStringList keys = listsql::ReadSortKeys(*m_conn, q.listId, m_user, def.sqlCommand, &ok, &r.message);
    if (!ok)
        return false;
    const QString sort = listsql::BuildSortText(keys, def.sqlOrder, q.forcedOrder);
    // Rights are read only for a definition with security; otherwise BuildCondition gets an empty
    // text.
    const QString rights = def.hasSecurity
        ? modCheckPermissions::ReadPermitionsDef(*m_conn, m_user, QString(), true, QString(), QString())
        : QString();
    QString condition = listsql::BuildCondition(where, q.forcedWhere, def.hasSecurity, rights);
    if (!listsql::AddDateRange(condition, def.dataField, r.startText, r.endText, m_conn->backend(), &r.message))
        return false;
    // Runs after the list's condition, the forced one, the rights and the date range are joined,
    // so it covers all of them.
    condition = listsql::ResolveCurrentUser(condition, m_user);
    // The sort text goes on last because ORDER BY has to follow the WHERE clause. The statement is
    // stored before it runs, so the result shows it even when it fails.
    r.statement = qv::finder::GetValid(def.sqlCommand, QLatin1Char(' ') + condition) + sort;
    // The statement and its condition are the definition's, as typed in the menu editor: one read-only SELECT.
    qv::db::RecordsetPtr fresh = qv::db::RunReadOnlySelect(*m_conn, r.statement, &r.message, rowsRead);
    if (!fresh)
        return false;
    if (m_rsList->IsOpen())
        m_rsList->Close();
    *m_rsList = *fresh; // the same object: modules holding rsList see the new rows
    return true;
}

// Returns true only when the row was read again and the record set, totals and list were all
// brought up to date. Every false return comes before the first change to them, so the caller can
// start the full road from an untouched state.
bool ListFill::refreshOneRow(const ListFillRequest& q, long startPesquisaId, ListFillResult& r, bool* readFailed)
{
    // A row the list shows is read again by its key alone; the other rows stay as they were read. A row
    // that is gone or new, or a failure, takes the whole road.
    const QString key = QString::number(q.id);
    // The list's item keys end in "#", the record set's values do not: id 42 is looked up as "42#"
    // here and compared as "42" below.
    if (m_list.Key_Field.isEmpty() || !m_rsList->IsOpen() || m_list.model()->findKey(key + QLatin1Char('#')) < 0)
        return false;
    const QString one = qv::finder::GetValid(r.definition.sqlCommand,
                                             QStringLiteral(" WHERE ") + m_list.Key_Field + QLatin1Char('=') + key);
    // The reason is kept apart from r.message, since text there would mark the whole fill as
    // failed even if the full statement then succeeds.
    QString why;
    qv::db::RecordsetPtr fresh = qv::db::RunReadOnlySelect(*m_conn, one, &why);
    if (!fresh) {
        *readFailed = true;
        qv::ReportErrorText(QStringLiteral("FrmMain"), QStringLiteral("FillList"),
                            why + QStringLiteral("| LIST_ID = ") + QString::number(q.listId));
        return false;
    }
    // readFailed stays false here, so after the full statement fillRows still refreshes this id
    // alone.
    if (fresh->RecordCount() == 0)
        return false;
    fresh->MoveFirst();
    qv::db::RecordsetPtr walk = m_rsList->Clone(); // shares the rows of rsList
    // A missing key field gives a negative column, and the loop condition then skips the walk
    // altogether.
    const int keyColumn = walk->FieldIndex(m_list.Key_Field);
    for (walk->MoveFirst(); keyColumn >= 0 && !walk->EOF_(); walk->MoveNext()) {
        const QVariant v = walk->Value(keyColumn);
        if (qv::IsEmptyOrNull(v) || v.toString() != key)
            continue;
        // Values are matched by field name, not by position. Because the clone shares its rows
        // with m_rsList, the sums that follow already count the new values.
        for (int i = 0; i < fresh->FieldCount(); ++i)
            walk->SetValue(fresh->FieldName(i), fresh->Value(i));
        break;
    }
    sumTotals(r);
    if (m_list.model()->columnCount() > 0)
        saveColumnWidths(startPesquisaId);
    m_list.Refresh(int(q.id), one, key);
    return true;
}

// Adds up each total's field over all rows. On an early return the sums stay as they were,
// totalsSummed stays false and the cursor does not move.
void ListFill::sumTotals(ListFillResult& r)
{
    const qv::db::RecordsetPtr& rs = m_rsList;
    const bool anyField = !r.totals[0].field.isEmpty() || !r.totals[1].field.isEmpty() || !r.totals[2].field.isEmpty();
    if (!rs->IsOpen() || rs->RecordCount() == 0 || !anyField)
        return;
    // A second cursor: the sums walk every row and leave rsList where it was.
    qv::db::RecordsetPtr walk = rs->Clone();
    for (ListTotal& t : r.totals) {
        // A total whose field is not in the result is passed over and keeps its sum; the others
        // are still added.
        const int col = t.field.isEmpty() ? -1 : walk->FieldIndex(t.field);
        if (col < 0)
            continue;
        for (walk->MoveFirst(); !walk->EOF_(); walk->MoveNext()) {
            const QVariant v = walk->Value(col);
            if (qv::IsEmptyOrNull(v))
                continue;
            // Nulls and values that do not convert to Currency are skipped, so 10, null and 5 give
            // 15.
            if (const auto c = qv::Currency::fromVariant(v))
                t.sum += *c;
        }
    }
    r.totalsSummed = true;
    // After summing, the shared record set stands on its first row, whatever row it was on before.
    rs->MoveFirst();
}

// A failed save is reported and the fill goes on, since lost widths do not stop the list from
// showing. Callers pass the search the columns belong to, not m_pesquisaId.
void ListFill::saveColumnWidths(long pesquisaId)
{
    QVector<qv::finder::ColumnWidth> widths;
    for (int i = 0; i < m_list.model()->columnCount(); ++i)
        widths.append({m_list.GetField_Headers(i), m_list.ColumnWidthTwips(i)});
    QString error;
    if (!qv::finder::SaveDefaults_ColumnsWidth(*m_conn, int(pesquisaId), m_user, widths, &error))
        qv::ReportErrorText(QStringLiteral("FrmMain"), QStringLiteral("SaveDefaults_ColumnsWidth"), error);
}

bool ListFill::loadIcons(QString* error)
{
    // Clearing first keeps the previous list's pictures from mixing with the new ones, also when a
    // later step fails.
    m_icons.clear();
    auto rs = m_conn->OpenRecordset(QStringLiteral("SELECT * FROM tbPesquisas_Images WHERE pesquisa_id = ? ORDER BY id"),
                                   {qlonglong(m_pesquisaId)});
    if (!rs) {
        *error = m_conn->LastErrorText();
        return false;
    }
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        // A picture's place in the list is what counts, and a row without a file takes none:
        // a.png, null, b.png leave b.png second.
        const QVariant file = rs->Value(QStringLiteral("descrit"));
        if (qv::IsEmptyOrNull(file))
            continue;
        const QString path = m_mediaFolder + QLatin1Char('/') + file.toString();
        // QIcon reports no error for a file that is not there, so the check is made here and names
        // the path.
        if (!QFile::exists(path)) {
            *error = QStringLiteral("Não foi possível carregar a imagem \"%1\".").arg(path);
            return false;
        }
        m_icons.push_back(QIcon(path));
    }
    return true;
}

// Replaces the row-icon conditions with those of the current search, turning each stored value
// into the type its row names.
bool ListFill::loadConditions(QString* error)
{
    m_list.ClearConditions();
    auto rs = m_conn->OpenRecordset(
        QStringLiteral("SELECT * FROM tbPesquisas_Conditions WHERE pesquisa_id = ? ORDER BY image_id"),
        {qlonglong(m_pesquisaId)});
    if (!rs) {
        *error = m_conn->LastErrorText();
        return false;
    }
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        const QString type = qv::TextOrEmpty(rs->Value(QStringLiteral("type")));
        QVariant value = rs->Value(QStringLiteral("valor"));
        // The value should have the type of the field it is compared with. Long rounds halves to
        // even, so 2.5 becomes 2 and 3.5 becomes 4; Single goes through float, so 0.1 becomes
        // 0.10000000149. A null String becomes empty text, and a type not named here keeps the
        // value as read.
        if (type == QLatin1String("Long"))
            value = qlonglong(qv::ToLongHalfEven(qv::ToDouble(value)));
        else if (type == QLatin1String("String"))
            value = qv::TextOrEmpty(value);
        else if (type == QLatin1String("Date"))
            value = qv::ToDate(value);
        else if (type == QLatin1String("Single"))
            value = double(float(qv::ToDouble(value)));
        m_list.AddCondition(qv::TextOrEmpty(rs->Value(QStringLiteral("field"))), value, rs->Value(QStringLiteral("image_id")).toInt());
    }
    return true;
}

// Puts the list's columns into the slots. True with none set means that no columns are defined;
// false means that the query failed.
bool ListFill::setupColumns(long listId, bool* none, QString* error)
{
    *none = false;
    m_list.ClearHeaders();
    // %1 is the column table and %2 an extra condition. The inner join on tbPesquisas_Fields drops
    // columns the search does not define. The user test sits in the left join's ON part: in WHERE
    // it would drop every column without a saved width.
    const QString base = QStringLiteral(
        "SELECT c.id, c.descrit, f.caption, f.align, f.format, f.width, u.width AS width_user FROM %1 c "
        "INNER JOIN tbMenu_Main_Items i ON i.list_id = c.list_id AND i.pesquisa_id = ? "
        "INNER JOIN tbPesquisas_Fields f ON f.pesquisa_id = ? AND f.name = c.descrit "
        "LEFT JOIN tbPesquisas_Fields_UserDefaults u ON u.pesquisa_id = ? AND u.name = c.descrit "
        "AND u.user_descrit = ? WHERE c.list_id = ?%2 ORDER BY c.id");
    const qlonglong pid = m_pesquisaId;
    // The user's own column set is tried first. Values follow the question marks in order: three
    // search ids, the user for the widths, the list id, and the user once more for %2.
    auto rs = m_conn->OpenRecordset(base.arg(QStringLiteral("tbMenu_Main_Items_Fields_UserDefaults"),
                                             QStringLiteral(" AND c.user_descrit = ?")),
                                    {pid, pid, pid, m_user, qlonglong(listId), m_user});
    // Only an empty result leads to the common column set; a failed query leaves rs null and is
    // reported below. This form has one question mark less, hence five values.
    if (rs && rs->RecordCount() == 0)
        rs = m_conn->OpenRecordset(base.arg(QStringLiteral("tbMenu_Main_Items_Fields"), QString()),
                                   {pid, pid, pid, m_user, qlonglong(listId)});
    if (!rs) {
        *error = m_conn->LastErrorText();
        return false;
    }
    if (rs->RecordCount() == 0) {
        *none = true;
        return true;
    }
    // Each entry pairs field names with a policy; a field named here is withheld when the check of
    // that policy returns true for the user.
    static const QList<std::pair<QStringList, QString>> commission = {
        {{QStringLiteral("comissao"), QStringLiteral("comissao_perc")}, QStringLiteral("#0063")},
        {{QStringLiteral("comissao_m"), QStringLiteral("comissao_m_perc")}, QStringLiteral("#0060")},
        {{QStringLiteral("comissao_c"), QStringLiteral("comissao_c_perc")}, QStringLiteral("#0061")},
        {{QStringLiteral("comissao_cr"), QStringLiteral("comissao_cr_perc")}, QStringLiteral("#0062")},
    };
    int withheldBefore = 0;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        const QVariant field = rs->Value(QStringLiteral("descrit"));
        if (qv::IsEmptyOrNull(field))
            continue;
        bool withheld = false;
        // The name is tested first, so the policy is looked up only for fields in the table above.
        for (const auto& [names, policy] : commission)
            if (names.contains(field.toString()) && modCheckPermissions::CheckSecurityPolicy(*m_conn, m_user, policy))
                withheld = true;
        // A withheld column is left out; the columns after it close the gap.
        if (withheld) {
            // The count is taken off the slot number of later columns: if ids 4, 5 and 6 are read
            // and 5 is withheld, 6 goes into slot 5.
            ++withheldBefore;
            continue;
        }
        const QVariant widthUser = rs->Value(QStringLiteral("width_user"));
        // The user's saved width comes before the search's own; when both are null the column gets
        // 0.
        const QVariant width = qv::NullAs(widthUser, rs->Value(QStringLiteral("width")));
        m_list.EditHeader(rs->Value(QStringLiteral("id")).toInt() - withheldBefore, field.toString(),
                             qv::TextOrEmpty(rs->Value(QStringLiteral("caption"))),
                             qv::IsEmptyOrNull(width) ? 0 : int(qv::ToDouble(width)),
                             qv::IsEmptyOrNull(rs->Value(QStringLiteral("align"))) ? 0
                                 : rs->Value(QStringLiteral("align")).toInt(),
                             qv::TextOrEmpty(rs->Value(QStringLiteral("format"))));
    }
    return true;
}

// Rewrites one row when the request names an id, and all rows when id is 0 or allRows is set. It
// runs after openStatement, so the full rewrite works from the new record set.
void ListFill::fillRows(const ListFillRequest& q, const ListFillResult& r, bool allRows)
{
    if (q.id != 0 && !allRows) {
        const QString one = qv::finder::GetValid(r.definition.sqlCommand, QStringLiteral(" WHERE ") + m_list.Key_Field
                                                                               + QStringLiteral("=") + QString::number(q.id));
        m_list.Refresh(int(q.id), one, QString::number(q.id));
    } else {
        m_list.Refresh(0, QString(), QString());
    }
}

} // namespace qv::workbench
