// One result on both databases. Every shipped view, every menu item's list statement as the desktop list
// orders it, every search definition's statement, every list of the console and every ordering read written
// in an engine's source runs on SQLite and on PostgreSQL over the same rows (the demonstration's, and copies
// of each table's first row with Nulls, capitals and accents): the same rows in the same order, cell by cell;
// rows that tie on every sort key are compared as a set.
#include "campaignrecipients.h"
#include "connection.h"
#include "definitionlists.h"
#include "internal.h"
#include "menunodes.h"
#include "listfillers.h"
#include "listsql.h"
#include "testsupport.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

using namespace qv::db;

namespace {

// A statement to run on both backends; what names it in the failure messages.
struct Read {
    QString what, sql;
};

/** Where the words of a statement's top level stand, read on the masked text (quotes and comments filled). */
struct TopLevel {
    // Offsets into the text, -1 for a part that is absent; the two ends are exclusive. "SELECT a
    // FROM t WHERE b = 1 ORDER BY a" gives select 0, from 9, where 16, whereEnd 28, orderBy 28 and
    // orderEnd 38.
    int select = -1, from = -1, where = -1, whereEnd = -1, orderBy = -1, orderEnd = -1;
    bool compound = false;
};

// Walks the words and parentheses of the masked text and notes the clause words found outside all
// parentheses. The offsets are then used on the unmasked statement, so the masked text must keep
// its length.
TopLevel topLevel(const QString& sql)
{
    TopLevel t;
    QString m;
    // With every offset still -1, sortKeys finds no keys and sweepText hands the statement back as
    // it was.
    if (!detail::MaskedCode(sql, &m))
        return t;
    // Names are matched whole, so a column such as order_id is not taken for the word ORDER.
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z_0-9$]*|[()]"));
    int depth = 0;
    for (auto it = word.globalMatch(m); it.hasNext();) {
        const QRegularExpressionMatch w = it.next();
        const QString s = w.captured().toLower();
        if (s == QLatin1String("(")) {
            ++depth;
            continue;
        }
        if (s == QLatin1String(")")) {
            --depth;
            continue;
        }
        // Words inside parentheses belong to a subquery, a function call or the body of a WITH,
        // not to the statement's own clauses.
        if (depth != 0)
            continue;
        const int at = int(w.capturedStart());
        // The first occurrence counts, so the second SELECT of a compound statement does not
        // replace the first.
        if (s == QLatin1String("select") && t.select < 0)
            t.select = at;
        else if (s == QLatin1String("from") && t.from < 0)
            t.from = at;
        else if (s == QLatin1String("where") && t.where < 0)
            t.where = at;
        else if (s == QLatin1String("union") || s == QLatin1String("intersect") || s == QLatin1String("except"))
            t.compound = true;
        else if (s == QLatin1String("order") && t.orderBy < 0)
            t.orderBy = at;
        // A test apart from the chain above, because one word can play two parts: ORDER starts the
        // sort and also ends the WHERE.
        if ((s == QLatin1String("group") || s == QLatin1String("having") || s == QLatin1String("order") || s == QLatin1String("limit")
             || s == QLatin1String("window") || s == QLatin1String("offset"))
            && t.where >= 0 && t.whereEnd < 0)
            t.whereEnd = at;
        if ((s == QLatin1String("limit") || s == QLatin1String("offset") || s == QLatin1String("for")) && t.orderBy >= 0 && t.orderEnd < 0)
            t.orderEnd = at;
    }
    // A clause that no later word closes runs to the end of the text.
    if (t.where >= 0 && t.whereEnd < 0)
        t.whereEnd = int(sql.size());
    if (t.orderBy >= 0 && t.orderEnd < 0)
        t.orderEnd = int(sql.size());
    return t;
}

