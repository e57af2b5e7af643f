// The console's tools on a fresh demonstration database, as a new administrator meets them, on each backend:
// every entry of "&Ferramentas" opens its tool with something in each list it offers to choose from; the
// health-plan tools, not part of this installation, say so once per click; the demonstration's payroll-deduction
// file has lines; "Definições da Empresa" opens the company's contact in the contact record, where it changes.
#include "roadfixture.h"
#include "capturereporter.h"
#include "outside.h"
#include "testsupport.h"
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

namespace {

/** The leaf entries of a menu, top to bottom, as the user sees them. */
QList<QAction*> leaves(QMenu* menu)
{
    // Submenus are flattened in place: the entries of a submenu take the position of the action
    // that opens it, and that action itself is left out. Hidden entries and separators are dropped
    // at each level.
    QList<QAction*> out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (a->menu())
            out += leaves(a->menu());
        else
            out << a;
    }
    return out;
}

/** How many things a list or a combo of w offers ("-1" when w has no such control). */
int offered(QWidget* w, const char* name)
{
    // A null window and a missing control both end in -1, so a caller can tell "not there" from 0,
    // "there but empty".
    QWidget* c = w ? w->findChild<QWidget*>(QLatin1String(name)) : nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(c))
        return combo->count();
    if (auto* list = qobject_cast<QListWidget*>(c))
        return list->count();
    // Other views, such as a QTreeWidget, are counted through their model. rowCount() without a
    // parent counts top-level rows only, so a tree with 2 roots and 10 children counts 2.
    if (auto* view = qobject_cast<QAbstractItemView*>(c))
        return view->model() ? view->model()->rowCount() : 0;
    return -1;
}

/** The visible window of that name, waited for; nullptr when none shows. */
QWidget* window(const char* name)
{
    // The lambda stores each lookup in w while it polls, for up to 5000 ms. The result of the wait
    // is dropped because w itself tells whether the window came.
    QWidget* w = nullptr;
    (void)QTest::qWaitFor([&] { return (w = qv::test::VisibleWindow(QLatin1String(name))) != nullptr; }, 5000);
    return w;
}

// A window that is already gone is no failure: the close is skipped and the wait passes at once.
void closeWindow(const char* name)
{
    if (QWidget* w = qv::test::VisibleWindow(QLatin1String(name)))
        w->close();
    QTRY_VERIFY(!qv::test::VisibleWindow(QLatin1String(name)));
}

/** The tool's window shows and offers something in each of lists. */
void offers(const QString& entry, const char* form, std::initializer_list<const char*> lists)
{
    // A failed QVERIFY2 returns from this helper only, not from its caller. Callers that go on to
    // use the window therefore look it up and verify it themselves.
    QWidget* w = window(form);
    QVERIFY2(w, qPrintable(entry + QStringLiteral(": no ") + QLatin1String(form)));
    // The test is "more than 0", so a control that is missing (-1) fails just as an empty one (0)
    // does.
    for (const char* list : lists)
        QVERIFY2(offered(w, list) > 0, qPrintable(QStringLiteral("%1: %2 offers nothing (%3)").arg(entry, QLatin1String(form),
                                                                                                QLatin1String(list))));
}

