// Image files of scanned pages: BMP and JPEG through Qt, TIFF (with pages appended) through libtiff.
#include "scanneradapter.h"
#include "sanescanner.h"

#include <QFileInfo>
#include <QImageWriter>

#include <tiffio.h>

namespace qv::archive {

namespace {

// Holds the one factory that SetScannerFactory fills and CreateScanner reads; empty until set.
// Being local, it is built on first use, whatever the start-up order.
ScannerFactory& factory()
{
    static ScannerFactory f;
    return f;
}

// libtiff reports through handlers; the caller gets the last message instead of stderr noise.
thread_local QString g_tiffMessage;
// Each message replaces the one before, and text beyond 511 bytes is cut off.
void tiffHandler(const char* module, const char* fmt, va_list ap)
{
    Q_UNUSED(module);
    char buffer[512];
    vsnprintf(buffer, sizeof buffer, fmt, ap);
    g_tiffMessage = QString::fromLocal8Bit(buffer);
}

// Redirects libtiff's error messages and silences its warnings for as long as the object lives.
// The handlers belong to the whole process, so the earlier ones are put back on every way out.
struct TiffHandlers {
    TiffHandlers()
    {
        oldError = TIFFSetErrorHandler(tiffHandler);
        oldWarning = TIFFSetWarningHandler(nullptr);
    }
    ~TiffHandlers()
    {
        TIFFSetErrorHandler(oldError);
        TIFFSetWarningHandler(oldWarning);
    }
    TIFFErrorHandler oldError;
    TIFFErrorHandler oldWarning;
};

bool writeTiff(const QImage& source, const QString& path, bool append, QString* error)
{
    TiffHandlers handlers;
    // Without this, a failure that reports nothing would show the message of an earlier call.
    g_tiffMessage.clear();
    const bool bilevel = source.format() == QImage::Format_Mono || source.format() == QImage::Format_MonoLSB;
    QImage image;
    int samples = 1;
    if (bilevel) {
        image = source.convertToFormat(QImage::Format_Mono);
        // With black as colour 0 and white as colour 1, a set bit means white. Inverting the bits
        // and swapping the table keeps the picture and makes a set bit black, as MINISWHITE below
        // declares.
        if (image.colorCount() == 2 && qGray(image.color(0)) < 128) { // bit 0 must be white
            image.invertPixels();
            image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        }
    } else if (source.isGrayscale()) {
        image = source.convertToFormat(QImage::Format_Grayscale8);
    } else {
        image = source.convertToFormat(QImage::Format_RGB888);
        samples = 3;
    }
    const QByteArray name = QFile::encodeName(path);
    // "a" adds a page after the existing ones; "w" starts the file afresh, also when appending to
    // a file that is not there yet.
    TIFF* tif = TIFFOpen(name.constData(), append && QFileInfo::exists(path) ? "a" : "w");
    if (!tif) {
        if (error)
            *error = g_tiffMessage.isEmpty() ? QStringLiteral("Não foi possível criar o ficheiro TIFF.") : g_tiffMessage;
        return false;
    }
    // QImage counts dots per metre: 11811 * 0.0254 gives about 300 dpi. An image without a
    // resolution gets 72.
    const auto dpi = [](int dotsPerMeter) { return dotsPerMeter > 0 ? float(dotsPerMeter * 0.0254) : 72.0f; };
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bilevel ? 1 : 8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Bilevel pages: a set bit is black, as the scanner delivers them.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, bilevel ? PHOTOMETRIC_MINISWHITE : samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    // Fax group 4 takes one-bit pages only; LZW keeps grey and colour without loss.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
    // Must follow the width, depth and sample tags, from which libtiff works out the size of a row
    // and so of a strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, dpi(image.dotsPerMeterX()));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, dpi(image.dotsPerMeterY()));
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    bool ok = true;
    QByteArray line;
    for (int y = 0; ok && y < image.height(); ++y) {
        // QImage pads rows to four bytes, so just the packed part is taken: 101 RGB pixels use 303
        // of 304 bytes. The copy also gives libtiff a buffer it may change.
        line = QByteArray(reinterpret_cast<const char*>(image.constScanLine(y)), int(TIFFScanlineSize(tif)));
        ok = TIFFWriteScanline(tif, line.data(), uint32_t(y), 0) >= 0;
    }
    // Finishes the page, and is skipped once a row has failed. The file is closed either way.
    ok = ok && TIFFWriteDirectory(tif);
    TIFFClose(tif);
    if (!ok && error)
        *error = g_tiffMessage.isEmpty() ? QStringLiteral("Não foi possível gravar o ficheiro TIFF.") : g_tiffMessage;
    return ok;
}

} // namespace

std::unique_ptr<ScannerAdapter> CreateScanner()
{
    if (factory())
        return factory()();
    return std::make_unique<SaneScanner>();
}

void SetScannerFactory(ScannerFactory f)
{
    // An empty function brings CreateScanner back to SaneScanner.
    factory() = std::move(f);
}

bool WriteImageFile(const QImage& image, const QString& path, bool append, int jpegQuality, QString* error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("Não há imagem para gravar.");
        return false;
    }
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        return writeTiff(image, path, append, error);
    // Any other suffix is itself the format name, so one Qt cannot write fails at write() with the
    // writer's error. append plays no part from here on.
    QImageWriter writer(path, ext == QLatin1String("jpg") ? QByteArrayLiteral("jpeg") : ext.toLatin1());
    if (ext == QLatin1String("jpg"))
        writer.setQuality(qBound(1, jpegQuality, 100));
    // JPEG and BMP take grey and colour; a bilevel page goes as grey.
    const QImage out = image.format() == QImage::Format_Mono ? image.convertToFormat(QImage::Format_Grayscale8) : image;
    if (!writer.write(out)) {
        if (error)
            *error = writer.errorString();
        return false;
    }
    return true;
}

int TiffPageCount(const QString& path)
{
    TiffHandlers handlers;
    const QByteArray name = QFile::encodeName(path);
    TIFF* tif = TIFFOpen(name.constData(), "r");
    if (!tif)
        return 0;
    // Each appended page is one directory, so their number is the page count.
    const int n = TIFFNumberOfDirectories(tif);
    TIFFClose(tif);
    return n;
}

} // namespace qv::archive
