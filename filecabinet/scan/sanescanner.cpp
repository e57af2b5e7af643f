/*
 * Drives a scan through the SANE C API and turns the raw frames into QImages. Acquire opens the
 * selected source, applies the stored settings and calls startFrame, which hooks readSome to a
 * socket notifier or a zero-interval timer. readSome collects bytes until the end of the frame,
 * then frameDone either starts the next frame or has buildImage assemble the picture. Every path
 * that ends an acquisition goes through finish, which clears the busy state and emits Acquired
 * later. Open must come first, because it initialises SANE and fills the device list that the
 * source index refers to.
 */
#include "sanescanner.h"

#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <sane/sane.h>
#include <sane/saneopts.h>

namespace qv::archive {

namespace {

// sane_init and sane_exit once for every adapter of the process.
int g_users = 0;

// Counts one user per successful call, so each true result needs one matching exitSane. A failed
// sane_init puts the count back to 0, and the next caller tries the initialisation again.
bool initSane()
{
    if (g_users++ > 0)
        return true;
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) {
        g_users = 0;
        return false;
    }
    return true;
}

// Two adapters give a count of 2: the first call lowers it to 1 and leaves SANE running, the
// second reaches 0 and shuts it down. An extra call at 0 does nothing.
void exitSane()
{
    if (g_users > 0 && --g_users == 0)
        sane_exit();
}

QString statusText(SANE_Status s)
{
    return QString::fromLocal8Bit(sane_strstatus(s));
}

bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

// Limits for one timer-driven turn of readSome, whichever is reached first. With its 32768-byte
// buffer, 256 KiB is eight full reads.
constexpr qint64 kSliceBytes = 256 * 1024;
constexpr int kSliceMs = 15;

} // namespace

// One pass of the scanner: the parameters SANE reported after sane_start and the bytes read so
// far. A grey or RGB page is one frame, a three-pass colour page is three.
struct SaneScanner::Frame {
    SANE_Parameters p{};
    QByteArray data;
};

SaneScanner::SaneScanner(QObject* parent) : ScannerAdapter(parent) {}

// The order matters: a running scan is cancelled and the notifier removed while the device's
// descriptor still exists, then the handle is closed, and sane_exit may come last. The destructor
// has to stay in this file, where Frame is a complete type, for the frame list to be deleted.
SaneScanner::~SaneScanner()
{
    if (m_busy && m_handle)
        sane_cancel(static_cast<SANE_Handle>(m_handle));
    delete m_notifier;
    delete m_frames;
    closeDevice();
    if (m_inited)
        exitSane();
}

// A second call returns at once and keeps the first device list. Finding no device still counts as
// success; SourceCount is then 0.
bool SaneScanner::Open()
{
    if (m_inited)
        return true;
    if (!initSane())
        return false;
    m_inited = true;
    // SANE owns this list and may replace it at the next sane_get_devices, so names and labels are
    // copied out.
    const SANE_Device** list = nullptr;
    // Local devices only: nothing is probed on the network.
    if (sane_get_devices(&list, SANE_TRUE) == SANE_STATUS_GOOD && list) {
        for (int i = 0; list[i]; ++i) {
            const SANE_Device* d = list[i];
            // m_devices and m_names grow together and share one index. The device name is kept as
            // raw bytes because sane_open needs exactly what SANE gave; the decoded text is for
            // display.
            m_devices << QByteArray(d->name);
            m_names << QStringLiteral("%1 %2 (%3)")
                           .arg(QString::fromLocal8Bit(d->vendor), QString::fromLocal8Bit(d->model),
                                QString::fromLocal8Bit(d->name));
        }
    }
    return true;
}

int SaneScanner::SourceCount()
{
    return m_devices.size();
}

QString SaneScanner::SourceName(int index)
{
    return m_names.value(index);
}

QString SaneScanner::DeviceName(int index) const
{
    return QString::fromLocal8Bit(m_devices.value(index));
}

int SaneScanner::Source()
{
    return m_source;
}

// Closing the handle here makes the next ensureOpen open the new source. The index is not checked
// until then.
void SaneScanner::SetSource(int index)
{
    if (index == m_source)
        return;
    m_source = index;
    closeDevice();
}

