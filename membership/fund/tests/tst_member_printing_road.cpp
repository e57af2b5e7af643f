// Member printing on each backend, each in a process of its own (the back office keeps its first login): the
// member window's cards (both member cards in the preview, the health-plan card of a member with family equal
// to the expected file and opened), and "Impressões" over the real back office (QvBackroom): its letter window
// answered with the user's template, "Anexar" twice into the archive, "Ficheiro" under three names, "Email"
// received by the loopback SMTP sink, "Option4" and the e-mail window, and filing without an archive root.
#include "compose.h"
#include "connection.h"
#include "dataenv.h"
#include "frminicial.h"
#include "healthplan.h"
#include "memberfixture.h"
#include "membergeneral.h"
#include "membershiplibrary.h"
#include "modregistry.h"
#include "previewrecorder.h"
#include "printoutputs.h"
#include "smtpsink.h"
#include "smtptransport.h"
#include "testsupport.h"
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace qv::membership;
using namespace qv::membership::fund;

namespace {

// This one name ties the steps together: road() copies the template under it, LetterClerk picks it
// in the list, and outputs() expects it for the produced letter and for the mail attachment. The
// archive and "Ficheiro" checks spell it out as literals, so a new name has to be changed there
// too.
const QString kLetter = QStringLiteral("Carta.doc");

// Finds a window by object name among the application's top-level widgets. Hidden ones are passed
// over, because a closed window can stay in that list until it is deleted. Null means that no such
// window is showing at this moment.
QWidget* visibleWindow(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

/** Answers every letter window the back office shows: the user's template, "&Finalizar". */
class LetterClerk : public QObject {
public:
    LetterClerk()
    {
        // Polling lets the letter window be answered from whichever event loop is running while
        // the print command waits for it; the test itself has no chance to act before that command
        // is over.
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* w = visibleWindow(QStringLiteral("frmMaillings"));
            if (!w)
                return;
            auto* list = w->findChild<QListWidget*>(QStringLiteral("File1"));
            const auto found = list ? list->findItems(kLetter, Qt::MatchExactly) : QList<QListWidgetItem*>();
            // A window without its list, or a list without the template, is left alone and looked
            // at again on the next tick, so such a tick leaves the count unchanged.
            if (found.isEmpty())
                return;
            list->setCurrentItem(found.first());
            // Counted before the click, because click() runs the connected handlers before it
            // returns, and the count is then already right for whatever they start.
            ++answered;
            w->findChild<QPushButton*>(QStringLiteral("Command9"))->click();
        });
        m_timer.start();
    }
    int answered = 0;

private:
    QTimer m_timer;
};

} // namespace

class TstMemberPrintingRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ficheiroNames_data();
    void ficheiroNames();
    void road_data() { qv::test::AddBackendRows(); }
    void road();

private:
    // These two are ordinary private members and not slots, so QtTest does not run them on their
    // own. road() calls them in this order on the same open form and database.
    void cards(frmInicial* f, qv::db::Connection& c, const QString& desktop, qv::test::ScopedPrompter& sp);
    void outputs(frmInicial* f, qv::db::Connection& c, const qv::test::SandboxDirs& dirs, qv::test::ScopedPrompter& sp,
                 qv::test::SmtpSink& sink);
};

void TstMemberPrintingRoad::ficheiroNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("target");
    QTest::newRow("no extension") << "Carta" << "Carta.doc";
    QTest::newRow("doc") << "Carta.doc" << "Carta.doc";
    // The ending is compared with case: "Carta.DOC" does not end in "doc", so it gets ".doc" added
    // and becomes "Carta.DOC.doc".
    QTest::newRow("DOC is not doc") << "Carta.DOC" << "Carta.DOC.doc";
    // The dot is not part of the test: "Meudoc" ends in "doc" and is kept as typed, without an
    // extension.
    QTest::newRow("ends in doc") << "Meudoc" << "Meudoc";
}

void TstMemberPrintingRoad::ficheiroNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, target);
    QCOMPARE(FicheiroTarget(typed), target);
}

