// The editors as a user meets them, once per backend on the demonstration database: opened from the real
// search window ("sa" on the contacts search), driven through their buttons and the frame's drag and drop
// functions, with the prompter scripted.
#include "editoropener.h"
#include "finderdata.h"
#include "frmdefinircampos.h"
#include "frmdefinircampossub.h"
#include "frmpesquisar.h"
#include "components.h"
#include "isearchwindow.h"
#include "logins.h"
#include "layouteditors.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "qvvariant.h"
#include "searchstate.h"
#include "testsupport.h"
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

using namespace qv::finder;
using namespace qv::finder::editors;

// Slots with a _data partner run once per data row, and each run builds its own Session. The
// expected captions, widths and counts are those of the unedited demonstration data, so a run
// relies on starting from that state and not from what another slot saved.
class TestEditorWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void definitionEditor_data() { qv::test::AddBackendRows(); }
    void definitionEditor();
    void fieldDialogChecks_data() { qv::test::AddBackendRows(); }
    void fieldDialogChecks();
    void partLoadedDefinitionIsNeverSaved_data() { qv::test::AddBackendRows(); }
    void partLoadedDefinitionIsNeverSaved();
    void searchFieldsAndColumns_data() { qv::test::AddBackendRows(); }
    void searchFieldsAndColumns();
    void failedSaveKeepsEverything_data() { qv::test::AddBackendRows(); }
    void failedSaveKeepsEverything();
    void printLayoutAndPreview_data() { qv::test::AddBackendRows(); }
    void printLayoutAndPreview();
    // Its rows cross the backends with a set of preview cases, so it builds its table itself and
    // cannot take the plain backend rows the other slots use.
    void previewCommand_data();
    void previewCommand();
    void desktopVariant_data() { qv::test::AddBackendRows(); }
    void desktopVariant();
    // Has no data table because it names the sqlite backend itself and builds its objects without
    // Session.
    void pluginOpensTheEditors();
};

namespace {
// Session stores this encoded in the registry, while the tests give it in plain text as the
// prompter's answer. Unlocking the definition editor depends on the two being the same.
const QString kPassword = QStringLiteral("Chave-Admin");

// Brings up a visible search window on the CONTACTOS01 entry with user "sa". The constructor
// cannot report failure, so it returns early and leaves w null or db not ok; SESSION() turns the
// first into a failure and the second into a skip.
struct Session {
    explicit Session(const QString& backend) : db(backend)
    {
        if (!db.ok())
            return;
        // FinderData is a single instance shared by the whole process, so connections from an
        // earlier session are closed before this database is opened.
        FinderData::instance().CloseAll();
        FinderData::instance().SqlServer().Open(db.connectionString());
        // The same name appears as user_descrit in the queries that check stored user settings;
        // with another user those rows would not be found.
        FinderLibrary::instance().CurrentUser = QStringLiteral("sa");
        const QString fnd = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Shared\\FND");
        // The value written here is also the last part of the key that receives the password
        // below, so the two strings have to change together.
        modRegistry::DefinirValorString(fnd, QStringLiteral("DataServer"), QStringLiteral("Contabilidade"));
        modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"),
                                        QStringLiteral("DefinirCamposPassword"), modEncriptSerial::EncriptSerial(kPassword));
        // The cast gives null when the factory returns another type of window, which then shows up
        // as a failed QVERIFY(s.w) in the test.
        w = dynamic_cast<frmPesquisar*>(CreateSearchWindow());
        if (!w)
            return;
        // The state and the registry entry are set before EnsureLoaded and the fill calls, so that
        // these work on CONTACTOS01. The tests address the same search in SQL as pesquisa_id 4.
        SearchState& s = w->state();
        s.OnClick_Action = true;
        w->SetPRegistryEntry(QStringLiteral("CONTACTOS01"));
        s.prpHideMenus = false;
        s.Working = true;
        w->EnsureLoaded();
        w->FillOptionCombos(false);
        w->PRegistryEntry_FillOptions(true);
        w->ShowWindow(nullptr);
    }
    // The body runs before the members are destroyed: the window is unloaded and deleted first,
    // then the shared connections are closed, and after that db, prompter and dirs go. Editors
    // that are children of the window are deleted with it.
    ~Session()
    {
        if (w)
            w->Unload();
        delete w;
        FinderData::instance().CloseAll();
    }
    qv::db::Connection& c() { return db.connection(); }
    // Turns a result into one string per row with the cells joined by '|', so a whole query fits
    // in one QCOMPARE: width 3600 and print width 2800 become "3600|2800".
    QStringList rows(const QString& sql)
    {
        QStringList out;
        auto rs = c().OpenRecordset(sql);
        // A failed query yields a single "<error: ...>" entry, so the comparison fails and prints
        // the database's own message where an empty list could pass for "no rows".
        if (!rs)
            return {"<error: " + c().LastErrorText() + ">"};
        for (; !rs->EOF_(); rs->MoveNext()) {
            QStringList cells;
            // Null is written as the word NULL, while an empty string stays empty. That is how the
            // expected "2800|" in definitionEditor tells a stored '' from a Null.
            for (int i = 0; i < rs->FieldCount(); ++i)
                cells << (qv::IsEmptyOrNull(rs->Value(i)) ? QStringLiteral("NULL") : rs->Value(i).toString());
            out << cells.join('|');
        }
        return out;
    }
    // Takes the last direct child of the type, because an editor that was just closed may still be
    // a child until its deletion has run. Gives null when there is none, so a menu command that
    // opened nothing is caught by the caller's check.
    template <class T> T* newest()
    {
        const QList<T*> all = w->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
        return all.isEmpty() ? nullptr : all.last();
    }
    // Declaration order matters: these are built from top to bottom before the constructor body
    // runs and destroyed from bottom to top after the destructor body.
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter prompter;
    qv::test::TestDatabase db;
    frmPesquisar* w = nullptr;
};

// A macro and not a function, because QFETCH and s must land in the test's own scope and because
// QSKIP and QVERIFY leave the function they stand in. The db check comes first, so an unavailable
// backend skips the row with its error text and does not fail it.
#define SESSION()                                                                                                      \
    QFETCH(QString, backend);                                                                                          \
    Session s(backend);                                                                                                \
    if (!s.db.ok())                                                                                                    \
        QSKIP(qPrintable(s.db.error()));                                                                               \
    QVERIFY(s.w);

