// The search window driven as a user would, offscreen, on a real database of each backend: open a
// search, add a text, a date and a number criterion, sort by a caption click, read the totals, resize,
// print to PDF, and open a row in a stand-in record class.
#include "components.h"
#include "finderdata.h"
#include "frmpesquisar.h"
#include "frmpesquisar_menus.h"
#include "lista.h"
#include "qvvariant.h"
#include "schemadatabase.h"
#include "shell.h"
#include "testsupport.h"
#include "twips.h"
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

using namespace qv::finder;

/** A record class as a module would register it. */
class StandInRecord : public QObject {
    Q_OBJECT
public:
    static inline QStringList calls;
    static inline QString lastKey, lastTable, lastSql;
    static inline QPointer<QObject> lastCaller;
    Q_INVOKABLE bool Login(const QString& user, const QString&) { calls << "Login " + user; return true; }
    Q_INVOKABLE void Registo(const QVariant&, QVariant& PKey, QObject* Tabela, QVariant& StrWhere, QObject* Caller)
    {
        calls << QStringLiteral("Registo");
        lastKey = PKey.toString();
        auto* box = qobject_cast<QComboBox*>(Tabela);
        lastTable = box ? box->currentText() : QString();
        lastSql = StrWhere.toString();
        lastCaller = Caller;
    }
    Q_INVOKABLE void NovoRegisto(QObject*, QVariant&, const QVariant&, QObject*) { calls << QStringLiteral("NovoRegisto"); }
};

class tst_frmPesquisar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void searchAsAUser_data() { qv::test::AddBackendRows(); }
    void searchAsAUser();
    void editorsAndOptions_data() { qv::test::AddBackendRows(); }
    void editorsAndOptions();
    void listEditorsAndModes_data() { qv::test::AddBackendRows(); }
    void listEditorsAndModes();
    void reopenedAfterQuickFind_data() { qv::test::AddBackendRows(); }
    void reopenedAfterQuickFind();
    void dragColumnEdge_data() { qv::test::AddBackendRows(); }
    void dragColumnEdge();
    void emptySearchListsAgain_data() { qv::test::AddBackendRows(); }
    void emptySearchListsAgain();
    void whereTextRunsReadOnly_data() { qv::test::AddBackendRows(); }
    void whereTextRunsReadOnly();
    void fieldListRunsReadOnly_data() { qv::test::AddBackendRows(); }
    void fieldListRunsReadOnly();
    void helpMenu_data() { qv::test::AddBackendRows(); }
    void helpMenu();
    void newRecordHasItsOwnObject_data() { qv::test::AddBackendRows(); }
    void newRecordHasItsOwnObject();
    void failedResetKeepsTheUsersRows_data() { qv::test::AddBackendRows(); }
    void failedResetKeepsTheUsersRows();
    void reportReadsItsRows_data() { qv::test::AddBackendRows(); }
    void reportReadsItsRows();

private:
    frmPesquisar* openSearch();
    // each row's sandbox, prompter and seeded database on the row's backend
    std::unique_ptr<qv::test::SandboxDirs> m_dirs;
    std::unique_ptr<qv::test::ScopedPrompter> m_prompter;
    std::unique_ptr<qv::test::SchemaDatabase> m_db;
    QStringList rows(frmPesquisar* w) const;
};

namespace {
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void seed(qv::db::Connection& c)
{
    const char* statements[] = {
        "INSERT INTO tbPesquisas (pesquisa_id, chave, use_defaults, primary_key, print_caption, title, dsum1, dsum1_field, dsum1_format, AutoSize) "
        "VALUES (90, 'CONTACTOS90', 0, 'contacto_id', 'Listagem de Contactos', 'Pesquisar Contactos', 'Total', 'contacto_id', '#,##0', 0)",
        "INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES (90, 1, 'Contactos', 'SELECT contacto_id, nome_union, created_date FROM tbContactos')",
        "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (90, 1, 'contacto_id', 1, 'Número', NULL, 'Number', 900, 900)",
        "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (90, 2, 'nome_union', 0, 'Nome', NULL, 'Text', 3500, 4000)",
        "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, format, type, width, width_print) VALUES (90, 3, 'created_date', 2, 'Criado em', 'dd-mm-yyyy', 'Date', 1500, 1500)",
        "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, type, width, width_print, bound_field, list_field, sql_descrit) "
        "VALUES (90, 4, 'genero_id', 0, 'Género', 'ListNumber', 900, 900, 'user_id', 'code', 'SELECT user_id, code FROM tbUsers ORDER BY user_id')",
        "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, type, width, width_print, list_field, sql_descrit) "
        "VALUES (90, 5, 'chave', 0, 'Chave', 'ListText', 900, 900, 'code', 'SELECT code FROM tbUsers ORDER BY user_id')",
        "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, type, width, width_print) VALUES (90, 6, 'no_contribuinte', 0, 'Hora', 'Time', 900, 900)",
        "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, align, caption, type, width, width_print) VALUES (90, 7, 'modified_by', 0, 'Tipo', 'text', 900, 900)",
        "INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (90, 4, 'genero_id')",
        "INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (90, 5, 'chave')",
        "INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (90, 6, 'no_contribuinte')",
        "INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (90, 7, 'modified_by')",
        "INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (90, 1, 'nome_union')",
        "INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (90, 2, 'created_date')",
        "INSERT INTO tbPesquisas_Parametros (pesquisa_id, id, descrit) VALUES (90, 3, 'contacto_id')",
        "INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (90, 0, 'nome_union')",
        "INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (90, 1, 'contacto_id')",
        "INSERT INTO tbPesquisas_List (pesquisa_id, id, descrit) VALUES (90, 2, 'created_date')",
        "INSERT INTO tbPesquisas_List_Order (pesquisa_id, id, descrit) VALUES (90, 1, 'nome_union')",
        "INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (90, 0, 'contacto_id')",
        "INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (90, 1, 'nome_union')",
        "INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (90, 2, 'created_date')",
        "INSERT INTO tbPesquisas_Print_Order (pesquisa_id, id, descrit) VALUES (90, 1, 'nome_union')",
    };
    for (const char* s : statements)
        QVERIFY2(c.Execute(QString::fromUtf8(s)) >= 0, qPrintable(c.LastErrorText()));
    const struct { int id; const char* name; QDate born; } people[] = {
        {1, "Carla Sousa", {1990, 7, 1}}, {2, "Ana Silva", {1980, 5, 10}}, {3, "Bruno Costa", {1975, 1, 20}},
        {4, "Ana Pereira", {1985, 3, 15}}, {5, "Duarte Lima", {2001, 12, 31}}};
    c.Execute(QStringLiteral("DELETE FROM tbUsers"));
    for (const QVariant& code : {QVariant(QStringLiteral("ana")), qv::Null(), QVariant(QStringLiteral("rui"))})
        c.Execute(QStringLiteral("INSERT INTO tbUsers (code, descrit, disabled) VALUES (?, 'x', 0)"), {code});
    c.Execute(QStringLiteral("DELETE FROM tbContactos"));
    for (const auto& p : people)
        QVERIFY2(c.Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, created_date) VALUES (?, ?, ?)"),
                           {p.id, QString::fromUtf8(p.name), QDateTime(p.born, QTime(0, 0))}) >= 0,
                 qPrintable(c.LastErrorText()));
}
} // namespace

