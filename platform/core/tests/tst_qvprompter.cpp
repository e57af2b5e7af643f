// The prompters: the scripted one of the tests and the Qt dialogs of the programs.
#include "faultlog.h"
#include "prompter.h"
#include "qtprompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace qv;

// Drives the prompter functions twice over, once with a scripted prompter that answers from memory
// and records what it was asked, and once with real Qt dialogs answered by a timer. setPrompter
// chooses the process-wide prompter that the free MsgBox and prompter() use, so a slot that
// installs one puts nullptr back before it ends. A modal Qt dialog blocks its caller, so whatever
// will press its button has to be scheduled before the call that opens it.
class TstQvPrompter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scriptedDefaults_data();
    void scriptedDefaults();
    void scriptedQueueAndHandler();
    void defaultPrompterNeverBlocks();
    void qtMessageBox_data();
    void qtMessageBox();
    void qtInputBox();
    void titlesOfTheDeliverable();
    void qtNoticeDoesNotWait();
    void passwordBoxKeepsTheTextOut();
    void qtFileDialogFilter();
    void qtShellExecuteMissingFile();
    void offscreenKeepsTheAnsweringPrompter();
};

// Pairs style flags with the button a scripted prompter picks when nothing is queued, which is the
// first button of the set.
void TstQvPrompter::scriptedDefaults_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("answer");
    QTest::newRow("ok") << int(Mb::OkOnly | Mb::Information) << int(Mb::Ok);
    QTest::newRow("ok cancel") << int(Mb::OkCancel) << int(Mb::Ok);
    QTest::newRow("abort retry ignore") << int(Mb::AbortRetryIgnore | Mb::Critical) << int(Mb::Abort);
    // DefaultButton3 marks Cancel here, yet Yes is expected: the scripted answer goes by button
    // order and ignores the default flag.
    QTest::newRow("yes no cancel") << int(Mb::YesNoCancel | Mb::DefaultButton3) << int(Mb::Yes);
    QTest::newRow("yes no") << int(Mb::YesNo | Mb::Question) << int(Mb::Yes);
    QTest::newRow("retry cancel") << int(Mb::RetryCancel) << int(Mb::Retry);
}

void TstQvPrompter::scriptedDefaults()
{
    QFETCH(int, style);
    QFETCH(int, answer);
    ScriptedPrompter p;
    QCOMPARE(p.MsgBox(QStringLiteral("Pergunta"), style, QStringLiteral("Título")), answer);
    QCOMPARE(p.shown.size(), 1);
    QCOMPARE(p.shown[0].kind, QStringLiteral("MsgBox"));
    QCOMPARE(p.shown[0].style, style);
    QCOMPARE(p.shown[0].title, QStringLiteral("Título"));
    QCOMPARE(p.shown[0].answer.toInt(), answer);
    // With no queued answer an input box behaves as if cancelled, so the offered default "def" is
    // not returned.
    QCOMPARE(p.InputBox(QStringLiteral("Nome?"), QString(), QStringLiteral("def")), QString());
    QCOMPARE(p.OpenFile(QStringLiteral("Abrir"), QStringLiteral("/tmp"), QStringLiteral("Texto (*.txt)|*.txt")), QString());
    // Nothing is opened, but the call reports success; the verb "print" turns the record's kind
    // into Print.
    QVERIFY(p.ShellExecute(QStringLiteral("/tmp/x.pdf"), QStringLiteral("print")));
    QCOMPARE(p.shown.last().kind, QStringLiteral("Print"));
}