void SaneScanner::SetShowUI(bool show)
{
    m_showUI = show;
}

// Accepts the form's values and drops them; no part of this adapter reads them.
void SaneScanner::SetValue(int, const QVariant&) {}

QVariant SaneScanner::Value(int member)
{
    // 62: pages are not kept once saved (the form then clears them with member 2).
    Q_UNUSED(member);
    return 0;
}

// Member 2 empties the image list, so ImageCount falls to 0 and later pages are numbered from 0
// again. Other members are ignored.
void SaneScanner::Call(int member)
{
    if (member == 2)
        m_images.clear();
}

// Just stored, like the resolution: applySettings sends both to the device at the next Acquire.
void SaneScanner::SetPixelType(int type)
{
    m_pixelType = type;
}

void SaneScanner::SetResolution(int dpi)
{
    m_resolution = dpi;
}

// Together with the JPEG quality this affects SaveImage, not the scan itself.
void SaneScanner::SetMultiPage(bool on)
{
    m_multiPage = on;
}

void SaneScanner::SetJpegQuality(int quality)
{
    m_quality = quality;
}

// Opens the selected source on demand and reuses the handle while the index is unchanged. A
// refused sane_open leaves its status in m_error, whereas an index outside the list returns false
// without setting an error, which Acquire turns into SANE_STATUS_INVAL.
bool SaneScanner::ensureOpen()
{
    if (m_handle && m_openIndex == m_source)
        return true;
    closeDevice();
    if (m_source < 0 || m_source >= m_devices.size())
        return false;
    SANE_Handle h = nullptr;
    const SANE_Status s = sane_open(m_devices.at(m_source).constData(), &h);
    if (s != SANE_STATUS_GOOD) {
        m_error = int(s);
        m_errorText = statusText(s);
        return false;
    }
    m_handle = h;
    m_openIndex = m_source;
    return true;
}

void SaneScanner::closeDevice()
{
    if (m_handle)
        sane_close(static_cast<SANE_Handle>(m_handle));
    m_handle = nullptr;
    m_openIndex = -1;
}

// Finds an active option by name, or returns -1. The search starts at 1 because SANE reserves
// option 0 for the number of options, and it ends at the first null descriptor. Look the index up
// again after a change of setting, since that can make options active or inactive.
int SaneScanner::optionIndex(const QString& name) const
{
    auto* h = static_cast<SANE_Handle>(m_handle);
    if (!h)
        return -1;
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d)
            return -1;
        if (d->name && name == QLatin1String(d->name) && SANE_OPTION_IS_ACTIVE(d->cap))
            return i;
    }
}

