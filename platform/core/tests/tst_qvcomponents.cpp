// The component model: registered classes, a real plugin, a real program on the bus, call by name,
// and the error convention for every refusal.
#include "components.h"
#include "prompter.h"
#include "faultlog.h"
#include "shell.h"
#include "testcomponent.h"
#include "testsupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtTest>

#include <memory>

using qv::CallByName;
using qv::Components;
using qv::ComponentError;

/** Receives call-backs from the program on the bus. */
class CallbackTarget : public QObject {
    Q_OBJECT
public:
    // Filled in this process only, so an entry here proves that the call really came back from the
    // server.
    QStringList heard;
    Q_INVOKABLE QString Notify(const QString& text)
    {
        // The prefix makes the reply differ from the text sent, so a caller that merely got its
        // own argument back would be noticed.
        heard << text;
        return QStringLiteral("ouvido: ") + text;
    }
};

// Qt Test runs the private slots in the order they are declared, with initTestCase before and
// cleanupTestCase after them, and feeds each _data slot's rows to the slot of the same name. The
// tests share the class registry, the sandbox folders, the fault log and the server process, so a
// test that registers something or counts records first clears or afterwards undoes its own share.
class TstQvComponents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void registeredClassWins();
    void pluginByName();
    void byReferenceAndLeftOut();
    void conversions();
    void properties();
    void refusals_data();
    void refusals();
    void refusedPluginVersion();
    void reportedThroughConvention();
    void reportConventionSkips();
    void failureNotices_data();
    void failureNotices();
    void oneNoticePerFailure();
    void serverWordsToTheLog();
    void programOverTheBus();
    void remoteRefusals();

