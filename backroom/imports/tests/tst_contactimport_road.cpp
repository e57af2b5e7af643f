// The contact import as a new user meets it, on each backend: the demonstration database, the back office
// (the real QvBackroom plugin) logged in as a new administrator, "Importar Dados" → "&Contactos", the sample
// file, "&Importar", the message and the report opened; the file again; "&Ver Relatórios de Importação".
#include "roadfixture.h"
#include "capturereporter.h"
#include "components.h"
#include "modregistry.h"
#include "progressrecorder.h"
#include "testsupport.h"
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

namespace {

// A file that cannot be opened yields the marker text instead of an empty array, so the content
// checks in road() fail on it and an unopened report cannot be mistaken for an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// QtTest runs initTestCase once, then calls road() once for each row that road_data adds. The
// reporter is therefore installed before the first window opens.
class TstContactImportRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CaptureReporter::install(); }
    void road_data() { qv::test::AddBackendRows(); }
    void road();
};

void TstContactImportRoad::road()
{
    QFETCH(QString, backend);
    QV_ROAD_ROW_IN_OWN_PROCESS("road", backend);

    qv::test::Road road(backend, QStringLiteral("imports"));
    auto& dirs = road.dirs;
    auto& sp = road.sp;
    QVERIFY2(road.ok(), qPrintable(road.error()));
    qv::db::Connection& c = road.connection();
    const QString ana = road.SignUp(QStringLiteral("ana"), QStringLiteral("&0101"), QStringLiteral("ana-secret"));
    QVERIFY2(!ana.isEmpty(), qPrintable(road.error()));
    road.WriteSetting(QStringLiteral("Templates"), road.ProgramFolder(QStringLiteral("Templates")));
    const QString sample = QCoreApplication::applicationDirPath() + QStringLiteral("/Samples/contactos.csv");
    const auto count = [&c](const char* sql) { return c.Scalar(QString::fromLatin1(sql)).toLongLong(); };
    // Baseline taken before the import, so the later checks compare growth and do not depend on
    // how many contacts the database starts with.
    const qint64 contacts = count("SELECT COUNT(*) FROM tbContactos");

    QWidget* console = road.OpenConsole(ana, QStringLiteral("ana-secret"));
    QVERIFY2(console, qPrintable(road.error()));

    // Both passes import the same file. The first must report "Criado" and leave contacts + 2
    // rows; the second must report "Actualizado" and still find contacts + 2, not contacts + 4.
    for (int run = 0; run < 2; ++run) {
        sp.p.clear();
        // The answer has to be queued before the menu entry is triggered, because nothing later in
        // the pass supplies the file name.
        sp.p.answer(sample); // the file dialog
        QAction* entry = console->findChild<QAction*>(QStringLiteral("mnImportarDadosContactos"));
        QVERIFY(entry);
        entry->trigger();
        QTRY_VERIFY(qv::test::VisibleWindow(QStringLiteral("frmImportacaoContactos")));
        QWidget* w = qv::test::VisibleWindow(QStringLiteral("frmImportacaoContactos"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Importação de Contactos"));
        QCOMPARE(w->property("Ficheiro").toString(), QStringLiteral("tbOutros_Contactos"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command4")), Qt::LeftButton);
        // The form going away is the sign that the import has ended, so the messages and the
        // report are examined only after this wait. value(0) gives an empty list when nothing was
        // captured, which keeps the failure text valid.
        QTRY_VERIFY2(!qv::test::VisibleWindow(QStringLiteral("frmImportacaoContactos")),
                     qPrintable(sp.p.messages().join(u'/') + u'|' + CaptureReporter::reports().value(0).join(u'/')));
        QVERIFY2(sp.p.messages().contains(QStringLiteral("O processo de importação de Contactos foi concluído com sucesso.")),
                 qPrintable(sp.p.messages().join(u'/') + CaptureReporter::reports().value(0).join(u'/')));
        const QString report = dirs.desktop() + QStringLiteral("/Reports/Importacao_dados.doc");
        QCOMPARE(sp.p.shown.constLast().kind, QStringLiteral("Open"));
        QCOMPARE(sp.p.shown.constLast().text, report);
        const QByteArray bytes = readAll(report);
        QVERIFY(bytes.startsWith("{\\rtf1"));
        // The closing brace shows that the RTF was written to its end; a truncated report would
        // pass the header check alone.
        QVERIFY(bytes.endsWith("\r\n}\r\n"));
        // RTF writes é as the escape \'e9, so the name is searched for in its escaped form, with
        // the backslash doubled for C++.
        QVERIFY(bytes.contains("Jos\\'e9 Carlos da Silva Pereira"));
        QVERIFY(bytes.contains(run == 0 ? "Criado" : "Actualizado"));
        QCOMPARE(count("SELECT COUNT(*) FROM tbContactos"), contacts + 2); // the second run adds nothing
    }
    // Both passes must share one group named after the day, for example "Importação de
    // 05-03-2025", hence a count of 1 after two imports.
    const QString group = QStringLiteral("Importação de ") + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbOutros_Contactos_Tipos WHERE descrit = ?"), {group}).toLongLong(), 1);
    // Two contacts with one matching permission row each give 2; a row repeated by the second pass
    // would raise the count.
    QCOMPARE(count("SELECT COUNT(*) FROM tbOutros_Contactos_Permitions p JOIN tbContactos c ON c.contacto_id = p.contacto_id "
                   "WHERE c.no_contribuinte IN ('509999871', '287654321') AND p.group_code = '$00011111'"), 2);

    // the viewer lists the last run first
    QAction* reports = console->findChild<QAction*>(QStringLiteral("mnImportarDadosRelatorios"));
    QVERIFY(reports);
    reports->trigger();
    QTRY_VERIFY(qv::test::VisibleWindow(QStringLiteral("frmRelatoriosImportacao")));
    auto* list = qv::test::VisibleWindow(QStringLiteral("frmRelatoriosImportacao"))->findChild<QTreeView*>(QStringLiteral("ListView1"));
    QCOMPARE(list->model()->index(0, 1).data().toString(), QString::number(count("SELECT MAX(import_id) FROM tbImportacao_Dados")));
    QCOMPARE(list->model()->index(0, 4).data().toString(), ana);
    QVERIFY(CaptureReporter::reports().isEmpty());
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
}

QTEST_MAIN(TstContactImportRoad)
#include "tst_contactimport_road.moc"
