// The mailing wizard's pages offscreen: the buttons' states, the template files and the picker, the
// recipient options and the search in pick mode.
#include "capturereporter.h"
#include "components.h"
#include "dataenv.h"
#include "frmmaillings.h"
#include "modregistry.h"
#include "testsupport.h"
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QTreeWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using letters::frmMaillings;

namespace {

// Test double for the people picker. The calls list is static because the window creates the
// object through the component registry and later drops it, so the test reads the record without
// holding an instance.
class PickerDouble : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool bAssociados MEMBER bAssociados)
public:
    // Exposed as a property so the window can set it on the object. ShowForm records the value it
    // has at that moment, so a flag set after ShowForm would show up as 0.
    bool bAssociados = false;
    static inline QStringList calls;
    Q_INVOKABLE void ShowForm(const QString& = QString()) { calls << QStringLiteral("ShowForm %1").arg(bAssociados); }
    Q_INVOKABLE void UnloadForm() { calls << QStringLiteral("UnloadForm"); }
};

// Test double for the search dialog. The test loads statement beforehand, OpenSearch hands it back
// as though the user had built it, and calls keeps the search keys asked for.
class FinderDouble : public QObject {
    Q_OBJECT
public:
    static inline QStringList calls;
    static inline QString statement;
    Q_INVOKABLE bool Login(const QString& = QString(), const QString& = QString()) { return true; }
    Q_INVOKABLE QVariant OpenSearch(QVariant& key, QVariant&, QVariant&, QVariant&, QVariant& oStrWhere, QVariant&, QVariant&,
                                    QObject* = nullptr, qint32 = 0, qint32 = 0, qint32 = 0)
    {
        // Only the key is recorded. The result travels through the by-reference oStrWhere
        // argument, not through the return value, which stays an empty variant.
        calls << key.toString();
        oStrWhere = statement;
        return QVariant();
    }
};

// Test double for the listing server. Login and AppShow write to the same list, so the test can
// check their order as well as their arguments.
class SearchServerDouble : public QObject {
    Q_OBJECT
public:
    static inline QStringList calls;
    Q_INVOKABLE bool Login(const QString& user, const QString&)
    {
        calls << QStringLiteral("Login ") + user;
        return false; // not looked at
    }
    Q_INVOKABLE QVariant AppShow(const QVariant& key, const QVariant& open, const QVariant&, const QVariant& table, const QVariant& where,
                                 const QVariant& hide, const QVariant& expand)
    {
        // Booleans print as 1 or 0, and the restriction stands in square brackets so that its
        // limits, or an empty one, can be seen in a failed comparison.
        calls << QStringLiteral("AppShow %1 %2 %3 [%4] %5 %6")
                     .arg(key.toString())
                     .arg(open.toBool())
                     .arg(table.toString(), where.toString())
                     .arg(hide.toBool())
                     .arg(expand.toBool());
        return QVariant();
    }
};

// Finds a descendant at any depth by object name and type. It gives null when either differs and
// callers dereference the result directly, so the names here must follow the ones the window sets.
template <class T>
T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QLatin1String(name));
}

// Packs the enabled state of three buttons into one string, in the order back (Command1), next
// (Command2), finish (Command9). "110" therefore means back and next are enabled and finish is
// not.
QString states(QWidget* w)
{
    QString s;
    for (const char* b : {"Command1", "Command2", "Command9"})
        s += child<QPushButton>(w, b)->isEnabled() ? u'1' : u'0';
    return s;
}

} // namespace

class TstFrmMaillings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the other slots. The component names have to be registered before a window
    // asks for them, and each factory makes a new object per request, which is why the doubles
    // keep their records in static members.
    void initTestCase()
    {
        CaptureReporter::install();
        qv::Components::RegisterClass(QStringLiteral("QvPeoplePicker.General"), [] { return new PickerDouble; });
        qv::Components::RegisterClass(QStringLiteral("QvFinder.General"), [] { return new FinderDouble; });
        qv::Components::RegisterClass(QStringLiteral("QvSearchServer.General"), [] { return new SearchServerDouble; });
    }
    void pages();
    void batchPages();
    // Each row gives the window's view, the search key expected from "Procurar", and the flag
    // expected on the picker. Only the active members' view raises the flag; the full members'
    // view and an empty view both search with "OUT01".
    void pickerFlag_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("members");
        QTest::newRow("active members") << "vwAssociados_Completos_Activos" << "ASSOCIADOS" << true;
        QTest::newRow("members of one contact") << "vwAssociados_Completos" << "OUT01" << false;
        QTest::newRow("clients") << "vwClientes_Completos" << "CONTABILIDADE_CLIENTES" << false;
        QTest::newRow("suppliers") << "vwFornecedores_Completos" << "CONTABILIDADE_FORNECEDORES" << false;
        QTest::newRow("contacts") << "" << "OUT01" << false;
    }
    void pickerFlag();