private:
    // Creates through the registry and hands the new object to the caller, who deletes it by
    // letting the pointer go. A refusal gives null and prints its description, so the failing
    // check that follows has its cause next to it in the output.
    std::unique_ptr<QObject> create(const QString& name)
    {
        ComponentError e;
        QObject* o = Components::CreateObject(name, &e);
        if (!o)
            qWarning("%s", qPrintable(e.description));
        return std::unique_ptr<QObject>(o);
    }
    // The fault log as a list with one entry per record. A log that cannot be opened counts as
    // having no records, which lets a test delete the file and then expect an empty list. Blank
    // lines are dropped, so the size of the list is the number of records.
    QStringList logLines() const
    {
        QFile f(qv::FaultLogPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    bool busAvailable() const { return QDBusConnection::sessionBus().isConnected(); }
    void stopServer();

    // Made in initTestCase and released in cleanupTestCase, so it covers every test in between.
    std::unique_ptr<qv::test::SandboxDirs> m_sandbox;
};

void TstQvComponents::initTestCase()
{
    m_sandbox = std::make_unique<qv::test::SandboxDirs>();
    // The program is registered under the part before the dot: "QvTestServer" is what lets
    // "QvTestServer.General" be created later. Its executable is expected beside this test's own.
    Components::RegisterProgram(QStringLiteral("QvTestServer"), QCoreApplication::applicationDirPath() + QStringLiteral("/QvTestServer"));
    // These two texts come back as the third and fourth fields of a log record, where
    // reportedThroughConvention checks them.
    qv::SetApplicationTitle(QStringLiteral("Testes"), QStringLiteral("Componentes"));
}

// Ends the server by asking it to quit over the bus, and returns only when its name and its
// process are both gone. Without a bus, or with no server running, it does nothing, so it can be
// called at any time.
void TstQvComponents::stopServer()
{
    if (!busAvailable())
        return;
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const QString service = Components::ServiceName(QStringLiteral("QvTestServer.General"));
    if (bus->isServiceRegistered(service)) {
        // The process id has to be read while the name is still owned; after Quit the bus could no
        // longer tell it.
        const uint pid = bus->servicePid(service);
        qv::RemoteObject r(service, Components::ObjectPath(QStringLiteral("QvTestServer.General")));
        QVariantList none;
        // Quit returns nothing, so no place for a result is given. It makes the server's event
        // loop end with exit code 0.
        r.call(QStringLiteral("Quit"), none, nullptr);
        // Leaving the bus and ending the process are separate events, so each has its own wait of
        // up to 5 seconds. On a timeout the macro records the failure and returns from this
        // function only.
        QTRY_VERIFY_WITH_TIMEOUT(!bus->isServiceRegistered(service), 5000);
        // Ended: gone, or a zombie waiting for its reaper.
        QTRY_VERIFY_WITH_TIMEOUT(!qv::ProcessAlive(pid), 5000);
    }
}

void TstQvComponents::cleanupTestCase()
{
    // The server is stopped before the sandbox goes, so it does not outlive the folders the tests
    // ran in.
    stopServer();
    m_sandbox.reset();
}

void TstQvComponents::registeredClassWins()
{
    // Built in: the error reporter.
    auto log = create(QStringLiteral("qvfaultlog.general"));
    // The name was asked for in lower case, while reportConventionSkips asks for
    // "QvFaultLog.General": built-in classes too are found whatever the letter case.
    QVERIFY(log);
    QVERIFY(qv::HasMember(log.get(), QStringLiteral("report")));
    QVERIFY(qv::HasMember(log.get(), QStringLiteral("CheckReports")));

    // A stand-in registered under a plugin's name is created instead of the plugin's class.
    Components::RegisterClass(QStringLiteral("QvTestPlugin.General"), [] {
        auto* o = new TestGeneral;
        o->setObjectName(QStringLiteral("stand-in"));
        return o;
    });
    auto o = create(QStringLiteral("QvTestPlugin.General"));
    QCOMPARE(o->objectName(), QStringLiteral("stand-in"));
    Components::UnregisterClass(QStringLiteral("QvTestPlugin.General"));
    o = create(QStringLiteral("QvTestPlugin.General"));
    QVERIFY(o);
    QVERIFY(o->objectName().isEmpty());

    // A stand-in of an outside component created by its class identity, in any case.
    const QString identity = QStringLiteral("{D4EA334D-C2ED-4E63-A0C7-C583757C2317}");
    Components::RegisterClass(identity, [] { return new TestGeneral; });
    // Registered with capital letters and asked for in small ones.
    QVERIFY(create(identity.toLower()));
    Components::UnregisterClass(identity);
}

void TstQvComponents::pluginByName()
{
    // Checked first so that a plugin that was not built shows up as a missing file and not as a
    // refused creation.
    QVERIFY(QFile::exists(qv::PluginDir() + QStringLiteral("/libQvTestPlugin.so")));
    auto o = create(QStringLiteral("QvTestPlugin.General"));
    QVERIFY(o);
    QCOMPARE(QString::fromLatin1(o->metaObject()->className()), QStringLiteral("TestGeneral"));
    QVariantList args{QStringLiteral("olá")};
    QVariant result;
    // A ComponentError converts to true when something failed, so the negated call means success
    // here and in the tests below. "ECHO" finds the member Echo, as names are matched without
    // regard to case.
    QVERIFY(!CallByName(o.get(), QStringLiteral("ECHO"), args, &result));
    QCOMPARE(result.toString(), QStringLiteral("olá"));
    // Another instance from the already loaded plugin, with the class name in another case.
    auto second = create(QStringLiteral("qvtestplugin.GENERAL"));
    QVERIFY(second);
    // The first object is still held, so two different addresses do mean two instances.
    QVERIFY(second.get() != o.get());
}

void TstQvComponents::byReferenceAndLeftOut()
{
    auto o = create(QStringLiteral("QvTestPlugin.General"));
    QVERIFY(o);
    QVariant result;

    // Fill replaces the first value, appends "!" to the second and adds 1 to the third. The list
    // passed in is itself changed: Empty becomes "cheio", "texto" becomes "texto!" and 41 becomes
    // 42.
    QVariantList refs{QVariant(), QStringLiteral("texto"), 41};
    QVERIFY(!CallByName(o.get(), QStringLiteral("Fill"), refs, &result));
    QCOMPARE(result, QVariant(true));
    QCOMPARE(refs.value(0).toString(), QStringLiteral("cheio"));
    QCOMPARE(refs.value(1), QVariant(QStringLiteral("texto!")));
    QCOMPARE(refs.value(2), QVariant(42));

    // Left out trailing arguments: the member's defaults (Qt lists one overload per count).
    QVariantList one{5};
    QVERIFY(!CallByName(o.get(), QStringLiteral("Add"), one, &result));
    // Only a was given, so b keeps its declared default: 5 + 10 = 15.
    QCOMPARE(result.toInt(), 15);
    QVariantList a{QStringLiteral("a")};
    QVERIFY(!CallByName(o.get(), QStringLiteral("Optional"), a, &result));
    // b arrives as an empty variant, which Describe reports as "Empty", and c keeps its declared
    // 7.
    QCOMPARE(result.toString(), QStringLiteral("a|Empty|7"));
    // A left-out argument in the middle (Empty) of a typed parameter is its type's default.
    QVariantList middle{QStringLiteral("a"), qv::Null(), QVariant()};
    QVERIFY(!CallByName(o.get(), QStringLiteral("Optional"), middle, &result));
    // c is 0 here and not the declared 7: the third argument was present but Empty, so it was
    // converted to an int instead of being left out. Null stays distinct from Empty on the way.
    QCOMPARE(result.toString(), QStringLiteral("a|Null|0"));
    // Refs left out entirely are not added to args.
    QVariantList none;
    QVERIFY(!CallByName(o.get(), QStringLiteral("Fill"), none, &result));
    QVERIFY(none.isEmpty());
}

void TstQvComponents::conversions()
{
    auto o = create(QStringLiteral("QvTestPlugin.General"));
    QVariant result;
    // Text is read in the Portuguese manner, with a point between thousands and a comma before
    // decimals: "1.234,5" is 1234.5, and half of that is 617.25.
    QVariantList text{QStringLiteral("1.234,5")};
    QVERIFY(!CallByName(o.get(), QStringLiteral("Half"), text, &result));
    QCOMPARE(result.toDouble(), 617.25);
    QVariantList number{2.5};
    QVERIFY(!CallByName(o.get(), QStringLiteral("Echo"), number, &result));
    // The other way round, a number turned into text for a string parameter gets the decimal
    // comma.
    QCOMPARE(result.toString(), QStringLiteral("2,5"));
    QVariantList half{QStringLiteral("2,5"), 0.5};
    QVERIFY(!CallByName(o.get(), QStringLiteral("Add"), half, &result));
    QCOMPARE(result.toInt(), 2); // 2.5 -> 2 and 0.5 -> 0, halves to even
    QVariantList money{QStringLiteral("1.234,56")};
    QVERIFY(!CallByName(o.get(), QStringLiteral("Money"), money, &result));
    // The argument was read with the decimal comma, but Currency's own toString writes a point and
    // four decimals.
    QCOMPARE(result.toString(), QStringLiteral("1234.5600"));
    QVariantList bad{QStringLiteral("abc")};
    // Text that is no number is refused with 13, type mismatch, instead of being taken as 0.
    QCOMPARE(CallByName(o.get(), QStringLiteral("Half"), bad, &result).number, 13);
}

void TstQvComponents::properties()
{
    auto o = create(QStringLiteral("QvTestPlugin.General"));
    QVariant result;
    QVariantList none;
    // With no arguments the call reads the property. The getter caption() is not invokable, so
    // what answers is the property Caption, found in spite of the small c.
    QVERIFY(!CallByName(o.get(), QStringLiteral("caption"), none, &result));
    QCOMPARE(result.toString(), QStringLiteral("Teste"));
    QVariantList set{QStringLiteral("Novo")};
    // With one argument the same call writes the property.
    QVERIFY(!CallByName(o.get(), QStringLiteral("Caption"), set, &result));
    QCOMPARE(o->property("Caption").toString(), QStringLiteral("Novo"));
}

void TstQvComponents::refusals_data()
{
    QTest::addColumn<QString>("className");
    // When this is empty, creating the object is what must be refused. Otherwise the object must
    // be created and the call to this member refused.
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("argCount");
    QTest::addColumn<int>("number");
    QTest::newRow("unknown class in a missing plugin") << "QvNowhere.General" << "" << 0 << 429;
    QTest::newRow("unknown class in a real plugin") << "QvTestPlugin.Missing" << "" << 0 << 429;
    QTest::newRow("no dot") << "QvTestPlugin" << "" << 0 << 429;
    // The part before the dot leads to a plugin file, so a name with a folder in it must not reach
    // a library elsewhere.
    QTest::newRow("path in the name") << "../QvTestPlugin.General" << "" << 0 << 429;
    QTest::newRow("empty") << "" << "" << 0 << 429;
    // An identity is found only when it was registered, as registeredClassWins does with another
    // one.
    QTest::newRow("class identity not registered") << "{993F2E41-9354-4024-ADCE-C05D698102CC}" << "" << 0 << 429;
    QTest::newRow("wrong member") << "QvTestPlugin.General" << "NoSuchThing" << 0 << 438;
    // Every QObject has this signal in its meta-object, so a search that did not look at the kind
    // of method would find it.
    QTest::newRow("signal is not a member") << "QvTestPlugin.General" << "destroyed" << 0 << 438;
    QTest::newRow("too many arguments") << "QvTestPlugin.General" << "Echo" << 2 << 450;
    // A property takes no argument to be read and one to be written, so two are too many.
    QTest::newRow("too many for a property") << "QvTestPlugin.General" << "Caption" << 2 << 450;
}

void TstQvComponents::refusals()
{
    QFETCH(QString, className);
    QFETCH(QString, member);
    QFETCH(int, argCount);
    QFETCH(int, number);
    ComponentError e;
    // Created directly and not through create(), because the test needs the error itself and a
    // refusal is the expected outcome.
    std::unique_ptr<QObject> o(Components::CreateObject(className, &e));
    if (member.isEmpty()) {
        QVERIFY(!o);
        QCOMPARE(e.number, number);
        QVERIFY(e.description.contains(QStringLiteral("Não é possível criar o objecto")));
        return;
    }
    QVERIFY(o);
    QVariantList args;
    // The values do not matter: the number of arguments alone must cause the refusal.
    for (int i = 0; i < argCount; ++i)
        args << i;
    QCOMPARE(CallByName(o.get(), member, args).number, number);
    // HasMember must agree with a 438 by denying the member. In the rows for 450 the member exists
    // and only the count is wrong, so the second half lets them pass.
    QVERIFY(!qv::HasMember(o.get(), member) || number != 438);
}

void TstQvComponents::refusedPluginVersion()
{
    // Without this check a plugin that was not built would also give 429, and the refusal of its
    // version would go untested.
    QVERIFY(QFile::exists(qv::PluginDir() + QStringLiteral("/libQvOldPlugin.so")));
    ComponentError e;
    QVERIFY(!Components::CreateObject(QStringLiteral("QvOldPlugin.General"), &e));
    QCOMPARE(e.number, 429);
    QVERIFY2(e.description.contains(QStringLiteral("outra versão")), qPrintable(e.description));
    // The description names the interface the plugin was built for, which is what a maintainer
    // needs to see which side is out of date.
    QVERIFY(e.description.contains(QStringLiteral("org.quorvel.ComponentFactory/0")));
    // A call on no object gives 91. CallByName writes back into its argument list and so needs one
    // it can change; the list made here lives until the end of the statement.
    QCOMPARE(CallByName(nullptr, QStringLiteral("x"), *std::make_unique<QVariantList>()).number, 91);
}

void TstQvComponents::reportedThroughConvention()
{
    // The log is deleted first so that the count below covers this test alone.
    QFile::remove(qv::FaultLogPath());
    auto o = create(QStringLiteral("QvTestPlugin.General"));
    const QVariant r = qv::CallByNameReported(o.get(), QStringLiteral("Nada"), {1}, QStringLiteral("modTeste"), QStringLiteral("Chamar"));
    // A failed call gives back Empty and leaves the failure to the log.
    QVERIFY(qv::IsEmpty(r));
    QCOMPARE(qv::CallByNameReported(o.get(), QStringLiteral("Add"), {1, 2}, QStringLiteral("modTeste"), QStringLiteral("Somar")), QVariant(3));
    const QStringList lines = logLines();
    // Two calls were made and one failed, so a call that succeeds writes no record.
    QCOMPARE(lines.size(), 1);
    const QStringList fields = lines[0].split(u'\t');
    QCOMPARE(fields.size(), 7);
    // The first two of the seven tab-separated fields are left out of the comparison. The rest are
    // the two application titles, the module, the procedure and the failure's text with its
    // number.
    QCOMPARE(fields.mid(2), QStringList({QStringLiteral("Testes"), QStringLiteral("Componentes"), QStringLiteral("modTeste"),
                                         QStringLiteral("Chamar"),
                                         QStringLiteral("Error Number = 438 | Description = O objecto não suporta esta propriedade ou método (Nada).")}));
}

void TstQvComponents::failureNotices_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("notice");
    const QString click = QStringLiteral("mnAbrir_Click");
    const QString what = QStringLiteral("Não foi possível concluir a operação.\n\n");
    // What the registry says of a class that is not installed, as the caller reports it.
    ComponentError e;
    // The description comes from a real refusal and is not typed in, so the row breaks if the
    // registry's wording and the notice's reading of it drift apart.
    QVERIFY(!Components::CreateObject(QStringLiteral("QvNaoInstalado.General"), &e));
    QTest::newRow("class not installed") << e.number << e.description << click
                                         << QStringLiteral("Não foi possível concluir a operação: um componente necessário "
                                                           "não está instalado (QvNaoInstalado.General).");
    // The description names no class, so the sentence ends without the brackets.
    QTest::newRow("429 without a class name") << 429 << QStringLiteral("não foi possível criar") << click
                                              << QStringLiteral("Não foi possível concluir a operação: um componente necessário "
                                                                "não está instalado.");
    QTest::newRow("object not set") << 91 << QStringLiteral("Variável de objecto ou variável de bloco With não definida.") << click
                                    << QStringLiteral("Não foi possível concluir a operação: falta um objecto que ainda não "
                                                      "foi aberto ou não está disponível.");
    QTest::newRow("no printer") << 482 << QStringLiteral("Erro de impressora.") << click
                                << QStringLiteral("Não foi possível imprimir: não há nenhuma impressora disponível.");
    QTest::newRow("any other failure") << 5 << QStringLiteral("A importação parou na linha 3 do ficheiro.") << click
                                       << what + QStringLiteral("A importação parou na linha 3 do ficheiro.");
    // The description already opens by saying what could not be done, so the usual first sentence
    // is not put before it.
    QTest::newRow("a description that says what failed") << 5 << QStringLiteral("Não foi possível gravar o ficheiro x.") << click
                                                          << QStringLiteral("Não foi possível gravar o ficheiro x.");
    // The procedure's name chooses the first sentence: Fill_Tarefas gives the one about filling a
    // list in place of the general one.
    QTest::newRow("what the procedure tells") << -2147217900 << QStringLiteral("Erro na base de dados: O disco está cheio.")
                                              << QStringLiteral("Fill_Tarefas")
                                              << QStringLiteral("Não foi possível preencher a lista.\n\nErro na base de dados: O "
                                                                "disco está cheio.");
    QTest::newRow("the window's load") << 5 << QStringLiteral("Falta o campo x.") << QStringLiteral("Form_Load")
                                       << QStringLiteral("Não foi possível abrir a janela com os seus dados.\n\nFalta o campo x.");
    // Only the bracketed end of the description is removed; the translated sentence before it
    // stays.
    QTest::newRow("the server's words in brackets dropped")
        << -2147217900 << QStringLiteral("Erro na base de dados: O disco está cheio (database or disk is full).") << click
        << what + QStringLiteral("Erro na base de dados: O disco está cheio.");
    // English text is not shown to the user; the sentence belonging to number 94 takes its place.
    QTest::newRow("the runtime's English: its number's words") << 94 << QStringLiteral("Invalid use of Null") << click
                                                              << what + QStringLiteral("Falta um valor: um campo que devia "
                                                                                       "estar preenchido está vazio.");
    QTest::newRow("a server's English: sent to the log")
        << 5 << QStringLiteral("ERROR:  permission denied for table t (42501)") << click
        << what + QStringLiteral("Ocorreu um erro inesperado; o pormenor ficou no registo de erros.");
    QTest::newRow("no words: its number's") << 13 << QString() << click << what + QStringLiteral("Tipos incompatíveis.");
    QTest::newRow("skipped 3709: nothing") << 3709 << QStringLiteral("fechada") << click << QString();
}

