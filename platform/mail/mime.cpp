/*
 * Turns typed addresses, header text, dates and bodies into the bytes that SMTP and mail headers
 * accept, and reads quoted-printable back. SmtpAddress() is the gate for addresses: it checks the
 * part before the last "@" itself, hands the rest to aceDomain(), and signals refusal by an empty
 * result, which IsValidAddress() and Mailbox() test. Header text loses its control characters
 * before anything else is decided about it. DataForWire() comes last, on a complete message,
 * because it adds the dots and the closing line that belong to the transfer alone. The functions
 * share no changing state.
 */
#include "mime.h"

#include <QHostAddress>
#include <QUrl>

namespace qv::mail {

namespace {

bool isControl(QChar c)
{
    // Covers the ASCII controls, DEL and the range 0x80 to 0x9f, which are controls in Unicode
    // too.
    return c.unicode() < 0x20 || c.unicode() == 0x7f || (c.unicode() >= 0x80 && c.unicode() < 0xa0);
}

bool isAtext(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-/=?^_`{|}~").contains(c);
}

bool isDotAtom(const QByteArray& s)
{
    // An empty first or last piece or two dots in a row would leave an empty atom, so "a..b" and
    // ".a" fail here before single characters are looked at.
    if (s.isEmpty() || s.startsWith('.') || s.endsWith('.') || s.contains(".."))
        return false;
    for (char c : s)
        if (c != '.' && !isAtext(c))
            return false;
    return true;
}

bool isQuotedLocal(const QByteArray& s)
{
    if (s.size() < 2 || !s.startsWith('"') || !s.endsWith('"'))
        return false;
    for (int i = 1; i < s.size() - 1; ++i) {
        const char c = s.at(i);
        if (c == '\\') {
            // The character after a backslash is taken as it stands, but it must lie before the
            // closing quote. In "a\" the backslash at index 2 would escape the quote at index 3,
            // so no real end is left and the text is refused.
            if (++i >= s.size() - 1)
                return false;
            continue;
        }
        if (c == '"' || c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
}

QByteArray aceDomain(const QString& domain)
{
    if (domain.startsWith(u'[') && domain.endsWith(u']')) {
        QString inner = domain.mid(1, domain.size() - 2);
        // The tag is matched in any letter case and its 5 characters are cut off before parsing.
        // The protocol test then keeps an IPv4 address from passing under the IPv6 tag; the
        // untagged branch below does the reverse.
        if (inner.startsWith(QLatin1String("IPv6:"), Qt::CaseInsensitive)) {
            QHostAddress a;
            return a.setAddress(inner.mid(5)) && a.protocol() == QAbstractSocket::IPv6Protocol ? domain.toLatin1()
                                                                                               : QByteArray();
        }
        QHostAddress a;
        return a.setAddress(inner) && a.protocol() == QAbstractSocket::IPv4Protocol ? domain.toLatin1() : QByteArray();
    }
    // From here on only the ASCII form counts: a label such as "bücher" becomes "xn--bcher-kva",
    // and the length limits apply to that longer text.
    const QByteArray ace = QUrl::toAce(domain);
    if (ace.isEmpty() || ace.size() > 253 || ace.startsWith('.') || ace.endsWith('.') || ace.contains(".."))
        return QByteArray();
    for (const QByteArray& label : ace.split('.')) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith('-') || label.endsWith('-'))
            return QByteArray();
        // The conversion alone is not relied on for the character set: an underscore, for example,
        // is refused here.
        for (char c : label)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
                return QByteArray();
    }
    return ace;
}

bool printableAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

QString withoutControls(const QString& text)
{
    // Each control becomes one blank, so the length stays the same and CR LF turns into two
    // blanks. That is what keeps a value from starting a header line of its own.
    QString out = text;
    for (QChar& c : out)
        if (isControl(c))
            c = u' ';
    return out;
}

/** Length of the longest prefix of utf8 (at most max bytes) that ends on a character boundary. */
int utf8Cut(const QByteArray& utf8, int from, int max)
{
    // Steps back while the first byte left out is a continuation byte (10xxxxxx). With 44 ASCII
    // letters and then "é" in bytes 44 and 45, a limit of 45 falls inside the letter, so the
    // result is 44 and "é" opens the next piece.
    int n = qMin(max, int(utf8.size()) - from);
    while (n > 0 && from + n < utf8.size() && (uchar(utf8.at(from + n)) & 0xC0) == 0x80)
        --n;
    // If stepping back reached 0 the plain limit is used, so a caller that loops still moves
    // forward on bytes that are not valid UTF-8.
    return n > 0 ? n : qMin(max, int(utf8.size()) - from);
}

} // namespace

QString InvalidAddressMessage()
{
    return QStringLiteral("Endereço de email inválido.");
}

QByteArray SmtpAddress(const QString& text)
{
    if (text.isEmpty() || text.size() > 320)
        return QByteArray();
    // Commas and semicolons are refused even inside a quoted local part, which fits
    // SplitAddresses(): it cuts at both without looking at quotes.
    for (QChar c : text)
        if (c.isSpace() || isControl(c) || c == u'<' || c == u'>' || c == u',' || c == u';')
            return QByteArray();
    // The last "@" is the separator because a quoted local part may hold one itself. Without
    // quotes a second "@" stays in the local part, where isDotAtom() refuses it.
    const int at = text.lastIndexOf(u'@');
    if (at <= 0 || at == text.size() - 1)
        return QByteArray();
    const QString localText = text.left(at);
    // Must come before toLatin1(), which would otherwise replace or keep characters outside ASCII
    // and let a different address be checked.
    for (QChar c : localText)
        if (c.unicode() > 0x7e)
            return QByteArray();
    const QByteArray local = localText.toLatin1();
    if (local.size() > 64 || !(isDotAtom(local) || isQuotedLocal(local)))
        return QByteArray();
    const QByteArray domain = aceDomain(text.mid(at + 1));
    if (domain.isEmpty())
        return QByteArray();
    return local + '@' + domain;
}

bool IsValidAddress(const QString& text)
{
    return !SmtpAddress(text).isEmpty();
}

QStringList SplitAddresses(const QString& text)
{
    QStringList out;
    QString cur = text;
    // One separator is enough after this: "a, b;;" becomes "a; b;;" and gives "a" and "b".
    cur.replace(u',', u';');
    for (const QString& part : cur.split(u';')) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

QByteArray EncodeHeaderText(const QString& text, int firstLineUsed)
{
    Q_UNUSED(firstLineUsed);
    const QString clean = withoutControls(text);
    // Plain text holding "=?" is encoded as well, since a mail reader could take it for the start
    // of an encoded word.
    if (printableAscii(clean) && !clean.contains(QLatin1String("=?")))
        return clean.toLatin1();
    // 45 bytes of UTF-8 make 60 Base64 characters: "=?UTF-8?B?" + 60 + "?=" is 72, under the 75 allowed.
    const QByteArray utf8 = clean.toUtf8();
    QByteArray out;
    for (int pos = 0; pos < utf8.size();) {
        // Cutting at character boundaries lets every encoded word of valid text be decoded on its
        // own, as RFC 2047 asks.
        const int n = utf8Cut(utf8, pos, 45);
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + utf8.mid(pos, n).toBase64() + "?=";
        pos += n;
    }
    return out;
}

QByteArray Mailbox(const QString& displayName, const QString& address)
{
    QByteArray addr = SmtpAddress(address);
    // An address that fails the check is still shown, with its controls blanked so that it cannot
    // break the header line. It is not fit for the SMTP commands in this form.
    if (addr.isEmpty())
        addr = withoutControls(address).toUtf8();
    const QString name = withoutControls(displayName);
    if (name.trimmed().isEmpty())
        return '<' + addr + '>';
    if (printableAscii(name) && !name.contains(QLatin1String("=?"))) {
        QByteArray quoted = name.toLatin1();
        quoted.replace("\\", "\\\\").replace("\"", "\\\"");
        return '"' + quoted + "\" <" + addr + '>';
    }
    return EncodeHeaderText(name) + " <" + addr + '>';
}

QByteArray DateHeader(const QDateTime& localTime)
{
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime t = localTime.toLocalTime();
    const QDate d = t.date();
    // Whole minutes, with the sign split off so that division and remainder work on a positive
    // number: -210 gives 3 and 30, written "-0330".
    const int offset = t.offsetFromUtc() / 60;
    const int absOffset = qAbs(offset);
    // Qt counts weekdays from Monday = 1 and months from 1, hence the -1 on both indexes. The date
    // has to be valid for them to fall inside the tables.
    return QByteArray(days[d.dayOfWeek() - 1]) + ", " + QByteArray::number(d.day()) + ' ' + months[d.month() - 1]
        + ' ' + QByteArray::number(d.year()) + ' ' + t.time().toString(QStringLiteral("HH:mm:ss")).toLatin1() + ' '
        + (offset < 0 ? '-' : '+') + QByteArray::number(absOffset / 60).rightJustified(2, '0')
        + QByteArray::number(absOffset % 60).rightJustified(2, '0');
}

QByteArray EncodeQuotedPrintable(const QByteArray& data)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(data.size() * 3 / 2);
    QList<QByteArray> lines = data.split('\n');
    for (int li = 0; li < lines.size(); ++li) {
        QByteArray line = lines.at(li);
        if (line.endsWith('\r'))
            line.chop(1);
        int col = 0;
        for (int i = 0; i < line.size(); ++i) {
            const uchar c = uchar(line.at(i));
            // A blank at the end of a line must be encoded, because mail systems may strip it: "a
            // " becomes "a=20".
            const bool last = i == line.size() - 1;
            QByteArray tok;
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
                tok = QByteArray(1, char(c));
            else
                {
                const char enc[3] = {'=', hex[c >> 4], hex[c & 15]};
                tok = QByteArray(enc, 3);
            }
            // A soft break keeps every line at 76 characters with its "=".
            if (col + tok.size() > (last ? 76 : 75)) {
                out += "=\r\n";
                col = 0;
            }
            out += tok;
            col += tok.size();
        }
        if (li < lines.size() - 1)
            out += "\r\n";
    }
    return out;
}

QByteArray DecodeQuotedPrintable(const QByteArray& data)
{
    QByteArray out;
    out.reserve(data.size());
    const QList<QByteArray> lines = data.split('\n');
    for (int li = 0; li < lines.size(); ++li) {
        QByteArray line = lines.at(li);
        const bool hadLf = li < lines.size() - 1;
        if (line.endsWith('\r'))
            line.chop(1);
        // Blanks at a line end can only have been added on the way, as real ones are encoded.
        // Dropping them first also lets "= " count as a soft break.
        while (line.endsWith(' ') || line.endsWith('\t'))
            line.chop(1);
        bool soft = false;
        for (int i = 0; i < line.size(); ++i) {
            const char c = line.at(i);
            if (c != '=') {
                out += c;
                continue;
            }
            if (i == line.size() - 1) {
                soft = true;
                break;
            }
            bool ok = false;
            // With too few characters left, or two that do not parse as hexadecimal, ok stays
            // false and the "=" is kept as text. "=41" gives "A".
            const int v = i + 2 < line.size() ? line.mid(i + 1, 2).toInt(&ok, 16) : 0;
            if (ok) {
                out += char(v);
                i += 2;
            } else {
                out += c;
            }
        }
        if (hadLf && !soft)
            out += "\r\n";
    }
    return out;
}

QByteArray EncodeBase64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 38 + 2);
    for (int i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

QByteArray DataForWire(const QByteArray& message)
{
    QByteArray out;
    out.reserve(message.size() + message.size() / 50 + 8);
    // Each line goes out through here after any cutting, so a piece that happens to begin with "."
    // gets its extra dot as well.
    auto put = [&out](const QByteArray& line) {
        if (line.startsWith('.'))
            out += '.';
        out += line;
        out += "\r\n";
    };
    QList<QByteArray> lines = message.split('\n');
    // A message ending in a line feed leaves an empty last piece, which is not a line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    bool header = true;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (header && line.isEmpty())
            header = false;
        while (line.size() > kMaxLineOctets) {
            int cut = -1;
            // Looks for the last blank that leaves at most 998 octets before it. Index 0 is left
            // out: a folded line already begins with a blank, and cutting there would make no
            // progress.
            for (int i = kMaxLineOctets; i > 0 && cut < 0; --i)
                if (line.at(i) == ' ' || line.at(i) == '\t')
                    cut = i;
            if (header) {
                // Folding: the blank stays at the start of the continuation line.
                if (cut < 0) {
                    put(line.left(kMaxLineOctets));
                    line = ' ' + line.mid(kMaxLineOctets);
                } else {
                    put(line.left(cut));
                    line = line.mid(cut);
                }
                continue;
            }
            // The blank stays at the end of the first part, so it counts towards the limit; one at
            // index 998 would make 999 octets and goes to the cut below.
            if (cut >= 0 && cut < kMaxLineOctets) {
                put(line.left(cut + 1));
                line = line.mid(cut + 1);
                continue;
            }
            int n = kMaxLineOctets;
            while (n > 1 && (uchar(line.at(n)) & 0xC0) == 0x80)
                --n;
            put(line.left(n));
            line = line.mid(n);
        }
        put(line);
    }
    // the dialogue closes with an empty line, then the "." line
    out += "\r\n.\r\n";
    return out;
}

bool HasEightBit(const QByteArray& data)
{
    for (char c : data)
        if (uchar(c) & 0x80)
            return true;
    return false;
}

} // namespace qv::mail
