// Files, folders and processes; the open-file dialog; host forms of child windows.
#include "modcomdlg.h"
#include "modfiles.h"
#include "shell.h"
#include "modparentsform.h"
#include "testsupport.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Checks the file, folder and process helpers, the open and save dialogs, and the host windows
// given to child forms. The init slot builds a new sandbox before a test and cleanup drops it, so
// the special-folder lookups can be compared with paths inside that sandbox. The dialog tests
// first queue an answer in a ScopedPrompter, then call the dialog function and read back what the
// prompter was shown. Where one rule has several cases, a _data slot fills the rows that the slot
// of the same name fetches.
class TestModFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_sandbox = std::make_unique<qv::test::SandboxDirs>(); }
    void cleanup() { m_sandbox.reset(); }

    void fileExist_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("text") << QByteArray("a\r\n") << true;
        // A zero-byte file is on disk and still gives false, and so does one whose first line is
        // empty. The answer depends on text in the first line, not on mere presence.
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("empty first line") << QByteArray("\r\nmore\r\n") << false;
        QTest::newRow("no line end") << QByteArray("x") << true;
    }
    void fileExist()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closing flushes the buffered bytes, so FileExist sees the content when it opens the path
        // itself.
        f.close();
        QCOMPARE(modFileExist::FileExist(path), exists);
        QVERIFY(!modFileExist::FileExist(dir.filePath(QStringLiteral("none"))));
    }

    void canWriteFolder()
    {
        QTemporaryDir dir;
        QVERIFY(modFileExist::CanWriteFolder(dir.path()));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty()); // no probe file left behind
        QVERIFY(!modFileExist::CanWriteFolder(dir.filePath(QStringLiteral("missing"))));
    }

    void specialFolders()
    {
        // Folder numbers map to sandbox folders: 35 gives the data root and 0 the desktop. An
        // unmapped number such as 99 gives an empty string, not a fallback folder.
        QCOMPARE(modDirectorios::GetSpecialFolder(35), QDir(m_sandbox->dataRoot()).absolutePath());
        QCOMPARE(modDirectorios::GetSpecialFolder(0), QDir(m_sandbox->desktop()).absolutePath());
        QCOMPARE(modDirectorios::GetSpecialFolder(99), QString());
        QCOMPARE(modDirectorios::MakerFolder(), QDir(m_sandbox->dataRoot()).absolutePath() + QStringLiteral("/Zelt Software"));
        QVERIFY(modDirectorios::GetTempFolder().endsWith(QLatin1Char('/')));
        QCOMPARE(modDirectorios::GetTempFolder(), qv::PrivateTempFolder()); // the user's own, 0700
    }

    void killProcessMatchesExactName()
    {
        QTemporaryDir dir;
        const QString exact = dir.filePath(QStringLiteral("Upgrade"));
        // This name ends with the one to be killed, so a match on the end of the path would
        // wrongly hit it too.
        const QString longer = dir.filePath(QStringLiteral("MyUpgrade"));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), exact));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), longer));
        QProcess a, b;
        a.start(exact, {QStringLiteral("60")});
        b.start(longer, {QStringLiteral("60")});
        QVERIFY(a.waitForStarted());
        QVERIFY(b.waitForStarted());
        // the process table may show the new name a moment after the start on a busy machine
        QTRY_VERIFY_WITH_TIMEOUT(modProcessos::KillProcess(QStringLiteral("upgrade.EXE")), 5000);
        // The name matched despite its letter case and the .EXE that the real file lacks. Waiting
        // also reaps the child, so the second call below finds no Upgrade process left.
        QVERIFY(a.waitForFinished(5000));
        QCOMPARE(b.state(), QProcess::Running); // a name that merely ends with it is left alone
        QVERIFY(!modProcessos::KillProcess(QStringLiteral("Upgrade.exe")));
        QVERIFY(!modProcessos::KillProcess(QString()));
        b.kill();
        b.waitForFinished();
    }

    void filterStrings_data()
    {
        QTest::addColumn<QVariantList>("items");
        QTest::addColumn<QString>("expected"); // "|" stands for NUL
        // Items pair up as description and pattern. A further *.* pair is added unless one of the
        // given items is already *.*, and an extra NUL ends the list.
        QTest::newRow("all files") << QVariantList{QStringLiteral("Todos os ficheiros"), QStringLiteral("*.*")} << "Todos os ficheiros|*.*||";
        QTest::newRow("one pattern") << QVariantList{QStringLiteral("Template de Impressão"), QStringLiteral("*.doc")}
                                     << "Template de Impressão|*.doc|*.*|*.*||";
        // The missing pattern is filled in with *.*, but a filled-in one does not stop the further
        // pair, hence *.* three times.
        QTest::newRow("description only") << QVariantList{QStringLiteral("All Files")} << "All Files|*.*|*.*|*.*||";
        QTest::newRow("description all") << QVariantList{QStringLiteral("*.*"), QStringLiteral("*.txt")} << "*.*|*.txt||";
        // No items give an empty string, without even the closing NULs.
        QTest::newRow("none") << QVariantList{} << "";
    }
    void filterStrings()
    {
        QFETCH(QVariantList, items);
        QFETCH(QString, expected);
        QCOMPARE(modComDlg::MSA_CreateFilterString(items).replace(QChar(0), QLatin1Char('|')), expected);
    }

    void openFileName()
    {
        qv::test::ScopedPrompter prompter;
        prompter.p.answer(QStringLiteral("/srv/Modelos/Aviso.doc"));
        // The folder goes in and comes out: it starts as /srv and ends as the folder of the chosen
        // file, with a trailing slash.
        QVariant folder = QStringLiteral("/srv");
        QCOMPARE(modComDlg::OpenFileName(folder, QStringLiteral("Modelo"), QStringLiteral("Documentos"), QStringLiteral("*.doc")),
                 QStringLiteral("/srv/Modelos/Aviso.doc"));
        QCOMPARE(prompter.p.shown.first().kind, QStringLiteral("OpenFile"));
        QCOMPARE(prompter.p.shown.first().title, QStringLiteral("Modelo"));
        const modComDlg::FileDialogRecord& last = modComDlg::LastFileDialog();
        // The offset counts from zero: "/srv/Modelos/" has 13 characters, so the file name starts
        // at index 13.
        QCOMPARE(last.fileNameOffset, qint16(13));
        QCOMPARE(last.fullPath.left(last.fileNameOffset), QStringLiteral("/srv/Modelos/"));
        QCOMPARE(folder.toString(), QStringLiteral("/srv/Modelos/"));
        QCOMPARE(modComDlg::ToPrompterFilter(last.filter), QStringLiteral("Documentos|*.doc|*.*|*.*"));

        prompter.p.answer(QString()); // cancelled
        QCOMPARE(modComDlg::OpenFileName(folder, QString(), QString(), QString()), QString());
        // A cancelled dialog clears the record, so the path of the earlier choice cannot be taken
        // for a new one.
        QCOMPARE(modComDlg::LastFileDialog().fullPath, QString());
    }

    // The save twin: the type asked for and every file, the answer as chosen (no extension added), the
    // folder argument untouched.
    void saveFileName_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("result");
        QTest::newRow("no extension") << "/srv/Cartas/Carta" << "/srv/Cartas/Carta";
        QTest::newRow("blanks around") << "  /srv/Cartas/Carta.doc " << "/srv/Cartas/Carta.doc";
        QTest::newRow("cancelled") << "" << "";
    }
    void saveFileName()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, result);
        qv::test::ScopedPrompter prompter;
        prompter.p.answer(chosen);
        QString folder = QStringLiteral("/srv");
        QCOMPARE(modComDlg::SaveFileName(folder, QStringLiteral("Mailing Personalizado"), QString(), QStringLiteral("doc")), result);
        QCOMPARE(folder, QStringLiteral("/srv"));
        const qv::PromptRecord& shown = prompter.p.shown.first();
        QCOMPARE(shown.kind, QStringLiteral("SaveFile"));
        QCOMPARE(shown.title, QStringLiteral("Mailing Personalizado"));
        QCOMPARE(shown.text, QStringLiteral("/srv"));
        // The empty description keeps its place before the first bar, and "doc" is passed on as
        // given, without "*." in front.
        QCOMPARE(shown.detail, QStringLiteral("|doc|*.*|*.*"));
    }

    void hostForms()
    {
        QVERIFY(!modParentsForm::GetNewParent(nullptr));
        QObject notAWindow;
        QVERIFY(!modParentsForm::GetNewParent(&notAWindow));
        QWidget caller;
        // A QPointer turns null by itself when its object is deleted, which is how the end of this
        // test sees that the host is gone.
        QPointer<frmMainChilds> host = modParentsForm::GetNewParent(&caller);
        QVERIFY(host);
        QVERIFY(!host->isVisible());
        auto* window = new QWidget;
        modParentsForm::ShowOwned(window, host);
        // The window gets the host as parent yet stays a top-level window. A plain child widget
        // would be drawn inside the host instead.
        QVERIFY(window->isWindow());
        QCOMPARE(window->parentWidget(), host.data());
        // SetToDeletion puts the host in a queue and returns false; UnloadDeletions then deletes
        // it, and by Qt's parent rule the owned window goes with it.
        QVERIFY(!modParentsForm::SetToDeletion(host));
        QCOMPARE(modParentsForm::PendingDeletions(), 1);
        modParentsForm::UnloadDeletions();
        QVERIFY(!host);
        QCOMPARE(modParentsForm::PendingDeletions(), 0);
    }

private:
    std::unique_ptr<qv::test::SandboxDirs> m_sandbox;
};

QTEST_MAIN(TestModFiles)
#include "tst_modfiles.moc"
