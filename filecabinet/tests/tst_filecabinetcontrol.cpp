// The archive control as an object: members by name and by interface, Fill and its arguments, the events,
// the resize layout, the context menu's enabling, the contact tree with policies and claims, the list's sort.
#include "archiverows.h"
#include "components.h"
#include "filelistmodel.h"
#include "frmdetalhes.h"
#include "frmremover.h"
#include "qvnotesbox.h"
#include "qvvariant.h"
#include "modresize.h"
#include "testsupport.h"
#include "ucqvfilecabinet.h"
#include "vbruntime.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace qv::archive;

namespace {

// Flattens the tree depth first, parent before children, with one dash per level, so texts,
// nesting and order can be compared as one list. A contact with a type and a policy under it gives
// "Ana Teste", "-Apólices", "--AP-31".
QStringList treeTexts(QTreeWidget* t)
{
    QStringList out;
    // A std::function held by reference, because a lambda cannot name itself and the walk has to
    // recurse.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* n, int depth) {
        out << QString(depth, '-') + n->text(0);
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i), depth + 1);
    };
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        walk(t->topLevelItem(i), 0);
    return out;
}

// MatchRecursive is needed to reach nested nodes; without it only the top level is searched. Of
// several equal texts the first found is returned, and null when there is none, so callers that
// pass the result straight on need a text that is in the tree.
QTreeWidgetItem* nodeByText(QTreeWidget* t, const QString& text)
{
    const QList<QTreeWidgetItem*> found = t->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot with a matching "_data" once
// for each row. Each test builds its own widgets, but the controls share state across the process,
// so a test must put back what a later one could trip over.
class TestFileCabinetControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_sandbox = std::make_unique<qv::test::SandboxDirs>(); }
    void cleanupTestCase() { m_sandbox.reset(); }

    // Reaches the same members along two paths, late-bound through CallByName and through the
    // interface pointer, on one control, with a second control beside it to show which values are
    // shared.
    void membersByNameAndInterface()
    {
        ucQvFileCabinet a, b;
        qv::IFileCabinet* i = qobject_cast<qv::IFileCabinet*>(&a);
        QVERIFY(i);
        // With braces this is a list holding the single value 5, not a list of five elements.
        QVariantList args{5};
        // The same name serves for writing and reading: one argument and no result sets the
        // property, an empty list with a result reads it. CallByName answers something false on
        // success, hence the negations.
        QVERIFY(!qv::CallByName(&a, "Contacto_ID", args));
        QVariant result;
        args = {};
        QVERIFY(!qv::CallByName(&a, "Contacto_ID", args, &result));
        QCOMPARE(result.toInt(), 5);
        // GetFolder cuts a Windows path down to its last part, here "Contratos", whatever
        // separator the test machine itself uses.
        args = {QStringLiteral("C:\\Arquivo\\123\\Contratos")};
        QVERIFY(!qv::CallByName(&a, "GetFolder", args, &result));
        QCOMPARE(result.toString(), QStringLiteral("Contratos"));
        QCOMPARE(i->Gravar("qualquer"), 0);
        args = {7}; // Fill by name with the contact alone: the rest left out
        QVERIFY(!qv::CallByName(&a, "Fill", args, &result));
        QCOMPARE(result.toBool(), true);
        QCOMPARE(a.Contacto_ID(), 7);

        // The user, the inactive flag and the connection are one per process.
        i->Username("ana");
        QCOMPARE(b.Username(), QStringLiteral("ana"));
        b.FicheiroInactivo(true);
        QVERIFY(i->FicheiroInactivo());
        // Put back because the flag belongs to the process: left on, it would still be set for the
        // controls of the tests that follow.
        b.FicheiroInactivo(false);

        QVERIFY(i->HasRoot()); // at start
        i->HasRoot(false);
        QVERIFY(!i->HasRoot());
        // isHidden is asked rather than isVisible because the control itself is never shown here:
        // isVisible would be false for both trees, while isHidden reflects only the explicit hide
        // of each one.
        QVERIFY(a.TreeView1->isHidden() && !a.TreeView2->isHidden());
        i->HasRoot(true);
        QVERIFY(i->HasRoot());

        // The spy has to exist before the calls it counts. Three sets produce two signals, so
        // setting the property does not raise Changed every time.
        QSignalSpy changed(&a, &ucQvFileCabinet::Changed);
        i->ControlChanged(true);
        i->ControlChanged(true);
        i->ControlChanged(false);
        QCOMPARE(changed.size(), 2);
        QVERIFY(!i->ControlChanged());
    }

    // Follows Fill through omitted, converted and unconvertible arguments. No database is needed,
    // since the fields are set even when there is nothing to query.
    void fillArguments()
    {
        ucQvFileCabinet ctrl;
        // The connection is shared by the process, so it is cleared explicitly rather than taken
        // to be unset on a new control.
        ctrl.DataServer(nullptr);
        QSignalSpy errors(&ctrl, &ucQvFileCabinet::Error);
        // A connection never set is closed: true, nothing shown.
        QVERIFY(ctrl.Fill(5));
        QCOMPARE(ctrl.TreeView1->topLevelItemCount(), 0);
        QVERIFY(ctrl.Fill(5, 1, 17));
        // An argument left out keeps its field: type 1 and related 17 survive from the call
        // before, and only the contact changes to 8.
        QVERIFY(ctrl.Fill(8));
        QCOMPARE(ctrl.Contacto_ID(), 8);
        QCOMPARE(ctrl.Tipo_ID(), 1);
        QCOMPARE(ctrl.Related_ID(), 17);
        // The comma is the decimal separator here, so the text is read as 12.6 and rounds to 13.
        QVERIFY(ctrl.Fill("12,6")); // converted as the runtime converts, halves to even
        QCOMPARE(ctrl.Contacto_ID(), 13);
        QVERIFY(errors.isEmpty());

        // The arguments are converted in order and the first failure ends the call: "abc" fails at
        // the contact, so the 2 is never stored. The caller gets false, and the Error signal
        // carries number 13 and the text.
        QVERIFY(!ctrl.Fill("abc", 2));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().at(0).toInt(), 13);
        QCOMPARE(errors.first().at(1).toString(), QStringLiteral("Erro: Type mismatch"));
        QCOMPARE(ctrl.Tipo_ID(), 1); // the later arguments were not taken
        // An empty QVariant counts as left out. The contact is therefore taken, the middle
        // arguments are skipped and the last one, which cannot be converted, makes the call fail.
        QVERIFY(!ctrl.Fill(9, QVariant(), QVariant(), QVariant(), "talvez"));
        QCOMPARE(ctrl.Contacto_ID(), 9); // fields before the failing one keep their new values
        // A QObject of the wrong class in the connection's place must make Fill fail instead of
        // being used as a connection.
        QObject notAConnection;
        QVERIFY(!ctrl.Fill(9, QVariant(), QVariant(), QVariant::fromValue<QObject*>(&notAConnection)));
    }

    // Sizes are changed in pixels but expected in twips, 15 to the pixel. In both views the tree
    // takes a fifth of the change in width and the full change in height; the views differ in
    // whether the list's left edge follows the tree.
    void layout_data()
    {
        QTest::addColumn<bool>("contactView");
        QTest::addColumn<int>("dwPixels");
        QTest::addColumn<int>("dhPixels");
        QTest::addColumn<QList<int>>("tree");  // left, top, width, height (twips)
        QTest::addColumn<QList<int>>("list");
        // 100 pixels are 1500 twips. The tree gains 300, the list's left edge moves by the same
        // 300 from 2565 to 2865, and the list gains the remaining 1200. Its right edge is at 2865
        // + 7560 = 10425.
        QTest::newRow("contact view wider") << true << 100 << 0 << QList<int>{45, 30, 2790, 6090} << QList<int>{2865, 30, 7560, 6095};
        // Here the list's left edge stays at 2565 and the list takes all 1500 twips, so its right
        // edge is again 2565 + 7860 = 10425.
        QTest::newRow("subfolder view wider") << false << 100 << 0 << QList<int>{45, 30, 2790, 6090} << QList<int>{2565, 30, 7860, 6095};
        // 67 pixels are 1005 twips, a fifth of which is 201: tree 2691 wide, list starting at
        // 2766. The 10 pixels of height add 150 twips to both.
        QTest::newRow("contact view odd fifth") << true << 67 << 10 << QList<int>{45, 30, 2691, 6240} << QList<int>{2766, 30, 7164, 6245};
        QTest::newRow("subfolder view narrower") << false << -40 << -20 << QList<int>{45, 30, 2370, 5790} << QList<int>{2565, 30, 5760, 5795};
        // Shrinking follows the same shares: 600 twips less take 120 from the tree and 480 from
        // the list, whose left edge moves back to 2445.
        QTest::newRow("contact view narrower") << true << -40 << 0 << QList<int>{45, 30, 2370, 6090} << QList<int>{2445, 30, 5880, 6095};
    }
    void layout()
    {
        QFETCH(bool, contactView);
        QFETCH(int, dwPixels);
        QFETCH(int, dhPixels);
        QFETCH(QList<int>, tree);
        QFETCH(QList<int>, list);
        ucQvFileCabinet ctrl;
        ctrl.HasRoot(contactView);
        ctrl.resize(ctrl.width() + dwPixels, ctrl.height() + dhPixels);
        // Called directly because Qt holds back the resize event of a widget that is not shown.
        ctrl.UserControl_Resize();
        const auto rect = [](QWidget* w) {
            const TwipsRect r = ProportionalResize::Geometry(w);
            return QList<int>{r.Left, r.Top, r.Width, r.Height};
        };
        QCOMPARE(rect(ctrl.TreeView1), tree);
        // Both trees must get the same rectangle, the hidden one included, so that switching views
        // needs no new layout.
        QCOMPARE(rect(ctrl.TreeView2), tree);
        QCOMPARE(rect(ctrl.ListView1), list);
        // The column rule: the first two columns share the list's width less 3450 twips, 60 and 40 in 100.
        const int rest = list[2] - 3450;
        // In the first row of data 7560 - 3450 leaves 4110 twips, split into 2466 and 1644 before
        // the conversion to pixels.
        QCOMPARE(ctrl.ListView1->header()->sectionSize(0), qv::TwipsToPixels(rest * 0.6));
        QCOMPARE(ctrl.ListView1->header()->sectionSize(1), qv::TwipsToPixels(rest * 0.4));
        ctrl.UserControl_Resize(); // measured against the last layout: nothing moves again
        QCOMPARE(rect(ctrl.ListView1), list);
    }

    // The expected set grows in steps: two commands in any case, the filing ones when no type node
    // is selected, and the file ones only when an item was clicked as well. A type node overrides
    // the item click.
    void menuRule_data()
    {
        QTest::addColumn<bool>("typeNode");
        QTest::addColumn<bool>("itemClicked");
        QTest::addColumn<QStringList>("enabled");
        const QStringList always{"mnDigitalizarScanner", "mnImportarMover"};
        const QStringList filing{"mnDigitalizar", "mnImportarFicheiro", "mnImportarDirectorio", "mnAnexarFicheiro", "mnAnexarDirectorio"};
        const QStringList file{"mnVisualizar", "mnAbrirDirectorio", "mnImprimir", "mnEnviar", "mnDuplicar", "mnRename", "mnRemover", "mnDetalhes"};
        QTest::newRow("on an item") << false << true << (always + filing + file);
        QTest::newRow("empty area") << false << false << (always + filing);
        QTest::newRow("type node selected") << true << false << always;
        QTest::newRow("type node, item") << true << true << always;
    }
    void menuRule()
    {
        QFETCH(bool, typeNode);
        QFETCH(bool, itemClicked);
        QFETCH(QStringList, enabled);
        ucQvFileCabinet ctrl;
        auto* type = new QTreeWidgetItem(QStringList{"Apólices"});
        // The key stored one past Qt::UserRole tells the kinds of node apart: "T1" for a type, "C"
        // for the contact. The texts play no part in the rule.
        type->setData(0, Qt::UserRole + 1, QStringLiteral("T1"));
        auto* contact = new QTreeWidgetItem(QStringList{"Ana"});
        contact->setData(0, Qt::UserRole + 1, QStringLiteral("C"));
        // The tree takes ownership of the contact and, through it, of the type node, so neither is
        // deleted here.
        ctrl.TreeView1->addTopLevelItem(contact);
        contact->addChild(type);
        // Emitting the signal stands for the mouse press, so the control's own handler records
        // which node is selected.
        Q_EMIT ctrl.TreeView1->itemPressed(typeNode ? type : contact, 0);
        if (itemClicked)
            ctrl.ListView1_ItemClick();
        ctrl.ApplyMenuRule();
        QStringList got;
        // Names all fifteen commands of the three groups, so a command wrongly enabled fails the
        // comparison just as a missing one does. A new command has to be added here and to its
        // group.
        for (const char* n : {"mnVisualizar", "mnAbrirDirectorio", "mnImprimir", "mnEnviar", "mnDuplicar", "mnDigitalizar",
                              "mnDigitalizarScanner", "mnImportarMover", "mnImportarFicheiro", "mnImportarDirectorio",
                              "mnAnexarFicheiro", "mnAnexarDirectorio", "mnRename", "mnRemover", "mnDetalhes"})
            if (ctrl.action(n)->isEnabled())
                got << n;
        // Both lists are sorted because the menu's order and the groups' order differ and only
        // membership matters.
        std::sort(got.begin(), got.end());
        std::sort(enabled.begin(), enabled.end());
        QCOMPARE(got, enabled);
        // A mouse-up on the list ends the item click, whatever the button.
        ctrl.ListView1_MouseUp(Qt::LeftButton, QPoint());
        QVERIFY(!ctrl.ItemClicked());
    }

    void contactTree_data() { qv::test::AddBackendRows(); }
    // One long scenario on a single control: later steps depend on the node, sort order and
    // HasRoot flag left by earlier ones, so steps cannot be moved freely.
    void contactTree()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        qv::db::Connection& c = db.connection();
        QVERIFY(c.Execute("INSERT INTO tbContactos (contacto_id, nome_union) VALUES (700, 'Ana Teste')") == 1);
        QVERIFY(c.Execute("INSERT INTO tbClientes_Apolices (apolice_main_id, contacto_id, apolice_no) VALUES (31, 700, 'AP-31')") == 1);
        // A policy with a null number must still get a node, under the text "Apólice sem número".
        QVERIFY(c.Execute("INSERT INTO tbClientes_Apolices (apolice_main_id, contacto_id, apolice_no) VALUES (32, 700, NULL)") == 1);
        QVERIFY(c.Execute("INSERT INTO tbClientes_Sinistros (sinistro_id, processo_no) VALUES (51, 'S-51')") == 1);
        // This claim has no document. Claims are inserted without a contact, and only S-51, which
        // a document of contact 700 refers to, is expected in the tree. Policy 32 appears without
        // any document, as it names its contact itself.
        QVERIFY(c.Execute("INSERT INTO tbClientes_Sinistros (sinistro_id, processo_no) VALUES (52, 'S-52')") == 1);
        // Files a document for contact 700; tipo and related place it: 0 and 0 for the contact
        // itself, 1 and a policy's id, or 2 and a claim's id.
        const auto doc = [&](const char* name, int tipo, int related, const char* when) {
            QVERIFY(c.Execute("INSERT INTO tbArquivo_Documental (contacto_id, tipo_id, related_id, filename, path, created_date) "
                              "VALUES (700, ?, ?, ?, '/x/', ?)",
                              {tipo, related, QString::fromLatin1(name), QDateTime::fromString(when, Qt::ISODate)})
                    == 1);
        };
        doc("geral.pdf", 0, 0, "2011-03-04T09:05:59");
        doc("antigo.pdf", 0, 0, "2009-12-01T10:00:00");
        doc("apolice.pdf", 1, 31, "2010-01-01T00:00:00");
        doc("sinistro.pdf", 2, 51, "2010-01-01T00:00:00");

        ucQvFileCabinet ctrl;
        ctrl.DataServer(&c);
        QSignalSpy errors(&ctrl, &ucQvFileCabinet::Error);
        QVERIFY(ctrl.Fill(700));
        QCOMPARE(treeTexts(ctrl.TreeView1), (QStringList{"Ana Teste", "-Apólices", "--AP-31", "--Apólice sem número",
                                                         "-Processos de Sinistros", "--S-51"}));
        // Only the two documents filed on the contact itself are listed; those of the policy and
        // the claim are left out.
        QCOMPARE(ctrl.listModel()->rowCount(), 2);
        // The seconds are cut, not rounded: 09:05:59 shows as 09:05.
        QCOMPARE(ctrl.listModel()->items().at(0).created, QStringLiteral("2011-03-04 09:05"));

        // A policy clicked: its documents in the subfolder view's terms; the contact view keeps its rows.
        Q_EMIT ctrl.TreeView1->itemPressed(nodeByText(ctrl.TreeView1, "AP-31"), 0);
        QCOMPARE(ctrl.Tipo_ID(), 1);
        QCOMPARE(ctrl.Related_ID(), 31);
        ctrl.HasRoot(false);
        // The list is filled although the answer is false, so the rows are what tells whether it
        // worked.
        QVERIFY(ctrl.Fill_Files(700) == false);
        QCOMPARE(ctrl.listModel()->items().at(0).text, QStringLiteral("apolice.pdf"));
        ctrl.HasRoot(true);
        Q_EMIT ctrl.TreeView1->itemPressed(nodeByText(ctrl.TreeView1, "Ana Teste"), 0);
        QCOMPARE(ctrl.Tipo_ID(), 0);
        QCOMPARE(ctrl.listModel()->rowCount(), 2);

        // "Data Anexo" sorts by its text, year first: chronological, and the same again on a second click.
        Q_EMIT ctrl.ListView1->header()->sectionClicked(2);
        QCOMPARE(ctrl.listModel()->items().at(0).text, QStringLiteral("antigo.pdf"));
        Q_EMIT ctrl.ListView1->header()->sectionClicked(2);
        QCOMPARE(ctrl.listModel()->items().at(0).text, QStringLiteral("antigo.pdf"));
        // Sorting stays on: the list refilled after a command comes out in that order.
        ctrl.Fill_Files(700);
        QCOMPARE(ctrl.listModel()->items().at(0).text, QStringLiteral("antigo.pdf"));

        // HasRoot False leaves its flag: a contact tree built meanwhile has no policy and claim nodes.
        ctrl.HasRoot(false);
        // The trees are switched by hand because HasRoot(true) would also set the flag again, and
        // the case needs the contact view together with a false flag.
        ctrl.TreeView1->show();
        ctrl.TreeView2->hide(); // the contact view on show again, the flag still set
        QVERIFY(ctrl.Fill(700));
        QCOMPARE(treeTexts(ctrl.TreeView1), (QStringList{"Ana Teste", "-Apólices", "-Processos de Sinistros"}));

        // An unknown contact is not an error: Fill succeeds and shows a placeholder node.
        QVERIFY(ctrl.Fill(701)); // no contact row
        QCOMPARE(ctrl.TreeView1->topLevelItem(0)->text(0), QStringLiteral("Contacto Desconhecido"));
        // Contact 0 means none: the tree and the list are both emptied, and the call still
        // succeeds.
        QVERIFY(ctrl.Fill(0));
        QCOMPARE(ctrl.TreeView1->topLevelItemCount(), 0);
        QCOMPARE(ctrl.listModel()->rowCount(), 0);
        QVERIFY(errors.isEmpty());

        // Policies without the type row 1: the fill stops with the error, and the list stays empty.
        ctrl.HasRoot(true);
        QVERIFY(c.Execute("DELETE FROM tbArquivo_Documental_Tipos WHERE tipo_id = 1") == 1);
        // Fill still answers true here; the failure is reported only through the Error signal.
        QVERIFY(ctrl.Fill(700));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().at(1).toString(), QStringLiteral("Erro: Element not found"));
        QCOMPARE(ctrl.listModel()->rowCount(), 0);
        // Releases the process-wide connection before the test database that owns it goes out of
        // scope.
        ctrl.DataServer(nullptr);
    }

    // The properties form: every way out saves but "Cancelar"; the file's name and folder are never written.
    void details_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("close");
        QTest::addColumn<bool>("saves");
        // The sqlite rows are there in any case; the postgres ones are added only when a server
        // can be reached.
        const QStringList backends = qv::test::PostgresAvailable() ? QStringList{"sqlite", "postgres"} : QStringList{"sqlite"};
        for (const QString& be : backends) {
            QTest::addRow("%s ok", qPrintable(be)) << be << "ok" << true;
            QTest::addRow("%s escape", qPrintable(be)) << be << "escape" << true;
            QTest::addRow("%s close box", qPrintable(be)) << be << "close" << true;
            QTest::addRow("%s cancel", qPrintable(be)) << be << "cancel" << false;
        }
    }
    void details()
    {
        QFETCH(QString, backend);
        QFETCH(QString, close);
        QFETCH(bool, saves);
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        qv::db::Connection& c = db.connection();
        // Class 99 is not in the class list. The notes contain CR LF, which a plain text editor
        // gives back as a bare LF, so saving its text blindly would alter notes nobody touched.
        QVERIFY(c.Execute("INSERT INTO tbArquivo_Documental (contacto_id, filename, path, created_by, created_date, descrit, descrit_id, obs) "
                          "VALUES (7, 'a.pdf', '/x/', 'ana', ?, 'antes', 99, ?)",
                          {QDateTime(QDate(2011, 3, 4), QTime(9, 5, 59)), QStringLiteral("linha 1\r\nlinha 2")})
                == 1);
        const qint32 id = c.Scalar("SELECT MAX(doc_id) FROM tbArquivo_Documental").toInt();
        {
            // The inner block destroys the form before the row is read back, so the checks see
            // what was stored and not what the form holds. Doc_ID is set before show(), and the
            // row is loaded by the time show() returns.
            FrmDetalhes form(c);
            form.Doc_ID = id;
            form.show();
            QVERIFY(form.Loaded());
            QCOMPARE(form.FXCreated_Date->text(), QStringLiteral("04-03-2011 09:05:59"));
            QCOMPARE(form.FXCreated_By->text(), QStringLiteral("ana"));
            QCOMPARE(form.FXDescrit_ID->currentIndex(), -1); // a class that no longer exists: none selected
            QCOMPARE(form.FXDescrit_ID->itemText(0), QStringLiteral("Contrato")); // by descrit
            // These edits must be dropped on every way out, even those that save.
            form.FXFilename->setText("outro.pdf");
            form.FXPath->setText("/outra/");
            if (close == "ok")
                form.Command2->click();
            else if (close == "escape")
                QTest::keyClick(&form, Qt::Key_Escape);
            else if (close == "close")
                form.close();
            else
                form.Command1->click();
            QVERIFY(form.isHidden());
        }
        const std::optional<DocumentRow> row = ReadDocument(c, id);
        QCOMPARE(row->filename.toString(), QStringLiteral("a.pdf"));
        QCOMPARE(row->path.toString(), QStringLiteral("/x/"));
        QCOMPARE(row->obs.toString(), QStringLiteral("linha 1\r\nlinha 2")); // notes left alone come back unchanged
        // The stored 99 matched no entry, so nothing was selected and saving writes null. After
        // "cancel" the 99 is still there, which is how the two outcomes are told apart.
        QCOMPARE(qv::IsNull(row->descritId), saves);                           // saved unchanged: no class
        QCOMPARE(row->descrit.toString(), QStringLiteral("antes"));

        // Cleared notes save as null; a blank description too.
        FrmDetalhes again(c);
        again.Doc_ID = id;
        again.show();
        again.FXObs->editor()->setPlainText(QString());
        // Three blanks count as an empty description and are stored as null.
        again.FXDescrit->setText("   ");
        // Looked up by text because the entries are sorted by description: a position in the list
        // is not the class id. The id saved for "Recibo" is 5.
        again.FXDescrit_ID->setCurrentIndex(again.FXDescrit_ID->findText("Recibo"));
        again.Command2->click();
        QVERIFY(qv::IsNull(ReadDocument(c, id)->obs));
        QVERIFY(qv::IsNull(ReadDocument(c, id)->descrit));
        QCOMPARE(ReadDocument(c, id)->descritId.toInt(), 5);

        // A row gone meanwhile: the labels keep their design text and nothing is written.
        QVERIFY(c.Execute("DELETE FROM tbArquivo_Documental WHERE doc_id = ?", {id}) == 1);
        FrmDetalhes gone(c);
        gone.Doc_ID = id;
        gone.show();
        QVERIFY(!gone.Loaded());
        QCOMPARE(gone.FXFilename->text(), QStringLiteral("descrit"));
        gone.Command2->click();
        // Still no row: saving a form that never loaded must not insert one.
        QVERIFY(!ReadDocument(c, id));
    }

    // Cancelar is what the dialog's caller reads afterwards: true after the close box, false after
    // a confirmed choice. Confirming without a choice leaves the dialog open with Cancelar still
    // false.
    void remover()
    {
        qv::test::ScopedPrompter sp;
        FrmRemover dialog;
        dialog.show();
        dialog.Command1->click(); // no option chosen
        QCOMPARE(sp.p.messages(), QStringList{"Selecione uma das opções indicadas."});
        QCOMPARE(sp.p.shown.first().title, QStringLiteral("Remover Ficheiro"));
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.Cancelar);
        dialog.close(); // the close box cancels
        QVERIFY(dialog.Cancelar);
        FrmRemover chosen;
        chosen.show();
        chosen.Option2->setChecked(true);
        chosen.Command1->click();
        QVERIFY(chosen.isHidden());
        QVERIFY(!chosen.Cancelar);
    }

    // Opening, printing and the folder of a listed file: the disk says whether it is there.
    void fileActions_data() { qv::test::AddBackendRows(); }
    void fileActions()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        qv::db::Connection& c = db.connection();
        QTemporaryDir dir;
        // An empty file is enough, since only its presence on disk is checked.
        QFile f(dir.path() + "/existe.pdf");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The bar separates folder and name: the first case is present, the second has its folder
        // but no file, and the third lacks even the folder.
        for (const QString& row : {dir.path() + "/|existe.pdf", dir.path() + "/|sumiu.pdf", dir.path() + "/nada/|x.pdf"})
            QVERIFY(c.Execute("INSERT INTO tbArquivo_Documental (contacto_id, path, filename) VALUES (7, ?, ?)",
                              {row.section('|', 0, 0), row.section('|', 1)})
                    == 1);
        // The prompter records messages as well as open and print requests, each with its kind and
        // text, so no program is started and no box blocks the test.
        qv::test::ScopedPrompter sp;
        ucQvFileCabinet ctrl;
        ctrl.DataServer(&c);
        ctrl.HasRoot(false);
        QVERIFY(ctrl.Fill(7));
        QCOMPARE(ctrl.listModel()->rowCount(), 3);
        const auto select = [&](int r) { ctrl.ListView1->setCurrentIndex(ctrl.listModel()->index(r, 0)); };

        select(0);
        ctrl.mnVisualizar_Click();
        ctrl.mnImprimir_Click();
        QCOMPARE(sp.p.shown.size(), 2);
        QCOMPARE(sp.p.shown.at(0).kind, QStringLiteral("Open"));
        QCOMPARE(sp.p.shown.at(0).text, dir.path() + "/existe.pdf");
        QCOMPARE(sp.p.shown.at(1).kind, QStringLiteral("Print"));
        // Cleared between steps so that first() and the message lists refer to the next step
        // alone.
        sp.p.clear();

        select(1);
        ctrl.mnVisualizar_Click();
        ctrl.mnImprimir_Click(); // a missing file is told when printing too
        // The breaks are LF followed by CR, in that order, and the comparison is character by
        // character.
        const QString missing = "O ficheiro 'sumiu.pdf' não existe ou não tem acesso ao caminho indicado.\n\r\n\r\n\r"
                                "Ficheiro: sumiu.pdf\n\r\n\rCaminho: " + dir.path() + "/";
        QCOMPARE(sp.p.messages(), (QStringList{missing, missing}));
        QCOMPARE(sp.p.shown.first().style, int(qv::Mb::Critical));
        sp.p.clear();

        select(2);
        ctrl.action("mnAbrirDirectorio")->trigger();
        QCOMPARE(sp.p.messages(), QStringList{"O directório 'x.pdf' não existe ou não tem acesso ao caminho indicado.\n\r\n\r\n\r"
                                              "Caminho: " + dir.path() + "/nada/"});
        sp.p.clear();
        select(0);
        // For the folder command the request carries the path alone, with its final slash and
        // without the file name.
        ctrl.action("mnAbrirDirectorio")->trigger();
        QCOMPARE(sp.p.shown.first().kind, QStringLiteral("Open"));
        QCOMPARE(sp.p.shown.first().text, dir.path() + "/");
        ctrl.DataServer(nullptr);
    }

    // A file or folder that no program takes: each way of opening or printing it tells the user, with the path.
    void noProgramTakesTheFile_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("command");
        // The "@" stands for the temporary folder, which is created only when the test runs and so
        // is unknown while the rows are built.
        QTest::addColumn<QString>("told");
        QStringList backends{"sqlite"};
        if (qv::test::PostgresAvailable())
            backends << "postgres";
        const QString openFile = "Não foi possível abrir o ficheiro: nenhum programa o abriu. Ficheiro: @existe.pdf";
        for (const QString& b : backends) {
            QTest::addRow("%s: Abrir", qPrintable(b)) << b << "mnVisualizar" << openFile;
            QTest::addRow("%s: double click", qPrintable(b)) << b << "double click" << openFile;
            QTest::addRow("%s: Abrir Directório", qPrintable(b))
                << b << "mnAbrirDirectorio" << "Não foi possível abrir o directório: nenhum programa o abriu. Caminho: @";
            QTest::addRow("%s: Imprimir", qPrintable(b))
                << b << "mnImprimir" << "Não foi possível imprimir o ficheiro: nenhum programa o imprimiu. Ficheiro: @existe.pdf";
        }
    }
    void noProgramTakesTheFile()
    {
        QFETCH(QString, backend);
        QFETCH(QString, command);
        QFETCH(QString, told);
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QTemporaryDir dir;
        QFile f(dir.path() + "/existe.pdf");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(db.connection().Execute("INSERT INTO tbArquivo_Documental (contacto_id, path, filename) VALUES (7, ?, ?)",
                                         {dir.path() + "/", "existe.pdf"}),
                 1);
        qv::test::ScopedPrompter sp;
        ucQvFileCabinet ctrl;
        ctrl.DataServer(&db.connection());
        ctrl.HasRoot(false);
        QVERIFY(ctrl.Fill(7));
        ctrl.ListView1->setCurrentIndex(ctrl.listModel()->index(0, 0));
        sp.p.answer(false); // the desktop's opener takes nothing
        // Item views receive mouse events on their viewport, so the double click goes there, at
        // the centre of the row's rectangle.
        if (command == "double click")
            QTest::mouseDClick(ctrl.ListView1->viewport(), Qt::LeftButton, {},
                               ctrl.ListView1->visualRect(ctrl.listModel()->index(0, 0)).center());
        else
            ctrl.action(command)->trigger();
        // Two entries are expected in order: the attempt to open or print, then the notice that it
        // failed.
        QCOMPARE(sp.p.shown.size(), 2);
        QCOMPARE(sp.p.shown.first().kind, command == "mnImprimir" ? QStringLiteral("Print") : QStringLiteral("Open"));
        // With the folder filled in, "@existe.pdf" becomes the full path of the file and a lone
        // "@" the folder with its slash.
        QCOMPARE(sp.p.notices(), QStringList{told.replace('@', dir.path() + "/")});
        QCOMPARE(sp.p.shown.last().title, QStringLiteral("Arquivo Documental"));
        ctrl.DataServer(nullptr);
    }

private:
    // Set in initTestCase and released in cleanupTestCase, so it spans all the test functions.
    std::unique_ptr<qv::test::SandboxDirs> m_sandbox;
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestFileCabinetControl)
#include "tst_filecabinetcontrol.moc"
