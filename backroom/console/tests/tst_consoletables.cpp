// The console's tables and arithmetic without a database: placement and layout numbers, the pop-up rules,
// the tree as built for each combination of modules, and the CSV reading of the import file reader.
#include "consolelayout.h"
#include "popuprules.h"
#include "settingstree.h"
#include <QTemporaryDir>
#include <QtTest>

using namespace qv::console;

// Qt Test runs each private slot as a test, and a slot with a matching _data slot once per row of
// its table. No slot leaves anything behind for another: each builds its own controls or tree on
// the stack, so a new slot or row can go anywhere. The expected numbers are literals, so a change
// to a design size, a pop-up rule or the node list has to be carried into the rows here.
class TstConsoleTables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placement_data();
    void placement();
    void layout_data();
    void layout();
    void clamp();
    void popup_data();
    void popup();
    void tree_data();
    void tree();
    void treeStopsAtAFailingProbe();
    void treeChildren();
};

// The wide rows fit left = 0.065 sw, top = 0.09 sh - 250, width = 0.87 sw and height = 0.83 sh.
// For 24000 x 18000 that is 1560, 1620 - 250 = 1370, 20880 and 14940. The small rows start at 0, 0
// and keep the whole width, with 450 twips off the height.
void TstConsoleTables::placement_data()
{
    QTest::addColumn<int>("sw");
    QTest::addColumn<int>("sh");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("wide screen") << 24000 << 18000 << 1560 << 1370 << 20880 << 14940;
    // The limit is inclusive and depends on the width: the next row has the same height and one
    // twip more width, and gets the proportional placement.
    QTest::newRow("exactly 15360 takes the full screen") << 15360 << 11520 << 0 << 0 << 15360 << 11070;
    QTest::newRow("one twip wider") << 15361 << 11520 << 998 << 787 << 13364 << 9562;
    QTest::newRow("small screen") << 12000 << 9000 << 0 << 0 << 12000 << 8550;
    // 20010 x 0.065 = 1300.65: each property rounds its own whole expression once
    QTest::newRow("fractions") << 20010 << 15010 << 1301 << 1101 << 17409 << 12458;
}

void TstConsoleTables::placement()
{
    QFETCH(int, sw);
    QFETCH(int, sh);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, width);
    QFETCH(int, height);
    QCOMPARE(ConsolePlacement(sw, sh), (Placement{left, top, width, height}));
}

// A third of dW, rounded, is one share. The tree widens by one share, the list moves right by one
// and widens by two, while dH goes whole to both heights. For dW = 900 the share is 300: tree 3525
// + 300 = 3825, list left 3600 + 300 = 3900, list width 9780 + 600 = 10380.
void TstConsoleTables::layout_data()
{
    QTest::addColumn<int>("dW");
    QTest::addColumn<int>("dH");
    QTest::addColumn<int>("treeWidth");
    QTest::addColumn<int>("treeHeight");
    QTest::addColumn<int>("listLeft");
    QTest::addColumn<int>("listWidth");
    QTest::addColumn<int>("listHeight");
    QTest::newRow("900 wider: a third to the tree") << 900 << 0 << 3825 << 8520 << 3900 << 10380 << 8550;
    // The list's right edge moves 33 + 66 = 99 twips, not 100. The remainder is dropped, not given
    // to either control.
    QTest::newRow("100 wider: shares of 33, one twip to nobody") << 100 << 0 << 3558 << 8520 << 3633 << 9846 << 8550;
    QTest::newRow("taller: both grow by all of it") << 0 << 450 << 3525 << 8970 << 3600 << 9780 << 9000;
    QTest::newRow("narrower and shorter") << -3000 << -1000 << 2525 << 7520 << 2600 << 7780 << 7550;
    // Rounding up can also overshoot: the list's right edge moves 2 + 4 = 6 twips for a window 5
    // wider.
    QTest::newRow("5 wider: shares of 2 (1.67 rounded)") << 5 << 0 << 3527 << 8520 << 3602 << 9784 << 8550;
    QTest::newRow("1 narrower: shares of 0") << -1 << 0 << 3525 << 8520 << 3600 << 9780 << 8550;
}

