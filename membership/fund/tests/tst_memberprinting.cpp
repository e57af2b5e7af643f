// The print and e-mail dialog over a back office that hands back a letter (a double under its class name):
// "Anexar" twice files Carta.doc and Carta_1.doc with their rows; "Ficheiro" names; the e-mail's recipient,
// subject, sixteen lines, attachment and return receipt; "Option4" leaves "Email" and "Cancelar"; no root.
#include "components.h"
#include "compose.h"
#include "connection.h"
#include "dataenv.h"
#include "frmimpressoes.h"
#include "memberfixture.h"
#include "membershiplibrary.h"
#include "modregistry.h"
#include "printoutputs.h"
#include "testsupport.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QtTest>

using namespace qv::membership;
using namespace qv::membership::fund;

namespace {

// Set at the end of initTestCase(), which also writes the file. The double only hands back this
// path and creates nothing.
QString g_letter; // what the back office's letter window produces

// Stands in for the back office and writes each call with its arguments into a log. Q_INVOKABLE
// makes its methods callable by name through the meta-object system, so their names and parameters
// must stay as the caller uses them.
class BackOfficeDouble : public QObject {
    Q_OBJECT
public:
    // The log is static because the registered factory makes the objects and the tests hold no
    // pointer to them. It is shared by all instances and emptied by init().
    static QStringList& calls()
    {
        static QStringList c;
        return c;
    }
    // Accepts any login and logs the user only, leaving the password out.
    Q_INVOKABLE bool Login(const QVariant& user, const QVariant&)
    {
        calls() << QStringLiteral("Login:") + user.toString();
        return true;
    }
    Q_INVOKABLE QString Mailing_Personalizado(qint32 id, const QString& view)
    {
        calls() << QStringLiteral("Mailing_Personalizado:%1:%2").arg(id).arg(view);
        return g_letter;
    }
    // Returns an empty text, so no letter comes from here; the log entry is the only trace.
    Q_INVOKABLE QString Email_Personalizado(qint32 id, const QString& view)
    {
        calls() << QStringLiteral("Email_Personalizado:%1:%2").arg(id).arg(view);
        return QString();
    }
};

// Takes the place of the mail transport: it keeps a copy of each message, sends nothing and
// reports success, so the dialog carries on as after a sent mail.
class RecordingComposer : public qv::mail::Composer {
public:
    QList<qv::mail::Message> sent;
    bool Compose(const qv::mail::Message& m) override
    {
        sent << m;
        return true;
    }
};

} // namespace

class TstMemberPrinting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void ficheiroNames_data();
    void ficheiroNames();
    void filing();
    void ficheiroAndEmail();
    void options();

private:
    // Runs one dialog round with the button of that number: 4 is "Email", 5 "Ficheiro", 6
    // "Anexar"; 8 is "Cancelar".
    void run(int index);
    qv::test::SandboxDirs m_dirs;
    qv::test::ScopedPrompter m_prompter;
    std::unique_ptr<qv::test::TestDatabase> m_db;
    RecordingComposer m_composer;
};

void TstMemberPrinting::initTestCase()
{
    m_db = std::make_unique<qv::test::TestDatabase>(QStringLiteral("sqlite"));
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QString user, plain;
    QString e = memberfixture::LibrarySettings(*m_db, &user, &plain);
    if (e.isEmpty())
        e = memberfixture::Apply(m_db->connection(), user);
    QVERIFY2(e.isEmpty(), qPrintable(e));
    qv::db::Connection& c = m_db->connection();
    QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbArquivo_Documental")) >= 0);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES (501, 'ana@exemplo.pt', 1)")) > 0);
    // More than zero is required here: the row of the logged-in user must really exist, whereas
    // the DELETE above may find nothing.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbUsers SET contacto_id = 506 WHERE descrit = ?"), {user}) > 0);
    QVERIFY(LibraryLogin(user, modEncriptSerial::EncriptSerial(plain)));
    qv::Components::RegisterClass(QStringLiteral("QvBackroom.General"), [] { return new BackOfficeDouble; });
    // Only the address of the member is handed over, so it must be withdrawn before this test
    // object goes; cleanupTestCase() does that.
    qv::mail::setComposer(&m_composer);
    qputenv("QV_DEPLOY_FILE", QFile::encodeName(m_dirs.dataRoot() + QStringLiteral("/launcher.ini")));
    QDir().mkpath(m_dirs.dataRoot());
    QFile ini(m_dirs.dataRoot() + QStringLiteral("/launcher.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Deployment]\nWebAddress=www.quorvel.pt\n");
    ini.close();
    g_letter = m_dirs.desktop() + QStringLiteral("/Reports/Carta.doc");
    // The folder has to be made here, since the double writes no letter of its own.
    QDir().mkpath(m_dirs.desktop() + QStringLiteral("/Reports"));
    QFile letter(g_letter);
    QVERIFY(letter.open(QIODevice::WriteOnly));
    // The file is closed, and its content flushed, when the QFile goes out of scope at the end of
    // this function, before the first test reads it.
    letter.write("{\\rtf1 Carta}\r\n");
}

