/*
 * Hands out the process's current prompter and implements the scripted one, which answers without
 * showing a dialog. Each prompt builds a PromptRecord, asks next for an answer, falls back to a
 * default when there is none, and appends the record to shown. The installed prompter is a plain
 * pointer that is not owned, and prompter() turns to a built-in one when it is null. The failure
 * reporter delivers its waiting notices through whichever prompter is installed, so clearing,
 * listing and destroying a ScriptedPrompter first flush them.
 */
#include "prompter.h"
#include "faultlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>

namespace qv {

namespace {

/** The prompter of a process that installed none: answers the defaults and keeps only a short record. */
class DefaultPrompter : public ScriptedPrompter {
public:
    int MsgBox(const QString& text, int style, const QString& title) override
    {
        trim();
        qInfo("MsgBox (no prompter installed): %s", qPrintable(text));
        return ScriptedPrompter::MsgBox(text, style, title);
    }
    void Notice(const QString& text, const QString& title) override
    {
        trim();
        qInfo("Notice (no prompter installed): %s", qPrintable(text));
        ScriptedPrompter::Notice(text, title);
    }
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override
    {
        trim();
        return ScriptedPrompter::InputBox(prompt, title, defaultText);
    }

private:
    // Runs before the new record is added, so shown can hold 101 entries. File dialogs and the
    // other prompts not overridden here add records without trimming, which is why this loops
    // rather than removing one.
    void trim()
    {
        while (shown.size() > 100)
            shown.removeFirst();
    }
};

DefaultPrompter& defaultPrompter()
{
    static DefaultPrompter p;
    return p;
}

Prompter* g_installed = nullptr;

// The low three bits hold the button set; icon and default button are ignored. YesNo with Question
// and DefaultButton2 is 4 + 32 + 256 = 292, and 292 & 7 = 4 answers Yes, not No.
int firstButtonAnswer(int style)
{
    switch (style & 7) {
    case Mb::OkOnly:
    case Mb::OkCancel:
        return Mb::Ok;
    case Mb::AbortRetryIgnore:
        return Mb::Abort;
    case Mb::YesNoCancel:
    case Mb::YesNo:
        return Mb::Yes;
    case Mb::RetryCancel:
        return Mb::Retry;
    default:
        return Mb::Ok;
    }
}

} // namespace

Prompter& prompter()
{
    return g_installed ? *g_installed : defaultPrompter();
}

void setPrompter(Prompter* p)
{
    g_installed = p;
}

ScriptedPrompter::ScriptedPrompter() = default;
ScriptedPrompter::~ScriptedPrompter()
{
    // The flush must come before the pointer is cleared, or the waiting notices would go to the
    // default prompter.
    if (g_installed == this) {
        FlushFailureNotices(); // the reporter's last notices are this prompter's
        g_installed = nullptr;
    }
    if (QCoreApplication::instance()) // not when statics go at the process's end
        EndFailurePass();             // what a later test reports is a failure of its own
}

void ScriptedPrompter::clear()
{
    // Flushing first brings the waiting notices into shown, where the next line drops them;
    // otherwise they would turn up after the clear.
    if (g_installed == this)
        FlushFailureNotices();
    shown.clear();
    m_answers.clear();
}

QStringList ScriptedPrompter::notices() const
{
    // Must precede the loop, since flushing may append to the list being walked.
    FlushFailureNotices(); // the reporter's, waiting for the end of their pass
    QStringList out;
    for (const PromptRecord& r : shown)
        if (r.kind == u"Notice")
            out << r.text;
    return out;
}

void ScriptedPrompter::Notice(const QString& text, const QString& title)
{
    // Bypasses next, so a notice neither reaches the handler nor uses up an answer queued for a
    // real prompt.
    PromptRecord r;
    r.kind = QStringLiteral("Notice");
    r.text = text;
    r.title = title;
    r.style = Mb::Exclamation;
    r.answer = int(Mb::Ok);
    shown.append(r);
}

QStringList ScriptedPrompter::messages() const
{
    QStringList out;
    for (const PromptRecord& r : shown)
        if (r.kind == u"MsgBox")
            out << r.text;
    return out;
}

// The handler goes first, and the queue loses an entry only when the handler gave an invalid
// variant. An invalid result tells the caller to use its default.
QVariant ScriptedPrompter::next(PromptRecord& r)
{
    QVariant a;
    if (handler)
        a = handler(r);
    if (!a.isValid() && !m_answers.isEmpty())
        a = m_answers.takeFirst();
    return a;
}

int ScriptedPrompter::MsgBox(const QString& text, int style, const QString& title)
{
    // 0x70 keeps the icon bits. OkOnly with Exclamation is 48, so its text is passed on; YesNo
    // with Question is 36, so an empty text is.
    NoteMessageBox((style & 7) == Mb::OkOnly && (style & 0x70) != Mb::Question ? text : QString(), true);
    // Reports the box as answered on leaving by whatever way, even when the handler throws.
    const auto answered = qScopeGuard([] { NoteMessageBox(QString(), false); });
    PromptRecord r{QStringLiteral("MsgBox"), text, title, style, {}, {}};
    const QVariant a = next(r);
    bool ok = false;
    // An answer that does not convert to a number, such as a text queued for another prompt, gives
    // way to the first button.
    int answer = a.toInt(&ok);
    if (!a.isValid() || !ok)
        answer = firstButtonAnswer(style);
    r.answer = answer;
    shown.append(r);
    return answer;
}

QString ScriptedPrompter::InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    PromptRecord r{QStringLiteral("InputBox"), prompt, title, 0, {}, defaultText};
    const QVariant a = next(r);
    const QString answer = a.isValid() ? a.toString() : QString();
    r.answer = answer;
    shown.append(r);
    return answer;
}