void TstQvComponents::failureNotices()
{
    QFETCH(int, number);
    QFETCH(QString, description);
    QFETCH(QString, procedure);
    QFETCH(QString, notice);
    QCoreApplication::processEvents(); // what earlier tests reported is told before this prompter is in
    qv::ScriptedPrompter sp;
    qv::setPrompter(&sp);
    sp.answer(qv::Mb::No); // a notice takes no answer: this one stays for the next question
    QFile::remove(qv::FaultLogPath());
    qv::ReportError(QStringLiteral("frmMain"), procedure, number, description);
    // A row without a notice expects none at all, not one with empty text.
    QCOMPARE(sp.notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
    if (!notice.isEmpty())
        QCOMPARE(sp.shown.last().title, qv::ApplicationTitle()); // no window: the program's title
    // The report must come as a notice and not as a message box, which would wait for an answer.
    QVERIFY(sp.messages().isEmpty());
    QCOMPARE(logLines().size(), number == 3709 ? 0 : 1); // the log keeps the report in any case
    // The No queued before the report is still there for this question, which shows that the
    // notice did not use it up.
    QCOMPARE(sp.MsgBox(QStringLiteral("Continuar?"), qv::Mb::YesNo, QString()), int(qv::Mb::No));
    qv::setPrompter(nullptr);
}

void TstQvComponents::oneNoticePerFailure()
{
    QCoreApplication::processEvents();
    qv::ScriptedPrompter sp;
    qv::setPrompter(&sp);
    QFile::remove(qv::FaultLogPath());
    // The callers up one click's chain report the same failure: one notice, one record.
    for (const char* procedure : {"LoadClass", "mnNovo_Click", "FXNovo_MouseUp"})
        qv::ReportError(QStringLiteral("frmMain"), QString::fromLatin1(procedure), 91, QStringLiteral("x"));
    // The three reports differ only in the procedure; form, number and description are the same.
    QCOMPARE(sp.notices().size(), 1);
    QCOMPARE(logLines().size(), 1);
    // Another failure in the same pass is told too; the next click tells again.
    qv::ReportError(QStringLiteral("frmMain"), QStringLiteral("Imprimir"), 482, QStringLiteral("x"));
    // The description is "x" again, but the number is 482 and no longer 91, which makes it another
    // failure.
    QCOMPARE(sp.notices().size(), 2);
    // Going through the event loop ends the pass, so the 91 reported next is told again although
    // it was told before.
    QCoreApplication::processEvents();
    qv::ReportError(QStringLiteral("frmMain"), QStringLiteral("mnNovo_Click"), 91, QStringLiteral("x"));
    QCOMPARE(sp.notices().size(), 3);
    QCoreApplication::processEvents();
    // An engine's failure, then its window's report with words of its own and another number: one failure.
    const QString failure = QStringLiteral("Erro na base de dados: Já existe um registo com este valor.");
    qv::ReportError(QStringLiteral("modGroups"), QStringLiteral("SaveGroup"), -2147217900, failure);
    // The window's text contains the engine's whole description after words of its own, and no
    // number is passed.
    qv::ReportErrorText(QStringLiteral("frmGroup"), QStringLiteral("Command1_Click"),
                        QStringLiteral("Não foi possível gravar o grupo: ") + failure);
    QCOMPARE(sp.notices().size(), 4);
    // One record each for 91, 482, the second 91 and the engine's failure; the window's report
    // added none.
    QCOMPARE(logLines().size(), 4);
    // The same failure again (a read tried twice) adds nothing; another in the same place is kept.
    qv::ReportError(QStringLiteral("modGroups"), QStringLiteral("SaveGroup"), -2147217900, failure);
    QCOMPARE(logLines().size(), 4);
    QCOMPARE(sp.notices().size(), 4);
    qv::ReportError(QStringLiteral("modGroups"), QStringLiteral("SaveGroup"), -2147217900, QStringLiteral("Erro na base de dados: outra."));
    // Module, procedure and number are those of the record before, so the different description
    // alone makes this a new one.
    QCOMPARE(logLines().size(), 5);
    qv::setPrompter(nullptr);
}

// The server's words a failure came with reach the log's record, never the notice.
void TstQvComponents::serverWordsToTheLog()
{
    QCoreApplication::processEvents();
    qv::ScriptedPrompter sp;
    qv::setPrompter(&sp);
    QFile::remove(qv::FaultLogPath());
    const QString told = QStringLiteral("Erro na base de dados: O utilizador da base de dados não tem permissões para esta operação.");
    // The server's words are stored under the sentence the user is told, before that sentence is
    // reported. The report below passes only the sentence, yet its record ends with the server's
    // words after "Detalhe =".
    qv::KeepFailureDetail(told, QStringLiteral("ERROR:  permission denied for table tbgrupos (42501)"));
    qv::ReportErrorText(QStringLiteral("frmGroup"), QStringLiteral("Command1_Click"), told);
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].endsWith(told + QStringLiteral(" | Detalhe = ERROR:  permission denied for table tbgrupos (42501)")),
             qPrintable(lines[0]));
    QCOMPARE(sp.notices(), QStringList{QStringLiteral("Não foi possível concluir a operação.\n\n") + told});
    qv::setPrompter(nullptr);
}

