#pragma once
/** @file Where the picker's keys go. KeySender sends one key string to the editor and returns only once
 *  the editor has had it; X11KeySender does it through XTest, RecordingKeySender keeps what it was given
 *  (tests). The target is the window that was active before the picker: "%{TAB}" activates it, and
 *  every other key string goes only while the focus is in the target's process. */
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <memory>

namespace pickers {

class KeySender {
public:
    enum class Result { Sent, TargetLost, Failed };
    virtual ~KeySender() = default;
    /** False when keys cannot be sent in this graphical environment. */
    virtual bool Available() = 0;
    /** Remembers the window active now as the target, unless it is one of the picker's own. */
    virtual void NoteActiveWindow() = 0;
    /** Sends one key string (wait mode). TargetLost: the target is gone or does not have the focus, and
     *  nothing was sent. */
    virtual Result Send(const QString& keys) = 0;
};

/** Keeps each key string with the clipboard's text and the time it was given. */
class RecordingKeySender : public KeySender {
public:
    struct Sent {
        QString keys;
        QString clipboard;
        qint64 atMs = 0;
    };
    RecordingKeySender();
    bool Available() override { return available; }
    void NoteActiveWindow() override {}
    Result Send(const QString& keys) override;

    bool available = true;
    /** Key strings accepted before the target counts as lost (-1: never lost). */
    int loseTargetAfter = -1;
    QList<Sent> sent;

private:
    QElapsedTimer m_clock;
};

/** The sender of this graphical environment: X11 when the program runs on an X display, else one whose
 *  Available() is false. */
std::unique_ptr<KeySender> MakeKeySender();

} // namespace pickers