/** The keys of the statement's own ORDER BY, split at its top-level commas (ASC/DESC/NULLS taken off). */
QStringList sortKeys(const QString& sql, const TopLevel& t)
{
    if (t.orderBy < 0)
        return {};
    QString m;
    detail::MaskedCode(sql, &m);
    // The search starts at ORDER, so the BY of an earlier GROUP BY is not found; the 2 steps over
    // the word itself.
    const int from = int(m.indexOf(QRegularExpression(QStringLiteral("\\bby\\b"), QRegularExpression::CaseInsensitiveOption), t.orderBy)) + 2;
    QStringList keys;
    int depth = 0, start = from;
    // The loop goes one step past the last character and pretends to see a comma there, which
    // closes the last key like the others.
    for (int i = from; i <= t.orderEnd; ++i) {
        const QChar ch = i < t.orderEnd ? m.at(i) : QChar(u',');
        // Commas inside a call do not split: "coalesce(a, b), c DESC" yields "coalesce(a, b)" and
        // "c". Separators are looked for in the masked text, while the key is cut from the
        // original so that its quoted text survives.
        depth += ch == u'(' ? 1 : ch == u')' ? -1 : 0;
        if (ch == u',' && depth == 0) {
            static const QRegularExpression tail(QStringLiteral("(\\s+(ASC|DESC))?(\\s+NULLS\\s+(FIRST|LAST))?\\s*$"),
                                                 QRegularExpression::CaseInsensitiveOption);
            keys << sql.mid(start, i - start).trimmed().remove(tail);
            start = i + 1;
        }
    }
    return keys;
}

/** The read as the sweep runs it: its top-level WHERE taken off when it has parameters (its rows are then
 *  every row of its sources; a parameter left elsewhere is Null), its sort keys added as the last columns
 *  (qv_k1...) so ties can be told. */
QString sweepText(const QString& sql, bool withKeys, int* keyCount)
{
    // The result and *keyCount go together: readAll must be given the count to know how many
    // trailing columns are keys. A count of 0 means that nothing was added.
    QString text = sql;
    TopLevel t = topLevel(text);
    if (text.contains(u'?') && t.where >= 0) {
        text.remove(t.where, t.whereEnd - t.where);
        // Removing the WHERE shifts everything after it, so the offsets are read again before they
        // are used.
        t = topLevel(text);
    }
    *keyCount = 0;
    const QStringList keys = sortKeys(text, t);
    // In a compound statement the keys would be added to the first SELECT alone, and its column
    // count would no longer match the others.
    if (!withKeys || keys.isEmpty() || t.compound || t.from < 0 || t.select < 0)
        return text;
    static const QRegularExpression position(QStringLiteral("^\\d+$"));
    QString added;
    // ORDER BY 2 names an output column, while (2) in the select list would be just the constant.
    // NULL takes its place, so such a key never separates two rows when ties are grouped.
    for (const QString& k : keys)
        added += QStringLiteral(", (%1) AS qv_k%2").arg(position.match(k).hasMatch() ? QStringLiteral("NULL") : k).arg(++*keyCount);
    // "SELECT a FROM t ORDER BY b DESC" becomes "SELECT a , (b) AS qv_k1 FROM t ORDER BY b DESC".
    // Since the keys come last, the numbers of the statement's own columns stay the same.
    text.insert(t.from, added + u' ');
    return text;
}

// Turns a value into a text that does not depend on the type a database driver chose for it, so
// that cells can be compared as strings.
QString cellText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("Null");
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::Float:
        // Twelve significant digits make the integer 3 and the double 3.0 both "3", and hide
        // rounding noise: 0.1 + 0.2 reads "0.3".
        return QString::number(v.toDouble(), 'g', 12);
    case QMetaType::QDateTime: // as a date is stored as text
        // Milliseconds are written only when they are not zero, so a whole second reads the same
        // with or without a fraction in the source.
        return v.toDateTime().toString(v.toDateTime().time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                                     : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex());
    default: {
        const QString s = v.toString();
        bool number = false;
        const double d = s.toDouble(&number);
        // A number that arrives as text is brought to the same form as a real one: "2.50" becomes
        // "2.5". Text made of digits goes the same way, so "007" and "7" count as equal cells.
        return number && !s.trimmed().isEmpty() ? QString::number(d, 'g', 12) : s;
    }
    }
}

