// The launcher's view of the settings store and the credential scrambler.
#include "launchersettings.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "registrystore.h"
#include "textfile.h"
#include "outside.h"

namespace launcher {

// Gives the launcher one set of rules for reading and writing settings, and wraps the scrambler
// used for credentials. The reads that return a variant turn Empty into Null, so callers have a
// single "missing" value to test; the text reads fall back to a default or an empty string
// instead. HasSetting and HasEmptySetting build on those reads to separate a missing value from
// one stored blank.
QVariant ReadSetting(const QString& keyPath, const QString& valueName)
{
    const QVariant v = modRegistry::ObterValorString(keyPath, valueName, qv::Null());
    // An unexpected failure (Empty) counts as a missing value.
    return qv::IsEmpty(v) ? qv::Null() : v;
}

QString ReadSetting(const QString& keyPath, const QString& valueName, const QString& defaultValue)
{
    const QVariant v = modRegistry::ObterValorString(keyPath, valueName, defaultValue);
    return qv::IsEmptyOrNull(v) ? defaultValue : v.toString();
}

// A missing value and an empty one both come back as an empty string; use HasSetting or
// HasEmptySetting where the difference matters.
QString ReadText(const QString& keyPath, const QString& valueName)
{
    const QVariant v = ReadSetting(keyPath, valueName);
    return qv::IsNull(v) ? QString() : v.toString();
}

bool HasSetting(const QString& keyPath, const QString& valueName)
{
    return !qv::IsNull(ReadSetting(keyPath, valueName));
}

// True when the value exists but is blank. A readable text rules that out at once; after that,
// either the shadow file or the registry is enough to confirm it.
bool HasEmptySetting(const QString& keyPath, const QString& valueName)
{
    if (!ReadText(keyPath, valueName).isEmpty())
        return false;
    // The store reads an empty text as no value: look at the shadow file's line and the registry.
    QStringList lines;
    // The whole line must match exactly: key "A\B" with value "C" looks for "A\B:C=". A space
    // after the equals sign fails here, whereas the registry test below trims first.
    const QString emptyLine = keyPath + QLatin1Char(':') + valueName + QLatin1Char('=');
    if (qv::ReadCp1252Lines(modRegistry::ShadowFile(), &lines) && lines.contains(emptyLine))
        return true;
    const auto v = qv::RegistryStore::Query(keyPath, valueName);
    return v && v->kind == qv::RegKind::Text && v->text.trimmed().isEmpty();
}

void WriteSetting(const QString& keyPath, const QString& valueName, const QString& data)
{
    modRegistry::DefinirValorString(keyPath, valueName, data);
}

QVariant ReadDword(const QString& keyPath, const QString& valueName)
{
    const QVariant v = modRegistry::ObterValorDWORD(keyPath, valueName, qv::Null());
    return qv::IsEmpty(v) ? qv::Null() : v;
}

QString Encript(const QString& text)
{
    return modEncriptSerial::EncriptSerial(text);
}

// Turns the failure marker into an empty string so that it can't be used as a credential. The
// caller therefore can't tell a failed decode from an empty text.
QString Dencript(const QString& text)
{
    const QString plain = modEncriptSerial::DencriptSerial(text);
    return modEncriptSerial::IsFailureMarker(plain) ? QString() : plain;
}

bool TryEncript(const QString& plain, QString* scrambled, QString* message)
{
    return modEncriptSerial::TryEncriptSerial(plain, scrambled, message);
}

void InitLauncherRuntime()
{
    modEncriptSerial::UseEarlierForm(true);
    qv::outside::RegisterOutsideComponents();
}

} // namespace launcher
