/*
 * Wraps a plain text editor and remembers whether its text was changed since it was last loaded,
 * so that untouched notes can be returned exactly as stored.
 */
#include "qvnotesbox.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qv::archive {

QvNotesBox::QvNotesBox(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QvNotesBox"));
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("Notes"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { m_edited = true; });
}

QString QvNotesBox::StoredNotes() const
{
    // Notes read in and not edited go back exactly as they came (line ends included).
    return m_edited ? m_edit->toPlainText() : m_stored;
}

void QvNotesBox::SetStoredNotes(const QString& notes)
{
    m_edit->setPlainText(notes);
    m_stored = notes;
    // Must come last: setPlainText fires textChanged, which has just set the flag to true.
    m_edited = false;
}

QString QvNotesBox::PlainText() const
{
    return m_edit->toPlainText();
}

void QvNotesBox::SetPlainText(const QString& text)
{
    SetStoredNotes(text);
}

} // namespace qv::archive
