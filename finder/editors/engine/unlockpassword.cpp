/*
 * Checks a typed text against a scrambled setting found in two steps, where one setting names the
 * section that holds the other, and answers false when either of them is missing or empty.
 */
#include "unlockpassword.h"
#include "settingskey.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "qvvariant.h"

namespace qv::finder::editors {

QString PasswordSection()
{
    const QVariant server =
        modRegistry::ObterValorString(qv::SettingsKey({qv::SharedSettingsSection, QStringLiteral("FND")}),
                                      QStringLiteral("DataServer"), qv::Null());
    if (qv::IsEmptyOrNull(server) || server.toString().trimmed().isEmpty())
        return QString();
    return qv::SettingsKey({server.toString()});
}

bool PasswordUnlocks(const QString& typed)
{
    if (typed.isEmpty())
        return false;
    const QString section = PasswordSection();
    if (section.isEmpty())
        return false;
    const QVariant stored = modRegistry::ObterValorString(section, QStringLiteral("DefinirCamposPassword"), QString());
    if (qv::IsEmptyOrNull(stored) || stored.toString().isEmpty())
        return false;
    QString plain;
    // The value must unscramble and also give some text, so a setting stored in plain form does
    // not match even its own text.
    if (!modEncriptSerial::UnscrambleQuietly(stored.toString(), &plain) || plain.isEmpty())
        return false;
    return plain == typed;
}

} // namespace qv::finder::editors
