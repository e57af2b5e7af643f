#include "modregistry.h"
#include "modfiles.h"
#include "moderrors.h"
#include "prompter.h"
#include "registrystore.h"
#include "safefile.h"
#include "textfile.h"
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLockFile>
#include <QSet>

namespace modRegistry {

namespace {

const QString kModule = QStringLiteral("modRegistry");
const QString kSref = QStringLiteral("SREF=");
constexpr int kMaxRegistryText = 3499; // 3,500-byte buffer with the terminator
constexpr int kMaxReferenceHops = 32;

QString applicationTitle()
{
    const QString t = QGuiApplication::applicationDisplayName();
    return t.isEmpty() ? QCoreApplication::applicationName() : t;
}

/** The registry path of root handle + sub-key (the root name as RegistryStore knows it). */
QString storePath(const QString& keyPath)
{
    return keyPath;
}

QString linePrefix(const QString& keyPath, const QString& valueName)
{
    return keyPath + QLatin1Char(':') + valueName + QLatin1Char('=');
}

/** The shadow file holds scrambled passwords: it is created readable by its owner only. */
constexpr int kShadowPermissions = 0600;

bool readShadow(QStringList* lines)
{
    const QString path = ShadowFile();
    if (!QFile::exists(path))
        return false;
    return qv::ReadCp1252Lines(path, lines);
}

/** The text form a default is recorded with. */
QString textForm(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

/** One step of a text read: shadow first, then the registry. */
QVariant readOnce(const QString& keyPath, const QString& valueName)
{
    const QString shadow = ObterValorShadow(keyPath, valueName);
    if (!shadow.isEmpty())
        return shadow;
    return ValorString(keyPath, valueName);
}

/** The store path of an existing key under a known root; empty when the path is refused or the key is
 *  absent (keys are never created by a value write). */
QString existingKey(const QString& keyPath)
{
    qint64 root = 0;
    if (!FormatarChave(keyPath, &root) || root == 0)
        return QString();
    const QString path = storePath(keyPath);
    return qv::RegistryStore::KeyExists(path) ? path : QString();
}

/** A value not found: the default, recorded in the shadow file when there is one. */
QVariant useDefault(const QString& keyPath, const QString& valueName, const QVariant& defaultValue)
{
    if (!qv::IsEmptyOrNull(defaultValue))
        DefinirValorShadow(keyPath, valueName, textForm(defaultValue));
    return defaultValue;
}

} // namespace

qint64 ObterHandleChavePrincipal(const QString& rootName)
{
    static const QList<QPair<QString, qint64>> roots = {
        {QStringLiteral("HKEY_CLASSES_ROOT"), HKEY_CLASSES_ROOT},
        {QStringLiteral("HKEY_CURRENT_USER"), HKEY_CURRENT_USER},
        {QStringLiteral("HKEY_LOCAL_MACHINE"), HKEY_LOCAL_MACHINE},
        {QStringLiteral("HKEY_USERS"), HKEY_USERS},
        {QStringLiteral("HKEY_PERFORMANCE_DATA"), HKEY_PERFORMANCE_DATA},
        {QStringLiteral("HKEY_CURRENT_CONFIG"), HKEY_CURRENT_CONFIG},
        {QStringLiteral("HKEY_DYN_DATA"), HKEY_DYN_DATA},
    };
    for (const auto& r : roots)
        if (r.first == rootName) // exact, letter case included
            return r.second;
    return 0;
}

bool FormatarChave(const QString& keyPath, qint64* root, QString* subKey)
{
    if (!keyPath.startsWith(QStringLiteral("HKEY_")) || keyPath.endsWith(QLatin1Char('\\'))) {
        qv::MsgBox(QStringLiteral("Formato Incorrecto:") + QStringLiteral("\n\n") + keyPath, qv::Mb::OkOnly,
                   applicationTitle());
        return false;
    }
    const int slash = keyPath.indexOf(QLatin1Char('\\'));
    const QString left = slash < 0 ? keyPath : keyPath.left(slash);
    if (root)
        *root = ObterHandleChavePrincipal(left);
    if (subKey)
        *subKey = slash < 0 ? QString() : keyPath.mid(slash + 1);
    return true;
}

QString ShadowFolder()
{
    return modDirectorios::MakerFolder();
}

QString ShadowFile()
{
    const QString folder = ShadowFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/RegShadow.db");
}

bool ShadowDisponivel()
{
    const QString folder = ShadowFolder();
    if (folder.isEmpty())
        return false;
    if (modFileExist::FileExist(ShadowFile()))
        return modFileExist::CanWriteFolder(folder);
    // The settings folder and its shadow file are the user's own: owner-only whatever the umask.
    qv::MakeFolder(folder, qv::PrivateDirMode);
    if (!modFileExist::CanWriteFolder(folder))
        return false;
    if (!QFile::exists(ShadowFile()))
        qv::WriteFileSafely(ShadowFile(), QByteArray(), kShadowPermissions);
    return true;
}

bool DefinirValorShadow(const QString& keyPath, const QString& valueName, const QString& data)
{
    const QString path = ShadowFile();
    if (path.isEmpty() || !QFile::exists(path))
        return false;
    const QString prefix = linePrefix(keyPath, valueName);
    const QString newLine = prefix + data;
    // The format has no escapes: a line break would corrupt the file. Such a value is refused and the
    // line already there is kept.
    if (newLine.contains(QLatin1Char('\n')) || newLine.contains(QLatin1Char('\r')))
        return false;

    // Rewrites are serialised across processes, and the file is re-read under the lock, so a value that
    // another process wrote meanwhile is kept.
    QLockFile lock(ShadowFolder() + QStringLiteral("/RegShadow.lock"));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(10000))
        return false;

