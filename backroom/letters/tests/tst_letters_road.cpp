// Personalised letters as a new user meets them, on each backend: the demonstration database, the back
// office (the real QvBackroom plugin) logged in as a new administrator, the console's "Criar Mailings
// (Cartas)" → "Clientes", the demonstration template, a category, "&Finalizar"; the document read back;
// the page checks; and Mailing_Personalizado by name, as the member record calls it.
#include "roadfixture.h"
#include "capturereporter.h"
#include "components.h"
#include "modregistry.h"
#include "progressrecorder.h"
#include "rtfreader.h"
#include "testsupport.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QtTest>

namespace {

class PickerDouble : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool bAssociados MEMBER bAssociados)
public:
    bool bAssociados = true;
    static inline QStringList calls;
    Q_INVOKABLE void ShowForm(const QString& file = QString())
    {
        calls << QStringLiteral("ShowForm(%1) %2").arg(file).arg(bAssociados);
    }
    Q_INVOKABLE void UnloadForm() { calls << QStringLiteral("UnloadForm"); }
};

const QString kTemplate = QStringLiteral("Carta de Demonstração.doc");

void chooseTemplate(QWidget* w, const QString& name)
{
    auto* list = qv::test::Child<QListWidget>(w, "File1");
    const auto found = list->findItems(name, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    list->setCurrentItem(found.first());
}

QString messages(const qv::test::ScopedPrompter& sp)
{
    return sp.p.messages().join(QStringLiteral(" / "));
}

/** The letters as the reader gives them back, one per page. */
QStringList letterTexts(const QByteArray& bytes)
{
    QStringList letters;
    const QStringList pages = QString::fromLatin1(bytes).split(QStringLiteral("\\page"));
    for (const QString& page : pages)
        letters << qv::rtf::FragmentToPlainText(page);
    return letters;
}

} // namespace

class TstLettersRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CaptureReporter::install();
        qv::Components::RegisterClass(QStringLiteral("QvPeoplePicker.General"), [] { return new PickerDouble; });
    }
    void road_data() { qv::test::AddBackendRows(); }
    void road();

private:
    // the road's steps, in order, each from where the one before left the console
    void templatePage();
    void recipientChecks();
    void categoryFinished();
    void documentStructure();
    void oneLetterByName();
    void wordProcessorReadsThem();
    void emailCampaigns();

    qv::test::Road* m_road = nullptr;
    QWidget* m_console = nullptr;
    QWidget* m_wizard = nullptr;  // "Mailings (Cartas)"
    QString m_templates;          // the user's templates folder
    QString m_document;           // the letters written
    qint64 m_contacts = 0;        // contacts before the road
    qint64 m_beatriz = 0;         // the contact of the letter by name
};

void TstLettersRoad::road()
{
    QFETCH(QString, backend);
    QV_ROAD_ROW_IN_OWN_PROCESS("road", backend);
    PickerDouble::calls.clear();

    // The demonstration database and a new administrator, ana.
    qv::test::Road road(backend, QStringLiteral("letters"));
    m_road = &road;
    QVERIFY2(road.ok(), qPrintable(road.error()));
    const QString ana = road.SignUp(QStringLiteral("ana"), QStringLiteral("&0101"), QStringLiteral("ana-secret"));
    QVERIFY2(!ana.isEmpty(), qPrintable(road.error()));
    // The user's templates: the demonstration letter, as the installation ships it.
    m_templates = road.dirs.dataRoot() + QStringLiteral("/Templates");
    QVERIFY(QDir().mkpath(m_templates + QStringLiteral("/UserTemplates")));
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Templates/UserTemplates/") + kTemplate,
                        m_templates + QStringLiteral("/UserTemplates/") + kTemplate));
    road.WriteSetting(QStringLiteral("Templates"), m_templates);
    m_contacts = road.connection().Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos")).toLongLong();

    // The back office, logged in, shows its console.
    m_console = road.OpenConsole(ana, QStringLiteral("ana-secret"));
    QVERIFY2(m_console, qPrintable(road.error() + u' ' + messages(road.sp)));
    qv::test::RunSteps(this, {&TstLettersRoad::templatePage, &TstLettersRoad::recipientChecks,
                              &TstLettersRoad::categoryFinished, &TstLettersRoad::documentStructure,
                              &TstLettersRoad::oneLetterByName, &TstLettersRoad::wordProcessorReadsThem,
                              &TstLettersRoad::emailCampaigns});
}

