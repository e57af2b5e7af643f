/*
 * Scrambles a text by adding to each character's Windows-1252 code the code of the next character
 * of a repeating key, and restores it by subtracting the same codes. The key is the volume serial
 * as decimal text, cached in g_key and shared by both directions, so a text comes back only under
 * the key that scrambled it. scramble and unscramble do the work and describe what went wrong in a
 * Failure. The public functions around them differ in how they pass that on: a report, a message
 * box, a marker, a message text or a plain false.
 */
#include "modencriptserial.h"
#include "moderrors.h"
#include "prompter.h"
#include "shell.h"
#include "textfile.h"

namespace modEncriptSerial {

namespace {

const QString kModule = QStringLiteral("modEncriptSerial");
const QString kSecurityTitle = QStringLiteral("Sistema de Segurança");

// Process-wide switch: it changes how failures are reported, what DencriptSerial returns on
// failure and whether GetSerialNumber writes the cache.
bool g_earlier = false;
QString g_key; // the key cache: empty until a serial was read
std::function<std::optional<qint32>()> g_source;

/** Each code the output avoids, with the escape code written in its place. */
struct Escape {
    int avoided;
    int escape;
};
// Both directions search this table, so it must stay one to one, and no escape code may also be an
// avoided code. Changing a pair makes texts already scrambled with it unreadable.
constexpr Escape kEscapes[8] = {
    {35, 248}, {36, 249}, {127, 250}, {129, 251}, {141, 252}, {143, 253}, {144, 254}, {157, 255},
};

int escapeFor(int avoided)
{
    for (const Escape& e : kEscapes)
        if (e.avoided == avoided)
            return e.escape;
    // Codes run from 0 to 255, so -1 can mean "not in the table".
    return -1;
}

int avoidedFor(int escape)
{
    for (const Escape& e : kEscapes)
        if (e.escape == escape)
            return e.avoided;
    return -1;
}

struct Failure {
    int number = 0;
    QString description;
    // Separates a problem with the text from a problem with the key; it decides which message the
    // user gets.
    bool refused = false; // a character the scrambler cannot keep
};

void report(const QString& procedure, const Failure& f)
{
    modErrors::RtError err{f.number, f.description};
    if (g_earlier)
        modErrors::ReportDescription(QStringLiteral("EncriptSerial"), QStringLiteral("EncriptSerial"), kModule,
                                     procedure, err, false, false);
    else
        modErrors::ReportNumbered(kSecurityTitle, kSecurityTitle, kModule, procedure, err, true, true);
}

std::optional<qint32> readSerial()
{
    if (g_source)
        return g_source();
    return qint32(qv::SystemVolumeSerial());
}

void ensureKey()
{
    // GetSerialNumber fills the cache itself only in the earlier form, so the assignment is needed
    // here. Once the key is set, the serial is not read again.
    if (g_key.isEmpty())
        g_key = GetSerialNumber();
}

/** The key table: the codes of the key text's characters. */
bool keyTable(QList<int>* table, Failure* f)
{
    if (g_key.isEmpty()) {
        f->number = modErrors::ErrSubscript;
        f->description = QStringLiteral("Subscript out of range");
        return false;
    }
    // A signed 32-bit number has at most 11 characters ("-2147483648"), so a key from
    // ObterInfoDrive stays well below this limit.
    if (g_key.size() > 30) {
        f->number = modErrors::ErrSubscript;
        f->description = QStringLiteral("Subscript out of range");
        return false;
    }
    table->clear();
    for (QChar ch : g_key)
        table->append(ch.unicode());
    return true;
}

bool scramble(const QString& text, QString* out, Failure* f)
{
    ensureKey();
    if (text.isEmpty()) {
        out->clear();
        return true;
    }
    QList<int> key;
    if (!keyTable(&key, f))
        return false;
    const QByteArray codes = qv::ToCp1252(text);
    // A character that the code page lacks does not survive the way there and back. The equal
    // length ensures one byte per character, which the loop relies on.
    if (qv::FromCp1252(codes) != text || codes.size() != text.size()) {
        f->number = modErrors::ErrInvalidProcedureCall;
        f->description = QStringLiteral("Character outside the code page");
        f->refused = true;
        return false;
    }
    QByteArray result(codes.size(), '\0');
    int k = 0;
    for (int j = 0; j < codes.size(); ++j) {
        // k counts from 1 to the key's length and starts again. With key "12" the text "AB" gives
        // 65 + 49 = 114 and 66 + 50 = 116, which is "rt".
        k = k + 1 > key.size() ? 1 : k + 1;
        const int code = quint8(codes.at(j));
        const int sum = code + key.at(k - 1);
        // A sum must fit in one byte: "é" (233) with key character "1" (49) gives 282 and is
        // refused.
        if (sum > 255) {
            f->number = modErrors::ErrOverflow;
            f->description = QStringLiteral("Overflow");
            f->refused = true;
            return false;
        }
        // For example, code 200 with key character "0" (48) gives 248, which unscramble would take
        // for the escape of 35.
        if (avoidedFor(sum) >= 0) {
            // The reverse direction would read this sum as an escape: refused rather than returned wrong.
            f->number = modErrors::ErrInvalidProcedureCall;
            f->description = QStringLiteral("Character cannot be scrambled");
            f->refused = true;
            return false;
        }
        // "N" (78) with key character "1" (49) gives the avoided 127, so 250 is written instead.
        const int esc = escapeFor(sum);
        result[j] = char(esc >= 0 ? esc : sum);
    }
    *out = qv::FromCp1252(result);
    return true;
}

bool unscramble(const QString& text, QString* out, Failure* f)
{
    ensureKey();
    if (text.isEmpty()) {
        out->clear();
        return true;
    }
    QList<int> key;
    if (!keyTable(&key, f))
        return false;
    const QByteArray codes = qv::ToCp1252(text);
    if (codes.size() != text.size()) {
        f->number = modErrors::ErrInvalidProcedureCall;
        f->description = QStringLiteral("Invalid procedure call or argument");
        return false;
    }
    QByteArray result(codes.size(), '\0');
    int k = 0;
    for (int j = 0; j < codes.size(); ++j) {
        k = k + 1 > key.size() ? 1 : k + 1;
        const int c = quint8(codes.at(j));
        const int avoided = avoidedFor(c);
        // The escape is undone before the key is subtracted, the reverse of the order in scramble:
        // 250 becomes 127, and 127 - 49 = 78, "N" again.
        const int plain = (avoided >= 0 ? avoided : c) - key.at(k - 1);
        // scramble never writes a code that stands for less than its key code, so a negative
        // result means the text was not made with this key.
        if (plain < 0) {
            f->number = modErrors::ErrInvalidProcedureCall;
            f->description = QStringLiteral("Invalid procedure call or argument");
            return false;
        }
        result[j] = char(plain);
    }
    *out = qv::FromCp1252(result);
    return true;
}

} // namespace

QString EncriptSerial(const QString& text)
{
    QString out;
    Failure f;
    // An empty input succeeds with an empty result, so "" alone does not show a failure;
    // TryEncriptSerial tells the two apart.
    if (scramble(text, &out, &f))
        return out;
    report(QStringLiteral("EncriptSerial"), f);
    // The box is shown just for refused characters, where choosing another text helps; a key
    // failure is only reported.
    if (f.refused)
        qv::MsgBox(RefusedCharactersMessage(), int(qv::Mb::OkOnly) | int(qv::Mb::Exclamation), kSecurityTitle);
    return QString();
}

QString DencriptSerial(const QString& text)
{
    QString out;
    Failure f;
    if (unscramble(text, &out, &f))
        return out;
    report(QStringLiteral("DencriptSerial"), f);
    return g_earlier ? QString() : FailureMarker;
}

QString GetSerialNumber()
{
    QString drive = QStringLiteral("C");
    QString result = ObterInfoDrive(drive);
    if (!result.isEmpty()) {
        drive = QStringLiteral("C");
        result = ObterInfoDrive(drive);
    }
    // Outside the earlier form the cache is left alone here, and ensureKey fills it at the first
    // scramble or unscramble.
    if (g_earlier)
        g_key = result;
    return result;
}

QString ObterInfoDrive(QString& drive)
{
    const QString trimmed = drive.trimmed();
    // Keeps the first character and makes it a root: "D:\data" becomes "D:\", and a blank drive
    // becomes ":\".
    drive = (trimmed.isEmpty() ? QString() : trimmed.left(1)) + QStringLiteral(":\\");
    const std::optional<qint32> serial = readSerial();
    // A serial that cannot be read counts as 0, so the key is then "0" rather than empty. A
    // negative serial brings its minus sign into the key.
    return QString::number(serial.value_or(0));
}

void UseEarlierForm(bool earlier)
{
    g_earlier = earlier;
}

bool TryEncriptSerial(const QString& plain, QString* scrambled, QString* message)
{
    QString out;
    Failure f;
    // The output is written on success and the message on failure, so the caller's other variable
    // keeps its old value. Either pointer may be null.
    if (scramble(plain, &out, &f)) {
        if (scrambled)
            *scrambled = out;
        return true;
    }
    report(QStringLiteral("EncriptSerial"), f);
    if (message)
        *message = f.refused ? RefusedCharactersMessage() : CannotUnscrambleMessage();
    return false;
}

bool TryDencriptSerial(const QString& scrambled, QString* plain, QString* message)
{
    QString out;
    Failure f;
    if (unscramble(scrambled, &out, &f)) {
        if (plain)
            *plain = out;
        return true;
    }
    report(QStringLiteral("DencriptSerial"), f);
    if (message)
        *message = CannotUnscrambleMessage();
    return false;
}

bool UnscrambleQuietly(const QString& scrambled, QString* plain)
{
    QString out;
    Failure f;
    if (!unscramble(scrambled, &out, &f))
        return false;
    // On failure plain is left untouched, so the return value must be tested before it is used.
    if (plain)
        *plain = out;
    return true;
}

QString RefusedCharactersMessage()
{
    return QStringLiteral("A palavra-passe contém caracteres que não podem ser guardados (letras acentuadas, "
                          "cedilhas ou outros símbolos). Escolha uma palavra-passe só com letras sem acento, "
                          "algarismos e sinais comuns.");
}

QString CannotUnscrambleMessage()
{
    return QStringLiteral("A palavra-passe guardada não pode ser lida neste computador. Volte a indicar a "
                          "palavra-passe.");
}

void SetSerialSourceForTesting(std::function<std::optional<qint32>()> source)
{
    g_source = std::move(source);
    // Without this the key from the previous source would stay in use, since ensureKey reads a
    // serial only when the cache is empty.
    g_key.clear();
}

} // namespace modEncriptSerial
