#pragma once
/** @file The acquisition layer the scanning form drives, in place of the vendor's scanning control. The
 *  form uses it member by member as it used that control; each method names the control's member number
 *  it stands for, so a recording adapter can check the order of the calls. Two adapters exist: the SANE
 *  one (sanescanner.h) and, in the tests, a recording fake.
 *
 *  Acquire starts an acquisition and returns at once; its outcome arrives later through Acquired (0: an
 *  image was acquired; anything else: the acquisition ended without one, ErrorCode saying whether there
 *  is something to report). Nothing here blocks the window. */
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace qv::archive {

/** One device setting as the options dialog shows it. */
struct ScannerOption {
    enum class Kind { Bool, Int, Fixed, String, Button, Group };
    QString name;        ///< the device's option name ("mode", "resolution", ...)
    QString title;
    QString description;
    Kind kind = Kind::Int;
    QVariant value;      ///< bool, int, double or text
    QVariantList choices;  ///< a list constraint (numbers or texts); empty for a range or none
    double minimum = 0, maximum = 0, step = 0; ///< a range constraint (maximum > minimum)
    QString unit;        ///< "dpi", "mm", "%", ...
    bool settable = true;
};

class ScannerAdapter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ScannerAdapter() override = default;

    /** 1: starts the acquisition layer; true when it is ready. */
    virtual bool Open() = 0;
    /** 14: the number of sources (scanners). */
    virtual int SourceCount() = 0;
    /** 4: the display name of a source, from 0. */
    virtual QString SourceName(int index) = 0;
    /** 15: the source of the next acquisition (read and write). */
    virtual int Source() = 0;
    virtual void SetSource(int index) = 0;
    /** 12: show the device dialog during acquisition. */
    virtual void SetShowUI(bool show) = 0;
    /** 16, 41, 11, 13, 36, 53: values the form hands over whose meaning is the layer's own. */
    virtual void SetValue(int member, const QVariant& value) = 0;
    /** 62: a value the form reads (0 asks the form to call member 2). */
    virtual QVariant Value(int member) = 0;
    /** 22, 2: calls whose meaning is the layer's own. */
    virtual void Call(int member) = 0;
    /** 38: 0 black and white, 1 grey, 2 colour. */
    virtual void SetPixelType(int type) = 0;
    /** 34: dots per inch. */
    virtual void SetResolution(int dpi) = 0;
    /** 54: saving into an existing TIFF file adds a page. */
    virtual void SetMultiPage(bool on) = 0;
    /** 21: JPEG quality in percent. */
    virtual void SetJpegQuality(int quality) = 0;
    /** 64: the source scans both sides of a sheet. */
    virtual bool DuplexAvailable() = 0;
    /** 65: scan both sides. */
    virtual void SetDuplex(bool on) = 0;
    /** 5: starts an acquisition; the outcome comes through Acquired. */
    virtual void Acquire() = 0;
    /** 17: images acquired; the newest is count - 1. */
    virtual int ImageCount() = 0;
    /** 6: an image, for the preview. */
    virtual QImage Image(int index) = 0;
    /** 20: writes an image in the format its file's extension names (bmp, jpg, tif). */
    virtual bool SaveImage(int index, const QString& path) = 0;
    /** 27: the next page is to be acquired at once (a document feeder holds more). */
    virtual bool FeederLoaded() = 0;
    /** 18, 19: the failure of the last acquisition; 0 means nothing to report. */
    virtual int ErrorCode() = 0;
    virtual QString ErrorText() = 0;

    /** The settings of the selected source, for the options dialog; empty when it cannot be opened. */
    virtual QList<ScannerOption> Options() { return {}; }
    /** Changes one setting; false with *error when the device refuses. */
    virtual bool SetOption(const QString& name, const QVariant& value, QString* error = nullptr)
    {
        Q_UNUSED(name);
        Q_UNUSED(value);
        if (error)
            *error = QStringLiteral("Opção desconhecida.");
        return false;
    }

    /** Shown before each acquisition while SetShowUI is on: the device dialog; false = cancelled. */
    std::function<bool(ScannerAdapter&)> optionsDialog;

Q_SIGNALS:
    void Acquired(int status);
};

using ScannerFactory = std::function<std::unique_ptr<ScannerAdapter>()>;
/** The adapter the scanning form creates: the SANE one unless a factory is installed (tests). */
std::unique_ptr<ScannerAdapter> CreateScanner();
/** Installs a factory; an empty one restores the SANE adapter. */
void SetScannerFactory(ScannerFactory factory);

/** Writes an image file in the format of its extension: "bmp" and "jpg" through Qt (quality 1-100 for
 *  JPEG), "tif" through libtiff; with append, a TIFF file that exists gets the image as a further page.
 *  False with *error when it cannot. */
bool WriteImageFile(const QImage& image, const QString& path, bool append, int jpegQuality, QString* error = nullptr);
/** The number of pages of a TIFF file (0 when it is no TIFF file). */
int TiffPageCount(const QString& path);

} // namespace qv::archive
