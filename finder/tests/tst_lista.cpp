// The list class over a real view: headers, keys, icons, refreshes and failures.
#include "capturereporter.h"
#include "itemkeys.h"
#include "listatreeview.h"
#include "qvvariant.h"
#include "schemadatabase.h"
#include "testsupport.h"
#include <QSignalSpy>
#include <QtTest>

using namespace qv::finder;
using qv::db::Recordset;

class TestLista : public QObject {
    Q_OBJECT
private slots:
    void headers();
    void fillRows();
    void fillWithoutWindow();
    void conditionsAndIcons();
    void emptyAndFailures();
    void columnOrFieldFault_data();
    void columnOrFieldFault();
    void rowsInBatches();
    void itemKeys_data();
    void itemKeys();
    void refreshOneRecord_data() { qv::test::AddBackendRows(); }
    void refreshOneRecord();
};

namespace {
qv::db::RecordsetPtr sample()
{
    return Recordset::FromRows({"id", "nome", "valor", "estado"},
                               {{5, "Ana", 1234.5, 1},
                                {6, qv::Null(), qv::Null(), 2},
                                {5, "Repetido", 1.0, 1},
                                {qv::Null(), "Sem chave", 2.0, 1},
                                {7, "Zé", 10.0, 3}});
}
QStringList row(const Lista& l, int r)
{
    QStringList out;
    for (int c = 0; c < l.model()->columnCount(); ++c)
        out << l.model()->index(r, c).data().toString();
    return out;
}
} // namespace

void TestLista::headers()
{
    Lista l;
    QSignalSpy erro(&l, &Lista::Erro);
    for (int i = 0; i < 5; ++i)
        QVERIFY(l.AddHeader(QString("f%1").arg(i), QString(), 0, 1, QString()));
    QVERIFY(l.EditHeader(2, "outro", "Outro", 500, 2, "0.00"));
    QVERIFY(l.AddHeader("f5", "Cinco", 0, 0, QString()));
    QCOMPARE(l.GetField_Headers(2), QString("outro"));
    QCOMPARE(l.GetField_Headers(5), QString("f5"));
    QCOMPARE(l.GetField_Headers(7), QString());
    QVERIFY(!l.AddHeader(QString(), "x", 0, 0, QString()));
    QCOMPARE(l.ErrorNumber(), 1);
    QVERIFY(l.ErrorDescription().contains("Field não especificado"));
    QCOMPARE(erro.count(), 1);
    QVERIFY(!l.EditHeader(100, "x", "", 0, 0, ""));
    QCOMPARE(l.ErrorNumber(), 9);
    QCOMPARE(l.GetField_Headers(100), QString());
    // A header keeps its caption when given an empty one; ClearHeaders empties it.
    QVERIFY(l.EditHeader(2, "outro", "", 0, 0, ""));
    QTreeView view;
    SetList(l, &view);
    l.Key_Field = "f0";
    l.Fill(Recordset::FromRows({"f0", "f1", "outro", "f3", "f4", "f5"}, {{1, 2, 3.5, 4, 5, 6}}), false);
    QCOMPARE(l.model()->headerData(2, Qt::Horizontal).toString(), QString("Outro"));
    QCOMPARE(l.model()->headerData(1, Qt::Horizontal).toString(), QString("f1")); // empty caption: field name
    QCOMPARE(l.model()->columns()[1].widthTwips, 1000);                          // width 0: 1000 twips
    QCOMPARE(l.model()->columns()[0].align, 0);                                  // position 0 always left
    QCOMPARE(l.model()->columns()[1].align, 1);
    QCOMPARE(row(l, 0)[2], QString("3,50"));
    // 100 positions are all used; the 101st is refused.
    l.ClearHeaders();
    QCOMPARE(l.model()->columnCount(), 0);
    for (int i = 0; i < 100; ++i)
        QVERIFY(l.AddHeader(QString("c%1").arg(i), QString(), 0, 0, QString()));
    QVERIFY(!l.AddHeader("c100", QString(), 0, 0, QString()));
    QCOMPARE(l.ErrorNumber(), 9);
}

