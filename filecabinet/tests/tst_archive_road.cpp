// The document archive's road, on each backend, as the member record will use it: a small host creates the
// control through the component registry, hands it the connection and the user, and the clerk files,
// versions, links, renames, removes, mails and scans a contact's documents. Dialogs are scripted; SANE
// scans from its "test" device; every step is checked on disk, in the rows and in the list. Then the bad
// input: nothing written or moved, with the message the command gives.
#include "archivestore.h"
#include "compose.h"
#include "components.h"
#include "ifilecabinet.h"
#include "modregistry.h"
#include "scanneradapter.h"
#include "saneconfig.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace qv::archive;

namespace {

const QString kSection = QStringLiteral("Contabilidade");

/** Keeps every report the control makes (none is expected on the road). */
class Reports : public QObject {
    Q_OBJECT
public:
    static QStringList& all()
    {
        static QStringList r;
        return r;
    }
    Q_INVOKABLE void Report(const QString&, const QString&, const QString& module, const QString& procedure, const QString& message)
    {
        all() << module + "." + procedure + ": " + message;
    }
    Q_INVOKABLE void CheckReports() {}
};

class RecordingComposer : public qv::mail::Composer {
public:
    QList<qv::mail::Message> composed;
    bool Compose(const qv::mail::Message& m) override
    {
        composed << m;
        return true;
    }
};

/** The member record's archive tab, reduced to what the control needs of its host. */
class Host : public QWidget {
public:
    Host()
    {
        QObject* o = qv::Components::CreateObject(QStringLiteral("QvFileCabinet.ucQvFileCabinet"));
        widget = qobject_cast<QWidget*>(o);
        cabinet = qobject_cast<qv::IFileCabinet*>(o);
        if (widget) {
            auto* layout = new QVBoxLayout(this);
            layout->addWidget(widget);
        }
        resize(900, 560);
    }
    /** The archive tab's filling, in the order the member record sets the members. */
    void fill(qv::db::Connection& c, qint32 contact)
    {
        cabinet->DataServer(&c);
        cabinet->HasRoot(false);
        cabinet->Username(QStringLiteral("ana"));
        cabinet->FND_KEY(kSection);
        cabinet->Fill(contact);
    }
    QWidget* widget = nullptr;
    qv::IFileCabinet* cabinet = nullptr;
};

void touch(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

/** Every file under a folder, relative to it. */
QStringList filesUnder(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace

class TestArchiveRoad : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<qv::test::SandboxDirs> m_sandbox;
    std::unique_ptr<qv::test::ScopedPrompter> m_prompter;
    RecordingComposer m_composer;
    QStringList m_open, m_input, m_answers; // the next answers of the file dialog, the input boxes, the questions
    std::unique_ptr<Host> m_host;
    std::unique_ptr<qv::test::TestDatabase> m_db;
    QString m_root, m_docs;

    qv::ScriptedPrompter& p() { return m_prompter->p; }
    QTreeWidget* tree2() const { return m_host->widget->findChild<QTreeWidget*>("TreeView2"); }
    QTreeView* list() const { return m_host->widget->findChild<QTreeView*>("ListView1"); }
    QAction* act(const QString& name) const
    {
        for (QAction* a : m_host->widget->findChildren<QAction*>())
            if (a->objectName() == name)
                return a;
        return nullptr;
    }
    QStringList listed() const
    {
        QStringList out;
        QAbstractItemModel* m = list()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString() + "|" + m->index(r, 1).data().toString();
        return out;
    }
    QModelIndex row(const QString& file) const
    {
        QAbstractItemModel* m = list()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == file)
                return m->index(r, 0);
        return QModelIndex();
    }
    /** A right click on a file of the list ("" = its empty area), as the clerk opens the menu. */
    void rightClick(const QString& file = QString())
    {
        QPoint at(5, list()->viewport()->height() - 5);
        if (!file.isEmpty()) {
            const QModelIndex i = row(file);
            QVERIFY2(i.isValid(), qPrintable(file));
            at = list()->visualRect(i).center();
        }
        QTest::mouseClick(list()->viewport(), Qt::RightButton, {}, at);
        m_host->widget->findChild<QMenu*>("mnMenu")->hide();
    }
    /** Chooses a menu entry (it must be enabled, as the menu showed it). */
    void choose(const QString& name)
    {
        QAction* a = act(name);
        QVERIFY2(a && a->isEnabled(), qPrintable(name));
        a->trigger();
    }
    /** Runs fn on the dialog of that name once it is the modal window. */
    void whenShown(const QString& name, std::function<void(QWidget*)> fn)
    {
        auto* timer = new QTimer(this);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, this, [timer, name, fn] {
            QWidget* w = QApplication::activeModalWidget();
            if (w && w->objectName() == name && w->isVisible()) {
                timer->stop();
                timer->deleteLater();
                fn(w);
            }
        });
        timer->start();
    }
    void closeDetails(const QString& classText = QString(), const QString& descrit = QString(), const QString& notes = QString())
    {
        whenShown("frmDetalhes", [=](QWidget* w) {
            if (!classText.isEmpty()) {
                auto* combo = w->findChild<QComboBox*>("FXDescrit_ID");
                combo->setCurrentIndex(combo->findText(classText));
                w->findChild<QLineEdit*>("FXDescrit")->setText(descrit);
                w->findChild<QPlainTextEdit*>("Notes")->setPlainText(notes);
            }
            w->findChild<QPushButton*>("Command2")->click();
        });
    }
    /** A filing command on the list's empty area for a chosen file; its properties form is closed with OK. */
    void fileWith(const QString& command, const QString& chosen)
    {
        m_open << chosen;
        closeDetails();
        rightClick();
        choose(command);
    }
    /** The test's database for a backend, the contact's archive tab filled from it. */
    qv::db::Connection* openArchive(const QString& backend)
    {
        m_db = std::make_unique<qv::test::TestDatabase>(backend);
        if (!m_db->ok())
            return nullptr;
        m_host->fill(m_db->connection(), 800);
        return &m_db->connection();
    }
    void remove(const QString& file, const char* option)
    {
        whenShown("frmRemover", [option](QWidget* w) {
            w->findChild<QRadioButton*>(option)->setChecked(true);
            w->findChild<QPushButton*>("Command1")->click();
        });
        rightClick(file);
        choose("mnRemover");
    }
    void selectFolder(const QString& text)
    {
        const QList<QTreeWidgetItem*> found = tree2()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY2(!found.isEmpty(), qPrintable(text));
        QTest::mouseClick(tree2()->viewport(), Qt::LeftButton, {}, tree2()->visualItemRect(found.first()).center());
    }
    void rightClickFolders()
    {
        QTest::mouseClick(tree2()->viewport(), Qt::RightButton, {}, QPoint(5, tree2()->viewport()->height() - 5));
        m_host->widget->findChild<QMenu*>("mnDirectorio")->hide();
    }
    QVariant scalar(qv::db::Connection& c, const QString& sql, const QVariantList& params = {})
    {
        return c.Scalar(sql, params);
    }

private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<qv::test::SandboxDirs>();
        m_prompter = std::make_unique<qv::test::ScopedPrompter>();
        p().handler = [this](const qv::PromptRecord& r) -> QVariant {
            if (r.kind == "OpenFile" && !m_open.isEmpty())
                return m_open.takeFirst();
            if (r.kind == "InputBox" && !m_input.isEmpty())
                return m_input.takeFirst();
            if (r.kind == "MsgBox" && r.style & qv::Mb::YesNo && !m_answers.isEmpty())
                return m_answers.takeFirst().toInt();
            return QVariant();
        };
        qv::mail::setComposer(&m_composer);
        m_composer.composed.clear();
        Reports::all().clear();
        qv::Components::RegisterClass("QvFaultLog.General", [] { return new Reports; });
        m_root = m_sandbox->dataRoot() + "/ArquivoDocumental";
        QVERIFY(QDir().mkdir(m_root));
        QVERIFY(modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\") + kSection, "ArquivoDocumental", m_root));
        m_docs = m_sandbox->dataRoot() + "/../Documentos";
        QVERIFY(QDir().mkpath(m_docs));
        m_docs = QDir(m_docs).canonicalPath();
        touch(m_docs + "/Contrato.pdf", "%PDF contrato");
        touch(m_docs + "/Fora.txt", "fora do arquivo");
        m_host = std::make_unique<Host>();
        QVERIFY(m_host->cabinet);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }
    void cleanup()
    {
        m_host.reset();
        m_db.reset();
        qv::mail::setComposer(nullptr);
        qv::Components::UnregisterClass("QvFaultLog.General");
        m_prompter.reset();
        m_sandbox.reset();
        m_open.clear();
        m_input.clear();
        m_answers.clear();
    }