void TstMemberPrintingRoad::road()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    bool passed = false;
    // A true result means the row has already been run elsewhere and its outcome is in passed, so
    // it is only reported here. Otherwise this process is the one that has to go through the whole
    // body below.
    if (qv::test::RunRowInOwnProcess(QStringLiteral("road"), backend, &passed)) {
        QVERIFY(passed);
        return;
    }
    // Locals are destroyed in reverse order, so the database, the sink and the prompter are gone
    // before the sandbox directories they were used with.
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    qv::test::SmtpSink sink;
    // A sink that cannot start skips the row instead of failing it. It has to be running before
    // the mail settings are written further down, since they take its port and its CA file.
    if (!sink.start())
        QSKIP(qPrintable(QStringLiteral("SMTP sink unavailable: ") + sink.error()));
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QString user, plain;
    // Both fixture helpers return an empty text on success. Apply needs the user name that
    // LibrarySettings fills in, so it runs only after that succeeded, and the check below reports
    // whichever error came first.
    QString e = memberfixture::LibrarySettings(db, &user, &plain);
    if (e.isEmpty())
        e = memberfixture::Apply(c, user);
    QVERIFY2(e.isEmpty(), qPrintable(e));
    // Emptying both tables makes the later expectations exact: two archive rows at the end, and
    // only the family members that cards() adds. The inserted address is the default one the mail
    // must go to. Only a negative result is a failure, so a DELETE that finds nothing passes.
    for (const QString& st : {QStringLiteral("DELETE FROM tbArquivo_Documental"), QStringLiteral("DELETE FROM tbPlano_Saude_Familias"),
                              QStringLiteral("INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES (501, 'ana@exemplo.pt', 1)"),
                              QStringLiteral("UPDATE tbUsers SET contacto_id = 506 WHERE code = '&0011'")})
        QVERIFY2(c.Execute(st) >= 0, qPrintable(st + c.LastErrorText()));
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbUsers SET contacto_id = 506 WHERE descrit = ?"), {user}) >= 0);

    // The user's letter template, the deployment's web address, the mail server (the sink).
    const QString templates = dirs.dataRoot() + QStringLiteral("/Templates");
    QVERIFY(QDir().mkpath(templates + QStringLiteral("/UserTemplates")));
    // The demonstration template must lie in a Templates folder beside the test executable. It is
    // copied under the name the clerk looks for, and QFile::copy refuses to overwrite, so the
    // target must not exist yet.
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Templates/UserTemplates/Carta de Demonstração.doc"),
                        templates + QStringLiteral("/UserTemplates/") + kLetter));
    modRegistry::DefinirValorString(MainKey(), QStringLiteral("Templates"), templates);
    // Only the path is set here; the file is written just below. Both must be in place before the
    // mail is composed, because its fifteenth line is expected to show this web address.
    qputenv("QV_DEPLOY_FILE", QFile::encodeName(dirs.dataRoot() + QStringLiteral("/launcher.ini")));
    QFile ini(dirs.dataRoot() + QStringLiteral("/launcher.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Deployment]\nWebAddress=www.quorvel.pt\n");
    ini.close();
    // The values are stored as text, the port included, and that port is known only because the
    // sink was started first.
    for (const auto& v : QList<QPair<QString, QString>>{{QStringLiteral("Emissor"), QStringLiteral("Associação")},
                                                        {QStringLiteral("EmissorEmail"), QStringLiteral("geral@associacao.pt")},
                                                        {QStringLiteral("Servidor"), QStringLiteral("127.0.0.1")},
                                                        {QStringLiteral("TCPPort"), QString::number(sink.port())},
                                                        {QStringLiteral("CertificadoCA"), sink.caFile()}})
        QVERIFY(modRegistry::DefinirValorString(qv::mail::EmailKeyPath(), v.first, v.second));
    // As the launcher does: the Email key read through the settings store.
    qv::mail::InstallSmtpTransport([](const QString& name) { return modRegistry::ObterValorString(qv::mail::EmailKeyPath(), name).toString(); });

    // The member window of member 501, as the desktop opens it.
    General general;
    // Login is given the password as EncriptSerial turns it out, not the plain text the fixture
    // returned.
    QVariant u(user), pw(modEncriptSerial::EncriptSerial(plain));
    QVERIFY(general.Login(u, pw));
    qv::db::RecordsetPtr members = c.OpenRecordset(QStringLiteral("SELECT contacto_id FROM tbAssociados ORDER BY contacto_id"));
    QVariant rs = QVariant::fromValue(members), key(QStringLiteral("501")), tab, none;
    qint32 i = 0, j = 0, l = 0;
    // The form does not come back from this call but is fetched with lastForm(), and everything
    // after it depends on that pointer, hence the check before it is shown.
    general.ObjectOpen(rs, key, tab, none, nullptr, i, j, l);
    frmInicial* f = general.lastForm();
    QVERIFY(f);
    f->show();

    cards(f, c, dirs.desktop(), sp);
    // A failed check inside cards() returns from cards() only. Without this test outputs() would
    // go on from a half-finished state. After outputs() no such test is needed, since only the
    // cleanup follows.
    if (QTest::currentTestFailed())
        return;
    outputs(f, c, dirs, sp, sink);
    // The order matters: the form goes first, then the shared connection is closed, then the
    // library state is reset, all while db still exists, as it is destroyed only when the function
    // ends.
    delete f;
    Data::SqlServer().Close();
    MembershipLibrary::Reset();
}

