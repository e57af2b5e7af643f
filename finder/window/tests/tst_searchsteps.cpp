// The search window's steps over the engine, on a real database of each backend: what one search action
// does for each kind of field (guards, value tests, the field read by its caption, the editor's reset, when
// the list runs), what a definition load shows (sums, row pictures, placement), and what a listing and a
// clear keep of the user's defaults.
#include "capturereporter.h"
#include "finderdata.h"
#include "frmpesquisar.h"
#include "frmpesquisar_menus.h"
#include "lista.h"
#include "qvvariant.h"
#include "schemadatabase.h"
#include "testsupport.h"
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <map>
#include <memory>

using namespace qv::finder;

// Every test runs once per data row, and each row names the backend it uses. init() makes and
// seeds that backend's database the first time it is needed, open() puts a new window on it, and
// cleanup() destroys the window and undoes the changes, so later rows find the seeded definitions
// again. A test that changes other tables or columns must add its own undo statement to cleanup().
class tst_SearchSteps : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void searchAction_data();
    void searchAction();
    void definitionLoad_data() { qv::test::AddBackendRows(); }
    void definitionLoad();
    void savedDefaults_data() { qv::test::AddBackendRows(); }
    void savedDefaults();

private:
    frmPesquisar* open(const QString& key);
    // Throws if the current backend has no database yet, so it may only be used once init() has
    // stored one.
    qv::db::Connection& db() { return m_dbs.at(m_backend)->connection(); }
    std::unique_ptr<qv::test::SandboxDirs> m_dirs;
    std::unique_ptr<qv::test::ScopedPrompter> m_prompter;
    std::map<QString, std::unique_ptr<qv::test::SchemaDatabase>> m_dbs; // one per backend, kept for every row
    QString m_backend;
    // Set by open() and released by cleanup(), so the window is also closed when a check ends the
    // test early.
    frmPesquisar* m_window = nullptr;
};

namespace {
// Fills a new database with two search definitions. Number 91 has a sum and six fields, one of
// each type the action test covers; number 92 has one text field and neither title nor sum, which
// lets a test see what is left over when the window changes from one to the other.
void seed(qv::db::Connection& c)
{
    // The select of definition 91 returns nome_union a second time as chave, so the text field and
    // the text list each have a column of their own to filter. Both list fields take their choices
    // from tbUsers, ordered by user_id.
    const char* statements[] = {
        "INSERT INTO tbPesquisas (pesquisa_id, chave, use_defaults, primary_key, title, dsum1, dsum1_field, dsum1_format, AutoSize) "
        "VALUES (91, 'PASSOS91', 0, 'contacto_id', 'Passos', 'Total', 'contacto_id', '#,##0', 0)",
        "INSERT INTO tbPesquisas (pesquisa_id, chave, use_defaults, primary_key, AutoSize) VALUES (92, 'SEMSOMAS92', 0, 'contacto_id', 0)",
        "INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES (91, 1, 'Contactos', "
        "'SELECT contacto_id, nome_union, nome_union as chave, created_date, genero_id, newsletter FROM tbContactos')",
        "INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES (92, 1, 'Contactos', "
        "'SELECT contacto_id, nome_union FROM tbContactos')",
        "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption, type, width) VALUES (91, 1, 'nome_union', 'Nome', 'Text', 3000)",
        "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption, type, width) VALUES (91, 2, 'contacto_id', 'Número', 'Number', 900)",
        "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption, type, width) VALUES (91, 3, 'created_date', 'Hora', 'Time', 900)",
        "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption, type, width) VALUES (91, 4, 'newsletter', 'Activo', 'Boolean', 900)",
        "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption, type, width, bound_field, list_field, sql_descrit) "
        "VALUES (91, 5, 'genero_id', 'Género', 'ListNumber', 900, 'user_id', 'code', 'SELECT user_id, code FROM tbUsers ORDER BY user_id')",
        "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption, type, width, list_field, sql_descrit) "
        "VALUES (91, 6, 'chave', 'Chave', 'ListText', 900, 'code', 'SELECT code FROM tbUsers ORDER BY user_id')",
        "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption, type, width) VALUES (92, 1, 'nome_union', 'Nome', 'Text', 3000)",
        "INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (91, 1, 'nome_union')",
        "INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (91, 2, 'contacto_id')",
        "INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (91, 3, 'created_date')",
        "INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (91, 4, 'newsletter')",
        "INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (91, 5, 'genero_id')",
        "INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (91, 6, 'chave')",
        "INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (92, 1, 'nome_union')",
        "INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (91, 0, 'nome_union')",
        "INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (91, 1, 'contacto_id')",
        "INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (92, 0, 'nome_union')",
        "INSERT INTO tbPesquisas_List_Order (pesquisa_id, id, descrit) VALUES (91, 1, 'nome_union')",
        "INSERT INTO tbPesquisas_List_Order (pesquisa_id, id, descrit) VALUES (92, 1, 'nome_union')",
    };
    for (const char* s : statements)
        QVERIFY2(c.Execute(QString::fromUtf8(s)) >= 0, qPrintable(c.LastErrorText()));
    // Existing users are removed first, so the list editors offer exactly these two: ana at index
    // 0 and rui at index 1.
    c.Execute(QStringLiteral("DELETE FROM tbUsers"));
    for (const char* code : {"ana", "rui"})
        c.Execute(QStringLiteral("INSERT INTO tbUsers (code, descrit, disabled) VALUES (?, 'x', 0)"), {QString::fromLatin1(code)});
    c.Execute(QStringLiteral("DELETE FROM tbContactos"));
    // Two of the three names contain "Ana", so a search for that text has something to find and
    // something to leave out.
    const char* names[] = {"Ana Silva", "Bruno Costa", "Ana Pereira"};
    // The ids are given as 1, 2 and 3, which leaves id 0 free as a condition that matches no
    // contact.
    for (int i = 0; i < 3; ++i)
        QVERIFY2(c.Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, created_date) VALUES (?, ?, ?)"),
                           {i + 1, QString::fromUtf8(names[i]), QDateTime(QDate(2020, 1, i + 1), QTime(0, 0))}) >= 0,
                 qPrintable(c.LastErrorText()));
}