// Returns the texts the device allows for an option. The list is empty when the option has another
// type or no string list, so callers can loop over it without a check.
QStringList SaneScanner::stringChoices(int option) const
{
    QStringList out;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(static_cast<SANE_Handle>(m_handle), option);
    if (d && d->type == SANE_TYPE_STRING && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
            out << QString::fromLocal8Bit(*s);
    return out;
}

QString SaneScanner::stringValue(int option) const
{
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(static_cast<SANE_Handle>(m_handle), option);
    if (!d || d->type != SANE_TYPE_STRING)
        return QString();
    // d->size is the space the device may fill; the extra zero byte ends the text even if all of
    // it is used.
    QByteArray buffer(d->size + 1, '\0');
    if (sane_control_option(static_cast<SANE_Handle>(m_handle), option, SANE_ACTION_GET_VALUE, buffer.data(), nullptr)
        != SANE_STATUS_GOOD)
        return QString();
    return QString::fromLocal8Bit(buffer.constData());
}

bool SaneScanner::setString(const QString& name, const QString& value)
{
    const int i = optionIndex(name);
    if (i < 0)
        return false;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(static_cast<SANE_Handle>(m_handle), i);
    if (!SANE_OPTION_IS_SETTABLE(d->cap) || d->type != SANE_TYPE_STRING)
        return false;
    QByteArray buffer = value.toLocal8Bit();
    // The device may write the value it really took back into this buffer, so it must span the
    // option's full size even for a short text.
    buffer.resize(qMax<qsizetype>(d->size, buffer.size() + 1));
    return sane_control_option(static_cast<SANE_Handle>(m_handle), i, SANE_ACTION_SET_VALUE, buffer.data(), nullptr)
        == SANE_STATUS_GOOD;
}

// Sets a single integer or fixed-point option after fitting the value to the device's constraint.
// Returns false for options that are absent, read-only, of another type or hold several words.
bool SaneScanner::setNumber(const QString& name, double value)
{
    const int i = optionIndex(name);
    if (i < 0)
        return false;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(static_cast<SANE_Handle>(m_handle), i);
    if (!SANE_OPTION_IS_SETTABLE(d->cap) || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)
        || d->size != sizeof(SANE_Word))
        return false;
    const bool fixed = d->type == SANE_TYPE_FIXED;
    // SANE keeps fixed-point numbers as 16.16 words, so 1.5 is stored as 98304. Comparisons below
    // are made on plain doubles and converted back at the end.
    const auto word = [fixed](double v) { return fixed ? SANE_FIX(v) : SANE_Word(std::lround(v)); };
    const auto unword = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
    if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
        value = qBound(unword(d->constraint.range->min), value, unword(d->constraint.range->max));
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        // The nearest value the device offers.
        const SANE_Word* list = d->constraint.word_list;
        // A negative distance means no candidate yet. The first word of the list is its length,
        // hence the start at 1. For 200 and a list of 150 and 300 the distances are 50 and 100, so
        // 150 is taken; on a tie, as with 225, the earlier entry stays.
        double best = value, distance = -1;
        for (SANE_Word k = 1; k <= list[0]; ++k) {
            const double v = unword(list[k]);
            if (distance < 0 || std::fabs(v - value) < distance) {
                best = v;
                distance = std::fabs(v - value);
            }
        }
        value = best;
    }
    SANE_Word w = word(value);
    return sane_control_option(static_cast<SANE_Handle>(m_handle), i, SANE_ACTION_SET_VALUE, &w, nullptr)
        == SANE_STATUS_GOOD;
}