QString ScriptedPrompter::PasswordBox(const QString& prompt, const QString& title)
{
    PromptRecord r{QStringLiteral("PasswordBox"), prompt, title, 0, {}, {}};
    const QVariant a = next(r);
    shown.append(r); // what was typed stays out of the record
    return a.isValid() ? a.toString() : QString();
}

QString ScriptedPrompter::OpenFile(const QString& title, const QString& dir, const QString& filter)
{
    // The record's text is the starting folder; the chosen file is in the answer.
    PromptRecord r{QStringLiteral("OpenFile"), dir, title, 0, {}, filter};
    const QVariant a = next(r);
    const QString answer = a.isValid() ? a.toString() : QString();
    r.answer = answer;
    shown.append(r);
    return answer;
}

QString ScriptedPrompter::SaveFile(const QString& title, const QString& dir, const QString& filter, const QString& defaultName)
{
    PromptRecord r{QStringLiteral("SaveFile"), dir, title, 0, {}, defaultName.isEmpty() ? filter : filter + u'|' + defaultName};
    const QVariant a = next(r);
    const QString answer = a.isValid() ? a.toString() : QString();
    r.answer = answer;
    shown.append(r);
    return answer;
}

QString ScriptedPrompter::Folder(const QString& title, const QString& dir)
{
    PromptRecord r{QStringLiteral("Folder"), dir, title, 0, {}, {}};
    const QVariant a = next(r);
    const QString answer = a.isValid() ? a.toString() : QString();
    r.answer = answer;
    shown.append(r);
    return answer;
}

bool ScriptedPrompter::ShellExecute(const QString& file, const QString& verb)
{
    const bool print = verb.compare(QStringLiteral("print"), Qt::CaseInsensitive) == 0;
    PromptRecord r{print ? QStringLiteral("Print") : QStringLiteral("Open"), file, QString(), 0, {}, verb};
    const QVariant a = next(r);
    // Without a scripted answer the file counts as opened, so OpenDocument shows no notice.
    const bool answer = a.isValid() ? a.toBool() : true;
    r.answer = answer;
    shown.append(r);
    return answer;
}

bool OpenDocument(const QString& path, const QString& title)
{
    if (prompter().ShellExecute(path, QStringLiteral("open")))
        return true;
    prompter().Notice(QStringLiteral("Não foi possível abrir o documento. Foi gravado em: ")
                          + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                      title);
    return false;
}

} // namespace qv