    void road_data() { qv::test::AddBackendRows(); }
    void road()
    {
        QFETCH(QString, backend);
        qv::db::Connection* archive = openArchive(backend);
        QVERIFY2(archive, qPrintable(m_db->error()));
        qv::db::Connection& c = *archive;
        QVERIFY(c.Execute("INSERT INTO tbContactos (contacto_id, nome_union) VALUES (800, 'Ana Arquivo')") == 1);
        QVERIFY(c.Execute("INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES (800, 'ana@exemplo.pt', 1)") == 1);
        const QString contact = m_root + "/800";
        const QStringList before = filesUnder(m_sandbox->dataRoot() + "/..");

        // The host's filling; the main folder alone, the contact folder made on disk.
        m_host->fill(c, 800);
        QCOMPARE(m_host->cabinet->HasRoot(), false);
        QVERIFY(QFileInfo(contact).isDir());
        QCOMPARE(tree2()->topLevelItem(0)->text(0), QStringLiteral("Arquivo Principal"));
        QCOMPARE(tree2()->topLevelItem(0)->childCount(), 0);

        // A subfolder typed by its name.
        m_input << "Contratos";
        rightClickFolders();
        choose("mnDirectorioEspecifica");
        QVERIFY(QFileInfo(contact + "/Contratos").isDir());
        QCOMPARE(tree2()->currentItem()->text(0), QStringLiteral("Contratos"));

        // A file imported into it; its properties saved from the form that opens.
        m_open << m_docs + "/Contrato.pdf";
        closeDetails("Contrato", "  Contrato de prestação  ", "Assinado em duplicado.");
        rightClick();
        choose("mnImportarFicheiro");
        QCOMPARE(*ListFiles(contact + "/Contratos"), QStringList{"Contrato.pdf"});
        QVERIFY(QFile::exists(m_docs + "/Contrato.pdf"));
        QCOMPARE(scalar(c, "SELECT subfolder FROM tbArquivo_Documental WHERE filename = 'Contrato.pdf'").toString(), QStringLiteral("Contratos"));
        QCOMPARE(scalar(c, "SELECT path FROM tbArquivo_Documental WHERE filename = 'Contrato.pdf'").toString(), contact + "/Contratos/");
        QCOMPARE(scalar(c, "SELECT descrit FROM tbArquivo_Documental WHERE filename = 'Contrato.pdf'").toString(), QStringLiteral("Contrato de prestação"));
        QCOMPARE(scalar(c, "SELECT obs FROM tbArquivo_Documental WHERE filename = 'Contrato.pdf'").toString(), QStringLiteral("Assinado em duplicado."));
        QCOMPARE(scalar(c, "SELECT c.descrit FROM tbArquivo_Documental a JOIN tbArquivo_Documental_Classes c ON c.descrit_id = a.descrit_id").toString(),
                 QStringLiteral("Contrato"));
        QCOMPARE(listed(), QStringList{"Contrato.pdf|Contrato"});
        QCOMPARE(list()->currentIndex().data().toString(), QStringLiteral("Contrato.pdf"));

        // The same name again: a suffixed copy; "Cancelar" in its form saves nothing.
        m_open << m_docs + "/Contrato.pdf";
        whenShown("frmDetalhes", [](QWidget* w) {
            w->findChild<QLineEdit*>("FXDescrit")->setText("não fica");
            w->findChild<QPushButton*>("Command1")->click();
        });
        rightClick();
        choose("mnImportarFicheiro");
        QCOMPARE(*ListFiles(contact + "/Contratos"), (QStringList{"Contrato.pdf", "Contrato_1.pdf"}));
        QVERIFY(qv::IsNull(scalar(c, "SELECT descrit FROM tbArquivo_Documental WHERE filename = 'Contrato_1.pdf'")));
        QCOMPARE(listed(), (QStringList{"Contrato.pdf|Contrato", "Contrato_1.pdf| "}));

        // A new version of the first: the next free name, opened at once with its program.
        rightClick("Contrato.pdf");
        choose("mnDuplicar");
        QCOMPARE(*ListFiles(contact + "/Contratos"), (QStringList{"Contrato.pdf", "Contrato_1.pdf", "Contrato_2.pdf"}));
        QCOMPARE(p().shown.last().kind, QStringLiteral("Open"));
        QCOMPARE(p().shown.last().text, contact + "/Contratos/Contrato_2.pdf");
        QCOMPARE(list()->currentIndex().data().toString(), QStringLiteral("Contrato_2.pdf"));
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM tbArquivo_Documental WHERE contacto_id = 800").toInt(), 3);

        // A file outside the archive linked where it lies.
        fileWith("mnAnexarFicheiro", m_docs + "/Fora.txt");
        QCOMPARE(p().shown.last().title, QStringLiteral("Anexar um Ficheiro"));
        QCOMPARE(scalar(c, "SELECT path FROM tbArquivo_Documental WHERE filename = 'Fora.txt'").toString(), m_docs + "/");
        QCOMPARE(scalar(c, "SELECT subfolder FROM tbArquivo_Documental WHERE filename = 'Fora.txt'").toString(), QStringLiteral("Contratos"));
        QVERIFY(!QFile::exists(contact + "/Contratos/Fora.txt"));
        QVERIFY(listed().contains("Fora.txt| "));

        // A rename inside the file's own folder.
        m_input << "Contrato revisto.pdf";
        rightClick("Contrato_1.pdf");
        choose("mnRename");
        QCOMPARE(*ListFiles(contact + "/Contratos"), (QStringList{"Contrato revisto.pdf", "Contrato.pdf", "Contrato_2.pdf"}));
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM tbArquivo_Documental WHERE filename = 'Contrato revisto.pdf'").toInt(), 1);
        QCOMPARE(list()->currentIndex().data().toString(), QStringLiteral("Contrato revisto.pdf"));

        // The link removed, link only: the file stays where it was.
        remove("Fora.txt", "Option1");
        QVERIFY(QFile::exists(m_docs + "/Fora.txt"));
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM tbArquivo_Documental WHERE filename = 'Fora.txt'").toInt(), 0);
        QVERIFY(!listed().contains("Fora.txt| "));

        // The archived copy removed with its file.
        remove("Contrato revisto.pdf", "Option2");
        QVERIFY(!QFile::exists(contact + "/Contratos/Contrato revisto.pdf"));
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM tbArquivo_Documental WHERE filename = 'Contrato revisto.pdf'").toInt(), 0);

        // Another contact links the second version; removing it here with its file keeps the file.
        m_host->fill(c, 801);
        fileWith("mnAnexarFicheiro", contact + "/Contratos/Contrato_2.pdf");
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM tbArquivo_Documental WHERE contacto_id = 801").toInt(), 1);
        m_host->fill(c, 800);
        selectFolder("Contratos");
        QCOMPARE(listed(), (QStringList{"Contrato.pdf|Contrato", "Contrato_2.pdf| "}));
        const int messages = p().messages().size();
        remove("Contrato_2.pdf", "Option2");
        QVERIFY(QFile::exists(contact + "/Contratos/Contrato_2.pdf"));
        QCOMPARE(p().messages().size(), messages + 1);
        QVERIFY(p().messages().last().contains("foi mantido"));
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM tbArquivo_Documental WHERE filename = 'Contrato_2.pdf'").toInt(), 1);
        QCOMPARE(listed(), QStringList{"Contrato.pdf|Contrato"});

        // E-mail of a file: to the contact's default address under his name, the file attached, a receipt asked.
        rightClick("Contrato.pdf");
        choose("mnEnviar");
        QCOMPARE(m_composer.composed.size(), 1);
        QCOMPARE(m_composer.composed.first().to, QStringLiteral("ana@exemplo.pt"));
        QCOMPARE(m_composer.composed.first().toName, QStringLiteral("Ana Arquivo"));
        QCOMPARE(m_composer.composed.first().attachments, QStringList{contact + "/Contratos/Contrato.pdf"});
        QVERIFY(m_composer.composed.first().returnReceipt);

        // A scan from SANE's test device, named automatically.
        SaneDevices sane(true);
        whenShown("frmDigitalizar", [](QWidget* w) {
            auto* scanner = w->findChild<QComboBox*>("FXScanner");
            scanner->setCurrentIndex(scanner->findText("(test:0)", Qt::MatchContains));
            w->findChild<QCheckBox*>("FXAutoName")->setChecked(true);
            w->findChild<QPushButton*>("Command2")->click();
        });
        closeDetails();
        rightClick();
        choose("mnDigitalizar");
        QVERIFY(QFile::exists(contact + "/Contratos/Imagem.jpg"));
        QCOMPARE(QImageReader(contact + "/Contratos/Imagem.jpg").format(), QByteArray("jpeg"));
        QCOMPARE(scalar(c, "SELECT subfolder FROM tbArquivo_Documental WHERE filename = 'Imagem.jpg'").toString(), QStringLiteral("Contratos"));
        QCOMPARE(list()->currentIndex().data().toString(), QStringLiteral("Imagem.jpg"));

        // Three pages in one TIFF document: Yes, Yes, No.
        m_answers << "6" << "6" << "7";
        whenShown("frmDigitalizar", [](QWidget* w) {
            QVERIFY(w->findChild<QCheckBox*>("FXAutoName")->isChecked()); // remembered
            w->findChild<QCheckBox*>("FXMultiPage")->click();
            w->findChild<QPushButton*>("Command2")->click();
        });
        closeDetails();
        rightClick();
        choose("mnDigitalizar");
        QVERIFY(m_answers.isEmpty());
        QCOMPARE(TiffPageCount(contact + "/Contratos/Imagem.tif"), 3);
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM tbArquivo_Documental WHERE filename = 'Imagem.tif'").toInt(), 1);
        QCOMPARE(listed(), (QStringList{"Contrato.pdf|Contrato", "Imagem.jpg| ", "Imagem.tif| "}));

        // Nothing appeared outside the storage root but the scratch pages on the desktop.
        QStringList added;
        for (const QString& f : filesUnder(m_sandbox->dataRoot() + "/.."))
            if (!before.contains(f) && !f.startsWith("data/ArquivoDocumental/") && !f.startsWith("data/Zelt Software/")
                && !f.startsWith("data/Registry/"))
                added << f;
        QCOMPARE(added, QStringList{"desktop/QV Reports/temp.tif"}); // each opening of the form clears the others
        QCOMPARE(Reports::all(), QStringList{});
    }

