// The desktop's list area on both backends: filling from a list definition, placeholders, rights, the date
// range, quick find, per-user layouts and the refresh of one row.
#include "columnheaderbar.h"
#include "dataenv.h"
#include "desktoplist.h"
#include "twips.h"
#include "lista.h"
#include "listfixture.h"
#include "registrystore.h"
#include "testsupport.h"
#include <QAction>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QtTest>

using qv::workbench::DesktopList;
using qv::workbench::ListCallbacks;

namespace {

// Holds the arguments of the last quickFindOpen call and how many calls there were. The id starts
// at -1, so a call that hands over list 0 can be told from no call at all.
struct Opened {
    QString className;
    QVariant key;
    long lastListId = -1;
    int count = 0;
};
// The same for quickFindSearch: the arguments of the last call and the number of calls. It must
// stay an aggregate whose members keep this order, because Bench assigns it from a braced list.
struct Searched {
    QString className, chave, tabela, where;
    int count = 0;
};

/** One database and one list area per test. */
struct Bench {
    // Opens the database, seeds it and wires the list area to it. When the database cannot be
    // opened the body returns early, seeded stays false and ready() reports it, so a test has to
    // check ready() before it touches the list.
    explicit Bench(const QString& backend, const QString& user = QStringLiteral("ana"))
        : db(backend)
    {
        if (!db.ok())
            return;
        // This pointer is static state outside the bench, so whatever reads it sees the connection
        // of the bench made last. The destructor sets it back to null.
        Data::SetSqlServer(&db.connection());
        seeded = listtest::Seed(db.connection());
        list.SetConnection(&db.connection());
        list.SetUser(user);
        ListCallbacks cb;
        // The call is counted before openFails decides the answer, so a failing open is recorded
        // as well. quickFindWithoutDefinition relies on this when it expects a count of 1 after a
        // failure.
        cb.quickFindOpen = [this](const QString& cls, qv::db::RecordsetPtr&, const QVariant& key, long last) {
            opened.className = cls;
            opened.key = key;
            opened.lastListId = last;
            ++opened.count;
            return !openFails;
        };
        cb.quickFindSearch = [this](const QString& cls, const QString& chave, const QString& tabela,
                                    const QString& where, long) {
            // The whole record is replaced, but searched.count + 1 is read from the old one before
            // the assignment, so the count goes on across calls.
            searched = {cls, chave, tabela, where, searched.count + 1};
            return !openFails;
        };
        // Together these callbacks stand in for the menu tree of the main window: one node, which
        // is always the selected one and has the key "#SQL5".
        cb.treeNodeCount = [] { return 1; };
        cb.selectedNodeKey = [] { return QStringLiteral("#SQL5"); };
        cb.nodeClick = [this](const QString& key, long id) {
            ++nodeClicks;
            // Cutting the four characters "#SQL" off the key leaves the list number, so "#SQL5"
            // fills list 5. This is the way back into FillList that leaving a date box takes.
            list.FillList(key.mid(4).toLong(), false, QString(), QString(), QString(), id);
        };
        cb.caption = [] { return QStringLiteral("Quorvel"); };
        list.SetCallbacks(cb);
        list.resize(800, 400);
    }
    // The body of a destructor runs before the members are destroyed, so the static pointer is
    // cleared while the connection still exists.
    ~Bench() { Data::SetSqlServer(nullptr); }
    bool ready() const { return db.ok() && seeded; }
    // The texts of one column from the top row down. Comparing the result with a list therefore
    // checks the rows, their number and their order in one go.
    QStringList column(int col) const
    {
        QStringList out;
        for (int r = 0; r < list.RowCount(); ++r)
            out << list.CellText(r, col);
        return out;
    }
    qv::db::Connection& c() { return db.connection(); }
    // Reads the first value of the statement as a number; toInt() turns a Null into 0.
    int count(const QString& sql) { return c().Scalar(sql).toInt(); }

    // Members are built in this order and destroyed in reverse. The list comes after db because it
    // keeps a pointer to the connection db owns, and so it goes first.
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter prompter;
    qv::test::TestDatabase db;
    bool seeded = false;
    DesktopList list;
    Opened opened;
    Searched searched;
    bool openFails = false; ///< the module or search call fails (the main window reported it)
    int nodeClicks = 0;
};

// A macro and not a function, because QSKIP and QVERIFY2 leave the function they stand in, and
// here that must be the test itself. It declares both "backend" and the bench in the scope of the
// test, so a test uses it once and does not fetch "backend" again. The ## drops the comma when no
// user is given.
#define BENCH(name, ...)                                                                                              \
    QFETCH(QString, backend);                                                                                        \
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())                                      \
        QSKIP("PostgreSQL not available");                                                                           \
    Bench name(backend, ##__VA_ARGS__);                                                                              \
    QVERIFY2(name.ready(), qPrintable(name.db.error()));

} // namespace

