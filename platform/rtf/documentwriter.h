#pragma once
/** @file Streaming writer of RTF documents of several records (letters, copies, reports). */
#include "rtfglobal.h"
#include "rtftemplate.h"
#include <QString>
#include <QStringView>
#include <memory>

namespace qv {
class SafeFile;
}

namespace qv::rtf {

/** Writes a document of several records one letter at a time, never holding the document:
 *
 *      prolog [CR LF]
 *      letter 1 <page break> CR LF
 *      ...
 *      letter n CR LF
 *      } CR LF
 *
 *  Text is written as Windows-1252 (template text round-trips byte for byte); a character the code page
 *  lacks, which only an unescaped value can bring, is written \uN?. A letter's page break and line end
 *  are written when the next letter starts or at finish(), so the caller need not know which letter is
 *  the last. A letter may be written whole (writeLetter) or in pieces (appendToLetter ... endLetter),
 *  for table rows streamed as they are merged.
 *
 *  Typical use:
 *      DocumentWriter w(DocumentWriter::Layout::Mailing());
 *      if (FileError e = w.open(path)) ...;      // 70: held or a folder at the path; 76: no folder
 *      w.writeProlog(parts.prolog);
 *      for (...) w.writeLetter(merged);
 *      w.finish();
 *  Every write returns false after a failure; error() tells which. The document is written through the
 *  checked writer (qv::SafeFile): nothing replaces an earlier document until finish() or close(), and a
 *  failed write (a full disk) keeps the earlier document whole. The destructor closes the file as it
 *  stands (no closing brace), which is what a failure path leaves, unless a write failed. */
class QV_RTF_EXPORT DocumentWriter {
public:
    struct Layout {
        bool prologLineEnd = true;            ///< CR LF after the prolog
        QString pageBreak = QStringLiteral("\\page"); ///< written after every letter but the last
        /** Mailing batches and other template users: prolog CR LF, "\page". */
        static Layout Mailing() { return {}; }
        /** Personalised letters and the import report: the prolog without a line end, "\page". */
        static Layout Letters() { return {false, QStringLiteral("\\page")}; }
        /** Document copies and bank listings: prolog CR LF, " \page " (blank, "\page", blank). */
        static Layout Copies() { return {true, QStringLiteral(" \\page ")}; }
    };

    explicit DocumentWriter(Layout layout = Layout::Mailing());
    ~DocumentWriter();
    DocumentWriter(const DocumentWriter&) = delete;
    DocumentWriter& operator=(const DocumentWriter&) = delete;

    /** Starts the document (an existing one is replaced when the document is closed). Errors: 76 when
     *  the folder does not exist, 70 when the file cannot be created (no rights, a folder at the path). */
    FileError open(const QString& path);
    bool writeProlog(QStringView prolog);
    /** One whole letter (a merged body). */
    bool writeLetter(QStringView letter);
    /** A piece of the current letter; the first piece starts a letter. */
    bool appendToLetter(QStringView piece);
    /** Ends the current letter (an empty one when nothing was appended). */
    bool endLetter();
    /** Ends the last letter with CR LF, writes "}" CR LF and puts the document in place. Error 57 with
     *  the checked writer's Portuguese text when a write, the flush or the rename fails. */
    bool finish();
    /** Puts the document in place with what it holds (failure paths); after a failed write the earlier
     *  document stays instead. */
    void close();

    bool isOpen() const;
    int letters() const { return m_letters; }
    FileError error() const { return m_error; }
    QString path() const { return m_path; }

private:
    bool write(QStringView text);
    bool endPreviousLetter(bool last);

    Layout m_layout;
    std::unique_ptr<qv::SafeFile> m_file;
    QString m_path;
    FileError m_error;
    int m_letters = 0;
    bool m_inLetter = false;   ///< pieces of a letter are being written
    bool m_letterOpen = false; ///< the last letter still lacks its page break or line end
};

/** Writes a document of one record: the merged text followed by CR LF, as Windows-1252, whole or not at
 *  all. Errors as DocumentWriter::open, 57 when the write fails (the earlier document stays). */
QV_RTF_EXPORT FileError WriteDocument(const QString& path, QStringView text);

/** Text as the bytes a document holds: Windows-1252, \uN? for characters the code page lacks. */
QV_RTF_EXPORT QByteArray EncodeDocumentText(QStringView text);

} // namespace qv::rtf
