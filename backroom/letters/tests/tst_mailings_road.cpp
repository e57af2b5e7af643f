// Letter mailings as a new user meets them, on each backend: the demonstration database, the back office
// (the real QvBackroom plugin) logged in as a new administrator, "Criar Mailings (Cartas)" → "Clientes",
// a new batch of a receipts type for this month (the dates typed into the pickers), "&Finalizar"; the batch in the database and the document
// read back; a credit batch on its negative body; an earlier batch published again, separately, after a
// policy's mailing contact changed; the build refused without its right.
#include "roadfixture.h"
#include "capturereporter.h"
#include "components.h"
#include "modregistry.h"
#include "progressrecorder.h"
#include "rtfreader.h"
#include "testsupport.h"
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QStringDecoder>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

bool pick(QTreeWidget* list, int column, const QString& text)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(column) == text) {
            list->setCurrentItem(list->topLevelItem(i));
            return true;
        }
    return false;
}

/** Plain text of each letter of a document. */
QStringList letterTexts(const QByteArray& bytes)
{
    QStringList letters;
    // Unescaped amounts hold the code page's "€" as a raw byte.
    QStringDecoder cp1252("windows-1252");
    for (const QString& page : QString(cp1252(bytes)).split(QStringLiteral("\\page")))
        letters << qv::rtf::FragmentToPlainText(page);
    return letters;
}

/** Types a date into a date picker as a clerk does: a click on its day, then the digits. */
void typeDate(QDateEdit* box, const QDate& date)
{
    QVERIFY(box);
    box->activateWindow();
    auto* text = box->findChild<QLineEdit*>();
    QVERIFY(text);
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->fontMetrics().horizontalAdvance(QLatin1Char('0')) / 2 + 2, text->height() / 2));
    QTest::qWait(1);
    QTest::keyClicks(box, date.toString(QStringLiteral("ddMMyyyy")));
    QCOMPARE(box->date(), date);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/** Starts "{\rtf1", braces balance and the root closes only at the last "}". */
bool wellFormed(const QByteArray& bytes)
{
    if (!bytes.startsWith("{\\rtf1"))
        return false;
    int depth = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\\') {
            ++i;
            continue;
        }
        depth += bytes[i] == '{' ? 1 : bytes[i] == '}' ? -1 : 0;
        if (depth == 0 && i < bytes.size() - 3)
            return false;
    }
    return depth == 0;
}

} // namespace

class TstMailingsRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CaptureReporter::install(); }
    void road_data() { qv::test::AddBackendRows(); }
    void road();

private:
    // the road's steps, in order
    void seedReceiptsAndTypes();
    void firstBatch();
    void batchRows();
    void batchDocument();
    void creditBatch();
    void batchAgainSeparately();
    void withoutTheRightToBuild();

    /** "Criar Mailings (Cartas)" → "Clientes": the wizard, or nullptr. */
    QWidget* openWizard();
    /** A new batch of the mailing type typeName over this month, up to its last page. */
    void newBatch(QWidget* w, const QString& typeName);

    qv::test::Road* m_road = nullptr;
    qv::db::Connection* m_c = nullptr;
    QWidget* m_console = nullptr;
    QString m_carla;              // the administrator
    QDate m_today;
    qint64 m_company = 0, m_person = 0, m_policy = 0;
    qint64 m_counter = 0;         // the last mailing number given before the road
    qint64 m_lote = 0;            // the first batch
    QString m_document;           // where the letters are written
};

void TstMailingsRoad::road()
{
    QFETCH(QString, backend);
    QV_ROAD_ROW_IN_OWN_PROCESS("road", backend);

    // The demonstration database and a new administrator.
    qv::test::Road road(backend, QStringLiteral("mailings"));
    m_road = &road;
    QVERIFY2(road.ok(), qPrintable(road.error()));
    m_c = &road.connection();
    m_carla = road.SignUp(QStringLiteral("carla"), QStringLiteral("&0201"), QStringLiteral("carla-secret"));
    QVERIFY2(!m_carla.isEmpty(), qPrintable(road.error()));
    road.WriteSetting(QStringLiteral("Templates"), road.ProgramFolder(QStringLiteral("Templates")));
    m_today = QDate::currentDate();
    seedReceiptsAndTypes();
    if (QTest::currentTestFailed())
        return;

    // The back office, logged in, shows its console: "Criar Mailings (Cartas)" → "Clientes".
    m_console = road.OpenConsole(m_carla, QStringLiteral("carla-secret"));
    QVERIFY2(m_console, qPrintable(road.error()));
    qv::test::RunSteps(this, {&TstMailingsRoad::firstBatch, &TstMailingsRoad::batchRows, &TstMailingsRoad::batchDocument, &TstMailingsRoad::creditBatch, &TstMailingsRoad::batchAgainSeparately, &TstMailingsRoad::withoutTheRightToBuild});
}

