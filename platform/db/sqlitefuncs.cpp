// SQLite extensions that give text the Portuguese case-insensitive, accent-sensitive semantics:
// the collation QV_PT, and like(), upper(), lower() over Unicode with SQL Server's [ ] classes.
#include "safefile.h"
#include "internal.h"
#include <QCollator>
#include <QLocale>
#include <QSqlDriver>
#include <sqlite3.h>

namespace qv::db::detail {

namespace {

// Compares and converts text inside SQLite with Qt's Unicode rules instead of SQLite's own.
// RegisterSqliteFunctions() installs the callbacks on one connection, with each collator handed
// over as user data next to the function that frees it. For LIKE, likeFunc() takes the arguments
// as UTF-16, parse() turns the pattern into a list of items, and match() runs that list over the
// text as code points. The parsed pattern stays with the SQLite statement, so later rows can skip
// the parsing. SqliteHandle() and SqliteStatement() take the raw pointers out of Qt's variants.
QCollator* newCollator()
{
    // With numeric mode off digits compare one by one, so "10" sorts before "9". An index built
    // with this collation depends on these settings: changing one means a REINDEX of existing
    // databases.
    auto* c = new QCollator(QLocale(QLocale::Portuguese, QLocale::Portugal));
    c->setCaseSensitivity(Qt::CaseInsensitive);
    c->setNumericMode(false);
    c->setIgnorePunctuation(false);
    return c;
}

// SQLite passes lengths in bytes, hence the halving to UTF-16 units. The views copy nothing and
// the texts need no terminator.
int collate(void* arg, int la, const void* a, int lb, const void* b)
{
    const auto* c = static_cast<const QCollator*>(arg);
    const QStringView sa(static_cast<const QChar*>(a), la / 2);
    const QStringView sb(static_cast<const QChar*>(b), lb / 2);
    return c->compare(sa, sb);
}

void destroyCollator(void* arg) { delete static_cast<QCollator*>(arg); }

inline char32_t fold(char32_t c) { return QChar::toCaseFolded(c); }

struct Pattern {
    char32_t escape = 0;
    bool hasEscape = false;
    struct Item {
        enum Kind { Literal, Any, Many, Class } kind = Literal;
        char32_t ch = 0;
        bool negate = false;
        QList<QPair<char32_t, char32_t>> ranges; // folded single characters as (c, c)
    };
    QList<Item> items;
};

// Works in code points, so that "_" takes a character beyond U+FFFF whole and not half a surrogate
// pair.
QList<char32_t> toUcs4(QStringView s)
{
    QList<char32_t> out;
    out.reserve(s.size());
    for (const char32_t c : s.toUcs4())
        out.append(c);
    return out;
}

// Literals are folded here, once, and itemMatch() folds only the character of the text. The escape
// is kept in the result because likeFunc() must know which one a cached pattern was parsed with.
Pattern parse(QStringView pat, char32_t escape, bool hasEscape)
{
    Pattern p;
    p.escape = escape;
    p.hasEscape = hasEscape;
    const QList<char32_t> s = toUcs4(pat);
    const int n = s.size();
    for (int i = 0; i < n; ++i) {
        const char32_t c = s[i];
        Pattern::Item it;
        it.kind = Pattern::Item::Literal;
        // An escape that ends the pattern has nothing to escape and falls through to the tests
        // below as an ordinary character.
        if (hasEscape && c == escape && i + 1 < n) {
            it.ch = fold(s[++i]);
        } else if (c == U'%') {
            it.kind = Pattern::Item::Many;
        } else if (c == U'_') {
            it.kind = Pattern::Item::Any;
        } else if (c == U'[') {
            int close = -1;
            // The search starts two past the bracket, so a class has at least one character before
            // its "]". Without a closing bracket the "[" is a literal.
            for (int j = i + 2; j < n; ++j)
                if (s[j] == U']') { close = j; break; }
            if (close < 0) {
                it.ch = c;
            } else {
                it.kind = Pattern::Item::Class;
                int j = i + 1;
                if (s[j] == U'^') { it.negate = true; ++j; }
                for (; j < close; ++j) {
                    // A "-" makes a range only with a character on both sides inside the class:
                    // "[a-c]" gives the pair (a, c), while "[a-]" gives the single characters "a"
                    // and "-".
                    if (j + 2 < close && s[j + 1] == U'-') {
                        it.ranges.append({s[j], s[j + 2]});
                        j += 2;
                    } else {
                        it.ranges.append({fold(s[j]), fold(s[j])});
                    }
                }
                i = close;
            }
        } else {
            it.ch = fold(c);
        }
        p.items.append(it);
    }
    return p;
}

bool classMatch(const Pattern::Item& it, char32_t c, const QCollator& coll)
{
    const char32_t f = fold(c);
    bool in = false;
    for (const auto& r : it.ranges) {
        if (r.first == r.second) {
            if (f == r.first) { in = true; break; }
            continue;
        }
        // ranges follow the collation, as on SQL Server: "[a-c]" takes "á" and "B"
        const QString sc = QString::fromUcs4(&c, 1);
        const QString lo = QString::fromUcs4(&r.first, 1), hi = QString::fromUcs4(&r.second, 1);
        // The text's character goes in unfolded, since the collator already disregards case.
        if (coll.compare(lo, sc) <= 0 && coll.compare(sc, hi) <= 0) { in = true; break; }
    }
    return in != it.negate;
}

bool itemMatch(const Pattern::Item& it, char32_t c, const QCollator& coll)
{
    switch (it.kind) {
    case Pattern::Item::Literal: return fold(c) == it.ch;
    case Pattern::Item::Any: return true;
    case Pattern::Item::Class: return classMatch(it, c, coll);
    case Pattern::Item::Many: return true;
    }
    return false;
}

// Greedy matching that goes back only to the last "%": starP is its item and starS the text
// position where it stops taking characters. For "%ab" on "aab", the first "a" matches, the second
// is not "b", so the "%" takes one character more and "ab" matches from position 1.
bool match(const Pattern& p, const QList<char32_t>& s, const QCollator& coll)
{
    int pi = 0, si = 0, starP = -1, starS = 0;
    const int pn = p.items.size(), sn = s.size();
    while (si < sn) {
        if (pi < pn && p.items[pi].kind == Pattern::Item::Many) {
            starP = pi++;
            starS = si;
        } else if (pi < pn && itemMatch(p.items[pi], s[si], coll)) {
            ++pi;
            ++si;
        } else if (starP >= 0) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    // The text is used up; what remains of the pattern may only be "%", which also matches
    // nothing.
    while (pi < pn && p.items[pi].kind == Pattern::Item::Many)
        ++pi;
    return pi == pn;
}

// Each registration of like() owns one of these, freed through destroyState(), so two
// registrations must not share an instance.
struct FuncState {
    QCollator* coll = newCollator();
    ~FuncState() { delete coll; }
};

void likeFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // A NULL in the pattern, the text or the escape makes the result NULL, as in SQL.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    auto* st = static_cast<FuncState*>(sqlite3_user_data(ctx));
    // SQLite turns "x LIKE y" into like(y, x), so the pattern comes first. The byte count is asked
    // for after the text, because text16 may convert the value and change its length.
    const auto* pz = static_cast<const QChar*>(sqlite3_value_text16(argv[0]));
    const int pl = sqlite3_value_bytes16(argv[0]) / 2;
    const auto* sz = static_cast<const QChar*>(sqlite3_value_text16(argv[1]));
    const int sl = sqlite3_value_bytes16(argv[1]) / 2;
    char32_t esc = 0;
    bool hasEsc = false;
    if (argc == 3) {
        const auto* ez = static_cast<const QChar*>(sqlite3_value_text16(argv[2]));
        const int el = sqlite3_value_bytes16(argv[2]) / 2;
        const QList<char32_t> e = toUcs4(QStringView(ez, el));
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        esc = e[0];
        hasEsc = true;
    }
    // a constant pattern is parsed once per statement
    const auto* cached = static_cast<const Pattern*>(sqlite3_get_auxdata(ctx, 0));
    // The cached pattern hangs on argument 0 alone. The escape is another argument and may differ
    // from row to row, so it is compared before the cached pattern is used.
    if (cached && cached->hasEscape == hasEsc && cached->escape == esc) {
        sqlite3_result_int(ctx, match(*cached, toUcs4(QStringView(sz, sl)), *st->coll) ? 1 : 0);
        return;
    }
    auto* p = new Pattern(parse(QStringView(pz, pl), esc, hasEsc));
    // The match runs before the pattern is handed over: SQLite may call the destructor at once
    // inside sqlite3_set_auxdata, after which p must not be touched.
    sqlite3_result_int(ctx, match(*p, toUcs4(QStringView(sz, sl)), *st->coll) ? 1 : 0);
    sqlite3_set_auxdata(ctx, 0, p, [](void* x) { delete static_cast<Pattern*>(x); });
}

void caseFunc(sqlite3_context* ctx, int, sqlite3_value** argv, bool upper)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* z = static_cast<const QChar*>(sqlite3_value_text16(argv[0]));
    const int l = sqlite3_value_bytes16(argv[0]) / 2;
    const QString s = QStringView(z, l).toString();
    const QString r = upper ? s.toUpper() : s.toLower();
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because r ends with this function.
    // The length is in bytes.
    sqlite3_result_text16(ctx, r.utf16(), int(r.size() * 2), SQLITE_TRANSIENT);
}
void upperFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) { caseFunc(ctx, argc, argv, true); }
void lowerFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) { caseFunc(ctx, argc, argv, false); }

