/*
 * Takes the template apart into lines without their endings, splits header from body at the first
 * empty line, and joins everything again with CRLF. mergeBody and mergeMultipart call each other
 * to walk nested parts, and HasToken decides which text is rewritten and which keeps its bytes.
 * When merged values need 8-bit transfer, a flag travels back to whoever holds that part's header,
 * which then rewrites the encoding field. Nothing is kept between calls.
 */
#include "campaignmessage.h"
#include "mime.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace emails {

namespace {

// Folds ASCII letters only, so bytes of 0x80 and above, such as those of UTF-8 letters, are
// compared exactly and the locale has no say.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

int indexOfNoCase(const QByteArray& hay, const QByteArray& needle, int from)
{
    const int n = int(needle.size());
    for (int i = from; i + n <= hay.size(); ++i) {
        int k = 0;
        while (k < n && lower(hay.at(i + k)) == lower(needle.at(k)))
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

// find must not be empty: an empty one would match at pos without moving on, and the loop would
// not end. MergeText keeps to this, since its search text includes the token marks.
QByteArray replaceNoCase(const QByteArray& text, const QByteArray& find, const QByteArray& with)
{
    QByteArray out;
    int pos = 0;
    for (int at = indexOfNoCase(text, find, 0); at >= 0; at = indexOfNoCase(text, find, pos)) {
        out += text.mid(pos, at - pos);
        out += with;
        // pos moves in the source text, not in out, which is why inserted text is not searched.
        pos = at + int(find.size());
    }
    // Any match moves pos past at least one byte, so zero means none was found.
    if (pos == 0)
        return text;
    out += text.mid(pos);
    return out;
}

// Works character by character in one pass, so the ampersand of an inserted entity is not escaped
// again: "A&B" gives "A&amp;B".
QString htmlEscape(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else if (c == u'"')
            out += QStringLiteral("&quot;");
        else
            out += c;
    }
    return out;
}

bool isUtf8(const QByteArray& charset)
{
    const QByteArray c = charset.toLower();
    return c == "utf-8" || c == "utf8";
}

// Puts a value into the bytes of its part: UTF-8 directly, HTML in other charsets through
// character references, plain text through the charset's encoder. In HTML that is not UTF-8, "é"
// becomes "&#233;".
QByteArray encodeValue(const QString& value, const QByteArray& charset, bool html)
{
    if (isUtf8(charset))
        return value.toUtf8();
    QByteArray name = charset.isEmpty() ? QByteArray("us-ascii") : charset;
    if (html) {
        // Outside plain ASCII, HTML takes character references whatever the charset holds.
        QByteArray out;
        // Going by code points rather than UTF-16 units gives a character outside the basic plane
        // one reference instead of two halves.
        for (uint cp : value.toUcs4())
            out += cp < 0x80 ? QByteArray(1, char(cp)) : "&#" + QByteArray::number(cp) + ';';
        return out;
    }
    if (name.toLower() == "us-ascii" || name.toLower() == "ascii")
        name = "iso-8859-1"; // the best a mislabelled plain part can do; the rest becomes "?"
    QStringEncoder enc(name.constData());
    // A charset the encoder does not know falls back to UTF-8 bytes.
    if (!enc.isValid())
        return value.toUtf8();
    QByteArray out = enc.encode(value);
    return out;
}

/** Header fields: each field's raw lines (first line and its continuation lines). */
QList<QList<QByteArray>> headerFields(const QList<QByteArray>& lines)
{
    // A line starting with a space or tab belongs to the field above it. As the very first line it
    // has no such field and starts one of its own.
    QList<QList<QByteArray>> fields;
    for (const QByteArray& l : lines) {
        if ((l.startsWith(' ') || l.startsWith('\t')) && !fields.isEmpty())
            fields.last().append(l);
        else
            fields.append({l});
    }
    return fields;
}

// A line without a colon gives an empty name, which matches none of the fields looked for.
QByteArray fieldName(const QList<QByteArray>& field)
{
    const QByteArray& first = field.first();
    const int colon = first.indexOf(':');
    return colon < 0 ? QByteArray() : first.left(colon).trimmed().toLower();
}

// Unfolds the value by joining the lines without their breaks; the blank that opens each
// continuation line stays as the separator.
QByteArray fieldValue(const QList<QByteArray>& field)
{
    QByteArray v = field.first();
    v = v.mid(v.indexOf(':') + 1);
    for (int i = 1; i < field.size(); ++i)
        v += field.at(i);
    return v.trimmed();
}

/** A parameter of a Content-Type value (quotes removed), empty when absent. */
QByteArray param(const QByteArray& value, const QByteArray& name)
{
    // Splits at semicolons outside quotes, so boundary="a;b" stays one parameter.
    QList<QByteArray> parts;
    QByteArray cur;
    bool quoted = false;
    for (char c : value) {
        if (c == '"')
            quoted = !quoted;
        if (c == ';' && !quoted) {
            parts.append(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.append(cur);
    // Element 0 is the media type itself, so parameters start at 1.
    for (int i = 1; i < parts.size(); ++i) {
        const QByteArray p = parts.at(i).trimmed();
        const int eq = p.indexOf('=');
        if (eq > 0 && p.left(eq).trimmed().toLower() == name) {
            QByteArray v = p.mid(eq + 1).trimmed();
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return QByteArray();
}

// The defaults describe a part without a Content-Type field, which MIME treats as plain text; such
// a part is therefore merged.
struct Entity {
    QByteArray type = "text/plain"; ///< lower case
    QByteArray boundary;
    QByteArray charset;
    QByteArray cte; ///< lower case
};

// When a field is repeated, the last one counts. The boundary keeps its letter case because
// delimiters are compared exactly.
Entity entityOf(const QList<QList<QByteArray>>& fields)
{
    Entity e;
    for (const auto& f : fields) {
        const QByteArray name = fieldName(f);
        if (name == "content-type") {
            const QByteArray v = fieldValue(f);
            e.type = v.left(v.indexOf(';') < 0 ? v.size() : v.indexOf(';')).trimmed().toLower();
            e.boundary = param(v, "boundary");
            e.charset = param(v, "charset");
        } else if (name == "content-transfer-encoding") {
            e.cte = fieldValue(f).toLower();
        }
    }
    return e;
}

// Takes LF and CRLF alike. Text that ends in a line break gives a last empty element: "a\r\nb\r\n"
// becomes "a", "b" and "", and joining with CRLF restores the final break.
QList<QByteArray> toLines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

// With failed values the whole line is emptied, not just its token, so no raw token reaches a
// recipient.
QByteArray mergeLine(const QByteArray& line, const MergeValues& v, const QByteArray& charset, bool html)
{
    if (v.failed)
        return QByteArray();
    return MergeText(line, v, charset, html);
}

/** The body of one entity, merged; *eightBit is set when merged values brought 8-bit bytes into a part
 *  that declares none. */
QList<QByteArray> mergeBody(const Entity& e, const QList<QByteArray>& body, const MergeValues& v, bool* eightBit);

// Copies delimiters, preamble and epilogue as they are and gathers the lines between delimiters in
// part. flush() then writes that part with its body merged and, where needed, its transfer
// encoding changed.
QList<QByteArray> mergeMultipart(const Entity& e, const QList<QByteArray>& body, const MergeValues& v)
{
    const QByteArray delim = "--" + e.boundary;
    QList<QByteArray> out;
    QList<QByteArray> part;
    bool inPart = false;
    auto flush = [&] {
        // The first empty line ends the part's header; without one the whole part is header and
        // its body is empty.
        int blank = int(part.indexOf(QByteArray()));
        if (blank < 0)
            blank = int(part.size());
        const QList<QByteArray> head = part.mid(0, blank);
        const QList<QByteArray> partBody = blank < part.size() ? part.mid(blank + 1) : QList<QByteArray>();
        const auto fields = headerFields(head);
        bool eight = false;
        const QList<QByteArray> merged = mergeBody(entityOf(fields), partBody, v, &eight);
        bool hadCte = false;
        for (const auto& f : fields) {
            // The old field is replaced where it stood, with its continuation lines; left in
            // place, it would contradict the new 8-bit body.
            if (eight && fieldName(f) == "content-transfer-encoding") {
                out.append("Content-Transfer-Encoding: 8bit");
                hadCte = true;
                continue;
            }
            out += f;
        }
        // Added before the separating empty line, so that it still belongs to the header.
        if (eight && !hadCte)
            out.append("Content-Transfer-Encoding: 8bit");
        if (blank < part.size())
            out.append(QByteArray());
        out += merged;
        part.clear();
    };
    for (const QByteArray& line : body) {
        const QByteArray t = line.trimmed();
        // Without a boundary no line counts as a delimiter, so the whole body goes out unmerged as
        // preamble.
        if (!e.boundary.isEmpty() && (t == delim || t == delim + "--")) {
            if (inPart)
                flush();
            out.append(line);
            // After the closing form, "--b1--", this becomes false and the remaining lines are
            // epilogue.
            inPart = t == delim;
            continue;
        }
        if (inPart)
            part.append(line);
        else
            out.append(line); // preamble and epilogue
    }
    // A template that stops before its closing delimiter still has its last part written.
    if (inPart)
        flush();
    return out;
}

QList<QByteArray> mergeBody(const Entity& e, const QList<QByteArray>& body, const MergeValues& v, bool* eightBit)
{
    // Nested parts settle their own encoding inside mergeMultipart, so *eightBit is left alone for
    // a container.
    if (e.type.startsWith("multipart/"))
        return mergeMultipart(e, body, v);
    // Attachments return here, so a chance "<<" in their bytes is not taken for a token.
    if (!e.type.startsWith("text/"))
        return body;
    const bool html = e.type == "text/html";
    QList<QByteArray> out;
    if (e.cte == "quoted-printable") {
        // A logical line runs over its soft breaks; one without tokens keeps its bytes.
        for (int i = 0; i < body.size();) {
            int j = i;
            // Gathers lines joined by soft breaks, because a token may be cut by one: "<<nome_un="
            // and "ion>>" only form a token once decoded together. The bound keeps a final "="
            // from reading past the body.
            while (j < body.size() - 1 && body.at(j).endsWith('='))
                ++j;
            const QList<QByteArray> group = body.mid(i, j - i + 1);
            const QByteArray decoded = qv::mail::DecodeQuotedPrintable(QByteArrayList(group).join("\r\n"));
            if (HasToken(decoded))
                out += toLines(qv::mail::EncodeQuotedPrintable(mergeLine(decoded, v, e.charset, html)));
            else
                out += group;
            i = j + 1;
        }
        return out;
    }
    if (e.cte == "base64") {
        // Decoded as a whole, since encoded line ends fall anywhere and may cut a token.
        const QByteArray decoded = QByteArray::fromBase64(QByteArrayList(body).join());
        if (!HasToken(decoded))
            return body;
        QByteArray merged;
        for (const QByteArray& line : toLines(decoded))
            merged += (HasToken(line) ? mergeLine(line, v, e.charset, html) : line) + "\r\n";
        // The loop adds a break after every element, one more than the text had: "a\r\n" splits
        // into "a" and "", grows to "a\r\n\r\n", and this takes the extra pair off.
        merged.chop(2);
        out = toLines(qv::mail::EncodeBase64Lines(merged));
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }
    const bool declares8bit = e.cte == "8bit" || e.cte == "binary";
    for (const QByteArray& line : body) {
        if (!HasToken(line)) {
            out.append(line);
            continue;
        }
        const QByteArray merged = mergeLine(line, v, e.charset, html);
        // Quoted-printable and base64 hide 8-bit bytes by encoding them again; here they would go
        // out raw, so the header must declare them.
        if (!declares8bit && qv::mail::HasEightBit(merged))
            *eightBit = true;
        // A value may hold line breaks, so the merged line is split again and each piece gets a
        // CRLF of its own.
        out += toLines(merged);
    }
    return out;
}

} // namespace

// Looks for the opening mark only, so "a << b" also counts. Such a line goes through the merge
// unchanged, but is emptied when the values failed.
bool HasToken(const QByteArray& text)
{
    return text.contains("<<") || indexOfNoCase(text, "&lt;&lt;", 0) >= 0;
}

QByteArray MergeText(const QByteArray& text, const MergeValues& values, const QByteArray& charset, bool html)
{
    QByteArray out = text;
    // Each token works on the result of the ones before it, so a value that contains a later
    // token's text is itself replaced when that token's turn comes.
    for (const MergeToken& t : values.tokens) {
        const QByteArray name = t.name.toLatin1();
        const QString value = t.value.isEmpty() ? QStringLiteral(" ") : t.value;
        out = replaceNoCase(out, "&lt;&lt;" + name + "&gt;&gt;", encodeValue(htmlEscape(value), charset, html));
        out = replaceNoCase(out, "<<" + name + ">>", encodeValue(value, charset, html));
    }
    return out;
}

QByteArray BuildCampaignMessage(const QByteArray& templateBytes, const CampaignHeaders& h, const MergeValues* merge)
{
    const QList<QByteArray> lines = toLines(templateBytes);
    int blank = int(lines.indexOf(QByteArray()));
    // Without an empty line the whole template is header and the body stays empty.
    if (blank < 0)
        blank = int(lines.size());
    const auto fields = headerFields(lines.mid(0, blank));
    int mimeField = -1;
    // The text may stand anywhere in a field's first line, in any letter case. The first such
    // field fixes the point from which template fields are kept.
    for (int i = 0; i < fields.size() && mimeField < 0; ++i)
        if (indexOfNoCase(fields.at(i).first(), "MIME-", 0) >= 0)
            mimeField = i;
    if (mimeField < 0)
        return QByteArray();

    // Four of these are generated above the kept fields and would otherwise appear twice; dropping
    // Cc and Bcc keeps the template's addresses out of every copy.
    static const QList<QByteArray> dropped{"from", "to", "cc", "bcc", "subject", "date", "message-id"};
    QList<QByteArray> out;
    out.append("From: " + qv::mail::Mailbox(h.senderName, h.fromAddress));
    out.append("To: " + qv::mail::Mailbox(QString(), h.to));
    out.append("Subject: " + qv::mail::EncodeHeaderText(h.subject, 9));
    out.append("Date: " + qv::mail::DateHeader(h.date));
    for (int i = 0; i < fields.size(); ++i) {
        const QByteArray name = fieldName(fields.at(i));
        if (dropped.contains(name))
            continue;
        // Before the MIME line only the content fields count (the rest is the mail program's).
        if (i < mimeField && !name.startsWith("content-"))
            continue;
        out += fields.at(i);
    }
    out.append(QByteArray());
    const QList<QByteArray> body = blank < lines.size() ? lines.mid(blank + 1) : QList<QByteArray>();
    if (!merge) {
        out += body;
    } else {
        bool eight = false;
        const QList<QByteArray> merged = mergeBody(entityOf(fields), body, *merge, &eight);
        if (eight) {
            // Merged values brought 8-bit bytes into a single part that declared none.
            out.removeLast();
            // Starts after the four generated lines. The index steps back on removal because the
            // following line moves into the freed place.
            for (int i = 4; i < out.size(); ++i)
                if (out.at(i).toLower().startsWith("content-transfer-encoding:"))
                    out.removeAt(i--);
            out.append("Content-Transfer-Encoding: 8bit");
            out.append(QByteArray());
        }
        out += merged;
    }
    QByteArray bytes = QByteArrayList(out).join("\r\n");
    if (!bytes.endsWith("\r\n"))
        bytes += "\r\n";
    return bytes;
}

} // namespace emails
