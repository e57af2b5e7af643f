#pragma once
/** @file The scanning form's preferences and number boxes, without widgets: the six values kept under
 *  "HKEY_LOCAL_MACHINE\SOFTWARE\Quorvel\Shared\Scanner" and the rules of the resolution and JPEG quality
 *  boxes. */
#include <QString>
#include <QVariant>
#include <optional>

namespace qv::archive {

/** The settings key of the scanning preferences. */
QString ScannerKey();

/** A stored number as loading reads it. */
struct StoredNumber {
    bool stored = false; ///< a value is stored (not Null, not empty)
    bool valid = true;   ///< it is a whole number (false: the loading fails)
    qint64 value = 0;
};
StoredNumber ReadStoredNumber(const QVariant& stored);

/** The option button a stored "pixelType" selects: "1" grey (1), "2" colour (2), "3" black and white (3);
 *  anything else, or nothing, grey. */
int PixelOption(const QVariant& stored);
/** The pixel type handed to the scanner for an option: grey 1, colour 2, black and white 0. */
int ScannerPixelType(int option);

/** The resolution box after it lost the focus: nullopt when the text is not a number; else the value
 *  kept between 50 and 2400 dpi. */
std::optional<double> ValidResolution(const QString& text);
/** The JPEG quality box: nullopt when not a number; else 0 or less gives 1, 100 or more gives 99. */
std::optional<double> ValidJpegQuality(const QString& text);
/** A number as the box shows it back ("0150" -> "150", 1.5 -> "1,5"). */
QString NumberText(double value);
/** The whole number a box gives when a scan starts (halves to even); nullopt when not a number. */
std::optional<int> WholeNumber(const QString& text);

} // namespace qv::archive