    QStringList lines;
    if (!qv::ReadCp1252Lines(path, &lines))
        return false;
    if (lines.contains(newLine))
        return true; // the file already holds it: left untouched

    QStringList out;
    out.reserve(lines.size() + 1);
    bool replaced = false;
    for (const QString& line : std::as_const(lines)) {
        if (line.isEmpty())
            continue; // an empty line would make the whole file count as missing
        if (line.startsWith(prefix)) {
            if (!replaced)
                out.append(newLine);
            replaced = true; // every line of that value becomes the one new line
            continue;
        }
        out.append(line);
    }
    if (!replaced)
        out.append(newLine);
    return qv::WriteCp1252Lines(path, out, kShadowPermissions);
}

QString ObterValorShadow(const QString& keyPath, const QString& valueName)
{
    if (!modFileExist::FileExist(ShadowFile()))
        return QString();
    QStringList lines;
    if (!readShadow(&lines))
        return QString();
    const QString prefix = linePrefix(keyPath, valueName);
    for (const QString& line : std::as_const(lines))
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

bool DefinirValorString(const QString& keyPath, const QString& valueName, const QString& data)
{
    if (ShadowDisponivel()) {
        if (DefinirValorShadow(keyPath, valueName, data))
            return true;
        // A value the shadow file refused would be hidden by the line it still holds.
        if (!ObterValorShadow(keyPath, valueName).isEmpty())
            return false;
    }
    const QString path = existingKey(keyPath);
    if (path.isEmpty())
        return false;
    return qv::RegistryStore::SetText(path, valueName, data);
}

QVariant ValorString(const QString& keyPath, const QString& valueName)
{
    qint64 root = 0;
    if (!FormatarChave(keyPath, &root) || root == 0)
        return qv::Null();
    const auto v = qv::RegistryStore::Query(storePath(keyPath), valueName);
    if (!v || v->kind != qv::RegKind::Text)
        return qv::Null();
    if (v->text.size() > kMaxRegistryText)
        return qv::Null();
    // The stored text comes back without its leading blanks; trailing blanks are kept.
    QString text = v->text;
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QVariant ObterValorString(const QString& keyPath, const QString& valueName, const QVariant& defaultValue)
{
    QVariant result = readOnce(keyPath, valueName);
    // References are followed wherever the value is found (the launcher writes them into the shadow
    // file); a key path already visited ends the chain with no value.
    QSet<QString> visited{keyPath.toUpper()};
    int hops = 0;
    while (result.typeId() == QMetaType::QString && result.toString().startsWith(kSref)) {
        const QString target = result.toString().mid(kSref.size());
        if (visited.contains(target.toUpper()) || ++hops > kMaxReferenceHops) {
            result = qv::Null();
            break;
        }
        visited.insert(target.toUpper());
        result = readOnce(target, valueName);
    }
    if (qv::IsNull(result))
        return useDefault(keyPath, valueName, defaultValue);
    return result;
}

std::optional<QStringList> Enumerar_Chaves(const QString& rootName, const QString& subKeyPath)
{
    qint64 root = 0;
    if (!FormatarChave(rootName, &root) || root == 0)
        return std::nullopt;
    const QString path = subKeyPath.isEmpty() ? rootName : rootName + QLatin1Char('\\') + subKeyPath;
    if (!qv::RegistryStore::KeyExists(path))
        return QStringList();
    return qv::RegistryStore::SubKeys(path);
}

QVariant ValorDWORD(const QString& keyPath, const QString& valueName)
{
    qint64 root = 0;
    if (!FormatarChave(keyPath, &root))
        return qv::Empty();
    if (root == 0)
        return qv::Null();
    const auto v = qv::RegistryStore::Query(storePath(keyPath), valueName);
    if (!v || v->kind != qv::RegKind::DWord)
        return qv::Null();
    return QVariant(qint32(v->dword));
}

QVariant ObterValorDWORD(const QString& keyPath, const QString& valueName, const QVariant& defaultValue)
{
    const QString shadow = ObterValorShadow(keyPath, valueName);
    if (!shadow.isEmpty())
        return shadow; // as text, not converted
    QVariant result = ValorDWORD(keyPath, valueName);
    if (qv::IsEmpty(result))
        return result; // refused key path: no default
    if (qv::IsNull(result))
        return useDefault(keyPath, valueName, defaultValue);
    return result;
}

bool DefinirValorDWORD(const QString& keyPath, const QString& valueName, qint32 value)
{
    if (ShadowDisponivel() && DefinirValorShadow(keyPath, valueName, QString::number(value)))
        return true;
    const QString path = existingKey(keyPath);
    if (path.isEmpty())
        return false;
    return qv::RegistryStore::SetDWord(path, valueName, quint32(value));
}

bool CriarChave(const QString& keyPath)
{
    qint64 root = 0;
    if (!FormatarChave(keyPath, &root) || root == 0)
        return false;
    return qv::RegistryStore::CreateKey(storePath(keyPath));
}

bool EliminarChave(const QString& keyPath)
{
    qint64 root = 0;
    if (!FormatarChave(keyPath, &root) || root == 0)
        return false;
    const QString path = storePath(keyPath);
    if (!qv::RegistryStore::KeyExists(path) || !qv::RegistryStore::SubKeys(path).isEmpty())
        return false;
    return qv::RegistryStore::DeleteKey(path);
}

} // namespace modRegistry
