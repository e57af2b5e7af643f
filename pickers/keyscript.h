#pragma once
/** @file "&Gravar e Sair" as data: the steps each build runs, and the key-string notation.
 *  Notation: "%" holds Alt and "^" Ctrl (and "+" Shift) for the key that follows; a name in braces is
 *  that key ({TAB}, {DOWN}, {ENTER}, {LEFT}, {F4} ...); one character in braces, or a plain character,
 *  is that character's key. */
#include <QList>
#include <QString>
#include <optional>

namespace pickers {

struct KeyStep {
    enum Action {
        Send,          ///< send keys
        PutFilename,   ///< clear the clipboard and put the document's path on it
        ClearClipboard,
        Unload,        ///< unload the picker's window
    };
    Action action = Send;
    QString keys;
    bool messages = false; ///< one pass of the message loop afterwards
    double pause = 0;      ///< seconds of Wait afterwards
};

using KeyScript = QList<KeyStep>;

/** The e-mail picker's full save sequence (save as over the document's path, confirm, close). */
KeyScript CampaignScript();
/** The letter picker's sequence: back to the editor and close it. */
KeyScript PeopleScript();
/** The seconds of pauses in a script. */
double PauseTotal(const KeyScript& script);

/** One key with the modifiers held for it. key is a name ("TAB", "F4") or one character ("f"). */
struct KeyChord {
    bool alt = false, ctrl = false, shift = false;
    QString key;
    bool operator==(const KeyChord& o) const = default;
};

/** The chords of a key string; nullopt for a malformed string (an unclosed brace, a modifier at the end,
 *  an unknown name). */
std::optional<QList<KeyChord>> ParseKeys(const QString& keys);

/** "%{TAB}" is the window manager's key for going back to the window active before the picker: it is
 *  carried out by activating that window, not by sending keys. */
bool IsSwitchBack(const QString& keys);

} // namespace pickers