// "Ajuda" opens the loaded definition's help file from the program's folder; a file outside it is not opened,
// and nothing is said.
void tst_frmPesquisar::helpMenu()
{
    qv::db::Connection& c = m_db->connection();
    for (const QString& file : {QStringLiteral("ajuda.pdf"), QStringLiteral("../fora.pdf")}) {
        QVERIFY(c.Execute(QStringLiteral("UPDATE tbPesquisas SET help_file = ? WHERE pesquisa_id = 90"), {file}) == 1);
        frmPesquisar* w = openSearch();
        QVERIFY(w);
        QCOMPARE(FinderLibrary::instance().HelpFile, file);
        m_prompter->p.clear();
        w->Menus()->item(QStringLiteral("mnAjuda"))->trigger();
        if (file.startsWith(QLatin1String(".."))) {
            QVERIFY(m_prompter->p.shown.isEmpty());
        } else {
            QCOMPARE(m_prompter->p.shown.size(), 1);
            QCOMPARE(m_prompter->p.shown.first().kind, QStringLiteral("Open"));
            QCOMPARE(m_prompter->p.shown.first().text, QDir::cleanPath(qv::ProgramDir() + QStringLiteral("/ajuda.pdf")));
        }
        w->Unload();
    }
}

void tst_frmPesquisar::initTestCase()
{
    qv::Components::RegisterClass(QStringLiteral("QvTeste.Registo"), [] { return new StandInRecord; });
    FinderData::instance().SetRetryPrompt([] { return false; });
    frmPesquisar::SetScreenTwips(28800, 16200);
}

void tst_frmPesquisar::init()
{
    QFETCH(QString, backend);
    m_dirs = std::make_unique<qv::test::SandboxDirs>();
    m_prompter = std::make_unique<qv::test::ScopedPrompter>();
    m_db = std::make_unique<qv::test::SchemaDatabase>(backend);
    QV_REQUIRE_DATABASE(*m_db);
    seed(m_db->connection());
    StandInRecord::calls.clear();
}

void tst_frmPesquisar::cleanup()
{
    FinderData::instance().CloseAll();
    m_db.reset();
    m_prompter.reset();
    m_dirs.reset();
}

frmPesquisar* tst_frmPesquisar::openSearch()
{
    FinderData::instance().CloseAll();
    FinderData::instance().SqlServer().Open(m_db->connectionString());
    FinderLibrary::instance().CurrentUser = QStringLiteral("ana");
    // As the public class opens a search in open-record mode.
    auto* w = dynamic_cast<frmPesquisar*>(CreateSearchWindow());
    if (!w)
        return nullptr;
    SearchState& s = w->state();
    s.OnClick_Action = true;
    w->SetPRegistryEntry(QStringLiteral("CONTACTOS90"));
    w->SetPVerClass(QStringLiteral("QvTeste.Registo"));
    s.prpHideMenus = false;
    s.Working = true;
    w->EnsureLoaded();
    w->FillOptionCombos(false);
    w->PRegistryEntry_FillOptions(true);
    w->ShowWindow(nullptr);
    w->activateWindow();
    return w;
}