// Checks the positions as well as the sizes: the tree's left edge and the list's top must keep
// their design values whatever the change.
void TstConsoleTables::layout()
{
    QFETCH(int, dW);
    QFETCH(int, dH);
    // A fresh copy of the design sizes for each row, because ConsoleLayout changes the controls it
    // is given; dW and dH count from the design size.
    ConsoleControls c{DesignTree, DesignList};
    QVERIFY(ConsoleLayout(c, dW, dH));
    QFETCH(int, treeWidth);
    QFETCH(int, treeHeight);
    QFETCH(int, listLeft);
    QFETCH(int, listWidth);
    QFETCH(int, listHeight);
    QCOMPARE(c.tree.Width, treeWidth);
    QCOMPARE(c.tree.Height, treeHeight);
    QCOMPARE(c.list.Left, listLeft);
    QCOMPARE(c.list.Width, listWidth);
    QCOMPARE(c.list.Height, listHeight);
    QCOMPARE(c.tree.Left, DesignTree.Left);
    QCOMPARE(c.list.Top, DesignList.Top);
    // The gap between the tree's right edge and the list stays 30 twips when the shares are equal.
    if (dW % 3 == 0)
        QCOMPARE(c.list.Left - (c.tree.Left + c.tree.Width), 30);
}

void TstConsoleTables::clamp()
{
    // The lower limit is 4000, and a negative width is raised to it too. Values at or above the
    // limit pass unchanged, with no upper limit in these cases.
    const QList<std::pair<int, int>> widths = {{3000, 4000}, {4000, 4000}, {4001, 4001}, {-5, 4000}};
    for (const auto& [in, out] : widths)
        QCOMPARE(ClampWidth(in), out);
    const QList<std::pair<int, int>> heights = {{1999, 2000}, {2000, 2000}, {2001, 2001}};
    for (const auto& [in, out] : heights)
        QCOMPARE(ClampHeight(in), out);
    // A shrink that would give a control a negative size is refused, not applied.
    ConsoleControls c{DesignTree, DesignList};
    // 9000 is more than either design height, 8520 for the tree and 8550 for the list, so both
    // would end up below zero.
    QVERIFY(!ConsoleLayout(c, 0, -9000));
}

// The states column lists only the entries a rule sets. An entry missing from it is one the rule
// leaves alone, such as mnOpcoesNovo for a family child, and an empty menu name means that the key
// has no pop-up.
void TstConsoleTables::popup_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("onRow");
    QTest::addColumn<QStringList>("cells"); // columns 2, 3, 4 of the current row (price types)
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("states"); // "entry=0|1 ..." in the rule's order
    const QStringList none;
    QTest::newRow("iva on a row") << "t_iva" << true << none << "mnOpcoes" << "mnOpcoesNovo=1 mnOpcoesAlterar=1 mnOpcoesApagar=1";
    // "Novo" needs no row and stays enabled in the empty space; the entries that act on an
    // existing row do not.
    QTest::newRow("iva below the rows") << "t_iva" << false << none << "mnOpcoes" << "mnOpcoesNovo=1 mnOpcoesAlterar=0 mnOpcoesApagar=0";
    QTest::newRow("document counters") << "t_contadores_docs" << true << none << "mnOpcoes"
                                       << "mnOpcoesNovo=0 mnOpcoesAlterar=1 mnOpcoesApagar=0";
    QTest::newRow("levels missed") << "t_validadores_niveis" << false << none << "mnOpcoes"
                                   << "mnOpcoesNovo=0 mnOpcoesAlterar=0 mnOpcoesApagar=0";
    QTest::newRow("registration counters keep their entry") << "t_contadores" << false << none << "mnOpcoesContadores" << "";
    QTest::newRow("titles") << "t_titulos" << true << none << "mnOpcoesTitulos" << "mnTitulosModificar=1 mnTitulosRemover=1";
    QTest::newRow("users missed") << "t_users" << false << none << "mnLogins"
                                  << "mnLoginPropriedades=0 mnLoginPassword=0 mnLoginApagar=0";
    QTest::newRow("lawyers use their own menu") << "t_advogados_listar" << true << none << "mnAdvogados"
                                                << "mnAdvogadosAbrir=1 mnAdvogadosRemover=1";
    // Columns 2, 3 and 4 stand for sale, cost and order. An entry is enabled when its cell is
    // neither already the default nor blank, so only the cost, with "...", can be set here.
    QTest::newRow("price type: default sale, blank order")
        << "t_tipos_precos" << true << QStringList{"(Predefinido)", "...", " "} << "mnTiposPreco"
        << "mnTiposPrecoAbrir=1 mnTiposPrecoRemover=1 mnTiposPrecoPredefVenda=0 mnTiposPrecoPredefCusto=1 mnTiposPrecoPredefEncomenda=0";
    // The same "..." cells that would enable an entry on a row do nothing here: missing the rows
    // disables all five.
    QTest::newRow("price type below the rows")
        << "t_tipos_precos" << false << QStringList{"...", "...", "..."} << "mnTiposPreco"
        << "mnTiposPrecoAbrir=0 mnTiposPrecoRemover=0 mnTiposPrecoPredefVenda=0 mnTiposPrecoPredefCusto=0 mnTiposPrecoPredefEncomenda=0";
    QTest::newRow("family child") << "t_familias#12" << true << none << "mnOpcoes" << "mnOpcoesAlterar=1 mnOpcoesApagar=1";
    QTest::newRow("member group child missed") << "t_associados_grupos#7" << false << none << "mnOpcoes"
                                               << "mnOpcoesAlterar=0 mnOpcoesApagar=0";
    // A child key needs something after the "#", and the keys that follow show that matching is
    // exact, including case.
    QTest::newRow("a prefix alone") << "t_familias#" << true << none << "" << "";
    QTest::newRow("postal codes") << "t_cod_postais" << true << none << "" << "";
    QTest::newRow("a branch") << "t_contactos" << true << none << "" << "";
    QTest::newRow("a key in other case") << "T_IVA" << true << none << "" << "";
    QTest::newRow("no node") << "" << true << none << "" << "";
}