/** What each tool's window must offer, by its entry (the letters' and e-mails' entries under one key). */
QHash<QString, std::function<void(const QString&)>> toolChecks()
{
    // The keys are object names of menu entries, or the shared prefix for letters and e-mails; the
    // argument is the entry actually clicked, used in failure texts. Each check closes the window
    // it opened, so the next lookup by name cannot find a leftover.
    return {
        {QStringLiteral("mnMailings"), [](const QString& e) {
             // the letters' templates on the way of personalised letters, the mailing types on the way of notices
             QWidget* w = window("frmMaillings");
             QVERIFY(w);
             qv::test::Click(w, "Command2");
             offers(e, "frmMaillings", {"File1"});
             // The same window is taken through a second choice: Command1 comes first, then the
             // radio button, and only then does Command2 lead to the list of this other way.
             qv::test::Click(w, "Command1");
             qv::test::Child<QRadioButton>(w, "FXWelcomeBatch")->setChecked(true);
             qv::test::Click(w, "Command2");
             offers(e, "frmMaillings", {"ListView1"});
             closeWindow("frmMaillings");
         }},
        {QStringLiteral("mnEmails"), [](const QString& e) {
             // the message's settings, then the e-mail templates
             offers(e, "frmEmailsContactos", {"FXLimiteHora"});
             QWidget* w = window("frmEmailsContactos");
             QVERIFY(w);
             // Only empty boxes are filled; settings that the database already supplies stay as
             // they are.
             for (const char* box : {"FXEmissor", "FXEmissorEmail", "FXAssunto", "FXServidor"})
                 if (auto* b = qv::test::Child<QLineEdit>(w, box); b && b->text().isEmpty())
                     b->setText(QStringLiteral("demo@example.pt"));
             qv::test::Click(w, "Command2");
             offers(e, "frmEmailsContactos", {"File1"});
             closeWindow("frmEmailsContactos");
         }},
        {QStringLiteral("mnImportarDadosRelatorios"), [](const QString& e) {
             offers(e, "frmRelatoriosImportacao", {"ListView1"});
             closeWindow("frmRelatoriosImportacao");
         }},
        {QStringLiteral("mnQuotas"), [](const QString& e) {
             offers(e, "frmProcessarQuotas", {"FXTipo_ID"});
             closeWindow("frmProcessarQuotas");
         }},
        {QStringLiteral("mnQuotasRemover"), [](const QString& e) {
             offers(e, "frmLiquidarContasAntigas", {"ListView1"});
             closeWindow("frmLiquidarContasAntigas");
         }},
        {QStringLiteral("mnSIBSMEPS"), [](const QString& e) {
             offers(e, "frmSIBSAEPS", {"FXTipo_Doc_ID"});
             closeWindow("frmSIBSAEPS");
         }},
        {QStringLiteral("mnExportarDescontos"), [](const QString& e) {
             offers(e, "frmDescontos", {"FXTipo_Doc_ID", "FXModo_Pagamento_ID", "ListView1"});
             closeWindow("frmDescontos");
         }},
        {QStringLiteral("mnImprimirDuplicados"), [](const QString& e) {
             offers(e, "frmImprimirCopiasDocumentos", {"FXTipo_Doc_ID", "FXCopia"});
             closeWindow("frmImprimirCopiasDocumentos");
         }},
        {QStringLiteral("mnHash"), [](const QString& e) {
             offers(e, "frmHash", {"List1"});
             closeWindow("frmHash");
         }},
        {QStringLiteral("mnSAFT"), [](const QString& e) {
             // With no lists to look through, this check asks only that the window shows.
             offers(e, "frmSAFT", {});
             closeWindow("frmSAFT");
         }},
    };
}

} // namespace

// One test function runs once per backend and plays its steps on a single console, so each step
// starts from the state the one before it left. The steps share the road, whose prompter records
// what the user would be shown, and the captured error reports, which must still be empty after
// the tools, the payroll file and the company's contact.
class TstConsoleToolsRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CaptureReporter::install(); }
    void tools_data() { qv::test::AddBackendRows(); }
    void tools();

private:
    // the road's steps, in order, on the console of the demonstration database
    void everyToolOffersSomething();
    void spreadsheetRefused();
    void payrollDeductionFile();
    void companySettings();

    // Points at a local of tools(), so it is usable only while that function runs; the steps are
    // called from there.
    qv::test::Road* m_road = nullptr;
    QWidget* m_console = nullptr;
};

void TstConsoleToolsRoad::tools()
{
    QFETCH(QString, backend);
    QV_ROAD_ROW_IN_OWN_PROCESS("tools", backend);
    qv::test::Road road(backend, QStringLiteral("tools"), false);
    m_road = &road;
    QVERIFY2(road.ok(), qPrintable(road.error()));
    const QString ana = road.SignUp(QStringLiteral("ana"), QStringLiteral("&0101"), QStringLiteral("ana-secret"));
    QVERIFY2(!ana.isEmpty(), qPrintable(road.error()));
    m_console = road.OpenConsole(ana, QStringLiteral("ana-secret"));
    QVERIFY2(m_console, qPrintable(road.error()));
    // The order matters at the end: companySettings closes the console, so a step that needs the
    // console has to come before it.
    qv::test::RunSteps(this, {&TstConsoleToolsRoad::everyToolOffersSomething,
                              &TstConsoleToolsRoad::spreadsheetRefused, &TstConsoleToolsRoad::payrollDeductionFile,
                              &TstConsoleToolsRoad::companySettings});
}