void TstMemberPrintingRoad::cards(frmInicial* f, qv::db::Connection& c, const QString& desktop, qv::test::ScopedPrompter& sp)
{
    // The recorder must exist before the two actions are triggered. It keeps the previews in the
    // order they were shown, so index 0 is the first card and index 1 the second.
    qv::test::PreviewRecorder preview;
    f->action(QStringLiteral("mnImprimirCartaoAssociado"))->trigger();
    f->action(QStringLiteral("mnImprimirCartaoAssociado2"))->trigger();
    QCOMPARE(preview.shown.size(), 2);
    QCOMPARE(preview.shown[0].item(QStringLiteral("Text2")).text, QStringLiteral("Ana Sócia"));
    // An item with an empty name means that the card has no such label: the second-copy mark may
    // appear only on the second card.
    QVERIFY(preview.shown[0].item(QStringLiteral("Label1")).name.isEmpty());
    QCOMPARE(preview.shown[1].item(QStringLiteral("Label1")).text, QStringLiteral("(Segunda Via)"));
    QVERIFY2(preview.shown[1].text().contains(QStringLiteral("(Segunda Via)")), qPrintable(preview.shown[1].text()));

    // The health-plan card of a member with three active family members (and one inactive).
    const QVariant birth = QDateTime(QDate(2012, 1, 2), QTime(0, 0));
    qint32 id = 0;
    QVERIFY(SaveFamilyMember(c, {0, 501, QStringLiteral("Zé Filho"), 3, 1, birth, {}, {}, {}, false}, &id).done());
    QVERIFY(SaveFamilyMember(c, {0, 501, QStringLiteral("Eva Cônjuge"), 2, 2, birth, {}, {}, {}, false}, &id).done());
    QVERIFY(SaveFamilyMember(c, {0, 501, QStringLiteral("Avó {Rosa}"), 4, 2, birth, {}, {}, {}, false}, &id).done());
    // The last field is true for this member only and makes it the inactive one. The names above
    // carry accents and braces, so the comparison with the expected file also covers how those are
    // written.
    QVERIFY(SaveFamilyMember(c, {0, 501, QStringLiteral("Inactivo"), 3, 1, birth, {}, {}, {}, true}, &id).done());
    // Drops the prompts recorded so far, so that the count of one below stands for the opening of
    // this card alone.
    sp.p.clear();
    f->action(QStringLiteral("mnImprimirCartaoPlanoSaude"))->trigger();
    const QString card = desktop + QStringLiteral("/QV Reports/CartaoSaude.doc");
    QCOMPARE(sp.p.shown.size(), 1);
    QCOMPARE(sp.p.shown[0].kind, QStringLiteral("Open"));
    QCOMPARE(sp.p.shown[0].text, card);
    // The files are compared byte for byte and opened without text mode, so line endings count as
    // well. A deliberate change to the card needs the expected file changed with it.
    QFile out(card), expected(QFINDTESTDATA("cartaosaude_501.doc"));
    QVERIFY(out.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), expected.readAll());
}

