/*
 * Rewrites statements bound for PostgreSQL so that Null sorts below other values, as on SQLite: an
 * ascending key gets NULLS FIRST, a descending one NULLS LAST. ConnectionInternals::ServerText
 * returns other backends' text untouched, and keeps rewritten texts and relation shapes on the
 * connection until its schema mark changes. NullsLow masks the statement, cuts the mask into
 * tokens and hands them to Reader, which collects insertions for ORDER BY items and index keys. A
 * key shown to be a NOT NULL column stays as written; in doubt the clause goes in.
 */
#include "nullorder.h"
#include "connectionprivate.h"
#include "internal.h"

#include <QList>
#include <QSqlQuery>
#include <QSet>
#include <algorithm>

namespace qv::db::detail {

namespace {

/** One token of the masked text: [from, to) in the statement, its word in lower case, the group (the index
 *  of the "(" token it stands in, -1 at the top) and, for a "(", the index of its ")". */
struct Token {
    enum Kind { Word, Number, Open, Close, Comma, Dot, Semicolon, Quoted, Other };
    Kind kind = Other;
    int from = 0, to = 0;
    QString word;
    int group = -1;
    int close = -1;
};

bool nameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool nameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Cuts the masked text into tokens in one pass, with a stack of the open parentheses giving each
// token its group. Positions are those of the mask, so they fit the statement only while both have
// the same length.
QList<Token> tokens(const QString& m)
{
    QList<Token> out;
    QList<int> open;
    const int n = int(m.size());
    for (int i = 0; i < n;) {
        const QChar c = m.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.from = i;
        t.group = open.isEmpty() ? -1 : open.last();
        if (nameStart(c)) {
            while (i < n && nameChar(m.at(i)))
                ++i;
            t.kind = Token::Word;
            t.word = m.mid(t.from, i - t.from).toLower();
        } else if (c.isDigit()) {
            // Letters and dots belong to the number, so 1.5 or 1e10 is one token and its dot is
            // not taken for the dot of a qualified name.
            while (i < n && (m.at(i).isLetterOrNumber() || m.at(i) == u'.'))
                ++i;
            t.kind = Token::Number;
        } else if (c == QChar(u'\x01')) {
            // A run of mask marks becomes a single token, so nothing in it can pass for a keyword,
            // a comma or a parenthesis.
            while (i < n && m.at(i) == QChar(u'\x01'))
                ++i;
            t.kind = Token::Quoted;
        } else {
            ++i;
            t.kind = c == u'(' ? Token::Open : c == u')' ? Token::Close : c == u',' ? Token::Comma : c == u'.' ? Token::Dot
                : c == u';' ? Token::Semicolon : Token::Other;
        }
        t.to = i;
        // A closing parenthesis stands in the group outside the pair, like its opening one. In
        // "f(a, b)" the tokens 0, 1 and 5 (f and both parentheses) have group -1, the three
        // between them have group 1, and token 1 gets close = 5. An unmatched ")" changes no other
        // token.
        if (t.kind == Token::Close && !open.isEmpty()) {
            out[open.last()].close = int(out.size());
            open.removeLast();
            t.group = open.isEmpty() ? -1 : open.last();
        }
        // Pushed after its own group is set, so a "(" belongs to the level around it and only what
        // follows belongs to it.
        if (t.kind == Token::Open)
            open.append(int(out.size()));
        out.append(t);
    }
    return out;
}

// Words not to be read as a column, relation or alias name. Without this, "from item where" would
// give item the alias where.
bool keyword(const QString& w)
{
    static const QSet<QString> words{
        QStringLiteral("select"), QStringLiteral("from"), QStringLiteral("where"), QStringLiteral("group"), QStringLiteral("having"),
        QStringLiteral("window"), QStringLiteral("order"), QStringLiteral("limit"), QStringLiteral("offset"), QStringLiteral("fetch"),
        QStringLiteral("for"), QStringLiteral("union"), QStringLiteral("intersect"), QStringLiteral("except"), QStringLiteral("join"),
        QStringLiteral("inner"), QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("full"), QStringLiteral("outer"),
        QStringLiteral("cross"), QStringLiteral("natural"), QStringLiteral("on"), QStringLiteral("using"), QStringLiteral("lateral"),
        QStringLiteral("as"), QStringLiteral("returning"), QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not"),
        QStringLiteral("null"), QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("is"), QStringLiteral("in"),
        QStringLiteral("between"), QStringLiteral("like"), QStringLiteral("ilike"), QStringLiteral("case"), QStringLiteral("when"),
        QStringLiteral("then"), QStringLiteral("else"), QStringLiteral("end"), QStringLiteral("distinct"), QStringLiteral("all"),
        QStringLiteral("asc"), QStringLiteral("desc"), QStringLiteral("nulls"), QStringLiteral("collate"), QStringLiteral("by"),
        QStringLiteral("with"), QStringLiteral("values"), QStringLiteral("over"), QStringLiteral("partition"), QStringLiteral("rows"),
        QStringLiteral("range"), QStringLiteral("groups"), QStringLiteral("into")};
    return words.contains(w);
}

/** A column named by an ORDER BY item or a select item: [qualifier.]name. */
struct ColumnRef {
    QString qualifier, name;
};

/** A relation of a FROM clause: its alias (its name when none), the relation's name ("" for a subquery, a
 *  function, a quoted name) and whether an outer join may give its columns Null. */
struct Source {
    QString alias, relation;
    bool nullable = false;
};

// Walks the tokens of one text, which may hold several statements, and decides where a clause goes
// in. It keeps references to the text, the tokens and the lookup, so all three must outlive it.
class Reader {
public:
    Reader(const QString& sql, const QList<Token>& t, const RelationLookup& lookup) : m_sql(sql), m_t(t), m_lookup(lookup) {}