QWidget* TstMailingsRoad::openWizard()
{
    m_console->findChild<QAction*>(QStringLiteral("mnMailingsClientes"))->trigger();
    return qv::test::VisibleWindow(QStringLiteral("frmMaillings"));
}

void TstMailingsRoad::newBatch(QWidget* w, const QString& typeName)
{
    qv::test::Child<QRadioButton>(w, "FXWelcomeBatch")->click();
    qv::test::Click(w, "Command2");
    QVERIFY(qv::test::Child<QWidget>(w, "Frame2n")->isVisible());
    QVERIFY(pick(qv::test::Child<QTreeWidget>(w, "ListView1"), 0, typeName));
    qv::test::Click(w, "Command2");
    // The server's date preset in both pickers; the range set to this month.
    QCOMPARE(qv::test::Child<QDateEdit>(w, "FXData_Fim")->date(), m_today);
    QCOMPARE(qv::test::Child<QDateEdit>(w, "FXData_Inicio")->date(), m_today);
    typeDate(qv::test::Child<QDateEdit>(w, "FXData_Inicio"), QDate(m_today.year(), m_today.month(), 1));
    typeDate(qv::test::Child<QDateEdit>(w, "FXData_Fim"), QDate(m_today.year(), m_today.month(), m_today.daysInMonth()));
    qv::test::Click(w, "Command2");
    QVERIFY(qv::test::Child<QWidget>(w, "Frame4n")->isVisible());
    QVERIFY(qv::test::Child<QPushButton>(w, "Command9")->isEnabled());
}

void TstMailingsRoad::seedReceiptsAndTypes()
{
    // The fixture: a company and a person, the person's policy writing to the company, receipts and a
    // credit of this month, and two mailing types of its own over them.
    m_company = m_c->Scalar(QStringLiteral("SELECT MAX(contacto_id) + 100 FROM tbContactos")).toLongLong();
    m_person = m_company + 1;
    const QString contact = QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, created_by, "
                                           "modified_by) VALUES (?, ?, ?, ?, ?, 'sa', 'sa')");
    QVERIFY(m_c->Execute(contact, {m_company, u"Oficina Ramalho, Lda."_qs, 2, "OR", "509000001"}) == 1);
    QVERIFY(m_c->Execute(contact, {m_person, u"Inês Tavares"_qs, 1, "IT", "209000002"}) == 1);
    QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbContactos_Moradas_Cpostais (codigo, localidade) VALUES ('3000-100', 'Coimbra')")) == 1);
    const QVariant coimbra = m_c->Scalar(QStringLiteral("SELECT MAX(cpostal_id) FROM tbContactos_Moradas_Cpostais"));
    const QString address = QStringLiteral("INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal_id, cpostal, localidade_descrit, "
                                           "morada_default) VALUES (?, ?, ?, ?, ?, 1)");
    QVERIFY(m_c->Execute(address, {m_company, u"Rua da Sofia, 12"_qs, coimbra, QVariant(), QVariant()}) == 1);
    QVERIFY(m_c->Execute(address, {m_person, u"Rua Direita, 5"_qs, QVariant(), "4700-001", "Braga"}) == 1);
    m_policy = m_c->Scalar(QStringLiteral("SELECT COALESCE(MAX(apolice_id), 0) + 1 FROM tbClientes_Apolices")).toLongLong();
    const QString pol = QStringLiteral("INSERT INTO tbClientes_Apolices (apolice_id, contacto_id, apolice_no, envio_contacto_id) VALUES (?, ?, ?, ?)");
    QVERIFY(m_c->Execute(pol, {m_policy, m_company, "PR-1", QVariant()}) == 1);
    QVERIFY(m_c->Execute(pol, {m_policy + 1, m_person, "PR-2", m_company}) == 1);
    const QString receipt = QStringLiteral("INSERT INTO tbClientes_Recibos (apolice_id, contacto_id, tipo_id, recibo_no, data_emissao, data_vencimento, "
                                           "premio_total, total_divida) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    const QDateTime due(m_today, QTime(10, 0));
    QVERIFY(m_c->Execute(receipt, {m_policy, m_company, 1, "RT-1", due, due, 100, 100}) == 1);
    QVERIFY(m_c->Execute(receipt, {m_policy + 1, m_person, 1, "RT-2", due, due, 50, 50}) == 1);
    QVERIFY(m_c->Execute(receipt, {m_policy, m_company, 1, "RT-3", due, due, 30, 30}) == 1);
    QVERIFY(m_c->Execute(receipt, {m_policy, m_company, 3, "ET-1", due, QVariant(), 40, 0}) == 1);
    QVERIFY(m_c->Execute(QStringLiteral("DELETE FROM tbMailling_Tipos")) >= 0);
    const QString type = QStringLiteral("INSERT INTO tbMailling_Tipos (tipo_id, descrit, data, tabela, strwhere, working_view, doc, doc_negativo, "
                                        "related_id) VALUES (?, ?, ?, 'vwClientes_Recibos', ?, 'vwClientes_Recibos', 'Aviso_Recibos.doc', ?, 'recibo_id')");
    QVERIFY(m_c->Execute(type, {1, "Recibos do ensaio", "data_vencimento", "recibo_no LIKE 'RT-%'", QVariant()}) == 1);
    QVERIFY(m_c->Execute(type, {3, "Estornos do ensaio", "data_emissao", "recibo_no LIKE 'ET-%'", "Aviso_Estornos.doc"}) == 1);
    // The last number given: the greatest, a Null counting as 1.
    m_counter = m_c->Scalar(QStringLiteral("SELECT MAX(COALESCE(mailling_no, 1)) FROM tbContadores")).toLongLong();
    m_document = m_road->dirs.desktop() + QStringLiteral("/Reports/Aviso_Recibos.doc");
}

