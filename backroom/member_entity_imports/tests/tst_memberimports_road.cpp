// The member and entity imports as a new user meets them, on each backend in a process of its own: the
// demonstration database, the back office (the real QvBackroom plugin) logged in as a new administrator,
// "Importar Dados" → "&Associados" / "&Entidades de Custos", the sample file, "&Importar", the message and
// the report; each sample twice, without and with FXForceUpdate, changing nothing but the log.
#include "capturereporter.h"
#include "components.h"
#include "progressrecorder.h"
#include "roadfixture.h"
#include "testsupport.h"
#include "modregistry.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

} // namespace

// Drives the two import windows of the back office console through their menu actions and checks
// the result in the database, once per backend row. Each row builds a fixture, signs up a user,
// plants one stored member, opens the console, and first tries a malformed file. importOnce then
// carries a sample from menu to closing message, twice for members and twice for entities. The
// order matters: the planted member must exist before the first import, and each second run is
// compared with the table counts taken after the first.
class TstMemberImportsRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Installed once before any row runs, because the reports it captures are read both in failure
    // messages and in the final check that none were made.
    void initTestCase() { CaptureReporter::install(); }
    // Qt Test pairs this with road() by name and calls road() once for each row added here.
    void road_data() { qv::test::AddBackendRows(); }
    void road();

private:
    // Kept out of the slots section, since Qt Test runs private slots as tests and this helper
    // takes arguments.
    bool importOnce(QWidget* console, qv::test::ScopedPrompter& sp, const char* entry, const QString& form, const QString& sample,
                    bool force, const QString& done);
};

// One import through its menu entry; false (with the test failed) when it does not end well.
bool TstMemberImportsRoad::importOnce(QWidget* console, qv::test::ScopedPrompter& sp, const char* entry, const QString& form,
                                      const QString& sample, bool force, const QString& done)
{
    // Messages of an earlier import would otherwise satisfy the contains() checks made after this
    // one.
    sp.p.clear();
    // Queued before the trigger, because the action asks for the file as soon as it runs.
    sp.p.answer(sample); // the file dialog; the report question takes the first button
    auto* action = console->findChild<QAction*>(QString::fromLatin1(entry));
    // No failure is recorded at this point; the caller's QVERIFY around importOnce turns the false
    // into one.
    if (!action)
        return false;
    action->trigger();
    // The Qt Test macros leave the enclosing function with a bare return, which a bool function
    // can't compile. The lambda takes that return instead, so each such block needs its own check
    // afterwards, here the null test on the window.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(qv::test::VisibleWindow(form), 10000); }();
    QWidget* w = qv::test::VisibleWindow(form);
    if (!w)
        return false;
    // the member window opens with both boxes ticked, the entity window with FXTransactions only
    [&] {
        QVERIFY(w->findChild<QCheckBox*>(QStringLiteral("FXTransactions"))->isChecked());
        QCOMPARE(w->findChild<QCheckBox*>(QStringLiteral("FXForceUpdate"))->isChecked(), form == QLatin1String("frmImportacaoAssociados"));
        auto* label3 = w->findChild<QLabel*>(QStringLiteral("Label3"));
        QVERIFY(label3 && label3->text().startsWith(QStringLiteral("Se o cliente já existir no sistema")));
        for (const char* picture : {"Image1", "Image2"}) {
            auto* image = w->findChild<QLabel*>(QString::fromLatin1(picture));
            // A label can exist and still show nothing, so the picture must be both visible and
            // loaded. The label's name serves as the failure text.
            QVERIFY2(image && image->isVisible() && !image->pixmap().isNull(), picture);
        }
    }();
    // A failed macro left only the lambda, so without this check the import would go on after a
    // failed window test.
    if (QTest::currentTestFailed())
        return false;
    // Set in both directions, since the defaults differ: the first member run has to clear a
    // ticked box, and the second entity run has to tick a cleared one.
    w->findChild<QCheckBox*>(QStringLiteral("FXForceUpdate"))->setChecked(force);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command4")), Qt::LeftButton);
    [&] {
        // The closing of the window marks the end of the import. If it stays open, the failure
        // text shows the prompts so far and the first captured report.
        QTRY_VERIFY2(!qv::test::VisibleWindow(form), qPrintable(sp.p.messages().join(u'/') + u'|' + CaptureReporter::reports().value(0).join(u'/')));
    }();
    if (QTest::currentTestFailed())
        return false;
    [&] { QVERIFY2(sp.p.messages().contains(done), qPrintable(sp.p.messages().join(u'/'))); }();
    return !QTest::currentTestFailed();
}