void TestLista::fillWithoutWindow()
{
    // The plain view keeps the selection, the widths and the count in memory.
    ListaView view;
    Lista l;
    l.Key_Field = "id";
    l.EditHeader(0, "nome", "Nome", 2000, 0, QString());
    l.SetView(&view);
    l.Fill(sample(), false);
    QCOMPARE(l.ItemsCount(), 3);
    QCOMPARE(view.countText(), QString("Estão listados 3 registos."));
    QCOMPARE(l.SelectedKey(), QString());
    QVERIFY(l.SelectKey("7#"));
    QCOMPARE(l.SelectedKey(), QString("7#"));
    QCOMPARE(qRound(l.ColumnWidthTwips(0)), 2000);
    view.setColumnPixels(0, 100); // dragged: whole pixels in twips
    QCOMPARE(qRound(l.ColumnWidthTwips(0)), 1500);
}

void TestLista::fillRows()
{
    QTreeView view;
    Lista l;
    QSignalSpy fim(&l, &Lista::Fim);
    SetList(l, &view);
    l.Key_Field = "id";
    l.EditHeader(0, "nome", "Nome", 2000, 0, QString());
    l.EditHeader(1, "valor", "Valor", 1200, 1, "#,##0.00");
    l.Fill(sample(), false);
    QCOMPARE(fim.count(), 1);
    QCOMPARE(l.ItemsCount(), 3); // a repeated key and a Null key are left out
    QCOMPARE(l.model()->rowCount(), 3);
    QCOMPARE(row(l, 0), (QStringList{"Ana", "1.234,50"}));
    QCOMPARE(row(l, 1), (QStringList{" ", " "}));
    QCOMPARE(l.model()->key(2), QString("7#"));
    QCOMPARE(view.toolTip(), QString("Estão listados 3 registos."));
    QCOMPARE(l.ConvertKey("17#"), QString("17"));
    QCOMPARE(l.Return_FieldValue("7#", "nome").toString(), QString("Zé"));
    QVERIFY(l.SelectKey("6#"));
    QCOMPARE(l.SelectedKey(), QString("6#"));
    QCOMPARE(qRound(l.ColumnWidthTwips(0)), 2000);
    // Clear keeps the columns; the next fill shows them again.
    l.Clear();
    QCOMPARE(l.model()->rowCount(), 0);
    QCOMPARE(l.model()->columnCount(), 2);
    l.Fill(sample(), true);
    QCOMPARE(l.model()->rowCount(), 0); // a record set from rows cannot run again: a failure
    l.Fill(sample(), false);
    QCOMPARE(l.model()->rowCount(), 3);
}

void TestLista::conditionsAndIcons()
{
    QTreeView view;
    Lista l;
    QList<QIcon> icons{QIcon(), QIcon(), QIcon(), QIcon()};
    SetList(l, &view);
    l.SetIList(&icons);
    l.Key_Field = "id";
    l.EditHeader(0, "nome", "", 0, 0, QString());
    QVERIFY(!l.AddCondition("estado", 1, 0));
    QVERIFY(!l.AddCondition("", 1, 2));
    QVERIFY(l.AddCondition("estado", 2, 3));
    QVERIFY(l.AddCondition("nome", "ana", 2)); // text compares exactly
    QVERIFY(l.AddCondition("estado", "1", 4)); // text never equals a number
    QVERIFY(l.AddCondition("estado", 1, 2));
    QCOMPARE(l.ConditionsCount(), 4);
    l.Fill(sample(), false);
    QCOMPARE(l.model()->icon(0), 2);
    QCOMPARE(l.model()->icon(1), 3);
    QCOMPARE(l.model()->icon(2), 1);
    l.ClearConditions();
    QCOMPARE(l.ConditionsCount(), 0);
    for (int i = 0; i < 100; ++i)
        QVERIFY(l.AddCondition("estado", i, 1));
    QVERIFY(!l.AddCondition("estado", 101, 1));
    QCOMPARE(l.ConditionsCount(), 100);
}