private:
    // Shared by all the slots, since one test object runs them. That is why the tests that need
    // template files use separate folders, "Cartas" and "Flag", and each sets UserTemplates to its
    // own.
    qv::test::SandboxDirs m_dirs;
};

// Walks the letter path of the wizard with one window: welcome, templates, recipients, then back
// to the templates to delete them. Later steps depend on the page and the selection left by
// earlier ones, so their order matters.
void TstFrmMaillings::pages()
{
    qv::test::TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // The window reaches the database through this global, which points at a local object here. It
    // is reset at the end of the test, before that database is destroyed.
    Data::SetSqlServer(&db.connection());
    qv::test::ScopedPrompter sp;
    const QString folder = m_dirs.dataRoot() + QStringLiteral("/Cartas");
    QVERIFY(QDir().mkpath(folder));
    // Two empty files are enough for the list, which needs only their names. Their emptiness
    // matters later, when finishing with b.doc has to fail and leave the window open.
    for (const char* name : {"a.doc", "b.doc"}) {
        QFile f(folder + u'/' + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"), QStringLiteral("UserTemplates"), folder);
    // Execute returns the number of rows affected, so 1 confirms the insert. This category must
    // exist for the combo box lookup further down.
    QVERIFY(db.connection().Execute(QStringLiteral("INSERT INTO tbContactos_Eventos_Tipos (descrit) VALUES ('Natal')")) == 1);
    PickerDouble::calls.clear();

    frmMaillings w;
    w.show();
    QCOMPARE(states(&w), QStringLiteral("010"));
    child<QPushButton>(&w, "Command2")->click();
    QCOMPARE(states(&w), QStringLiteral("110"));
    auto* list = child<QListWidget>(&w, "File1");
    QCOMPARE(list->count(), 2);
    list->setCurrentRow(0);
    child<QAction>(&w, "abrir")->trigger();
    // Comparing the whole list also proves that opening a template showed the picker exactly once,
    // with the flag down because no view was given.
    QCOMPARE(PickerDouble::calls, QStringList{"ShowForm 0"});
    child<QPushButton>(&w, "Command1")->click(); // back to the welcome page: the picker goes
    QCOMPARE(states(&w), QStringLiteral("010"));
    QCOMPARE(PickerDouble::calls.last(), QStringLiteral("UnloadForm"));
    QVERIFY(!w.picker());
    child<QPushButton>(&w, "Command2")->click();
    list->setCurrentRow(1);
    // Next from the template page with b.doc selected reaches the recipients, the last page of
    // this path: "101" has next disabled and finish enabled.
    child<QPushButton>(&w, "Command2")->click();
    QCOMPARE(states(&w), QStringLiteral("101"));

    // The search: the statement in the tag; an empty second one empties the tag and keeps the text.
    auto* mgs = child<QLineEdit>(&w, "FXMgs");
    // Set before the trigger, because the double copies it into the window's variable during the
    // call.
    FinderDouble::statement = QStringLiteral("SELECT * FROM vwContactos_Empresariais_Completos WHERE contacto_id = 1");
    child<QAction>(&w, "Procurar")->trigger();
    QCOMPARE(mgs->property("Tag").toString(), FinderDouble::statement);
    QCOMPARE(mgs->text(), QStringLiteral("Os registos foram selecionados com sucesso!"));
    FinderDouble::statement.clear();
    child<QAction>(&w, "Procurar")->trigger();
    QCOMPARE(mgs->property("Tag").toString(), QString());
    QCOMPARE(mgs->text(), QStringLiteral("Os registos foram selecionados com sucesso!"));
    // Drops earlier messages, so the comparison below sees only what this click on finish
    // produced. The tag is empty by now, and that is what makes the window refuse.
    sp.p.clear();
    child<QPushButton>(&w, "Command9")->click();
    QCOMPARE(sp.p.messages(), QStringList{"Tem de selecionar os contactos que pretende incluir no mailing. Clique em 'Procurar'."});
    QCOMPARE(sp.p.shown.first().title, QStringLiteral("Mailings (Cartas)"));

    // A category with no view given: the window's view becomes the contacts' for good (b.doc, empty, then
    // fails the letters and the window stays).
    child<QRadioButton>(&w, "FXOptionEventos")->click();
    auto* category = child<QComboBox>(&w, "FXEvento_ID");
    category->setCurrentIndex(category->findText(QStringLiteral("Natal")));
    // findText gives -1 for a missing entry, which would leave nothing selected. Checking it here
    // keeps the result of the next click from being misread.
    QVERIFY(category->currentIndex() >= 0);
    child<QPushButton>(&w, "Command9")->click();
    QCOMPARE(w.strView, QStringLiteral("vwContactos_Empresariais_Completos"));
    QVERIFY(w.isVisible());
    child<QRadioButton>(&w, "FXOptionSelect")->click();

    // Choosing an option again forgets the statement typed; back keeps the chosen template.
    auto* sql = child<QPlainTextEdit>(&w, "FXSQL");
    child<QRadioButton>(&w, "FXOptionSQL")->click();
    QVERIFY(!sql->isReadOnly());
    QVERIFY(!child<QAction>(&w, "Procurar")->isEnabled());
    sql->setPlainText(QStringLiteral("SELECT 1"));
    // Clicking the option that is already selected still has to clear the box, so the window must
    // react to the click itself and not just to a change of selection.
    child<QRadioButton>(&w, "FXOptionSQL")->click();
    QCOMPARE(sql->toPlainText(), QString());
    child<QPushButton>(&w, "Command1")->click();
    QCOMPARE(states(&w), QStringLiteral("110"));
    QCOMPARE(w.chosenTemplate(), QStringLiteral("b.doc"));

    // "&Apagar": asked first; the last file gone disables "&Abrir" and "&Apagar".
    for (int i = 0; i < 2; ++i) {
        // Row 0 both times: once the first file is deleted, the second one moves up into its
        // place. The answer is given before the trigger because the question is asked during it.
        list->setCurrentRow(0);
        sp.p.answer(qv::Mb::Yes);
        child<QAction>(&w, "apagar")->trigger();
    }
    QCOMPARE(list->count(), 0);
    QVERIFY(!child<QAction>(&w, "abrir")->isEnabled() && !child<QAction>(&w, "apagar")->isEnabled());
    QVERIFY(child<QAction>(&w, "criar")->isEnabled());
    w.close();
    Data::SetSqlServer(nullptr);
}

// Walks the batch path, type then dates then finish page, goes back to the welcome page, and from
// there opens the list of last batches. The same window is used throughout, which is what lets it
// check what survives going back.
void TstFrmMaillings::batchPages()
{
    qv::test::TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    qv::db::Connection& c = db.connection();
    Data::SetSqlServer(&c);
    qv::test::ScopedPrompter sp;
    // Zero or more is accepted because the schema may or may not bring types of its own. Emptying
    // the table makes the count of one type below exact.
    QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbMailling_Tipos")) >= 0);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbMailling_Tipos (tipo_id, descrit, data, tabela, strwhere, working_view, p_registry) "
                                     "VALUES (1, 'Recibos', 'data_vencimento', 'vwClientes_Recibos', 'activado <> 0', 'vwClientes_Recibos', 'REC')"))
            == 1);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbMailling_Tipos (tipo_id, descrit) VALUES (2, NULL)")) == 1); // not offered
    const QDate today = QDate::currentDate();

    frmMaillings w;
    w.show();
    // isVisible is true only when the widget and all its parents are shown, so this tells the
    // current page apart only after w.show().
    const auto page = [&w](const char* name) { return child<QWidget>(&w, name)->isVisible(); };
    child<QRadioButton>(&w, "FXWelcomeBatch")->click();
    child<QPushButton>(&w, "Command2")->click();
    QVERIFY(page("Frame2n"));
    QCOMPARE(states(&w), QStringLiteral("110"));
    auto* types = child<QTreeWidget>(&w, "ListView1");
    QCOMPARE(types->topLevelItemCount(), 1);
    // The item carries the type's id behind a "#", so tipo_id 1 is kept as "#1".
    QCOMPARE(types->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("#1"));
    QCOMPARE(types->topLevelItem(0)->text(4), QStringLiteral("vwClientes_Recibos"));
    child<QPushButton>(&w, "Command2")->click();
    QVERIFY(page("Frame3n"));
    QCOMPARE(child<QRadioButton>(&w, "Option5")->text(), QStringLiteral("Selecionar todos os registos compreendidos entre: (data_vencimento)"));
    QCOMPARE(child<QDateEdit>(&w, "FXData_Fim")->date(), today);
    // Typed as a user does: a click in the box, Ctrl+A, the date, Tab.
    auto* start = child<QDateEdit>(&w, "FXData_Inicio");
    // The date box's inner line edit takes the click, near its left edge and at mid height, as a
    // user's click would land. The keys then go to the date box itself.
    QLineEdit* startText = start->findChild<QLineEdit*>();
    QTest::mouseClick(startText, Qt::LeftButton, {}, QPoint(6, startText->height() / 2));
    QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(start, QStringLiteral("02-01-2030"));
    QTest::keyClick(start, Qt::Key_Tab);
    // Day comes first: "02-01-2030" has to be read as 2 January, not 1 February.
    QCOMPARE(start->date(), QDate(2030, 1, 2));
    child<QPushButton>(&w, "Command2")->click();
    QVERIFY(page("Frame4n"));
    QCOMPARE(states(&w), QStringLiteral("101"));

    // The listing: the type's search, table and restriction (the condition bracketed); the login's answer not looked at.
    SearchServerDouble::calls.clear();
    child<QAction>(&w, "Listar")->trigger();
    // Two entries, the login and then the listing, although the double's login answered false. The
    // listing is therefore at index 1.
    QCOMPARE(SearchServerDouble::calls.size(), 2);
    // The end date is included by comparing with midnight of the following day: an end of 31
    // January would give < February 1 at 00:00:00, which keeps rows timed late on the 31st. The
    // key REC comes from p_registry.
    QCOMPARE(SearchServerDouble::calls[1],
             QStringLiteral("AppShow REC 0 vwClientes_Recibos [(activado <> 0) AND vwClientes_Recibos.data_vencimento >= '2030-01-02 00:00:00' "
                            "AND vwClientes_Recibos.data_vencimento < '%1 00:00:00'] 1 1")
                 .arg(today.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))));

    // Back: "&Finalizar" off again; the user's date and the type list survive a round trip (read once).
    child<QPushButton>(&w, "Command1")->click();
    QCOMPARE(states(&w), QStringLiteral("110"));
    // Added after the list was filled. The count below must still be 1, which shows that returning
    // to the page does not read the types again.
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbMailling_Tipos (tipo_id, descrit) VALUES (3, 'Depois')")) == 1);
    child<QPushButton>(&w, "Command1")->click();
    QVERIFY(page("Frame2n"));
    QCOMPARE(types->topLevelItemCount(), 1);
    child<QPushButton>(&w, "Command2")->click();
    QCOMPARE(child<QDateEdit>(&w, "FXData_Inicio")->date(), QDate(2030, 1, 2));
    child<QPushButton>(&w, "Command1")->click();
    child<QPushButton>(&w, "Command1")->click();
    QVERIFY(page("Frame1"));
    QCOMPARE(states(&w), QStringLiteral("010"));

    // The last batches: newest first, "&Finalizar" on; back to the welcome page.
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbMailling (tipo_id, created_date, created_by) VALUES (1, '2030-01-02 09:05:07', 'ana')")) == 1);
    // The newer batch is inserted second but expected at index 0, so insertion order cannot pass
    // for the required order. The stored '2030-01-02 09:05:07' is shown day first, as 02-01-2030
    // 09:05:07.
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbMailling (tipo_id, created_date, created_by) VALUES (1, '2030-01-03 10:00:00', 'rui')")) == 1);
    child<QRadioButton>(&w, "FXWelcomeLastBatches")->click();
    child<QPushButton>(&w, "Command2")->click();
    QVERIFY(page("Frame2a"));
    QCOMPARE(states(&w), QStringLiteral("101"));
    auto* batches = child<QTreeWidget>(&w, "ListView2");
    QCOMPARE(batches->topLevelItemCount(), 2);
    QCOMPARE(batches->topLevelItem(1)->text(0), QStringLiteral("02-01-2030 09:05:07"));
    QCOMPARE(batches->topLevelItem(0)->text(3), QStringLiteral("rui"));
    child<QPushButton>(&w, "Command1")->click();
    QVERIFY(page("Frame1"));
    QCOMPARE(states(&w), QStringLiteral("010"));
    w.close();
    Data::SetSqlServer(nullptr);
}