QStringList tst_frmPesquisar::rows(frmPesquisar* w) const
{
    QStringList out;
    QAbstractItemModel* m = w->ListView1->model();
    for (int r = 0; m && r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString();
    return out;
}

void tst_frmPesquisar::searchAsAUser()
{

    frmPesquisar* w = openSearch();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(w->control(QStringLiteral("RIVuruzovo_Nome"))->caption(), QStringLiteral("Pesquisar Contactos"));
    QCOMPARE(w->Parametros->topLevelItemCount(), 7);
    QCOMPARE(w->Parametros->topLevelItem(0)->text(0), QStringLiteral("Nome"));
    QCOMPARE(w->Combo5->currentText(), QStringLiteral("Contactos"));
    QVERIFY(w->FrameTexto->isVisible());
    QCOMPARE(StandInRecord::calls, QStringList{QStringLiteral("Login ana")}); // the first instance, logged in
    QVERIFY(!w->control(QStringLiteral("FXLimpar"))->isEnabled());

    // A text criterion: type and press Enter.
    w->Text1->setFocus();
    QTest::keyClicks(w->Text1, QStringLiteral("ana"));
    QTest::keyClick(w->Text1, Qt::Key_Return);
    QCOMPARE(w->List2->count(), 1);
    QVERIFY2(w->List2->item(0)->text().startsWith(QStringLiteral("Nome")), qPrintable(w->List2->item(0)->text()));
    QCOMPARE(rows(w), (QStringList{QStringLiteral("Ana Pereira"), QStringLiteral("Ana Silva")}));
    QVERIFY(w->control(QStringLiteral("FXLimpar"))->isEnabled());
    QVERIFY(w->control(QStringLiteral("FXLimpar2"))->isVisible());
    QCOMPARE(w->headerBar()->labels().size(), 3);
    QCOMPARE(w->headerBar()->labels()[0]->caption(), QStringLiteral("Nome"));

    // "Limpar" on the title bar clears the search.
    QTest::mouseClick(w->control(QStringLiteral("FXLimpar")), Qt::LeftButton);
    QCOMPARE(w->List2->count(), 0);
    QVERIFY(w->state().strWhere.isEmpty());
    QCOMPARE(rows(w).size(), 0);
    QVERIFY(!w->control(QStringLiteral("FXLimpar"))->isEnabled());

    // A date criterion from the search button.
    QTreeWidgetItem* born = w->Parametros->topLevelItem(1);
    QTest::mouseClick(w->Parametros->viewport(), Qt::LeftButton, {}, w->Parametros->visualItemRect(born).center());
    QVERIFY(w->FrameData->isVisible());
    QVERIFY(!w->FrameTexto->isVisible());
    w->Data_Ini->setDate(QDate(1980, 1, 1));
    w->Data_Fim->setDate(QDate(1990, 12, 31));
    QTest::mousePress(w->control(QStringLiteral("FXProcurar")), Qt::LeftButton);
    QVERIFY(w->control(QStringLiteral("FXProcurar_Click"))->isVisible());
    QTest::mouseRelease(w->control(QStringLiteral("FXProcurar")), Qt::LeftButton);
    QVERIFY(!w->control(QStringLiteral("FXProcurar_Click"))->isVisible());
    QCOMPARE(rows(w), (QStringList{QStringLiteral("Ana Pereira"), QStringLiteral("Ana Silva"), QStringLiteral("Carla Sousa")}));

    // A number criterion joined with "e": the end of the range follows its start.
    QTreeWidgetItem* number = w->Parametros->topLevelItem(2);
    QTest::mouseClick(w->Parametros->viewport(), Qt::LeftButton, {}, w->Parametros->visualItemRect(number).center());
    QVERIFY(w->FrameNumber->isVisible());
    w->NumberIni->setFocus();
    w->NumberIni->selectAll();
    QTest::keyClicks(w->NumberIni, QStringLiteral("1.0"));
    w->NumberFim->setFocus();
    QCOMPARE(w->NumberIni->text(), QStringLiteral("1,00"));
    QCOMPARE(w->NumberIniTag, QStringLiteral("1,0"));
    QCOMPARE(w->NumberFimTag, QStringLiteral("1,0"));
    w->NumberFim->selectAll();
    QTest::keyClicks(w->NumberFim, QStringLiteral("3"));
    w->Text1->setFocus(); // leaves NumberFim
    QCOMPARE(w->NumberFim->text(), QStringLiteral("3,00"));
    QTest::mousePress(w->control(QStringLiteral("FXProcurar")), Qt::LeftButton);
    QTest::mouseRelease(w->control(QStringLiteral("FXProcurar")), Qt::LeftButton);
    QCOMPARE(w->List2->count(), 2);
    QVERIFY2(w->List2->item(1)->text().startsWith(QStringLiteral("(e) Número")), qPrintable(w->List2->item(1)->text()));
    QVERIFY2(w->List2->item(1)->text().contains(QStringLiteral("1,00")) && w->List2->item(1)->text().contains(QStringLiteral("3,00")),
             qPrintable(w->List2->item(1)->text()));
    QCOMPARE(rows(w), (QStringList{QStringLiteral("Ana Silva"), QStringLiteral("Carla Sousa")}));

    // The totals in the bottom band.
    SkinControl* sum = w->control(QStringLiteral("DSUM1_Label"));
    QVERIFY(sum->isVisible());
    QCOMPARE(sum->caption(), QStringLiteral("Total:  3"));

    // The window at its design size, as the docs show it.
    if (const QByteArray shot = qgetenv("QV_SCREENSHOT"); !shot.isEmpty() && m_db->backend() == QLatin1String("sqlite")) {
        const int w0 = w->TwWindowWidth(), h0 = w->TwWindowHeight();
        w->SetTwSize(frmPesquisar::DesignWidth, frmPesquisar::DesignHeight);
        QTRY_COMPARE(w->LastWidth, frmPesquisar::DesignWidth);
        QVERIFY(w->grab().save(QString::fromLocal8Bit(shot)));
        w->SetTwSize(w0, h0);
        QTRY_COMPARE(w->LastWidth, w0);
    }

    // Sort by a click on the caption "Número" of the drawn header.
    SkinControl* caption = w->headerBar()->labels()[1];
    QCOMPARE(caption->caption(), QStringLiteral("Número"));
    QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(rows(w), (QStringList{QStringLiteral("Carla Sousa"), QStringLiteral("Ana Silva")}));
    QVERIFY(w->headerBar()->sortMark()->isVisible());
    QCOMPARE(w->headerBar()->columnOrder(), 1);
    QVERIFY2(w->state().LastSQL.contains(QRegularExpression(QStringLiteral("ORDER BY\\s+contacto_id\\s*,\\s*nome_union"))),
             qPrintable(w->state().LastSQL));

    // Resize: the list and its header strip follow the window.
    const int listWidth = TwWidth(w->ListView1);
    const int stripWidth = TwWidth(w->control(QStringLiteral("ListView1_Bar_Fundo")));
    const int windowWidth = w->TwWindowWidth(); // the definition's stored geometry placed it
    w->SetTwSize(windowWidth + 1500, w->TwWindowHeight() + 600);
    QTRY_COMPARE(w->LastWidth, windowWidth + 1500);
    QCOMPARE(TwWidth(w->ListView1), listWidth + 1500);
    QCOMPARE(TwWidth(w->control(QStringLiteral("ListView1_Bar_Fundo"))), stripWidth + 1500);

    // Print with Ctrl+P from the list, to a PDF.
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("listagem.pdf"));
    frmPesquisar::SetPrintToFile(pdf);
    w->ListView1->setFocus();
    QTest::keyPress(w->ListView1, Qt::Key_Control);
    QTest::keyClick(w->ListView1, Qt::Key_P, Qt::ControlModifier);
    QTest::keyRelease(w->ListView1, Qt::Key_Control);
    QVERIFY(QFile::exists(pdf));
    const QString text = pdfText(pdf);
    for (const char* s : {"Listagem de Contactos", "Número", "Nome", "Criado em", "Ana Silva", "Carla Sousa",
                          "10-05-1980", "01-07-1990", "Processado por Computador", "Página:", "por ana"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
    QVERIFY(!text.contains(QStringLiteral("Bruno Costa")));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Total de registos listados:\\s+2"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Total:\\s+3"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Impresso a \\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d por ana"))));
    // The print order (by name), not the clicked column, orders the printed rows.
    QVERIFY(text.indexOf(QStringLiteral("Ana Silva")) < text.indexOf(QStringLiteral("Carla Sousa")));

    // Printing listed again without the clicked column: the stored order is back.
    QCOMPARE(rows(w), (QStringList{QStringLiteral("Ana Silva"), QStringLiteral("Carla Sousa")}));

    // No row chosen: "&Abrir", Ctrl+A and a double click below the rows open nothing, say nothing and select
    // nothing.
    w->ListView1->clearSelection();
    w->ListView1->setCurrentIndex(QModelIndex());
    m_prompter->p.clear();
    w->Menus()->item(QStringLiteral("mnRegisto"))->trigger();
    w->ListView1->setFocus();
    QTest::keyPress(w->ListView1, Qt::Key_Control);
    QTest::keyClick(w->ListView1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyRelease(w->ListView1, Qt::Key_Control);
    QTest::mouseDClick(w->ListView1->viewport(), Qt::LeftButton, {}, QPoint(10, w->ListView1->viewport()->height() - 3));
    QTest::qWait(50); // the menu's open runs on a timer tick
    QCOMPARE(StandInRecord::calls, QStringList{QStringLiteral("Login ana")});
    QVERIFY2(m_prompter->p.shown.isEmpty(), qPrintable(m_prompter->p.shown.value(0).text));
    QCOMPARE(w->classPool().OpenRecords(), 0);
    QVERIFY(w->ListView1->selectionModel()->selectedRows().isEmpty());

    // Open a row: a double click creates nothing new (slot 0 is ready) and calls Registo.
    const QModelIndex first = w->ListView1->model()->index(0, 0);
    w->ListView1->setCurrentIndex(first);
    QTest::mouseDClick(w->ListView1->viewport(), Qt::LeftButton, {}, w->ListView1->visualRect(first).center());
    QCOMPARE(StandInRecord::calls, (QStringList{QStringLiteral("Login ana"), QStringLiteral("Registo")}));
    QCOMPARE(StandInRecord::lastKey, QStringLiteral("2"));
    QCOMPARE(StandInRecord::lastTable, QStringLiteral("Contactos"));
    QCOMPARE(StandInRecord::lastCaller.data(), static_cast<QObject*>(w));
    QCOMPARE(StandInRecord::lastSql, w->state().LastSQL);
    QCOMPARE(w->classPool().OpenRecords(), 1);
    // The record form reports back by name: the row is re-read in place.
    m_db->connection().Execute(QStringLiteral("UPDATE tbContactos SET nome_union = 'Ana Silva Lopes' WHERE contacto_id = 2"));
    QVariantList args{2};
    QVERIFY(!qv::CallByName(w, QStringLiteral("RemoteKey"), args));
    QCOMPARE(w->classPool().OpenRecords(), 0);
    QCOMPARE(rows(w), (QStringList{QStringLiteral("Ana Silva Lopes"), QStringLiteral("Carla Sousa")}));
    // Ctrl+A in the list opens the chosen row.
    w->ListView1->setCurrentIndex(w->ListView1->model()->index(1, 0));
    w->ListView1->setFocus();
    QTest::keyPress(w->ListView1, Qt::Key_Control);
    QTest::keyClick(w->ListView1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyRelease(w->ListView1, Qt::Key_Control);
    QTRY_COMPARE(StandInRecord::calls.size(), 3);
    QCOMPARE(StandInRecord::calls.last(), QStringLiteral("Registo"));
    QCOMPARE(StandInRecord::lastKey, QStringLiteral("1"));
    QVariantList back{1};
    QVERIFY(!qv::CallByName(w, QStringLiteral("RemoteKey"), back));

    // Closing from the skin ends the session.
    QTest::mouseClick(w->control(QStringLiteral("FXSair")), Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QVERIFY(!w->state().Working);
    frmPesquisar::SetPrintToFile(QString());
    DestroySearchWindow(w);
}

void tst_frmPesquisar::editorsAndOptions()
{
    frmPesquisar* w = openSearch();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    frmPesquisar_Menus* m = w->Menus();

    // Menus as loaded: open-record mode, nothing to clear yet.
    QCOMPARE(m->item(QStringLiteral("mnRegisto"))->text(), QStringLiteral("&Abrir"));
    QVERIFY(!m->itemEnabled(QStringLiteral("mnLimpar")));
    QVERIFY(m->checked(QStringLiteral("mnIgual")));
    QVERIFY(m->checked(QStringLiteral("mnSelect")));

    // A match-mode item sets its box, and the box ticks the item alone.
    m->item(QStringLiteral("mnParte_Final"))->trigger();
    QCOMPARE(w->Combo4->currentText(), QStringLiteral("Parte Final"));
    QVERIFY(m->checked(QStringLiteral("mnParte_Final")));
    QVERIFY(!m->checked(QStringLiteral("mnQualquer_Parte")));
    m->item(QStringLiteral("mnou"))->trigger();
    QVERIFY(m->checked(QStringLiteral("mnou")) && !m->checked(QStringLiteral("mnE")));
    m->item(QStringLiteral("mnSelect"))->trigger();
    QVERIFY(!m->checked(QStringLiteral("mnSelect")));

    // Enter in the text editor with "Pesquisar após primir ENTER" off does nothing.
    w->Text1->setFocus();
    QTest::keyClicks(w->Text1, QStringLiteral("Silva"));
    QTest::keyClick(w->Text1, Qt::Key_Return);
    QCOMPARE(w->List2->count(), 0);
    // Ctrl+S from the field list adds the restriction without listing.
    w->Parametros->setFocus();
    QTest::keyPress(w->Parametros, Qt::Key_Control);
    QTest::keyClick(w->Parametros, Qt::Key_S, Qt::ControlModifier);
    QTest::keyRelease(w->Parametros, Qt::Key_Control);
    QCOMPARE(w->List2->count(), 1);
    QCOMPARE(w->ListView1->model()->rowCount(), 0);
    // The search button lists whatever the option says ("Parte Final": ends with Silva).
    QTest::mousePress(w->control(QStringLiteral("FXProcurar")), Qt::LeftButton);
    QTest::mouseRelease(w->control(QStringLiteral("FXProcurar")), Qt::LeftButton);
    QCOMPARE(rows(w), QStringList{QStringLiteral("Ana Silva")});

    // A dragged column width reaches the user's defaults at the next listing (a caption click).
    QCOMPARE(TwLeft(w->headerBar()->separators()[0]), w->headerBar()->origin() + 3500 - 38);
    w->headerBar()->HandleDown(0, 1, 0);
    w->headerBar()->HandleMove(0, 1, 300);
    w->headerBar()->HandleUp(0);
    const double dragged = w->Tlista()->ColumnWidthTwips(0);
    QVERIFY2(dragged > 3700 && dragged < 3900, qPrintable(QString::number(dragged)));
    QTest::mouseClick(w->headerBar()->labels()[0], Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(m_db->connection().Scalar(QStringLiteral("SELECT width FROM tbPesquisas_Fields_UserDefaults "
                                                   "WHERE pesquisa_id = 90 AND user_descrit = 'ana' AND name = 'nome_union'")).toInt(),
             int(dragged)); // whole pixels: a whole number of twips
    QCOMPARE(w->headerBar()->columnOrder(), 0);

    // Hover reset: one mark at a time; a disabled caption's underline is left alone.
    w->GroundZero(QStringLiteral("FXSair_Over"));
    QVERIFY(w->control(QStringLiteral("FXSair_Over"))->isVisible());
    w->GroundZero(QStringLiteral("Image_Close_Over"));
    QVERIFY(!w->control(QStringLiteral("FXSair_Over"))->isVisible());
    QVERIFY(w->control(QStringLiteral("Image_Close_Over"))->isVisible());
    w->GroundZero(QStringLiteral("ListView1_Over_2"));
    QVERIFY(w->headerBar()->hoverImages()[2]->isVisible());
    QVERIFY(!w->control(QStringLiteral("Image_Close_Over"))->isVisible());
    w->GroundZero(QString());
    QVERIFY(!w->headerBar()->hoverImages()[2]->isVisible());

    // Right clicks pop up their menus.
    QTest::mouseClick(w->ListView1->viewport(), Qt::RightButton, {}, QPoint(20, 5));
    QVERIFY(m->mnFicheiro->isVisible());
    m->mnFicheiro->hide();
    QTest::mouseClick(w->Parametros->viewport(), Qt::RightButton, {}, QPoint(20, 5));
    QVERIFY(m->mnCampos->isVisible());
    m->mnCampos->hide();

    // An invalid time keeps its message; an empty list prints nothing and says why.
    w->Command3_Click();
    w->mnImprimir_Click();
    QCOMPARE(m_prompter->p.messages().last(), QStringLiteral("Não foram selecionados registos para imprimir."));
    QCOMPARE(m_prompter->p.shown.last().title, QStringLiteral("Imprimir"));

    // Too many print columns: nothing printed, and the user is told why.
    for (int i = 3; i < 15; ++i)
        m_db->connection().Execute(QStringLiteral("INSERT INTO tbPesquisas_Print (pesquisa_id, id, descrit) VALUES (90, ?, 'nome_union')"), {i});
    QTemporaryDir out;
    frmPesquisar::SetPrintToFile(out.filePath(QStringLiteral("x.pdf")));
    w->mnRestringuir_Click();
    QTest::mousePress(w->control(QStringLiteral("FXProcurar")), Qt::LeftButton);
    QTest::mouseRelease(w->control(QStringLiteral("FXProcurar")), Qt::LeftButton);
    QVERIFY(w->ListView1->model()->rowCount() > 0);
    w->mnImprimir_Click();
    QVERIFY(!QFile::exists(out.filePath(QStringLiteral("x.pdf"))));
    QVERIFY(!m_prompter->p.notices().isEmpty());
    QVERIFY2(m_prompter->p.notices().last().contains(QStringLiteral("14 colunas")), qPrintable(m_prompter->p.notices().last()));
    frmPesquisar::SetPrintToFile(QString());

    // A right click on a caption of the drawn header opens "Colunas".
    QTest::mouseClick(w->headerBar()->labels()[0], Qt::RightButton, {}, QPoint(3, 3));
    QVERIFY(m->mnColunas->isVisible());
    m->mnColunas->hide();

    // "Repor predefinições iniciais": the user's saved options go, the search is cleared, the user is told.
    qv::db::Connection& c = m_db->connection();
    const QString count = QStringLiteral("SELECT COUNT(*) FROM tbPesquisas_UserDefaults WHERE pesquisa_id = 90 AND user_descrit = 'ana'");
    QCOMPARE(c.Scalar(count).toInt(), 1); // saved by the clearing above
    m->item(QStringLiteral("mnRepor2"))->trigger();
    QCOMPARE(c.Scalar(count).toInt(), 0);
    QCOMPARE(w->List2->count(), 0);
    QCOMPARE(m_prompter->p.messages().last(), QStringLiteral("As definições iniciais da pesquisa foram repostas com sucesso."));
    QCOMPARE(m_prompter->p.shown.last().title, QStringLiteral("Reposição de Definições Iniciais"));
    QVERIFY(m->checked(QStringLiteral("mnSelect"))); // the definition's options are back

    w->Unload();
    DestroySearchWindow(w);
}

void tst_frmPesquisar::listEditorsAndModes()
{
    const QVariant rui = m_db->connection().Scalar(QStringLiteral("SELECT user_id FROM tbUsers WHERE code = 'rui'"));
    m_db->connection().Execute(QStringLiteral("UPDATE tbContactos SET genero_id = ? WHERE contacto_id IN (3, 5)"), {rui});
    frmPesquisar* w = openSearch();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto choose = [w](int row) {
        QTreeWidgetItem* item = w->Parametros->topLevelItem(row);
        QTest::mouseClick(w->Parametros->viewport(), Qt::LeftButton, {}, w->Parametros->visualItemRect(item).center());
    };

    // "ListNumber": rows without a text give no entry; nothing chosen after a fill.
    choose(3);
    QVERIFY(w->FrameCombo->isVisible() && w->DataCombo2->isVisible() && !w->DataCombo1->isVisible());
    QCOMPARE(w->DataCombo2->count(), 2);
    QCOMPARE(w->DataCombo2->itemText(1), QStringLiteral("rui"));
    QCOMPARE(w->DataCombo2->itemData(1).toInt(), rui.toInt());
    QCOMPARE(w->DataCombo2->currentIndex(), -1);
    w->DataCombo2->setFocus(); // leaving the field list fills the list again, before the choice
    w->DataCombo2->setCurrentIndex(1);
    QTest::mousePress(w->control(QStringLiteral("FXProcurar")), Qt::LeftButton);
    QTest::mouseRelease(w->control(QStringLiteral("FXProcurar")), Qt::LeftButton);
    QVERIFY2(rows(w) == (QStringList{QStringLiteral("Bruno Costa"), QStringLiteral("Duarte Lima")}),
             qPrintable(w->state().LastSQL + " | " + rows(w).join(',') + " | " + m_prompter->p.messages().join(';')));
    choose(3); // chosen again: filled again, no choice kept
    QCOMPARE(w->DataCombo2->currentIndex(), -1);

    // "ListText": the text combo, empty after its fill; a lower-case type leaves the editor as it was.
    choose(4);
    QVERIFY(w->DataCombo1->isVisible() && !w->DataCombo2->isVisible());
    QCOMPARE(w->DataCombo1->count(), 2);
    QVERIFY(w->DataCombo1->currentText().isEmpty());
    choose(6);
    QVERIFY(w->FrameCombo->isVisible());

    // A time that is no time keeps its own message.
    choose(5);
    QVERIFY(w->FrameHora->isVisible());
    w->Hora_Ini->setFocus();
    QTest::keyClicks(w->Hora_Ini, QStringLiteral("25:99"));
    w->Hora_Fim->setFocus();
    QCOMPARE(m_prompter->p.messages().last(), QStringLiteral("O valor para o campo Hora Inicial que digitou não é válido!"));
    QTRY_VERIFY(w->Hora_Ini->hasFocus()); // the focus stays
    QCOMPARE(w->Hora_Ini->text(), QStringLiteral("25:99"));
    w->Hora_Ini->clear(); // an empty time may be left

    // A number box that holds no number keeps the focus, silently.
    choose(2);
    const int shown = m_prompter->p.shown.size();
    w->NumberIni->setFocus();
    w->NumberIni->selectAll();
    QTest::keyClicks(w->NumberIni, QStringLiteral("12a"));
    w->NumberFim->setFocus();
    QTRY_VERIFY(w->NumberIni->hasFocus());
    QCOMPARE(w->NumberIni->text(), QStringLiteral("12a"));
    QCOMPARE(m_prompter->p.shown.size(), shown);

    // The preview opens modeless and owned by the window.
    w->mnVisualizar_Click();
    auto* preview = w->findChild<QWidget*>(QStringLiteral("Listagem"));
    QVERIFY(preview && preview->isVisible());
    QVERIFY(!preview->isModal());
    auto* previewDialog = qobject_cast<QPrintPreviewDialog*>(preview);
    QVERIFY(previewDialog);
    QCOMPARE(previewDialog->printer()->docName(), previewDialog->windowTitle()); // the file it proposes
    preview->close();

    // Printing without a printer: one short notice says so (and the fault log has the report).
    if (QPrinter().outputFormat() != QPrinter::NativeFormat) {
        const int before = m_prompter->p.shown.size();
        QCoreApplication::processEvents();
        w->mnImprimir_Click();
        QCOMPARE(m_prompter->p.notices().last(), QStringLiteral("Não foi possível imprimir: não há nenhuma impressora disponível."));
        QCOMPARE(m_prompter->p.shown.size(), before + 1);
    }

    // Hide-menus: the search items and the layout submenu go, opening and printing stay.
    w->SetPHideMenus(true);
    QVERIFY(!w->Menus()->item(QStringLiteral("mnRestringuir"))->isVisible());
    QVERIFY(!w->Menus()->item(QStringLiteral("mnListagem"))->isVisible());
    QVERIFY(w->Menus()->item(QStringLiteral("mnImprimir"))->isVisible());
    w->Unload();

    // Pick mode: the first item reads "&Selecionar", "&Novo" is off, a double click picks and closes.
    w->state().OnClick_Action = false;
    w->state().strWhere.clear(); // as the public class starts every search
    w->state().Working = true;
    w->EnsureLoaded();
    QCOMPARE(w->Menus()->item(QStringLiteral("mnRegisto"))->text(), QStringLiteral("&Selecionar"));
    QVERIFY(!w->Menus()->itemEnabled(QStringLiteral("mnNovoRegisto")));
    w->PRegistryEntry_FillOptions(true);
    w->ShowWindow(nullptr);
    w->Listar(false, QString());
    QVERIFY(w->ListView1->model()->rowCount() > 0);
    const QModelIndex first = w->ListView1->model()->index(0, 0);
    w->ListView1->setCurrentIndex(first);
    QTest::mouseDClick(w->ListView1->viewport(), Qt::LeftButton, {}, w->ListView1->visualRect(first).center());
    QVERIFY(!w->isVisible());
    QVERIFY(!w->state().Working);
    QCOMPARE(w->state().PickedKey.toString(), QStringLiteral("4")); // Ana Pereira, first by name
    DestroySearchWindow(w);
}

void tst_frmPesquisar::reopenedAfterQuickFind()
{
    frmPesquisar* w = openSearch();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));

    // A quick find: two hits in the expanded list, then the window is closed.
    w->Text1->setFocus();
    QTest::keyClicks(w->Text1, QStringLiteral("ana"));
    QTest::keyClick(w->Text1, Qt::Key_Return);
    QCOMPARE(rows(w).size(), 2);
    w->ExpandirListagem(true);
    QVERIFY(!w->Parametros->isVisible());
    QTest::mouseClick(w->control(QStringLiteral("ButtonClose")), Qt::LeftButton);
    QVERIFY(!w->isVisible());

    // Opened again as the public class opens a search: a new window's arrangement, no stale rows.
    w->state().strWhere.clear();
    w->state().Working = true;
    w->EnsureLoaded();
    w->FillOptionCombos(false);
    w->PRegistryEntry_FillOptions(true);
    w->ShowWindow(nullptr);
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(!w->state().ListExpanded);
    QVERIFY(w->Parametros->isVisible());
    QVERIFY(w->List2->isVisible());
    QCOMPARE(rows(w).size(), 0);
    QCOMPARE(w->headerBar()->labels().size(), 1); // member 0 only, hidden
    QVERIFY(!w->headerBar()->labels()[0]->isVisible());

    // Ctrl+E expands and restores; a listing shows its headers.
    auto ctrlE = [w] {
        w->ListView1->setFocus();
        QTest::keyClick(w->ListView1, Qt::Key_E, Qt::ControlModifier);
    };
    ctrlE();
    QVERIFY(w->state().ListExpanded);
    QVERIFY(!w->Parametros->isVisible());
    ctrlE();
    QVERIFY(!w->state().ListExpanded);
    QVERIFY(w->Parametros->isVisible());
    w->Listar(false, QString());
    QCOMPARE(rows(w).size(), 5);
    QCOMPARE(w->headerBar()->labels().size(), 3);

    w->Unload();
    DestroySearchWindow(w);
}

void tst_frmPesquisar::dragColumnEdge()
{
    frmPesquisar* w = openSearch();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->Listar(false, QString());
    QCOMPARE(w->headerBar()->labels().size(), 3);

    // Mouse events through the window, as the display sends them: the pressed handle keeps the mouse.
    QWindow* win = w->windowHandle();
    QHeaderView* header = w->ListView1->header();
    SkinControl* handle = w->headerBar()->handles()[0];
    SkinControl* separator = w->headerBar()->separators()[0];
    const int before = header->sectionSize(0);
    const QPoint start = handle->mapTo(w, handle->rect().center());
    QTest::mousePress(win, Qt::LeftButton, {}, start);
    QTest::mouseMove(win, start + QPoint(20, 0));
    QTest::mouseRelease(win, Qt::LeftButton, {}, start + QPoint(20, 0));
    QCOMPARE(header->sectionSize(0), before + 20);
    QCOMPARE(TwLeft(w->headerBar()->labels()[1]), TwLeft(separator) + 38 + 45); // the next caption followed

    // Past the left limit the boundary stops.
    const int origin = w->headerBar()->origin();
    const QPoint again = handle->mapTo(w, handle->rect().center());
    QTest::mousePress(win, Qt::LeftButton, {}, again);
    for (int step = 1; step <= 40; ++step)
        QTest::mouseMove(win, again - QPoint(10 * step, 0));
    QTest::mouseRelease(win, Qt::LeftButton, {}, again - QPoint(400, 0));
    QVERIFY2(TwLeft(separator) >= origin + 90, qPrintable(QString::number(TwLeft(separator))));
    QVERIFY(header->sectionSize(0) > 0 && header->sectionSize(0) < before);
    QCOMPARE(TwLeft(handle), TwLeft(separator)); // the released handle sits on its separator

    // The next listing stores the user's width.
    const int dragged = header->sectionSize(0);
    w->Listar(false, QString());
    const QVariant stored = m_db->connection().Scalar(
        QStringLiteral("SELECT width FROM tbPesquisas_Fields_UserDefaults WHERE pesquisa_id = 90 AND name = 'nome_union'"));
    QVERIFY2(!qv::IsEmptyOrNull(stored), "no width stored");
    QCOMPARE(TwToPx(stored.toDouble()), dragged);
    QCOMPARE(header->sectionSize(0), dragged);

    w->Unload();
    DestroySearchWindow(w);
}

void tst_frmPesquisar::emptySearchListsAgain()
{
    frmPesquisar* w = openSearch();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto search = [w](const QString& text) {
        w->Text1->setFocus();
        w->Text1->clear();
        QTest::keyClicks(w->Text1, text);
        QTest::keyClick(w->Text1, Qt::Key_Return);
    };

    // Nothing typed: everything is listed and the list can be cleared and refreshed.
    search(QStringLiteral("   "));
    QCOMPARE(rows(w).size(), 5);
    QCOMPARE(w->List2->count(), 0);
    QVERIFY(w->control(QStringLiteral("FXLimpar"))->isEnabled());
    QVERIFY(w->control(QStringLiteral("FXRefrescar"))->isEnabled());
    QVERIFY(w->Menus()->itemEnabled(QStringLiteral("mnRefrescar")));

    // After a criterion, an empty search lists again with that criterion and adds none.
    search(QStringLiteral("ana"));
    QCOMPARE(rows(w).size(), 2);
    m_db->connection().Execute(QStringLiteral("UPDATE tbContactos SET nome_union = 'Ana Costa' WHERE contacto_id = 3"));
    search(QString());
    QCOMPARE(rows(w), (QStringList{QStringLiteral("Ana Costa"), QStringLiteral("Ana Pereira"), QStringLiteral("Ana Silva")}));
    QCOMPARE(w->List2->count(), 1);

    w->Unload();
    DestroySearchWindow(w);
}

// A where text handed to the search cannot make its list a second command: refused and said, nothing
// written; an honest one lists as before.
void tst_frmPesquisar::whereTextRunsReadOnly()
{
    frmPesquisar* w = openSearch();
    QVERIFY(w);
    w->state().PForcedWhere = QStringLiteral("1 = 1); UPDATE tbContactos SET nome_union = 'HACKED'; SELECT (1");
    w->Listar(false, QString());
    QCOMPARE(m_db->connection().Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE nome_union = 'HACKED'")).toInt(), 0);
    QVERIFY2(m_prompter->p.messages().join(u'|').contains(QStringLiteral("O comando SQL só pode ser uma única instrução SELECT.")),
             qPrintable(m_prompter->p.messages().join(u'|')));
    w->state().PForcedWhere = QStringLiteral("contacto_id <> 3");
    w->Listar(false, QString());
    QCOMPARE(rows(w), (QStringList{QStringLiteral("Ana Pereira"), QStringLiteral("Ana Silva"), QStringLiteral("Carla Sousa"),
                                   QStringLiteral("Duarte Lima")}));
    // The print of the list runs its statement through the same guard.
    QString printFailure;
    QVERIFY(!w->BuildListReport(QStringLiteral("mnImprimir_Click"),
                                QStringLiteral("1 = 1); UPDATE tbContactos SET nome_union = 'HACKED'; SELECT (1"), QStringLiteral("Contactos"),
                                [&](int, const QString& d) { printFailure = d; }));
    QCOMPARE(m_db->connection().Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE nome_union = 'HACKED'")).toInt(), 0);
    QCOMPARE(printFailure, QStringLiteral("O comando SQL só pode ser uma única instrução SELECT."));
    QVERIFY(w->BuildListReport(QStringLiteral("mnImprimir_Click"), QStringLiteral("contacto_id <> 1"), QStringLiteral("Contactos"),
                               [&](int, const QString& d) { printFailure = d; }));
    QVERIFY(w->lastReport().rows && w->lastReport().rows->RecordCount() > 0);
    w->Unload();
    DestroySearchWindow(w);
}

// A search field's stored list statement that writes, or holds a second statement, is refused and said
// when the field is chosen: its list stays empty and nothing is written.
void tst_frmPesquisar::fieldListRunsReadOnly()
{
    qv::db::Connection& c = m_db->connection();
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbPesquisas_Fields SET sql_descrit = 'DELETE FROM tbUsers' "
                                     "WHERE pesquisa_id = 90 AND id = 4")) == 1);
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbPesquisas_Fields SET sql_descrit = ? WHERE pesquisa_id = 90 AND id = 5"),
                      {QStringLiteral("SELECT code FROM tbUsers; UPDATE tbContactos SET nome_union = 'HACKED'")}) == 1);
    frmPesquisar* w = openSearch();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    for (const int row : {3, 4}) { // "Género" (a number list), "Chave" (a text list)
        m_prompter->p.clear();
        QTreeWidgetItem* item = w->Parametros->topLevelItem(row);
        QTest::mouseClick(w->Parametros->viewport(), Qt::LeftButton, {}, w->Parametros->visualItemRect(item).center());
        QVERIFY(w->FrameCombo->isVisible());
        QCOMPARE(w->DataCombo1->count() + w->DataCombo2->count(), 0);
        QVERIFY2(m_prompter->p.messages().contains(QStringLiteral("O comando SQL só pode ser uma única instrução SELECT.")),
                 qPrintable(m_prompter->p.messages().join(u'|')));
    }
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbUsers")).toInt(), 3);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE nome_union = 'HACKED'")).toInt(), 0);
    w->Unload();
    DestroySearchWindow(w);
}