void TstMemberImportsRoad::road()
{
    QFETCH(QString, backend);
    QV_ROAD_ROW_IN_OWN_PROCESS("road", backend);

    // The references taken below point into this fixture, so it has to outlive every use of them.
    qv::test::Road road(backend, QStringLiteral("memimp"));
    auto& dirs = road.dirs;
    auto& sp = road.sp;
    QVERIFY2(road.ok(), qPrintable(road.error()));
    qv::db::Connection& c = road.connection();
    const QString ana = road.SignUp(QStringLiteral("ana"), QStringLiteral("&0101"), QStringLiteral("ana-secret"));
    QVERIFY2(!ana.isEmpty(), qPrintable(road.error()));
    road.WriteSetting(QStringLiteral("Templates"), road.ProgramFolder(QStringLiteral("Templates")));
    // a stored member the file finds by its code "007"
    const qint64 stored = c.Scalar(QStringLiteral("SELECT MIN(contacto_id) FROM tbAssociados")).toLongLong();
    // The code is stored as '7' while the file says "007", so the match has to ignore leading
    // zeros. 'Guardado' is a marker: the run without force must keep it and the forced run must
    // replace it. The == 1 proves that exactly one row was prepared.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbAssociados SET auxiliar = '7', diverso1 = 'Guardado' WHERE contacto_id = ?"), {stored}) == 1);
    const QString samples = QCoreApplication::applicationDirPath() + QStringLiteral("/Samples/");
    // Also used to read single ids and not just counts. A null result converts to 0, which is why
    // an id read this way is tested for > 0 before use.
    const auto count = [&c](const QString& sql, const QVariantList& params = {}) { return c.Scalar(sql, params).toLongLong(); };
    const auto value = [&c](const QString& sql, const QVariantList& params = {}) { return c.Scalar(sql, params); };
    // every table the imports write, without the rows of the line that has no key (new on every run)
    const auto counts = [&count] {
        // The list holds 20 counts in a fixed order, 14 filtered by contact and 6 whole tables, so
        // two snapshots can be compared entry by entry. Counts reveal added or removed rows but
        // not changed values, which need checks of their own.
        QList<qint64> n;
        const QString outside = QStringLiteral(" WHERE contacto_id NOT IN (SELECT contacto_id FROM tbContactos WHERE nome_union = 'Carlos Sem Código')");
        for (const char* t : {"tbContactos", "tbContactos_Singulares", "tbContactos_Institucionais", "tbContactos_Moradas", "tbContactos_Telefones",
                              "tbContactos_Emails", "tbContactos_Obs", "tbContactos_Tipos_Links", "tbAssociados", "tbClientes",
                              "tbAssociados_Permitions", "tbClientes_Permitions", "tbEntidades_Custos", "tbEntidades_Custos_Permitions"})
            n << count(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t) + outside);
        // These tables have no filter on the contact: a repeated import must reuse their rows,
        // even for the line without a key.
        for (const char* t : {"tbAssociados_Tipos", "tbEntidades_Custos_Tipos", "tbContactos_Institucionais_Areas_Negocio",
                              "tbContactos_Institucionais_Tipos", "tbEstados_Civis", "tbAssociados_Categorias"})
            n << count(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t));
        return n;
    };

    QWidget* console = road.OpenConsole(ana, QStringLiteral("ana-secret"));
    QVERIFY2(console, qPrintable(road.error()));
    const QString report = dirs.desktop() + QStringLiteral("/Reports/Importacao_dados.doc");

    // a refused file: the reader's message with its line, no window, nothing written
    {
        QFile bad(dirs.dataRoot() + QStringLiteral("/mau.csv"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("auxiliar;nome_completo\n1;Ana\n2;\"Rui\n");
        // Closing flushes the text to disk before the import opens the file.
        bad.close();
        const qint64 headers = count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados"));
        for (const char* entry : {"mnImportarDadosAssociados", "mnImportarDadosEntidades"}) {
            sp.p.clear();
            sp.p.answer(bad.fileName());
            console->findChild<QAction*>(QString::fromLatin1(entry))->trigger();
            QTRY_VERIFY(!sp.p.messages().isEmpty());
            QVERIFY2(sp.p.messages().constLast().startsWith(QStringLiteral("O ficheiro não foi importado: linha 3: ")),
                     qPrintable(sp.p.messages().join(u'/')));
            QVERIFY(!qv::test::VisibleWindow(QStringLiteral("frmImportacaoAssociados")) && !qv::test::VisibleWindow(QStringLiteral("frmImportacaoEntidades")));
        }
        // Both refused attempts together must leave the number of import headers as it was,
        // although the line for Ana is well formed.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados")), headers);
    }
    // The imports put new members and entities in a group named after the current day, with day
    // and month always in two digits.
    const QString group = QStringLiteral("Importação de ") + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));

    // members: the window opens with both boxes ticked
    QList<qint64> after;
    for (int run = 0; run < 2; ++run) {
        const qint64 headers = count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados"));
        QVERIFY(importOnce(console, sp, "mnImportarDadosAssociados", QStringLiteral("frmImportacaoAssociados"),
                           samples + QStringLiteral("associados.csv"), run == 1,
                           QStringLiteral("O processo de importação de Contactos foi concluído com sucesso.")));
        // The prompter takes the first button of this question, so the last thing shown must be
        // the opening of the report.
        QVERIFY(sp.p.messages().contains(QStringLiteral("Deseja ver um relatorio relativo a esta importação de dados?")));
        QCOMPARE(sp.p.shown.constLast().kind, QStringLiteral("Open"));
        QCOMPARE(sp.p.shown.constLast().text, report);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados")), headers + 1);
        // Exactly one header was added just above, so the highest id is the one of this run. Its 4
        // detail rows stand for the 4 lines of the sample.
        const qint64 id = count(QStringLiteral("SELECT MAX(import_id) FROM tbImportacao_Dados"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ?"), {id}), 4);
        if (run == 0) {
            after = counts();
            // fill keeps
            QCOMPARE(value(QStringLiteral("SELECT diverso1 FROM tbAssociados WHERE contacto_id = ?"), {stored}).toString(), u"Guardado"_qs);
        } else {
            QCOMPARE(counts(), after);
            // On the second run the stored member and the two coded ones are found again, while
            // the line without a key is added anew: 4 - 1 = 3.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ? AND operacao_id = 1"), {id}), 3);
            // overwrite replaces
            QCOMPARE(value(QStringLiteral("SELECT diverso1 FROM tbAssociados WHERE contacto_id = ?"), {stored}).toString(),
                     u"Actualizado pela importação"_qs);
        }
    }
    const qint64 maria = count(QStringLiteral("SELECT contacto_id FROM tbAssociados WHERE auxiliar = '101'"));
    // Guards the checks below, which would otherwise query contact 0 and fail with misleading
    // numbers.
    QVERIFY(maria > 0);
    // The creator is 'sa' even though the console is logged in as ana.
    QCOMPARE(value(QStringLiteral("SELECT created_by FROM tbContactos WHERE contacto_id = ?"), {maria}).toString(), u"sa"_qs);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Singulares WHERE contacto_id = ? AND sexo_id = 2"), {maria}), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = ? AND contacto_tipo_id IN (10, 100)"), {maria}), 2);
    // the two coded members and the line without a key on each run, in one group of the day
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados a JOIN tbAssociados_Tipos t ON t.tipo_id = a.tipo_id WHERE t.descrit = ?"),
                   {group}), 4);
    // The second run must find the group made by the first and not create a twin.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Tipos WHERE descrit = ?"), {group}), 1);
    // Compared as text because the leading zero has to survive the import; read as a number it
    // would be 123. The same holds for the three zeros that open the 21-digit nib below.
    QCOMPARE(value(QStringLiteral("SELECT site_password FROM tbAssociados WHERE contacto_id = ?"), {maria}).toString(), u"0123"_qs);
    QCOMPARE(value(QStringLiteral("SELECT no_socio FROM tbAssociados WHERE contacto_id = ?"), {maria}).toString(), u"501"_qs);
    QCOMPARE(value(QStringLiteral("SELECT nib FROM tbAssociados WHERE contacto_id = ?"), {maria}).toString(), u"000712345678901234567"_qs);
    // All six joins are inner joins, so a single missing or wrong link drops the count from 1 to
    // 0.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados a JOIN tbAssociados_Empresas e ON e.empresa_id = a.empresa_id "
                                  "JOIN tbAssociados_Bases b ON b.base_id = a.base_id JOIN tbAssociados_Categorias k ON k.categoria_id = a.categoria_id "
                                  "JOIN tbAssociados_Situacoes_Laborais s ON s.situacao_laboral_id = a.situacao_laboral_id "
                                  "JOIN tbAssociados_Modos_Pagamentos m ON m.modo_pagamento_id = a.modo_pagamento_id "
                                  "JOIN tbAssociados_Equipamentos q ON q.equipamento_id = a.equipamento_id "
                                  "WHERE a.contacto_id = ? AND e.auxiliar = '10' AND b.auxiliar = 'LX' AND k.auxiliar = 'EF' AND s.auxiliar = '1' "
                                  "AND m.auxiliar = 'DD' AND q.auxiliar = '1'"), {maria}), 1);
    QCOMPARE(value(QStringLiteral("SELECT e.auxiliar FROM tbContactos_Singulares s JOIN tbEstados_Civis e ON e.estado_civil_id = s.estado_civil_id "
                                  "WHERE s.contacto_id = ?"), {maria}).toString(), u"C"_qs);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbClientes WHERE contacto_id = ?"), {maria}), 1);
    // A count of exactly 1 after two runs also shows that the forced run added no second
    // permission row.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Permitions WHERE contacto_id = ? AND group_code = '$00011111'"), {maria}), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbClientes_Permitions WHERE contacto_id = ? AND group_code = '$00011111'"), {maria}), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Telefones WHERE contacto_id = ? AND telefone = '912345678' "
                                  "AND telefone_tipo_id = 3"), {maria}), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Moradas WHERE contacto_id = ?"), {maria}), 1);
    // The planted member had its data kept on the first run, yet it must end up with the address
    // from the file, and only once.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Moradas WHERE contacto_id = ? AND morada = 'Rua Nova, 7'"), {stored}), 1);

    // cost entities: the window opens with FXForceUpdate cleared; the report opens without a question
    for (int run = 0; run < 2; ++run) {
        // Same pattern as the members: run 0 without force sets a new baseline in after, since the
        // entities add rows of their own, and run 1 with force must match it.
        QVERIFY(importOnce(console, sp, "mnImportarDadosEntidades", QStringLiteral("frmImportacaoEntidades"),
                           samples + QStringLiteral("entidades.csv"), run == 1,
                           QStringLiteral("O processo de importação de Entidades foi concluído com sucesso.")));
        QVERIFY(!sp.p.messages().contains(QStringLiteral("Deseja ver um relatorio relativo a esta importação de dados?")));
        QCOMPARE(sp.p.shown.constLast().text, report);
        if (run == 0)
            after = counts();
        else
            QCOMPARE(counts(), after);
    }
    const qint64 shop = count(QStringLiteral("SELECT contacto_id FROM tbContactos WHERE no_contribuinte = '507111222'"));
    // Reads the value itself, not a number of rows: 2 for the shop, which has an institutional
    // record, and 1 for rita below.
    QCOMPARE(count(QStringLiteral("SELECT genero_id FROM tbContactos WHERE contacto_id = ?"), {shop}), 2);
    // Upper-cased before comparing, so the case in which the area is stored doesn't matter.
    QCOMPARE(value(QStringLiteral("SELECT a.descrit FROM tbContactos_Institucionais i JOIN tbContactos_Institucionais_Areas_Negocio a "
                                  "ON a.area_negocio_id = i.area_negocio_id WHERE i.contacto_id = ?"), {shop}).toString().toUpper(),
             u"COMÉRCIO A RETALHO"_qs);
    QCOMPARE(value(QStringLiteral("SELECT t.descrit FROM tbContactos_Institucionais i JOIN tbContactos_Institucionais_Tipos t "
                                  "ON t.tipo_sociedade_id = i.tipo_sociedade_id WHERE i.contacto_id = ?"), {shop}).toString(), u"Lda"_qs);
    // One row only, so the company type was neither duplicated by the second run nor added beside
    // an existing one.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Institucionais_Tipos WHERE descrit = 'Lda'")), 1);
    const qint64 rita = count(QStringLiteral("SELECT contacto_id FROM tbContactos WHERE no_contribuinte = '298765431'"));
    QCOMPARE(count(QStringLiteral("SELECT genero_id FROM tbContactos WHERE contacto_id = ?"), {rita}), 1);
    // The group has the same text as that of the members but lives in the entities' own type
    // table. Both entities must be in it.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbEntidades_Custos e JOIN tbEntidades_Custos_Tipos t ON t.tipo_id = e.tipo_id "
                                  "WHERE t.descrit = ? AND e.contacto_id IN (?, ?)"), {group, shop, rita}), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_tipo_id = 15 AND contacto_id IN (?, ?)"), {shop, rita}), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbEntidades_Custos_Permitions WHERE group_code = '$00011111' AND contacto_id IN (?, ?)"),
                   {shop, rita}), 2);
    // Catches errors that were reported during the run without stopping an import or changing its
    // messages.
    QVERIFY2(CaptureReporter::reports().isEmpty(), qPrintable(CaptureReporter::reports().value(0).join(u'/')));
    // The loop walks a list returned by value, so closing windows doesn't disturb it. The windows
    // go before the back office itself is closed.
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    road.CloseBackroom();
}

// Creates the QApplication that the widgets need. The moc include after it is required because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TstMemberImportsRoad)
#include "tst_memberimports_road.moc"
