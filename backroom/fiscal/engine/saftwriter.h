#pragma once
/** @file Line-per-element XML output in Windows-1252 for the fiscal files: a leaf is its start tag, value
 *  and end tag on one line; containers open and close on lines of their own; CR LF after each.
 *  Values from the database go through Text: "&" becomes "E" (after any cut), "<" and ">" become
 *  &lt; and &gt;, control characters XML 1.0 forbids are dropped, characters Windows-1252 lacks become "?".
 *  Output is gathered in a buffer and handed to the device in large writes. */
#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace qv::fiscal {

class XmlLines {
public:
    explicit XmlLines(QIODevice* out) : m_out(out) { m_buffer.reserve(kChunk + 4096); }
    ~XmlLines() { flush(); }
    XmlLines(const XmlLines&) = delete;
    XmlLines& operator=(const XmlLines&) = delete;
    /** A database value as element text: cut to n characters (0: no cut), then the rules above. */
    static QString Text(const QString& value, int cut = 0);
    /** A leaf with a fixed or already prepared value (only "<", ">" and controls are still escaped). */
    void Leaf(const char* name, const QString& value);
    /** A leaf whose value is plain ASCII without "<", ">" or controls (numbers, dates, fixed texts). */
    void Ascii(const char* name, const char* value, qsizetype size);
    void Ascii(const char* name, const QByteArray& value) { Ascii(name, value.constData(), value.size()); }
    void Open(const char* name, const QString& attributes = QString());
    void Close(const char* name);
    void Raw(const QString& line);
    /** Hands what is gathered to the device; false once a write failed. */
    bool flush();
    bool ok() const { return m_ok; }

private:
    static constexpr qsizetype kChunk = 1 << 18;
    void tag(const char* name, bool closing);
    void text(const QString& value);
    void surrogates(const QString& value);
    void endLine();
    QIODevice* m_out;
    QByteArray m_buffer;
    bool m_ok = true;
};

/** The Windows-1252 bytes of a text, "?" for what it lacks. */
QByteArray Cp1252(const QString& text);

} // namespace qv::fiscal