// Mode is set before depth and resolution because a change of mode can alter which other options
// are active; the setters look each option up afresh. Results are not checked: a device without
// one of these options scans with what it has.
void SaneScanner::applySettings()
{
    const QStringList modes = stringChoices(optionIndex(QStringLiteral(SANE_NAME_SCAN_MODE)));
    // Tries the names in the order given and returns the device's own spelling, which is what it
    // expects back. Empty when none matches.
    const auto pick = [&](std::initializer_list<const char*> names) -> QString {
        for (const char* n : names)
            for (const QString& m : modes)
                if (m.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                    return m;
        return QString();
    };
    const QString gray = pick({"Gray", "Grey", "Grayscale"});
    if (m_pixelType == 2) {
        const QString colour = pick({"Color", "Colour"});
        if (!colour.isEmpty())
            setString(QStringLiteral(SANE_NAME_SCAN_MODE), colour);
        setNumber(QStringLiteral(SANE_NAME_BIT_DEPTH), 8);
    } else if (m_pixelType == 0) {
        const QString lineart = pick({"Lineart", "Binary", "Black & White"});
        if (!lineart.isEmpty()) {
            setString(QStringLiteral(SANE_NAME_SCAN_MODE), lineart);
        } else {
            if (!gray.isEmpty())
                setString(QStringLiteral(SANE_NAME_SCAN_MODE), gray);
            setNumber(QStringLiteral(SANE_NAME_BIT_DEPTH), 1);
        }
    } else {
        if (!gray.isEmpty())
            setString(QStringLiteral(SANE_NAME_SCAN_MODE), gray);
        setNumber(QStringLiteral(SANE_NAME_BIT_DEPTH), 8);
    }
    setNumber(QStringLiteral(SANE_NAME_SCAN_RESOLUTION), m_resolution);
}

bool SaneScanner::DuplexAvailable()
{
    if (!ensureOpen())
        return false;
    for (const QString& s : stringChoices(optionIndex(QStringLiteral(SANE_NAME_SCAN_SOURCE))))
        if (s.contains(QLatin1String("duplex"), Qt::CaseInsensitive))
            return true;
    return false;
}

// Changes the source only when its duplex state differs from the wish, so an "ADF" source stays
// put when duplex is turned off. Otherwise the first fitting entry wins: from "ADF Duplex" in a
// list of "Flatbed", "ADF", "ADF Duplex", turning it off selects "Flatbed".
void SaneScanner::SetDuplex(bool on)
{
    m_duplex = on;
    if (!ensureOpen())
        return;
    const int option = optionIndex(QStringLiteral(SANE_NAME_SCAN_SOURCE));
    const QStringList sources = stringChoices(option);
    const QString current = stringValue(option);
    const bool isDuplex = current.contains(QLatin1String("duplex"), Qt::CaseInsensitive);
    if (on == isDuplex)
        return;
    for (const QString& s : sources)
        if (s.contains(QLatin1String("duplex"), Qt::CaseInsensitive) == on) {
            setString(QStringLiteral(SANE_NAME_SCAN_SOURCE), s);
            return;
        }
}

bool SaneScanner::feederSource() const
{
    if (!m_handle)
        return false;
    const QString source = stringValue(optionIndex(QStringLiteral(SANE_NAME_SCAN_SOURCE)));
    return containsAny(source, {"ADF", "Feeder", "Duplex", "Automatic"});
}

// SANE is not asked about paper here. A page that has just succeeded from a feeder source is taken
// as a reason to try again, and Acquire handles the feeder turning out empty.
bool SaneScanner::FeederLoaded()
{
    return m_lastWasImage && feederSource();
}

// A call during a running scan is ignored and brings no Acquired of its own. Otherwise the result
// comes through finish, even when the device cannot be opened.
void SaneScanner::Acquire()
{
    if (m_busy)
        return;
    m_error = 0;
    m_errorText.clear();
    // Must be worked out before the flag is reset on the next line, as it tells a follow-up page
    // from a first one.
    const bool chained = m_lastWasImage && feederSource();
    m_lastWasImage = false;
    if (!ensureOpen()) {
        const int code = m_error ? m_error : int(SANE_STATUS_INVAL);
        finish(code, m_errorText.isEmpty() ? statusText(SANE_STATUS_INVAL) : m_errorText, true);
        return;
    }
    applySettings();
    // The dialog runs after applySettings, so what the user changes there overrides the form's
    // mode and resolution for this scan.
    if (m_showUI && optionsDialog && !optionsDialog(*this)) {
        finish(int(SANE_STATUS_CANCELLED), QString(), false); // cancelled in the dialog: nothing to report
        return;
    }
    delete m_frames;
    m_frames = new QList<Frame>;
    m_busy = true;
    if (!startFrame()) {
        // A feeder that ran out after a page ends the document without a failure to report.
        const bool report = !(chained && m_error == int(SANE_STATUS_NO_DOCS));
        finish(m_error, m_errorText, report);
    }
}

// Starts one frame and arranges for its data to be read. On failure the scan is cancelled and the
// error left in m_error; the caller must then call finish.
bool SaneScanner::startFrame()
{
    auto* h = static_cast<SANE_Handle>(m_handle);
    SANE_Status s = sane_start(h);
    Frame f;
    if (s == SANE_STATUS_GOOD)
        s = sane_get_parameters(h, &f.p);
    if (s != SANE_STATUS_GOOD) {
        sane_cancel(h);
        m_error = int(s);
        m_errorText = statusText(s);
        return false;
    }
    m_frames->append(f);
    SANE_Int fd = -1;
    // SANE accepts an I/O mode only after sane_start, so this is repeated for each frame. If any
    // of the three conditions fails, the device goes back to blocking reads in timer slices.
    if (sane_set_io_mode(h, SANE_TRUE) == SANE_STATUS_GOOD && sane_get_select_fd(h, &fd) == SANE_STATUS_GOOD && fd >= 0) {
        m_readMode = QStringLiteral("select");
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SaneScanner::readSome);
    } else {
        sane_set_io_mode(h, SANE_FALSE);
        m_readMode = QStringLiteral("slices");
        if (!m_slices) {
            m_slices = new QTimer(this);
            m_slices->setInterval(0);
            connect(m_slices, &QTimer::timeout, this, &SaneScanner::readSome);
        }
        m_slices->start();
    }
    return true;
}