void TstMemberPrinting::cleanupTestCase()
{
    // Undoes the setup: the composer and the class are withdrawn first, then the shared connection
    // is closed and the library reset, and only then is the database itself destroyed.
    qv::mail::setComposer(nullptr);
    qv::Components::UnregisterClass(QStringLiteral("QvBackroom.General"));
    Data::SqlServer().Close();
    MembershipLibrary::Reset();
    m_db.reset();
}

void TstMemberPrinting::init()
{
    // Runs before every test function and data row, so recorded prompts, calls and mails belong to
    // the current one. Archive rows and registry values are not reset here.
    m_prompter.p.clear();
    BackOfficeDouble::calls().clear();
    m_composer.sent.clear();
}

void TstMemberPrinting::run(int index)
{
    // Nothing here deletes the dialog: it must delete itself once its action is done, and the
    // QPointer turning null is what the wait at the end looks for.
    QPointer<frmImpressoes> d = new frmImpressoes;
    d->Related_ID = 501;
    d->show();
    d->button(index)->trigger();
    QTRY_VERIFY(!d);
}

void TstMemberPrinting::ficheiroNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("target");
    QTest::newRow("no extension") << "Carta" << "Carta.doc";
    QTest::newRow("doc") << "Carta.doc" << "Carta.doc";
    // Case counts, a dot does not: "DOC" is not taken for "doc", while "Meudoc" in the next row
    // already ends in it.
    QTest::newRow("DOC is not doc") << "Carta.DOC" << "Carta.DOC.doc";
    QTest::newRow("ends in doc") << "Meudoc" << "Meudoc";
}

void TstMemberPrinting::ficheiroNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, target);
    QCOMPARE(FicheiroTarget(typed), target);
}

// Filed twice: a free name the second time, each with its row; then without a root nothing is filed.
void TstMemberPrinting::filing()
{
    const QString root = m_dirs.dataRoot() + QStringLiteral("/Arquivo");
    QVERIFY(QDir().mkpath(root));
    modRegistry::DefinirValorString(MainKey(), QStringLiteral("ArquivoDocumental"), root);
    run(6);
    // The double hands back the same letter again, so the clash of names arises in the archive
    // folder and the second copy becomes Carta_1.doc.
    run(6);
    QVERIFY(QFile::exists(root + QStringLiteral("/501/Carta.doc")));
    QVERIFY(QFile::exists(root + QStringLiteral("/501/Carta_1.doc")));
    // The whole table is read, which works because initTestCase() emptied it. In byte order "."
    // comes before "_", so Carta.doc is the first row.
    auto rs = m_db->connection().OpenRecordset(QStringLiteral("SELECT filename, path, contacto_id FROM tbArquivo_Documental ORDER BY filename"));
    QVERIFY(rs && !rs->EOF_());
    QCOMPARE(rs->Value(0).toString(), QStringLiteral("Carta.doc"));
    QVERIFY(rs->Value(1).toString().endsWith(QLatin1Char('/')));
    rs->MoveNext();
    QCOMPARE(rs->Value(0).toString(), QStringLiteral("Carta_1.doc"));
    QCOMPARE(m_prompter.p.shown.last().kind, QStringLiteral("Open"));
    QCOMPARE(m_prompter.p.shown.last().text, root + QStringLiteral("/501/Carta_1.doc"));
    // Shows that the dialog passes on its Related_ID, 501, together with the name of the view.
    QVERIFY(BackOfficeDouble::calls().contains(QStringLiteral("Mailing_Personalizado:501:vwAssociados_Completos")));
    modRegistry::DefinirValorString(MainKey(), QStringLiteral("ArquivoDocumental"), QString());
    m_prompter.p.clear();
    run(6);
    QCOMPARE(m_prompter.p.messages(), (QStringList{QStringLiteral("Não pode anexar o ficheiro porque não foi possível determinar o directório "
                                                                  "de armazenamento."),
                                                   QStringLiteral("Não foi possível guardar o ficheiro no arquivo documental do contacto.")}));
}