// Finds a field in the window's list by the caption it shows, looking at top-level items only.
// Returns nullptr when no caption is equal, so callers check the result before using it.
QTreeWidgetItem* fieldItem(frmPesquisar* w, const QString& caption)
{
    for (int i = 0; i < w->Parametros->topLevelItemCount(); ++i)
        if (w->Parametros->topLevelItem(i)->text(0) == caption)
            return w->Parametros->topLevelItem(i);
    return nullptr;
}
} // namespace

void tst_SearchSteps::initTestCase()
{
    // Reports are collected from here on, which lets searchAction() check which procedure made
    // one.
    CaptureReporter::install();
    // The retry question is answered with no, so a failed connection cannot leave the test waiting
    // for a person.
    FinderData::instance().SetRetryPrompt([] { return false; });
    // A fixed screen size keeps the window's placement independent of the machine that runs the
    // test.
    frmPesquisar::SetScreenTwips(28800, 16200);
}

void tst_SearchSteps::cleanupTestCase()
{
    // The library's own connections are closed before the databases they point to are destroyed.
    FinderData::instance().CloseAll();
    m_dbs.clear();
    CaptureReporter::uninstall();
}

void tst_SearchSteps::init()
{
    // Read before every row of every test, so each data function must supply a "backend" column.
    QFETCH(QString, backend);
    m_backend = backend;
    m_dirs = std::make_unique<qv::test::SandboxDirs>();
    m_prompter = std::make_unique<qv::test::ScopedPrompter>();
    // The database is stored only after it was found usable and seeded. If it is not available the
    // row ends at the requirement and the map stays without an entry, a case cleanup() allows for.
    if (!m_dbs.count(backend)) {
        auto made = std::make_unique<qv::test::SchemaDatabase>(backend);
        QV_REQUIRE_DATABASE(*made);
        seed(made->connection());
        m_dbs[backend] = std::move(made);
    }
    // Whatever was reported during the set-up is dropped, so the tests see only reports of their
    // own making.
    CaptureReporter::reports().clear();
}

