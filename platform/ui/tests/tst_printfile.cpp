// A print that goes to a PDF file proposes the desktop folder and the document's title.
#include "printfile.h"
#include "testsupport.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

// Checks the name and folder proposed when a print ends in a PDF file, from the plain function up
// to the dialogs a user sees. The rows of fileName_data feed fileName, which fixes how a title
// becomes a path; the other tests hand a printer and then a print preview to ProposePdfFile and
// expect a path of the same form. Expected paths are built on desktop() of a SandboxDirs made at
// the start of each test.
class tst_PrintFile : public QObject {
    Q_OBJECT
private slots:
    void fileName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file");
        QTest::newRow("the list's title") << QStringLiteral("Contas bancárias") << QStringLiteral("Contas bancárias.pdf");
        QTest::newRow("blanks around") << QStringLiteral("  Clientes ") << QStringLiteral("Clientes.pdf");
        // The leading dots go and each slash becomes an underscore, so the result stays one name
        // inside the desktop folder.
        QTest::newRow("no folders from the title") << QStringLiteral("../Vendas 1/2") << QStringLiteral("_Vendas 1_2.pdf");
        // One underscore per character, runs not merged: ">|" between c and d gives two, and the
        // closing "?*" two more.
        QTest::newRow("characters a file cannot hold") << QStringLiteral("A: \"b\" <c>|d?*")
                                                        << QStringLiteral("A_ _b_ _c__d__.pdf");
        QTest::newRow("no title") << QString() << QStringLiteral("Listagem.pdf");
    }
    void fileName()
    {
        QFETCH(QString, title);
        QFETCH(QString, file);
        qv::test::SandboxDirs dirs;
        QCOMPARE(qv::PdfFileFor(title), QDir(dirs.desktop()).filePath(file));
    }

    void printerWithoutPrinter()
    {
        qv::test::SandboxDirs dirs;
        QPrinter printer(QPrinter::HighResolution);
        // Without an installed printer QPrinter falls back to PDF output, so the native format
        // here means that one was found.
        if (printer.outputFormat() == QPrinter::NativeFormat)
            QSKIP("a printer is installed: the printer keeps printing to it");
        qv::ProposePdfFile(printer, QStringLiteral("Contas bancárias"));
        QCOMPARE(printer.docName(), QStringLiteral("Contas bancárias"));
        QCOMPARE(printer.outputFileName(), QDir(dirs.desktop()).filePath(QStringLiteral("Contas bancárias.pdf")));
    }

    void previewProposesTheFile()
    {
        qv::test::SandboxDirs dirs;
        const QString expected = QDir(dirs.desktop()).filePath(QStringLiteral("Clientes.pdf"));
        QPrintPreviewDialog preview;
        qv::ProposePdfFile(preview, QStringLiteral("Clientes"));
        QCOMPARE(preview.printer()->docName(), QStringLiteral("Clientes"));

        // The print dialog the preview opens: its file field for printing to a file.
        auto* dialog = new QPrintDialog(preview.printer(), &preview);
        // Polishes the dialog as a first show would, without opening it.
        dialog->ensurePolished();
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        QVERIFY(field);
        QCOMPARE(field->text(), expected);

        // The preview's print button: the dialog it opens proposes the file.
        QString proposed;
        QTimer poll;
        poll.setInterval(50);
        // trigger() below blocks in the opened dialog's own event loop, so this timer, started
        // beforehand, has to read the proposal and close the dialog. The visibility check passes
        // over the dialog built above, which is a top-level widget too but never shown.
        QObject::connect(&poll, &QTimer::timeout, [&proposed, &poll] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible())
                    continue;
                if (auto* pd = qobject_cast<QPrintDialog*>(w)) {
                    if (auto* f = pd->findChild<QLineEdit*>(QStringLiteral("filename")))
                        proposed = f->text();
                    pd->reject();
                    poll.stop();
                } else if (auto* fd = qobject_cast<QFileDialog*>(w)) {
                    proposed = fd->selectedFiles().value(0);
                    fd->reject();
                    poll.stop();
                }
            }
        });
        poll.start();
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QAction* print = nullptr;
        // The action's text depends on the translations loaded, so either language is accepted.
        for (QToolBar* bar : preview.findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->text().contains(QStringLiteral("Imprimir"), Qt::CaseInsensitive)
                    || a->text().contains(QStringLiteral("Print"), Qt::CaseInsensitive))
                    print = a;
        QVERIFY(print);
        print->trigger();
        QCOMPARE(proposed, expected);
    }
};

QTEST_MAIN(tst_PrintFile)
#include "tst_printfile.moc"