void TstMailingsRoad::firstBatch()
{
    QWidget* w = openWizard();
    QVERIFY(w);
    newBatch(w, QStringLiteral("Recibos do ensaio"));
    m_road->sp.p.clear();
    CaptureReporter::reports().clear();
    qv::test::Click(w, "Command9");
    QVERIFY2(CaptureReporter::reports().isEmpty(), qPrintable(CaptureReporter::reports().value(0).join(u'|')));
    QCOMPARE(m_road->sp.p.messages(), QStringList{QStringLiteral("Lote construído com sucesso.")});
    QCOMPARE(m_road->sp.p.shown.last().kind, QStringLiteral("Open"));
    QCOMPARE(m_road->sp.p.shown.last().text, m_document);
    QTRY_VERIFY(!qv::test::VisibleWindow(QStringLiteral("frmMaillings")));
}

void TstMailingsRoad::batchRows()
{
    // The batch: its user, every notice at the policy's mailing contact or its own, the default address,
    // one number per addressee continuing the counter.
    m_lote = m_c->Scalar(QStringLiteral("SELECT MAX(lote_id) FROM tbMailling")).toLongLong();
    QCOMPARE(m_c->Scalar(QStringLiteral("SELECT created_by FROM tbMailling WHERE lote_id = ?"), {m_lote}).toString(), m_carla);
    const auto rows = m_c->OpenRecordset(QStringLiteral("SELECT r.recibo_no, d.contacto_id, d.mailling_no, m.morada FROM tbMailling_Details d "
                                                     "JOIN tbClientes_Recibos r ON r.recibo_id = d.related_id "
                                                     "JOIN tbContactos_Moradas m ON m.morada_id = d.morada_id WHERE d.lote_id = ? ORDER BY r.recibo_no"),
                                      {m_lote});
    QCOMPARE(rows->RecordCount(), 3);
    for (rows->MoveFirst(); !rows->EOF_(); rows->MoveNext()) {
        QCOMPARE(rows->Value(1).toLongLong(), m_company);
        QCOMPARE(rows->Value(2).toLongLong(), m_counter + 1);
        QCOMPARE(rows->Value(3).toString(), u"Rua da Sofia, 12"_qs);
    }
    QCOMPARE(m_c->Scalar(QStringLiteral("SELECT MAX(mailling_no) FROM tbContadores")).toLongLong(), m_counter + 1);
}