// Opens a template and then the search for one view, and checks what each component was given. The
// static lists are cleared first because the previous data row left its calls there.
void TstFrmMaillings::pickerFlag()
{
    QFETCH(QString, view);
    QFETCH(QString, search);
    QFETCH(bool, members);
    qv::test::TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    Data::SetSqlServer(&db.connection());
    const QString folder = m_dirs.dataRoot() + QStringLiteral("/Flag");
    QVERIFY(QDir().mkpath(folder));
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(folder + QStringLiteral("/c.doc")).open(QIODevice::WriteOnly);
    modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"), QStringLiteral("UserTemplates"), folder);
    qv::test::ScopedPrompter sp;
    PickerDouble::calls.clear();
    FinderDouble::calls.clear();
    frmMaillings w;
    // Set before the window is shown and before either component is used, since both the picker's
    // flag and the search key depend on it.
    w.strView = view;
    w.show();
    child<QPushButton>(&w, "Command2")->click();
    child<QListWidget>(&w, "File1")->setCurrentRow(0);
    child<QAction>(&w, "abrir")->trigger();
    QCOMPARE(PickerDouble::calls, QStringList{QStringLiteral("ShowForm %1").arg(members)});
    child<QPushButton>(&w, "Command2")->click();
    child<QAction>(&w, "Procurar")->trigger();
    QCOMPARE(FinderDouble::calls, QStringList{search});
    w.close();
    Data::SetSqlServer(nullptr);
}

QTEST_MAIN(TstFrmMaillings)
#include "tst_frmmaillings.moc"
