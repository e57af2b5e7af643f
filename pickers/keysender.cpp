/*
 * Picks the key sender for the running platform and defines the two senders that press no keys.
 * MakeKeySender falls back to NoKeySender, so callers get an object and ask Available().
 */
#include "keysender.h"
#include <QClipboard>
#include <QGuiApplication>

namespace pickers {

std::unique_ptr<KeySender> MakeX11KeySender();

namespace {

class NoKeySender : public KeySender {
public:
    bool Available() override { return false; }
    void NoteActiveWindow() override {}
    Result Send(const QString&) override { return Result::Failed; }
};

} // namespace

RecordingKeySender::RecordingKeySender()
{
    m_clock.start();
}

KeySender::Result RecordingKeySender::Send(const QString& keys)
{
    // With loseTargetAfter at 2, two strings are recorded and the third returns TargetLost.
    if (loseTargetAfter >= 0 && sent.size() >= loseTargetAfter)
        return Result::TargetLost;
    const QClipboard* cb = QGuiApplication::clipboard();
    sent.append({keys, cb ? cb->text() : QString(), m_clock.elapsed()});
    return Result::Sent;
}

std::unique_ptr<KeySender> MakeKeySender()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (auto x11 = MakeX11KeySender())
            return x11;
    return std::make_unique<NoKeySender>();
}

} // namespace pickers
