/*
 * Turns stored settings and typed text into numbers the scanning form can use, and back into text.
 * Text that is no number gives nullopt, while a number outside the resolution or quality limits is
 * pulled to the nearest allowed value. Nothing here reads or writes the settings; callers pass the
 * values in.
 */
#include "scanprefs.h"
#include "settingskey.h"

#include "qvvariant.h"
#include "values.h"
#include "vbruntime.h"

#include <cmath>

namespace qv::archive {

QString ScannerKey()
{
    return qv::SettingsKey({qv::SharedSettingsSection, QStringLiteral("Scanner")});
}

StoredNumber ReadStoredNumber(const QVariant& stored)
{
    StoredNumber n;
    if (qv::IsEmptyOrNull(stored) || stored.toString().isEmpty())
        return n;
    n.stored = true;
    bool ok = false;
    const double d = qv::IsNumeric(stored) ? qv::ToDouble(stored, &ok) : 0;
    // ok stays false for text that is not numeric, so one test catches both cases. The range is
    // checked before rounding; 2.5 then gives 2 and 3.5 gives 4.
    if (!ok || std::fabs(d) > 2147483647.0) {
        n.valid = false;
        return n;
    }
    n.value = qv::ToLongHalfEven(d);
    return n;
}

int PixelOption(const QVariant& stored)
{
    const QString t = qv::TextOrEmpty(stored);
    if (t == QLatin1String("2"))
        return 2;
    if (t == QLatin1String("3"))
        return 3;
    return 1;
}

int ScannerPixelType(int option)
{
    switch (option) {
    case 2: return 2;
    case 3: return 0;
    default: return 1;
    }
}

namespace {

std::optional<double> number(const QString& text)
{
    if (!qv::IsNumeric(text))
        return std::nullopt;
    bool ok = false;
    const double d = qv::ToDouble(text, &ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

} // namespace

std::optional<double> ValidResolution(const QString& text)
{
    const std::optional<double> d = number(text);
    if (!d)
        return std::nullopt;
    // "30" gives 50 and "3000" gives 2400; a fraction in between is kept.
    return qBound(50.0, *d, 2400.0);
}

std::optional<double> ValidJpegQuality(const QString& text)
{
    const std::optional<double> d = number(text);
    if (!d)
        return std::nullopt;
    if (*d <= 0)
        return 1.0;
    if (*d >= 100)
        return 99.0;
    return *d;
}

QString NumberText(double value)
{
    // QString::number writes a dot under every locale, so the comma is put in by hand.
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

std::optional<int> WholeNumber(const QString& text)
{
    const std::optional<double> d = number(text);
    if (!d || std::fabs(*d) > 2147483647.0)
        return std::nullopt;
    return int(qv::ToLongHalfEven(*d));
}

} // namespace qv::archive
