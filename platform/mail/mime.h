#pragma once
/** @file What a message needs before it goes on the wire: address checks, header words (RFC 2047),
 *  the Date line, quoted-printable, line limits and dot-stuffing. No sockets, no widgets. */
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qv::mail {

/** The text every refused address gets (a campaign row shows it after "Erro: "). */
QString InvalidAddressMessage();

/** True when text is one addr-shape (local@domain): no blanks, no controls, no display name, no angle
 *  brackets, one "@", a dot-atom or quoted local part of ASCII, a dot-atom domain (labels of letters,
 *  digits and hyphens; non-ASCII labels are taken in their ACE form) or an address literal. */
bool IsValidAddress(const QString& text);
/** The address as it goes into MAIL FROM / RCPT TO (ACE domain); empty when not valid. */
QByteArray SmtpAddress(const QString& text);
/** Splits a typed list of addresses at ";" and ","; blanks around each are dropped, empty ones skipped. */
QStringList SplitAddresses(const QString& text);

/** A header value for human text: unchanged when it is printable ASCII, else RFC 2047 encoded words
 *  (UTF-8, Base64), each at most 75 characters, joined by CR LF and a blank (a folded header).
 *  CR, LF and other controls become blanks. firstLineUsed = characters already on the header's line. */
QByteArray EncodeHeaderText(const QString& text, int firstLineUsed = 0);
/** A mailbox for From/To: display name (quoted or encoded) and "<addr>"; only "<addr>" without a name. */
QByteArray Mailbox(const QString& displayName, const QString& address);
/** "Sun, 5 Jan 2025 10:00:00 +0000": English names, day without leading zero, the real offset of the
 *  local zone at that moment (summer time included). */
QByteArray DateHeader(const QDateTime& localTime);

/** Quoted-printable body text (RFC 2045): lines at most 76 characters with soft breaks, CR LF line ends
 *  kept as hard breaks, blanks before a line end encoded. */
QByteArray EncodeQuotedPrintable(const QByteArray& data);
/** Decodes quoted-printable; soft breaks ("=" at a line end) are joined. */
QByteArray DecodeQuotedPrintable(const QByteArray& data);
/** Base64 in lines of 76 characters, each ending CR LF. */
QByteArray EncodeBase64Lines(const QByteArray& data);

/** The longest line SMTP carries, without its CR LF. */
constexpr int kMaxLineOctets = 998;

/** The message as it goes after DATA: line ends made CR LF, header lines longer than 998 octets folded
 *  at blanks (CR LF + the blank), body lines longer than that broken after a blank or, with none, at
 *  998 octets (never inside a UTF-8 character), lines beginning "." given another ".", then an empty
 *  line and the closing "." line. */
QByteArray DataForWire(const QByteArray& message);

/** True when any byte is outside 7-bit ASCII. */
bool HasEightBit(const QByteArray& data);

} // namespace qv::mail