void tst_SearchSteps::cleanup()
{
    // The window goes first, while the connections it may use during unload are still open.
    if (m_window) {
        m_window->Unload();
        DestroySearchWindow(m_window);
        m_window = nullptr;
    }
    // The check on the map is needed because db() throws for a backend that init() never stored.
    if (m_dbs.count(m_backend)) // what a row changed goes back
        for (const char* undo : {"UPDATE tbPesquisas_Fields SET caption = 'Número' WHERE pesquisa_id = 91 AND id = 2",
                                 "UPDATE tbPesquisas_Fields SET caption = 'Chave' WHERE pesquisa_id = 91 AND id = 6",
                                 "UPDATE tbPesquisas SET use_defaults = 0", "DELETE FROM tbPesquisas_UserDefaults",
                                 "DELETE FROM tbPesquisas_Images"})
            db().Execute(QString::fromUtf8(undo));
    // The prompter and the sandbox directories outlive the window and the connections, and are
    // released last.
    FinderData::instance().CloseAll();
    m_prompter.reset();
    m_dirs.reset();
}

// Opens a search window on the current backend as user ana and returns it, loaded and shown. The
// result is nullptr when the factory makes some other kind of window; callers must check it.
// Ownership stays with this class through m_window.
frmPesquisar* tst_SearchSteps::open(const QString& key)
{
    // Connections of an earlier window are closed before the server connection is opened on the
    // backend of this row.
    FinderData::instance().CloseAll();
    FinderData::instance().SqlServer().Open(m_dbs.at(m_backend)->connectionString());
    // The stored defaults are kept per user, and the tests read and write those of this name.
    FinderLibrary::instance().CurrentUser = QStringLiteral("ana");
    auto* w = dynamic_cast<frmPesquisar*>(CreateSearchWindow());
    if (!w)
        return nullptr;
    // Noted before the window is loaded, so cleanup() can destroy it whatever happens in the steps
    // below.
    m_window = w;
    w->state().OnClick_Action = true;
    // The key has to be in place before the options are filled, since it names the definition to
    // show.
    w->SetPRegistryEntry(key);
    w->state().Working = true;
    w->EnsureLoaded();
    w->FillOptionCombos(false);
    w->PRegistryEntry_FillOptions(true);
    w->ShowWindow(nullptr);
    return w;
}

// One search action per row, on a window that has listed nothing yet. "value" is what the field's editor
// holds (two bounds as "start;end"); "renamed": the field's row no longer has the caption the list shows.
void tst_SearchSteps::searchAction_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("renamed");
    // A second run shows what the first one left in the editor: for the number list it finds no
    // choice and adds no second line.
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("lines");        // criteria lines after the runs
    QTest::addColumn<bool>("switchedOn");  // the clear and refresh controls
    // Whether a listing ran, seen from the last SQL no longer being empty.
    QTest::addColumn<bool>("listed");
    // For a number list this is the chosen index as text, with -1 for no choice. Number, yes/no
    // and time rows leave it empty, because their editors are not read back.
    QTest::addColumn<QString>("editorAfter");
    QTest::addColumn<QString>("told");     // a message shown, or "report:" and the procedure reported
    // Each case is written once and repeated for every backend below. The three outcomes to tell
    // apart are a listing, a stop after the controls were switched on, and a stop before anything
    // changed.
    const struct {
        const char* name; const char* field; const char* value; bool renamed; int runs; int lines;
        bool on; bool listed; const char* after; const char* told;
    } rows[] = {
        {"text: added, box emptied", "Nome", "ana", false, 1, 1, true, true, "", ""},
        {"text: blanks list again", "Nome", "   ", false, 1, 0, true, true, "   ", ""},
        {"number list: choice cleared, a second run adds nothing", "Género", "1", false, 2, 1, true, true, "-1", ""},
        {"number list: no choice, nothing at all", "Género", "", false, 1, 0, false, false, "-1", ""},
        {"text list: empty, nothing at all", "Chave", "", false, 1, 0, false, false, "", ""},
        {"text list: its text stays", "Chave", "ana", false, 1, 1, true, true, "ana", ""},
        {"text list: no field row, no list", "Chave", "ana", true, 1, 0, true, false, "ana", ""},
        {"number: empty box, controls on first", "Número", ";3", false, 1, 0, true, false, "",
         "Tem de indicar um número de inicio e de fim."},
        {"number: no field row, lists", "Número", "1;3", true, 1, 0, true, true, "", ""},
        {"yes/no: no choice, nothing at all", "Activo", "", false, 1, 0, false, false, "", ""},
        {"time: empty box reported", "Hora", ";10:00", false, 1, 0, true, false, "", "report:Sel_Hora"},
    };
    for (const QString& backend : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        // Without a PostgreSQL server its rows are left out, and the SQLite rows still run.
        if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
            continue;
        // The backend in front keeps the row names unique.
        for (const auto& r : rows)
            QTest::newRow(qPrintable(backend + QStringLiteral(": ") + QString::fromUtf8(r.name)))
                << backend << QString::fromUtf8(r.field) << QString::fromUtf8(r.value) << r.renamed << r.runs
                << r.lines << r.on << r.listed << QString::fromUtf8(r.after) << QString::fromUtf8(r.told);
    }
}

