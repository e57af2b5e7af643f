/*
 * Stands in for scanner hardware: tests set the public fields, and the overrides log each use and
 * answer from them. Acquire queues a zero-delay timer, whose callback adds a page to the shared
 * image list on success and then emits Acquired. Image and SaveImage read that list, which grows
 * across acquisitions until Call(2) empties it.
 */
#pragma once
// A recording scanner for the scanning form's tests: every member the form uses is written down by its
// number ("1", "16=20", "15?" for a read, "4(0)" for a read with an argument), and each acquisition
// delivers the outcome queued for it (0: a grey page).
#include "scanneradapter.h"
#include <QTimer>

class FakeScanner : public qv::archive::ScannerAdapter {
    Q_OBJECT
public:
    QStringList calls;
    bool ready = true;
    QStringList sources{QStringLiteral("Scanner A"), QStringLiteral("Scanner B")};
    int source = 1;
    bool duplex = false;
    bool feeder = false;
    // Taken from the front: with {0, 3}, the first acquisition gives a page, the second reports 3,
    // and later ones give pages again.
    QList<int> outcomes;      ///< per Acquire; empty = a page
    int errorCode = 0;        ///< what 18 reads after a failure
    QString errorText;
    QList<QImage> images;
    bool multiPage = false;
    int quality = 90;

    bool Open() override { calls << "1"; return ready; }
    int SourceCount() override { calls << "14"; return ready ? int(sources.size()) : 0; }
    QString SourceName(int i) override { calls << QStringLiteral("4(%1)").arg(i); return sources.value(i); }
    int Source() override { calls << "15?"; return source; }
    void SetSource(int i) override { calls << QStringLiteral("15=%1").arg(i); source = i; }
    void SetShowUI(bool b) override { calls << QStringLiteral("12=%1").arg(b ? "true" : "false"); }
    void SetValue(int m, const QVariant& v) override { calls << QStringLiteral("%1=%2").arg(m).arg(v.toString()); }
    // Answers 0 whatever SetValue was given, since that only logs.
    QVariant Value(int m) override { calls << QStringLiteral("%1?").arg(m); return 0; }
    void Call(int m) override
    {
        calls << QString::number(m);
        if (m == 2)
            images.clear();
    }
    void SetPixelType(int t) override { calls << QStringLiteral("38=%1").arg(t); }
    void SetResolution(int d) override { calls << QStringLiteral("34=%1").arg(d); }
    // Logged as 1 or 0, unlike the true or false of 12 and 65, so expected strings must differ
    // too.
    void SetMultiPage(bool b) override { calls << QStringLiteral("54=%1").arg(b ? 1 : 0); multiPage = b; }
    void SetJpegQuality(int q) override { calls << QStringLiteral("21=%1").arg(q); quality = q; }
    bool DuplexAvailable() override { calls << "64?"; return duplex; }
    // Leaves the duplex field alone, which holds availability and not the setting.
    void SetDuplex(bool b) override { calls << QStringLiteral("65=%1").arg(b ? "true" : "false"); }
    void Acquire() override
    {
        calls << "5";
        // Acquire returns before the signal, so a caller can start waiting afterwards. The outcome
        // is taken when the timer fires.
        QTimer::singleShot(0, this, [this] {
            const int o = outcomes.isEmpty() ? 0 : outcomes.takeFirst();
            if (o == 0) {
                QImage page(40, 60, QImage::Format_Grayscale8);
                page.fill(200);
                // Added before the signal, so a slot already finds the page.
                images << page;
            }
            Q_EMIT Acquired(o);
        });
    }
    int ImageCount() override { calls << "17?"; return int(images.size()); }
    QImage Image(int i) override { calls << QStringLiteral("6(%1)").arg(i); return images.value(i); }
    bool SaveImage(int i, const QString& path) override
    {
        calls << QStringLiteral("20(%1)").arg(i);
        return qv::archive::WriteImageFile(images.value(i), path, multiPage, quality);
    }
    bool FeederLoaded() override { calls << "27?"; return feeder; }
    int ErrorCode() override { calls << "18?"; return errorCode; }
    QString ErrorText() override { calls << "19?"; return errorText; }
};
