#pragma once
/** @file The user's letter templates: the folder (setting "UserTemplates", else "Templates" +
 *  "/UserTemplates", made when missing), the list, "&Novo" from the blank letter "personalizada.doc"
 *  installed beside the plugin, and names that must stay inside the folder. */
#include <QString>
#include <QStringList>

namespace letters {

/** The settings key of both folder values. */
QString SettingsKey();

/** The user-template folder. When "UserTemplates" names no folder, "Templates" (default: the program's
 *  Templates folder) + "/UserTemplates" is made and written back. False with *error (the description
 *  shown after the folder message) when neither can be had. */
bool UserTemplateFolder(QString* folder, QString* error);

/** The files of folder, by name (hidden files left out). */
QStringList TemplateFiles(const QString& folder);

/** The blank letter a new template copies: <plugins>/personalizada.doc. */
QString BaseDocumentPath();

/** A name the user may give a template: not blank, no "/", "\", "..", control character, nor a
 *  leading ".". */
bool IsValidTemplateName(const QString& name);

enum class CreateOutcome { Created, Exists, InvalidName, Failed };
/** "&Novo": copies base to folder/name.doc unless a file of that name exists (any case). *error holds
 *  the description of a failed copy. */
CreateOutcome CreateTemplate(const QString& folder, const QString& name, const QString& base, QString* error);

} // namespace letters