void TestLista::emptyAndFailures()
{
    QTreeView view;
    Lista l;
    QSignalSpy erro(&l, &Lista::Erro);
    SetList(l, &view);
    l.EditHeader(0, "nome", "", 0, 0, QString());
    l.Fill(sample(), false);
    QCOMPARE(l.ErrorNumber(), 1);
    QVERIFY(l.ErrorDescription().contains("Tem de especificar um Key_Field"));
    l.Key_Field = "id";
    l.Fill(Recordset::FromRows({"id", "nome"}, {}), false);
    QCOMPARE(l.ErrorNumber(), 3021);
    QCOMPARE(view.toolTip(), QString("Estão listados 0 registos."));
    QCOMPARE(l.ItemsCount(), 0);
    l.EditHeader(1, "inexistente", "", 0, 0, QString());
    l.Fill(sample(), false);
    QCOMPARE(l.ErrorNumber(), 3265);
    QCOMPARE(erro.count(), 3);
    Lista noView;
    noView.Key_Field = "id";
    noView.EditHeader(0, "nome", "", 0, 0, QString());
    noView.Fill(sample(), false);
    QCOMPARE(noView.ErrorNumber(), 91);
    QCOMPARE(noView.ErrorDescription(), QString("Não foi especificado um Recordset ou ListView válido!"));
    QCOMPARE(l.ConvertKey(QString()), QString());
}

namespace {
/** A view that notes how many rows the model held each time rows were handed to it. */
struct WatchingView : ListaView {
    Lista* list = nullptr;
    QList<int> shown;
    void showAddedRows() override { shown << list->model()->rowCount(); }
};
qv::db::RecordsetPtr numbered(int rows, int repeatAt = -1)
{
    QVector<QVector<QVariant>> all;
    for (int i = 1; i <= rows; ++i)
        all.append({i == repeatAt ? 5 : i, QStringLiteral("Nome %1").arg(i)});
    return Recordset::FromRows({"id", "nome"}, all);
}
} // namespace

void TestLista::rowsInBatches()
{
    // A long fill hands the first screen to the view before the other rows.
    WatchingView view;
    Lista l;
    view.list = &l;
    l.Key_Field = "id";
    l.EditHeader(0, "nome", "Nome", 2000, 0, QString());
    l.SetView(&view);
    l.Fill(numbered(5000), false);
    QCOMPARE(view.shown.first(), Recordset::FirstRowsTold);
    QCOMPARE(view.shown.last(), 5000);
    QCOMPARE(l.ItemsCount(), 5000);

    // In steps, as a reader hands a record set that grows: a key repeated in a later step is dropped.
    WatchingView v2;
    Lista l2;
    v2.list = &l2;
    QSignalSpy fim(&l2, &Lista::Fim), erro(&l2, &Lista::Erro);
    l2.Key_Field = "id";
    l2.EditHeader(0, "nome", "Nome", 2000, 0, QString());
    l2.SetView(&v2);
    QVERIFY(l2.BeginFill());
    l2.AddRows(*numbered(150, 120));
    QCOMPARE(l2.model()->rowCount(), 149);
    QCOMPARE(fim.count(), 0);
    l2.AddRows(*numbered(300, 120));
    QCOMPARE(l2.model()->rowCount(), 299);
    l2.EndFill();
    QCOMPARE(fim.count(), 1);
    QCOMPARE(v2.countText(), QString("Estão listados 299 registos."));
    QCOMPARE(l2.model()->cellText(l2.model()->findKey("250#"), 0), QString("Nome 250"));
    // No row at all: the list is empty and says so.
    QVERIFY(l2.BeginFill());
    l2.AddRows(*numbered(0));
    l2.EndFill();
    QCOMPARE(l2.model()->rowCount(), 0);
    QCOMPARE(erro.count(), 1);
    QCOMPARE(v2.countText(), QString("Estão listados 0 registos."));
}

