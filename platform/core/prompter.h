#pragma once
/** @file One prompter for every dialog the system shows: message boxes, input boxes, file and folder
 *  dialogs, opening or printing a file with its program. Programs install the Qt one (QvPlatformUi);
 *  tests install ScriptedPrompter, which answers from a queue and records what was shown. */
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace qv {

/** VB MsgBox styles and answers. */
namespace Mb {
enum Buttons { OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum Icons { Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum Default { DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512 };
enum Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
// Styles combine as in VB (Mb::YesNo | Mb::Question | Mb::DefaultButton2) without C++20's warning
// about mixing enumerations.
constexpr int operator|(Buttons a, Icons b) { return int(a) | int(b); }
constexpr int operator|(Buttons a, Default b) { return int(a) | int(b); }
constexpr int operator|(Icons a, Buttons b) { return int(a) | int(b); }
constexpr int operator|(Icons a, Default b) { return int(a) | int(b); }
constexpr int operator|(Default a, Buttons b) { return int(a) | int(b); }
constexpr int operator|(Default a, Icons b) { return int(a) | int(b); }
constexpr int operator+(Buttons a, Icons b) { return int(a) + int(b); }
constexpr int operator+(Buttons a, Default b) { return int(a) + int(b); }
constexpr int operator+(Icons a, Buttons b) { return int(a) + int(b); }
constexpr int operator+(Icons a, Default b) { return int(a) + int(b); }
constexpr int operator+(Default a, Buttons b) { return int(a) + int(b); }
constexpr int operator+(Default a, Icons b) { return int(a) + int(b); }
}

struct PromptRecord {
    QString kind;    ///< "MsgBox", "InputBox", "PasswordBox", "OpenFile", "SaveFile", "Folder", "Open", "Print"
    QString text;    ///< message, prompt, or file
    QString title;
    int style = 0;   ///< MsgBox style
    QVariant answer; ///< what was answered
    QString detail;  ///< InputBox: the default text; OpenFile/SaveFile: the filter (and "|" default name); Open/Print: the verb
};

class Prompter {
public:
    virtual ~Prompter() = default;
    /** VB MsgBox: returns an Mb::Answer. */
    virtual int MsgBox(const QString& text, int style = Mb::OkOnly, const QString& title = QString()) = 0;
    /** VB InputBox: the typed text, "" on Cancel. */
    virtual QString InputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString()) = 0;
    /** An input box with one masked text box, OK and Cancel: the typed text, "" on Cancel. The text is never
     *  logged or recorded. A prompter that has none answers "" (Cancel). */
    virtual QString PasswordBox(const QString& prompt, const QString& title = QString())
    {
        Q_UNUSED(prompt);
        Q_UNUSED(title);
        return QString();
    }
    /** Open-file dialog; filter as "Texto (*.txt)|*.txt|Todos (*.*)|*.*" or a Qt filter; "" on cancel. */
    virtual QString OpenFile(const QString& title, const QString& dir, const QString& filter) = 0;
    /** Open-file dialog that also takes the typed name of a file that does not exist (returned as its full
     *  path); by default OpenFile. */
    virtual QString OpenAnyFile(const QString& title, const QString& dir, const QString& filter)
    {
        return OpenFile(title, dir, filter);
    }
    virtual QString SaveFile(const QString& title, const QString& dir, const QString& filter, const QString& defaultName = QString()) = 0;
    virtual QString Folder(const QString& title, const QString& dir) = 0;
    /** Opens (verb "open") or prints (verb "print") a file with the desktop's default handler. */
    virtual bool ShellExecute(const QString& file, const QString& verb = QStringLiteral("open")) = 0;
    /** A short notice with an OK button only, telling the user what could not be done; it takes no answer.
     *  By default a message box with the exclamation icon. */
    virtual void Notice(const QString& text, const QString& title = QString()) { MsgBox(text, Mb::Exclamation, title); }
};

/** The process-wide prompter (a ScriptedPrompter answering defaults when none is installed). */
Prompter& prompter();
/** Installs p (not owned); nullptr restores the default. */
void setPrompter(Prompter* p);

/** Test prompter: answers come from a queue (a MsgBox answer int, an InputBox/file text), or a handler;
 *  with neither, MsgBox answers the first button (Ok/Yes/Abort/Retry) and the others answer "". */
class ScriptedPrompter : public Prompter {
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;
    /** Queue an answer for the next prompt of any kind. */
    void answer(const QVariant& a) { m_answers.append(a); }
    /** Called for each prompt before the queue; return a valid QVariant to answer. */
    std::function<QVariant(const PromptRecord&)> handler;
    /** Everything shown so far. */
    QList<PromptRecord> shown;
    /** Texts of the MsgBoxes shown so far. */
    QStringList messages() const;
    /** Texts of the notices shown so far (kind "Notice"; they take no answer from the queue), the reporter's
     *  waiting for the end of their pass first shown (qv::FlushFailureNotices). */
    QStringList notices() const;
    /** Forgets what was shown (the reporter's notices waiting for the end of their pass with it) and the
     *  queued answers. */
    void clear();

    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    /** Answers from the queue like InputBox; the record keeps the prompt and title, never the answer. */
    QString PasswordBox(const QString& prompt, const QString& title = QString()) override;
    QString OpenFile(const QString& title, const QString& dir, const QString& filter) override;
    QString SaveFile(const QString& title, const QString& dir, const QString& filter, const QString& defaultName) override;
    QString Folder(const QString& title, const QString& dir) override;
    bool ShellExecute(const QString& file, const QString& verb) override;
    void Notice(const QString& text, const QString& title = QString()) override;

private:
    QVariant next(PromptRecord& r);
    QList<QVariant> m_answers;
};

/** Opens a document the suite made with the desktop's opener; when nothing can open it, tells the user
 *  where it was written ("Não foi possível abrir o documento. Foi gravado em: <caminho>"). */
bool OpenDocument(const QString& path, const QString& title = QString());

/** Shorthand for prompter().MsgBox. */
inline int MsgBox(const QString& text, int style = Mb::OkOnly, const QString& title = QString())
{ return prompter().MsgBox(text, style, title); }

} // namespace qv
