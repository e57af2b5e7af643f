/*
 * Keeps a Windows-style registry in text files, one for the machine root and one per login for the
 * user root. A key path is split into its root and parts, and the root's file is read afresh into
 * a Hive whenever its contents are needed, so nothing is cached between calls. Changes go through
 * modify, which holds a lock file while it loads, alters and saves; queries read without the lock.
 * Stores, exports and imports share one text form, written by serialize and read by parse. Keys
 * and value names match without regard to case.
 */
#include "registrystore.h"
#include "safefile.h"
#include "shell.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

#include <functional>
#include <pwd.h>
#include <unistd.h>

namespace qv {

namespace {

// None marks a name that is no known root; callers answer false, nothing or an empty list for it
// before a store is opened.
enum class Root { None, Machine, User };

const QString MachineRootName = QStringLiteral("HKEY_LOCAL_MACHINE");
const QString UserRootName = QStringLiteral("HKEY_CURRENT_USER");

// Takes the long name or the short one, so "hklm" and "HKEY_LOCAL_MACHINE" reach the same store.
Root rootOf(const QString& name)
{
    const QString n = name.trimmed();
    if (n.compare(MachineRootName, Qt::CaseInsensitive) == 0 || n.compare(QStringLiteral("HKLM"), Qt::CaseInsensitive) == 0)
        return Root::Machine;
    if (n.compare(UserRootName, Qt::CaseInsensitive) == 0 || n.compare(QStringLiteral("HKCU"), Qt::CaseInsensitive) == 0)
        return Root::User;
    return Root::None;
}

struct KeyPath {
    Root root = Root::None;
    QStringList parts; ///< below the root, in the case given
    QString joined() const { return parts.join(u'\\'); }
    QString folded() const { return joined().toLower(); }
};

KeyPath splitPath(const QString& keyPath)
{
    KeyPath k;
    QStringList parts = keyPath.split(u'\\', Qt::SkipEmptyParts);
    for (QString& p : parts)
        p = p.trimmed();
    // The split dropped only empty parts; one made of blanks becomes empty by the trim and must go
    // before the first part is read as the root.
    parts.removeAll(QString());
    if (parts.isEmpty())
        return k;
    k.root = rootOf(parts.takeFirst());
    k.parts = parts;
    return k;
}

QString loginName()
{
    QString name;
    // The entry lies in memory that getpwuid reuses, so the name is copied at once. An account
    // without an entry is named by its number.
    if (const passwd* pw = ::getpwuid(::getuid()))
        name = QString::fromLocal8Bit(pw->pw_name);
    if (name.isEmpty())
        name = QString::number(::getuid());
    // Only characters that are safe in a file name.
    QString safe;
    for (QChar c : name)
        safe += (c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.') ? c : u'_';
    return safe;
}

// Root::None would fall through to the user's file, so callers must rule it out first.
QString storeFile(Root root)
{
    const QString dir = CommonAppDataDir() + QStringLiteral("/Registry");
    if (root == Root::Machine)
        return dir + QStringLiteral("/machine.reg");
    return dir + QStringLiteral("/user-") + loginName() + QStringLiteral(".reg");
}

struct Value {
    QString name;
    RegValue value;
};

struct Section {
    QString path; ///< below the root, case as first written ("" = the root)
    QList<Value> values;
};

/** One root's keys in creation order. */
struct Hive {
    QList<Section> sections;

    // Returns -1 when the key is absent. The path must be in joined form, with single backslashes
    // and no root name; the empty path finds the root's own section.
    int find(const QString& path) const
    {
        const QString f = path.toLower();
        for (int i = 0; i < sections.size(); ++i)
            if (sections[i].path.toLower() == f)
                return i;
        return -1;
    }
    /** Creates the key and its parents; returns its index. */
    int ensure(const QStringList& parts)
    {
        // The root's section is kept first. Prepending shifts the other indexes, so the result is
        // looked up again at the end.
        int idx = find(QString());
        if (idx < 0) {
            sections.prepend({QString(), {}});
        }
        QString path;
        // For A\B\C this adds A, then A\B, then A\B\C, each only where missing.
        for (const QString& p : parts) {
            path = path.isEmpty() ? p : path + u'\\' + p;
            if (find(path) < 0)
                sections.append({path, {}});
        }
        return find(path);
    }
};

// The text form is read line by line, so a line break inside a value must not reach the file as it
// is. unquote reverses these five escapes.
QString escape(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    for (QChar c : s) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'"')
            out += QStringLiteral("\\\"");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == QChar(0))
            out += QStringLiteral("\\0");
        else
            out += c;
    }
    return out;
}