void TstQvPrompter::scriptedQueueAndHandler()
{
    ScriptedPrompter p;
    setPrompter(&p);
    // One queue serves every kind of prompt and is consumed in call order: No goes to the message
    // box, Maria to the input box and the path to the save dialog.
    p.answer(int(Mb::No));
    p.answer(QStringLiteral("Maria"));
    p.answer(QStringLiteral("/tmp/a.txt"));
    QCOMPARE(MsgBox(QStringLiteral("Apagar?"), Mb::YesNo), int(Mb::No));
    QCOMPARE(prompter().InputBox(QStringLiteral("Nome?")), QStringLiteral("Maria"));
    QCOMPARE(prompter().SaveFile(QStringLiteral("Gravar"), QStringLiteral("/tmp"), QString(), QStringLiteral("a.txt")), QStringLiteral("/tmp/a.txt"));
    QCOMPARE(p.shown[1].detail, QString()); // no default text given
    // A file prompt's detail joins the filter and the suggested name with a bar, so an empty
    // filter and a.txt give "|a.txt".
    QCOMPARE(p.shown[2].detail, QStringLiteral("|a.txt"));
    // The handler comes before the queue; an invalid answer from it falls through to the queue.
    p.answer(int(Mb::Cancel));
    // Returning an invalid QVariant is how the handler declines. It answers "Sair?" itself, which
    // leaves the queued Cancel untouched for "Outra?".
    p.handler = [](const PromptRecord& r) { return r.text.contains(QStringLiteral("Sair")) ? QVariant(int(Mb::Yes)) : QVariant(); };
    QCOMPARE(MsgBox(QStringLiteral("Sair?"), Mb::YesNoCancel), int(Mb::Yes));
    QCOMPARE(MsgBox(QStringLiteral("Outra?"), Mb::YesNoCancel), int(Mb::Cancel));
    QCOMPARE(MsgBox(QStringLiteral("Mais?"), Mb::YesNoCancel), int(Mb::Yes)); // queue empty: first button
    // messages() lists message box texts only: the input box and the save dialog were recorded in
    // shown as well, but do not appear here.
    QCOMPARE(p.messages(), QStringList({QStringLiteral("Apagar?"), QStringLiteral("Sair?"), QStringLiteral("Outra?"), QStringLiteral("Mais?")}));
    p.clear();
    QVERIFY(p.shown.isEmpty());
    setPrompter(nullptr);
}

// With no prompter installed, prompts are still answered at once, by the same rules as an empty
// script: first button for a box, empty text for a folder.
void TstQvPrompter::defaultPrompterNeverBlocks()
{
    setPrompter(nullptr);
    QCOMPARE(MsgBox(QStringLiteral("Sem prompter"), Mb::OkCancel), int(Mb::Ok));
    QCOMPARE(prompter().Folder(QStringLiteral("Pasta"), QStringLiteral("/tmp")), QString());
    {
        // A destroyed scripted prompter uninstalls itself.
        ScriptedPrompter p;
        setPrompter(&p);
    }
    // The scripted object is gone by now, so this call would reach a dead prompter if its
    // destructor had left it installed.
    QCOMPARE(MsgBox(QStringLiteral("Outra vez"), Mb::YesNo), int(Mb::Yes));
}

/** Presses a button of the next message box, found by its text. */
static void pressLater(const QString& buttonText, QString* seenTitle = nullptr, QString* seenDefault = nullptr)
{
    // The timer fires inside the dialog's own event loop, while the caller is still blocked in
    // MsgBox. The lambda copies the two pointers, so the strings behind them must outlive the
    // shot.
    QTimer::singleShot(50, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (seenTitle)
            *seenTitle = box->windowTitle();
        // The text is stored with its mnemonic ampersand, which is why the expected default reads
        // "&Não" while the button to press is given as "Não".
        if (seenDefault && box->defaultButton())
            *seenDefault = box->defaultButton()->text();
        // The ampersand is stripped from a copy of the text, so "&Sim" matches "Sim" and the
        // button itself keeps its label.
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove(u'&') == buttonText) {
                b->click();
                return;
            }
        // No button has that text: the box is closed anyway, otherwise the blocked MsgBox call
        // would never return.
        box->reject();
    });
}

// The press column holds the text without the mnemonic, defaultButton the text as the button
// carries it. Rows without a DefaultButton flag expect the first button to be the default.
void TstQvPrompter::qtMessageBox_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("defaultButton");
    QTest::newRow("ok") << int(Mb::OkOnly) << "OK" << int(Mb::Ok) << "OK";
    QTest::newRow("cancel") << int(Mb::OkCancel | Mb::DefaultButton2) << "Cancelar" << int(Mb::Cancel) << "Cancelar";
    QTest::newRow("no") << int(Mb::YesNo | Mb::Question | Mb::DefaultButton2) << "Não" << int(Mb::No) << "&Não";
    QTest::newRow("yes") << int(Mb::YesNoCancel) << "Sim" << int(Mb::Yes) << "&Sim";
    // The third button of abort, retry, ignore is Ignorar, so DefaultButton3 must make that one
    // the default.
    QTest::newRow("ignore") << int(Mb::AbortRetryIgnore | Mb::DefaultButton3) << "Ignorar" << int(Mb::Ignore) << "&Ignorar";
    QTest::newRow("retry") << int(Mb::RetryCancel) << "Repetir" << int(Mb::Retry) << "&Repetir";
}