void tst_SearchSteps::searchAction()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, renamed);
    QFETCH(int, runs);
    QFETCH(int, lines);
    QFETCH(bool, switchedOn);
    QFETCH(bool, listed);
    QFETCH(QString, editorAfter);
    QFETCH(QString, told);
    frmPesquisar* w = open(QStringLiteral("PASSOS91"));
    QVERIFY(w);
    // Keyboard focus only moves in an active window, and the steps below depend on it.
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTreeWidgetItem* item = fieldItem(w, field);
    QVERIFY(item);
    w->Parametros->setFocus();
    w->Parametros->setCurrentItem(item);
    // Shows the editor that suits the chosen field. From here on the visible frame tells which
    // kind of field it is.
    w->TParametros();
    // The user goes to the editor (leaving the field list fills a list editor again) and enters the value.
    QWidget* box = w->FrameYesNo->isVisible() ? static_cast<QWidget*>(w->Combo1)
        : w->FrameTexto->isVisible()            ? static_cast<QWidget*>(w->Text1)
        : w->FrameNumber->isVisible() || w->FrameHora->isVisible() ? static_cast<QWidget*>(w->List2) // boxes set below
        : w->DataCombo2->isVisible()            ? static_cast<QWidget*>(w->DataCombo2)
                                                : static_cast<QWidget*>(w->DataCombo1);
    box->setFocus();
    // The value may only be entered once the focus has left the list. A list editor filled again
    // after that point would lose the choice.
    QTRY_VERIFY(!w->Parametros->hasFocus());
    // ";3" splits into an empty first bound and "3". For a value without a semicolon, value(1)
    // gives an empty string instead of failing.
    const QStringList bounds = value.split(QLatin1Char(';'));
    if (w->FrameYesNo->isVisible()) {
        // findText() gives -1 for a text that is not among the entries, which leaves the box
        // without a choice.
        w->Combo1->setCurrentIndex(w->Combo1->findText(value));
    } else if (w->FrameTexto->isVisible()) {
        w->Text1->setText(value);
    } else if (w->FrameNumber->isVisible()) {
        // The tag members are set together with the boxes, so both hold the same bounds when the
        // action runs.
        w->NumberIni->setText(bounds.value(0));
        w->NumberIniTag = bounds.value(0);
        w->NumberFim->setText(bounds.value(1));
        w->NumberFimTag = bounds.value(1);
    } else if (w->FrameHora->isVisible()) {
        w->Hora_Ini->setText(bounds.value(0));
        w->Hora_Fim->setText(bounds.value(1));
    } else if (w->DataCombo2->isVisible()) {
        // The value is a position in the list and not a user id: "1" picks the second user, and an
        // empty value picks none.
        w->DataCombo2->setCurrentIndex(value.isEmpty() ? -1 : value.toInt());
    } else {
        QVERIFY(w->DataCombo1->isVisible());
        w->DataCombo1->setEditText(value);
    }
    // The caption changes in the database after the window has read it, so the list still shows
    // the old one while a lookup by that caption finds no row. Exactly one row must change, or the
    // case would test nothing.
    if (renamed)
        QVERIFY(db().Execute(QStringLiteral("UPDATE tbPesquisas_Fields SET caption = 'Outro' WHERE pesquisa_id = 91 "
                                            "AND caption = ?"), {field}) == 1);
    // Messages from opening the window do not count as the action's.
    m_prompter->p.clear();
    // Nothing has been listed yet, so SQL found here after the runs can only come from the action.
    QVERIFY(w->state().LastSQL.isEmpty());

    for (int i = 0; i < runs; ++i)
        w->Command10_Click();

    QCOMPARE(w->List2->count(), lines);
    // The criteria lines and the condition text have to agree: either both are empty or neither
    // is.
    QCOMPARE(w->state().strWhere.isEmpty(), lines == 0);
    QCOMPARE(w->Command3->isEnabled(), switchedOn);
    QCOMPARE(w->control(QStringLiteral("FXLimpar"))->isEnabled(), switchedOn);
    QCOMPARE(!w->state().LastSQL.isEmpty(), listed);
    // Stays empty for frames other than text and combo, which matches the empty editorAfter of
    // their rows.
    QString editor;
    if (w->FrameTexto->isVisible())
        editor = w->Text1->text();
    else if (w->FrameCombo->isVisible())
        editor = w->DataCombo2->isVisible() ? QString::number(w->DataCombo2->currentIndex()) : w->DataCombo1->currentText();
    QCOMPARE(editor, editorAfter);
    // mid(7) drops the seven characters of "report:", so "report:Sel_Hora" is compared as
    // "Sel_Hora" with the fourth entry of the last report.
    if (told.startsWith(QLatin1String("report:"))) {
        QVERIFY(!CaptureReporter::reports().isEmpty());
        QCOMPARE(CaptureReporter::reports().last().value(3), told.mid(7));
    } else {
        // An empty "told" also proves that no message was shown, since joining no messages gives
        // an empty string.
        QCOMPARE(m_prompter->p.messages().join(u'|'), told);
        QVERIFY2(CaptureReporter::reports().isEmpty(), qPrintable(CaptureReporter::reports().value(0).join(u'|')));
    }
}