void TstConsoleTables::popup()
{
    QFETCH(QString, key);
    QFETCH(bool, onRow);
    QFETCH(QStringList, cells);
    QFETCH(QString, menu);
    QFETCH(QString, states);
    // The rule asks for cells by list column, while the test list starts at column 2, hence the
    // shift. QStringList::value gives an empty string past the end, so rows without cells need no
    // special case.
    const PopupDecision d = PopupRules::Decide(key, onRow, [&](int col) { return cells.value(col - 2); });
    QCOMPARE(d.menu, menu);
    QStringList got;
    for (const auto& [entry, on] : d.enabled)
        got << entry + (on ? QStringLiteral("=1") : QStringLiteral("=0"));
    // Comparing the joined text checks the order of the entries as well as their states.
    QCOMPARE(got.join(QLatin1Char(' ')), states);
}

// The node counts show what each module adds to the 63 basic nodes: members 8 (71 - 63), law-firm
// clients none, as they only switch a tool on. All modules together add 20.
void TstConsoleTables::tree_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<int>("nodes");
    QTest::addColumn<QStringList>("branches"); // captions under "Definições do Sistema", first four
    QTest::addColumn<bool>("healthPlan");
    QTest::addColumn<bool>("members");
    QTest::addColumn<bool>("lawClients");
    QTest::newRow("no modules") << QStringList() << 63
                                << QStringList{"Definições de Contactos", "Clientes", "Fornecedores", "Entidades de Custos"} << false
                                << false << false;
    QTest::newRow("every module")
        << QStringList{"tbProcessos", "tbAssociados", "tbPlano_Saude_Movimentos", "tbClientes_Advogados"} << 83
        << QStringList{"Definições de Contactos", "Advogados", "Associados", "Plano de Saúde"} << true << true << true;
    QTest::newRow("only law-firm clients") << QStringList{"tbClientes_Advogados"} << 63
                                           << QStringList{"Definições de Contactos", "Clientes", "Fornecedores", "Entidades de Custos"}
                                           << false << false << true;
    QTest::newRow("members only") << QStringList{"tbAssociados"} << 71
                                  << QStringList{"Definições de Contactos", "Associados", "Clientes", "Fornecedores"} << false << true
                                  << false;
}

