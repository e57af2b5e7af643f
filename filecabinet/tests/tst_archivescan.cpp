// Scanning: the preferences and number boxes, the order in which the form drives the scanner (a recording
// fake), pages of a document filed once, page files (TIFF pages appended through libtiff), and the SANE
// adapter against SANE's "test" device in a private configuration folder.
#include "archivestore.h"
#include "fakescanner.h"
#include "frmdigitalizar.h"
#include "frmopcoesscanner.h"
#include "modregistry.h"
#include "registrystore.h"
#include "sanescanner.h"
#include "scanprefs.h"
#include "shell.h"
#include "saneconfig.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace qv::archive;

namespace {

// Writes one stored preference the way the application does, through modRegistry under the scanner
// key. The preferences are read while the form loads, so a test calls it before loadedForm().
void storePreference(const char* name, const QString& value)
{
    modRegistry::DefinirValorString(ScannerKey(), QString::fromLatin1(name), value);
}

} // namespace

// Each test follows one path: init() makes a private sandbox and a recording prompter, the test
// stores its preferences, loadedForm() builds the form over a FakeScanner, and the test then
// clicks Command2_Click and compares the fake's call log, the prompts and the files. The SANE
// tests skip the form and drive a SaneScanner directly. QTest runs init() and cleanup() around
// every data row, so no row sees another's preferences or files.
class TestArchiveScan : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<qv::test::SandboxDirs> m_sandbox;
    std::unique_ptr<qv::test::ScopedPrompter> m_prompter;
    FakeScanner* m_fake = nullptr; // the adapter of the form under test (owned by the form)

    /** A form over a fresh fake adapter, loaded as when shown. */
    std::unique_ptr<FrmDigitalizar> loadedForm(qv::db::Connection& c, const std::function<void(FakeScanner&)>& setup,
                                               bool scannerInterface = false)
    {
        // The factory has to be in place before the form asks for its adapter. It outlives this
        // call, so setup is captured by value. setup runs on the fake before the form receives it,
        // which is the only moment to influence what the form sees while loading.
        SetScannerFactory([this, setup] {
            auto f = std::make_unique<FakeScanner>();
            setup(*f);
            // The raw pointer is taken before ownership moves on; the object itself stays where it
            // is. With two forms in one test m_fake follows the newest, and it must not be used
            // once that form is gone.
            m_fake = f.get();
            return std::unique_ptr<ScannerAdapter>(std::move(f));
        });
        auto form = std::make_unique<FrmDigitalizar>(c);
        // Set before show(), because the value already reaches the scanner during loading, as
        // "12=true" or "12=false" in the call log.
        form->ScannerInterface = scannerInterface;
        form->show();
        QCoreApplication::processEvents();
        return form;
    }

    /** A storage root folder, stored as the "Contabilidade" section's; "" when it could not be made. */
    QString archiveRoot()
    {
        // mkdir() fails when the folder already exists, so this works once per sandbox, which
        // means once per test row. The registry value is written only after the folder was made.
        const QString root = m_sandbox->dataRoot() + "/arq";
        const bool ok = QDir().mkdir(root)
            && modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"), "ArquivoDocumental", root);
        return ok ? root : QString();
    }