// Keeps the order of the list, so comparing the result checks the positions of the entries as well
// as their presence.
QStringList texts(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// Makes the first entry with exactly this text current, as the frame's buttons and drag functions
// work on the current entry. QFAIL records the failure but returns from this helper alone, so the
// calling test carries on after it.
void select(QListWidget* l, const QString& text)
{
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->text() == text)
            return l->setCurrentItem(l->item(i));
    QFAIL(qPrintable("no entry " + text));
}

// Counts over everything recorded since the last clear(), adding each comparison as 0 or 1. The
// caller therefore compares with a running total and not with the prompts of the last click.
int passwordPrompts(const qv::ScriptedPrompter& p)
{
    int n = 0;
    for (const qv::PromptRecord& r : p.shown)
        n += r.kind == QLatin1String("PasswordBox");
    return n;
}

// Reads the headings from the model behind the list; without a model the loop does not run and the
// result is empty.
QStringList headers(frmPesquisar* w)
{
    QStringList out;
    QAbstractItemModel* m = w->ListView1->model();
    for (int i = 0; m && i < m->columnCount(); ++i)
        out << m->headerData(i, Qt::Horizontal).toString();
    return out;
}
} // namespace

void TestEditorWindows::initTestCase()
{
    // Answers false to any retry question, so a failed connection ends there and does not hold up
    // the run.
    FinderData::instance().SetRetryPrompt([] { return false; });
    // Gives the window a fixed screen of 28800 by 16200 twips, which is 20 by 11.25 inches at 1440
    // twips to the inch, whatever screen the tests run on.
    frmPesquisar::SetScreenTwips(28800, 16200);
    // Done once, before the first slot clicks a menu entry that is expected to create an editor.
    InstallEditorOpener();
}