// Runs from the notifier or the timer and appends to the last frame until the data ends, fails,
// pauses or, with the timer, uses up its slice.
void SaneScanner::readSome()
{
    if (!m_busy || !m_frames || m_frames->isEmpty())
        return;
    auto* h = static_cast<SANE_Handle>(m_handle);
    Frame& f = m_frames->last();
    QElapsedTimer clock;
    clock.start();
    SANE_Byte buffer[32768];
    qint64 read = 0;
    for (;;) {
        SANE_Int len = 0;
        const SANE_Status s = sane_read(h, buffer, sizeof buffer, &len);
        if (s == SANE_STATUS_EOF) {
            // Return straight away: frameDone may append a frame to the list, after which the
            // reference f is no longer valid.
            frameDone();
            return;
        }
        if (s != SANE_STATUS_GOOD) {
            sane_cancel(h);
            finish(int(s), statusText(s), s != SANE_STATUS_CANCELLED);
            return;
        }
        if (len == 0)
            return; // nothing more for now (non-blocking)
        f.data.append(reinterpret_cast<const char*>(buffer), len);
        read += len;
        // Slices give the window its turn.
        if (m_slices && m_slices->isActive() && (read >= kSliceBytes || clock.elapsed() >= kSliceMs))
            return;
    }
}

void SaneScanner::frameDone()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_slices)
        m_slices->stop();
    // Further passes of the same page start without sane_cancel, which would end the whole
    // acquisition. It is called once the last frame is in.
    if (!m_frames->last().p.last_frame) {
        if (!startFrame())
            finish(m_error, m_errorText, true);
        return;
    }
    const QImage image = buildImage();
    sane_cancel(static_cast<SANE_Handle>(m_handle));
    if (image.isNull()) {
        finish(int(SANE_STATUS_UNSUPPORTED), QStringLiteral("Formato de imagem não suportado."), true);
        return;
    }
    m_images.append(image);
    m_lastWasImage = true;
    finish(0, QString(), false);
}

// With report false the error is cleared but Acquired still carries the status: a cancelled dialog
// emits 2 while ErrorCode gives 0. m_busy is reset before the signal, so a handler can call
// Acquire again for the next page.
void SaneScanner::finish(int status, const QString& text, bool report)
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_slices)
        m_slices->stop();
    m_busy = false;
    m_error = report ? status : 0;
    m_errorText = report ? text : QString();
    // The outcome always arrives from the event loop, as an acquisition event does.
    const int event = status == 0 ? 0 : (status > 0 ? status : 1);
    // Passing this as context drops the pending call if the adapter is destroyed first.
    QTimer::singleShot(0, this, [this, event] { Q_EMIT Acquired(event); });
}