private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<qv::test::SandboxDirs>();
        m_prompter = std::make_unique<qv::test::ScopedPrompter>();
    }
    void cleanup()
    {
        // The factory captures the test object and a setup function, so it is dropped before the
        // next test can build a form with it. The forms are locals of the tests and are already
        // destroyed here. The prompter then goes before the sandbox, the reverse of init().
        SetScannerFactory({});
        m_prompter.reset();
        m_sandbox.reset();
    }

    void numberBoxes_data()
    {
        // One table serves both boxes: resolution true goes to ValidResolution, false to
        // ValidJpegQuality. Numbers outside the range are moved to its nearest end, so 20 becomes
        // 50 and 3000 becomes 2400, while a quality of 100 becomes 99. Text that is no number
        // gives no value at all.
        QTest::addColumn<bool>("resolution");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // "" = not a number
        QTest::newRow("resolution kept") << true << "150" << "150";
        QTest::newRow("resolution leading zero") << true << "0150" << "150";
        QTest::newRow("resolution too low") << true << "20" << "50";
        QTest::newRow("resolution too high") << true << "3000" << "2400";
        // The decimal comma is accepted and written back as typed; the fraction is dropped later,
        // when the scan starts (see scanStart_data).
        QTest::newRow("resolution fraction") << true << "300,5" << "300,5";
        QTest::newRow("resolution text") << true << "abc" << "";
        QTest::newRow("resolution empty") << true << "" << "";
        QTest::newRow("quality zero") << false << "0" << "1";
        QTest::newRow("quality negative") << false << "-5" << "1";
        QTest::newRow("quality hundred") << false << "100" << "99";
        QTest::newRow("quality kept") << false << "75" << "75";
        QTest::newRow("quality text") << false << "alta" << "";
    }
    void numberBoxes()
    {
        QFETCH(bool, resolution);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        const std::optional<double> v = resolution ? ValidResolution(typed) : ValidJpegQuality(typed);
        // Both directions are checked: a number must give a value and a non-number must give none,
        // before NumberText turns the value back into the text of the box.
        QCOMPARE(v.has_value(), !shown.isEmpty());
        if (v)
            QCOMPARE(NumberText(*v), shown);
    }

    void storedValues_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("isStored");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("pixelOption");
        // A null QString marks "nothing stored", which counts as valid. That differs from
        // "cinzento", which is stored but not valid. PixelOption falls back to 1 in both cases.
        QTest::newRow("nothing") << QString() << false << true << 1;
        QTest::newRow("grey") << "1" << true << true << 1;
        QTest::newRow("colour") << "2" << true << true << 2;
        QTest::newRow("black and white") << "3" << true << true << 3;
        // 7 is a proper number, so it is valid, but it names none of the three options and
        // PixelOption answers 1.
        QTest::newRow("unknown number") << "7" << true << true << 1;
        QTest::newRow("text") << "cinzento" << true << false << 1;
    }
    void storedValues()
    {
        QFETCH(QString, stored);
        QFETCH(bool, isStored);
        QFETCH(bool, valid);
        QFETCH(int, pixelOption);
        // isNull() and not isEmpty(): only the null string of the first row becomes a
        // database-style Null, any other text is passed on as it stands.
        const QVariant v = stored.isNull() ? qv::Null() : QVariant(stored);
        const StoredNumber n = ReadStoredNumber(v);
        QCOMPARE(n.stored, isStored);
        QCOMPARE(n.valid, valid);
        QCOMPARE(PixelOption(v), pixelOption);
        QCOMPARE(ScannerPixelType(3), 0); // black and white reaches the scanner as 0
        QCOMPARE(ScannerPixelType(1), 1);
        QCOMPARE(ScannerPixelType(2), 2);
    }

    // The form's first opening, with and without stored preferences.
    void loading_data()
    {
        QTest::addColumn<QStringList>("stored"); // name=value, "registry:" first when kept in the registry itself
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("state"); // scanner|option|resolution|type|multi|auto|duplex|quality visible
        // The calls every load with a ready scanner begins with. The rows differ in what follows:
        // "15?" and "15=1" when no usable source index is stored, or "15=0" twice when index 0 is.
        const QStringList readyLoad{"1", "16=20", "12=false", "41=true", "11=true", "13=true", "14", "4(0)", "4(1)"};
        QTest::newRow("nothing stored") << QStringList{} << true << (readyLoad + QStringList{"15?", "15=1"})
                                        << "Scanner B|1|200|JPG|0|0|0|1";
        QTest::newRow("stored choices")
            << QStringList{"sourceIndex=0", "pixelType=3", "Resolution=300", "FileType=0", "MultiPage=0", "AutoName=1"} << true
            << (readyLoad + QStringList{"15=0", "15=0"}) << "Scanner A|3|300|BMP|0|1|0|0";
        // Index 5 lies beyond the fake's sources and 7 is no pixel option, so both are ignored and
        // the form ends in the same state as with nothing stored.
        QTest::newRow("source beyond the last") << QStringList{"sourceIndex=5", "pixelType=7"} << true
                                                << (readyLoad + QStringList{"15?", "15=1"}) << "Scanner B|1|200|JPG|0|0|0|1";
        QTest::newRow("empty resolution") << QStringList{"registry:Resolution="} << true << (readyLoad + QStringList{"15?", "15=1"})
                                          << "Scanner B|1|200|JPG|0|0|0|1";
        // FileType 1 alone would show JPG. MultiPage overrides it and the form shows TIF, with the
        // quality box hidden.
        QTest::newRow("multi-page") << QStringList{"FileType=1", "MultiPage=1"} << true << (readyLoad + QStringList{"15?", "15=1"})
                                    << "Scanner B|1|200|TIF|1|0|0|0";
        // A scanner that is not ready gets just two calls and leaves the source list empty, but
        // the other boxes still receive their defaults.
        QTest::newRow("not ready") << QStringList{} << false << QStringList{"1", "14"} << "|1|200|JPG|0|0|0|1";
    }
    void loading()
    {
        QFETCH(QStringList, stored);
        QFETCH(bool, ready);
        QFETCH(QStringList, calls);
        QFETCH(QString, state);
        for (const QString& s : stored) {
            // "registry:" is nine characters long and is cut off before the name is read. The
            // value can be taken from the whole text, since the prefix holds no '='. In
            // "registry:Resolution=" the name is Resolution.
            if (s.startsWith("registry:")) {
                QVERIFY(qv::RegistryStore::CreateKey(ScannerKey()));
                QVERIFY(qv::RegistryStore::SetText(ScannerKey(), s.mid(9).section('=', 0, 0), s.section('=', 1)));
            } else {
                storePreference(qPrintable(s.section('=', 0, 0)), s.section('=', 1));
            }
        }
        // The form needs a connection by reference, but these tests file nothing, so it is never
        // opened. It is declared before the form so that it outlives it.
        qv::db::Connection closed;
        auto form = loadedForm(closed, [ready](FakeScanner& f) { f.ready = ready; });
        QCOMPARE(m_fake->calls, calls);
        // Reads the state back from the widgets in the order of the state column. Option1 is
        // assumed when neither of the others is checked. isVisibleTo() asks about the box relative
        // to the form, so the answer does not depend on the form itself being on screen.
        const QStringList got{form->FXScanner->currentText(),
                              form->Option2->isChecked() ? "2" : form->Option3->isChecked() ? "3" : "1",
                              form->FXResolution->text(), form->FXFileType->currentText(),
                              form->FXMultiPage->isChecked() ? "1" : "0", form->FXAutoName->isChecked() ? "1" : "0",
                              form->FXDuplex->isChecked() ? "1" : "0", form->FXJpegQuality->isVisibleTo(form.get()) ? "1" : "0"};
        QCOMPARE(got.join('|'), state);
        // Several pages need TIFF, so the type box is locked exactly while multi-page is ticked.
        QCOMPARE(form->FXFileType->isEnabled(), !form->FXMultiPage->isChecked());
    }

    void badStoredPreferenceStopsLoading()
    {
        // "tif" is not a number, and FileType has to be one. Loading stops there, before the step
        // that deletes old scratch files, so a scratch file planted beforehand shows how far
        // loading got.
        storePreference("FileType", "tif");
        // Opening a file for writing does not create missing folders, so the folder is made first.
        QDir().mkpath(qv::DesktopDir() + "/QV Reports");
        QFile scratch(FrmDigitalizar::ScratchFile("JPG"));
        QVERIFY(scratch.open(QIODevice::WriteOnly));
        scratch.close();
        qv::db::Connection closed;
        auto form = loadedForm(closed, [](FakeScanner&) {});
        QVERIFY(QFile::exists(FrmDigitalizar::ScratchFile("JPG"))); // the rest of the loading was skipped
        // The counter-check: with a valid number the same load does remove the file, so its
        // survival above really came from the early stop.
        storePreference("FileType", "1");
        auto again = loadedForm(closed, [](FakeScanner&) {});
        QVERIFY(!QFile::exists(FrmDigitalizar::ScratchFile("JPG")));
    }

    // What one click on "Digitalizar" hands the scanner, in order.
    void scanStart_data()
    {
        QTest::addColumn<QString>("choices"); // option|resolution|type index|multi|duplex offered|duplex ticked
        QTest::addColumn<QStringList>("calls");
        // The common start of each scan. After it the rows show how the choices arrive: option 3
        // is sent as "38=0", "300,5" as "34=300", and "21=90" appears for the JPG row only.
        const QStringList head{"1", "12=false", "11=true", "16=20", "13=1", "22", "36=1"};
        QTest::newRow("grey JPG, duplex offered")
            << "1|200|1|0|1|0" << (head + QStringList{"38=1", "34=200", "54=0", "53=10", "21=90", "64?", "65=false", "5"});
        QTest::newRow("colour BMP, duplex ticked")
            << "2|300,5|0|0|1|1" << (head + QStringList{"38=2", "34=300", "54=0", "53=10", "64?", "65=true", "5"});
        QTest::newRow("black and white multi-page, no duplex")
            << "3|600|2|1|0|1" << (head + QStringList{"38=0", "34=600", "54=1", "53=10", "64?", "5"});
    }
    void scanStart()
    {
        QFETCH(QString, choices);
        QFETCH(QStringList, calls);
        // Split by '|' into the six fields named at the choices column; for example
        // "3|600|2|1|0|1" is option 3, resolution 600, type index 2, multi-page on, duplex not
        // offered but ticked. In that row "64?" is asked and no "65=" follows, so a tick alone
        // never switches duplex on.
        const QStringList c = choices.split('|');
        qv::db::Connection closed;
        // Whether the scanner offers duplex is set on the fake before the form loads; the tick
        // itself is made on the form further down.
        auto form = loadedForm(closed, [&](FakeScanner& f) { f.duplex = c[4] == "1"; });
        (c[0] == "2" ? form->Option2 : c[0] == "3" ? form->Option3 : form->Option1)->setChecked(true);
        // The boxes are changed after loading, so these values replace whatever loading put there.
        form->FXResolution->setText(c[1]);
        form->FXFileType->setCurrentIndex(c[2].toInt());
        if (c[3] == "1")
            form->FXMultiPage->click();
        // Set directly, even when the scanner offers no duplex, to have the form decide by the
        // scanner's answer and not by the box.
        form->FXDuplex->setChecked(c[5] == "1");
        m_fake->outcomes << 1; // no page comes back: only the start is looked at
        // Loading has already filled the log, and only the calls of the click are to be compared.
        m_fake->calls.clear();
        form->Command2_Click();
        // Compared without waiting, so the whole sequence up to "5" has to be issued inside
        // Command2_Click itself.
        QCOMPARE(m_fake->calls, calls);
        // The six preferences were stored before the scanner was touched.
        QCOMPARE(modRegistry::ObterValorString(ScannerKey(), "pixelType").toString(), c[0]);
        QCOMPARE(modRegistry::ObterValorString(ScannerKey(), "MultiPage").toString(), c[3]);
    }

    void scannerInterfaceStartsAtOnce()
    {
        qv::db::Connection closed;
        // The outcome is queued in the setup function because the scan begins during loading;
        // after loadedForm() returns it would be too late.
        auto form = loadedForm(closed, [](FakeScanner& f) { f.outcomes << 1; }, true);
        QCOMPARE(m_fake->calls.mid(0, 3), (QStringList{"1", "16=20", "12=true"}));
        // indexOf() gives -1 for a call that is absent, so a load that never scanned fails here as
        // well. The order matters too: the source has to be chosen before the acquisition.
        QVERIFY(m_fake->calls.indexOf("5") > m_fake->calls.indexOf("15=1")); // the first scan started while loading
        auto none = loadedForm(closed, [](FakeScanner& f) { f.sources.clear(); }, true);
        QVERIFY(!m_fake->calls.contains("5")); // no source selected: no scan
    }

    // The device dialog SANE lacks, built from the device's settings: a change reaches the device before the
    // acquisition; "Cancelar" ends it with nothing to report.
    void deviceDialog()
    {
        // The private SANE configuration has to exist before the scanner opens, and being declared
        // first it is also removed last.
        SaneDevices devices(true);
        SaneScanner s;
        QVERIFY(s.Open());
        s.SetSource(0);
        s.SetShowUI(true);
        // Grey is asked for on purpose. The dialog then changes the mode to Color, so a colour
        // image at the end can only come from the dialog's change.
        s.SetPixelType(1);
        s.SetResolution(50);
        bool cancel = false;
        // Called by Acquire() because SetShowUI(true) was set. The answer decides whether the
        // acquisition goes on. cancel is captured by reference, so the same callback accepts the
        // first time and cancels the second.
        s.optionsDialog = [&cancel](ScannerAdapter& a) {
            FrmOpcoesScanner dialog(a);
            auto* mode = qobject_cast<QComboBox*>(dialog.field("mode"));
            // Without these two fields the dialog was not built from the device's options;
            // returning false ends the acquisition and the result check below fails.
            if (!mode || !dialog.field("resolution"))
                return false;
            if (cancel) {
                dialog.reject();
                return false;
            }
            mode->setCurrentIndex(mode->findText("Color"));
            dialog.accept();
            return true;
        };
        QSignalSpy acquired(&s, &ScannerAdapter::Acquired);
        s.Acquire();
        // The signal arrives through the event loop, which QTRY keeps running until the page is
        // read or 20 seconds have passed.
        QTRY_COMPARE_WITH_TIMEOUT(acquired.size(), 1, 20000);
        QCOMPARE(acquired.first().first().toInt(), 0);
        QCOMPARE(s.Image(s.ImageCount() - 1).format(), QImage::Format_RGB888);
        cancel = true;
        acquired.clear();
        s.Acquire();
        QTRY_COMPARE(acquired.size(), 1);
        // A cancelled acquisition still emits Acquired, with a result other than 0 so that no page
        // is taken, while ErrorCode() stays 0 so that no error is shown.
        QVERIFY(acquired.first().first().toInt() != 0);
        QCOMPARE(s.ErrorCode(), 0);
    }

    void noScanner()
    {
        qv::db::Connection closed;
        auto form = loadedForm(closed, [](FakeScanner& f) { f.sources.clear(); });
        // A choice different from the default, to see below that the preferences are stored even
        // though no scan follows.
        form->Option2->setChecked(true);
        m_fake->calls.clear();
        form->Command2_Click();
        QCOMPARE(m_prompter->p.messages(), QStringList{FrmDigitalizar::NoScannerMessage()});
        QCOMPARE(m_prompter->p.shown.last().title, QStringLiteral("Digitalizar Documentos"));
        // The missing source is noticed before any call is made to the scanner.
        QVERIFY(m_fake->calls.isEmpty());
        QCOMPARE(modRegistry::ObterValorString(ScannerKey(), "pixelType").toString(), QStringLiteral("2")); // still stored
    }

    void invalidBoxStopsTheScan()
    {
        qv::db::Connection closed;
        auto form = loadedForm(closed, [](FakeScanner&) {});
        // Text that ValidResolution turns down. The click has to end with the message before the
        // scanner receives a single call.
        form->FXResolution->setText("muito");
        m_fake->calls.clear();
        form->Command2_Click();
        QCOMPARE(m_prompter->p.messages(), QStringList{"Não digitou um valor numérico válido."});
        QVERIFY(m_fake->calls.isEmpty());
        QCOMPARE(form->FXResolution->text(), QStringLiteral("muito")); // the text is left as typed
    }

    // A document's pages: the acquisition events, the questions, one name, one row, one TIFF.
    void pagesOfOneDocument_data() { qv::test::AddBackendRows(); }
    void pagesOfOneDocument()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        const QString root = archiveRoot();
        QVERIFY(!root.isEmpty());
        storePreference("MultiPage", "1");

        // Three pages asked one by one (Yes, Yes, No); the name is asked once, after the last page.
        auto form = loadedForm(db.connection(), [](FakeScanner&) {});
        form->FND_KEY = "Contabilidade";
        form->Contacto_ID = 42;
        form->Username = "ana";
        // Answers in MsgBox codes, 6 for Yes and 7 for No. They are taken from the front, one for
        // each question.
        QStringList answers{"6", "6", "7"};
        // The handler stands in for the user and stays installed for the second form as well. It
        // holds answers by reference, so refilling the list later is enough. Prompts it does not
        // know get an empty QVariant.
        m_prompter->p.handler = [&](const qv::PromptRecord& r) -> QVariant {
            if (r.kind == "MsgBox" && r.text.startsWith("Digitalizar outra página"))
                return answers.takeFirst().toInt();
            if (r.kind == "InputBox")
                return QStringLiteral("contrato.pdf");
            return QVariant();
        };
        m_fake->calls.clear();
        form->Command2_Click();
        // Lastkey is filled once the document is filed, so waiting for it covers all pages, the
        // name question and the database row.
        QTRY_VERIFY(!form->Lastkey.isEmpty());
        // An empty list proves that all three questions were asked. Together with three "5" calls
        // it means one question after each page.
        QVERIFY(answers.isEmpty());
        QCOMPARE(m_fake->calls.count("5"), 3);
        QCOMPARE(m_fake->calls.count("27?"), 3);
        int inputs = 0;
        for (const qv::PromptRecord& r : m_prompter->p.shown)
            inputs += r.kind == "InputBox";
        QCOMPARE(inputs, 1);
        const QString file = root + "/42/contrato.pdf.tif"; // an extension of its own stays in front
        QCOMPARE(TiffPageCount(file), 3);
        qv::db::Connection& c = db.connection();
        // Three pages make one document: a single row, whose doc_id is the key the form hands back
        // in Lastkey.
        QCOMPARE(c.Scalar("SELECT COUNT(*) FROM tbArquivo_Documental WHERE contacto_id = 42").toInt(), 1);
        QCOMPARE(c.Scalar("SELECT doc_id FROM tbArquivo_Documental WHERE contacto_id = 42").toString(), form->Lastkey);
        QVERIFY(form->isHidden()); // filed: the form ends its modal display

        // The next document starts a fresh scratch file, even though the last one was not cleared.
        auto second = loadedForm(db.connection(), [](FakeScanner& f) { f.feeder = true; f.outcomes = {0, 0, 7}; });
        // MultiPage is still stored from the first form, so the second one loads with it ticked
        // and again collects its pages in one TIFF.
        second->FND_KEY = "Contabilidade";
        second->Contacto_ID = 42;
        second->FXAutoName->setChecked(true);
        answers = QStringList{"7"};
        // Copied after the form has loaded, since loading removes old scratch files. If the scan
        // appended to this leftover, the result would have 3 + 2 = 5 pages and not the 2 expected
        // below.
        QFile::copy(file, FrmDigitalizar::ScratchFile("TIF")); // a leftover of three pages
        // The feeder gives two pages at once and then runs out (nothing to report): asked once more, No files two.
        second->Command2_Click();
        QTRY_VERIFY(!second->Lastkey.isEmpty());
        QVERIFY(answers.isEmpty());
        QCOMPARE(TiffPageCount(root + "/42/Imagem.tif"), 2);
        // The outcome 7 that ends the feeder's run is not 0, yet it must not bring up the error
        // message.
        QVERIFY(!m_prompter->p.messages().contains(QStringLiteral("Erro na digitalização do documento.\n\r\n\r")));
    }

    void scanNameCheck_data() { qv::test::AddBackendRows(); }
    void scanNameCheck()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        const QString root = archiveRoot();
        QVERIFY(!root.isEmpty());
        auto form = loadedForm(db.connection(), [](FakeScanner&) {});
        form->FND_KEY = "Contabilidade";
        form->Contacto_ID = 42;
        // Five names that would leave the contact's folder or add a level to it, then a good one.
        // Each refusal asks again, so the list is used up exactly when "Recibo" is accepted.
        QStringList names{"../fora", "a/b", "a\\b", "..", ".", "Recibo"};
        m_prompter->p.handler = [&](const qv::PromptRecord& r) -> QVariant {
            return r.kind == "InputBox" ? QVariant(names.takeFirst()) : QVariant();
        };
        form->Command2_Click();
        QTRY_VERIFY(!form->Lastkey.isEmpty());
        // One message for each refused name, none for the last.
        QCOMPARE(m_prompter->p.messages().count(InvalidNameMessage()), 5);
        QCOMPARE(*ListFiles(root + "/42"), QStringList{"Recibo.jpg"});
        QCOMPARE(*ListFolders(root + "/42"), QStringList{});
        // From the folder 42, "../fora" would have landed directly in the root, with or without
        // the extension.
        QVERIFY(!QFileInfo::exists(root + "/fora.jpg"));
        QVERIFY(!QFileInfo::exists(root + "/fora"));
    }

    void noRootKeepsTheFormOpen_data() { qv::test::AddBackendRows(); }
    void noRootKeepsTheFormOpen()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // FND_KEY empty: no root (the maker's key itself is not read).
        QVERIFY(modRegistry::DefinirValorString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel", "ArquivoDocumental",
                                                m_sandbox->dataRoot()));
        auto form = loadedForm(db.connection(), [](FakeScanner&) {});
        // FND_KEY is left unset on purpose. AutoName is ticked next, so no name question comes up
        // and the one message expected is about the storage folder.
        form->Contacto_ID = 42;
        form->FXAutoName->setChecked(true);
        form->Command2_Click();
        QTRY_COMPARE(m_prompter->p.messages().size(), 1);
        QCOMPARE(m_prompter->p.messages().first(),
                 QStringLiteral("Não foi possível guardar o ficheiro porque não foi possível determinar o directório de armazenamento."));
        QVERIFY(form->Lastkey.isEmpty());
        // Had the value stored above been used as the root, the contact's folder would have
        // appeared here. The row count below checks the same for the database: a page that cannot
        // be stored leaves no record.
        QVERIFY(!QFileInfo::exists(m_sandbox->dataRoot() + "/42"));
        QCOMPARE(db.connection().Scalar("SELECT COUNT(*) FROM tbArquivo_Documental").toInt(), 0);
    }

    void pageFiles()
    {
        QTemporaryDir dir;
        QImage grey(30, 20, QImage::Format_Grayscale8);
        grey.fill(128);
        QImage colour(30, 20, QImage::Format_RGB888);
        colour.fill(Qt::red);
        // 33 pixels at one bit each do not fill whole bytes: a row needs 5 bytes, the last holding
        // a single pixel, and QImage pads it to 8. A writer that confuses the two lengths would
        // show up with this width.
        QImage bilevel(33, 20, QImage::Format_Mono);
        bilevel.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        bilevel.fill(1);
        const QString tif = dir.path() + "/p.tif";
        // Appending to a file that does not exist yet creates it. The three pages differ in pixel
        // format and, for the last one, in size, so each page must carry its own description.
        QVERIFY(WriteImageFile(grey, tif, true, 90));
        QVERIFY(WriteImageFile(colour, tif, true, 90));
        QVERIFY(WriteImageFile(bilevel, tif, true, 90));
        QCOMPARE(TiffPageCount(tif), 3);
        QVERIFY(WriteImageFile(grey, tif, false, 90)); // without append the file starts again
        QCOMPARE(TiffPageCount(tif), 1);
        QImageReader reader(tif);
        const QImage page = reader.read();
        if (!page.isNull()) // Qt reads TIFF when its plugin is installed
            QCOMPARE(page.size(), QSize(30, 20));

        for (const char* ext : {"bmp", "jpg"}) {
            const QString path = dir.path() + "/p." + ext;
            // BMP and JPEG hold one picture, so the append flag must not stop the write, neither
            // the first time nor over the existing file.
            QVERIFY(WriteImageFile(colour, path, true, 40));
            QCOMPARE(QImageReader(path).format(), QByteArray(ext[0] == 'j' ? "jpeg" : "bmp"));
            QVERIFY(WriteImageFile(bilevel, path, true, 40));
        }
        QString error;
        // The folder "nada" does not exist. The failure has to come back as false with a text in
        // error.
        QVERIFY(!WriteImageFile(grey, dir.path() + "/nada/p.tif", false, 90, &error));
        QVERIFY(!error.isEmpty());
    }

    void saneTestDevice()
    {
        SaneDevices config(true);
        SaneScanner s;
        QVERIFY(s.Open());
        QVERIFY(s.SourceCount() >= 1);
        QCOMPARE(s.DeviceName(0), QStringLiteral("test:0"));
        QVERIFY(s.SourceName(0).contains("(test:0)"));
        s.SetSource(0);
        QSignalSpy acquired(&s, &ScannerAdapter::Acquired);

        // What to ask of the scanner, the image format expected back, and the way the adapter is
        // expected to read the data.
        struct Case {
            int pixel;
            QImage::Format format;
            QString readMode;
        };
        for (const Case& k : {Case{1, QImage::Format_Grayscale8, "slices"}, Case{2, QImage::Format_RGB888, "slices"},
                              Case{0, QImage::Format_Mono, "select"}}) {
            // Both options are switched on before the third page only, which moves the adapter
            // from reading in slices to waiting with select. They stay on in the device until they
            // are switched off again further down.
            if (k.readMode == "select") {
                QVERIFY(s.SetOption("non-blocking", true));
                QVERIFY(s.SetOption("select-fd", true));
            }
            s.SetPixelType(k.pixel);
            s.SetResolution(100);
            acquired.clear();
            s.Acquire();
            QTRY_COMPARE_WITH_TIMEOUT(acquired.size(), 1, 20000);
            QCOMPARE(acquired.first().first().toInt(), 0);
            const QImage img = s.Image(s.ImageCount() - 1);
            QCOMPARE(img.format(), k.format); // no lineart on this device: grey at one bit
            // 80 / 25.4 * 100 is about 315 pixels; the margin of 8 allows for the device rounding
            // its sizes.
            QVERIFY(qAbs(img.width() - 315) <= 8); // 80 mm at 100 dpi
            QCOMPARE(s.ReadMode(), k.readMode);
        }
        QVERIFY(!s.DuplexAvailable());
        // With the flatbed there is no next page waiting. The answer changes only once the source
        // is the feeder and a page has been acquired.
        QVERIFY(!s.FeederLoaded());
        QVERIFY(s.SetOption("source", "Automatic Document Feeder"));
        acquired.clear();
        s.Acquire();
        QTRY_COMPARE_WITH_TIMEOUT(acquired.size(), 1, 20000);
        QVERIFY(s.FeederLoaded()); // a feeder source gives the next page at once

        // The window keeps running while a slow page is read.
        QVERIFY(s.SetOption("source", "Flatbed"));
        QVERIFY(s.SetOption("non-blocking", false));
        QVERIFY(s.SetOption("select-fd", false));
        // Small reads and a delay make the page slow enough to measure whether the window stays
        // alive.
        QVERIFY(s.SetOption("read-limit", true));
        QVERIFY(s.SetOption("read-limit-size", 2048));
        QVERIFY(s.SetOption("read-delay", true));
        QVERIFY(s.SetOption("read-delay-duration", 100000));
        int ticks = 0;
        // The timer can only tick when the event loop runs, so the ticks counted during the
        // acquisition show that reading does not block it.
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(5);
        acquired.clear();
        s.SetResolution(300);
        s.SetPixelType(1);
        QElapsedTimer clock;
        clock.start();
        s.Acquire();
        // The time Acquire() itself kept the caller. It is compared with a quarter of the whole,
        // not with a fixed limit, so a slow machine stretches both: a page of 800 ms allows 200
        // ms.
        const qint64 started = clock.elapsed();
        QTRY_COMPARE_WITH_TIMEOUT(acquired.size(), 1, 60000);
        // The page takes a while to come; Acquire returned at once and the loop ran meanwhile.
        QVERIFY2(clock.elapsed() > 500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(started < clock.elapsed() / 4, qPrintable(QString::number(started)));
        QVERIFY2(ticks > 3, qPrintable(QString::number(ticks)));

        // The options are listed by name; deviceDialog() relies on "mode" being among them.
        const QList<ScannerOption> options = s.Options();
        QVERIFY(std::any_of(options.begin(), options.end(), [](const ScannerOption& o) { return o.name == "mode"; }));
    }

    void saneWithoutDevices()
    {
        SaneDevices config(false); // an empty dll.conf: no backend, no scanner
        SaneScanner s;
        // Opening succeeds without any device; the lack of a scanner shows only in the source
        // count.
        QVERIFY(s.Open());
        QCOMPARE(s.SourceCount(), 0);
        QSignalSpy acquired(&s, &ScannerAdapter::Acquired);
        s.Acquire();
        QTRY_COMPARE(acquired.size(), 1);
        // Acquired is emitted even with nothing to scan, so a caller waiting for the signal is not
        // left hanging.
        QVERIFY(acquired.first().first().toInt() != 0);
    }
};

// The forms are widgets and need a QApplication, which this macro creates. The moc file is
// included after it because the class is declared in this .cpp and not in a header.
QTEST_MAIN(TestArchiveScan)
#include "tst_archivescan.moc"