// Qt Test runs each private slot once per row that its _data slot adds. Every run builds its own
// Bench or TestDatabase and list, so a test may alter definitions and rights without setting them
// back.
class TestDesktopList : public QObject {
    Q_OBJECT
private slots:
    void fillFromMenuItem_data() { qv::test::AddBackendRows(); }
    void fillFromMenuItem()
    {
        BENCH(b);
        // The first argument is the list and the fifth the xi value for the placeholders. The
        // second is false for a full fill; with true only the row whose key is the last argument
        // is read again, as refreshRow does.
        b.list.FillList(1, false, QString(), QString(), QString(), 0);
        QCOMPARE(b.list.Last_List_ID(), 1L);
        QCOMPARE(b.list.Pesquisa_ID(), 1L);
        QCOMPARE(b.list.RowCount(), 5);
        // Ordered by the definition's sort key, cells by the column definitions.
        QCOMPARE(b.column(1), (QStringList{"Ana Maria Silva", "João D'Almeida", "Maria José Costa", "Rui Costa", "Zé Ávila"}));
        // Cells are compared as text, so the numeric key of the first contact comes back as "1".
        QCOMPARE(b.column(0).first(), QStringLiteral("1"));
        QCOMPARE(b.list.ListView1()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        QCOMPARE(b.list.FXCounter()->text(), QStringLiteral("(5 Registos)"));
        QVERIFY(!b.list.FXCounter()->isHidden());
        QCOMPARE(b.list.FXCurrent_Label_Selected()->text(), QStringLiteral("Contactos"));
        // Total 1 sums contacto_id; total 2 has a caption and no field and is hidden.
        QCOMPARE(b.list.DSUM_Label(1)->text(), QStringLiteral("Soma:  15"));
        QVERIFY(!b.list.DSUM_Label(1)->isHidden());
        QVERIFY(b.list.DSUM_Label(2)->isHidden());
        // Commands: apagar withheld, the others allowed and, with rows, enabled.
        const auto cmd = b.list.commands();
        // The tag, not only the disabled state, marks a command as withheld. listMenuStates shows
        // that such a command stays disabled when an item is clicked, while opening is enabled.
        QCOMPARE(cmd.mnApagar->property("Tag").toString(), QStringLiteral("OFF"));
        QVERIFY(!cmd.mnApagar->isEnabled());
        QVERIFY(cmd.mnAbrir->isEnabled());
        QVERIFY(cmd.mnNovo->isEnabled());
        QVERIFY(cmd.mnPesquisaAvancada->isEnabled());
        QCOMPARE(b.list.FXFind()->text(), QStringLiteral("Procurar"));
        // The one record set modules move through.
        const auto rs = b.list.rsList();
        // The pointer is held across the next fill on purpose, so that the object can be compared
        // with the one the list hands out afterwards.
        QCOMPARE(rs->RecordCount(), 5);
        b.list.FillList(6, false, QString(), QString(), QString(), 0);
        // The addresses are compared, not the contents. A fill has to load its rows into the
        // existing record set; a new one would leave holders of the old pointer moving through the
        // previous list.
        QCOMPARE(b.list.rsList().get(), rs.get());
        // "[CurrentUser]" written in lower case is replaced all the same.
        QCOMPARE(b.list.RowCount(), 3);
        QCOMPARE(b.list.FXCounter()->text(), QStringLiteral("(3 Registos)"));
    }

    // Rows for an unavailable PostgreSQL are left out here instead of being skipped in the test.
    // The values of a row must follow the order and the types of the columns added first.
    void placeholders_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("listId");
        QTest::addColumn<QString>("xi");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("message");
        const bool pg = qv::test::PostgresAvailable();
        const QString missing = QStringLiteral("Erro: não foi possível construir esta listagem.\n\nA definição "
                                               "\"[REG:HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Teste,Chave]\" não existe.");
        for (const QString& backend : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            if (backend == QLatin1String("postgres") && !pg)
                continue;
            const QByteArray b = backend.toLatin1();
            // The apostrophe has to arrive in the statement as part of the value. Taken as the end
            // of the SQL string it would break the statement, and neither the one expected name
            // nor the empty message would come out.
            QTest::newRow(b + " xi with a quote") << backend << 2 << QStringLiteral("D'Almeida") << QString()
                                                  << QStringList{"João D'Almeida"} << QString();
            // A missing xi value is an ordinary search without hits: no rows and no message. A
            // missing setting, in contrast, stops the fill with a message that names the
            // placeholder.
            QTest::newRow(b + " xi missing") << backend << 2 << QString() << QString() << QStringList{} << QString();
            QTest::newRow(b + " setting with a quote, twice") << backend << 7 << QString() << QStringLiteral("D'Almeida")
                                                              << QStringList{"João D'Almeida"} << QString();
            QTest::newRow(b + " setting missing") << backend << 7 << QString() << QString() << QStringList{} << missing;
        }
    }
    void placeholders()
    {
        QFETCH(QString, backend);
        QFETCH(int, listId);
        QFETCH(QString, xi);
        QFETCH(QString, setting);
        QFETCH(QStringList, names);
        QFETCH(QString, message);
        // Built without BENCH, since "backend" is already fetched above and a second QFETCH would
        // declare it twice. The availability of PostgreSQL was settled when the rows were added.
        Bench b(backend);
        QVERIFY(b.ready());
        const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Teste");
        // The setting is written before the fill, which is when the placeholder is resolved. In
        // the rows without a setting the key is left alone, and this is what brings up the "não
        // existe" message.
        if (!setting.isEmpty())
            QVERIFY(qv::RegistryStore::SetText(key, QStringLiteral("Chave"), setting));
        b.list.FillList(listId, false, QString(), QString(), xi, 0);
        QCOMPARE(b.column(1), names);
        // A fill that fails says why (and the error report keeps it); an empty answer is no failure.
        QCOMPARE(b.prompter.p.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void nullSearchDefinition_data() { qv::test::AddBackendRows(); }
    void nullSearchDefinition()
    {
        BENCH(b);
        b.list.FillList(1, false, QString(), QString(), QString(), 0);
        QCOMPARE(b.list.RowCount(), 5);
        // A definition without a search does not borrow the previous list's, and says why it lists nothing.
        b.list.FillList(3, false, QString(), QString(), QString(), 0);
        // The search id falls back to 0 instead of keeping the 1 of the previous list.
        QCOMPARE(b.list.Pesquisa_ID(), 0L);
        QCOMPARE(b.list.RowCount(), 0);
        // A fill that fails does not become the last list: after trying list 3 the last list is
        // still 1.
        QCOMPARE(b.list.Last_List_ID(), 1L);
        QCOMPARE(b.prompter.p.messages(), QStringList{QStringLiteral("Erro: não foi possível construir esta listagem.\n\n"
                                                                     "Não foi definida uma pesquisa para esta listagem.")});
        // A definition without columns says so.
        b.prompter.p.clear();
        b.list.FillList(8, false, QString(), QString(), QString(), 0);
        QCOMPARE(b.prompter.p.messages(), QStringList{QStringLiteral("Erro: não foram defenidos campos para construir esta listagem.")});
        // A column the statement does not give: the list names it and shows no row.
        b.prompter.p.clear();
        // The column needs two entries: the field of search 1, which gives caption and type, and
        // the column of list 1, which names that field. The statement of list 1 is left as it is
        // and returns no "obs", so the fill has to notice the mismatch.
        QVERIFY(listtest::Exec(b.c(), QStringLiteral("INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption, type) "
                                                     "VALUES (1, 4, 'obs', 'Obs', 'Text')")));
        QVERIFY(listtest::Exec(b.c(), QStringLiteral("INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (1, 3, 'obs')")));
        b.list.FillList(1, false, QString(), QString(), QString(), 0);
        // The same list gave five rows at the top of this test; a fill that fails must not leave
        // rows of an earlier one standing.
        QCOMPARE(b.list.RowCount(), 0);
        QCOMPARE(b.prompter.p.messages(), QStringList{QStringLiteral("Erro: não foi possível construir esta listagem.\n\n"
                                                                     "O campo \"obs\" desta listagem não existe no seu comando SQL.")});
        // With no list shown (a record closed after a menu without one) nothing is filled and nothing said.
        b.prompter.p.clear();
        // List 0 stands for no list. Unlike list 3, which has a definition without a search, it is
        // passed over without a message.
        b.list.FillList(0, false, QString(), QString(), QString(), 0);
        QVERIFY(b.prompter.p.messages().isEmpty());
    }

    // The same list is filled for two users, so a difference in the rows can only come from the
    // rights and not from the definition.
    void recordRights_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("names");
        const bool pg = qv::test::PostgresAvailable();
        for (const QString& backend : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            if (backend == QLatin1String("postgres") && !pg)
                continue;
            const QByteArray b = backend.toLatin1();
            // Group $0001 with "1" admits, with "2" refuses; other groups' rows are not admitted.
            QTest::newRow(b + " group member") << backend << QStringLiteral("ana")
                                               << QStringList{"Ana Maria Silva", "Rui Costa"};
            QTest::newRow(b + " no group") << backend << QStringLiteral("rui") << QStringList{};
        }
    }
    void recordRights()
    {
        QFETCH(QString, backend);
        QFETCH(QString, user);
        QFETCH(QStringList, names);
        // The user is given to the bench because it has to be set before the fill: the rights are
        // applied while the rows are read.
        Bench b(backend, user);
        QVERIFY(b.ready());
        b.list.FillList(4, false, QString(), QString(), QString(), 0);
        QCOMPARE(b.column(1), names);
    }

    void dateRange_data() { qv::test::AddBackendRows(); }
    void dateRange()
    {
        BENCH(b);
        // List 5 is also the list behind the "#SQL5" node of the bench, so the later fills through
        // nodeClick come back to the same definition.
        b.list.FillList(5, false, QString(), QString(), QString(), 0);
        QCOMPARE(b.list.FXData_Inicio()->text(), QStringLiteral("01-01-2024"));
        QCOMPARE(b.list.FXData_Fim()->text(), QStringLiteral("30-06-2024"));
        QVERIFY(!b.list.FXData_Inicio()->isHidden());
        // The fourth contact within reach, "Rui Costa", is missing here. Moving the end by one
        // day, from 30-06 to 01-07, brings it in below.
        QCOMPARE(b.column(1), (QStringList{"Ana Maria Silva", "João D'Almeida", "Maria José Costa"}));
        // The user widens the range: leaving the box fills the list again from the boxes.
        b.list.FXData_Fim()->setText(QStringLiteral("01-07-2024"));
        // Called directly in place of a real change of focus. The call checks the boxes, asks for
        // the selected node, gets "#SQL5" and goes through nodeClick into FillList(5), which is
        // why nodeClicks becomes 1.
        QVERIFY(b.list.DateBoxLeft(b.list.FXData_Fim()));
        QCOMPARE(b.nodeClicks, 1);
        // The fill must not write the definition's 30-06-2024 back into the box, or the date the
        // user typed would be lost with the first refill.
        QCOMPARE(b.list.FXData_Fim()->text(), QStringLiteral("01-07-2024"));
        QCOMPARE(b.list.RowCount(), 4);
        // The mark for a running refill has to be down again once the call returns.
        QVERIFY(!b.list.Refilling());
        // A column click keeps the range and orders by the column first.
        b.list.ColumnLabelReleased(2, Qt::LeftButton);
        QCOMPARE(b.column(2), (QStringList{"Ana Silva", "D'Almeida", "Maria Costa", "Rui Costa"}));
        QCOMPARE(b.list.FXData_Fim()->text(), QStringLiteral("01-07-2024"));
        // A box that is not a date: the message, no fill.
        b.list.FXData_Inicio()->setText(QStringLiteral("abc"));
        // The faulty text is in the start box while the end box is the one being left: leaving
        // either box checks both.
        QVERIFY(!b.list.DateBoxLeft(b.list.FXData_Fim()));
        QCOMPARE(b.prompter.p.shown.last().text, QStringLiteral("A data de introduziu não é válida."));
        // Still 1, for two reasons: the refused date fills nothing, and the column click before it
        // listed again without going through the tree node.
        QCOMPARE(b.nodeClicks, 1);
        // The empty date as the start bound gives no rows; the dates are read back from the boxes.
        b.list.FXData_Inicio()->setText(QStringLiteral("01-01-1900"));
        // Unlike "abc" this is a valid date, so the call returns true and the list is filled. The
        // result is an empty list and not a refusal.
        QVERIFY(b.list.DateBoxLeft(b.list.FXData_Inicio()));
        QCOMPARE(b.list.RowCount(), 0);
    }

    // An invalid openedKey means that no module may open. A searchWhere that is not empty only
    // says that the search window is expected; its text is not compared. An empty message means
    // that nothing may be shown.
    void quickFind_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("openedKey");
        QTest::addColumn<QString>("searchWhere");
        QTest::addColumn<QString>("message");
        const bool pg = qv::test::PostgresAvailable();
        for (const QString& backend : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            if (backend == QLatin1String("postgres") && !pg)
                continue;
            const QByteArray b = backend.toLatin1();
            QTest::newRow(b + " exact on the second field, with a quote")
                << backend << QStringLiteral("D'Almeida") << QVariant(2) << QString() << QString();
            QTest::newRow(b + " exact, other case") << backend << QStringLiteral("d'almeida") << QVariant(2) << QString() << QString();
            QTest::newRow(b + " contains, words in order")
                << backend << QStringLiteral("ana silva") << QVariant(1) << QString() << QString();
            // Typed digits are also matched against the numeric key, so "3" opens contact 3.
            QTest::newRow(b + " number field") << backend << QStringLiteral("3") << QVariant(3) << QString() << QString();
            // "Costa" fits both "Maria José Costa" and "Rui Costa". With more than one hit no
            // record is opened; the condition goes to the search window instead.
            QTest::newRow(b + " several hits") << backend << QStringLiteral("Costa") << QVariant() << QStringLiteral("Costa")
                                               << QString();
            // Only "D'Almeida" holds an apostrophe, so the search must find exactly contact 2.
            // This works only when the character is escaped inside the pattern.
            QTest::newRow(b + " contains, a quote alone")
                << backend << QStringLiteral("'") << QVariant(2) << QString() << QString();
            QTest::newRow(b + " nothing") << backend << QStringLiteral("Xavier") << QVariant() << QString()
                                          << QStringLiteral("Não foram encontrados registos.");
            // Blanks are treated as no input: nothing opens, no search starts and not even the
            // "not found" message appears.
            QTest::newRow(b + " blanks only") << backend << QStringLiteral("   ") << QVariant() << QString() << QString();
        }
    }
    void quickFind()
    {
        QFETCH(QString, backend);
        QFETCH(QString, typed);
        QFETCH(QVariant, openedKey);
        QFETCH(QString, searchWhere);
        QFETCH(QString, message);
        Bench b(backend);
        QVERIFY(b.ready());
        // The quick find works on the definition of the list shown, so a list has to be filled
        // first. Its id comes back as opened.lastListId.
        b.list.FillList(1, false, QString(), QString(), QString(), 0);
        b.list.FXFind()->setText(typed);
        b.list.FindEvent();
        // isValid() and not a comparison with 0, because the rows without an expected record carry
        // an empty QVariant, which toInt() would turn into 0.
        if (openedKey.isValid()) {
            QCOMPARE(b.opened.count, 1);
            QCOMPARE(b.opened.key.toInt(), openedKey.toInt());
            QCOMPARE(b.opened.className, QStringLiteral("QvTeste.Contacto"));
            QCOMPARE(b.opened.lastListId, 1L);
            QCOMPARE(b.searched.count, 0);
        } else {
            QCOMPARE(b.opened.count, 0);
        }
        if (!searchWhere.isEmpty()) {
            QCOMPARE(b.searched.count, 1);
            QCOMPARE(b.searched.chave, QStringLiteral("CONTACTOS"));
            QCOMPARE(b.searched.tabela, QStringLiteral("tbContactos"));
            // The condition is written against the find fields of the definition, of which
            // nome_union is one.
            QVERIFY2(b.searched.where.contains(QStringLiteral("nome_union")), qPrintable(b.searched.where));
            // The condition handed to the search window runs as it is and finds the same rows.
            const int n = b.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE ") + b.searched.where);
            // Both contacts named Costa have to come back. Since the text is placed right after
            // WHERE, the callback must receive a bare condition without the keyword.
            QVERIFY2(n >= 2, qPrintable(b.searched.where));
        } else {
            QCOMPARE(b.searched.count, 0);
        }
        if (!message.isEmpty())
            QCOMPARE(b.prompter.p.shown.last().text, message);
        else
            QCOMPARE(b.prompter.p.shown.size(), 0);
        // The box is emptied after every search that ran, the one without hits included. It keeps
        // its text only when opening fails or the definition is incomplete, as the next test
        // shows.
        if (!typed.trimmed().isEmpty())
            QCOMPARE(b.list.FXFind()->text(), QString());
    }