// Opens the definition editor again and again on one session: a locked save, a locked save that is
// refused, a wrong password, then the right one. The steps build on each other, since the print
// width 2800 stored by the first pass is what the last pass finds written into the definition.
void TestEditorWindows::definitionEditor()
{
    SESSION();
    auto& p = s.prompter.p;
    // Locked: only the print width; "&OK" keeps it as the user's own. An empty caption (a Null saved by an
    // earlier unlocked save) cannot be mended here and does not stop it.
    QVERIFY(s.c().Execute(QStringLiteral("UPDATE tbPesquisas_Fields SET caption = '' WHERE pesquisa_id = 4 AND name = 'nome_union'")) >= 0);
    s.w->mnDefinir_Campos_Click();
    // A QPointer turns null when the editor is deleted, so the later QTRY_VERIFY(!e) waits for it
    // to have closed and gone. A plain pointer would dangle there.
    QPointer<frmDefinirCampos> e = s.newest<frmDefinirCampos>();
    QVERIFY(e && e->isVisible());
    QVERIFY(e->Locked);
    // While locked, adding a field, removing a field and adding a table are off, but opening a
    // field through Command5 stays possible, since the print width is edited there.
    QVERIFY(!e->Command1->isEnabled() && !e->Command3->isEnabled() && !e->Command8->isEnabled());
    QVERIFY(e->Command5->isEnabled());
    e->ListView1->setCurrentItem(e->fieldItem(QStringLiteral("#nome_union")));
    e->Command5_Click();
    // lastDialog() is the dialog the editor opened last; the cast yields null if that is a
    // different kind of dialog, which the next check catches.
    auto* d = qobject_cast<frmDefinirCamposSub*>(e->lastDialog());
    QVERIFY(d);
    QVERIFY(!d->Campo->isEnabled() && !d->Tipo->isEnabled() && d->Text1->isEnabled());
    QCOMPARE(d->Text1->text(), QStringLiteral("3200"));
    // A decimal comma is refused because the width is a whole number of twips. The dialog stays
    // open after the message, so the same d takes the corrected value below.
    d->Text1->setText(QStringLiteral("28,5"));
    d->Command1_Click();
    QCOMPARE(p.messages(), QStringList({"A largura de impressão tem de ser um número inteiro (em twips) ou ficar em branco."}));
    d->Text1->setText(QStringLiteral("2800"));
    d->Command1_Click();
    // Still the one message from "28,5", so 2800 was accepted without a word.
    QCOMPARE(p.messages().size(), 1);
    e->Command2_Click();
    QTRY_VERIFY(!e);
    // The user's row holds the list width 3600 beside the typed 2800, although the dialog changed
    // just the print width. The definition itself must keep its 3200, as checked next.
    QCOMPARE(s.rows("SELECT width, width_print FROM tbPesquisas_Fields_UserDefaults WHERE pesquisa_id = 4 "
                    "AND user_descrit = 'sa' AND name = 'nome_union'"),
             QStringList({"3600|2800"}));
    QCOMPARE(s.rows("SELECT width_print FROM tbPesquisas_Fields WHERE pesquisa_id = 4 AND name = 'nome_union'"),
             QStringList({"3200"}));

    // Locked, a print width cleared in its own dialog (which allows a blank): "&OK" cannot keep it, says why
    // once, and the editor stays open with what was typed; nothing is written.
    s.w->mnDefinir_Campos_Click();
    e = s.newest<frmDefinirCampos>();
    e->ListView1->setCurrentItem(e->fieldItem(QStringLiteral("#nome_union")));
    e->Command5_Click();
    auto* cleared = qobject_cast<frmDefinirCamposSub*>(e->lastDialog());
    QVERIFY(cleared);
    cleared->Text1->setText(QString());
    cleared->Command1_Click();
    // Counted before the click, so the check below sees exactly one new notice however many came
    // earlier.
    const qsizetype notices = p.notices().size();
    e->Command2_Click();
    QCOMPARE(p.notices().size(), notices + 1);
    QVERIFY2(p.notices().constLast().contains(QStringLiteral("A largura de impressão do campo 'nome_union'")),
             qPrintable(p.notices().constLast()));
    QVERIFY(e && e->isVisible());
    // These are the values from the first pass, which shows that the refused save did not touch
    // the stored row.
    QCOMPARE(s.rows("SELECT width, width_print FROM tbPesquisas_Fields_UserDefaults WHERE pesquisa_id = 4 "
                    "AND user_descrit = 'sa' AND name = 'nome_union'"),
             QStringList({"3600|2800"}));
    e->Command4_Click();
    QTRY_VERIFY(!e);

    // A wrong password: the message, still locked; a second double-click asks nothing.
    s.w->mnDefinir_Campos_Click();
    e = s.newest<frmDefinirCampos>();
    // The answer is queued first, since the prompter has to have it ready when the double-click
    // asks for the password.
    p.answer(QStringLiteral("errada"));
    e->Form_DblClick();
    // The prompt may come after the call has returned, so this waits for it. The total is 1
    // because the earlier passes asked for no password.
    QTRY_COMPARE(passwordPrompts(p), 1);
    QVERIFY(p.messages().last().startsWith(QStringLiteral("Password inválida! Alguns campos estão bloqueados")));
    QVERIFY(e->Locked && !e->Command1->isEnabled());
    e->Form_DblClick();
    // A prompt that was merely late would slip past an immediate check, so the events run for a
    // quarter of a second before the count is compared again.
    QTest::qWait(250);
    QCOMPARE(passwordPrompts(p), 1);
    // The prompter's records must not hold the typed password, not even a wrong one.
    for (const qv::PromptRecord& r : p.shown)
        QVERIFY(!r.answer.toString().contains(QStringLiteral("errada")));
    e->Command4_Click();

    // The right password: a new table, a caption changed, a field added and removed.
    s.w->mnDefinir_Campos_Click();
    e = s.newest<frmDefinirCampos>();
    // The refusal lasts for one editor: the closed one no longer asked, but this new one prompts
    // again and takes the right password.
    p.answer(kPassword);
    e->Form_DblClick();
    QTRY_VERIFY(!e->Locked);
    QVERIFY(e->Command1->isEnabled() && e->Command8->isEnabled());
    e->Command8_Click();
    auto* t = qobject_cast<frmDefinirCamposSub1*>(e->lastDialog());
    QVERIFY(t);
    t->Caption1->setText(QStringLiteral("Com contribuinte"));
    // The query returns the columns of the five fields this search has, so the new table can be
    // listed later with the same fields as the existing one.
    t->SQL->setPlainText(QStringLiteral("SELECT contacto_id, nome_union, chave, no_contribuinte, created_date FROM tbContactos "
                                        "WHERE no_contribuinte IS NOT NULL AND no_contribuinte <> ''"));
    t->Command1_Click();
    QCOMPARE(e->ListView2->topLevelItemCount(), 2);
    e->ListView1->setCurrentItem(e->fieldItem(QStringLiteral("#chave")));
    e->Command5_Click();
    d = qobject_cast<frmDefinirCamposSub*>(e->lastDialog());
    QCOMPARE(d->Caption1->text(), QStringLiteral("Chave"));
    d->Caption1->setText(QStringLiteral("Chave de pesquisa"));
    d->Command1_Click();
    e->Command1_Click();
    d = qobject_cast<frmDefinirCamposSub*>(e->lastDialog());
    // A new field starts with a print width of 1000 twips already filled in, while type, name,
    // caption and alignment are set here by hand.
    QCOMPARE(d->Text1->text(), QStringLiteral("1000"));
    d->Tipo->setCurrentText(QStringLiteral("Text"));
    d->Campo->setText(QStringLiteral("modified_by"));
    d->Caption1->setText(QStringLiteral("Alterado por"));
    d->Align->setCurrentIndex(0);
    d->Command1_Click();
    // The added field becomes the current entry, which is why Command3 below removes it without
    // any selection in between.
    QCOMPARE(e->ListView1->currentItem()->text(0), QStringLiteral("modified_by"));
    // Removing asks for confirmation, so the Yes is queued before the click.
    p.answer(int(qv::Mb::Yes));
    e->Command3_Click();
    QVERIFY(!e->fieldItem(QStringLiteral("#6")));
    e->Command2_Click();
    QTRY_VERIFY(!e);
    QCOMPARE(s.rows("SELECT id, name FROM tbPesquisas_Tables WHERE pesquisa_id = 4 ORDER BY id"),
             QStringList({"0|Contactos", "1|Com contribuinte"})); // loaded by name, added ones after
    QCOMPARE(s.rows("SELECT caption FROM tbPesquisas_Fields WHERE pesquisa_id = 4 AND name = 'chave'"),
             QStringList({"Chave de pesquisa"}));
    // Added and removed before "&OK", the field must leave no trace in the stored definition.
    QCOMPARE(s.rows("SELECT COUNT(*) FROM tbPesquisas_Fields WHERE pesquisa_id = 4 AND name = 'modified_by'"),
             QStringList({"0"}));
    // The saving user's own print width went into the definition; Null texts came back as ''.
    QCOMPARE(s.rows("SELECT width_print, format FROM tbPesquisas_Fields WHERE pesquisa_id = 4 AND name = 'nome_union'"),
             QStringList({"2800|"}));

    // The search window reads the new definition: the new table lists only its rows.
    s.w->PRegistryEntry_FillOptions(false);
    QVERIFY(s.w->Combo5->findText(QStringLiteral("Com contribuinte")) >= 0);
    s.w->SetTableText(QStringLiteral("Com contribuinte"));
    s.w->Listar(false, QString());
    // The expected number is counted from the data with the same condition as the new table's
    // query, so the test does not depend on how many contacts the demonstration database holds.
    const int withNif = s.c().Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE no_contribuinte IS NOT NULL "
                                                    "AND no_contribuinte <> ''")).toInt();
    QCOMPARE(s.w->ListRowCount(), withNif);
    QVERIFY(headers(s.w).contains(QStringLiteral("Chave de pesquisa")));
    // The changed caption has to reach two places in the search window: the headings of the list
    // and the first column of the criteria tree.
    bool criterion = false;
    for (int i = 0; i < s.w->Parametros->topLevelItemCount(); ++i)
        criterion |= s.w->Parametros->topLevelItem(i)->text(0) == QLatin1String("Chave de pesquisa");
    QVERIFY(criterion);
    // The report is tried only when the new table lists something; with no matching contacts the
    // listing checks above are all there is.
    if (withNif > 0)
        QVERIFY(s.w->BuildListReport(QStringLiteral("mnVisualizar_Click"), s.w->strWhere(), s.w->print_caption()));
}