// Clicks the entries one after another and sorts them by object name into three kinds: health-plan
// entries that only give a notice, imports that ask for a file, and tools that open a window and
// are looked up in toolChecks().
void TstConsoleToolsRoad::everyToolOffersSomething()
{
    const QString absent = qv::outside::AbsentText(QStringLiteral("QvInsure.General"));
    const QStringList imports{"mnImportarDadosAssociados", "mnImportarDadosClientesAdvogados", "mnImportarDadosContactos",
                              "mnImportarDadosEntidades", "mnImportarDadosDocumentos", "mnImportarDadosDocumentosPagamentos",
                              "mnImportarDadosQuotizacoes", "mnImportarDadosQuotizacoesPagamentos"};
    auto* menu = m_console->findChild<QMenu*>(QStringLiteral("mnFerramentas"));
    QVERIFY(menu);
    const QHash<QString, std::function<void(const QString&)>> checks = toolChecks();
    const QList<QAction*> entries = leaves(menu);
    int healthPlan = 0;
    for (QAction* a : entries) {
        const QString entry = a->objectName();
        // Emptied before each click, so that what is read afterwards belongs to this entry alone.
        m_road->sp.p.clear();
        a->trigger();
        QApplication::processEvents();
        if (entry.startsWith(QLatin1String("mnPlanoSaude"))) {
            ++healthPlan;
            QCOMPARE(m_road->sp.p.notices(), QStringList{absent});
            // Together with the comparison above, this shows that the notice was the only prompt:
            // one shown in all, and it is that text.
            QCOMPARE(m_road->sp.p.shown.size(), 1);
        } else if (imports.contains(entry)) {
            // the file reader asks for the file (the sample files' folder); no file, no import
            QVERIFY2(!m_road->sp.p.shown.isEmpty() && m_road->sp.p.shown.first().kind == QLatin1String("OpenFile"), qPrintable(entry));
        } else {
            // Only letters and e-mails are matched by prefix. The rest need their full name, which
            // keeps mnQuotas and mnQuotasRemover on their separate checks.
            const QString key = entry.startsWith(QLatin1String("mnMailings")) ? QStringLiteral("mnMailings")
                                : entry.startsWith(QLatin1String("mnEmails")) ? QStringLiteral("mnEmails")
                                                                              : entry;
            // A new menu entry without a check stops here with its name; calling the empty
            // std::function that value() would return throws an exception.
            QVERIFY2(checks.contains(key), qPrintable(QStringLiteral("a tool with no check: ") + entry));
            checks.value(key)(entry);
            // A failure inside a check returns from that check only. Without this the loop would
            // go on with the failed tool's window possibly still open.
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(m_road->sp.p.messages().isEmpty(), qPrintable(entry + QStringLiteral(": ") + m_road->sp.p.messages().join(QLatin1Char('/'))));
        }
        // value(0) gives an empty list when there are no reports, so the message can be built in
        // either case.
        QVERIFY2(CaptureReporter::reports().isEmpty(),
                 qPrintable(entry + QStringLiteral(": ") + CaptureReporter::reports().value(0).join(QLatin1Char('|'))));
        QVERIFY(m_console->isEnabled());
    }
    // Guards the first branch against passing unnoticed: if health-plan entries vanished from the
    // menu, the loop alone would not fail.
    QCOMPARE(healthPlan, 7);
}

void TstConsoleToolsRoad::spreadsheetRefused()
{
    // A spreadsheet handed to an import is refused with a message; nothing opens.
    QFile sheet(m_road->dirs.dataRoot() + QStringLiteral("/contactos.xlsx"));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    // The data starts with the ZIP signature that xlsx files carry, but is no real workbook. The
    // space after \x04 is needed: f is a hexadecimal digit, so without it the escape would swallow
    // the first letter of the word.
    sheet.write(QByteArray("PK\x03\x04 folha"));
    // Closed before the import is triggered, so the bytes are on disk when the file is read.
    sheet.close();
    m_road->sp.p.clear();
    // The answer is set before the click because the file is asked for while the entry is being
    // triggered.
    m_road->sp.p.answer(sheet.fileName());
    m_console->findChild<QAction*>(QStringLiteral("mnImportarDadosContactos"))->trigger();
    QVERIFY2(m_road->sp.p.messages().value(0).contains(QStringLiteral("folha de cálculo")), qPrintable(m_road->sp.p.messages().join(QLatin1Char('/'))));
    QVERIFY(!qv::test::VisibleWindow(QStringLiteral("frmImportacaoContactos")));
}