// "&Novo" makes its object ready as an open does: with a record form still open the next slot gets one of
// its own, logged in, and the form is counted; it needs no rows.
void tst_frmPesquisar::newRecordHasItsOwnObject()
{
    frmPesquisar* w = openSearch();
    QVERIFY(w);
    QCOMPARE(w->ListRowCount(), 0);
    w->Menus()->item(QStringLiteral("mnNovoRegisto"))->trigger();
    QCOMPARE(StandInRecord::calls, (QStringList{QStringLiteral("Login ana"), QStringLiteral("NovoRegisto")}));
    QCOMPARE(w->classPool().ClassIndex(), 0);
    QCOMPARE(w->classPool().OpenRecords(), 1);
    w->mnNovoRegisto_Click();
    QCOMPARE(StandInRecord::calls.mid(2), (QStringList{QStringLiteral("Login ana"), QStringLiteral("NovoRegisto")}));
    QCOMPARE(w->classPool().ClassIndex(), 1);
    QVERIFY(w->classPool().Slot(1) && w->classPool().Slot(1) != w->classPool().Slot(0));
    QCOMPARE(w->classPool().OpenRecords(), 2);
    QVariantList back{5};
    QVERIFY(!qv::CallByName(w, QStringLiteral("RemoteKey"), back));
    QCOMPARE(w->classPool().OpenRecords(), 1);
    w->Unload();
    DestroySearchWindow(w);
}