void TstQvComponents::reportConventionSkips()
{
    QFile::remove(qv::FaultLogPath());
    // Number 0 means that nothing failed, so it is skipped even though a description is given.
    qv::ReportError(QStringLiteral("m"), QStringLiteral("p"), 0, QStringLiteral("zero"));
    qv::ReportError(QStringLiteral("m"), QStringLiteral("p"), 3709, QStringLiteral("fechada"));
    QVERIFY(logLines().isEmpty());
    // With false as the last argument 3709 is not skipped, and it becomes the first of the four
    // records counted below.
    qv::ReportError(QStringLiteral("m"), QStringLiteral("p"), 3709, QStringLiteral("fechada"), false);
    // A failure without words takes its number's: nothing that failed is passed over for want of them.
    qv::ReportError(QStringLiteral("m"), QStringLiteral("p"), 5, QStringLiteral("   "));
    // The line break must not reach the file, where it would split the record in two; it is
    // written as " / ".
    qv::ReportErrorText(QStringLiteral("frmX"), QStringLiteral("cmdOK_Click"), QStringLiteral("linha 1\nlinha 2"));
    qv::ReportErrorText(QStringLiteral("frmX"), QStringLiteral("Form_Load"), QString());
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].endsWith(QStringLiteral("\tError Number = 3709 | Description = fechada")));
    QVERIFY2(lines[1].endsWith(QStringLiteral("\tError Number = 5 | Description = Chamada de procedimento ou argumento inválido.")),
             qPrintable(lines[1]));
    QVERIFY(lines[2].endsWith(QStringLiteral("\tfrmX\tcmdOK_Click\tlinha 1 / linha 2")));
    QVERIFY(lines[3].endsWith(QStringLiteral("\tfrmX\tForm_Load\tErro desconhecido.")));
    // The log is its owner's only.
    QCOMPARE(QFile::permissions(qv::FaultLogPath())
                 & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());

    // The reporter never fails, not even when its folder cannot be made.
    QTemporaryDir dir;
    // A plain file is used as the data root, so no folder can be made below it.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray old = qgetenv("QV_DATA_ROOT");
    qputenv("QV_DATA_ROOT", blocker.fileName().toLocal8Bit());
    qv::ReportError(QStringLiteral("m"), QStringLiteral("p"), 5, QStringLiteral("sem pasta"));
    auto log = create(QStringLiteral("QvFaultLog.General"));
    QVariantList none;
    // Asking for the reports must also succeed without a usable folder.
    QVERIFY(!CallByName(log.get(), QStringLiteral("CheckReports"), none));
    // Later tests need the former data root again.
    qputenv("QV_DATA_ROOT", old);
}