/** Reads a quoted text starting at s[i] == '"'; i ends after the closing quote. */
bool unquote(const QString& s, int& i, QString* out)
{
    if (i >= s.size() || s[i] != u'"')
        return false;
    ++i;
    QString r;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == u'"') {
            ++i;
            *out = r;
            return true;
        }
        // Backslash pairs are taken from left to right, so the stored C:\\new gives C:\new and its
        // n is not read as a line break. An unlisted escape yields the character itself.
        if (c == u'\\' && i + 1 < s.size()) {
            const QChar n = s[i + 1];
            r += n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n == u'0' ? QChar(0) : n;
            i += 2;
            continue;
        }
        r += c;
        ++i;
    }
    // The closing quote is missing; out keeps what it held.
    return false;
}

QString rootName(Root r) { return r == Root::Machine ? MachineRootName : UserRootName; }

QString fullName(Root r, const QString& path) { return path.isEmpty() ? rootName(r) : rootName(r) + u'\\' + path; }

/** The text form shared by the store files and exports. */
QByteArray serialize(const QList<std::pair<Root, Section>>& sections)
{
    QString out = QStringLiteral("Windows Registry Editor Version 5.00\r\n");
    for (const auto& [root, sec] : sections) {
        out += QStringLiteral("\r\n[") + fullName(root, sec.path) + QStringLiteral("]\r\n");
        for (const Value& v : sec.values) {
            // A value with an empty name is the key's default value, written as a bare @, which
            // parse reads back as an empty name.
            out += v.name.isEmpty() ? QStringLiteral("@") : u'"' + escape(v.name) + u'"';
            out += u'=';
            // Eight hexadecimal digits, padded with zeros: 10 is written dword:0000000a.
            if (v.value.kind == RegKind::DWord)
                out += QStringLiteral("dword:%1").arg(v.value.dword, 8, 16, QLatin1Char('0'));
            else
                out += u'"' + escape(v.value.text) + u'"';
            out += QStringLiteral("\r\n");
        }
    }
    return out.toUtf8();
}

// One bracketed section of a file, kept in file order because an import applies removals and
// additions in turn.
struct ParsedEntry {
    Root root = Root::None;
    QStringList parts;
    bool deleteKey = false;
    QList<std::pair<Value, bool>> values; ///< value, deleted
};

// Stops with false at the first line it cannot read but leaves the earlier entries in the list:
// loadHive uses them, ImportFile discards them.
bool parse(const QByteArray& data, QList<ParsedEntry>* entries)
{
    QString text = QString::fromUtf8(data);
    // A byte order mark left in the text would keep the first line from matching the header.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(u'\n');
    ParsedEntry* cur = nullptr;
    bool headerSeen = false;
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';'))
            continue;
        // The header is optional: only the first line that is neither blank nor a comment is
        // tested for it, and another text there is parsed as usual.
        if (!headerSeen) {
            headerSeen = true;
            if (t == u"Windows Registry Editor Version 5.00" || t == u"REGEDIT4")
                continue;
        }
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            QString name = t.mid(1, t.size() - 2);
            ParsedEntry e;
            // [-path] asks for the key's removal.
            if (name.startsWith(u'-')) {
                e.deleteKey = true;
                name.remove(0, 1);
            }
            const KeyPath k = splitPath(name);
            e.root = k.root;
            e.parts = k.parts;
            entries->append(e);
            // Appending may move the entries, so the pointer is taken anew after each append and
            // is not used across one.
            cur = &entries->last();
            continue;
        }
        // A value line before the first key has nowhere to go.
        if (!cur)
            return false;
        int i = 0;
        Value v;
        if (t.startsWith(u'@')) {
            i = 1;
        } else if (!unquote(t, i, &v.name)) {
            return false;
        }
        if (i >= t.size() || t[i] != u'=')
            return false;
        ++i;
        const QString rest = t.mid(i);
        // name=- asks for the value's removal.
        if (rest == u"-") {
            cur->values.append({v, true});
        } else if (rest.startsWith(QStringLiteral("dword:"), Qt::CaseInsensitive)) {
            bool ok = false;
            v.value.kind = RegKind::DWord;
            // Fails on no digits, on a character that is not hexadecimal and on a number beyond 32
            // bits.
            v.value.dword = rest.mid(6).toUInt(&ok, 16);
            if (!ok)
                return false;
            cur->values.append({v, false});
        } else {
            int j = 0;
            v.value.kind = RegKind::Text;
            // Data of other kinds, such as hex: lists, does not begin with a quote and ends the
            // parse here.
            if (!unquote(rest, j, &v.value.text))
                return false;
            cur->values.append({v, false});
        }
    }
    return true;
}