// cells and keys run in parallel, one entry per row; error holds the connection's message when the
// read could not be opened.
struct Rows {
    QList<QStringList> cells, keys;
    QString error;
};

Rows readAll(Connection& c, const QString& sql, int keyCount)
{
    Rows out;
    QVariantList params;
    // One Null is bound for each question mark in the text, so a statement with parameters left
    // can run without real values.
    for (qsizetype i = 0, n = sql.count(u'?'); i < n; ++i)
        params << QVariant();
    RecordsetPtr rs = c.OpenRecordset(sql, params);
    if (!rs) {
        out.error = c.LastErrorText();
        return out;
    }
    const int fields = rs->FieldCount();
    for (; !rs->EOF_(); rs->MoveNext()) {
        QStringList row, key;
        // The last keyCount fields are the added sort keys. With 5 fields and 2 keys, fields 0 to
        // 2 go to the row and 3 and 4 to the key.
        for (int i = 0; i < fields; ++i)
            (i >= fields - keyCount ? key : row) << cellText(rs->Value(i));
        out.cells << row;
        out.keys << key;
    }
    return out;
}

// Two rows tie when all their keys match without regard to case, so "Abaco" and "abaco" fall in
// one group. Empty key lists always match: a read without key columns forms a single group, and
// its rows are compared as a set.
bool sameKey(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i).compare(b.at(i), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

/** What differs between the two backends' rows; ties (rows of one key, as SQLite ordered them) as sets. */
QStringList differences(const QString& what, const Rows& lite, const Rows& pg)
{
    // With different row counts the rows cannot be paired, so the count is all that is reported.
    if (lite.cells.size() != pg.cells.size())
        return {QStringLiteral("%1: %2 rows on SQLite, %3 on PostgreSQL").arg(what).arg(lite.cells.size()).arg(pg.cells.size())};
    QStringList out;
    for (int from = 0; from < lite.cells.size();) {
        int to = from + 1;
        // The groups are cut by SQLite's keys; the loop below then checks that PostgreSQL has the
        // same key at each of these positions.
        while (to < lite.cells.size() && sameKey(lite.keys.at(to), lite.keys.at(from)))
            ++to;
        QStringList a, b;
        for (int r = from; r < to; ++r) {
            // A key out of step ends the comparison of this read at once, because the rows after
            // it would be paired wrongly too.
            if (!sameKey(lite.keys.at(r), pg.keys.at(r)))
                return {QStringLiteral("%1: row %2 sorts by (%3) on SQLite, (%4) on PostgreSQL")
                            .arg(what).arg(r + 1).arg(lite.keys.at(r).join(u'|'), pg.keys.at(r).join(u'|'))};
            a << lite.cells.at(r).join(u'|');
            b << pg.cells.at(r).join(u'|');
        }
        // Sorting both sides makes the order inside a tie irrelevant: rows "1|x", "2|y" against
        // "2|y", "1|x" show no difference.
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        // At most three messages are kept per read, so that one bad statement does not bury the
        // others.
        for (int k = 0; k < a.size() && out.size() < 3; ++k) {
            if (a.at(k) == b.at(k))
                continue;
            // the cells that differ, by column
            const QStringList x = a.at(k).split(u'|'), y = b.at(k).split(u'|');
            QStringList cells;
            for (int i = 0; i < std::min(x.size(), y.size()); ++i)
                if (x.at(i) != y.at(i))
                    cells << QStringLiteral("column %1: \"%2\" / \"%3\"").arg(i + 1).arg(x.at(i), y.at(i));
            // from counts from 0 and to is exclusive, which makes the printed range inclusive and
            // counted from 1: from 0 and to 3 print as rows 1-3.
            out << QStringLiteral("%1: rows %2-%3 (SQLite / PostgreSQL): %4").arg(what).arg(from + 1).arg(to).arg(cells.join(QStringLiteral(", ")));
        }
        from = to;
    }
    return out;
}

/** Each string literal of C++ source text (adjacent ones joined), comments and character literals skipped. */
QStringList literals(const QString& text)
{
    // A single pass with one index. Each branch leaves i on the last character it consumed, and
    // the loop's own step moves past it. A literal is held in chain until it is known whether the
    // next one continues it.
    QStringList out;
    QString chain;
    // The position just after the closing quote of the last literal, -1 before the first.
    int chainEnd = -1;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (text.mid(i, 2) == QLatin1String("//")) {
            i = int(text.indexOf(u'\n', i));
            if (i < 0)
                break;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            // indexOf gives the star, and 1 more the slash. Not found gives -1 + 1 = 0, so a
            // comment that never closes ends the scan.
            i = int(text.indexOf(QLatin1String("*/"), i + 2)) + 1;
            if (i <= 0)
                break;
        } else if (c == u'\'' && !(i > 0 && text.at(i - 1).isLetterOrNumber())) {
            for (++i; i < n && text.at(i) != u'\''; ++i)
                if (text.at(i) == u'\\')
                    ++i;
        } else if (c == u'"') {
            QString body;
            for (++i; i < n && text.at(i) != u'"'; ++i) {
                if (text.at(i) == u'\\' && i + 1 < n) {
                    ++i;
                    // \n becomes a line break; any other escaped character stands for itself, so
                    // \" adds a quote to the body without closing the literal.
                    body += text.at(i) == u'n' ? QChar(u'\n') : text.at(i);
                    continue;
                }
                body += text.at(i);
            }
            const bool adjacent = chainEnd >= 0 && text.mid(chainEnd, i - int(body.size()) - 1 - chainEnd).trimmed().isEmpty();
            if (adjacent) {
                chain += body;
            } else {
                // This literal does not continue the chain, so the finished chain goes out and a
                // new one begins.
                if (!chain.isNull())
                    out << chain;
                chain = body;
            }
            chainEnd = i + 1;
        }
    }
    // The last chain has no literal after it to push it out.
    if (!chain.isNull())
        out << chain;
    return out;
}