void TstConsoleToolsRoad::payrollDeductionFile()
{
    // The demonstration's payroll-deduction file: the members paying by deduction, this month's open quotas.
    m_road->sp.p.clear();
    m_console->findChild<QAction*>(QStringLiteral("mnExportarDescontos"))->trigger();
    QWidget* w = window("frmDescontos");
    QVERIFY(w);
    auto* type = qv::test::Child<QComboBox>(w, "FXTipo_Doc_ID");
    // findText gives -1 for a missing text, and setCurrentIndex(-1) then leaves nothing selected;
    // the check on both indexes below catches that.
    type->setCurrentIndex(type->findText(QStringLiteral("Quotização")));
    auto* mode = qv::test::Child<QComboBox>(w, "FXModo_Pagamento_ID");
    mode->setCurrentIndex(mode->findText(QStringLiteral("Desconto no vencimento")));
    QVERIFY(type->currentIndex() >= 0 && mode->currentIndex() >= 0);
    auto* companies = qv::test::Child<QTreeWidget>(w, "ListView1");
    for (int i = 0; i < companies->topLevelItemCount(); ++i)
        companies->topLevelItem(i)->setCheckState(0, Qt::Checked);
    qv::test::Click(w, "Command2");
    QCOMPARE(m_road->sp.p.messages().value(0),
             QStringLiteral("Ficheiro criado com sucesso.\n\r\n\rO ficheiro ficou gravado no seu ambiente de trabalho."));
    // The asterisk stands for the part of the name that is not fixed here. Exactly one match is
    // required, so files.first() below is the file just made.
    const QStringList files = QDir(m_road->dirs.desktop()).entryList({QStringLiteral("Quotização_*_7.txt")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile file(m_road->dirs.desktop() + QLatin1Char('/') + files.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // split gives one piece more than there are line feeds: a single line ending in a line feed
    // gives 2 pieces, the second empty. At least 2 pieces thus means at least one ended line.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY2(lines.size() >= 2 && lines.first().startsWith("0E-017"), lines.value(0).constData());
    QVERIFY(CaptureReporter::reports().isEmpty());
}

void TstConsoleToolsRoad::companySettings()
{
    // "Definições da Empresa": the company's contact in the contact record, changed there.
    auto* tree = m_console->findChild<QTreeView*>(QStringLiteral("TreeView1"));
    QVERIFY(tree);
    // The search stops at the first hit, so a size of 1 means the node exists, not that its text
    // is unique.
    const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Definições da Empresa"),
                                                       1, Qt::MatchRecursive | Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    // A node under a collapsed parent has an empty visualRect, and the click below would miss it;
    // hence its ancestors are opened first and the node is then scrolled into view.
    for (QModelIndex p = found.first().parent(); p.isValid(); p = p.parent())
        tree->expand(p);
    tree->scrollTo(found.first());
    m_road->sp.p.clear();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
    QWidget* record = window("frmContacto");
    QVERIFY(record);
    auto* name = record->findChild<QWidget*>(QStringLiteral("ucQvOrgBox1"))->findChild<QLineEdit*>(QStringLiteral("FXNome"));
    QVERIFY(name && name->isEnabled() && !name->isReadOnly());
    QCOMPARE(name->text(), QStringLiteral("Quorvel Demonstração, Lda."));
    // The insertion replaces the selected text; without the selection the new name would be put
    // into the old one at the cursor.
    name->selectAll();
    name->insert(QStringLiteral("Quorvel Demonstração, S.A."));
    for (QAction* save : record->findChildren<QAction*>())
        if (save->objectName() == QLatin1String("btGravar"))
            save->trigger();
    QVERIFY2(m_road->sp.p.messages().isEmpty(), qPrintable(m_road->sp.p.messages().join(QLatin1Char('/'))));
    // Read back from the database rather than from the field, so it shows that the change was
    // stored. It would also fail if no btGravar action had been found above.
    QCOMPARE(m_road->connection().Scalar(QStringLiteral("SELECT nome_union FROM vwEmpresas_Completo")).toString(), QStringLiteral("Quorvel Demonstração, S.A."));
    // Closed before the reports are checked, so that an error raised on closing the record counts
    // too.
    record->close();
    QVERIFY(CaptureReporter::reports().isEmpty());
    m_console->close();
}

QTEST_MAIN(TstConsoleToolsRoad)
#include "tst_consoletools_road.moc"