Hive loadHive(Root root)
{
    Hive h;
    QFile f(storeFile(root));
    // A store not yet written reads as an empty hive.
    if (!f.open(QIODevice::ReadOnly))
        return h;
    QList<ParsedEntry> entries;
    if (!parse(f.readAll(), &entries))
        qWarning("RegistryStore: %s is damaged; reading what precedes the fault", qPrintable(f.fileName()));
    for (const ParsedEntry& e : entries) {
        // Sections of another root and removal marks have no meaning in a store and are passed
        // over.
        if (e.root != root || e.deleteKey)
            continue;
        const int idx = h.ensure(e.parts);
        for (const auto& [v, deleted] : e.values)
            if (!deleted)
                h.sections[idx].values.append(v);
    }
    return h;
}

bool saveHive(Root root, const Hive& h)
{
    QList<std::pair<Root, Section>> list;
    for (const Section& s : h.sections)
        list.append({root, s});
    // The store holds scrambled credentials: its owner alone reads it. A failed write keeps the old store.
    QString error;
    if (!WriteFileSafely(storeFile(root), serialize(list), PrivateFileMode, &error)) {
        qWarning("RegistryStore: %s", qPrintable(error));
        return false;
    }
    return true;
}

/** Re-reads the root's file under its lock, applies the change and writes it back atomically. */
bool modify(Root root, const std::function<bool(Hive&)>& change)
{
    if (root == Root::None)
        return false;
    const QString file = storeFile(root);
    // The lock file lives in the same folder, which must exist before the lock can be made.
    MakeFolder(QFileInfo(file).absolutePath());
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    // Waits up to 20 seconds. The lock is released when this function returns, after the save.
    if (!lock.tryLock(20000)) {
        qWarning("RegistryStore: could not lock %s", qPrintable(file));
        return false;
    }
    // Loading has to follow the lock; a hive read earlier could lack another process's change, and
    // saving it would undo that change.
    Hive h = loadHive(root);
    // A change that answers false leaves the file as it was.
    if (!change(h))
        return false;
    return saveHive(root, h);
}

// Creates the key where missing, then replaces the value of that name, kind included, or adds it
// at the end.
void setValue(Hive& h, const QStringList& parts, const QString& name, const RegValue& value)
{
    const int idx = h.ensure(parts);
    for (Value& v : h.sections[idx].values)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            v.value = value; // the first written name keeps its case
            return;
        }
    h.sections[idx].values.append({name, value});
}

bool isUnder(const QString& path, const QString& key)
{
    if (key.isEmpty())
        return true;
    // The added backslash makes the match stop at a whole part: Software\Zelt is under Software,
    // while Software2 is not.
    return path.compare(key, Qt::CaseInsensitive) == 0 || path.startsWith(key + u'\\', Qt::CaseInsensitive);
}

/** Writes one value, creating the key's path as needed. */
bool writeValue(const QString& keyPath, const QString& valueName, const RegValue& v)
{
    const KeyPath k = splitPath(keyPath);
    return modify(k.root, [&](Hive& h) {
        setValue(h, k.parts, valueName, v);
        return true;
    });
}

} // namespace

bool RegistryStore::IsKnownRoot(const QString& root)
{
    return rootOf(root) != Root::None;
}

// An unknown root, a missing key and a missing value give the same empty result.
std::optional<RegValue> RegistryStore::Query(const QString& keyPath, const QString& valueName)
{
    const KeyPath k = splitPath(keyPath);
    if (k.root == Root::None)
        return std::nullopt;
    const Hive h = loadHive(k.root);
    const int idx = h.find(k.joined());
    if (idx < 0)
        return std::nullopt;
    for (const Value& v : h.sections[idx].values)
        if (v.name.compare(valueName, Qt::CaseInsensitive) == 0)
            return v.value;
    return std::nullopt;
}

bool RegistryStore::SetText(const QString& keyPath, const QString& valueName, const QString& data)
{
    RegValue v;
    v.kind = RegKind::Text;
    v.text = data;
    return writeValue(keyPath, valueName, v);
}

bool RegistryStore::SetDWord(const QString& keyPath, const QString& valueName, quint32 data)
{
    RegValue v;
    v.kind = RegKind::DWord;
    v.dword = data;
    return writeValue(keyPath, valueName, v);
}

bool RegistryStore::CreateKey(const QString& keyPath)
{
    const KeyPath k = splitPath(keyPath);
    if (k.root == Root::None)
        return false;
    // An existing key returns before the lock is taken and the file rewritten.
    if (KeyExists(keyPath))
        return true;
    return modify(k.root, [&](Hive& h) {
        h.ensure(k.parts);
        return true;
    });
}