void TestLista::itemKeys_data()
{
    // keys in the order read; the item keys kept, in row order; texts looked up and the row each finds
    QTest::addColumn<QVariantList>("keys");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("lookups");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("rising") << QVariantList{1, 2, qlonglong(3), 10} << QStringList{"1#", "2#", "3#", "10#"}
                            << QStringList{"10#", "3#", "03#", "+3#", "3", "4#", "-0#", "1 #"} << QList<int>{3, 2, -1, -1, -1, -1, -1, -1};
    QTest::newRow("falling, repeats") << QVariantList{9, 3, 7, 3, qlonglong(9), 0, -5, -5}
                                      << QStringList{"9#", "3#", "7#", "0#", "-5#"}
                                      << QStringList{"0#", "-5#", "7#", "8#", "-0#"} << QList<int>{3, 4, 2, -1, -1};
    QTest::newRow("a rise, then a repeat") << QVariantList{1, 2, 3, 2, 4, 1} << QStringList{"1#", "2#", "3#", "4#"}
                                           << QStringList{"4#", "2#"} << QList<int>{3, 1};
    QTest::newRow("extremes") << QVariantList{std::numeric_limits<qlonglong>::min(), std::numeric_limits<qlonglong>::max()}
                              << QStringList{"-9223372036854775808#", "9223372036854775807#"}
                              << QStringList{"-9223372036854775808#", "9223372036854775807#", "9223372036854775808#"}
                              << QList<int>{0, 1, -1};
    // text turns every key into text: a number and the same digits as text are one key
    QTest::newRow("numbers, then text") << QVariantList{5, 17, "17", "abc", 6, "5", "abc"}
                                        << QStringList{"5#", "17#", "abc#", "6#"}
                                        << QStringList{"17#", "abc#", "6#", "05#"} << QList<int>{1, 2, 3, -1};
    QTest::newRow("text") << QVariantList{"b", "a", "b", 2.5} << QStringList{"b#", "a#", "2.5#"}
                          << QStringList{"a#", "2.5#", "c#"} << QList<int>{1, 2, -1};
}

void TestLista::itemKeys()
{
    QFETCH(QVariantList, keys);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, lookups);
    QFETCH(QList<int>, rows);
    ItemKeys k;
    QStringList added;
    for (const QVariant& v : keys)
        if (k.add(v))
            added << ItemKeyText(v);
    QCOMPARE(added, kept);
    QCOMPARE(k.size(), kept.size());
    for (int i = 0; i < kept.size(); ++i)
        QCOMPARE(k.text(i), kept.at(i));
    for (int i = 0; i < lookups.size(); ++i)
        QCOMPARE(k.find(lookups.at(i)), rows.at(i));
    // a row taken away: the rows after it move up and are still found
    k.removeAt(0);
    QCOMPARE(k.find(kept.first()), -1);
    for (int i = 1; i < kept.size(); ++i)
        QCOMPARE(k.find(kept.at(i)), i - 1);
    QVERIFY(k.add(keys.first())); // its key is free again
    k.clear();
    QCOMPARE(k.size(), 0);
    QCOMPARE(k.find(kept.last()), -1);
    QVERIFY(k.add(keys.last()));
}

void TestLista::columnOrFieldFault_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QString>("second"); // the second header's field, after a fill of three rows
    QTest::addColumn<int>("number");     // ErrorNumber afterwards (0: none set)
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("told");   // the message box, "" none
    QTest::addColumn<QString>("description"); // "" not looked at
    QTest::addColumn<int>("reports");
    QTest::addColumn<int>("erros");
    const QString box = QStringLiteral("Existe um problema com as colunas selecionadas para esta pesquisa. Por favor "
                                       "reponha as definições originais.");
    // The search library tells a repeated column and leaves the old rows under the columns before it.
    QTest::newRow("search, repeated column") << false << "nome" << 0 << 3 << box << QString() << 0 << 0;
    QTest::newRow("desktop, repeated column") << true << "nome" << 35602 << 0 << QString() << QString() << 1 << 1;
    QTest::newRow("search, missing field") << false << "inexistente" << 3265 << 0 << QString() << QString() << 1 << 1;
    QTest::newRow("desktop, missing field")
        << true << "inexistente" << 3265 << 0 << QString()
        << QStringLiteral("Erro: um dos campos indicados nas definições da listagem não existe na base de dados.") << 0 << 1;
}