    // Collects the insertions first and applies them afterwards, because the token positions refer
    // to the unchanged text. Each ORDER BY is looked at, also those in subqueries, windows and
    // aggregates; CREATE INDEX is looked for only where a statement begins.
    QString rewritten()
    {
        QList<std::pair<int, QString>> inserts; // at a place of the text, what goes in
        for (int i = 0; i + 1 < int(m_t.size()); ++i)
            if (isWord(i, "order") && isWord(i + 1, "by") && m_t.at(i + 1).group == m_t.at(i).group)
                orderBy(i, &inserts);
        for (int i = 0; i < int(m_t.size()); ++i)
            if (i == 0 || (m_t.at(i - 1).kind == Token::Semicolon && m_t.at(i - 1).group == -1))
                index(i, &inserts);
        if (inserts.isEmpty())
            return m_sql;
        // Applied from the back: with places 20 and 35, inserting at 35 first leaves 20 valid,
        // while the other order would shift 35 by the length of the first clause.
        std::sort(inserts.begin(), inserts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        QString out = m_sql;
        for (const auto& [at, text] : std::as_const(inserts))
            out.insert(at, text);
        return out;
    }

private:
    const QString& m_sql;
    const QList<Token>& m_t;
    const RelationLookup& m_lookup;
    QHash<QString, RelationShape> m_shapes;

    bool isWord(int i, const char* w) const
    {
        // The range check lets callers probe the token before the first or after the last one
        // without a test of their own.
        return i >= 0 && i < int(m_t.size()) && m_t.at(i).kind == Token::Word && m_t.at(i).word == QLatin1String(w);
    }
    // The index just past the last token in the group: its ")" or, at the top level or for a
    // parenthesis left unclosed, the number of tokens.
    int end(int group) const { return group < 0 ? int(m_t.size()) : m_t.at(group).close < 0 ? int(m_t.size()) : m_t.at(group).close; }
    /** The next index from i (up to stop) of a token standing directly in group. */
    int next(int i, int group, int stop) const
    {
        while (i < stop && m_t.at(i).group != group)
            ++i;
        return i;
    }
    // Asks the lookup once per relation name and remembers the answer for this text. The reference
    // points into the hash, so use it before the next call, which may insert and move the entries.
    const RelationShape& shape(const QString& relation)
    {
        auto it = m_shapes.find(relation);
        if (it == m_shapes.end())
            it = m_shapes.insert(relation, m_lookup ? m_lookup(relation) : RelationShape());
        return *it;
    }
    /** The tokens standing directly in group from a to b, split at its commas: [from, to) of each part. */
    QList<std::pair<int, int>> parts(int a, int b, int group) const
    {
        // Gives at least one part, and a part is empty where nothing stands between two commas or
        // a equals b; callers that read a part's last token must skip empty ones first.
        QList<std::pair<int, int>> out;
        int from = a;
        for (int i = a; i < b; ++i)
            if (m_t.at(i).kind == Token::Comma && m_t.at(i).group == group) {
                out.append({from, i});
                from = i + 1;
            }
        out.append({from, b});
        return out;
    }
    bool queryGroup(int group) const
    {
        // Tells a query from other parentheses. The group of "over (order by x)" or "string_agg(x,
        // y order by z)" is not a query, so bare names in it mean input columns and not select
        // list outputs.
        return group < 0 || isWord(group + 1, "select") || isWord(group + 1, "with") || isWord(group + 1, "values");
    }
    /** [qualifier.]name when tokens [a, b) are one. */
    bool columnRef(int a, int b, ColumnRef* ref) const
    {
        const auto word = [&](int i) { return m_t.at(i).kind == Token::Word && !keyword(m_t.at(i).word); };
        if (b - a == 1 && word(a)) {
            *ref = {QString(), m_t.at(a).word};
            return true;
        }
        // Names and dots alternate, so a qualified name has an odd number of tokens. In
        // "s.item.price" (5 tokens) the names are at offsets 0, 2 and 4, and the last two give
        // qualifier item and name price.
        if (b - a >= 3 && (b - a) % 2 == 1) {
            for (int i = a; i < b; i += 2)
                if (!word(i) || (i + 1 < b && m_t.at(i + 1).kind != Token::Dot))
                    return false;
            *ref = {m_t.at(b - 3).word, m_t.at(b - 1).word};
            return true;
        }
        return false;
    }

    // Handles the ORDER BY whose "order" is token at: finds the end of its list, then adds a
    // clause to each item that needs one. "order by a, b desc" becomes "order by a NULLS FIRST, b
    // desc NULLS LAST" when both may hold Null.
    void orderBy(int at, QList<std::pair<int, QString>>* inserts)
    {
        static const QSet<QString> stops{QStringLiteral("limit"), QStringLiteral("offset"), QStringLiteral("fetch"), QStringLiteral("for"),
                                         QStringLiteral("union"), QStringLiteral("intersect"), QStringLiteral("except"),
                                         QStringLiteral("rows"), QStringLiteral("range"), QStringLiteral("groups"),
                                         QStringLiteral("window"), QStringLiteral("returning")};
        const int group = m_t.at(at).group;
        const int last = end(group);
        int stop = at + 2;
        for (; stop < last; ++stop) {
            const Token& t = m_t.at(stop);
            // Only words directly in this group end the list; a LIMIT inside a subquery used as a
            // sort item does not.
            if (t.group == group && (t.kind == Token::Semicolon || (t.kind == Token::Word && stops.contains(t.word))))
                break;
        }
        for (const auto& [a, b] : parts(at + 2, stop, group)) {
            if (a >= b)
                continue;
            bool says = false;
            // An item that already says where Nulls go, or sorts by an operator with USING, keeps
            // its text. A NULLS deeper in the item, as in an aggregate's own ORDER BY, belongs to
            // another group and does not count.
            for (int i = a; i < b; ++i)
                says |= m_t.at(i).group == group && (isWord(i, "nulls") || isWord(i, "using"));
            if (says)
                continue;
            const bool desc = isWord(b - 1, "desc");
            int core = desc || isWord(b - 1, "asc") ? b - 1 : b;
            // Cuts the item at its first COLLATE, which also ends the loop. For "name collate x
            // desc" the core shrinks from four tokens to three and then to one, so name is still
            // recognised as a column.
            for (int i = a; i < core; ++i)
                if (m_t.at(i).group == group && isWord(i, "collate"))
                    core = i;
            ColumnRef ref;
            // A provably NOT NULL column stays bare, since an index in PostgreSQL's default order
            // cannot serve a sort that asks for the opposite place of Nulls. Expressions and
            // positions such as "order by 1" are no column reference and get the clause.
            if (columnRef(a, core, &ref) && !mayBeNull(ref, at, queryGroup(group)))
                continue;
            // The clause belongs after ASC, DESC and COLLATE, hence the end of the item's last
            // token.
            inserts->append({m_t.at(b - 1).to, desc ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST")});
        }
    }

    /** Whether the column an ORDER BY at `at` names may hold Null; byOutput: a query's own ORDER BY, whose bare
     *  names are the select list's output names first. */
    bool mayBeNull(const ColumnRef& ref, int at, bool byOutput)
    {
        // Climbs out of window and aggregate parentheses to the query they stand in; the top level
        // counts as a query, so the climb ends.
        int level = m_t.at(at).group;
        while (!queryGroup(level))
            level = m_t.at(level).group;
        const int last = end(level);
        int select = -1;
        // Keeps the last SELECT of this level before the ORDER BY, so in a compound a window's
        // order is resolved in its own branch. Nested queries are stepped over.
        for (int i = next(level + 1, level, last); i < at; i = next(i + 1, level, last)) {
            if (isWord(i, "select"))
                select = i;
            if (m_t.at(i).kind == Token::Semicolon)
                select = -1; // another statement
            if (byOutput && (isWord(i, "union") || isWord(i, "intersect") || isWord(i, "except")))
                return true; // the order of a compound's rows
        }
        if (select < 0)
            return true;
        int from = -1, fromEnd = last;
        static const QSet<QString> fromStops{QStringLiteral("where"), QStringLiteral("group"), QStringLiteral("having"),
                                             QStringLiteral("window"), QStringLiteral("order"), QStringLiteral("limit"),
                                             QStringLiteral("offset"), QStringLiteral("fetch"), QStringLiteral("for"),
                                             QStringLiteral("returning"), QStringLiteral("union"), QStringLiteral("intersect"),
                                             QStringLiteral("except"), QStringLiteral("select")};
        // Finds this SELECT's FROM and where its sources end. A FROM in parentheses, as in
        // "extract(year from d)", is in another group and passed over. Before FROM is found, only
        // a set operation or another SELECT ends the search.
        for (int i = next(select + 1, level, last); i < last; i = next(i + 1, level, last)) {
            const Token& t = m_t.at(i);
            const bool setOp = isWord(i, "union") || isWord(i, "intersect") || isWord(i, "except");
            if (from < 0 && isWord(i, "from")) {
                from = i;
            } else if (t.kind == Token::Semicolon || (t.kind == Token::Word && fromStops.contains(t.word))) {
                if (from >= 0 || setOp || isWord(i, "select")) {
                    fromEnd = i;
                    break;
                }
            }
        }
        if (from < 0)
            return true;
        // PostgreSQL resolves a bare name in a query's ORDER BY against the output names first: in
        // "select a.x as y from a order by y" it is a.x that must be NOT NULL, whatever column y a
        // table may have.
        if (ref.qualifier.isEmpty() && byOutput) {
            int outputs = 0;
            ColumnRef named;
            bool plain = false;
            for (const auto& [a, b] : parts(select + 1, from, level)) {
                ColumnRef col;
                QString output;
                const int k = b - 1;
                // The last word is an alias when it follows AS or the end of an expression. After
                // a dot, as in "t.price", it is the column itself.
                const bool alias = k > a && m_t.at(k).kind == Token::Word && !keyword(m_t.at(k).word)
                    && (isWord(k - 1, "as") || m_t.at(k - 1).kind == Token::Word || m_t.at(k - 1).kind == Token::Close
                        || m_t.at(k - 1).kind == Token::Quoted || m_t.at(k - 1).kind == Token::Number);
                int exprStart = a;
                while (exprStart < b && (isWord(exprStart, "distinct") || isWord(exprStart, "all")))
                    ++exprStart;
                // In "distinct price" the word before price makes it look like an alias; with
                // DISTINCT skipped, the whole part reads as a column, so the next branch takes it.
                // In "t.price total" the four tokens are no column reference, so total is the
                // output and t.price its column.
                if (alias && !columnRef(exprStart, b, &col)) {
                    output = m_t.at(k).word;
                    plain = columnRef(exprStart, isWord(k - 1, "as") ? k - 1 : k, &col);
                } else if (columnRef(exprStart, b, &col)) {
                    output = col.name;
                    plain = true;
                }
                if (output == ref.name) {
                    ++outputs;
                    named = col;
                    // The name stands for an expression, such as "count(*) n", whose Nulls cannot
                    // be told from the catalog.
                    if (!plain)
                        return true;
                }
            }
            if (outputs > 1)
                return true;
            if (outputs == 1)
                return sourceMayBeNull(named, from, fromEnd, level);
        }
        // No output was recognised under this name, as with "select *", or the name is qualified
        // or used in a window, so it is looked up among the sources.
        return sourceMayBeNull(ref, from, fromEnd, level);
    }

    // Finds the one source that gives the column and reads its NOT NULL flag. The answer is false
    // only when that source is a table, no outer join can blank its rows and the column is marked
    // NOT NULL; an unknown relation or a name found in two sources gives true.
    bool sourceMayBeNull(const ColumnRef& ref, int from, int fromEnd, int level)
    {
        const QList<Source> sources = fromItems(from + 1, fromEnd, level);
        const Source* found = nullptr;
        for (const Source& s : sources) {
            if (!ref.qualifier.isEmpty()) {
                if (s.alias == ref.qualifier)
                    found = &s;
                continue;
            }
            if (s.relation.isEmpty())
                return true; // a subquery or a function may give the column
            const RelationShape& r = shape(s.relation);
            if (!r.exists)
                return true;
            if (r.columns.contains(ref.name)) {
                if (found)
                    return true;
                found = &s;
            }
        }
        if (!found || found->nullable || found->relation.isEmpty())
            return true;
        const RelationShape& r = shape(found->relation);
        return !r.exists || !r.table || !r.columns.value(ref.name, false);
    }

    // Lists the sources between FROM and fromEnd in their written order, which matters because a
    // RIGHT or FULL join reaches back to the sources before it.
    QList<Source> fromItems(int a, int b, int level) const
    {
        static const QSet<QString> joins{QStringLiteral("natural"), QStringLiteral("inner"), QStringLiteral("left"), QStringLiteral("right"),
                                         QStringLiteral("full"), QStringLiteral("outer"), QStringLiteral("cross"), QStringLiteral("join"),
                                         QStringLiteral("lateral")};
        QList<Source> out;
        int i = next(a, level, b);
        while (i < b) {
            bool left = false, right = false;
            // Gathers the words in front of a source, as in "natural left outer join"; FULL sets
            // both flags, as it can blank either side.
            for (; i < b && m_t.at(i).kind == Token::Word && joins.contains(m_t.at(i).word); i = next(i + 1, level, b)) {
                left |= isWord(i, "left") || isWord(i, "full");
                right |= isWord(i, "right") || isWord(i, "full");
            }
            if (i >= b)
                break;
            Source s;
            const Token& t = m_t.at(i);
            if (t.kind == Token::Open) {
                // A subquery or a parenthesised join is skipped whole and keeps an empty relation,
                // which sourceMayBeNull takes as possibly Null.
                i = end(i) + 1;
            } else if (t.kind == Token::Word && !keyword(t.word)) {
                s.relation = t.word;
                for (++i; i + 1 < b && m_t.at(i).kind == Token::Dot; i += 2)
                    s.relation = m_t.at(i + 1).kind == Token::Word ? m_t.at(i + 1).word : QString();
                if (i < b && m_t.at(i).kind == Token::Open) { // a function
                    s.relation.clear();
                    i = end(i) + 1;
                }
            } else {
                s.relation.clear();
                ++i;
            }
            s.alias = s.relation;
            if (isWord(i, "as"))
                ++i;
            if (i < b && m_t.at(i).kind == Token::Word && !keyword(m_t.at(i).word)) {
                s.alias = m_t.at(i).word;
                ++i;
            } else if (i < b && m_t.at(i).kind == Token::Quoted) {
                // The mask hides a quoted alias, so a mark that no word can equal replaces the
                // relation's name. Otherwise the relation's own name would still match as a
                // qualifier, though the alias has taken its place.
                s.alias = QStringLiteral("\x01");
                ++i;
            }
            // LEFT blanks the source it brings in, RIGHT those already listed. In "a left join b
            // on ... right join c on ..." b is marked first, then a and b by the second join, and
            // c stays unmarked.
            s.nullable = left;
            if (right)
                for (Source& before : out)
                    before.nullable = true;
            out.append(s);
            // past ON ... and USING (...) to the next source
            for (i = next(i, level, b); i < b; i = next(i + 1, level, b))
                if (m_t.at(i).kind == Token::Comma || (m_t.at(i).kind == Token::Word && joins.contains(m_t.at(i).word)))
                    break;
            if (i < b && m_t.at(i).kind == Token::Comma)
                i = next(i + 1, level, b);
        }
        return out;
    }

    /** CREATE [UNIQUE] INDEX ... ON table [USING method] (keys): each key that may hold Null as an ORDER BY item. */
    void index(int i, QList<std::pair<int, QString>>* inserts)
    {
        // Reads on token by token and returns without an insertion as soon as the text is not of
        // the expected form.
        if (!isWord(i++, "create"))
            return;
        if (isWord(i, "unique"))
            ++i;
        if (!isWord(i, "index"))
            return;
        // The index name, and IF NOT EXISTS if present, are passed over by going straight to the
        // ON at the top level.
        while (i < int(m_t.size()) && !(isWord(i, "on") && m_t.at(i).group == -1))
            ++i;
        if (++i >= int(m_t.size()))
            return;
        if (isWord(i, "only"))
            ++i;
        QString relation = m_t.at(i).kind == Token::Word ? m_t.at(i).word : QString();
        for (++i; i + 1 < int(m_t.size()) && m_t.at(i).kind == Token::Dot; i += 2)
            relation = m_t.at(i + 1).kind == Token::Word ? m_t.at(i + 1).word : QString();
        if (isWord(i, "using"))
            i += 2;
        if (i >= int(m_t.size()) || m_t.at(i).kind != Token::Open)
            return;
        const int keys = i;
        // Without a relation name or a lookup, the empty shape makes the keys count as possibly
        // Null.
        const RelationShape r = relation.isEmpty() || !m_lookup ? RelationShape() : shape(relation);
        // The index of the "(" is itself the group of the keys, so commas inside an expression key
        // do not split it.
        for (const auto& [a, b] : parts(keys + 1, end(keys), keys)) {
            if (a >= b)
                continue;
            bool says = false;
            for (int k = a; k < b; ++k)
                says |= m_t.at(k).group == keys && isWord(k, "nulls");
            if (says)
                continue;
            const bool desc = isWord(b - 1, "desc");
            const int core = desc || isWord(b - 1, "asc") ? b - 1 : b;
            ColumnRef ref;
            // Same rule as for an ORDER BY item, so that index and sort agree on the place of
            // Nulls. A key with an operator class or an expression is no bare column and gets the
            // clause.
            if (columnRef(a, core, &ref) && ref.qualifier.isEmpty() && r.table && r.columns.value(ref.name, false))
                continue;
            inserts->append({m_t.at(b - 1).to, desc ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST")});
        }
    }
};

} // namespace

// A cheap test that spares other statements the masking and the token walk. It may say yes for a
// mere "border" in the text, but never no for an ORDER BY or a CREATE INDEX.
bool MayOrder(const QString& sql)
{
    return sql.contains(QLatin1String("order"), Qt::CaseInsensitive) || sql.contains(QLatin1String("index"), Qt::CaseInsensitive);
}

QString NullsLow(const QString& sql, const RelationLookup& lookup)
{
    if (!MayOrder(sql))
        return sql;
    QString masked;
    // Places found in the mask are used in the statement itself, so a mask that failed or has
    // another length leaves the text unchanged.
    if (!MaskedCode(sql, &masked) || masked.size() != sql.size())
        return sql;
    const QList<Token> t = tokens(masked);
    return Reader(sql, t, lookup).rewritten();
}

} // namespace qv::db::detail

namespace qv::db {

// Gives the text to send to the server for a statement. Results are kept per connection under the
// exact statement text, so a repeated statement needs neither the token walk nor a catalog query.
QString ConnectionInternals::ServerText(Connection& c, const QString& sql)
{
    Connection::Private& d = *c.d;
    if (d.backend != Backend::PostgreSQL || !detail::MayOrder(sql))
        return sql;
    // Both stores rest on the NOT NULL flags and relations of one schema state, so a changed mark
    // empties them together.
    if (d.nullOrderAt != d.schema) {
        d.shapes.clear();
        d.nullOrdered.clear();
        d.nullOrderAt = d.schema;
    }
    if (const auto it = d.nullOrdered.constFind(sql); it != d.nullOrdered.constEnd())
        return *it;
    bool complete = true;
    const QString text = detail::NullsLow(sql, [&](const QString& relation) {
        if (const auto it = d.shapes.constFind(relation); it != d.shapes.constEnd())
            return *it;
        // the relation the name resolves to on this connection (search path, temporary tables first)
        QSqlQuery q(d.db);
        q.setForwardOnly(true);
        detail::RelationShape shape;
        // A name that resolves to nothing yields no rows, so the shape stays non-existent and its
        // columns count as possibly Null. System columns have an attnum below 1 and are left out,
        // with the same result for a sort on them.
        if (!q.exec(QStringLiteral("SELECT c.relkind, a.attname, a.attnotnull FROM pg_catalog.pg_class c JOIN pg_catalog.pg_attribute a"
                                   " ON a.attrelid = c.oid WHERE c.oid = pg_catalog.to_regclass(%1) AND a.attnum > 0 AND NOT a.attisdropped")
                        .arg(d.dialect.TextLiteral(relation)))) {
            complete = false; // every column may hold Null, and it is asked again next time
            return shape;
        }
        while (q.next()) {
            const QString kind = q.value(0).toString();
            shape.exists = true;
            // Ordinary and partitioned tables; for other kinds, such as views, the NOT NULL flag
            // is not relied on.
            shape.table = kind == QLatin1String("r") || kind == QLatin1String("p");
            shape.columns.insert(q.value(1).toString(), q.value(2).toBool());
        }
        d.shapes.insert(relation, shape);
        return shape;
    });
    // A text made after a failed lookup is still returned, with clauses wherever the flags were
    // unknown, but it is not kept; otherwise one failure would fix it until the schema mark
    // changes.
    if (complete) {
        // Emptied whole at 1024 entries before the next goes in, so statements with ever new
        // literals cannot grow the store without limit.
        if (d.nullOrdered.size() >= 1024)
            d.nullOrdered.clear();
        d.nullOrdered.insert(sql, text);
    }
    return text;
}

} // namespace qv::db