void TstLettersRoad::templatePage()
{
    // "Criar Mailings (Cartas)" → "Clientes".
    QAction* clients = m_console->findChild<QAction*>(QStringLiteral("mnMailingsClientes"));
    QVERIFY(clients);
    QCOMPARE(clients->text(), QStringLiteral("Clientes"));
    clients->trigger();
    QTRY_VERIFY(qv::test::VisibleWindow(QStringLiteral("frmMaillings")));
    m_wizard = qv::test::VisibleWindow(QStringLiteral("frmMaillings"));
    QCOMPARE(m_wizard->windowTitle(), QStringLiteral("Mailings (Cartas)"));
    QCOMPARE(m_wizard->property("strView").toString(), QStringLiteral("vwClientes_Completos"));

    // The template page: the folder made under Templates and written back; "&Novo" refuses "../x".
    qv::test::Click(m_wizard, "Command2");
    QCOMPARE(modRegistry::ObterValorString(qv::test::Road::MainKey, QStringLiteral("UserTemplates")).toString(), m_templates + QStringLiteral("/UserTemplates"));
    m_road->sp.p.answer(QStringLiteral("../x"));
    qv::test::Child<QAction>(m_wizard, "criar")->trigger();
    QCOMPARE(m_road->sp.p.messages(), QStringList{"Não é possível criar o ficheiro porque o nome indicado contém caracteres inválidos."});
    QVERIFY(!QFileInfo::exists(m_templates + QStringLiteral("/x.doc")));
    m_road->sp.p.clear();
    qv::test::Click(m_wizard, "Command2"); // no template chosen
    QCOMPARE(m_road->sp.p.messages(), QStringList{"Tem de indicado um documento para continuar."});
    chooseTemplate(m_wizard, kTemplate);
    m_road->sp.p.clear();
    qv::test::Child<QAction>(m_wizard, "abrir")->trigger(); // the word processor, with the contacts picker beside it
    QCOMPARE(PickerDouble::calls, QStringList{"ShowForm() 0"});
    QCOMPARE(m_road->sp.p.shown.value(0).kind, QStringLiteral("Open"));
    qv::test::Click(m_wizard, "Command2");
    QCOMPARE(PickerDouble::calls.last(), QStringLiteral("UnloadForm"));
}