void destroyState(void* p) { delete static_cast<FuncState*>(p); }

} // namespace

// The type name is checked before the cast, so another driver's handle gives nullptr. The pointer
// is borrowed: the Qt driver still owns the connection and closes it.
sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

sqlite3_stmt* SqliteStatement(const QVariant& v)
{
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(v.constData());
}

bool RegisterSqliteFunctions(sqlite3* h)
{
    if (!h)
        return false;
    const int enc = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
    // After a failure the remaining registrations are skipped, but those already made stay on the
    // connection.
    bool ok = sqlite3_create_collation_v2(h, SqliteCollation(), SQLITE_UTF16, newCollator(), collate, destroyCollator) == SQLITE_OK;
    // SQLite chooses a function by its number of arguments, so LIKE with and without ESCAPE are
    // registered apart. Replacing like() also changes the LIKE operator.
    ok = ok && sqlite3_create_function_v2(h, "like", 2, enc, new FuncState, likeFunc, nullptr, nullptr, destroyState) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(h, "like", 3, enc, new FuncState, likeFunc, nullptr, nullptr, destroyState) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(h, "upper", 1, enc, nullptr, upperFunc, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(h, "lower", 1, enc, nullptr, lowerFunc, nullptr, nullptr, nullptr) == SQLITE_OK;
    return ok;
}

} // namespace qv::db::detail