bool RegistryStore::KeyExists(const QString& keyPath)
{
    const KeyPath k = splitPath(keyPath);
    if (k.root == Root::None)
        return false;
    // A root exists even before its store has been written.
    if (k.parts.isEmpty())
        return true;
    return loadHive(k.root).find(k.joined()) >= 0;
}

bool RegistryStore::DeleteKey(const QString& keyPath)
{
    const KeyPath k = splitPath(keyPath);
    if (k.root == Root::None || k.parts.isEmpty())
        return false; // a root is never deleted
    // Removing a key that is not there counts as success and writes nothing.
    if (!KeyExists(keyPath))
        return true;
    const QString key = k.joined();
    return modify(k.root, [&](Hive& h) {
        // Takes the key and its whole subtree; sections are a flat list, so the descendants must
        // be matched by path.
        h.sections.removeIf([&](const Section& s) { return isUnder(s.path, key); });
        return true;
    });
}

// Lists the direct children in creation order. A missing key and one without children both give an
// empty list.
QStringList RegistryStore::SubKeys(const QString& keyPath)
{
    const KeyPath k = splitPath(keyPath);
    QStringList out;
    if (k.root == Root::None)
        return out;
    const Hive h = loadHive(k.root);
    const QString key = k.joined();
    const int depth = k.parts.size();
    QStringList folded;
    for (const Section& s : h.sections) {
        if (s.path.isEmpty() || !isUnder(s.path, key) || s.path.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        // depth indexes the part just below the key: for Software, depth is 1 and
        // Software\Zelt\Logs gives Zelt. Deeper paths repeat the same child, so folded lets each
        // through once, in the spelling met first.
        const QString child = s.path.split(u'\\').value(depth);
        if (!child.isEmpty() && !folded.contains(child.toLower())) {
            folded << child.toLower();
            out << child;
        }
    }
    return out;
}

QStringList RegistryStore::ValueNames(const QString& keyPath)
{
    const KeyPath k = splitPath(keyPath);
    QStringList out;
    if (k.root == Root::None)
        return out;
    const Hive h = loadHive(k.root);
    const int idx = h.find(k.joined());
    if (idx < 0)
        return out;
    // The default value appears as an empty name.
    for (const Value& v : h.sections[idx].values)
        out << v.name;
    return out;
}

bool RegistryStore::ExportKey(const QString& keyPath, const QString& filePath)
{
    const KeyPath k = splitPath(keyPath);
    if (k.root == Root::None)
        return false;
    const Hive h = loadHive(k.root);
    const QString key = k.joined();
    QList<std::pair<Root, Section>> list;
    // With a bare root the key is empty and the whole hive is exported.
    for (const Section& s : h.sections)
        if (isUnder(s.path, key))
            list.append({k.root, s});
    // A key that does not exist writes no file.
    if (list.isEmpty())
        return false;
    return WriteFileSafely(filePath, serialize(list));
}

// The whole file is parsed and its roots checked before a store is changed, so a malformed line or
// an unknown root leaves both stores untouched.
bool RegistryStore::ImportFile(const QString& filePath)
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QList<ParsedEntry> entries;
    if (!parse(f.readAll(), &entries))
        return false;
    for (const ParsedEntry& e : entries)
        if (e.root == Root::None)
            return false;
    bool ok = true;
    for (Root root : {Root::Machine, Root::User}) {
        bool any = false;
        for (const ParsedEntry& e : entries)
            any = any || e.root == root;
        // A root the file does not mention is neither locked nor rewritten.
        if (!any)
            continue;
        // modify stands before && ok, so the user's store is still changed when the machine's
        // failed; the answer is then false.
        ok = modify(root, [&](Hive& h) {
                 for (const ParsedEntry& e : entries) {
                     if (e.root != root)
                         continue;
                     // Entries apply in file order, so [-K] followed by [K] replaces K entirely.
                     if (e.deleteKey) {
                         const QString key = e.parts.join(u'\\');
                         // A removal that names a bare root is ignored, as in DeleteKey.
                         if (!key.isEmpty())
                             h.sections.removeIf([&](const Section& s) { return isUnder(s.path, key); });
                         continue;
                     }
                     // The key is created even when no values follow. idx stays valid in the loop,
                     // because setValue finds this path already present and adds no section.
                     const int idx = h.ensure(e.parts);
                     for (const auto& [v, deleted] : e.values) {
                         if (deleted)
                             h.sections[idx].values.removeIf(
                                 [&](const Value& x) { return x.name.compare(v.name, Qt::CaseInsensitive) == 0; });
                         else
                             setValue(h, e.parts, v.name, v.value);
                     }
                 }
                 return true;
             })
            && ok;
    }
    return ok;
}

} // namespace qv
