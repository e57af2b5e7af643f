// Personalised letters as a new user meets them, on each backend: the demonstration database, the back
// office (the real QvBackroom plugin) logged in as a new administrator, the console's "Criar Mailings
// (Cartas)" → "Clientes", the demonstration template, a category, "&Finalizar"; the document read back;
// the page checks; and Mailing_Personalizado by name, as the member record calls it.
#include "capturereporter.h"
#include "components.h"
#include "logins.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "progressrecorder.h"
#include "rtfreader.h"
#include "schema.h"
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

const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade");
const QString kTemplate = QStringLiteral("Carta de Demonstração.doc");

QWidget* visibleWindow(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

template <class T>
T* child(QWidget* w, const char* name)
{
    T* c = w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!c)
        qWarning() << "no" << name;
    return c;
}

void click(QWidget* w, const char* button)
{
    if (auto* b = child<QPushButton>(w, button))
        QTest::mouseClick(b, Qt::LeftButton);
}

void chooseTemplate(QWidget* w, const QString& name)
{
    auto* list = child<QListWidget>(w, "File1");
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
};

void TstLettersRoad::road()
{
    QFETCH(QString, backend);
    const bool pg = backend == QLatin1String("postgres");
    if (pg && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    // The plugin keeps its connection for the life of the process: each backend runs in a process of its own.
    bool passed = false;
    if (qv::test::RunRowInOwnProcess(QStringLiteral("road"), backend, &passed)) {
        QVERIFY(passed);
        return;
    }
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    qv::test::ProgressRecorder progress;
    PickerDouble::calls.clear();

    // The demonstration database and a new administrator, ana.
    qv::db::ConnectionValues app;
    QString ana = QStringLiteral("ana");
    if (pg) {
        app = qv::test::PostgresAdmin();
        app.initialCatalog = qv::test::UniqueName(QStringLiteral("qvletters"));
        ana = qv::test::UniqueName(QStringLiteral("ana"));
    } else {
        app.dataSource = QStringLiteral("sqlite:") + dirs.dataRoot() + QStringLiteral("/letters.qvdb");
        app.initialCatalog = QStringLiteral("letters");
        app.user = QStringLiteral("qvapp");
        app.password = QStringLiteral("app-secret");
        app.securityInfo = QStringLiteral("True");
    }
    const qv::db::SchemaResult built = qv::db::SchemaRunner::CreateDatabase(app, pg ? qv::test::PostgresAdmin() : app);
    QVERIFY2(built.ok, qPrintable(built.error));
    qv::db::Connection c;
    QVERIFY2(c.Open(app), qPrintable(c.LastErrorText()));
    QVERIFY(qv::db::Logins::Create(c, ana, QStringLiteral("ana-secret")));
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbUsers (code, descrit) VALUES ('&0101', ?)"), {ana}) >= 0);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id) SELECT u.user_id, g.group_id "
                                     "FROM tbUsers u, tbGroups g WHERE u.code = '&0101' AND g.code = '$0001'")) >= 0);
    modRegistry::DefinirValorString(kKey, QStringLiteral("dtSecurityInfo"), QStringLiteral("True"));
    modRegistry::DefinirValorString(kKey, QStringLiteral("dtUser"), app.user);
    modRegistry::DefinirValorString(kKey, QStringLiteral("dtPassword"), modEncriptSerial::EncriptSerial(app.password));
    modRegistry::DefinirValorString(kKey, QStringLiteral("dtInitialCatalog"), app.initialCatalog);
    modRegistry::DefinirValorString(kKey, QStringLiteral("dtDataSource"), app.dataSource);
    // The user's templates: the demonstration letter, as the installation ships it.
    const QString templates = dirs.dataRoot() + QStringLiteral("/Templates");
    QVERIFY(QDir().mkpath(templates + QStringLiteral("/UserTemplates")));
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Templates/UserTemplates/") + kTemplate,
                        templates + QStringLiteral("/UserTemplates/") + kTemplate));
    modRegistry::DefinirValorString(kKey, QStringLiteral("Templates"), templates);
    const qint64 contacts = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos")).toLongLong();

    // The back office, logged in, shows its console.
    qv::ComponentError err;
    std::unique_ptr<QObject> backroom(qv::Components::CreateObject(QStringLiteral("QvBackroom.General"), &err));
    QVERIFY2(backroom, qPrintable(err.description));
    QVariantList login{ana, modEncriptSerial::EncriptSerial(QStringLiteral("ana-secret"))};
    QVariant ok;
    QVERIFY(!qv::CallByName(backroom.get(), QStringLiteral("Login"), login, &ok));
    QVERIFY(ok.toBool());
    QVariantList none;
    QVERIFY(!qv::CallByName(backroom.get(), QStringLiteral("Show"), none));
    QWidget* console = visibleWindow(QStringLiteral("frmAdmin"));
    QVERIFY2(console, qPrintable(messages(sp)));

    // "Criar Mailings (Cartas)" → "Clientes".
    QAction* clients = console->findChild<QAction*>(QStringLiteral("mnMailingsClientes"));
    QVERIFY(clients);
    QCOMPARE(clients->text(), QStringLiteral("Clientes"));
    clients->trigger();
    QTRY_VERIFY(visibleWindow(QStringLiteral("frmMaillings")));
    QWidget* w = visibleWindow(QStringLiteral("frmMaillings"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Mailings (Cartas)"));
    QCOMPARE(w->property("strView").toString(), QStringLiteral("vwClientes_Completos"));

    // The template page: the folder made under Templates and written back; "&Novo" refuses "../x".
    click(w, "Command2");
    QCOMPARE(modRegistry::ObterValorString(kKey, QStringLiteral("UserTemplates")).toString(), templates + QStringLiteral("/UserTemplates"));
    sp.p.answer(QStringLiteral("../x"));
    child<QAction>(w, "criar")->trigger();
    QCOMPARE(sp.p.messages(), QStringList{"Não é possível criar o ficheiro porque o nome indicado contém caracteres inválidos."});
    QVERIFY(!QFileInfo::exists(templates + QStringLiteral("/x.doc")));
    sp.p.clear();
    click(w, "Command2"); // no template chosen
    QCOMPARE(sp.p.messages(), QStringList{"Tem de indicado um documento para continuar."});
    chooseTemplate(w, kTemplate);
    sp.p.clear();
    child<QAction>(w, "abrir")->trigger(); // the word processor, with the contacts picker beside it
    QCOMPARE(PickerDouble::calls, QStringList{"ShowForm() 0"});
    QCOMPARE(sp.p.shown.value(0).kind, QStringLiteral("Open"));
    click(w, "Command2");
    QCOMPARE(PickerDouble::calls.last(), QStringLiteral("UnloadForm"));

    // The recipient page's checks, each losing nothing.
    sp.p.clear();
    click(w, "Command9"); // the search option, nothing searched
    child<QRadioButton>(w, "FXOptionEventos")->click();
    click(w, "Command9"); // no category
    child<QRadioButton>(w, "FXOptionSQL")->click();
    click(w, "Command9"); // no statement
    child<QPlainTextEdit>(w, "FXSQL")->setPlainText(QStringLiteral("DELETE FROM tbContactos"));
    click(w, "Command9");
    QCOMPARE(sp.p.messages().mid(0, 3),
             (QStringList{"Tem de selecionar os contactos que pretende incluir no mailing. Clique em 'Procurar'.",
                          "Tem de selecionar uma Categoria.", "Tem de indicar o comando SQL!"}));
    QVERIFY2(sp.p.messages().value(3).startsWith(QStringLiteral("Erro a executar o comando SQL.")), qPrintable(messages(sp)));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos")).toLongLong(), contacts);
    QVERIFY(w->isVisible());

    // A category, "&Finalizar": the document in Reports, opened, the wizard closed.
    child<QRadioButton>(w, "FXOptionEventos")->click();
    auto* category = child<QComboBox>(w, "FXEvento_ID");
    category->setCurrentIndex(category->findText(QStringLiteral("Boas Festas")));
    QVERIFY(category->currentIndex() >= 0);
    sp.p.clear();
    CaptureReporter::reports().clear();
    click(w, "Command9");
    const QString document = dirs.desktop() + QStringLiteral("/Reports/") + kTemplate;
    QVERIFY2(CaptureReporter::reports().isEmpty(), qPrintable(CaptureReporter::reports().value(0).join(u'|')));
    QCOMPARE(sp.p.shown.size(), 1);
    QCOMPARE(sp.p.shown.first().kind, QStringLiteral("Open"));
    QCOMPARE(sp.p.shown.first().text, document);
    QTRY_VERIFY(!visibleWindow(QStringLiteral("frmMaillings")));
    QCOMPARE(progress.runs().value(0).maximum, 2);

    // The document's structure: one root closing at the end, a page break between the two letters,
    // every hexadecimal escape with two digits.
    QFile f(document);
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

    // Mailing_Personalizado by name: one letter, its path, nothing opened; the next call gives "".
    const qint64 beatriz = c.Scalar(QStringLiteral("SELECT contacto_id FROM tbContactos WHERE chave = ?"), {u"Beatriz Araújo"_qs}).toLongLong();
    QVERIFY(QFile::remove(document));
    sp.p.clear();
    QTimer::singleShot(100, this, [] {
        QWidget* one = visibleWindow(QStringLiteral("frmMaillings"));
        QVERIFY(one);
        QVERIFY(!child<QPushButton>(one, "Command1")->isEnabled() && !child<QPushButton>(one, "Command2")->isEnabled());
        chooseTemplate(one, kTemplate);
        click(one, "Command9");
    });
    QVariantList args{beatriz, QStringLiteral("vwClientes_Completos")};
    QVariant path;
    QVERIFY(!qv::CallByName(backroom.get(), QStringLiteral("Mailing_Personalizado"), args, &path));
    QCOMPARE(path.toString(), document);
    QVERIFY2(sp.p.shown.isEmpty(), qPrintable(messages(sp)));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray one = f.readAll();
    f.close();
    QCOMPARE(one.count("\\page"), 0);
    QVERIFY(qv::rtf::ToPlainText(QString::fromLatin1(one)).contains(u"Beatriz Conceição Araújo"_qs));
    QTimer::singleShot(100, this, [] {
        if (QWidget* again = visibleWindow(QStringLiteral("frmMaillings")))
            click(again, "Command3");
    });
    QVERIFY(!qv::CallByName(backroom.get(), QStringLiteral("Mailing_Personalizado"), args, &path));
    QCOMPARE(path.toString(), QString());

    // The word processor, where there is one: the letters open, read with their accents and "€", a page each.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        qInfo("soffice is not installed: the word-processor check is skipped");
    } else {
        QTemporaryDir work;
        QVERIFY(QFile::copy(document, work.filePath(QStringLiteral("cartas.rtf"))));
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

    // The e-mail campaigns through the same console: "Enviar Emails (Newsletter)" → "Clientes" opens a new
    // campaign window owned by the console; ShowEmails shows the library's own; Email_Personalizado waits.
    sp.p.clear();
    QAction* mails = console->findChild<QAction*>(QStringLiteral("mnEmailsClientes"));
    QVERIFY(mails);
    mails->trigger();
    QTRY_VERIFY(visibleWindow(QStringLiteral("frmEmailsContactos")));
    QWidget* campaign = visibleWindow(QStringLiteral("frmEmailsContactos"));
    QCOMPARE(campaign->property("strView").toString(), QStringLiteral("vwClientes_Completos"));
    QCOMPARE(campaign->property("Contacto_ID").toInt(), 0);
    QCOMPARE(campaign->parentWidget() ? campaign->parentWidget()->window() : nullptr, console);
    campaign->close();
    QVERIFY(!qv::CallByName(backroom.get(), QStringLiteral("ShowEmails"), none));
    QTRY_VERIFY(visibleWindow(QStringLiteral("frmEmailsContactos")));
    QPointer<QWidget> own = visibleWindow(QStringLiteral("frmEmailsContactos"));
    QCOMPARE(own->property("strView").toString(), QString());
    QVERIFY(!qv::CallByName(backroom.get(), QStringLiteral("ShowEmails"), none));
    QCOMPARE(visibleWindow(QStringLiteral("frmEmailsContactos")), own.data()); // one window, shown again
    own->close();
    QVERIFY(!qv::CallByName(backroom.get(), QStringLiteral("ShowEmails"), none)); // closed: it loads again
    QTRY_VERIFY(visibleWindow(QStringLiteral("frmEmailsContactos")));
    QVERIFY(!own);
    visibleWindow(QStringLiteral("frmEmailsContactos"))->close();
    bool shown = false;
    QTimer::singleShot(100, this, [&shown] {
        if (QWidget* modal = visibleWindow(QStringLiteral("frmEmailsContactos"))) {
            shown = modal->property("Contacto_ID").toLongLong() != 0 && modal->isModal();
            modal->close();
        }
    });
    QVariant empty = QStringLiteral("x");
    QVERIFY(!qv::CallByName(backroom.get(), QStringLiteral("Email_Personalizado"), args, &empty));
    QVERIFY(shown);
    QCOMPARE(empty.toString(), QString());

    backroom.reset();
    c.Close();
    if (pg) {
        qv::db::Connection admin;
        if (admin.Open(qv::test::PostgresAdmin()))
            admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(app.initialCatalog));
    }
}

QTEST_MAIN(TstLettersRoad)
#include "tst_letters_road.moc"