void TstConsoleTables::tree()
{
    QFETCH(QStringList, present);
    QFETCH(int, nodes);
    QFETCH(QStringList, branches);
    SettingsTreeModel t;
    // The probe answers with an optional: true or false says whether the table exists, and an
    // empty one that the question itself failed. Here it always has an answer, so the build must
    // end complete.
    const ToolVisibility v = BuildSettingsTree(t, [&](const QString& table) { return std::optional<bool>(present.contains(table)); });
    QVERIFY(v.complete);
    QCOMPARE(t.Count(), nodes);
    QStringList captions;
    for (const QString& k : t.ChildKeys(QStringLiteral("root")))
        captions << t.Caption(k);
    QCOMPARE(captions.mid(0, 4), branches);
    // There are 12 basic branches under the root. Each of the three modules with nodes adds one,
    // so all of them give 15 and members alone 13.
    QCOMPARE(captions.size(), nodes == 83 ? 15 : int(12 + present.contains(QStringLiteral("tbAssociados"))));
    QFETCH(bool, healthPlan);
    QFETCH(bool, members);
    QFETCH(bool, lawClients);
    // These can be dereferenced only because complete was checked above; an interrupted build
    // leaves some of them unset.
    QCOMPARE(*v.healthPlan, healthPlan);
    QCOMPARE(*v.members, members);
    QCOMPARE(*v.lawClients, lawClients);
    // "Segurança" is a second top-level node, added last and expanded, as is the root.
    QCOMPARE(t.Keys().indexOf(QStringLiteral("t_permissoes")), nodes - 4);
    QCOMPARE(t.ParentKey(QStringLiteral("t_permissoes")), QString());
    QVERIFY(t.IsExpanded(QStringLiteral("t_permissoes")) && t.IsExpanded(QStringLiteral("root")));
    QVERIFY(!t.IsExpanded(QStringLiteral("t_contactos")));
    QCOMPARE(t.Image(QStringLiteral("t_familias")), 1);
    QCOMPARE(t.Caption(QStringLiteral("t_areas_negocios")), QStringLiteral("Àreas de Negócio"));
}

// A failed probe must not be taken for a missing table. The build stops at once, keeps the nodes
// already added and leaves the later answers unset, so a caller has to look at complete first.
void TstConsoleTables::treeStopsAtAFailingProbe()
{
    SettingsTreeModel t;
    const ToolVisibility v = BuildSettingsTree(t, [](const QString& table) -> std::optional<bool> {
        if (table == QLatin1String("tbAssociados"))
            return std::nullopt;
        return true;
    });
    QVERIFY(!v.complete);
    QCOMPARE(t.Count(), 16 + 7); // nodes 1 to 16 and the law practice; nothing after the failure
    QVERIFY(!v.healthPlanHidden);
    QVERIFY(!v.members && !v.lawClients);
}

// Covers the nodes added below a finished tree: a key can be used only once, and a second AddNode
// with it returns false.
void TstConsoleTables::treeChildren()
{
    SettingsTreeModel t;
    BuildSettingsTree(t, [](const QString&) { return std::optional<bool>(false); });
    QVERIFY(t.AddNode(QStringLiteral("t_familias"), QStringLiteral("t_familias#1"), QStringLiteral("A"), 2));
    QVERIFY(t.AddNode(QStringLiteral("t_familias"), QStringLiteral("t_familias#12"), QStringLiteral("B"), 2));
    QVERIFY(!t.AddNode(QStringLiteral("t_familias"), QStringLiteral("t_familias#1"), QStringLiteral("again"), 2));
    QVERIFY(t.AddNode(QStringLiteral("t_tipos_outros"), QStringLiteral("t_tipos_outros#1"), QStringLiteral("C"), 2));
    // The "#" in the prefix limits the removal to the children. Without it, "t_familias" itself
    // would match and go too.
    t.RemoveNodesWithPrefix(QStringLiteral("t_familias#"));
    QVERIFY(t.ChildKeys(QStringLiteral("t_familias")).isEmpty());
    QVERIFY(t.Exists(QStringLiteral("t_familias")) && t.Exists(QStringLiteral("t_tipos_outros#1")));
}

// Runs on a QCoreApplication, without a display, so nothing tested in this program may create a
// widget.
QTEST_GUILESS_MAIN(TstConsoleTables)
#include "tst_consoletables.moc"