void TstMailingsRoad::batchDocument()
{
    // The document: one letter, the company's, its receipts in order and their total.
    const QByteArray bytes = readAll(m_document);
    QVERIFY(wellFormed(bytes));
    QCOMPARE(bytes.count("\\page"), 0);
    const QString letter = letterTexts(bytes).value(0);
    for (const QString& part : {u"Exmos Senhores"_qs, u"Oficina Ramalho, Lda."_qs, u"3000-100 Coimbra"_qs, u"€ 180,00"_qs,
                                u"Quorvel Demonstração, Lda."_qs})
        QVERIFY2(letter.contains(part), qPrintable(part + u'\n' + letter));
    QVERIFY2(letter.indexOf(QStringLiteral("RT-1")) < letter.indexOf(QStringLiteral("RT-2"))
                 && letter.indexOf(QStringLiteral("RT-2")) < letter.indexOf(QStringLiteral("RT-3")),
             qPrintable(letter));
}

void TstMailingsRoad::creditBatch()
{
    // A credit: the negative body.
    QWidget* w = openWizard();
    QVERIFY(w);
    newBatch(w, QStringLiteral("Estornos do ensaio"));
    qv::test::Click(w, "Command9");
    QTRY_VERIFY(!qv::test::VisibleWindow(QStringLiteral("frmMaillings")));
    const QString letter = letterTexts(readAll(m_document)).value(0);
    QVERIFY2(letter.contains(u"foram emitidos a seu favor"_qs) && letter.contains(u"€ - 40,00"_qs), qPrintable(letter));
}

void TstMailingsRoad::batchAgainSeparately()
{
    // The first batch again, separately, after the person's policy names her as its mailing contact.
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbClientes_Apolices SET envio_contacto_id = ? WHERE apolice_id = ?"), {m_person, m_policy + 1}) == 1);
    QWidget* w = openWizard();
    QVERIFY(w);
    qv::test::Child<QRadioButton>(w, "FXWelcomeLastBatches")->click();
    qv::test::Click(w, "Command2");
    auto* batches = qv::test::Child<QTreeWidget>(w, "ListView2");
    QCOMPARE(batches->topLevelItem(0)->text(2), QStringLiteral("Estornos do ensaio")); // newest first
    QVERIFY(pick(batches, 1, QString::number(m_lote)));
    QCOMPARE(batches->currentItem()->text(3), m_carla);
    qv::test::Child<QRadioButton>(w, "Option8")->click();
    m_road->sp.p.clear();
    qv::test::Click(w, "Command9");
    QCOMPARE(m_road->sp.p.shown.last().kind, QStringLiteral("Open"));
    QVERIFY(qv::test::VisibleWindow(QStringLiteral("frmMaillings"))); // stays open
    const QByteArray bytes = readAll(m_document);
    QVERIFY(wellFormed(bytes));
    const QStringList letters = letterTexts(bytes);
    QCOMPARE(letters.size(), 3);
    QVERIFY2(letters[1].contains(u"Inês Tavares"_qs) && letters[1].contains(u"4700-001 Braga"_qs) && letters[1].contains(QStringLiteral("RT-2")),
             qPrintable(letters[1]));
    qv::test::Click(w, "Command3");
    QTRY_VERIFY(!qv::test::VisibleWindow(QStringLiteral("frmMaillings")));
}

void TstMailingsRoad::withoutTheRightToBuild()
{
    // Without the right to build: the message, nothing written, the wizard open.
    QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbSecurityPolicies SET users_groups = '' WHERE code = '#0005'")) == 1);
    const qint64 before = m_c->Scalar(QStringLiteral("SELECT COUNT(*) FROM tbMailling")).toLongLong();
    QWidget* w = openWizard();
    QVERIFY(w);
    newBatch(w, QStringLiteral("Recibos do ensaio"));
    m_road->sp.p.clear();
    qv::test::Click(w, "Command9");
    QVERIFY(m_road->sp.p.messages().value(0).startsWith(QStringLiteral("Não tem permissões para produzir lotes de cartas")));
    QCOMPARE(m_road->sp.p.shown[0].title, QStringLiteral("Sistema de Segurança"));
    QCOMPARE(m_c->Scalar(QStringLiteral("SELECT COUNT(*) FROM tbMailling")).toLongLong(), before);
    QVERIFY(qv::test::VisibleWindow(QStringLiteral("frmMaillings")));
    qv::test::Click(w, "Command3");
}

QTEST_MAIN(TstMailingsRoad)
#include "tst_mailings_road.moc"
