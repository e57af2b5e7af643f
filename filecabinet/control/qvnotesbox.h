#pragma once
/** @file QvNotesBox: the notes area of the file properties form. Two text properties: StoredNotes, the form
 *  the notes are kept in (the obs column; given back unchanged unless the user edits the notes), and
 *  PlainText, what the notes read as plain text (empty = no notes). */
#include <QWidget>

class QPlainTextEdit;

namespace qv::archive {

class QvNotesBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString StoredNotes READ StoredNotes WRITE SetStoredNotes)
    Q_PROPERTY(QString PlainText READ PlainText WRITE SetPlainText)
public:
    explicit QvNotesBox(QWidget* parent = nullptr);

    QString StoredNotes() const;
    void SetStoredNotes(const QString& notes);
    QString PlainText() const;
    void SetPlainText(const QString& text);
    /** The editor, for typing. */
    QPlainTextEdit* editor() const { return m_edit; }

private:
    QPlainTextEdit* m_edit = nullptr;
    QString m_stored;
    bool m_edited = false;
};

} // namespace qv::archive