    void badInput_data() { qv::test::AddBackendRows(); }
    void badInput()
    {
        QFETCH(QString, backend);
        qv::db::Connection* archive = openArchive(backend);
        QVERIFY2(archive, qPrintable(m_db->error()));
        qv::db::Connection& c = *archive;
        const QString contact = m_root + "/800";
        m_input << "Contratos";
        rightClickFolders();
        choose("mnDirectorioEspecifica");
        fileWith("mnImportarFicheiro", m_docs + "/Contrato.pdf");
        QCOMPARE(*ListFiles(contact + "/Contratos"), QStringList{"Contrato.pdf"});
        const QStringList disk = filesUnder(m_sandbox->dataRoot() + "/..");
        const QVariant rows = scalar(c, "SELECT COUNT(*) FROM tbArquivo_Documental");
        p().shown.clear();

        // Typed and catalogue subfolders that are no plain name: nothing is created, nothing said.
        for (const QString& bad : {QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral(".."), QStringLiteral("."),
                                   QStringLiteral("../Fora"), QStringLiteral("a/b")}) {
            m_input << bad;
            rightClickFolders();
            choose("mnDirectorioEspecifica");
        }
        QVERIFY(c.Execute("DELETE FROM tbArquivo_Documental_Folders") >= 0);
        QVERIFY(c.Execute("INSERT INTO tbArquivo_Documental_Folders (descrit) VALUES ('..')") == 1);
        QVERIFY(c.Execute("INSERT INTO tbArquivo_Documental_Folders (descrit) VALUES ('x\\y')") == 1);
        for (int i = 0; i < 2; ++i) {
            rightClickFolders();
            QList<QAction*> items;
            for (QAction* a : m_host->widget->findChildren<QAction*>())
                if (a->objectName() == "mnDirectorioCriarI" && a->isVisible())
                    items << a;
            std::sort(items.begin(), items.end(), [](QAction* a, QAction* b) { return a->property("Index").toInt() < b->property("Index").toInt(); });
            QCOMPARE(items.size(), 2);
            items.at(i)->trigger();
        }
        QCOMPARE(*ListFolders(contact), QStringList{"Contratos"});
        QCOMPARE(p().messages(), QStringList{});
        selectFolder("Contratos");

        // Renames to names that are no plain file name.
        for (const QString& bad : {QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral(".."), QStringLiteral("."),
                                   QStringLiteral("../x.pdf"), QStringLiteral("..\\x.pdf")}) {
            m_input << bad;
            rightClick("Contrato.pdf");
            choose("mnRename");
            QCOMPARE(p().messages().last(), InvalidNameMessage());
        }

        // A row whose file name leads out of its folder, made a new version.
        QVERIFY(c.Execute("INSERT INTO tbArquivo_Documental (contacto_id, filename, path, subfolder) VALUES (800, '../x', ?, 'Contratos')",
                          {contact + "/Contratos/"})
                == 1);
        touch(contact + "/x", "fora da subpasta");
        m_host->fill(c, 800);
        selectFolder("Contratos");
        rightClick("../x");
        choose("mnDuplicar");
        QCOMPARE(p().messages().last(), InvalidNameMessage());
        QVERIFY(c.Execute("DELETE FROM tbArquivo_Documental WHERE filename = '../x'") == 1);
        QVERIFY(QFile::remove(contact + "/x"));

        // The scan name is asked again until it is a plain name.
        {
            SaneDevices sane(true);
            m_input << "../Fora" << "." << "Recibo";
            whenShown("frmDigitalizar", [](QWidget* w) {
                auto* scanner = w->findChild<QComboBox*>("FXScanner");
                scanner->setCurrentIndex(scanner->findText("(test:0)", Qt::MatchContains));
                w->findChild<QPushButton*>("Command2")->click();
            });
            closeDetails();
            rightClick();
            choose("mnDigitalizar");
            QCOMPARE(p().messages().count(InvalidNameMessage()), 6 + 1 + 2);
            QCOMPARE(*ListFiles(contact + "/Contratos"), (QStringList{"Contrato.pdf", "Recibo.jpg"}));
            QVERIFY(c.Execute("DELETE FROM tbArquivo_Documental WHERE filename = 'Recibo.jpg'") == 1);
            QVERIFY(QFile::remove(contact + "/Contratos/Recibo.jpg"));
        }

        // No scanner: the message, nothing filed, the preferences still stored.
        {
            SaneDevices none(false);
            whenShown("frmDigitalizar", [](QWidget* w) {
                w->findChild<QRadioButton*>("Option2")->setChecked(true);
                w->findChild<QPushButton*>("Command2")->click();
                w->findChild<QPushButton*>("Command1")->click();
            });
            rightClick();
            choose("mnDigitalizar");
            QCOMPARE(p().messages().last(),
                     QStringLiteral("Não foi encontrado nenhum scanner. Verifique se está ligado e instalado neste computador."));
            QCOMPARE(modRegistry::ObterValorString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Shared\\Scanner", "pixelType").toString(),
                     QStringLiteral("2"));
        }

        // No root, then a root whose folder is missing: the import says so and copies nothing.
        QVERIFY(modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\") + kSection, "ArquivoDocumental", QString()));
        m_open << m_docs + "/Fora.txt";
        rightClick();
        choose("mnImportarFicheiro");
        QCOMPARE(p().messages().last(),
                 QStringLiteral("Não pode importar ficheiros porque não foi possível determinar o directório de armazenamento."));
        QVERIFY(modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\") + kSection, "ArquivoDocumental", m_root + "-em-falta"));
        m_open << m_docs + "/Fora.txt";
        rightClick();
        choose("mnImportarFicheiro");
        QVERIFY(p().messages().last().startsWith("Ocorreu um erro na abertura da pasta de armazenamento.\n\r\n\r"));
        QCOMPARE(p().shown.last().title, QStringLiteral("Importar Ficheiro"));
        QVERIFY(!QFileInfo::exists(m_root + "-em-falta"));
        QVERIFY(modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\") + kSection, "ArquivoDocumental", m_root));

        // An older database without the subfolder column, a subfolder selected: told, nothing copied.
        QVERIFY(c.Execute("ALTER TABLE tbArquivo_Documental DROP COLUMN subfolder") >= 0);
        m_host->fill(c, 800);
        selectFolder("Contratos");
        m_open << m_docs + "/Fora.txt";
        rightClick();
        choose("mnImportarFicheiro");
        QVERIFY(p().messages().last().contains("não regista subpastas"));
        m_open << m_docs + "/Fora.txt";
        rightClick();
        choose("mnAnexarFicheiro");
        QVERIFY(p().messages().last().contains("não regista subpastas"));

        // A contact folder that is a link to elsewhere: nothing is filed there, and the user is told why.
        QTemporaryDir outside;
        QVERIFY(QFile::link(outside.path(), m_root + "/801"));
        m_host->fill(c, 801);
        m_open << m_docs + "/Fora.txt";
        rightClick();
        choose("mnImportarFicheiro");
        QCOMPARE(p().messages().last(), LinkedFolderMessage());
        QVERIFY(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(QFile::remove(m_root + "/801"));
        m_host->fill(c, 800);

        // Nothing was written or moved.
        QCOMPARE(filesUnder(m_sandbox->dataRoot() + "/..").filter(QRegularExpression("^(Documentos|data/ArquivoDocumental)/")),
                 disk.filter(QRegularExpression("^(Documentos|data/ArquivoDocumental)/")));
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM tbArquivo_Documental"), rows);
        QCOMPARE(Reports::all(), QStringList{});
    }

    // A folder's files imported (free names counting the copies made before) and attached (skipping
    // those attached already); hidden files and subfolders are left out. A name that is no plain name is
    // told and not copied; the others are.
    void folders_data() { qv::test::AddBackendRows(); }
    void folders()
    {
        QFETCH(QString, backend);
        qv::db::Connection* archive = openArchive(backend);
        QVERIFY2(archive, qPrintable(m_db->error()));
        qv::db::Connection& c = *archive;
        const QString contact = m_root + "/800";
        const QString batch = m_docs + "/Lote";
        QVERIFY(QDir().mkpath(batch + "/Sub"));
        touch(batch + "/x.pdf", "x");
        touch(batch + "/x_1.pdf", "x1");
        touch(batch + "/.oculto", "h");
        touch(batch + "/Sub/fundo.pdf", "s");
        touch(batch + "/a\\b.pdf", "barra");
        touch(contact + "/x.pdf", "já estava");

        m_open << batch + "/x.pdf";
        m_answers << "6";
        rightClick();
        choose("mnImportarDirectorio");
        QCOMPARE(p().shown.at(p().shown.size() - 2).text,
                 QStringLiteral("Tem a certeza que deseja importar 3 ficheiro(s) do directorio escolhido?"));
        QCOMPARE(p().messages().last(),
                 QStringLiteral("Ocorreu um erro na importação do ficheiro 'a\\b.pdf'.\n\r\n\r") + InvalidNameMessage());
        QCOMPARE(*ListFiles(contact), (QStringList{"x.pdf", "x_1.pdf", "x_1_1.pdf"}));
        QFile kept(contact + "/x.pdf");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("já estava"));
        QCOMPARE(listed(), (QStringList{"x_1.pdf| ", "x_1_1.pdf| "}));
        QCOMPARE(list()->currentIndex().isValid(), false); // nothing selected, no form opened

        // Attach the folder where it lies: the count asks about every file; one attached already is skipped.
        fileWith("mnAnexarFicheiro", batch + "/x.pdf");
        m_open << batch + "/qualquer";
        m_answers << "6" << "6";
        rightClick();
        choose("mnAnexarDirectorio");
        QCOMPARE(p().shown.last().text, QStringLiteral("Tem a certeza que deseja anexar 3 ficheiro(s) do directorio escolhido?"));
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM tbArquivo_Documental WHERE path = ?", {batch + "/"}).toInt(), 3);
        // No to the opening question: nothing.
        m_answers << "7";
        rightClick();
        choose("mnAnexarDirectorio");
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM tbArquivo_Documental").toInt(), 5);
        QCOMPARE(Reports::all(), QStringList{});
    }

    void importAndMoveKeepsArchivedFiles_data() { qv::test::AddBackendRows(); }
    void importAndMoveKeepsArchivedFiles()
    {
        QFETCH(QString, backend);
        qv::db::Connection* archive = openArchive(backend);
        QVERIFY2(archive, qPrintable(m_db->error()));
        qv::db::Connection& c = *archive;
        const QString contact = m_root + "/800";
        // A plain file outside the archive is moved in.
        fileWith("mnImportarMover", m_docs + "/Fora.txt");
        QVERIFY(!QFile::exists(m_docs + "/Fora.txt"));
        QVERIFY(QFile::exists(contact + "/Fora.txt"));
        // An archived file "moved" into the archive again is copied and kept.
        fileWith("mnImportarMover", contact + "/Fora.txt");
        QVERIFY(QFile::exists(contact + "/Fora.txt"));
        QVERIFY(QFile::exists(contact + "/Fora_1.txt"));
        QVERIFY(p().messages().last().contains("foi mantido"));
        // So is a file elsewhere that a row names (a link).
        fileWith("mnAnexarFicheiro", m_docs + "/Contrato.pdf");
        fileWith("mnImportarMover", m_docs + "/Contrato.pdf");
        QVERIFY(QFile::exists(m_docs + "/Contrato.pdf"));
        QVERIFY(QFile::exists(contact + "/Contrato.pdf"));
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM tbArquivo_Documental").toInt(), 4);
        QCOMPARE(Reports::all(), QStringList{});
    }
};

QTEST_MAIN(TestArchiveRoad)
#include "tst_archive_road.moc"