// Feeds the new-field dialog one bad input after another, then checks the keys of added tables and
// that cancelling stores nothing.
void TestEditorWindows::fieldDialogChecks()
{
    SESSION();
    auto& p = s.prompter.p;
    s.w->mnDefinir_Campos_Click();
    QPointer<frmDefinirCampos> e = s.newest<frmDefinirCampos>();
    // Setting Locked and calling FrmLock to apply it to the controls unlocks the editor without
    // the password, which definitionEditor covers.
    e->Locked = false;
    e->FrmLock();
    // The dialog reports the first problem it meets, so each row fills in what the row before
    // lacked and reaches the next check. Index -1 means no choice in a combo box, a single blank
    // passes as a caption, and NOME_UNION clashes with nome_union because case does not count.
    const struct {
        int type;
        const char* name;
        const char* caption;
        int align;
        const char* width;
        const char* print;
        const char* message;
    } cases[] = {
        {-1, "", "", -1, "", "1000", "Tem de indicar o tipo de campo."},
        {0, "", "", -1, "", "1000", "Tem de indicar o nome do campo SQL."},
        {0, "novo", "", -1, "", "1000", "Tem de indicar a descrição do campo."},
        {0, "novo", " ", -1, "", "1000", "Tem de indicar o alinhamento do campo."},
        {0, "novo", " ", 1, "12a", "1000", "A largura da lista tem de ser um número inteiro (em twips) ou ficar em branco."},
        {0, "novo", " ", 1, "", "1,5", "A largura de impressão tem de ser um número inteiro (em twips) ou ficar em branco."},
        {0, "NOME_UNION", " ", 1, "", "1000", "Já existe um campo com o nome SQL 'NOME_UNION'."},
    };
    const int before = e->ListView1->topLevelItemCount();
    for (const auto& c : cases) {
        e->Command1_Click();
        // Held in a QPointer so that a dialog which closed and was deleted despite the bad input
        // shows up as null in the check below.
        QPointer<frmDefinirCamposSub> d = qobject_cast<frmDefinirCamposSub*>(e->lastDialog());
        d->Tipo->setCurrentIndex(c.type);
        d->Campo->setText(QString::fromUtf8(c.name));
        d->Caption1->setText(QString::fromUtf8(c.caption));
        d->Align->setCurrentIndex(c.align);
        d->Width1->setText(QString::fromUtf8(c.width));
        d->Text1->setText(QString::fromUtf8(c.print));
        // Cleared right before the click, so the comparison sees this case's message and nothing
        // from the case before.
        p.clear();
        d->Command1_Click();
        QCOMPARE(p.messages(), QStringList({QString::fromUtf8(c.message)}));
        QVERIFY(d && d->isVisible()); // stays open with its input
        QCOMPARE(d->Campo->text(), QString::fromUtf8(c.name));
        // Cancels the dialog, so no field is added and the next round starts with a fresh one; the
        // count after the loop confirms it.
        d->Command2_Click();
    }
    QCOMPARE(e->ListView1->topLevelItemCount(), before);
    // Two tables added after a removal still get keys of their own.
    for (const char* name : {"A", "B"}) {
        e->Command8_Click();
        auto* t = qobject_cast<frmDefinirCamposSub1*>(e->lastDialog());
        t->Caption1->setText(QString::fromLatin1(name));
        t->SQL->setPlainText(QStringLiteral("SELECT 1"));
        t->Command1_Click();
    }
    // Removes the first table and then adds a third new one. A key made from the count would
    // repeat here: one stored table plus A and B makes three, one removed leaves two, and C would
    // be numbered third again, like B.
    e->ListView2->setCurrentItem(e->ListView2->topLevelItem(0));
    p.answer(int(qv::Mb::Yes));
    e->Command7_Click();
    e->Command8_Click();
    auto* t = qobject_cast<frmDefinirCamposSub1*>(e->lastDialog());
    t->Caption1->setText(QStringLiteral("C"));
    t->SQL->setPlainText(QStringLiteral("SELECT 1"));
    t->Command1_Click();
    QStringList keys;
    for (const TableEntry& te : e->tables())
        keys << te.key;
    // A set drops duplicates, so the sizes agree only if all keys differ.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    // "&Cancelar" writes nothing.
    const QStringList tables = s.rows("SELECT id, name FROM tbPesquisas_Tables WHERE pesquisa_id = 4 ORDER BY id");
    // The editor still holds A, B, C and the removal unsaved at this point, so the unchanged rows
    // afterwards show that closing discards them.
    e->Command4_Click();
    QCOMPARE(s.rows("SELECT id, name FROM tbPesquisas_Tables WHERE pesquisa_id = 4 ORDER BY id"), tables);
}

// A definition that could not be read completely must not be written back, since saving would
// replace the stored rows with the part that was loaded.
void TestEditorWindows::partLoadedDefinitionIsNeverSaved()
{
    SESSION();
    auto& p = s.prompter.p;
    // "&OK" without a change closes at once, writing nothing.
    s.w->mnDefinir_Campos_Click();
    QPointer<frmDefinirCampos> e = s.newest<frmDefinirCampos>();
    QVERIFY(!e->loadFailed());
    e->Command2_Click();
    QTRY_VERIFY(!e);

    // Two fields of one name (as the database compares names): the load stops, the editor stays locked
    // and an unlocked save is refused with a message.
    QVERIFY(s.c().Execute(QStringLiteral("INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption, type, width, width_print) "
                                         "VALUES (4, 9, 'NOME_UNION', 'Outro nome', 'Text', 100, 100)")) >= 0);
    // Taken with the duplicate already in place, so the later comparison also proves that row 9 is
    // neither dropped nor merged.
    const QStringList fields = s.rows(QStringLiteral("SELECT id, name, caption FROM tbPesquisas_Fields WHERE pesquisa_id = 4 ORDER BY id"));
    s.w->mnDefinir_Campos_Click();
    e = s.newest<frmDefinirCampos>();
    QVERIFY(e->loadFailed());
    QVERIFY(e->Locked && !e->Command1->isEnabled());
    // The password unlocks the editor even after a failed load. The refusal below therefore comes
    // from the save itself and not from the lock.
    p.answer(kPassword);
    e->Form_DblClick();
    QTRY_VERIFY(!e->Locked);
    e->Command8_Click();
    // Closed without its "&OK", so the dialog adds no table to the editor.
    qobject_cast<QWidget*>(e->lastDialog())->close();
    p.clear();
    e->Command2_Click();
    QCOMPARE(p.messages().size(), 1);
    QVERIFY(p.messages().first().contains(QStringLiteral("não podem ser gravados")));
    QVERIFY(e && e->isVisible());
    QCOMPARE(s.rows(QStringLiteral("SELECT id, name, caption FROM tbPesquisas_Fields WHERE pesquisa_id = 4 ORDER BY id")), fields);
    e->Command4_Click();
}