/** Every ordering read an engine's source writes whole: a literal that is one SELECT with an ORDER BY and
 *  nothing filled in at run time (no %1). */
QList<Read> engineReads()
{
    QList<Read> out;
    // The list holds one path per line, relative to the source directory. When it cannot be opened
    // the result is empty.
    QFile list(QStringLiteral(QV_BUILD_DIR "/qv_engine_sources.txt"));
    if (!list.open(QIODevice::ReadOnly))
        return out;
    // Leading parentheses and a WITH are allowed before the query proper; the pattern is tied to
    // the start, so a message that merely mentions SELECT is left out.
    static const QRegularExpression select(QStringLiteral("^[\\s(]*(SELECT|WITH)\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ordered(QStringLiteral("\\bORDER\\s+BY\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression filled(QStringLiteral("%\\d"));
    for (const QByteArray& line : list.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        QFile f(QStringLiteral(QV_SOURCE_DIR "/") + QString::fromUtf8(line.trimmed()));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        // The label is the file's path and the first 90 characters of the statement, enough to
        // find the read in the source.
        for (const QString& l : literals(text))
            if (select.match(l).hasMatch() && ordered.match(l).hasMatch() && !filled.match(l).hasMatch())
                out.append({QString::fromUtf8(line.trimmed()) + QStringLiteral(": ") + l.simplified().left(90), l});
    }
    return out;
}

} // namespace

// Holds two tests, each on a SQLite and a PostgreSQL database of its own. cases runs a few engine
// readers over rows written for them and pins which row comes first; sweep runs every statement
// that reads() collects and reports all differences together.
class TestSameOrder : public QObject {
    Q_OBJECT

    /** The reads both backends run: views, menu lists, search statements, console lists, engine reads. */
    QList<Read> reads(Connection& c)
    {
        QList<Read> out;
        // The views are looked up in sqlite_master, so c has to be the SQLite connection; the
        // statements collected from it run on both.
        auto views = c.OpenRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name"));
        for (; views && !views->EOF_(); views->MoveNext())
            out.append({views->Value(0).toString(), QStringLiteral("SELECT * FROM ") + views->Value(0).toString()});
        auto items = c.OpenRecordset(QStringLiteral("SELECT list_id, descrit FROM tbMenu_Main_Items WHERE sql_command IS NOT NULL"));
        for (; items && !items->EOF_(); items->MoveNext()) {
            bool ok = false;
            QString error;
            const long id = items->Value(0).toInt();
            const auto def = qv::workbench::listsql::ReadListDefinition(c, id, &ok, &error);
            // The sort keys are read for one user and turned into the ORDER BY that follows the
            // item's own statement.
            const QStringList keys = qv::workbench::listsql::ReadSortKeys(c, id, QStringLiteral("sa"), def.sqlCommand, &ok, &error);
            out.append({QStringLiteral("menu item %1 \"%2\"").arg(id).arg(items->Value(1).toString()),
                        def.sqlCommand + qv::workbench::listsql::BuildSortText(keys, def.sqlOrder, QString())});
        }
        // Both definition tables have the same three columns, so one loop serves them; rows
        // without a statement have nothing to run.
        for (const char* table : {"tbPesquisas_Tables", "tbPesquisas_Fields"}) {
            auto defs = c.OpenRecordset(QStringLiteral("SELECT pesquisa_id, name, sql_descrit FROM %1 WHERE sql_descrit IS NOT NULL")
                                            .arg(QLatin1String(table)));
            for (; defs && !defs->EOF_(); defs->MoveNext())
                out.append({QStringLiteral("%1 %2 \"%3\"").arg(QLatin1String(table), defs->Value(0).toString(), defs->Value(1).toString()),
                            defs->Value(2).toString()});
        }
        for (const qv::console::ListShape& l : qv::console::ListFillers::Shapes())
            out.append({QStringLiteral("console list ") + l.name, l.sql});
        out += engineReads();
        return out;
    }

    /** Copies of each table's first row with a key of their own: every column that may be Null as Null; each
     *  text in capitals; each text with an accented first letter. A copy either backend refuses is taken out
     *  of both. */
    void awkwardRows(Connection& lite, Connection& pg)
    {
        // SQLite's own tables and those whose name starts with qv get no copies.
        auto tables = lite.OpenRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                                                        "AND name NOT LIKE 'qv%' ORDER BY name"));
        for (; tables && !tables->EOF_(); tables->MoveNext()) {
            const QString table = tables->Value(0).toString();
            auto info = lite.OpenRecordset(QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)"), {table});
            QStringList columns;
            QList<bool> notNull, text;
            QString key;
            int keys = 0;
            for (; info && !info->EOF_(); info->MoveNext()) {
                columns << info->Value(0).toString();
                notNull << (info->Value(2).toInt() != 0);
                // a stored statement (sql_command, sql_descrit) keeps its text
                text << (info->Value(1).toString().contains(QLatin1String("TEXT"), Qt::CaseInsensitive)
                         && !columns.last().startsWith(QLatin1String("sql"), Qt::CaseInsensitive));
                if (info->Value(3).toInt() > 0) {
                    key = columns.last();
                    ++keys;
                }
            }
            // A copy needs exactly one key column that can be given a new value; tables with a
            // composite key or none are passed over.
            if (keys != 1)
                continue;
            auto first = lite.OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, key));
            bool ok = false;
            const QVariant top = lite.Scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, table), {}, &ok);
            // An empty table has no row to copy, and a key whose maximum is not an integer cannot
            // be counted up.
            if (!first || first->EOF_() || !ok || top.metaType().id() != QMetaType::LongLong)
                continue;
            const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(table, columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u','));
            // With 40 as the highest key, the copies get 41 (Nulls), 42 (capitals) and 43
            // (accent).
            for (int copy = 1; copy <= 3; ++copy) {
                QVariantList values;
                for (int i = 0; i < columns.size(); ++i) {
                    QVariant v = first->Value(i);
                    // The key is settled first, so the changes below cannot touch it. In the first
                    // copy a NOT NULL column keeps the original value, as a Null there would be
                    // refused.
                    if (columns.at(i) == key)
                        v = top.toLongLong() + copy;
                    else if (copy == 1 && !notNull.at(i))
                        v = QVariant();
                    else if (copy > 1 && text.at(i) && !v.isNull())
                        v = copy == 2 ? v.toString().toUpper() : QStringLiteral("É") + v.toString().toLower();
                    values << v;
                }
                // Both inserts are separate initialisers and always run, so a refusal by SQLite
                // does not keep the row from being tried on PostgreSQL.
                const bool inLite = lite.Execute(insert, values) == 1, inPg = pg.Execute(insert, values) == 1;
                // If only one side took the row, the two databases would differ in their data and
                // the sweep would report that as a difference in reading. The delete runs on both,
                // and finds nothing where the insert failed.
                if (inLite != inPg) {
                    const QString remove = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, key);
                    lite.Execute(remove, {values.at(columns.indexOf(key))});
                    pg.Execute(remove, {values.at(columns.indexOf(key))});
                }
            }
        }
    }

    /** The keys of the rows an engine reads, in its order. */
    static QStringList engineRows(const QString& reader, Connection& c)
    {
        // reader is one of the names given in cases_data. An unknown name or a failed read gives
        // an empty list, which the test refuses.
        QStringList out;
        if (reader == QLatin1String("lookup")) {
            for (const qv::console::ListShape& l : qv::console::ListFillers::Shapes())
                if (l.name == QLatin1String("Fill_Profissoes"))
                    for (auto rs = c.OpenRecordset(l.sql); rs && !rs->EOF_(); rs->MoveNext())
                        out << rs->Value(l.idField).toString();
        } else if (reader == QLatin1String("menu tree")) {
            QVector<qv::menuadmin::TreeNode> nodes;
            modErrors::RtError error;
            if (qv::menuadmin::ReadTree(c, &nodes, &error))
                for (const auto& n : std::as_const(nodes))
                    out << n.key + u'<' + n.parentKey;
        } else if (reader == QLatin1String("table renumbering")) {
            const auto lists = qv::finder::editors::LoadDefinitionLists(c, 9001, QStringLiteral("sa"));
            for (const auto& t : lists.tables)
                out << t.key;
        } else if (reader == QLatin1String("campaign recipients")) {
            emails::RecipientSource source;
            source.kind = emails::RecipientSource::All;
            // This view is made by the rows of the same case, so the reader works only after they
            // have run.
            source.view = QStringLiteral("vw_qv_recipients");
            emails::RecipientModel model;
            QString message, error;
            if (emails::FillRecipients(c, source, model, &message, &error))
                for (int i = 0; i < model.rowCount(); ++i)
                    out << model.row(i).key;
        }
        return out;
    }