// "Repor predefinições iniciais" that cannot delete: the clear's saved options go back with the deletes, the
// user's rows stay as they were and no success is told.
void tst_frmPesquisar::failedResetKeepsTheUsersRows()
{
    frmPesquisar* w = openSearch();
    QVERIFY(w);
    qv::db::Connection& c = m_db->connection();
    w->Command3_Click(); // the user's options row
    QCOMPARE(c.Execute(QStringLiteral("UPDATE tbPesquisas_UserDefaults SET defaultwhere = 'contacto_id > 2' "
                                      "WHERE pesquisa_id = 90 AND user_descrit = 'ana'")), 1);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbPesquisas_Fields_UserDefaults (pesquisa_id, user_descrit, name, width) "
                                     "VALUES (90, 'ana', 'nome_union', 4000)")) == 1);
    QVERIFY(c.Execute(QStringLiteral("DROP TABLE tbPesquisas_Print_UserDefaults")) >= 0);
    m_prompter->p.clear();
    w->mnRepor_Click();
    QCOMPARE(c.Scalar(QStringLiteral("SELECT defaultwhere FROM tbPesquisas_UserDefaults WHERE pesquisa_id = 90 "
                                     "AND user_descrit = 'ana'")).toString(),
             QStringLiteral("contacto_id > 2"));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbPesquisas_Fields_UserDefaults WHERE user_descrit = 'ana'")).toInt(), 1);
    QVERIFY(!m_prompter->p.messages().contains(QStringLiteral("As definições iniciais da pesquisa foram repostas com sucesso.")));
    QVERIFY(!FinderData::instance().SqlServer().InTransaction());
    w->Unload();
    DestroySearchWindow(w);
}