// A load shows the defined sums at zero with their separators and hides the others; the definition's
// pictures become the list's row icons; a window already shown is restored, not moved.
void tst_SearchSteps::definitionLoad()
{
    QTemporaryDir program;
    // Set before the window opens, so the pictures are looked for in the Media folder made here.
    qputenv("QV_PROGRAM_DIR", program.path().toUtf8());
    // Runs on every way out of the test, including a failed check, so later tests do not see a
    // directory that has been deleted.
    const auto restoreDir = qScopeGuard([] { qunsetenv("QV_PROGRAM_DIR"); });
    QVERIFY(QDir(program.path()).mkpath(QStringLiteral("Media")));
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(program.path() + QStringLiteral("/Media/activo.png")));
    // One picture row without a file name and one with: the definition counts as having images,
    // but only the second yields a picture.
    QVERIFY(db().Execute(QStringLiteral("INSERT INTO tbPesquisas_Images (pesquisa_id, id, descrit) VALUES (91, 1, NULL)")) == 1);
    QVERIFY(db().Execute(QStringLiteral("INSERT INTO tbPesquisas_Images (pesquisa_id, id, descrit) VALUES (91, 2, 'activo.png')")) == 1);

    frmPesquisar* w = open(QStringLiteral("PASSOS91"));
    QVERIFY(w);
    SkinControl* sum1 = w->control(QStringLiteral("DSUM1_Label"));
    QVERIFY(!sum1->isHidden());
    // The caption 'Total' followed by zero in the format '#,##0'. The three contacts are not
    // summed before a listing.
    QCOMPARE(sum1->caption(), QStringLiteral("Total 0"));
    QVERIFY(!w->control(QStringLiteral("DSUM1_Separator"))->isHidden());
    for (const char* n : {"DSUM2_Label", "DSUM2_Separator", "DSUM3_Label", "DSUM3_Separator"})
        QVERIFY2(w->control(QString::fromLatin1(n))->isHidden(), n);
    QVERIFY(w->DSUM1->isHidden());
    QVERIFY(w->state().HasImages);
    w->Listar(false, QString());
    QVERIFY(w->Tlista()->IList());
    QCOMPARE(w->Tlista()->IList()->size(), 1); // the row without a file gives no picture

    // An empty result hides the sum and its separator.
    w->state().strWhere = QStringLiteral(" (contacto_id = 0)");
    // The seeded ids run from 1 to 3, so the condition contacto_id = 0 lists nothing.
    w->Listar(false, QString());
    QVERIFY(sum1->isHidden());
    QVERIFY(w->control(QStringLiteral("DSUM1_Separator"))->isHidden());

    // Loaded again as another search while shown (maximised): restored, its stored place not taken, no sums.
    QVERIFY(db().Execute(QStringLiteral("INSERT INTO tbPesquisas_UserDefaults (pesquisa_id, user_descrit, window_left, "
                                        "window_top, window_width, window_height) VALUES (92, 'ana', 300, 300, 9000, 7000)")) == 1);
    w->showMaximized();
    // Changes of window state may arrive later through the event loop, so both this one and the
    // restore below are waited for.
    QTRY_VERIFY(w->isMaximized());
    // The same window takes a new key, which shows whether anything of definition 91 survives the
    // change.
    w->SetPRegistryEntry(QStringLiteral("SEMSOMAS92"));
    w->PRegistryEntry_FillOptions(false);
    QTRY_VERIFY(!w->isMaximized());
    // 9000 is the width stored for this user in definition 92.
    QVERIFY(w->TwWindowWidth() != 9000);
    for (const char* n : {"DSUM1_Label", "DSUM1_Separator"})
        QVERIFY2(w->control(QString::fromLatin1(n))->isHidden(), n);
    // The field of the earlier definition's sum must be gone from the state too, or a later
    // listing could still use it.
    QVERIFY(w->state().Sum1_Field.isEmpty());
}