void TstMemberPrinting::ficheiroAndEmail()
{
    // The name has no extension, so the file must turn up as Meu.doc, and that full name is also
    // the one shown last.
    const QString chosen = m_dirs.desktop() + QStringLiteral("/Meu");
    m_prompter.p.answer(chosen);
    run(5);
    QVERIFY(QFile::exists(chosen + QStringLiteral(".doc")));
    QCOMPARE(m_prompter.p.shown.last().text, chosen + QStringLiteral(".doc"));
    // cancelled: the back office is never asked
    BackOfficeDouble::calls().clear();
    m_prompter.p.answer(QString());
    run(5);
    QVERIFY(BackOfficeDouble::calls().isEmpty());

    run(4);
    QCOMPARE(m_composer.sent.size(), 1);
    const qv::mail::Message& m = m_composer.sent.first();
    QCOMPARE(m.to, QStringLiteral("ana@exemplo.pt"));
    QCOMPARE(m.subject, QStringLiteral("Informação sobre Recibos"));
    QVERIFY(m.returnReceipt);
    // The attachment is the very path the back office returned, not a copy under another name.
    QCOMPARE(m.attachments, QStringList{g_letter});
    // The body ends its lines with LF CR, in that order, so a split on CR LF would not give these
    // lines.
    const QStringList lines = m.text.split(QStringLiteral("\n\r"));
    QCOMPARE(lines.size(), 17); // sixteen lines, each ended
    QCOMPARE(lines[8], QStringLiteral("Eva L"));
    QCOMPARE(lines[14], QStringLiteral("           www.quorvel.pt           "));
    // 11 spaces, the 14 characters of the address and 11 more spaces make 36, the same width as
    // the line above it.
    QCOMPARE(lines[14].size(), 36);
    QCOMPARE(lines[13], QStringLiteral(" MENSAGEM PROCESSADA POR COMPUTADOR "));
}

void TstMemberPrinting::options()
{
    QPointer<frmImpressoes> d = new frmImpressoes;
    d->Related_ID = 501;
    // The handlers are called directly on a dialog not yet shown, so the enabled states can be
    // checked without starting any output.
    d->Option4_Click();
    for (int i = 1; i <= 8; ++i)
        QCOMPARE(d->button(i)->isEnabled(), i == 4 || i == 8);
    d->Option3_Click();
    for (int i = 1; i <= 8; ++i)
        QVERIFY(d->button(i)->isEnabled());
    // Setting the property does not emit clicked(), so the checked state itself is what is set up
    // here. QAction::trigger() does nothing on a disabled action, but button 4 is enabled under
    // either option.
    d->findChild<QObject*>(QStringLiteral("Option4"))->setProperty("checked", true);
    d->show();
    d->button(4)->trigger();
    QTRY_VERIFY(!d);
    // The last call must be the e-mail one and not Mailing_Personalizado: with this option the
    // letter is not what is asked of the back office.
    QCOMPARE(BackOfficeDouble::calls().last(), QStringLiteral("Email_Personalizado:501:vwAssociados_Completos"));
}

QTEST_MAIN(TstMemberPrinting)
#include "tst_memberprinting.moc"