// Builds one image from the collected frames, taking width and line length from the first. A null
// image means an unsupported or empty layout, which frameDone reports.
QImage SaneScanner::buildImage() const
{
    if (m_frames->isEmpty())
        return QImage();
    const SANE_Parameters& p = m_frames->first().p;
    const int width = p.pixels_per_line;
    const int bpl = p.bytes_per_line;
    if (width <= 0 || bpl <= 0)
        return QImage();
    // SANE gives -1 lines when the height is not known in advance; it then follows from the data,
    // so 25000 bytes at 100 per line make 250 lines.
    const auto lineCount = [&](const Frame& f) { return f.p.lines > 0 ? f.p.lines : int(f.data.size() / bpl); };
    const int height = lineCount(m_frames->first());
    if (height <= 0)
        return QImage();
    // Reduces 16-bit samples to their high byte, so 0xABCD becomes 0xAB; 8-bit samples pass
    // unchanged.
    const auto sample = [](const uchar* line, int depth, int index) -> int {
        if (depth == 16)
            return qFromUnaligned<quint16>(line + 2 * index) >> 8; // samples in the machine's byte order
        return line[index];
    };
    // Dots per inch to dots per metre: 300 / 0.0254 is 11811 after truncation.
    const double dpm = m_resolution / 0.0254;
    QImage img;
    if (p.format == SANE_FRAME_GRAY && p.depth == 1) {
        img = QImage(width, height, QImage::Format_Mono);
        img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)}); // a set bit is black
        const QByteArray& d = m_frames->first().data;
        // The line lengths can differ because QImage pads to four bytes: 100 pixels may take 13
        // bytes from SANE and 16 here. The smaller is copied, and the loop stops before an
        // incomplete last line.
        for (int y = 0; y < height && (y + 1) * bpl <= d.size(); ++y)
            memcpy(img.scanLine(y), d.constData() + y * bpl, size_t(qMin(bpl, int(img.bytesPerLine()))));
    } else if (p.format == SANE_FRAME_GRAY && (p.depth == 8 || p.depth == 16)) {
        img = QImage(width, height, QImage::Format_Grayscale8);
        const QByteArray& d = m_frames->first().data;
        for (int y = 0; y < height && (y + 1) * bpl <= d.size(); ++y) {
            const auto* src = reinterpret_cast<const uchar*>(d.constData() + y * bpl);
            uchar* dst = img.scanLine(y);
            for (int x = 0; x < width; ++x)
                dst[x] = uchar(sample(src, p.depth, x));
        }
    } else if (p.format == SANE_FRAME_RGB && (p.depth == 8 || p.depth == 16)) {
        img = QImage(width, height, QImage::Format_RGB888);
        const QByteArray& d = m_frames->first().data;
        for (int y = 0; y < height && (y + 1) * bpl <= d.size(); ++y) {
            const auto* src = reinterpret_cast<const uchar*>(d.constData() + y * bpl);
            uchar* dst = img.scanLine(y);
            for (int x = 0; x < width * 3; ++x)
                dst[x] = uchar(sample(src, p.depth, x));
        }
    } else if (m_frames->size() == 3 && (p.depth == 8 || p.depth == 16)) {
        // Three passes: one band each.
        img = QImage(width, height, QImage::Format_RGB888);
        img.fill(Qt::black);
        for (const Frame& f : *m_frames) {
            // The band comes from the frame's format, so the passes may arrive in any order.
            const int band = f.p.format == SANE_FRAME_RED ? 0 : f.p.format == SANE_FRAME_GREEN ? 1 : 2;
            for (int y = 0; y < height && (y + 1) * bpl <= f.data.size(); ++y) {
                const auto* src = reinterpret_cast<const uchar*>(f.data.constData() + y * bpl);
                uchar* dst = img.scanLine(y);
                for (int x = 0; x < width; ++x)
                    dst[3 * x + band] = uchar(sample(src, f.p.depth, x));
            }
        }
    } else {
        return QImage();
    }
    img.setDotsPerMeterX(int(dpm));
    img.setDotsPerMeterY(int(dpm));
    return img;
}

int SaneScanner::ImageCount()
{
    return m_images.size();
}

QImage SaneScanner::Image(int index)
{
    return m_images.value(index);
}

// A failed save overwrites the acquisition's error with SANE_STATUS_IO_ERROR and the writer's
// text. No Acquired follows, so the caller must check the result.
bool SaneScanner::SaveImage(int index, const QString& path)
{
    QString error;
    if (WriteImageFile(m_images.value(index), path, m_multiPage, m_quality, &error))
        return true;
    m_error = int(SANE_STATUS_IO_ERROR);
    m_errorText = error;
    return false;
}

int SaneScanner::ErrorCode()
{
    return m_error;
}

QString SaneScanner::ErrorText()
{
    return m_errorText;
}