    void quickFindWithoutDefinition_data() { qv::test::AddBackendRows(); }
    void quickFindWithoutDefinition()
    {
        BENCH(b);
        // A module or search window that fails to open (reported by the main window) keeps the typed text.
        b.openFails = true;
        // Names the list for the quick find without filling it, so no rows are listed in this
        // test.
        b.list.SetLast_List_ID_Sel(1);
        // The two texts take the two ways out: "D'Almeida" has one hit and calls quickFindOpen,
        // "Costa" has two and calls quickFindSearch. Both callbacks return false here, and each
        // count below must end at 1.
        for (const QString& typed : {QStringLiteral("D'Almeida"), QStringLiteral("Costa")}) {
            b.list.FXFind()->setText(typed);
            b.list.FindEvent();
            QCOMPARE(b.list.FXFind()->text(), typed);
        }
        QCOMPARE(b.opened.count, 1);
        QCOMPARE(b.searched.count, 1);
        // Execute is taken as failed when its result is below 0, so a statement that changes no
        // row would still pass this check.
        QVERIFY(b.c().Execute(QStringLiteral("UPDATE tbMenu_Main_Items SET find_view = NULL WHERE list_id = 1")) >= 0);
        // The list is named again after the UPDATE, so that the quick find works from the changed
        // definition and not from what it took up before.
        b.list.SetLast_List_ID_Sel(1);
        b.list.FXFind()->setText(QStringLiteral("Ana"));
        b.list.FindEvent();
        QCOMPARE(b.prompter.p.shown.last().text,
                 QStringLiteral("Erro: nao foi possivel carregar todos os objectos da pesquisa rápida."));
        // With an incomplete definition no search took place, so the typed text stays for another
        // try.
        QCOMPARE(b.list.FXFind()->text(), QStringLiteral("Ana"));
    }

