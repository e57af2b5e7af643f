// The ADO connection text: parsing, building, and the backend it names.
#include "connection.h"
#include "internal.h"
#include "shell.h"
#include <QDir>

namespace qv::db {

namespace {

// Reduces a key's spellings to one internal name, so the parser compares each field once. Case and
// runs of spaces do not matter: " User   ID " and "uid" both give "user". An unknown key gives "",
// which matches no field in ParseConnectionString, so its value is dropped without an error.
QString keyOf(const QString& k)
{
    const QString key = k.simplified().toLower();
    if (key == QLatin1String("password") || key == QLatin1String("pwd"))
        return QStringLiteral("password");
    if (key == QLatin1String("user id") || key == QLatin1String("uid") || key == QLatin1String("user"))
        return QStringLiteral("user");
    if (key == QLatin1String("initial catalog") || key == QLatin1String("database"))
        return QStringLiteral("catalog");
    if (key == QLatin1String("data source") || key == QLatin1String("server") || key == QLatin1String("address")
        || key == QLatin1String("addr") || key == QLatin1String("network address"))
        return QStringLiteral("source");
    if (key == QLatin1String("persist security info"))
        return QStringLiteral("security");
    if (key == QLatin1String("connect timeout") || key == QLatin1String("connection timeout") || key == QLatin1String("timeout"))
        return QStringLiteral("timeout");
    if (key == QLatin1String("provider"))
        return QStringLiteral("provider");
    return QString();
}

// Quotes a value only where the parser would otherwise cut it at ";", take its first quote as an
// opening one, or trim its outer spaces.
QString quoteValue(const QString& v)
{
    const bool needs = v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('"')) || v.contains(QLatin1Char('\''))
                       || v != v.trimmed() || v.contains(QLatin1Char('='));
    if (!needs)
        return v;
    if (!v.contains(QLatin1Char('"')))
        return QLatin1Char('"') + v + QLatin1Char('"');
    // Picking the quote mark the value does not hold avoids any doubling: a"b becomes 'a"b'.
    if (!v.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + v + QLatin1Char('\'');
    // With both marks present, the double ones are doubled, which the parser folds back: a"b'c is
    // written "a""b'c".
    QString t = v;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

} // namespace

// Matches whole names only. "sqlite:<path>" is not matched here, so backend() and sqliteFile()
// test that prefix themselves.
bool detail::IsLocalSource(const QString& ds)
{
    const QString s = ds.trimmed().toLower();
    return s.isEmpty() || s == QLatin1String("(local)") || s == QLatin1String(".") || s == QLatin1String("sqlite");
}

// Walks the text one key=value pair at a time, with i at the start of the next pair. When a key
// comes twice, the later value wins. *error is written only on failure.
std::optional<ConnectionValues> ParseConnectionString(const QString& text, QString* error)
{
    auto fail = [error](const QString& why) -> std::optional<ConnectionValues> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    ConnectionValues v;
    v.provider.clear();
    bool anyKey = false;
    const int n = text.size();
    int i = 0;
    while (i < n) {
        // key
        int eq = -1;
        int j = i;
        // The search for "=" stops at ";", so a name without a value is reported instead of
        // swallowing the pair after it.
        while (j < n && text.at(j) != QLatin1Char(';')) {
            if (text.at(j) == QLatin1Char('=')) {
                eq = j;
                break;
            }
            ++j;
        }
        if (eq < 0) {
            // Blank stretches, as in ";;" or after a closing ";", are allowed.
            const QString rest = text.mid(i, j - i).trimmed();
            if (!rest.isEmpty())
                return fail(QStringLiteral("A cadeia de ligação não é válida: falta \"=\" depois de um nome."));
            i = j + 1;
            continue;
        }
        const QString rawKey = text.mid(i, eq - i).trimmed();
        if (rawKey.isEmpty())
            return fail(QStringLiteral("A cadeia de ligação não é válida: há um valor sem nome."));
        // value
        int k = eq + 1;
        while (k < n && text.at(k).isSpace())
            ++k;
        QString value;
        // A quote counts only as the first character of the value; further in, as in ab"c, it is
        // plain text.
        if (k < n && (text.at(k) == QLatin1Char('"') || text.at(k) == QLatin1Char('\''))) {
            const QChar q = text.at(k);
            ++k;
            bool closed = false;
            while (k < n) {
                if (text.at(k) == q) {
                    // A doubled quote stands for one and does not end the value: "a""b" reads as
                    // a"b.
                    if (k + 1 < n && text.at(k + 1) == q) {
                        value += q;
                        k += 2;
                        continue;
                    }
                    closed = true;
                    ++k;
                    break;
                }
                value += text.at(k++);
            }
            if (!closed)
                return fail(QStringLiteral("A cadeia de ligação não é válida: há aspas por fechar."));
            while (k < n && text.at(k).isSpace())
                ++k;
            if (k < n && text.at(k) != QLatin1Char(';'))
                return fail(QStringLiteral("A cadeia de ligação não é válida: texto a seguir a um valor entre aspas."));
        } else {
            // Only ";" ends an unquoted value, so "Password=a=b" gives a=b.
            int e = k;
            while (e < n && text.at(e) != QLatin1Char(';'))
                ++e;
            value = text.mid(k, e - k).trimmed();
            k = e;
        }
        // k is on the ";" or at the end of the text, so this either starts the next pair or ends
        // the loop.
        i = k + 1;
        // Unknown keys count too: a text holding only those is not "empty" and yields the
        // defaults.
        anyKey = true;
        const QString key = keyOf(rawKey);
        if (key == QLatin1String("password"))
            v.password = value;
        else if (key == QLatin1String("user"))
            v.user = value;
        else if (key == QLatin1String("catalog"))
            v.initialCatalog = value;
        else if (key == QLatin1String("source"))
            v.dataSource = value;
        else if (key == QLatin1String("security"))
            v.securityInfo = value;
        else if (key == QLatin1String("provider"))
            v.provider = value;
        else if (key == QLatin1String("timeout")) {
            bool ok = false;
            const int t = value.toInt(&ok);
            // An empty, negative or too large number fails the whole text; 0 is accepted.
            if (!ok || t < 0)
                return fail(QStringLiteral("A cadeia de ligação não é válida: o tempo de espera não é um número."));
            v.connectTimeout = t;
        }
    }
    if (!anyKey)
        return fail(QStringLiteral("A cadeia de ligação está vazia."));
    // Covers both a missing Provider and an empty "Provider=".
    if (v.provider.isEmpty())
        v.provider = QStringLiteral("SQLOLEDB.1");
    return v;
}

// The password goes in as plain text, so the result must stay out of logs and error texts.
// readOnly has no key here and is not carried over.
QString BuildConnectionString(const ConnectionValues& v)
{
    return QStringLiteral("Provider=%1;Password=%2;Persist Security Info=%3;User ID=%4;Initial Catalog=%5;"
                          "Data Source=%6;Connect Timeout=%7")
        .arg(quoteValue(v.provider.isEmpty() ? QStringLiteral("SQLOLEDB.1") : v.provider), quoteValue(v.password),
             quoteValue(v.securityInfo), quoteValue(v.user), quoteValue(v.initialCatalog), quoteValue(v.dataSource))
        .arg(v.connectTimeout);
}

// Whatever is not recognised as local counts as a PostgreSQL host, so this never reports an error.
Backend ConnectionValues::backend() const
{
    if (detail::IsLocalSource(dataSource) || dataSource.trimmed().startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        return Backend::SQLite;
    return Backend::PostgreSQL;
}

// "" means either a PostgreSQL source or a refused or empty name; backend() tells the two apart.
QString ConnectionValues::sqliteFile() const
{
    const QString ds = dataSource.trimmed();
    if (ds.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        // Skips the 7 characters of "sqlite:" and keeps the path's own letter case.
        const QString path = ds.mid(7).trimmed();
        return path.isEmpty() ? QString() : QDir::cleanPath(path);
    }
    if (!detail::IsLocalSource(ds))
        return QString();
    const QString cat = initialCatalog.trimmed();
    // The catalog becomes a file name, so a name like "../x" must not lead out of the data folder.
    if (cat.isEmpty() || cat.startsWith(QLatin1Char('.')) || cat.contains(QLatin1Char('/'))
        || cat.contains(QLatin1Char('\\')) || cat.contains(QChar(0)))
        return QString();
    return qv::CommonAppDataDir() + QStringLiteral("/Zelt Software/Data/") + cat + QStringLiteral(".qvdb");
}

} // namespace qv::db