// A listing of a definition that uses its defaults keeps the user's table and criteria; a clear keeps the
// table with no criteria.
void tst_SearchSteps::savedDefaults()
{
    frmPesquisar* w = open(QStringLiteral("PASSOS91"));
    QVERIFY(w);
    // Read again after each step, as every check is about what has been stored by then.
    const QString row = QStringLiteral("SELECT defaulttable, defaultwhere FROM tbPesquisas_UserDefaults "
                                       "WHERE pesquisa_id = 91 AND user_descrit = 'ana'");
    w->Text1->setText(QStringLiteral("ana"));
    w->Command10_Click(); // lists: use_defaults 0 keeps nothing
    QVERIFY(!w->state().LastSQL.isEmpty());
    auto rs = db().OpenRecordset(row);
    // At the end straight away means there is no row for this user.
    QVERIFY(rs && rs->EOF_());

    // Changed while the window stays open and is not loaded again, so the next listing has to go
    // by the new setting.
    QVERIFY(db().Execute(QStringLiteral("UPDATE tbPesquisas SET use_defaults = 1 WHERE pesquisa_id = 91")) == 1);
    w->Listar(false, QString());
    rs = db().OpenRecordset(row);
    QVERIFY(rs && !rs->EOF_());
    QCOMPARE(rs->Value(QStringLiteral("defaulttable")).toString(), QStringLiteral("Contactos"));
    QCOMPARE(rs->Value(QStringLiteral("defaultwhere")).toString(), w->state().strWhere.trimmed());
    // Rules out that the comparison above passed with two empty texts.
    QVERIFY(!w->state().strWhere.trimmed().isEmpty());

    // The defaults row must survive the clear; only its condition becomes empty. A null in that
    // column would read as an empty text as well.
    w->Command3_Click();
    rs = db().OpenRecordset(row);
    QVERIFY(rs && !rs->EOF_());
    QCOMPARE(rs->Value(QStringLiteral("defaulttable")).toString(), QStringLiteral("Contactos"));
    QCOMPARE(rs->Value(QStringLiteral("defaultwhere")).toString(), QString());
}

QTEST_MAIN(tst_SearchSteps)
#include "tst_searchsteps.moc"