    void headerBar_data() { qv::test::AddBackendRows(); }
    void headerBar()
    {
        BENCH(b);
        using qv::finder::TwLeft;
        int menus = 0;
        QStringList hovered;
        // A set with only popupColumnMenu filled takes the place of the one from Bench, so this
        // test runs without tree, quick find and caption callbacks.
        ListCallbacks cb;
        cb.popupColumnMenu = [&](const QPoint&) { ++menus; };
        b.list.SetCallbacks(cb);
        // isVisible() is false for a child of a window that is not shown, and the mouse events
        // below need real geometry. Hence the window is shown and waited for before anything is
        // checked.
        b.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b.list));
        qv::finder::ColumnHeaderBar* bar = b.list.HeaderBar();
        // The drawn bar stands over the list in place of the view's own header: only its strip before a fill.
        QVERIFY(b.list.ListView1()->isHeaderHidden());
        QCOMPARE(b.list.findChild<QWidget*>(QStringLiteral("ListView1_Bar_Fundo")), bar->strip());
        // One caption widget exists even before a fill, only hidden. This is why labels()[0] can
        // be read on the next line without a list.
        QCOMPARE(b.list.findChildren<QWidget*>(QStringLiteral("ColumnBar_Over")).size(), 1);
        QVERIFY(!bar->labels()[0]->isVisible());
        b.list.FillList(1, false, QString(), QString(), QString(), 0);
        const QAbstractItemModel* m = b.list.ListView1()->model();
        // After a fill there is one caption widget per column, the one from before included. A
        // refill that added widgets instead of reusing them would show up in this count.
        QCOMPARE(b.list.findChildren<QWidget*>(QStringLiteral("ColumnBar_Over")).size(), m->columnCount());
        QCOMPARE(bar->origin(), 3000);
        for (int k = 0; k < m->columnCount(); ++k) {
            QCOMPARE(bar->labels()[k]->caption(), m->headerData(k, Qt::Horizontal).toString());
            QVERIFY(bar->labels()[k]->isVisible());
        }
        const int w1 = b.list.Tlista()->ColumnWidthTwips(0);
        // Positions are in twips and measured from the origin: the first separator stands 38 twips
        // before the point where the first column ends.
        QCOMPARE(TwLeft(bar->separators()[0]), 3000 + w1 - 38);
        // Dragging the second boundary widens the second list column; the captions after it follow.
        const int w2 = b.list.Tlista()->ColumnWidthTwips(1);
        // Width and caption position are taken before the drag, since every later check in this
        // test is relative to them.
        const int label2 = TwLeft(bar->labels()[2]);
        // Boundaries count from 0, so handle 1 is the right edge of column 1. Pressing at 0 and
        // moving to 600 makes the column 600 twips wider, and the caption of column 2 moves right
        // by the same 600.
        bar->HandleDown(1, 1, 0);
        bar->HandleMove(1, 1, 600);
        bar->HandleUp(1);
        QCOMPARE(b.list.Tlista()->ColumnWidthTwips(1), double(w2 + 600));
        QCOMPARE(TwLeft(bar->labels()[2]), label2 + 600);
        // After the release the handle lies on its separator again; otherwise the next drag would
        // start beside the visible boundary.
        QCOMPARE(TwLeft(bar->handles()[1]), TwLeft(bar->separators()[1]));
        // A right click on a caption opens the column menu and lists nothing again.
        QTest::mouseClick(bar->labels()[1], Qt::RightButton);
        QCOMPARE(menus, 1);
        // The width was dragged already but is not stored yet. Storing goes with listing again,
        // and the right click does not list.
        QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM tbPesquisas_Fields_UserDefaults")), 0);
        // A click lists again ordered by the column, stores the dragged width and keeps it; the mark follows.
        QTest::mouseClick(bar->labels()[1], Qt::LeftButton);
        QCOMPARE(b.c().Scalar(QStringLiteral("SELECT width FROM tbPesquisas_Fields_UserDefaults WHERE pesquisa_id = 1 "
                                             "AND user_descrit = 'ana' AND name = ?"),
                              {b.list.Tlista()->GetField_Headers(1)}).toInt(),
                 w2 + 600);
        // The refill builds the columns anew, so the width on the screen now comes from the stored
        // value. Without storing it first, the definition's width would be back.
        QCOMPARE(b.list.Tlista()->ColumnWidthTwips(1), double(w2 + 600));
        // m was fetched before the click and is still used, so a refill must keep the same model
        // object.
        QCOMPARE(bar->labels().size(), m->columnCount());
        QVERIFY(bar->sortMark()->isVisible());
        // The mark stands 200 twips before the right edge of its caption and is placed from the
        // widened column, not from the old width.
        QCOMPARE(TwLeft(bar->sortMark()), TwLeft(bar->labels()[1]) + qv::finder::TwWidth(bar->labels()[1]) - 200);
        // Hover over a caption shows its picture alone.
        QTest::mouseMove(bar->labels()[2], QPoint(3, 3));
        QVERIFY(bar->hoverImages()[2]->isVisible());
        QVERIFY(!bar->hoverImages()[1]->isVisible());
        // The pointer goes to the rows below the bar, which counts as leaving the caption, so its
        // picture has to disappear.
        QTest::mouseMove(b.list.ListView1()->viewport(), QPoint(5, 5));
        QVERIFY(!bar->hoverImages()[2]->isVisible());
        // Clearing the list area leaves the strip alone.
        b.list.ClearListArea();
        // The same state as before the first fill: one caption widget remains and is hidden.
        QCOMPARE(b.list.findChildren<QWidget*>(QStringLiteral("ColumnBar_Over")).size(), 1);
        QVERIFY(!bar->labels()[0]->isVisible());
    }

    void layouts_data() { qv::test::AddBackendRows(); }
    void layouts()
    {
        BENCH(b);
        auto& c = b.c();
        // The user's own columns and sort keys replace the definition's.
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbMenu_Main_Items_Fields_UserDefaults (id, list_id, descrit, "
                                         "user_descrit) VALUES (0, 1, 'chave', 'ana')")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbMenu_Main_Items_Fields_Order_UserDefaults (id, list_id, descrit, "
                                         "user_descrit) VALUES (0, 1, 'contacto_id', 'ana')")) >= 0);
        // A row of another user for the same list. It must neither add a column to the list of
        // "ana" nor be removed by her reset.
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbMenu_Main_Items_Fields_UserDefaults (id, list_id, descrit, "
                                         "user_descrit) VALUES (0, 1, 'nome_union', 'rui')")) >= 0);
        b.list.FillList(1, false, QString(), QString(), QString(), 0);
        QCOMPARE(b.list.ListView1()->model()->columnCount(), 1);
        // This is the order of the contact ids 1 to 5, not the alphabet: "Ávila" belongs to
        // contact 5 and comes last. Sorting works on contacto_id although the user's layout does
        // not show that column.
        QCOMPARE(b.column(0), (QStringList{"Ana Silva", "D'Almeida", "Maria Costa", "Rui Costa", "Ávila"}));
        // A width the user drags is kept for the search when the list is filled again.
        b.list.ListView1()->header()->resizeSection(0, 300);
        b.list.FillList(1, false, QString(), QString(), QString(), 0);
        // The header counts in pixels and the table in twips. At 15 twips to the pixel the 300
        // pixels are stored as 4500.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT width FROM tbPesquisas_Fields_UserDefaults WHERE pesquisa_id = 1 AND "
                                         "user_descrit = 'ana' AND name = 'chave'")).toInt(), 4500);
        // The way back: the stored 4500 twips divided by 15 are 300 pixels again, so repeated
        // fills do not make the column drift.
        QCOMPARE(b.list.ListView1()->header()->sectionSize(0), 300);

        // Reset inside a transaction someone else began: the reset leaves it open.
        QVERIFY(c.BeginTrans());
        // The reset finds a transaction already open and has to work inside it. Committing here
        // would end the work of the caller.
        b.list.mnRepor_Click();
        QVERIFY(c.InTransaction());
        // The rollback is the proof: the deleted layout row is back afterwards, which would be
        // impossible if the reset had committed on its own.
        QVERIFY(c.RollbackTrans());
        QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM tbMenu_Main_Items_Fields_UserDefaults WHERE user_descrit = 'ana'")), 1);

        // Reset on its own: only this user's rows go, with the message; the list area is empty.
        b.prompter.p.shown.clear();
        // Listed again before the second reset, because a reset leaves the list area empty.
        b.list.FillList(1, false, QString(), QString(), QString(), 0);
        b.list.mnRepor_Click();
        QVERIFY(!c.InTransaction());
        QCOMPARE(b.prompter.p.shown.last().text, QStringLiteral("As definições iniciais foram repostas com sucesso."));
        QCOMPARE(b.prompter.p.shown.last().title, QStringLiteral("Reposição de Definições Iniciais"));
        QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM tbMenu_Main_Items_Fields_UserDefaults WHERE user_descrit = 'ana'")), 0);
        // Counted without a user, since "ana" has the only row in this table. The count for "rui"
        // two lines below shows that another user's rows stay.
        QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM tbMenu_Main_Items_Fields_Order_UserDefaults")), 0);
        QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM tbPesquisas_Fields_UserDefaults WHERE user_descrit = 'ana'")), 0);
        QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM tbMenu_Main_Items_Fields_UserDefaults WHERE user_descrit = 'rui'")), 1);
        QCOMPARE(b.list.RowCount(), 0);
        QCOMPARE(b.list.ListView1()->model()->columnCount(), 0);
        b.list.FillList(1, false, QString(), QString(), QString(), 0);
        // Back to the three columns of the definition, and sorted by name again instead of by
        // contacto_id.
        QCOMPARE(b.list.ListView1()->model()->columnCount(), 3);
        QCOMPARE(b.column(1).first(), QStringLiteral("Ana Maria Silva"));
    }

    void refreshRow_data() { qv::test::AddBackendRows(); }
    void refreshRow()
    {
        BENCH(b);
        // What the main window does after a module changed a record: refresh the row when listed, else
        // fill the list again; then select it.
        auto recordChanged = [&](long key) {
            // HasRow decides between the two kinds of fill: with true and the key only that row is
            // read again, with false and 0 the whole list. Last_Xi_ID is handed back in both cases
            // so that placeholders keep their value.
            if (b.list.HasRow(key))
                b.list.FillList(b.list.Last_List_ID(), true, QString(), QString(), b.list.Last_Xi_ID(), key);
            else
                b.list.FillList(b.list.Last_List_ID(), false, QString(), QString(), b.list.Last_Xi_ID(), 0);
            // Selecting comes last, because a full fill replaces the rows and a selection made
            // earlier would not outlast it.
            b.list.SelectKey(QString::number(key));
        };
        b.list.FillList(1, false, QString(), QString(), QString(), 0);
        QVERIFY(b.list.SelectKey(QStringLiteral("2")));
        // Changed behind the list's back, directly in the table. The new name can reach the screen
        // only through recordChanged.
        QVERIFY(b.c().Execute(QStringLiteral("UPDATE tbContactos SET nome_union = 'João Almeida' WHERE contacto_id = 2")) >= 0);
        recordChanged(2);
        QCOMPARE(b.list.RowCount(), 5);
        // The refreshed row stays at its place, the second from the top, and shows the new name.
        QCOMPARE(b.list.CellText(1, 1), QStringLiteral("João Almeida"));
        QCOMPARE(b.list.SelectedKey(), QStringLiteral("2"));
        QVERIFY(!b.list.Refilling());
        // A new record is not in the list: the list is filled again and shows it.
        QVERIFY(b.c().Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, chave) VALUES "
                                             "(9, 'Bruno Reis', 'Bruno')")) >= 0);
        // Contact 9 is not among the rows, so recordChanged takes the way of the full fill.
        recordChanged(9);
        QCOMPARE(b.list.RowCount(), 6);
        QCOMPARE(b.list.FXCounter()->text(), QStringLiteral("(6 Registos)"));
        QCOMPARE(b.list.SelectedKey(), QStringLiteral("9"));
        // A statement with a WHERE of its own cannot read one row by its key: every row is read again, none
        // left as it was.
        QVERIFY(b.c().Execute(QStringLiteral("UPDATE tbMenu_Main_Items SET sql_command = 'SELECT contacto_id, nome_union, "
                                             "chave, created_date FROM tbContactos WHERE contacto_id < 9' WHERE list_id = 1")) >= 0);
        b.list.FillList(1, false, QString(), QString(), QString(), 0);
        // The new condition "contacto_id < 9" leaves out contact 9 just added, so six rows become
        // five again.
        QCOMPARE(b.list.RowCount(), 5);
        QVERIFY(b.c().Execute(QStringLiteral("UPDATE tbContactos SET nome_union = 'João D''Almeida' WHERE contacto_id = 2")) >= 0);
        // HasRow(2) is true, so the refresh of a single row is asked for. With this statement it
        // has to end in a full read, yet with the same row count and selection.
        recordChanged(2);
        QCOMPARE(b.list.RowCount(), 5);
        QCOMPARE(b.list.CellText(1, 1), QStringLiteral("João D'Almeida"));
        QCOMPARE(b.list.SelectedKey(), QStringLiteral("2"));
        // Checked once at the end for the whole test: neither the single refresh nor the change to
        // a full read may show a message.
        QVERIFY(b.prompter.p.messages().isEmpty());
    }

    void iconsAndCommissionColumns_data() { qv::test::AddBackendRows(); }
    void iconsAndCommissionColumns()
    {
        BENCH(b);
        auto& c = b.c();
        QTemporaryDir media;
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(media.filePath(QStringLiteral("tres.png"))));
        b.list.SetMediaFolder(media.path());
        // Two entries belong together: this one makes the file picture 1 of the search, and the
        // condition after it gives picture 1 to the rows whose contacto_id is 3.
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbPesquisas_Images (pesquisa_id, id, descrit) VALUES (1, 1, 'tres.png')")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbPesquisas_Conditions (pesquisa_id, id, image_id, type, field, valor) "
                                         "VALUES (1, 1, 1, 'Long', 'contacto_id', '3')")) >= 0);
        b.list.FillList(1, false, QString(), QString(), QString(), 0);
        // The pointer serves through all the fills below, also after a failed one, so a fill has
        // to reuse the model and not replace it.
        const QAbstractItemModel* m = b.list.ListView1()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const bool three = m->index(r, 0).data(Qt::UserRole).toString() == QLatin1String("3");
            // Compared in both directions: the row of contact 3 must have a picture and every
            // other row must have none.
            QCOMPARE(!m->index(r, 0).data(Qt::DecorationRole).value<QIcon>().isNull(), three);
        }
        // A picture that cannot be loaded ends the fill.
        QVERIFY(c.Execute(QStringLiteral("UPDATE tbPesquisas_Images SET descrit = 'falta.png'")) >= 0);
        b.list.FillList(1, false, QString(), QString(), QString(), 0);
        QCOMPARE(b.list.RowCount(), 0);

        // A user holding "#0060" does not see comissao_m; the columns after it are shown.
        QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbPesquisas_Images")) >= 0);
        // The policy names the group $0001. "ana" belongs to it and "rui" to no group, so the same
        // list can be compared with and without the column.
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbSecurityPolicies (code, users_groups) VALUES ('#0060', '$0001')")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption, width, type) "
                                         "VALUES (1, 4, 'comissao_m', 'Comissão', 900, 'Number')")) >= 0);
        // The computed column is twice the id, which makes the expected cell easy to tell: contact
        // 1 in the first row gives 2.
        QVERIFY(c.Execute(QStringLiteral("UPDATE tbMenu_Main_Items SET sql_command = 'SELECT contacto_id, nome_union, chave, "
                                         "contacto_id * 2 as comissao_m FROM tbContactos' WHERE list_id = 1")) >= 0);
        // Takes the place of the name column in the middle. The order is now contacto_id,
        // comissao_m, chave, so leaving out the column shifts the one after it.
        QVERIFY(c.Execute(QStringLiteral("UPDATE tbMenu_Main_Items_Fields SET descrit = 'comissao_m' WHERE list_id = 1 AND id = 1")) >= 0);
        b.list.FillList(1, false, QString(), QString(), QString(), 0);
        QCOMPARE(m->columnCount(), 2);
        QCOMPARE(b.list.RowCount(), 5);
        // For "ana" index 1 already holds chave, because comissao_m is missing. Caption and cell
        // are kept and must turn up at index 2 for "rui"; if captions and cells shifted
        // differently, one of the two would not match.
        const QString header = m->headerData(1, Qt::Horizontal).toString();
        const QString cell = b.list.CellText(0, 1);
        b.list.SetUser(QStringLiteral("rui"));
        b.list.FillList(1, false, QString(), QString(), QString(), 0);
        QCOMPARE(m->columnCount(), 3);
        QCOMPARE(b.list.CellText(0, 1), QStringLiteral("2"));
        QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), header);
        QCOMPARE(b.list.CellText(0, 2), cell);
    }

    void mouseAndKeys_data() { qv::test::AddBackendRows(); }
    void mouseAndKeys()
    {
        BENCH(b);
        // Counts the calls of openSelected, which double click and Enter on a row both have to
        // reach.
        int opens = 0;
        ListCallbacks cb;
        cb.openSelected = [&] { ++opens; };
        cb.quickFindOpen = [&](const QString&, qv::db::RecordsetPtr&, const QVariant& key, long) {
            b.opened.key = key;
            return true;
        };
        b.list.SetCallbacks(cb);
        // The mouse and key events go to real widgets, whose positions are settled only once the
        // window is exposed.
        b.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b.list));
        b.list.FillList(1, false, QString(), QString(), QString(), 0);
        // A click on the label of column 2 orders the list by that column.
        QTest::mouseClick(b.list.HeaderBar()->labels()[2], Qt::LeftButton);
        // "Ávila" is sorted under A, between "Ana Silva" and "D'Almeida". A plain comparison of
        // character codes would put it after "Rui Costa".
        QCOMPARE(b.column(2), (QStringList{"Ana Silva", "Ávila", "D'Almeida", "Maria Costa", "Rui Costa"}));
        QVERIFY(b.list.HeaderBar()->sortMark()->isVisible());
        QCOMPARE(b.list.HeaderBar()->columnOrder(), 2);
        // Double click and Enter on a row open it.
        QTreeView* view = b.list.ListView1();
        // visualRect gives coordinates of the viewport, so the double click is sent to the
        // viewport and not to the view around it.
        const QRect row = view->visualRect(view->model()->index(1, 1));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(opens, 1);
        // Enter goes to the view itself and works on the row the double click has just made
        // current.
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(opens, 2);
        // Enter in the find box runs the quick find.
        b.list.FXFind()->setText(QStringLiteral("Ávila"));
        QTest::keyClick(b.list.FXFind(), Qt::Key_Return);
        // Only one contact fits, so the quick find opens it at once with key 5.
        QCOMPARE(b.opened.key.toInt(), 5);
    }

    void demoContacts_data() { qv::test::AddBackendRows(); }
    void demoContacts()
    {
        // The demonstration contacts of the schema, listed by a contacts list definition.
        QFETCH(QString, backend);
        if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
            QSKIP("PostgreSQL not available");
        qv::test::ScopedPrompter prompter;
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        auto& c = db.connection();
        // Only the tables are made sure of; listtest::Seed is not called here. The contacts come
        // from the schema and the definition from the statements below.
        QVERIFY(listtest::EnsureTables(c));
        // List and search both get the number 50. The search and its fields come first, then the
        // list with its columns and sort key, which refer to them.
        const QStringList sql{
            "INSERT INTO tbPesquisas (pesquisa_id, chave, primary_key) VALUES (50, 'CONTACTOS01', 'contacto_id')",
            "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption, align, width, type) VALUES "
            "(50, 0, 'contacto_id', 'Nº', 1, 600, 'Number'), (50, 1, 'nome_union', 'Nome', 0, 3600, 'Text'), "
            "(50, 2, 'chave', 'Chave', 0, 1800, 'Text'), (50, 3, 'no_contribuinte', 'Contribuinte', 0, 1200, 'Text')",
            "INSERT INTO tbMenu_Main_Items (list_id, menu_id, sub_id, task, descrit, obs, sql_command, pesquisa_id, novo, "
            "abrir, pesquisa, class, find_view, find_field, find_field1, find_field2, tabela, users_groups) VALUES "
            "(50, 1, 1, 'SQL', 'Contactos', 'Todos os contactos', 'SELECT contacto_id, nome_union, chave, "
            "no_contribuinte FROM tbContactos', 50, 1, 1, 1, 'QvContacts.General', 'tbContactos', 'nome_union', "
            "'chave', 'no_contribuinte', NULL, 'ALL')",
            "INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (50, 0, 'contacto_id'), "
            "(50, 1, 'nome_union'), (50, 2, 'chave'), (50, 3, 'no_contribuinte')",
            "INSERT INTO tbMenu_Main_Items_Fields_Order (list_id, id, descrit) VALUES (50, 0, 'nome_union')"};
        for (const QString& s : sql)
            QVERIFY2(listtest::Exec(c, s), qPrintable(s));
        // Declared after db and therefore destroyed before it, as the list points to its
        // connection.
        DesktopList list;
        list.SetConnection(&c);
        list.SetUser(QStringLiteral("sa"));
        QVariant opened;
        QString where;
        ListCallbacks cb;
        cb.quickFindOpen = [&](const QString&, qv::db::RecordsetPtr&, const QVariant& key, long) {
            opened = key;
            return true;
        };
        cb.quickFindSearch = [&](const QString&, const QString&, const QString&, const QString& w, long) {
            where = w;
            return true;
        };
        list.SetCallbacks(cb);
        list.FillList(50, false, QString(), QString(), QString(), 0);
        // Other parts of the suite add demonstration contacts: count them in the database.
        const int contacts = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos")).toInt();
        QVERIFY(contacts >= 14);
        QCOMPARE(list.RowCount(), contacts);
        QCOMPARE(list.FXCounter()->text(), QStringLiteral("(%1 Registos)").arg(contacts));
        list.FXFind()->setText(QStringLiteral("D'Almeida"));
        list.FindEvent();
        // The whole text equals the second find field of contact 2, so a record opens and no
        // search window is called.
        QCOMPARE(opened.toInt(), 2);
        list.FXFind()->setText(QStringLiteral("Almeida"));
        list.FindEvent();
        // "Almeida" has several hits, so quickFindSearch fills where. Running the condition shows
        // that it selects three contacts, whatever the total number is.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE ") + where).toInt(), 3);
        // The next contact id follows the demonstration contacts.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT MAX(contacto_id) FROM tbContadores")).toInt(),
                 c.Scalar(QStringLiteral("SELECT MAX(contacto_id) FROM tbContactos")).toInt() + 1);
    }

    // The demonstration's "Quotas por liquidar": its quotas with debt, the debt (a CASE of the view, with no
    // declared type) shown as money, also when it is a whole number in one row and 12.5 in the next, and with
    // quotas whose debt is Null or 0 read before them.
    void demoQuotasToSettle_data()
    {
        // Each row holds statements to run before the fill and the debts expected after it, as
        // shown on the screen.
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("debts");
        // Each arg() replaces the lowest marker left: arg(7).arg(1) sets valor to 7 for quota 1.
        // Clearing the document as well makes the quota count as unsettled.
        const QString noDocument = QStringLiteral("UPDATE tbAssociados_Quotas SET documento_main_id = NULL, armazem_id = NULL, "
                                                  "valor = %1 WHERE quota_id = %2");
        // The demonstration gives these five. 12 and 12.5 both appear with two decimals, although
        // the column has no declared type to take the format from.
        const QStringList five{"€ 12,50", "€ 12,00", "€ 10,00", "€ 10,00", "€ 10,00"};
        for (const char* backend : {"sqlite", "postgres"}) {
            QTest::addRow("%s, demonstration", backend) << QString::fromLatin1(backend) << QStringList() << five;
            // Quota 1 is not among the five, so giving it a debt of 7 makes six rows. The whole
            // number is read first and must not fix the column as an integer, which would spoil
            // the 12,50.
            QTest::addRow("%s, a whole 7 before 12.5", backend)
                << QString::fromLatin1(backend) << QStringList{noDocument.arg(7).arg(1)} << (QStringList{"€ 7,00"} + five);
            // Quota 1 gets Null and quota 2 gets 0. Neither is a debt, so the five rows stay the
            // same, but the type of the column must not be settled by these two values.
            QTest::addRow("%s, Null and 0 first", backend)
                << QString::fromLatin1(backend) << QStringList{noDocument.arg(QStringLiteral("NULL")).arg(1), noDocument.arg(0).arg(2)}
                << five;
        }
    }
    void demoQuotasToSettle()
    {
        QFETCH(QString, backend);
        QFETCH(QStringList, changes);
        QFETCH(QStringList, debts);
        if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
            QSKIP("PostgreSQL not available");
        qv::test::ScopedPrompter prompter;
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // The changes go in before the list exists, so its only fill already sees them.
        for (const QString& change : changes)
            QVERIFY2(listtest::Exec(db.connection(), change), qPrintable(change));
        DesktopList list;
        list.SetConnection(&db.connection());
        list.SetUser(QStringLiteral("sa"));
        // List 5 is here the one the schema brings along, not list 5 of the seeded definitions
        // that dateRange fills.
        list.FillList(5, false, QString(), QString(), QString(), 0);
        QVERIFY2(prompter.p.messages().isEmpty(), qPrintable(prompter.p.messages().join(u'\n')));
        QCOMPARE(list.RowCount(), debts.size());
        QCOMPARE(list.FXCounter()->text(), QStringLiteral("(%1 Registos)").arg(debts.size()));
        const QAbstractItemModel* m = list.ListView1()->model();
        // The column is found by its caption, so its position may change. The -1 stays when no
        // caption fits and has to be caught before CellText uses the index.
        int debt = -1;
        for (int i = 0; i < m->columnCount(); ++i)
            if (m->headerData(i, Qt::Horizontal).toString() == QStringLiteral("Dívida"))
                debt = i;
        QVERIFY(debt >= 0);
        QStringList shown;
        for (int r = 0; r < list.RowCount(); ++r)
            shown << list.CellText(r, debt);
        // Both sides are sorted as text, since only the set of amounts matters here and not the
        // order of the rows.
        shown.sort();
        debts.sort();
        QCOMPARE(shown, debts);
    }

    void listMenuStates_data() { qv::test::AddBackendRows(); }
    void listMenuStates()
    {
        BENCH(b);
        int popups = 0, opens = 0;
        ListCallbacks cb;
        cb.popupListMenu = [&](const QPoint&) { ++popups; };
        cb.openSelected = [&] { ++opens; };
        b.list.SetCallbacks(cb);
        b.list.FillList(1, false, QString(), QString(), QString(), 0);
        const auto cmd = b.list.commands();
        // Follows the order of events of a real click: first the item, then the release of the
        // button. The release asks whether an item was clicked before it.
        b.list.ItemClicked();
        b.list.ListMouseReleased(Qt::RightButton);
        QVERIFY(cmd.mnAbrir->isEnabled());
        QVERIFY(!cmd.mnApagar->isEnabled()); // withheld by the definition
        // A right-button release without an item click disables open: a double click opens nothing.
        b.list.ListMouseReleased(Qt::RightButton);
        // The first release has used up the item click, so this one counts as a click beside the
        // rows. The menu still opens, as the count of 2 shows.
        QVERIFY(!cmd.mnAbrir->isEnabled());
        QCOMPARE(popups, 2);
        // OpenSelected goes by the state of the open command, so while that is disabled the
        // callback is not reached.
        b.list.OpenSelected();
        QCOMPARE(opens, 0);
        // A fill that gives rows enables the open command again, and the same call now gets
        // through.
        b.list.FillList(1, false, QString(), QString(), QString(), 0);
        b.list.OpenSelected();
        QCOMPARE(opens, 1);
    }
};

// Supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT is declared
// in a source file, so its generated code has to be included after it.
QTEST_MAIN(TestDesktopList)
#include "tst_desktoplist.moc"