void TstMemberPrintingRoad::outputs(frmInicial* f, qv::db::Connection& c, const qv::test::SandboxDirs& dirs, qv::test::ScopedPrompter& sp,
                                    qv::test::SmtpSink& sink)
{
    LetterClerk clerk;
    const QString letter = dirs.desktop() + QStringLiteral("/Reports/") + kLetter;
    // Goes through one full round of the print dialog: opens it from the toolbar, finds it by
    // name, fires one button and waits until it is gone. The checks in here return from the lambda
    // only, though QtTest still marks the row as failed.
    auto run = [&](const char* button, bool option4 = false) {
        f->Toolbar1_ButtonClick(QStringLiteral("btImprimir"));
        QPointer<QWidget> d = visibleWindow(QStringLiteral("frmImpressoes")); // modeless, without an owner
        QVERIFY(d && d->isVisible());
        if (option4) {
            d->findChild<QRadioButton*>(QStringLiteral("Option4"))->click();
            // The comparison works both ways: the two named actions must be enabled and the other
            // "bt" actions disabled. Actions with other names are not looked at.
            for (QAction* a : d->findChildren<QAction*>())
                if (a->objectName().startsWith(QLatin1String("bt")))
                    QCOMPARE(a->isEnabled(), a->objectName() == QLatin1String("btEmail") || a->objectName() == QLatin1String("btCancelar"));
        }
        d->findChild<QAction*>(QLatin1String(button))->trigger();
        // The QPointer turns null when the dialog is deleted. Waiting for that keeps the event
        // loop turning, and it keeps the next round from finding the old dialog under the same
        // name.
        QTRY_VERIFY(!d);
    };

    // "Anexar" twice: Carta.doc, then a free name, each with its row, the second opened.
    const QString root = dirs.dataRoot() + QStringLiteral("/Arquivo");
    QVERIFY(QDir().mkpath(root));
    modRegistry::DefinirValorString(MainKey(), QStringLiteral("ArquivoDocumental"), root);
    run("btAnexar");
    run("btAnexar");
    // One answer for each filing shows that the letter is produced anew each time and not reused
    // from the first round.
    QCOMPARE(clerk.answered, 2);
    QVERIFY(QFile::exists(root + QStringLiteral("/501/Carta.doc")));
    // Both letters are called Carta.doc, so the second one meets a taken name in the folder of
    // contact 501 and gets "_1" before its extension.
    QVERIFY(QFile::exists(root + QStringLiteral("/501/Carta_1.doc")));
    auto rows = c.OpenRecordset(QStringLiteral("SELECT filename, path FROM tbArquivo_Documental WHERE contacto_id = 501 ORDER BY filename"));
    QVERIFY(rows && !rows->EOF_());
    QCOMPARE(rows->Value(0).toString(), QStringLiteral("Carta.doc"));
    // The stored path keeps its closing slash, so path and filename can be joined as they are.
    QVERIFY(rows->Value(1).toString().endsWith(QLatin1Char('/')));
    rows->MoveNext();
    QCOMPARE(rows->Value(0).toString(), QStringLiteral("Carta_1.doc"));
    QCOMPARE(sp.p.shown.last().kind, QStringLiteral("Open"));
    QCOMPARE(sp.p.shown.last().text, root + QStringLiteral("/501/Carta_1.doc"));

    // "Ficheiro": the name asked first, ".doc" added unless it ends exactly "doc", the letter copied there.
    const struct {
        const char* typed;
        const char* written;
    } names[] = {{"Carta", "Carta.doc"}, {"Carta.DOC", "Carta.DOC.doc"}, {"Meudoc", "Meudoc"}};
    QVERIFY(QDir().mkpath(dirs.dataRoot() + QStringLiteral("/Meus")));
    for (const auto& n : names) {
        const QString target = dirs.dataRoot() + QStringLiteral("/Meus/") + QLatin1String(n.written);
        // The answer has to be waiting before the button is fired, because the name is asked for
        // while run() is still at work.
        sp.p.answer(dirs.dataRoot() + QStringLiteral("/Meus/") + QLatin1String(n.typed));
        run("btFicheiro");
        // The letter is read again in each round, since the round may have written it anew at the
        // same path.
        QFile copy(target), source(letter);
        QVERIFY2(copy.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly), n.written);
        QCOMPARE(copy.readAll(), source.readAll());
        QCOMPARE(sp.p.shown.last().text, target);
    }

    // "Email": the letter by mail to the member's default address, through the sink.
    sp.p.clear();
    run("btEmail");
    // The mail travels over a real connection, so its arrival has to be waited for. If it does not
    // come, the user messages recorded since the clear above are printed as the reason. The sink's
    // records are numbered from 1.
    QVERIFY2(sink.waitForCount(1), qPrintable(sp.p.messages().join(u'|')));
    const QJsonObject m = sink.record(1);
    QCOMPARE(qv::test::SmtpSink::Header(m, QStringLiteral("To")), QStringLiteral("ana@exemplo.pt"));
    QCOMPARE(qv::test::SmtpSink::Header(m, QStringLiteral("Subject")), QStringLiteral("Informação sobre Recibos"));
    QVERIFY(qv::test::SmtpSink::Header(m, QStringLiteral("Disposition-Notification-To")).contains(QStringLiteral("geral@associacao.pt")));
    const QByteArray raw = sink.raw(1);
    // Only CR LF on the wire.
    QCOMPARE(raw.count('\r'), raw.count("\r\n"));
    QCOMPARE(raw.count('\n'), raw.count("\r\n"));
    QFile source(letter);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray sent = source.readAll();
    bool attached = false, body = false;
    for (const QJsonValue& part : m.value(QStringLiteral("parts")).toArray()) {
        const QJsonObject p = part.toObject();
        // The part is matched by file name and then by the SHA-256 of the letter on disk, so the
        // letter must not be written again between sending and this reading.
        if (p.value(QStringLiteral("filename")).toString() == kLetter)
            attached = p.value(QStringLiteral("sha256")).toString()
                       == QString::fromLatin1(QCryptographicHash::hash(sent, QCryptographicHash::Sha256).toHex());
        if (p.value(QStringLiteral("content_type")).toString() == QLatin1String("text/plain")) {
            const QStringList lines = p.value(QStringLiteral("text")).toString().split(QRegularExpression(QStringLiteral("\r?\n")));
            // Sixteen lines that each end in a line break split into 17 pieces, the last of them
            // empty. Indexes count from 0, so 8 is the ninth line.
            body = lines.size() == 17 && lines.value(8) == QLatin1String("Eva L")
                   && lines.value(13) == QLatin1String(" MENSAGEM PROCESSADA POR COMPUTADOR ")
                   && lines.value(14) == QLatin1String("           www.quorvel.pt           ");
            if (!body)
                qWarning() << lines;
        }
    }
    QVERIFY2(attached, qPrintable(QString::fromUtf8(QJsonDocument(m).toJson())));
    QVERIFY(body);

    // "Option4": only "Email" and "Cancelar"; "Email" has the back office show its e-mail window and wait.
    QTimer::singleShot(200, this, [] {
        if (QWidget* w = visibleWindow(QStringLiteral("frmEmailsContactos")))
            w->close();
    });
    run("btEmail", true);
    // Still the one mail from the step before: this way of using "Email" sends nothing through the
    // transport.
    QCOMPARE(sink.count(), 1);

    // Without an archive root nothing is filed, and the user is told.
    modRegistry::DefinirValorString(MainKey(), QStringLiteral("ArquivoDocumental"), QString());
    // The comparison below takes the whole list of messages, so earlier ones must go. Their order
    // counts too: first the cause, then the outcome.
    sp.p.clear();
    run("btAnexar");
    QCOMPARE(sp.p.messages(), (QStringList{QStringLiteral("Não pode anexar o ficheiro porque não foi possível determinar o directório "
                                                          "de armazenamento."),
                                           QStringLiteral("Não foi possível guardar o ficheiro no arquivo documental do contacto.")}));
    // The two rows from the first filings are still the only ones, so the refused filing left no
    // row behind.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbArquivo_Documental WHERE contacto_id = 501")).toInt(), 2);
}

// The windows need a full QApplication, which this macro creates when Qt Widgets is in use. The
// .moc include must follow, because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstMemberPrintingRoad)
#include "tst_member_printing_road.moc"