// Reads the active options in device order, with groups kept as headings. The list is a snapshot:
// changing one option may alter others, so it should be fetched again afterwards.
QList<ScannerOption> SaneScanner::Options()
{
    QList<ScannerOption> out;
    if (!ensureOpen())
        return out;
    auto* h = static_cast<SANE_Handle>(m_handle);
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d)
            break;
        if (!SANE_OPTION_IS_ACTIVE(d->cap) || (d->type != SANE_TYPE_GROUP && !d->name))
            continue;
        ScannerOption o;
        o.name = QString::fromLocal8Bit(d->name ? d->name : "");
        o.title = QString::fromLocal8Bit(d->title ? d->title : "");
        o.description = QString::fromLocal8Bit(d->desc ? d->desc : "");
        o.settable = SANE_OPTION_IS_SETTABLE(d->cap);
        // Indexed by SANE_Unit, whose values run from 0 for no unit to 6 for microseconds.
        static const char* units[] = {"", "px", "bit", "mm", "dpi", "%", "µs"};
        o.unit = QString::fromUtf8(d->unit >= 0 && d->unit <= 6 ? units[d->unit] : "");
        const bool fixed = d->type == SANE_TYPE_FIXED;
        switch (d->type) {
        case SANE_TYPE_GROUP:
            o.kind = ScannerOption::Kind::Group;
            out << o;
            continue;
        case SANE_TYPE_BUTTON:
            continue; // actions, not settings
        case SANE_TYPE_BOOL: {
            SANE_Bool b = SANE_FALSE;
            sane_control_option(h, i, SANE_ACTION_GET_VALUE, &b, nullptr);
            o.kind = ScannerOption::Kind::Bool;
            o.value = bool(b);
            break;
        }
        case SANE_TYPE_INT:
        case SANE_TYPE_FIXED: {
            if (d->size != sizeof(SANE_Word))
                continue; // vectors are left to the device's defaults
            SANE_Word w = 0;
            sane_control_option(h, i, SANE_ACTION_GET_VALUE, &w, nullptr);
            o.kind = fixed ? ScannerOption::Kind::Fixed : ScannerOption::Kind::Int;
            o.value = fixed ? QVariant(SANE_UNFIX(w)) : QVariant(int(w));
            if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
                const SANE_Range* r = d->constraint.range;
                o.minimum = fixed ? SANE_UNFIX(r->min) : r->min;
                o.maximum = fixed ? SANE_UNFIX(r->max) : r->max;
                o.step = fixed ? SANE_UNFIX(r->quant) : r->quant;
            } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
                // As in setNumber, entry 0 is the count and the values start at 1.
                for (SANE_Word k = 1; k <= d->constraint.word_list[0]; ++k)
                    o.choices << (fixed ? QVariant(SANE_UNFIX(d->constraint.word_list[k])) : QVariant(int(d->constraint.word_list[k])));
            }
            break;
        }
        case SANE_TYPE_STRING:
            o.kind = ScannerOption::Kind::String;
            o.value = stringValue(i);
            for (const QString& s : stringChoices(i))
                o.choices << s;
            break;
        }
        out << o;
    }
    return out;
}

// Switches are written here; texts and numbers go through setString and setNumber, so a number may
// be fitted to the constraint and still count as accepted. Buttons and groups fall to setNumber,
// which refuses their type.
bool SaneScanner::SetOption(const QString& name, const QVariant& value, QString* error)
{
    if (!ensureOpen()) {
        if (error)
            *error = m_errorText;
        return false;
    }
    const int i = optionIndex(name);
    const SANE_Option_Descriptor* d = i < 0 ? nullptr : sane_get_option_descriptor(static_cast<SANE_Handle>(m_handle), i);
    bool ok = false;
    if (d && d->type == SANE_TYPE_BOOL && SANE_OPTION_IS_SETTABLE(d->cap)) {
        SANE_Bool b = value.toBool() ? SANE_TRUE : SANE_FALSE;
        ok = sane_control_option(static_cast<SANE_Handle>(m_handle), i, SANE_ACTION_SET_VALUE, &b, nullptr) == SANE_STATUS_GOOD;
    } else if (d && d->type == SANE_TYPE_STRING) {
        ok = setString(name, value.toString());
    } else if (d) {
        ok = setNumber(name, value.toDouble());
    }
    if (!ok && error)
        *error = QStringLiteral("O scanner recusou o valor de \"%1\".").arg(d && d->title ? QString::fromLocal8Bit(d->title) : name);
    return ok;
}

} // namespace qv::archive
