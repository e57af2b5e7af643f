/*
 * Builds the SQL text of a list from its stored definition, and runs the quick find and the layout
 * reset that go with it. The placeholder functions fill in condition text, BuildCondition joins
 * the parts, and AddDateRange comes last because it puts WHERE in front of what it gets.
 * ReadSortKeys supplies the expressions that BuildSortText turns into ORDER BY. QuickFind takes a
 * kind from CheckFieldType, lets QuickFindQuery build the statement for one field, and moves on
 * until rows turn up. The functions share no state, so a caller carries the text from one to the
 * next.
 */
#include "listsql.h"
#include "dialect.h"
#include "faultlog.h"
#include "qvvariant.h"
#include "sqltext.h"
#include "userselect.h"
#include "values.h"
#include "vbruntime.h"
#include <algorithm>
#include <QDate>
#include <cmath>

namespace qv::workbench::listsql {

namespace {

// Text of nothing but spaces counts as blank, so it never produces empty brackets or a bare ORDER
// BY.
bool Blank(const QString& s)
{
    return s.trimmed().isEmpty();
}

} // namespace

ListDefinition ReadListDefinition(qv::db::Connection& c, long listId, bool* ok, QString* error)
{
    ListDefinition def;
    auto rs = c.OpenRecordset(QStringLiteral("SELECT * FROM tbMenu_Main_Items WHERE list_id = ?"), {qlonglong(listId)});
    if (!rs) {
        *ok = false;
        *error = c.LastErrorText();
        return def;
    }
    *ok = true;
    // An unknown list id is not an error: *ok is already true and the caller has to look at found.
    if (rs->RecordCount() == 0)
        return def;
    rs->MoveFirst();
    def.found = true;
    def.pesquisaId = rs->Value(QStringLiteral("pesquisa_id"));
    def.sqlCommand = qv::TextOrEmpty(rs->Value(QStringLiteral("sql_command")));
    // Null is kept in its own flag beside the text, because sqlWhere holds plain text either way.
    const QVariant where = rs->Value(QStringLiteral("sql_where"));
    def.sqlWhereNull = qv::IsEmptyOrNull(where);
    def.sqlWhere = qv::TextOrEmpty(where);
    def.sqlOrder = qv::TextOrEmpty(rs->Value(QStringLiteral("sql_order")));
    def.dataField = qv::TextOrEmpty(rs->Value(QStringLiteral("data_field")));
    def.dataInicio = qv::TextOrEmpty(rs->Value(QStringLiteral("data_inicio")));
    def.dataFim = qv::TextOrEmpty(rs->Value(QStringLiteral("data_fim")));
    def.obs = qv::TextOrEmpty(rs->Value(QStringLiteral("obs")));
    def.novo = rs->Value(QStringLiteral("novo"));
    def.abrir = rs->Value(QStringLiteral("abrir"));
    def.apagar = rs->Value(QStringLiteral("apagar"));
    def.imprimir = rs->Value(QStringLiteral("imprimir"));
    def.pesquisa = rs->Value(QStringLiteral("pesquisa"));
    def.hasSecurity = qv::IsNonZero(rs->Value(QStringLiteral("has_security")));
    rs->Close();
    return def;
}

// Doubles quotes but adds none around the value, so the placeholder must already stand between
// quotes: D'Almeida becomes D''Almeida.
QString QuoteInside(const QString& value)
{
    QString v = value;
    return v.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// With xi D'Almeida, chave = '[Xi]' becomes chave = 'D''Almeida'. An empty xi leaves the
// placeholder standing in the text.
QString ResolveXi(const QString& where, const QString& xi)
{
    if (xi.isEmpty())
        return where;
    QString w = where;
    return w.replace(QStringLiteral("[Xi]"), QuoteInside(xi), Qt::CaseSensitive);
}

// Changes where in place, and leaves it untouched when there is no token or when the setting is
// missing. One call deals with one distinct token.
bool ResolveReg(QString& where, const SettingReader& read, QString* error)
{
    const int p = where.indexOf(QStringLiteral("[REG:"), 0, Qt::CaseInsensitive);
    if (p < 0)
        return true;
    // The key has at least one character: the closing bracket is searched from p + 6 on.
    int close = where.indexOf(QLatin1Char(']'), p + 6);
    // Without a closing bracket the token runs to the end of the text; with one, the bracket
    // belongs to the token but not to inner.
    const int end = close < 0 ? where.size() : close;
    const QString token = where.mid(p, (close < 0 ? end : close + 1) - p);
    const QString inner = where.mid(p + 5, end - (p + 5));
    // The last comma splits key from name, so a key may hold commas itself: "A,B,C" gives key
    // "A,B" and name "C". Without a comma the whole text is the key and the name is empty.
    const int comma = inner.lastIndexOf(QLatin1Char(','));
    QString key = comma < 0 ? inner : inner.left(comma);
    QString name = comma < 0 ? QString() : inner.mid(comma + 1);
    const QVariant value = read(key, name);
    if (qv::IsNull(value)) {
        if (error)
            *error = QStringLiteral("A definição \"%1\" não existe.").arg(token);
        return false;
    }
    where.replace(token, QuoteInside(qv::TextOrEmpty(value)), Qt::CaseSensitive);
    return true;
}

// Unlike ResolveXi there is no test for an empty value: an empty user name still removes the
// placeholder and leaves '' between the quotes.
QString ResolveCurrentUser(const QString& condition, const QString& user)
{
    QString c = condition;
    return c.replace(QStringLiteral("[CurrentUser]"), QuoteInside(user), Qt::CaseInsensitive);
}

// With key nome_union, sqlOrder chave and forcedOrder contacto_id, the text grows from " ORDER BY
// nome_union" to " ORDER BY  chave, nome_union" and then to " ORDER BY  contacto_id, chave,
// nome_union".
QString BuildSortText(const QStringList& keyExpressions, const QString& sqlOrder, const QString& forcedOrder)
{
    QString sort;
    if (!keyExpressions.isEmpty())
        sort = QStringLiteral(" ORDER BY ") + keyExpressions.join(QLatin1Char(','));
    // Works on sort by reference, so the second call sees what the first one added. The number 10
    // is the length of " ORDER BY " with both its spaces, and must change together with that text.
    auto putFirst = [&sort](const QString& first) {
        if (Blank(first))
            return;
        if (Blank(sort))
            sort = QStringLiteral(" ORDER BY ") + first;
        else if (!sort.contains(first, Qt::CaseInsensitive))
            sort = sort.left(10) + QLatin1Char(' ') + first + QStringLiteral(", ") + sort.mid(10);
    };
    // The call order sets the priority: forcedOrder goes in last and so ends up in front of
    // sqlOrder.
    putFirst(sqlOrder);
    putFirst(forcedOrder);
    return sort;
}

// The brackets let the condition stand alone or follow an AND unchanged.
QString NoRowCondition()
{
    return QStringLiteral("(1 = 0)");
}

// W "a = 1" with F "b = 2" gives " (a = 1) AND (b = 2)". The brackets keep an OR inside W or F
// from reaching across the AND. R is joined as it stands, so it has to bring its own brackets if
// it holds an OR.
QString BuildCondition(const QString& W, const QString& F, bool hasSecurity, const QString& R)
{
    // Blank rights must close the list rather than open it: leaving R out would show all rows to a
    // user who has no rights.
    const QString rights = R.trimmed().isEmpty() ? NoRowCondition() : R;
    const bool wBlank = Blank(W), fBlank = Blank(F);
    QString c;
    if (wBlank && fBlank)
        c = QString();
    else if (wBlank)
        c = QStringLiteral(" (") + F + QStringLiteral(")");
    else if (fBlank)
        c = QStringLiteral(" (") + W + QStringLiteral(")");
    else
        c = QStringLiteral(" (") + W + QStringLiteral(") AND (") + F + QStringLiteral(")");
    // The trailing space appears when just one of W and F is there; with both or neither, the text
    // is returned as built.
    if (!hasSecurity)
        return (wBlank != fBlank) ? c + QLatin1Char(' ') : c;
    // With no other condition the rights stand alone, since a leading AND would not be valid SQL.
    if (c.isEmpty())
        return rights;
    return c + QStringLiteral(" AND ") + rights;
}

// Call it once, after the condition is complete: it adds WHERE itself, and a second call would
// wrap that WHERE in brackets. On false the condition is unchanged. For D created_date and a start
// text alone, a blank condition becomes " WHERE  (created_date >= start) ", where start is the
// date literal.
bool AddDateRange(QString& condition, const QString& D, const QString& startText, const QString& endText,
                  qv::db::Backend backend, QString* error)
{
    // Without a field, or with both texts empty, the texts are not even checked and the condition
    // gets no range.
    if (!D.isEmpty() && (!startText.isEmpty() || !endText.isEmpty())) {
        auto bound = [&](const QString& text, const QString& time, QString* literal) {
            // The time makes both end days count in full: the start runs from 0:00:00 and the end
            // up to 23:59:59.
            const QString full = text.trimmed() + QLatin1Char(' ') + time;
            if (!qv::IsDate(full)) {
                if (error)
                    *error = QStringLiteral("A data \"%1\" não é válida.").arg(text);
                return false;
            }
            // A value equal to NoDate is written as null, and a comparison with null is met by no
            // row.
            const QDateTime dt = qv::ToDate(full);
            *literal = dt.isValid() && dt != qv::NoDate() ? qv::db::Dialect(backend).DateLiteral(dt) : QStringLiteral("null");
            return true;
        };
        QString start, end;
        if (!startText.isEmpty() && !bound(startText, QStringLiteral("0:00:00"), &start))
            return false;
        if (!endText.isEmpty() && !bound(endText, QStringLiteral("23:59:59"), &end))
            return false;
        QString range;
        if (!startText.isEmpty() && !endText.isEmpty())
            range = D + QStringLiteral(" >= ") + start + QStringLiteral(" AND ") + D + QStringLiteral(" <= ") + end;
        else if (!startText.isEmpty())
            range = D + QStringLiteral(" >= ") + start;
        else
            range = D + QStringLiteral(" <= ") + end;
        // The earlier condition goes in brackets as a whole, so an OR within it cannot let rows
        // past the date range.
        if (Blank(condition))
            condition = QStringLiteral(" (") + range + QStringLiteral(") ");
        else
            condition = QStringLiteral("  (") + condition + QStringLiteral(") AND (") + range + QStringLiteral(")");
    }
    // A blank condition gets no WHERE, so the result can be appended to a statement in either
    // case.
    if (!Blank(condition))
        condition = QStringLiteral(" WHERE ") + condition;
    return true;
}

// A failed statement, no row, Null and a value that is not a date all end in today's date, and the
// caller gets no sign of which it was.
QString EvaluateDateDefault(qv::db::Connection& c, const QString& expression)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    // The expression is the definition's: it runs as one read-only SELECT.
    auto rs = qv::db::RunReadOnlySelect(c, QStringLiteral("SELECT ") + expression + QStringLiteral(" as data"));
    if (!rs || rs->RecordCount() == 0)
        return today;
    rs->MoveFirst();
    const QVariant v = rs->Value(QStringLiteral("data"));
    if (qv::IsEmptyOrNull(v) || !qv::IsDate(v))
        return today;
    return qv::ToDate(v).date().toString(QStringLiteral("dd-MM-yyyy"));
}

// The user's keys replace the definition's as a set; the two are never mixed.
QStringList ReadSortKeys(qv::db::Connection& c, long listId, const QString& user, const QString& sqlCommand,
                         bool* ok, QString* error)
{
    QStringList out;
    auto rs = c.OpenRecordset(QStringLiteral("SELECT descrit FROM tbMenu_Main_Items_Fields_Order_UserDefaults "
                                             "WHERE list_id = ? AND user_descrit = ? ORDER BY id"),
                              {qlonglong(listId), user});
    // The definition's keys are read when the user's query worked but gave no row. A failed query
    // skips this step and reaches the error branch with its own message.
    if (rs && rs->RecordCount() == 0)
        rs = c.OpenRecordset(
            QStringLiteral("SELECT descrit FROM tbMenu_Main_Items_Fields_Order WHERE list_id = ? ORDER BY id"),
            {qlonglong(listId)});
    if (!rs) {
        *ok = false;
        *error = c.LastErrorText();
        return out;
    }
    *ok = true;
    // Rows come in id order and BuildSortText joins them in that order, so the lowest id is the
    // main sort key.
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
        out << qv::finder::GetCalcField(qv::TextOrEmpty(rs->Value(0)), sqlCommand);
    return out;
}

// A field without a row, with a Null type or with a type not named below counts as text, so the
// quick find can still search it.
int CheckFieldType(qv::db::Connection& c, long pesquisaId, const QString& name)
{
    bool ok = false;
    const QVariant t = c.Scalar(QStringLiteral("SELECT type FROM tbPesquisas_Fields WHERE pesquisa_id = ? AND name = ?"),
                                {qlonglong(pesquisaId), name}, &ok);
    if (!ok) {
        qv::ReportErrorText(QStringLiteral("FrmMain"), QStringLiteral("CheckFieldType"), c.LastErrorText());
        return 0;
    }
    if (qv::IsEmptyOrNull(t))
        return 0;
    const QString type = t.toString();
    if (type == QLatin1String("Boolean") || type == QLatin1String("ListNumber") || type == QLatin1String("Number"))
        return 1;
    if (type == QLatin1String("Date"))
        return 2;
    return 0;
}

// "Rui Costa" becomes "%Rui%Costa%", which finds the words in that order with anything between
// them. Empty text gives "%%". A typed "[" goes through unchanged, which is why BoundLike tests
// for it.
QString ContainsPattern(const QString& typed)
{
    QString t = typed.trimmed();
    return QLatin1Char('%') + t.replace(QLatin1Char(' '), QLatin1Char('%')) + QLatin1Char('%');
}

// On false *number is not written, so a caller that ignores the result keeps the value it started
// with.
bool ReadTypedNumber(const QString& typed, QVariant* number)
{
    const QString t = typed.trimmed();
    if (!qv::IsNumeric(t))
        return false;
    bool ok = false;
    const double v = qv::ToDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    // Whole values are bound as integers and others as doubles: 12 gives the integer 12, 12,5 the
    // double 12.5. The limit lies below 2^53, up to which a double holds each whole number
    // exactly.
    if (v == double(qint64(v)) && qAbs(v) < 9e15)
        *number = qlonglong(v);
    else
        *number = v;
    return true;
}

// Any typed time is dropped: the result is midnight of that day, and *date is left alone on false.
bool ReadTypedDate(const QString& typed, QDateTime* date)
{
    const QString t = typed.trimmed();
    if (!qv::IsDate(t))
        return false;
    const QDateTime dt = qv::ToDate(t);
    if (!dt.isValid())
        return false;
    *date = QDateTime(dt.date(), QTime(0, 0));
    return true;
}

namespace {

/** The contains condition with its pattern bound: SQL Server LIKE rules on each backend (the registered
 *  like() on SQLite; ILIKE, or a case-insensitive regular expression where the pattern holds a class, on
 *  PostgreSQL). False when the pattern can match nothing. */
bool BoundLike(qv::db::Backend backend, const QString& field, const QString& pattern, QString* cond,
               QVariantList* params)
{
    if (backend != qv::db::Backend::PostgreSQL) {
        *cond = field + QStringLiteral(" LIKE ?");
        *params = {pattern};
        return true;
    }
    // The empty ESCAPE turns off PostgreSQL's default backslash escape, so a typed backslash is
    // matched as a plain character.
    if (!pattern.contains(QLatin1Char('['))) {
        *cond = QStringLiteral("(") + field + QStringLiteral(")::text ILIKE ? ESCAPE ''");
        *params = {pattern};
        return true;
    }
    // A pattern that can match nothing leaves *cond and *params unset; the caller must then run no
    // statement.
    bool never = false;
    const QString re = qv::db::Dialect::LikeToRegex(pattern, &never);
    if (never)
        return false;
    *cond = QStringLiteral("(") + field + QStringLiteral(")::text ~* ? COLLATE \"pt-PT-x-icu\"");
    *params = {re};
    return true;
}

} // namespace

// view and field are pasted into the text, so the caller must have checked them as plain names, as
// QuickFind does. For numbers and dates containsPass changes nothing: both passes use equality.
FindQuery QuickFindQuery(int kind, const QString& view, const QString& field, const QString& typed,
                         bool containsPass, qv::db::Backend backend)
{
    FindQuery q;
    QString cond;
    if (kind == 1) {
        QVariant n;
        if (!ReadTypedNumber(typed, &n)) {
            q.matchesNothing = true;
            return q;
        }
        cond = field + QStringLiteral(" = ?");
        q.params = {n};
    } else if (kind == 2) {
        QDateTime dt;
        // The date 1 January 1900 is treated like unreadable text and finds nothing.
        if (!ReadTypedDate(typed, &dt) || dt.date() == QDate(1900, 1, 1)) {
            q.matchesNothing = true;
            return q;
        }
        cond = field + QStringLiteral(" = ?");
        q.params = {dt};
    } else if (containsPass) {
        if (!BoundLike(backend, field, ContainsPattern(typed), &cond, &q.params)) {
            q.matchesNothing = true;
            return q;
        }
    } else {
        cond = field + QStringLiteral(" = ?");
        q.params = {typed.trimmed()};
    }
    q.sql = QStringLiteral("SELECT * FROM ") + view + QStringLiteral(" WHERE ") + cond;
    return q;
}

// The read results are not tested because QuickFind calls this for a field that has just given
// several hits, which means the text was already read once for the same kind.
QString QuickFindSearchCondition(int kind, const QString& field, const QString& typed, qv::db::Backend backend)
{
    // The search window takes its condition as text: the one place the typed value becomes a literal.
    const qv::db::Dialect d(backend);
    if (kind == 1) {
        QVariant n;
        ReadTypedNumber(typed, &n);
        return field + QStringLiteral(" = ") + d.NumberLiteral(n);
    }
    if (kind == 2) {
        QDateTime dt;
        ReadTypedDate(typed, &dt);
        return field + QStringLiteral(" = ") + (dt.isValid() && dt != qv::NoDate() ? d.DateLiteral(dt) : QStringLiteral("null"));
    }
    return d.Like(field, ContainsPattern(typed));
}

// With the test data, "Ana Silva" misses nome_union, hits chave exactly and gives One with key 1.
// "Costa" has no exact hit and is no number for contacto_id; the second pass then finds two names
// in nome_union and gives Several.
QuickFindResult QuickFind(qv::db::Connection& c, long listId, const QString& typed)
{
    QuickFindResult r;
    // The LEFT JOIN keeps the item's row when it has no search; chave and primary_key then come
    // back as empty text.
    auto def = c.OpenRecordset(
        QStringLiteral("SELECT tbMenu_Main_Items.*, tbPesquisas.chave, tbPesquisas.primary_key, "
                       "tbPesquisas.pesquisa_id AS search_id FROM tbMenu_Main_Items LEFT JOIN tbPesquisas ON "
                       "tbMenu_Main_Items.pesquisa_id = tbPesquisas.pesquisa_id WHERE list_id = ?"),
        {qlonglong(listId)});
    if (!def) {
        r.kind = qv::Outcome::Kind::Failed;
        r.message = c.LastErrorText();
        return r;
    }
    QString view;
    QStringList fields;
    long pesquisaId = 0;
    if (def->RecordCount() > 0) {
        def->MoveFirst();
        const QVariant pid = def->Value(QStringLiteral("pesquisa_id"));
        pesquisaId = qv::IsEmptyOrNull(pid) ? 0 : long(pid.toLongLong());
        r.className = qv::TextOrEmpty(def->Value(QStringLiteral("class")));
        view = qv::TextOrEmpty(def->Value(QStringLiteral("find_view")));
        for (const char* f : {"find_field", "find_field1", "find_field2", "find_field3"})
            fields << qv::TextOrEmpty(def->Value(QString::fromLatin1(f)));
        r.chave = qv::TextOrEmpty(def->Value(QStringLiteral("chave")));
        r.primaryKey = qv::TextOrEmpty(def->Value(QStringLiteral("primary_key")));
        r.tabela = qv::TextOrEmpty(def->Value(QStringLiteral("tabela")));
    }
    // An unknown list also ends here: no row leaves fields empty, and value(0) then gives an empty
    // string. Past this test fields holds four entries, so at(i) is in range.
    if (r.className.isEmpty() || view.isEmpty() || fields.value(0).isEmpty()) {
        // The assignment goes through the base class and replaces just the Outcome part; the names
        // read above stay in r.
        static_cast<qv::Outcome&>(r) =
            qv::Outcome::Refuse(QStringLiteral("Erro: nao foi possivel carregar todos os objectos da pesquisa rápida."));
        return r;
    }
    // The view and fields come from the menu editor and enter the statement's text: plain names only.
    const bool plain = qv::db::IsPlainName(view)
        && std::all_of(fields.cbegin(), fields.cend(), [](const QString& f) { return f.isEmpty() || qv::db::IsPlainName(f); });
    if (!plain) {
        static_cast<qv::Outcome&>(r) = qv::Outcome::Refuse(
            QStringLiteral("A pesquisa rápida desta listagem não está bem definida: a vista e os campos têm de ser nomes simples."));
        return r;
    }
    QString error;
    // Kinds are looked up on first use and kept, with -1 for not yet read, so the second pass and
    // the search condition do not ask the database again.
    QVector<int> kinds(4, -1);
    auto kindOf = [&](int i) {
        if (kinds[i] < 0)
            kinds[i] = CheckFieldType(c, pesquisaId, fields.at(i));
        return kinds[i];
    };
    // Exact values on each field first, then each field containing the typed words; the first field with a
    // hit answers.
    int hitField = 0;
    // Returns false on a database error alone. True means either a hit or no fields left, and
    // r.found tells which.
    auto pass = [&](bool contains) {
        for (int i = 0; i < 4; ++i) {
            // The first empty field ends the pass, so a field defined after a gap is not searched.
            if (i > 0 && fields.at(i).isEmpty())
                return true;
            const FindQuery q = QuickFindQuery(kindOf(i), view, fields.at(i), typed, contains, c.backend());
            hitField = i;
            // The recordset of the field before is dropped, so that r.found belongs to the field
            // in hitField or is null.
            if (q.matchesNothing) {
                r.found.reset();
                continue;
            }
            r.found = c.OpenRecordset(q.sql, q.params);
            if (!r.found) {
                error = c.LastErrorText();
                return false;
            }
            if (r.found->RecordCount() > 0)
                return true;
        }
        return true;
    };
    // The second pass runs when the first ended without a row; a database error in either one ends
    // the search.
    if (!pass(false) || ((!r.found || r.found->RecordCount() == 0) && !pass(true))) {
        r.kind = qv::Outcome::Kind::Failed;
        r.message = error;
        r.found.reset();
        return r;
    }
    const int hits = r.found ? r.found->RecordCount() : 0;
    if (hits == 0) {
        r.hits = QuickFindResult::None;
        r.found.reset();
    } else if (hits == 1) {
        r.hits = QuickFindResult::One;
        // The key is read from the current row, so the recordset must first be placed on it.
        r.found->MoveFirst();
        r.key = r.found->Value(r.primaryKey);
    } else {
        r.hits = QuickFindResult::Several;
        r.searchCondition = QuickFindSearchCondition(kindOf(hitField), fields.at(hitField), typed, c.backend());
    }
    return r;
}

// Steps run while error is empty, and the first failure skips the rest and undoes the deletes.
// Column settings are stored by search, not by list, so the reset also reaches other lists that
// use the same search.
QString ResetUserLayout(qv::db::Connection& c, long listId, const QString& user)
{
    QString error;
    // Begins only when no transaction is open, and ends only the one it began.
    qv::db::Transaction t(c);
    // An empty result means success to the caller, so a failure without a text must still get one.
    auto fail = [&](const QString& e) { error = e.isEmpty() ? QStringLiteral("Erro desconhecido.") : e; };
    auto def = c.OpenRecordset(QStringLiteral("SELECT pesquisa_id FROM tbMenu_Main_Items WHERE list_id = ?"),
                               {qlonglong(listId)});
    if (!def) {
        fail(c.LastErrorText());
    } else if (def->RecordCount() > 0) {
        def->MoveFirst();
        const QVariant pid = def->Value(QStringLiteral("pesquisa_id"));
        // A list without a search is refused before anything is deleted. A list id with no row at
        // all passes on to the two deletes by list_id.
        if (qv::IsEmptyOrNull(pid))
            fail(QStringLiteral("A listagem %1 não tem uma pesquisa definida.").arg(listId));
        else if (c.Execute(QStringLiteral("DELETE FROM tbPesquisas_Fields_UserDefaults "
                                          "WHERE pesquisa_id = ? AND user_descrit = ?"),
                           {pid.toLongLong(), user}) < 0)
            fail(c.LastErrorText());
    }
    for (const char* table : {"tbMenu_Main_Items_Fields_UserDefaults", "tbMenu_Main_Items_Fields_Order_UserDefaults"}) {
        if (!error.isEmpty())
            break;
        // A negative count means failure; zero rows is fine, as the user may have no settings of
        // their own.
        if (c.Execute(QStringLiteral("DELETE FROM %1 WHERE list_id = ? AND user_descrit = ?").arg(QString::fromLatin1(table)),
                      {qlonglong(listId), user}) < 0)
            fail(c.LastErrorText());
    }
    // A failed commit also sets error, so it goes through the rollback below as well.
    if (error.isEmpty() && !t.commit())
        fail(c.LastErrorText());
    if (!error.isEmpty())
        t.rollback();
    return error;
}

} // namespace qv::workbench::listsql