// Takes the search-field editor and then the column editor through choosing, dragging, saving and
// resetting. In both, List2 holds the chosen fields and List1 those left over; the column editor
// adds List3 for the sort keys.
void TestEditorWindows::searchFieldsAndColumns()
{
    SESSION();
    // Search fields: the defaults, one given back, "&OK" stores the rest and the window reloads.
    s.w->mnParametros_Click();
    QPointer<frmEditarParametros> ep = s.newest<frmEditarParametros>();
    QVERIFY(ep);
    // With no stored choice of the user's own, all five fields count as chosen and none is left
    // over.
    QCOMPARE(ep->List2()->count(), 5);
    QCOMPARE(ep->List1()->count(), 0);
    ep->frame()->Command1_Click(); // nothing selected: nothing happens
    QVERIFY(!ep->changed());
    select(ep->List2(), QStringLiteral("Criado em"));
    ep->frame()->List2_DblClick();
    QCOMPARE(texts(ep->List1()), QStringList({"Criado em"}));
    ep->Command3_Click();
    QTRY_VERIFY(!ep);
    // Captions are shown, but field names are stored, numbered from 0 without a gap in the order
    // of the list.
    QCOMPARE(s.rows("SELECT id, descrit FROM tbPesquisas_Parametros_UserDefaults WHERE pesquisa_id = 4 AND user_descrit = 'sa' ORDER BY id"),
             QStringList({"0|nome_union", "1|chave", "2|no_contribuinte", "3|contacto_id"}));
    QCOMPARE(s.w->Parametros->topLevelItemCount(), 4);

    // Columns and sort keys.
    s.w->mnCampos_Listagem_Click();
    QPointer<frmEditarLista> el = s.newest<frmEditarLista>();
    QVERIFY(el);
    LayoutFrame* f = el->frame();
    QCOMPARE(texts(el->List2()), QStringList({"Nome", "Chave", "Contribuinte"}));
    QCOMPARE(texts(el->List3()), QStringList({"Nome"}));
    // contacto_id comes before created_date, hence "Nº" before "Criado em"; sorted by caption the
    // two would stand the other way round.
    QCOMPARE(texts(el->List1()), QStringList({"Nº", "Criado em"})); // by field name
    // A field dragged out of List1 is refused by the order list; dropped back on List1 nothing changes.
    select(el->List1(), QStringLiteral("Criado em"));
    // A drag is played by calling the handlers in turn: the start handler notes the source list in
    // DragSource, the accept function judges the target, and the drop handler ends it by emptying
    // DragSource.
    f->List1_OLEStartDrag();
    QVERIFY(!f->List3_AcceptsDrop());
    f->List1_OLEDragDrop();
    QVERIFY(f->DragSource.isEmpty());
    QVERIFY(!el->changed());
    // Dropped on List2 it becomes a column.
    f->List1_OLEStartDrag();
    // The earlier drop ended the first drag, so a new one was started; "Criado em" is still the
    // current entry of List1.
    f->List2_OLEDragDrop();
    QCOMPARE(texts(el->List2()), QStringList({"Nome", "Chave", "Contribuinte", "Criado em"}));
    // A chosen column to the order list once; its caption already there refuses the drop.
    select(el->List2(), QStringLiteral("Chave"));
    f->List2_OLEStartDrag();
    QVERIFY(f->List3_AcceptsDrop());
    f->List3_OLEDragDrop();
    // The column can be dragged a second time because the drop on the order list copied it and
    // left it in List2.
    f->List2_OLEStartDrag();
    QVERIFY(!f->List3_AcceptsDrop());
    QCOMPARE(texts(el->List3()), QStringList({"Nome", "Chave"}));
    // Giving back a column that is a sort key takes the sort key away too.
    select(el->List2(), QStringLiteral("Nome"));
    // "Nome" goes back to List1 and disappears from the sort keys, so no key refers to a column
    // that is not listed.
    f->Command2_Click();
    QCOMPARE(texts(el->List3()), QStringList({"Chave"}));
    el->Command3_Click();
    QTRY_VERIFY(!el);
    QCOMPARE(s.rows("SELECT id, descrit FROM tbPesquisas_List_UserDefaults WHERE pesquisa_id = 4 AND user_descrit = 'sa' ORDER BY id"),
             QStringList({"0|chave", "1|no_contribuinte", "2|created_date"}));
    QCOMPARE(s.rows("SELECT id, descrit FROM tbPesquisas_List_Order_UserDefaults WHERE pesquisa_id = 4 AND user_descrit = 'sa' ORDER BY id"),
             QStringList({"0|chave"}));
    s.w->Listar(false, QString());
    // Other columns may come before the chosen ones in the model, so just the last three headings
    // are compared.
    QCOMPARE(headers(s.w).mid(headers(s.w).size() - 3), QStringList({"Chave", "Contribuinte", "Criado em"}));
    // ... and the rows come sorted by the new key.
    const int chave = headers(s.w).indexOf(QStringLiteral("Chave"));
    QStringList listed;
    // The expected order comes from the database's own ORDER BY, so its rules for collation and
    // for Nulls apply to both sides. rows() writes a Null as "NULL", which is turned into the
    // empty text the list shows, and both sides are trimmed.
    for (int r = 0; r < s.w->ListView1->model()->rowCount(); ++r)
        listed << s.w->ListView1->model()->index(r, chave).data().toString().trimmed();
    QStringList sorted;
    for (const QString& v : s.rows(QStringLiteral("SELECT chave FROM tbContactos ORDER BY chave")))
        sorted << (v == QLatin1String("NULL") ? QString() : v.trimmed());
    QCOMPARE(listed, sorted);

    // "&OK" without a change writes nothing; "Repor predefinições iniciais" brings the defaults back.
    s.w->mnCampos_Listagem_Click();
    el = s.newest<frmEditarLista>();
    el->Command3_Click();
    QTRY_VERIFY(!el);
    // Resetting deletes the user's rows instead of storing a copy of the defaults, so the editor
    // falls back to the definition when it opens next.
    s.w->mnRepor_Click();
    QCOMPARE(s.rows("SELECT COUNT(*) FROM tbPesquisas_List_UserDefaults WHERE user_descrit = 'sa'"), QStringList({"0"}));
    s.w->mnCampos_Listagem_Click();
    el = s.newest<frmEditarLista>();
    QCOMPARE(texts(el->List2()), QStringList({"Nome", "Chave", "Contribuinte"}));
    el->Command4_Click();
}

