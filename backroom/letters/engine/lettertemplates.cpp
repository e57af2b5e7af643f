/*
 * Finds or makes the folder of the user's letter templates, lists its files and adds new ones by
 * copying a blank document. The folder's path is kept in the settings, so one made by an earlier
 * call is found again by the next. Failures go back as a return value and text; showing them is
 * left to the caller.
 */
#include "lettertemplates.h"
#include "settingskey.h"
#include "safefile.h"
#include "modregistry.h"
#include "shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace letters {

namespace {

// A value that is unset comes back as an empty string, so callers need only test isEmpty.
QString setting(const QString& name)
{
    const QVariant v = modRegistry::ObterValorString(SettingsKey(), name);
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

} // namespace

QString SettingsKey()
{
    return qv::SettingsKey({qv::MainSettingsSection});
}

bool UserTemplateFolder(QString* folder, QString* error)
{
    const QString stored = setting(QStringLiteral("UserTemplates"));
    // A stored path that is no longer a folder is passed over, and the setting is replaced below.
    if (!stored.isEmpty() && QFileInfo(stored).isDir()) {
        *folder = stored;
        return true;
    }
    QString templates = setting(QStringLiteral("Templates"));
    if (templates.isEmpty())
        templates = qv::ProgramDir() + QStringLiteral("/Templates");
    const QString made = templates + QStringLiteral("/UserTemplates");
    // Templates are shared by the clerks: group rights, as the archive.
    if (!qv::MakeFolder(made, qv::SharedDirMode)) {
        *error = QStringLiteral("Caminho não encontrado: ") + made;
        return false;
    }
    // Stored only once the folder exists, so a failed attempt leaves the old setting in place.
    modRegistry::DefinirValorString(SettingsKey(), QStringLiteral("UserTemplates"), made);
    *folder = made;
    return true;
}

QStringList TemplateFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QString BaseDocumentPath()
{
    return qv::PluginDir() + QStringLiteral("/personalizada.doc");
}

// Blanks are trimmed only for the test; the name itself is used as typed. "carta.v2" passes,
// "carta..v2" does not.
bool IsValidTemplateName(const QString& name)
{
    if (name.trimmed().isEmpty() || name.startsWith(u'.') || name.contains(QLatin1String("..")))
        return false;
    for (QChar ch : name)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || ch == u'/' || ch == u'\\')
            return false;
    return true;
}

// The name comes without its extension: "Carta" makes Carta.doc, and "Carta.doc" would make
// Carta.doc.doc. *error is set only for Failed.
CreateOutcome CreateTemplate(const QString& folder, const QString& name, const QString& base, QString* error)
{
    const QString file = name + QStringLiteral(".doc");
    // Names are compared here because a case-sensitive file system would let carta.doc and
    // Carta.doc stand side by side. Hidden files count too, though TemplateFiles does not list
    // them.
    for (const QString& existing : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (existing.compare(file, Qt::CaseInsensitive) == 0)
            return CreateOutcome::Exists;
    if (!IsValidTemplateName(name))
        return CreateOutcome::InvalidName;
    if (!QFileInfo(base).isFile()) {
        *error = QStringLiteral("Ficheiro não encontrado: ") + base;
        return CreateOutcome::Failed;
    }
    if (!qv::CopyFileSafely(base, QDir(folder).filePath(file), qv::SharedFileMode, error))
        return CreateOutcome::Failed;
    return CreateOutcome::Created;
}

} // namespace letters