void TstQvPrompter::qtMessageBox()
{
    QFETCH(int, style);
    QFETCH(QString, press);
    QFETCH(int, answer);
    QFETCH(QString, defaultButton);
    QString title, shownDefault;
    // Has to come before MsgBox, which does not return until the box is closed.
    pressLater(press, &title, &shownDefault);
    QCOMPARE(QtPrompterInstance().MsgBox(QStringLiteral("Texto"), style, QStringLiteral("Sistema de Segurança")), answer);
    QCOMPARE(title, QStringLiteral("Sistema de Segurança"));
    QCOMPARE(shownDefault, defaultButton);
}

// A box without a title of its own takes the program's application title, never its file name; a failure's
// notice, the caption of the window the user is in.
void TstQvPrompter::titlesOfTheDeliverable()
{
    // The two names differ on purpose, so the checks below can tell that the first is used as a
    // title and the second is not.
    SetApplicationTitle(QStringLiteral("QV Gestão Software"), QStringLiteral("QvLauncher"));
    QString title;
    pressLater(QStringLiteral("OK"), &title);
    QtPrompterInstance().MsgBox(QStringLiteral("Texto"), Mb::OkOnly, QString());
    QCOMPARE(title, QStringLiteral("QV Gestão Software"));
    QCOMPARE(ApplicationTitle(), QStringLiteral("QV Gestão Software"));

    ScriptedPrompter p;
    setPrompter(&p);
    QCOMPARE(NoticeTitle(), QStringLiteral("QV Gestão Software")); // no window
    QWidget window;
    window.setWindowTitle(QStringLiteral("Grupos de Utilizadores"));
    window.show();
    window.activateWindow();
    // The notice takes its caption from the active window, and the window system grants activation
    // some time after it is asked for, so the test waits for it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCoreApplication::processEvents();
    ReportErrorText(QStringLiteral("frmGroup"), QStringLiteral("Command1_Click"), QStringLiteral("O grupo não foi gravado."));
    // A notice is a fixed sentence, a blank line and the reported text; the form and procedure
    // names passed to ReportErrorText stay out of it.
    QCOMPARE(p.notices(), QStringList{QStringLiteral("Não foi possível concluir a operação.\n\nO grupo não foi gravado.")});
    QCOMPARE(p.shown.constLast().title, QStringLiteral("Grupos de Utilizadores"));
    // A failure the window has just told in a box of its own gets no notice.
    QCoreApplication::processEvents();
    p.MsgBox(QStringLiteral("Erro: não foi possível construir esta listagem.\n\nFalta a coluna chave."), Mb::Information, QString());
    // The box text contains only the part before the bar, so recognising the same failure cannot
    // depend on the whole report, whose tail is "LIST_ID = 1".
    ReportErrorText(QStringLiteral("FrmMain"), QStringLiteral("FillList"), QStringLiteral("Falta a coluna chave.| LIST_ID = 1"));
    // Still the one notice from the first report.
    QCOMPARE(p.notices().size(), 1);
    setPrompter(nullptr);
    // The application title outlives the slot, so it is emptied again for the ones that follow.
    SetApplicationTitle(QString(), QString());
}

// The Qt notice does not wait for its OK: the caller goes on; a second failure while it is up joins it.
void TstQvPrompter::qtNoticeDoesNotWait()
{
    // No timer is set to press anything: both calls have to return while the box is still up.
    QtPrompterInstance().Notice(QStringLiteral("Primeira falha."), QStringLiteral("Importação"));
    QtPrompterInstance().Notice(QStringLiteral("Segunda falha."), QStringLiteral("Importação"));
    // Notice hands back no box, so it is looked up among the top-level windows, skipping any that
    // are not visible.
    QMessageBox* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            shown = box;
    QVERIFY(shown);
    QCOMPARE(shown->windowTitle(), QStringLiteral("Importação"));
    QCOMPARE(shown->text(), QStringLiteral("Primeira falha.\n\nSegunda falha."));
    // Not waiting does not mean modeless: the caller runs on, but the other windows take no input
    // until the notice is closed.
    QCOMPARE(shown->windowModality(), Qt::ApplicationModal);
    // A QPointer turns null when its object is destroyed, so it shows that the box deletes itself
    // after the click. QTRY_VERIFY keeps the event loop running until then.
    QPointer<QMessageBox> guard(shown);
    shown->buttons().constFirst()->click();
    QTRY_VERIFY(!guard);
}