// Makes a save break in the middle, once in the column editor and once in the definition editor.
// What was stored must come back, what was typed must stay in the open editor, and no transaction
// may be left behind.
void TestEditorWindows::failedSaveKeepsEverything()
{
    SESSION();
    auto& c = s.c();
    // The two backends need different trigger syntax: PostgreSQL calls a function that raises the
    // exception, SQLite raises it inside the trigger body.
    const bool pg = s.db.backend() == QLatin1String("postgres");
    // Inserts into these tables fail: each save has already deleted and written rows of another table.
    if (pg)
        QVERIFY(c.Execute(QStringLiteral("CREATE FUNCTION recusa() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'recusado'; "
                                         "END $$ LANGUAGE plpgsql")) >= 0);
    // The first table is hit by the column editor's save, the second by the definition save. Both
    // triggers exist from the start, as each blocks a table that the other save does not need to
    // get through.
    for (const char* table : {"tbPesquisas_List_Order_UserDefaults", "tbPesquisas_Fields"}) {
        const QString trigger =
            pg ? QStringLiteral("CREATE TRIGGER tr%1 BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION recusa()")
               : QStringLiteral("CREATE TRIGGER tr%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'recusado'); END");
        // arg() replaces both places of %1, so the trigger's name contains the table's name and
        // the two triggers do not collide.
        QVERIFY2(c.Execute(trigger.arg(QLatin1String(table))) >= 0, qPrintable(c.LastErrorText()));
    }
    // Gives the user one stored column. Without it there would be no old row for the save to
    // delete, and nothing to show that a deleted row returns.
    QVERIFY(c.Execute("INSERT INTO tbPesquisas_List_UserDefaults (pesquisa_id, id, descrit, user_descrit) VALUES (4, 0, 'chave', 'sa')") >= 0);
    s.w->mnCampos_Listagem_Click();
    QPointer<frmEditarLista> el = s.newest<frmEditarLista>();
    select(el->List1(), QStringLiteral("Nome"));
    el->frame()->Command1_Click();
    el->Command3_Click();
    QVERIFY(el && el->isVisible());
    // Still marked as changed, so "&OK" can be tried again and would not close as if there were
    // nothing to save.
    QVERIFY(el->changed());
    QCOMPARE(texts(el->List2()), QStringList({"Chave", "Nome"}));
    // The stored list is back to "chave" alone, while the editor above still shows "Chave" and
    // "Nome".
    QCOMPARE(s.rows("SELECT id, descrit FROM tbPesquisas_List_UserDefaults WHERE user_descrit = 'sa' ORDER BY id"),
             QStringList({"0|chave"}));
    QVERIFY(!c.InTransaction());
    el->Command4_Click();

    // The unlocked definition save: the tables it rewrote first come back as they were.
    const QStringList tables = s.rows("SELECT id, name, sql_descrit FROM tbPesquisas_Tables WHERE pesquisa_id = 4 ORDER BY id");
    s.w->mnDefinir_Campos_Click();
    QPointer<frmDefinirCampos> d = s.newest<frmDefinirCampos>();
    s.prompter.p.answer(kPassword);
    d->Form_DblClick();
    QTRY_VERIFY(!d->Locked);
    // Removes the only table, so a save that was not undone would leave the search without any;
    // the editor keeps showing none while the database still has it.
    d->ListView2->setCurrentItem(d->ListView2->topLevelItem(0));
    s.prompter.p.answer(int(qv::Mb::Yes));
    d->Command7_Click();
    d->Command2_Click();
    QVERIFY(d && d->isVisible() && d->changed());
    QCOMPARE(d->ListView2->topLevelItemCount(), 0);
    QCOMPARE(s.rows("SELECT id, name, sql_descrit FROM tbPesquisas_Tables WHERE pesquisa_id = 4 ORDER BY id"), tables);
    QVERIFY(!c.InTransaction());
    d->Command4_Click();
}