private Q_SLOTS:
    // Reads that met a Null: the same rows in the same order on both, the Null one first.
    void cases_data()
    {
        // reader chooses the branch in engineRows, rows are the statements run on both databases
        // beforehand, and first is the key that must come out on top.
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("first");
        // The other two names differ only in an accent and a capital, which the two databases
        // could order differently by default.
        QTest::newRow("console lookup list") << QStringLiteral("lookup")
            << QStringList{QStringLiteral("INSERT INTO tbProfissoes (profissao_id, descrit) VALUES (9001, NULL), (9002, 'ábaco'), (9003, 'Abaco')")}
            << QStringLiteral("9001");
        // Every existing menu gets the same ordem, so the row with Null is the only one of its
        // kind and the rest has to be ordered by something else. The expected text ends in "<"
        // because the node has no parent key.
        QTest::newRow("desktop menu tree by ordem") << QStringLiteral("menu tree")
            << QStringList{QStringLiteral("UPDATE tbMenu_Main SET ordem = 1"),
                           QStringLiteral("INSERT INTO tbMenu_Main (menu_id, descrit, ordem) VALUES (9001, 'Importado', NULL), (9002, 'Zé', 1)")}
            << QStringLiteral("#MAI9001<");
        // The row without a name has id 2 and stands between the others, so coming first cannot be
        // the result of insertion order.
        QTest::newRow("search tables renumbered by name") << QStringLiteral("table renumbering")
            << QStringList{QStringLiteral("INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES "
                                          "(9001, 1, 'b', NULL), (9001, 2, NULL, NULL), (9001, 3, 'A', NULL)")}
            << QStringLiteral("#2");
        // The view takes only contacts above 9000, which keeps the demonstration's own contacts
        // out of the result.
        QTest::newRow("campaign recipients by nome_union") << QStringLiteral("campaign recipients")
            << QStringList{QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union) VALUES (9001, NULL), (9002, 'Ávila'), (9003, 'avila')"),
                           QStringLiteral("CREATE VIEW vw_qv_recipients AS SELECT contacto_id, nome_union, 'x@exemplo.pt' AS email "
                                          "FROM tbContactos WHERE contacto_id > 9000")}
            << QStringLiteral("#9001");
    }
    void cases()
    {
        QFETCH(QString, reader);
        QFETCH(QStringList, rows);
        QFETCH(QString, first);
        qv::test::TestDatabase lite(QStringLiteral("sqlite")), pg(QStringLiteral("postgres"));
        QV_REQUIRE_DATABASE(lite);
        QV_REQUIRE_DATABASE(pg);
        for (Connection* c : {&lite.connection(), &pg.connection()})
            for (const QString& sql : rows)
                QVERIFY2(c->Execute(sql) >= 0, qPrintable(sql + u' ' + c->LastErrorText()));
        const QStringList a = engineRows(reader, lite.connection()), b = engineRows(reader, pg.connection());
        // Two empty lists would compare equal, so a reader that returned nothing must fail here.
        QVERIFY2(!a.isEmpty(), qPrintable(lite.connection().LastErrorText()));
        QCOMPARE(b, a);
        // Equal lists alone would also pass if both databases put the Null last.
        QCOMPARE(a.first(), first);
    }

    /** The initial rows stamp the time of their database's build ("{{NOW}}", "{{NOW-14}}"): the two builds,
     *  and the rows of one build, fall in different seconds. Every time of day inside the builds' window
     *  becomes the window's first second, on both. */
    void levelBuildStamps(Connection& lite, Connection& pg, const QTime& from, const QTime& to)
    {
        const QString a = from.toString(QStringLiteral("HH:mm:ss")), b = to.toString(QStringLiteral("HH:mm:ss"));
        // Columns are chosen by their declared type on SQLite, and the same table and column names
        // are then used on PostgreSQL.
        auto columns = lite.OpenRecordset(QStringLiteral(
            "SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type = 'table' "
            "AND m.name NOT LIKE 'sqlite%' AND (p.type LIKE '%DATE%' OR p.type LIKE '%TIME%') ORDER BY 1, 2"));
        for (; columns && !columns->EOF_(); columns->MoveNext()) {
            const QString t = columns->Value(0).toString(), c = columns->Value(1).toString();
            // With a window from 10:15:02 to 10:15:06, a stamp at 10:15:04 becomes 10:15:02 of the
            // same day, while one at 09:00:00 is left alone. The day is kept, so stamps set days
            // back still differ from today's. SQLite compares the times as text, which works
            // because both sides are written as HH:mm:ss.
            QVERIFY2(lite.Execute(QStringLiteral("UPDATE %1 SET %2 = date(%2) || ' %3' WHERE time(%2) BETWEEN '%3' AND '%4'")
                                      .arg(t, c, a, b)) >= 0, qPrintable(lite.LastErrorText()));
            // The same change in PostgreSQL's terms: the day's start plus the window's first
            // second.
            QVERIFY2(pg.Execute(QStringLiteral("UPDATE %1 SET %2 = date_trunc('day', %2) + time '%3' WHERE %2::time BETWEEN '%3' AND '%4'")
                                    .arg(t, c, a, b)) >= 0, qPrintable(pg.LastErrorText()));
        }
    }

    void sweep()
    {
        // The window opens a second before the first build and closes a second after the last, so
        // a stamp cut or rounded to whole seconds still falls inside.
        const QTime from = QTime::currentTime().addSecs(-1);
        qv::test::TestDatabase lite(QStringLiteral("sqlite")), pg(QStringLiteral("postgres"));
        const QTime to = QTime::currentTime().addSecs(1);
        QV_REQUIRE_DATABASE(lite);
        QV_REQUIRE_DATABASE(pg);
        // A run across midnight gives a window whose end lies before its start, and BETWEEN would
        // match nothing; the levelling is then left out.
        if (from < to)
            levelBuildStamps(lite.connection(), pg.connection(), from, to);
        // A failed check inside levelBuildStamps returns only from that function, so the failure
        // has to be looked for here.
        if (QTest::currentTestFailed())
            return;
        // The copies are made after the levelling, so the stamps they carry are already the
        // levelled ones. The reads are collected after that, so definitions among the copied rows
        // can be included.
        awkwardRows(lite.connection(), pg.connection());
        const QList<Read> all = reads(lite.connection());
        // Guards against a sweep that passes because the console lists were never collected.
        QVERIFY2(std::any_of(all.cbegin(), all.cend(), [](const Read& r) { return r.what.startsWith(QLatin1String("console list")); }),
                 "no console list");
        QStringList found, notRun;
        int compared = 0;
        for (const Read& r : all) {
            int keys = 0;
            QString text = sweepText(r.sql, true, &keys);
            Rows a = readAll(lite.connection(), text, keys), b = readAll(pg.connection(), text, keys);
            // An error on either side may come from the added key columns alone, so the read is
            // judged only after a second try without them. A read that had no keys is not
            // repeated, as its text would be the same.
            if (keys > 0 && (!a.error.isEmpty() || !b.error.isEmpty())) {
                // keys the select list cannot take (output names, DISTINCT): the rows in order, ties unknown
                text = sweepText(r.sql, false, &keys);
                a = readAll(lite.connection(), text, 0);
                b = readAll(pg.connection(), text, 0);
            }
            // A statement that neither backend can run tells nothing about their order; it is
            // listed in the summary below and does not fail the test.
            if (!a.error.isEmpty() && !b.error.isEmpty()) {
                notRun << r.what;
                continue;
            }
            // Running on one side only is itself a difference, so it is reported with both
            // messages, one of them empty.
            if (a.error.isEmpty() != b.error.isEmpty()) {
                found << QStringLiteral("%1: SQLite %2; PostgreSQL %3").arg(r.what, a.error, b.error);
                continue;
            }
            ++compared;
            found << differences(r.what, a, b);
        }
        qInfo("%d reads compared; %lld not run on either backend (fragments, statements for a parameter): %s", compared,
              qlonglong(notRun.size()), qPrintable(notRun.join(QStringLiteral("; "))));
        // All differences are gathered before failing, so one run shows every read that needs
        // attention.
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
};

// The test needs an event loop's application object but no windows, so it can run without a
// display. The moc file is included because the Q_OBJECT class is defined in this source and not
// in a header.
QTEST_GUILESS_MAIN(TestSameOrder)
#include "tst_sameorder.moc"