void TstQvComponents::programOverTheBus()
{
    if (!busAvailable())
        QSKIP("no D-Bus session bus (run under dbus-run-session)");
    // A server left running by an earlier test would hide whether creating the object starts the
    // program.
    stopServer();
    QVERIFY(Components::IsOutOfProcess(QStringLiteral("QvTestServer.General")));
    QVERIFY(Components::IsOutOfProcess(QStringLiteral("QvLauncher.General")));
    // A class served by a plugin or built in is not out of process, so the answer must not be yes
    // for every name.
    QVERIFY(!Components::IsOutOfProcess(QStringLiteral("QvFinder.General")));

    auto o = create(QStringLiteral("QvTestServer.General"));
    QVERIFY(o);
    QVERIFY(qobject_cast<qv::RemoteObject*>(o.get()));
    QVariant result;
    QVariantList none;
    QVERIFY(!CallByName(o.get(), QStringLiteral("Pid"), none, &result));
    const qint64 pid = result.toLongLong();
    // Another process id than our own proves that the member ran in the other program.
    QVERIFY(pid > 0 && pid != QCoreApplication::applicationPid());

    // A second creation finds the program already on the bus.
    auto again = create(QStringLiteral("qvtestserver.General"));
    QVERIFY(!CallByName(again.get(), QStringLiteral("pid"), none, &result));
    // The same process answers, so the second creation did not start another program.
    QCOMPARE(result.toLongLong(), pid);

    QVariantList refs{QVariant(), QStringLiteral("texto"), 41};
    QVERIFY(!CallByName(o.get(), QStringLiteral("Fill"), refs, &result));
    QCOMPARE(result, QVariant(true));
    // The same values as in byReferenceAndLeftOut: changed arguments come back over the bus as
    // they do from a plugin.
    QCOMPARE(refs, QVariantList({QStringLiteral("cheio"), QStringLiteral("texto!"), 42}));

    QVariantList a{QStringLiteral("a")};
    QVERIFY(!CallByName(o.get(), QStringLiteral("Optional"), a, &result));
    QCOMPARE(result.toString(), QStringLiteral("a|Empty|7"));
    QVariantList nulls{qv::Null()};
    QVERIFY(!CallByName(o.get(), QStringLiteral("Describe"), nulls, &result));
    QCOMPARE(result.toString(), QStringLiteral("Null"));
    // The raw number counts ten-thousandths, so -15 is -0.0015. So small a negative amount would
    // show a lost sign or lost decimals.
    QVariantList money{QVariant::fromValue(qv::Currency::fromRaw(-15))};
    QVERIFY(!CallByName(o.get(), QStringLiteral("Money"), money, &result));
    QCOMPARE(result.toString(), QStringLiteral("-0.0015"));
    QVERIFY(qv::HasMember(o.get(), QStringLiteral("ECHO")));
    QVERIFY(!qv::HasMember(o.get(), QStringLiteral("Nada")));

    // The program calls us back over the bus while we wait for its answer.
    CallbackTarget target;
    QVariantList cb{QVariant::fromValue<QObject*>(&target), QStringLiteral("pronto")};
    QVERIFY(!CallByName(o.get(), QStringLiteral("CallBack"), cb, &result));
    // The text makes the whole round: CallBack in the server calls Notify here, and Notify's reply
    // returns through the server as the result of CallBack.
    QCOMPARE(result.toString(), QStringLiteral("ouvido: pronto"));
    QCOMPARE(target.heard, QStringList{QStringLiteral("pronto")});
}

