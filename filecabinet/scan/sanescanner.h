#pragma once
/** @file The SANE adapter. Sources are the local devices sane_get_devices lists (no network probing:
 *  local_only); the pixel type sets "mode" (Lineart, Gray, Color as the device offers them; Gray at
 *  "depth" 1 where there is no Lineart); "resolution" takes the rounded value; duplex is a "source" value
 *  naming it; a feeder source ("ADF", "Feeder", "Duplex") acquires the next page at once.
 *
 *  Reading never blocks the window: where the device offers a select descriptor in non-blocking mode the
 *  data is read when it arrives, otherwise in short slices from the event loop. The device dialog that
 *  SANE lacks is the optionsDialog hook, built by the caller from Options(). */
#include "scanneradapter.h"
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QVector>

class QSocketNotifier;
class QTimer;

namespace qv::archive {

class SaneScanner : public ScannerAdapter {
    Q_OBJECT
public:
    explicit SaneScanner(QObject* parent = nullptr);
    ~SaneScanner() override;

    bool Open() override;
    int SourceCount() override;
    QString SourceName(int index) override;
    int Source() override;
    void SetSource(int index) override;
    void SetShowUI(bool show) override;
    void SetValue(int member, const QVariant& value) override;
    QVariant Value(int member) override;
    void Call(int member) override;
    void SetPixelType(int type) override;
    void SetResolution(int dpi) override;
    void SetMultiPage(bool on) override;
    void SetJpegQuality(int quality) override;
    bool DuplexAvailable() override;
    void SetDuplex(bool on) override;
    void Acquire() override;
    int ImageCount() override;
    QImage Image(int index) override;
    bool SaveImage(int index, const QString& path) override;
    bool FeederLoaded() override;
    int ErrorCode() override;
    QString ErrorText() override;
    QList<ScannerOption> Options() override;
    bool SetOption(const QString& name, const QVariant& value, QString* error = nullptr) override;

    /** The device name of a source ("test:0"), for the record. */
    QString DeviceName(int index) const;
    /** True while an acquisition runs. */
    bool Busy() const { return m_busy; }
    /** How the last acquisition read its data: "select" or "slices". */
    QString ReadMode() const { return m_readMode; }

private:
    struct Frame;
    bool ensureOpen();
    void closeDevice();
    int optionIndex(const QString& name) const;
    QStringList stringChoices(int option) const;
    QString stringValue(int option) const;
    bool setString(const QString& name, const QString& value);
    bool setNumber(const QString& name, double value);
    void applySettings();
    bool startFrame();
    void readSome();
    void frameDone();
    void finish(int status, const QString& text, bool report);
    QImage buildImage() const;
    bool feederSource() const;

    void* m_handle = nullptr;
    bool m_inited = false;
    QVector<QByteArray> m_devices;
    QStringList m_names;
    int m_source = 0;
    int m_openIndex = -1;
    bool m_showUI = false;
    int m_pixelType = 1;
    int m_resolution = 150;
    bool m_multiPage = false;
    int m_quality = 90;
    bool m_duplex = false;
    QList<QImage> m_images;
    int m_error = 0;
    QString m_errorText;
    bool m_lastWasImage = false;
    bool m_busy = false;
    QString m_readMode;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_slices = nullptr;
    QList<Frame>* m_frames = nullptr;
};

} // namespace qv::archive
