// The contact import as a new user meets it, on each backend: the demonstration database, the back office
// (the real QvBackroom plugin) logged in as a new administrator, "Importar Dados" → "&Contactos", the sample
// file, "&Importar", the message and the report opened; the file again; "&Ver Relatórios de Importação".
#include "capturereporter.h"
#include "components.h"
#include "progressrecorder.h"
#include "roaddatabase.h"
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

namespace {

QWidget* visibleWindow(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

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
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    // The back office keeps its connection for the life of the process: each backend runs in a process of its own.
    bool passed = false;
    if (qv::test::RunRowInOwnProcess(QStringLiteral("road"), backend, &passed)) {
        QVERIFY(passed);
        return;
    }
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    qv::test::ProgressRecorder progress;

    RoadDatabase road(backend, dirs.dataRoot(), QStringLiteral("imports"), QStringLiteral("ana"), QStringLiteral("&0101"));
    QVERIFY2(road.ok(), qPrintable(road.error()));
    qv::db::Connection& c = road.connection();
    const QString sample = QCoreApplication::applicationDirPath() + QStringLiteral("/Samples/contactos.csv");
    const auto count = [&c](const char* sql) { return c.Scalar(QString::fromLatin1(sql)).toLongLong(); };
    const qint64 contacts = count("SELECT COUNT(*) FROM tbContactos");

    qv::ComponentError err;
    std::unique_ptr<QObject> backroom(qv::Components::CreateObject(QStringLiteral("QvBackroom.General"), &err));
    QVERIFY2(backroom, qPrintable(err.description));
    QVariantList login = road.login();
    QVariant ok;
    QVERIFY(!qv::CallByName(backroom.get(), QStringLiteral("Login"), login, &ok));
    QVERIFY(ok.toBool());
    QVariantList none;
    QVERIFY(!qv::CallByName(backroom.get(), QStringLiteral("Show"), none));
    QWidget* console = visibleWindow(QStringLiteral("frmAdmin"));
    QVERIFY(console);

    for (int run = 0; run < 2; ++run) {
        sp.p.clear();
        sp.p.answer(sample); // the file dialog
        QAction* entry = console->findChild<QAction*>(QStringLiteral("mnImportarDadosContactos"));
        QVERIFY(entry);
        entry->trigger();
        QTRY_VERIFY(visibleWindow(QStringLiteral("frmImportacaoContactos")));
        QWidget* w = visibleWindow(QStringLiteral("frmImportacaoContactos"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Importação de Contactos"));
        QCOMPARE(w->property("Ficheiro").toString(), QStringLiteral("tbOutros_Contactos"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command4")), Qt::LeftButton);
        QTRY_VERIFY2(!visibleWindow(QStringLiteral("frmImportacaoContactos")),
                     qPrintable(sp.p.messages().join(u'/') + u'|' + CaptureReporter::reports().value(0).join(u'/')));
        QVERIFY2(sp.p.messages().contains(QStringLiteral("O processo de importação de Contactos foi concluído com sucesso.")),
                 qPrintable(sp.p.messages().join(u'/') + CaptureReporter::reports().value(0).join(u'/')));
        const QString report = dirs.desktop() + QStringLiteral("/Reports/Importacao_dados.doc");
        QCOMPARE(sp.p.shown.constLast().kind, QStringLiteral("Open"));
        QCOMPARE(sp.p.shown.constLast().text, report);
        const QByteArray bytes = readAll(report);
        QVERIFY(bytes.startsWith("{\\rtf1"));
        QVERIFY(bytes.endsWith("\r\n}\r\n"));
        QVERIFY(bytes.contains("Jos\\'e9 Carlos da Silva Pereira"));
        QVERIFY(bytes.contains(run == 0 ? "Criado" : "Actualizado"));
        QCOMPARE(count("SELECT COUNT(*) FROM tbContactos"), contacts + 2); // the second run adds nothing
    }
    const QString group = QStringLiteral("Importação de ") + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbOutros_Contactos_Tipos WHERE descrit = ?"), {group}).toLongLong(), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM tbOutros_Contactos_Permitions p JOIN tbContactos c ON c.contacto_id = p.contacto_id "
                   "WHERE c.no_contribuinte IN ('509999871', '287654321') AND p.group_code = '$00011111'"), 2);

    // the viewer lists the last run first
    QAction* reports = console->findChild<QAction*>(QStringLiteral("mnImportarDadosRelatorios"));
    QVERIFY(reports);
    reports->trigger();
    QTRY_VERIFY(visibleWindow(QStringLiteral("frmRelatoriosImportacao")));
    auto* list = visibleWindow(QStringLiteral("frmRelatoriosImportacao"))->findChild<QTreeView*>(QStringLiteral("ListView1"));
    QCOMPARE(list->model()->index(0, 1).data().toString(), QString::number(count("SELECT MAX(import_id) FROM tbImportacao_Dados")));
    QCOMPARE(list->model()->index(0, 4).data().toString(), road.user());
    QVERIFY(CaptureReporter::reports().isEmpty());
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    backroom.reset();
}

QTEST_MAIN(TstContactImportRoad)
#include "tst_contactimport_road.moc"
