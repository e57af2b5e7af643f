/*
 * Supplies the save sequences as lists of steps and turns a key string into key chords. A script
 * only describes the work: a step names an action and carries its pause and message-loop flag.
 * ParseKeys reads from left to right, gathers modifiers in one pending chord and adds that chord
 * to the result at the next key.
 */
#include "keyscript.h"

namespace pickers {

namespace {

KeyStep send(const QString& keys, bool messages, double pause)
{
    return KeyStep{KeyStep::Send, keys, messages, pause};
}

const QStringList& keyNames()
{
    static const QStringList names = {
        QStringLiteral("TAB"),   QStringLiteral("DOWN"),  QStringLiteral("UP"),   QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"), QStringLiteral("ENTER"), QStringLiteral("ESC"),  QStringLiteral("HOME"),
        QStringLiteral("END"),   QStringLiteral("PGUP"),  QStringLiteral("PGDN"), QStringLiteral("BACKSPACE"),
        QStringLiteral("DEL"),   QStringLiteral("INSERT"),
    };
    return names;
}

bool knownName(const QString& name)
{
    if (keyNames().contains(name))
        return true;
    if (name.size() >= 2 && name.at(0) == u'F') {
        bool ok = false;
        // "F12" gives 12 and is accepted; "F13" fails the range and "FX" fails the conversion.
        const int n = name.mid(1).toInt(&ok);
        return ok && n >= 1 && n <= 12;
    }
    return false;
}

} // namespace

// PutFilename must stay ahead of "^{v}", which pastes the path, and ClearClipboard behind it.
// Unload comes last, so a sequence that stops early leaves the window open.
KeyScript CampaignScript()
{
    return {
        send(QStringLiteral("%{TAB}"), true, 0.3),
        send(QStringLiteral("%{F}"), true, 0.1),
        send(QStringLiteral("{DOWN}"), true, 0.1),
        send(QStringLiteral("{DOWN}"), true, 0.1),
        send(QStringLiteral("{DOWN}"), true, 0.1),
        send(QStringLiteral("{DOWN}"), true, 0.2),
        send(QStringLiteral("{ENTER}"), true, 0),
        KeyStep{KeyStep::PutFilename, QString(), false, 0.1},
        send(QStringLiteral("^{v}"), false, 0),
        KeyStep{KeyStep::ClearClipboard, QString(), true, 0},
        send(QStringLiteral("{ENTER}"), false, 0.2),
        send(QStringLiteral("{LEFT}"), false, 0.1),
        send(QStringLiteral("{ENTER}"), false, 0.5),
        send(QStringLiteral("%{F4}"), false, 0),
        KeyStep{KeyStep::Unload, QString(), false, 0},
    };
}

KeyScript PeopleScript()
{
    return {
        send(QStringLiteral("%{TAB}"), false, 0.5),
        send(QStringLiteral("%{F4}"), false, 0),
        KeyStep{KeyStep::Unload, QString(), false, 0},
    };
}

double PauseTotal(const KeyScript& script)
{
    double total = 0;
    for (const KeyStep& s : script)
        total += s.pause;
    return total;
}

std::optional<QList<KeyChord>> ParseKeys(const QString& keys)
{
    QList<KeyChord> out;
    KeyChord pending;
    for (int i = 0; i < keys.size(); ++i) {
        const QChar c = keys.at(i);
        if (c == u'%') {
            pending.alt = true;
            continue;
        }
        if (c == u'^') {
            pending.ctrl = true;
            continue;
        }
        if (c == u'+') {
            pending.shift = true;
            continue;
        }
        if (c == u'{') {
            // "{}}" names the brace itself; otherwise up to the next "}".
            const int close = keys.indexOf(u'}', i + 2);
            // In "%{F4}" the brace is at 1, the search from 3 finds its end at 4, and inner
            // becomes "F4".
            if (close < 0)
                return std::nullopt;
            const QString inner = keys.mid(i + 1, close - i - 1);
            if (inner.size() == 1)
                pending.key = inner.toLower();
            else if (knownName(inner.toUpper()))
                pending.key = inner.toUpper();
            else
                return std::nullopt;
            // The loop's ++i then steps past the closing brace.
            i = close;
        } else {
            pending.key = QString(c).toLower();
        }
        // Modifiers hold for one key only: "^vx" gives Ctrl+V and then a plain x.
        out << pending;
        pending = KeyChord();
    }
    // A modifier without a key is refused, but an empty string gives an empty list.
    if (pending.alt || pending.ctrl || pending.shift)
        return std::nullopt;
    return out;
}

bool IsSwitchBack(const QString& keys)
{
    return keys.compare(QStringLiteral("%{TAB}"), Qt::CaseInsensitive) == 0;
}

} // namespace pickers