void TestLista::columnOrFieldFault()
{
    QFETCH(bool, desktop);
    QFETCH(QString, second);
    QFETCH(int, number);
    QFETCH(int, rows);
    QFETCH(QString, told);
    QFETCH(QString, description);
    QFETCH(int, reports);
    QFETCH(int, erros);
    qv::test::ScopedPrompter sp;
    CaptureReporter::install();
    QTreeView view;
    Lista l;
    l.SetDesktopBuild(desktop);
    QSignalSpy fim(&l, &Lista::Fim);
    QSignalSpy erro(&l, &Lista::Erro);
    SetList(l, &view);
    l.Key_Field = "id";
    l.EditHeader(0, "nome", "", 0, 0, QString());
    l.Fill(sample(), false);
    QCOMPARE(l.model()->rowCount(), 3);
    l.EditHeader(1, second, "", 0, 0, QString());
    l.Fill(sample(), false);
    QCOMPARE(sp.p.messages(), told.isEmpty() ? QStringList() : QStringList{told});
    QCOMPARE(l.model()->rowCount(), rows);
    QCOMPARE(l.ErrorNumber(), number);
    if (!description.isEmpty())
        QCOMPARE(l.ErrorDescription(), description);
    QCOMPARE(CaptureReporter::reports().size(), reports);
    QCOMPARE(erro.count(), erros);
    QCOMPARE(fim.count(), 1);
    if (rows > 0)
        QCOMPARE(l.model()->columnCount(), 1); // the columns before the repeated one
    CaptureReporter::uninstall();
}

void TestLista::refreshOneRecord()
{
    QFETCH(QString, backend);
    qv::test::SchemaDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    auto& c = db.connection();
    c.Execute("DELETE FROM tbUsers");
    for (const char* n : {"Ana", "Rui", "Zé"})
        c.Execute("INSERT INTO tbUsers (code, descrit, disabled) VALUES (?, ?, 0)", {QString(n).toLower(), n});
    QTreeView view;
    Lista l;
    l.SetConnection(&c);
    SetList(l, &view);
    l.Key_Field = "user_id";
    l.EditHeader(0, "descrit", "Nome", 0, 0, QString());
    l.Fill(c.OpenRecordset("SELECT user_id, descrit FROM tbUsers ORDER BY user_id"), false);
    QCOMPARE(l.model()->rowCount(), 3);
    const QString id = c.Scalar("SELECT user_id FROM tbUsers WHERE code = 'rui'").toString();
    c.Execute("UPDATE tbUsers SET descrit = 'Rui Porto' WHERE code = 'rui'");
    l.Refresh(-1, "SELECT user_id, descrit FROM tbUsers WHERE user_id = " + id, id);
    QCOMPARE(row(l, 1), QStringList{"Rui Porto"});
    c.Execute("UPDATE tbUsers SET descrit = 'Rui Lisboa' WHERE code = 'rui'"); // the same row again
    l.Refresh(-1, "SELECT user_id, descrit FROM tbUsers WHERE user_id = " + id, id);
    QCOMPARE(row(l, 1), QStringList{"Rui Lisboa"});
    QCOMPARE(row(l, 2), QStringList{"Zé"});
    c.Execute("DELETE FROM tbUsers WHERE code = 'rui'");
    l.Refresh(-1, "SELECT user_id, descrit FROM tbUsers WHERE user_id = " + id, id);
    QCOMPARE(l.model()->rowCount(), 2);
    // A full refresh runs the statement again.
    c.Execute("INSERT INTO tbUsers (code, descrit, disabled) VALUES ('novo', 'Novo', 0)");
    l.Refresh(0, QString(), QString());
    QCOMPARE(l.model()->rowCount(), 3);
    // The one-row statement comes from a stored list statement: it runs as one read-only SELECT, and one
    // that writes is refused with the reason, the row and the table as they were.
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    CaptureReporter::install();
    const QString ana = c.Scalar("SELECT user_id FROM tbUsers WHERE code = 'ana'").toString();
    for (const QString& sql : {"SELECT user_id, descrit FROM tbUsers WHERE user_id = " + ana + "; DELETE FROM tbUsers",
                               "DELETE FROM tbUsers WHERE user_id = " + ana}) {
        l.Refresh(-1, sql, ana);
        QVERIFY2(l.ErrorDescription().contains("O comando SQL só pode ser uma única instrução SELECT."),
                 qPrintable(l.ErrorDescription()));
        QCOMPARE(c.Scalar("SELECT COUNT(*) FROM tbUsers").toInt(), 3);
        QCOMPARE(row(l, 0), QStringList{"Ana"});
    }
    // ... and the refusal reaches the fault log.
    QCOMPARE(CaptureReporter::reports().size(), 2);
    QCOMPARE(CaptureReporter::reports().last().mid(0, 4), (QStringList{"Lista", "Lista", "Lista", "Refresh"}));
    CaptureReporter::uninstall();
}

QTEST_MAIN(TestLista)
#include "tst_lista.moc"