void TstLettersRoad::recipientChecks()
{
    // The recipient page's checks, each losing nothing.
    m_road->sp.p.clear();
    qv::test::Click(m_wizard, "Command9"); // the search option, nothing searched
    qv::test::Child<QRadioButton>(m_wizard, "FXOptionEventos")->click();
    qv::test::Click(m_wizard, "Command9"); // no category
    qv::test::Child<QRadioButton>(m_wizard, "FXOptionSQL")->click();
    qv::test::Click(m_wizard, "Command9"); // no statement
    qv::test::Child<QPlainTextEdit>(m_wizard, "FXSQL")->setPlainText(QStringLiteral("DELETE FROM tbContactos"));
    qv::test::Click(m_wizard, "Command9");
    QCOMPARE(m_road->sp.p.messages().mid(0, 3),
             (QStringList{"Tem de selecionar os contactos que pretende incluir no mailing. Clique em 'Procurar'.",
                          "Tem de selecionar uma Categoria.", "Tem de indicar o comando SQL!"}));
    QVERIFY2(m_road->sp.p.messages().value(3).startsWith(QStringLiteral("Erro a executar o comando SQL.")), qPrintable(messages(m_road->sp)));
    QCOMPARE(m_road->connection().Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos")).toLongLong(), m_contacts);
    QVERIFY(m_wizard->isVisible());
}

void TstLettersRoad::categoryFinished()
{
    // A category, "&Finalizar": the document in Reports, opened, the wizard closed.
    qv::test::Child<QRadioButton>(m_wizard, "FXOptionEventos")->click();
    auto* category = qv::test::Child<QComboBox>(m_wizard, "FXEvento_ID");
    category->setCurrentIndex(category->findText(QStringLiteral("Boas Festas")));
    QVERIFY(category->currentIndex() >= 0);
    m_road->sp.p.clear();
    CaptureReporter::reports().clear();
    qv::test::Click(m_wizard, "Command9");
    m_document = m_road->dirs.desktop() + QStringLiteral("/Reports/") + kTemplate;
    QVERIFY2(CaptureReporter::reports().isEmpty(), qPrintable(CaptureReporter::reports().value(0).join(u'|')));
    QCOMPARE(m_road->sp.p.shown.size(), 1);
    QCOMPARE(m_road->sp.p.shown.first().kind, QStringLiteral("Open"));
    QCOMPARE(m_road->sp.p.shown.first().text, m_document);
    QTRY_VERIFY(!qv::test::VisibleWindow(QStringLiteral("frmMaillings")));
    QCOMPARE(m_road->progress->runs().value(0).maximum, 2);
}

void TstLettersRoad::documentStructure()
{
    // The document's structure: one root closing at the end, a page break between the two letters,
    // every hexadecimal escape with two digits.
    QFile f(m_document);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    QVERIFY(bytes.startsWith("{\\rtf1"));
    int depth = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\\') {
            if (bytes.mid(i + 1, 1) == "'")
                QVERIFY2(QByteArray("0123456789abcdef").contains(bytes.mid(i + 2, 1)) && QByteArray("0123456789abcdef").contains(bytes.mid(i + 3, 1)),
                         bytes.mid(i, 4).constData());
            ++i;
            continue;
        }
        depth += bytes[i] == '{' ? 1 : bytes[i] == '}' ? -1 : 0;
        QVERIFY2(depth > 0 || i >= bytes.size() - 3, qPrintable(QString::number(i)));
    }
    QCOMPARE(depth, 0);
    QCOMPARE(bytes.count("\\page"), 1);
    const QStringList letters = letterTexts(bytes);
    QCOMPARE(letters.size(), 2);
    const QStringList names{u"Álvaro Brás Simões"_qs, u"Beatriz Conceição Araújo"_qs};
    const QStringList addresses{u"Avenida Fontes Pereira de Melo, 7 - 2º Esq."_qs, u"Rua D. João V, 3º {Bloco\\B}"_qs};
    const QStringList greetings{u"Caro Exmo. Senhor Álvaro"_qs, u"Cara Exma. Senhora Engenheira Beatriz"_qs};
    for (int i = 0; i < 2; ++i) {
        const QString& l = letters.at(i);
        const qsizetype head = l.indexOf(u"Quorvel Demonstração, Lda."_qs), name = l.indexOf(names.at(i)),
                        address = l.indexOf(addresses.at(i)), relation = l.indexOf(u"Relação: Cônjuge"_qs),
                        greeting = l.indexOf(greetings.at(i));
        QVERIFY2(head >= 0 && head < name && name < address && address < greeting && greeting < relation, qPrintable(l));
        QVERIFY2(l.contains(names.at(1 - i)), qPrintable(l)); // the relation names the other
        QVERIFY2(l.contains(u"Capital social € 50.000,00"_qs), qPrintable(l));
    }
}

void TstLettersRoad::oneLetterByName()
{
    // Mailing_Personalizado by name: one letter, its path, nothing opened; the next call gives "".
    m_beatriz = m_road->connection().Scalar(QStringLiteral("SELECT contacto_id FROM tbContactos WHERE chave = ?"), {u"Beatriz Araújo"_qs}).toLongLong();
    QVERIFY(QFile::remove(m_document));
    m_road->sp.p.clear();
    QTimer::singleShot(100, this, [] {
        QWidget* one = qv::test::VisibleWindow(QStringLiteral("frmMaillings"));
        QVERIFY(one);
        QVERIFY(!qv::test::Child<QPushButton>(one, "Command1")->isEnabled() && !qv::test::Child<QPushButton>(one, "Command2")->isEnabled());
        chooseTemplate(one, kTemplate);
        qv::test::Click(one, "Command9");
    });
    QVariantList args{m_beatriz, QStringLiteral("vwClientes_Completos")};
    QVariant path;
    QVERIFY(!qv::CallByName(m_road->backroom(), QStringLiteral("Mailing_Personalizado"), args, &path));
    QCOMPARE(path.toString(), m_document);
    QVERIFY2(m_road->sp.p.shown.isEmpty(), qPrintable(messages(m_road->sp)));
    QFile f(m_document);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray one = f.readAll();
    f.close();
    QCOMPARE(one.count("\\page"), 0);
    QVERIFY(qv::rtf::ToPlainText(QString::fromLatin1(one)).contains(u"Beatriz Conceição Araújo"_qs));
    QTimer::singleShot(100, this, [] {
        if (QWidget* again = qv::test::VisibleWindow(QStringLiteral("frmMaillings")))
            qv::test::Click(again, "Command3");
    });
    QVERIFY(!qv::CallByName(m_road->backroom(), QStringLiteral("Mailing_Personalizado"), args, &path));
    QCOMPARE(path.toString(), QString());
}