// Follows the space on the page: what the chosen fields use, what is left, and when a field no
// longer fits. Then it checks that the same widths set the columns of the preview.
void TestEditorWindows::printLayoutAndPreview()
{
    SESSION();
    auto& c = s.c();
    auto& p = s.prompter.p;
    // Defaults 3200 + 1600 + 1100; "Criado em" is the user's 4601 twips: one more than the page has left.
    QVERIFY(c.Execute("INSERT INTO tbPesquisas_Fields_UserDefaults (pesquisa_id, user_descrit, name, width, width_print) "
                      "VALUES (4, 'sa', 'created_date', NULL, 4601)") >= 0);
    s.w->mnEditarImpressao_Click();
    QPointer<frmImprimir_UserDef> e = s.newest<frmImprimir_UserDef>();
    QVERIFY(e);
    QCOMPARE(e->Capt, QStringLiteral("Listagem de Contactos"));
    // Used and free space add up to 10500 twips. With 3200 + 1600 + 1100 = 5900 used, 4600 are
    // left, so a field of 4601 is refused and one of 4600 brings the free space to exactly 0.
    QCOMPARE(e->esp_util->text(), QStringLiteral("5900"));
    // Not a check: with QV_EDITORS_SHOT set, saves the print layout editor as a user sees it.
    if (!qEnvironmentVariableIsEmpty("QV_EDITORS_SHOT") && s.db.backend() == QLatin1String("sqlite"))
        e->grab().save(qEnvironmentVariable("QV_EDITORS_SHOT"));
    QCOMPARE(e->esp_disp->text(), QStringLiteral("4600"));
    select(e->List1(), QStringLiteral("Criado em"));
    QCOMPARE(e->statusField(), QStringLiteral("Campo:  created_date"));
    QCOMPARE(e->statusWidth(), QStringLiteral("Dimensão: (4601)"));
    p.clear();
    e->frame()->Command1_Click();
    QCOMPARE(p.messages(), QStringList({"Não é possível selecionar este campo porque esgotou o espaço disponível para a página. "}));
    QCOMPARE(e->esp_disp->text(), QStringLiteral("4600"));
    // The refused field stays in List1 with the other one left over.
    QCOMPARE(e->List1()->count(), 2);
    // A click shows its entry again, also the one its list has selected already.
    select(e->List2(), QStringLiteral("Nome"));
    QCOMPARE(e->statusField(), QStringLiteral("Campo:  nome_union"));
    QListWidgetItem* created = e->List1()->currentItem();
    // "Criado em" is still the current entry of List1, so the click changes no selection. The
    // status line must follow the click itself, which is why a real mouse event is sent to the
    // middle of the entry.
    QTest::mouseClick(e->List1()->viewport(), Qt::LeftButton, {}, e->List1()->visualItemRect(created).center());
    QCOMPARE(e->statusField(), QStringLiteral("Campo:  created_date"));
    e->Command5_Click();

    // At 4600 it fits exactly.
    QVERIFY(c.Execute("UPDATE tbPesquisas_Fields_UserDefaults SET width_print = 4600 WHERE user_descrit = 'sa'") >= 0);
    s.w->mnEditarImpressao_Click();
    e = s.newest<frmImprimir_UserDef>();
    select(e->List1(), QStringLiteral("Criado em"));
    e->frame()->Command1_Click();
    QCOMPARE(e->statusField(), QStringLiteral("Campo:  created_date")); // the moved field, not its neighbour in List1
    QCOMPARE(e->esp_disp->text(), QStringLiteral("0"));
    QCOMPARE(e->esp_util->text(), QStringLiteral("10500"));
    QCOMPARE(e->ProgressBar2->value(), 10500);
    e->Command3_Click(); // "&Sair" stores
    QTRY_VERIFY(!e);
    QCOMPARE(s.rows("SELECT id, descrit FROM tbPesquisas_Print_UserDefaults WHERE user_descrit = 'sa' ORDER BY id"),
             QStringList({"0|nome_union", "1|chave", "2|no_contribuinte", "3|created_date"}));

    // The preview with the user's widths: 1500, 2000, 1000 at 0, 1500, 3500.
    c.Execute(QStringLiteral("DELETE FROM tbPesquisas_Fields_UserDefaults"));
    // Three print widths unlike the defaults, so the preview cannot show the right positions by
    // using the definition's widths.
    for (const auto& [name, width] : {std::pair{"nome_union", 1500}, {"chave", 2000}, {"no_contribuinte", 1000}})
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbPesquisas_Fields_UserDefaults (pesquisa_id, user_descrit, name, width_print) "
                                         "VALUES (4, 'sa', ?, ?)"),
                          {QString::fromLatin1(name), width}) >= 0);
    // The list is filled again so that there are rows to print.
    s.w->Listar(false, QString());
    QVERIFY(s.w->ListRowCount() > 0);
    s.w->mnEditarImpressao_Click();
    e = s.newest<frmImprimir_UserDef>();
    // "Criado em" was stored as the fourth field by the save above, so it is taken out to leave
    // the three whose widths were just set.
    select(e->List2(), QStringLiteral("Criado em"));
    e->frame()->Command2_Click();
    e->Command4_Click(); // "&Ver Impressão"
    QVERIFY(e && e->isVisible());
    const ListReport& r = s.w->lastReport();
    QCOMPARE(r.columns.size(), 3);
    // Each column starts where the one before ends: 0, then 0 + 1500 = 1500, then 1500 + 2000 =
    // 3500.
    QCOMPARE((QList<int>{r.columns[0].left, r.columns[1].left, r.columns[2].left}), (QList<int>{0, 1500, 3500}));
    QCOMPARE((QList<int>{r.columns[0].width, r.columns[1].width, r.columns[2].width}), (QList<int>{1500, 2000, 1000}));
    QCOMPARE(r.title, QStringLiteral("Listagem de Contactos"));
    // The part in between varies with the time of the run, so only the beginning and the user at
    // the end are compared.
    QVERIFY(r.printedOn.startsWith(QStringLiteral("Impresso a ")) && r.printedOn.endsWith(QStringLiteral(" por sa")));
    // Three rows where four were stored before: the preview button saves the layout too, before
    // the editor is closed.
    QCOMPARE(s.rows("SELECT COUNT(*) FROM tbPesquisas_Print_UserDefaults WHERE user_descrit = 'sa'"), QStringList({"3"}));
    // The preview is a top-level window of its own, so it is found by its object name and closed
    // here; closing the editor is a separate step.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("Listagem"))
            top->close();
    e->Command5_Click();
    s.w->mnRepor_Click();
    QCOMPARE(s.rows("SELECT COUNT(*) FROM tbPesquisas_Print_UserDefaults WHERE user_descrit = 'sa'"), QStringList({"0"}));
}

// Each case pairs the restrictions and sort keys given to the preview with a query that reads the
// same rows directly, so the expected values come from the data.
void TestEditorWindows::previewCommand_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("restriction");
    QTest::addColumn<QString>("forced");
    QTest::addColumn<QString>("userOrder"); ///< "" the default keys (nome_union), "-" none at all
    QTest::addColumn<QString>("expected");  ///< the same rows read directly
    // A restriction of blanks counts as none: the "forced" case expects the forced condition
    // alone. With both given they are joined by AND, so "contacto_id > 1" and "contacto_id <= 3"
    // leave the contacts 2 and 3.
    const struct {
        const char* name;
        const char* restriction;
        const char* forced;
        const char* order;
        const char* expected;
    } cases[] = {
        {"nothing", "", "", "", "SELECT chave FROM tbContactos ORDER BY nome_union, contacto_id"},
        {"restriction", "contacto_id > 2", "", "", "SELECT chave FROM tbContactos WHERE contacto_id > 2 ORDER BY nome_union, contacto_id"},
        {"forced", "  ", "contacto_id <= 3", "", "SELECT chave FROM tbContactos WHERE contacto_id <= 3 ORDER BY nome_union, contacto_id"},
        {"both", "contacto_id > 1", "contacto_id <= 3", "",
         "SELECT chave FROM tbContactos WHERE contacto_id > 1 AND contacto_id <= 3 ORDER BY nome_union, contacto_id"},
        {"user's keys", "", "", "chave", "SELECT chave FROM tbContactos ORDER BY chave, contacto_id"},
    };
    // Two backends times five cases make ten rows, named like "sqlite both". The rows of a backend
    // that cannot be opened are skipped by SESSION().
    for (const char* backend : {"sqlite", "postgres"})
        for (const auto& c : cases)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(backend), QLatin1String(c.name))))
                << QString::fromLatin1(backend) << QString::fromUtf8(c.restriction) << QString::fromUtf8(c.forced)
                << QString::fromUtf8(c.order) << QString::fromUtf8(c.expected);
}