// The window's print reads its rows once the window has listed again; the print layout editor's preview reads
// them first, so a statement that fails leaves the window's list as it was. A print column without an
// alignment prints nothing.
void tst_frmPesquisar::reportReadsItsRows()
{
    frmPesquisar* w = openSearch();
    QVERIFY(w);
    qv::db::Connection& c = m_db->connection();
    w->Listar(false, QString());
    QCOMPARE(rows(w).size(), 5);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union) VALUES (6, 'Eva Nunes')")) == 1);
    QStringList failures;
    const auto sink = [&](int, const QString& d) { failures << d; };
    const QString broken = QStringLiteral("coluna_que_nao_existe = 1");
    QVERIFY(!w->BuildListReport(QStringLiteral("Command4_Click"), broken, QStringLiteral("Contactos"), sink,
                                frmPesquisar::ReportRows::BeforeListing));
    QCOMPARE(failures.size(), 1);
    QCOMPARE(rows(w).size(), 5); // not listed again
    QVERIFY(!w->BuildListReport(QStringLiteral("mnImprimir_Click"), broken, QStringLiteral("Contactos"), sink));
    QCOMPARE(failures.size(), 2);
    QCOMPARE(rows(w).size(), 6); // listed before the rows are read

    QCOMPARE(c.Execute(QStringLiteral("UPDATE tbPesquisas_Fields SET align = NULL WHERE pesquisa_id = 90 AND name = 'nome_union'")), 1);
    QVERIFY(!w->BuildListReport(QStringLiteral("mnImprimir_Click"), QString(), QStringLiteral("Contactos"), sink));
    QVERIFY2(failures.last().startsWith(QStringLiteral("A impressão não pode ser feita: a coluna \"nome_union\"")),
             qPrintable(failures.last()));
    w->Unload();
    DestroySearchWindow(w);
}

QTEST_MAIN(tst_frmPesquisar)
#include "tst_frmpesquisar.moc"