void TstLettersRoad::wordProcessorReadsThem()
{
    // The word processor, where there is one: the letters open, read with their accents and "€", a page each.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        qInfo("soffice is not installed: the word-processor check is skipped");
    } else {
        QTemporaryDir work;
        QVERIFY(QFile::copy(m_document, work.filePath(QStringLiteral("cartas.rtf"))));
        auto convert = [&](const QString& to) {
            QProcess p;
            p.setWorkingDirectory(work.path());
            p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + work.filePath(QStringLiteral("profile")),
                              QStringLiteral("--headless"), QStringLiteral("--convert-to"), to, QStringLiteral("cartas.rtf")});
            return p.waitForFinished(120000) && p.exitCode() == 0;
        };
        QVERIFY(convert(QStringLiteral("txt:Text (encoded):UTF8")));
        QFile txt(work.filePath(QStringLiteral("cartas.txt")));
        QVERIFY(txt.open(QIODevice::ReadOnly));
        const QString plain = QString::fromUtf8(txt.readAll());
        QVERIFY2(plain.contains(u"Beatriz Conceição Araújo"_qs) && plain.contains(u"€ 50.000,00"_qs), qPrintable(plain));
    }
}

void TstLettersRoad::emailCampaigns()
{
    QVariantList none;
    // The e-mail campaigns through the same console: "Enviar Emails (Newsletter)" → "Clientes" opens a new
    // campaign window owned by the console; ShowEmails shows the library's own; Email_Personalizado waits.
    m_road->sp.p.clear();
    QAction* mails = m_console->findChild<QAction*>(QStringLiteral("mnEmailsClientes"));
    QVERIFY(mails);
    mails->trigger();
    QTRY_VERIFY(qv::test::VisibleWindow(QStringLiteral("frmEmailsContactos")));
    QWidget* campaign = qv::test::VisibleWindow(QStringLiteral("frmEmailsContactos"));
    QCOMPARE(campaign->property("strView").toString(), QStringLiteral("vwClientes_Completos"));
    QCOMPARE(campaign->property("Contacto_ID").toInt(), 0);
    QCOMPARE(campaign->parentWidget() ? campaign->parentWidget()->window() : nullptr, m_console);
    campaign->close();
    QVERIFY(!qv::CallByName(m_road->backroom(), QStringLiteral("ShowEmails"), none));
    QTRY_VERIFY(qv::test::VisibleWindow(QStringLiteral("frmEmailsContactos")));
    QPointer<QWidget> own = qv::test::VisibleWindow(QStringLiteral("frmEmailsContactos"));
    QCOMPARE(own->property("strView").toString(), QString());
    QVERIFY(!qv::CallByName(m_road->backroom(), QStringLiteral("ShowEmails"), none));
    QCOMPARE(qv::test::VisibleWindow(QStringLiteral("frmEmailsContactos")), own.data()); // one window, shown again
    own->close();
    QVERIFY(!qv::CallByName(m_road->backroom(), QStringLiteral("ShowEmails"), none)); // closed: it loads again
    QTRY_VERIFY(qv::test::VisibleWindow(QStringLiteral("frmEmailsContactos")));
    QVERIFY(!own);
    qv::test::VisibleWindow(QStringLiteral("frmEmailsContactos"))->close();
    bool shown = false;
    QTimer::singleShot(100, this, [&shown] {
        if (QWidget* modal = qv::test::VisibleWindow(QStringLiteral("frmEmailsContactos"))) {
            shown = modal->property("Contacto_ID").toLongLong() != 0 && modal->isModal();
            modal->close();
        }
    });
    QVariantList args{m_beatriz, QStringLiteral("vwClientes_Completos")};
    QVariant empty = QStringLiteral("x");
    QVERIFY(!qv::CallByName(m_road->backroom(), QStringLiteral("Email_Personalizado"), args, &empty));
    QVERIFY(shown);
    QCOMPARE(empty.toString(), QString());
}

QTEST_MAIN(TstLettersRoad)
#include "tst_letters_road.moc"