void TstQvPrompter::qtInputBox()
{
    setPrompter(&QtPrompterInstance());
    QTimer::singleShot(50, [] {
        auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        // Appending to the present text, not replacing it, proves that the default was filled in:
        // "Ana" becomes "Ana!".
        d->setTextValue(d->textValue() + QStringLiteral("!"));
        d->accept();
    });
    QCOMPARE(prompter().InputBox(QStringLiteral("Nome?"), QStringLiteral("T"), QStringLiteral("Ana")), QStringLiteral("Ana!"));
    QTimer::singleShot(50, [] {
        if (auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget()))
            d->reject();
    });
    // Cancel gives empty text although "Ana" was standing in the field.
    QCOMPARE(prompter().InputBox(QStringLiteral("Nome?"), QStringLiteral("T"), QStringLiteral("Ana")), QString());
    setPrompter(nullptr);
}

void TstQvPrompter::passwordBoxKeepsTheTextOut()
{
    // Scripted: answered from the queue, recorded without what was typed.
    ScriptedPrompter p;
    p.answer(QStringLiteral("s3gredo"));
    QCOMPARE(p.PasswordBox(QStringLiteral("Acesso protegido por password:"), QStringLiteral("Acesso Restrito")),
             QStringLiteral("s3gredo"));
    QCOMPARE(p.shown.size(), 1);
    QCOMPARE(p.shown[0].kind, QStringLiteral("PasswordBox"));
    QCOMPARE(p.shown[0].title, QStringLiteral("Acesso Restrito"));
    // Unlike a message box, whose record holds the reply, a password record has an invalid answer,
    // so what was typed cannot leak through shown.
    QVERIFY(!p.shown[0].answer.isValid());
    QVERIFY(p.shown[0].detail.isEmpty());
    QCOMPARE(p.PasswordBox(QStringLiteral("Outra?")), QString()); // queue empty: Cancel

    // Qt: one masked box; Cancel gives "".
    setPrompter(&QtPrompterInstance());
    // Starts as Normal so that the check below fails if the timer never met the dialog.
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    QTimer::singleShot(50, [&mode] {
        auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        // The echo mode can only be read while the dialog is open; the reference stays valid
        // because PasswordBox blocks inside this scope.
        mode = d->textEchoMode();
        d->setTextValue(QStringLiteral("abc"));
        d->accept();
    });
    QCOMPARE(prompter().PasswordBox(QStringLiteral("Password:"), QStringLiteral("T")), QStringLiteral("abc"));
    QCOMPARE(mode, QLineEdit::Password);
    QTimer::singleShot(50, [] {
        if (auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget()))
            d->reject();
    });
    QCOMPARE(prompter().PasswordBox(QStringLiteral("Password:"), QStringLiteral("T")), QString());
    setPrompter(nullptr);
}

// Opens a real file dialog with a VB filter, made of label and pattern pairs separated by bars,
// and reads back the name filters Qt was given.
void TstQvPrompter::qtFileDialogFilter()
{
    setPrompter(&QtPrompterInstance());
    QStringList filters;
    QTimer::singleShot(100, [&filters] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        filters = d->nameFilters();
        // The filters are copied out first; closing the dialog then releases the blocked OpenFile,
        // which returns empty text.
        d->reject();
    });
    QCOMPARE(prompter().OpenFile(QStringLiteral("Abrir"), QDir::tempPath(),
                                 QStringLiteral("Texto (*.txt)|*.txt|Imagens|*.bmp;*.jpg|Todos (*.*)|*.*")),
             QString());
    // A label that already shows its pattern is kept as it is. "Imagens" has none, so its patterns
    // are added with the semicolon turned into a blank: "*.bmp;*.jpg" gives "Imagens (*.bmp
    // *.jpg)".
    QCOMPARE(filters, QStringList({QStringLiteral("Texto (*.txt)"), QStringLiteral("Imagens (*.bmp *.jpg)"), QStringLiteral("Todos (*.*)")}));
    setPrompter(nullptr);
}

// No timer stands ready to close a dialog, so the failure has to come back as false without asking
// anybody.
void TstQvPrompter::qtShellExecuteMissingFile()
{
    QVERIFY(!QtPrompterInstance().ShellExecute(QStringLiteral("/nonexistent/file.pdf"), QStringLiteral("open")));
}

void TstQvPrompter::offscreenKeepsTheAnsweringPrompter()
{
    setPrompter(nullptr);
    InstallQtPrompter(); // the tests run offscreen: nobody could answer a real dialog
    // Compares addresses: the install call must have left the answering prompter in place, not the
    // Qt one.
    QVERIFY(&prompter() != &QtPrompterInstance());
    QCOMPARE(MsgBox(QStringLiteral("Continuar?"), Mb::YesNo), int(Mb::Yes));
}

// The dialogs are widgets and need a QApplication, which this form of main creates.
QTEST_MAIN(TstQvPrompter)
#include "tst_qvprompter.moc"