void TestEditorWindows::previewCommand()
{
    SESSION();
    QFETCH(QString, restriction);
    QFETCH(QString, forced);
    QFETCH(QString, userOrder);
    QFETCH(QString, expected);
    // One sort key per row; contacts of equal names come in id order on both sides.
    QVERIFY(s.c().Execute(QStringLiteral("UPDATE tbContactos SET nome_union = nome_union || contacto_id, chave = chave || contacto_id")) >= 0);
    // Listed before the forced condition is set, so the preview has to apply both conditions
    // itself; reusing the rows already listed would give too many.
    s.w->Listar(false, QString());
    // The two conditions come in by different ways: the forced one through the state of the search
    // window, the other through the editor's strWhere.
    s.w->state().PForcedWhere = forced;
    s.w->mnEditarImpressao_Click();
    QPointer<frmImprimir_UserDef> e = s.newest<frmImprimir_UserDef>();
    e->strWhere = restriction;
    // An empty userOrder leaves the default key in place. Otherwise the list is emptied first,
    // because the dropped "Chave" would come after the keys already there and would not decide the
    // order.
    if (!userOrder.isEmpty()) {
        // Ends only because each double-click removes the current key; the first row is made
        // current again in every round.
        while (e->List3()->count() > 0) {
            e->List3()->setCurrentRow(0);
            e->frame()->List3_DblClick();
        }
        select(e->List2(), QStringLiteral("Chave"));
        e->frame()->List2_OLEStartDrag();
        e->frame()->List3_OLEDragDrop();
    }
    e->Command4_Click();
    const ListReport& r = s.w->lastReport();
    QVERIFY(r.rows);
    QStringList got;
    // The preview may have left the record position anywhere, so reading starts from the first
    // row.
    for (r.rows->MoveFirst(); !r.rows->EOF_(); r.rows->MoveNext())
        got << r.rows->Value(QStringLiteral("chave")).toString();
    QStringList want = s.rows(expected);
    QCOMPARE(got, want);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("Listagem"))
            top->close();
    e->Command5_Click();
}

// Opens the column editor by its other constructor, for a list of the main menu and without a
// search window. Its choices are kept in the tbMenu_Main_Items tables, by list_id instead of
// pesquisa_id.
void TestEditorWindows::desktopVariant()
{
    SESSION();
    auto& c = s.c();
    // The id is looked up by the list's name. If there is no such list the value converts to 0,
    // which the next check catches.
    const int listId = c.Scalar(QStringLiteral("SELECT list_id FROM tbMenu_Main_Items WHERE descrit = 'Todos os contactos'")).toInt();
    QVERIFY(listId > 0);
    QWidget owner;
    QPointer<frmEditarLista> e = new frmEditarLista(&owner, c, QStringLiteral("sa"), listId, QStringLiteral("Todos os contactos"), &owner);
    QCOMPARE(e->FXList->text(), QStringLiteral("Todos os contactos"));
    QCOMPARE(texts(e->List2()).mid(0, 2), QStringList({"Nº", "Nome"}));
    // The Delete key on an empty order list does nothing.
    while (e->List3()->count() > 0) {
        e->List3()->setCurrentRow(0);
        e->frame()->List3_KeyUp(Qt::Key_Delete);
    }
    // Emptying the list above has set the flag, so it is reset by hand; otherwise it could not
    // show whether the extra Delete key counted as a change.
    e->frame()->Changed = false;
    e->frame()->List3_KeyUp(Qt::Key_Delete);
    QVERIFY(!e->changed());
    select(e->List2(), QStringLiteral("Nº"));
    e->frame()->Command2_Click();
    e->Command3_Click();
    QTRY_VERIFY(!e);
    const QStringList mine = s.rows(QStringLiteral("SELECT descrit FROM tbMenu_Main_Items_Fields_UserDefaults WHERE list_id = %1 "
                                                   "AND user_descrit = 'sa' ORDER BY id").arg(listId));
    QVERIFY(!mine.isEmpty());
    // The field's name is checked, not its caption: "Nº" is contacto_id, the column given back
    // before saving.
    QVERIFY(!mine.contains(QStringLiteral("contacto_id")));
    QCOMPARE(s.rows(QStringLiteral("SELECT COUNT(*) FROM tbMenu_Main_Items_Fields_Order_UserDefaults WHERE list_id = %1").arg(listId)),
             QStringList({"0"}));
}

// Goes through the component by name, with no use of the C++ window classes: create, log in, open
// the search, open the editor, shut down.
void TestEditorWindows::pluginOpensTheEditors()
{
    // The library deliverable as the desktop reaches it: its search window opens the editors by itself.
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter prompter;
    qv::test::TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(qv::db::Logins::Create(db.connection(), QStringLiteral("sa"), QStringLiteral("segredo")));
    const QString k = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade");
    // No connection is handed to the component. The registry gives it the user, the encoded
    // password, the catalog and the data source, here "sqlite:" followed by the path of the test
    // database's file.
    modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Shared\\FND"),
                                    QStringLiteral("DataServer"), QStringLiteral("Contabilidade"));
    modRegistry::DefinirValorString(k, QStringLiteral("dtSecurityInfo"), QStringLiteral("True"));
    modRegistry::DefinirValorString(k, QStringLiteral("dtUser"), QStringLiteral("sa"));
    modRegistry::DefinirValorString(k, QStringLiteral("dtPassword"), modEncriptSerial::EncriptSerial(QStringLiteral("segredo")));
    modRegistry::DefinirValorString(k, QStringLiteral("dtInitialCatalog"), QStringLiteral("QVTEST"));
    modRegistry::DefinirValorString(k, QStringLiteral("dtDataSource"), QStringLiteral("sqlite:") + db.values().sqliteFile());
    qv::ComponentError err;
    std::unique_ptr<QObject> g(qv::Components::CreateObject(QStringLiteral("QvFinder.General"), &err));
    QVERIFY2(g, qPrintable(err.description));
    QVariantList login{QStringLiteral("sa"), modEncriptSerial::EncriptSerial(QStringLiteral("segredo"))};
    // Login and OpenSearch are taken to have succeeded when their result converts to false, hence
    // the negated checks.
    QVERIFY(!qv::CallByName(g.get(), QStringLiteral("Login"), login));
    QVariantList open{QStringLiteral("CONTACTOS01"), true, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    QVERIFY(!qv::CallByName(g.get(), QStringLiteral("OpenSearch"), open));
    QWidget* window = nullptr;
    // The window is not returned by the call, so it is looked for by object name among all
    // widgets; isVisible() passes over hidden ones.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("frmPesquisar") && w->isVisible())
            window = w;
    QVERIFY(window);
    QVariantList none;
    QVERIFY(!qv::CallByName(window, QStringLiteral("mnDefinir_Campos_Click"), none));
    QWidget* editor = window->findChild<QWidget*>(QStringLiteral("frmDefinirCampos"));
    QVERIFY(editor && editor->isVisible());
    // A message would mean that something on the way had complained, even though the editor did
    // open.
    QVERIFY(prompter.p.messages().isEmpty());
    editor->close();
    QVariantList shut;
    // Called while g still owns the component, which is deleted at the end of the function. The
    // result is not looked at.
    qv::CallByName(g.get(), QStringLiteral("ShutDown"), shut);
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestEditorWindows)
#include "tst_editorwindows.moc"