void TstQvComponents::remoteRefusals()
{
    if (!busAvailable())
        QSKIP("no D-Bus session bus (run under dbus-run-session)");
    auto o = create(QStringLiteral("QvTestServer.General"));
    QVERIFY(o);
    QVariant result;
    QVariantList none, many{1, 2, 3, 4};
    // The numbers are the same as for an object in this process, so callers need not know where a
    // class lives.
    QCOMPARE(CallByName(o.get(), QStringLiteral("Nada"), none, &result).number, 438);
    QCOMPARE(CallByName(o.get(), QStringLiteral("Echo"), many, &result).number, 450);

    // A program that is not installed.
    Components::RegisterProgram(QStringLiteral("QvAbsent"), QStringLiteral("/nonexistent/QvAbsent"));
    ComponentError e;
    QVERIFY(!Components::CreateObject(QStringLiteral("QvAbsent.General"), &e));
    QCOMPARE(e.number, 429);
    // The empty path replaces the made-up one, so it does not stay registered.
    Components::RegisterProgram(QStringLiteral("QvAbsent"), QString());

    // A program that ends without serving its class is not waited for.
    Components::RegisterProgram(QStringLiteral("QvSilent"), QStandardPaths::findExecutable(QStringLiteral("true")));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!Components::CreateObject(QStringLiteral("QvSilent.General"), &e));
    QCOMPARE(e.number, 429);
    // The program exits at once, so a creation that takes 5 seconds or more has gone on waiting
    // for a name that cannot appear.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(e.description));
    Components::RegisterProgram(QStringLiteral("QvSilent"), QString());

    // A program that is gone: the call fails with 462 and nothing crashes.
    stopServer();
    // Echo lacks its argument here as well, but with the program gone the answer is 462 and says
    // nothing of the arguments.
    QCOMPARE(CallByName(o.get(), QStringLiteral("Echo"), none, &result).number, 462);

    // Publishing a second object under a taken path is refused.
    TestGeneral mine, other;
    QVERIFY(Components::Publish(QStringLiteral("QvTestLocal.General"), &mine, &e));
    QVERIFY(!Components::Publish(QStringLiteral("QvTestLocal.General"), &other, &e));
    QCOMPARE(e.number, 429);
}

// Runs the tests on a QCoreApplication, so no display is needed, while the event loop that the bus
// calls and the timed waits rely on is there.
QTEST_GUILESS_MAIN(TstQvComponents)
#include "tst_qvcomponents.moc"
