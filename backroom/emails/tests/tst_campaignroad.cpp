// The campaign wizard as a clerk walks it, offscreen on both backends, against the loopback sink with
// STARTTLS and AUTH: first use, settings saved with the password protected, "criar" from the seed, the
// category source, sending with each row's status, what the sink's parser read, and no password in any
// log or status. The field picker is a double under its class name.
#include "components.h"
#include "dataenv.h"
#include "faultlog.h"
#include "frmemailscontactos.h"
#include "mime.h"
#include "modregistry.h"
#include "smtpsink.h"
#include "smtptransport.h"
#include "testsupport.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QToolBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest>

using namespace emails;

// Records into static members because the test never holds the instance: the factory lambda hands
// a new object to whoever asks the registry for the class. The statics outlive each instance and
// each data row, so a test clears calls before it uses them.
class PickerDouble : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool bAssociados MEMBER bAssociados)
public:
    bool bAssociados = false;
    static inline QStringList calls;
    // Starts as true, so the later comparison with false can pass only after ShowForm has run and
    // copied a false bAssociados. A window that never opened the picker would leave it true.
    static inline bool associados = true;
    Q_INVOKABLE void ShowForm(const QString& file = QString())
    {
        // Copied at the moment of the call, so the window has to set the property before it calls
        // ShowForm; a later change would not show here.
        associados = bAssociados;
        calls << QStringLiteral("ShowForm ") + file;
    }
    Q_INVOKABLE void UnloadForm() { calls << QStringLiteral("UnloadForm"); }
};

/** The search library in pick mode: logs in, and hands back the statement of its listing. */
class FinderDouble : public QObject {
    Q_OBJECT
public:
    static inline QStringList calls;
    // Set by the test before the window runs a search; OpenSearch hands it back as the search's
    // result.
    static inline QString statement;
    Q_INVOKABLE bool Login(const QString& user = QString(), const QString& password = QString())
    {
        calls << QStringLiteral("Login ") + user + u' ' + password;
        return true;
    }
    // The result travels through the fifth argument, a QVariant taken by reference, and the
    // returned QVariant is empty. A caller that looked at the return value would see no statement.
    // The first two arguments go into calls, a Boolean overRegisto turning into the text "false"
    // or "true".
    Q_INVOKABLE QVariant OpenSearch(QVariant& RegistryEntry, QVariant& overRegisto, QVariant&, QVariant&, QVariant& oStrWhere,
                                    QVariant&, QVariant&, QObject* = nullptr, qint32 = 0, qint32 = 0, qint32 = 0)
    {
        calls << QStringLiteral("OpenSearch ") + RegistryEntry.toString() + u' ' + overRegisto.toString();
        oStrWhere = statement;
        return QVariant();
    }
};

namespace {

// Holds letters outside ASCII, so a login succeeds only if window and sink agree on the encoding.
// Its 10 characters are 12 bytes in UTF-8, because ä and ö take two each.
const QString kSecret = QStringLiteral("pässwörd-9");

// Gives the same 5016 bytes on each call: 9 of header, 5000 of filler and 7 of trailer. One call
// fills the attachment and another gives the hash to compare with. As 37 is odd, i * 37 modulo 256
// runs through all 256 byte values before it repeats, so zeros, bare CR and LF and bytes above 127
// all have to survive the transfer.
QByteArray pdfBytes()
{
    QByteArray pdf = "%PDF-1.4\n";
    for (int i = 0; i < 5000; ++i)
        pdf += char((i * 37) % 256);
    return pdf + "\n%%EOF\n";
}

/** The seed with a PDF attached around it. */
QByteArray leaflet(const QByteArray& seed)
{
    // The first empty line parts the headers from the body, so the seed needs CRLF line ends. head
    // stops before that line, and blank + 4 below skips its four bytes to reach the body.
    const int blank = int(seed.indexOf("\r\n\r\n"));
    const QByteArray head = seed.left(blank);
    QByteArray out = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"=_fora\"\r\n\r\n--=_fora\r\n";
    // Copies the headers from Content-Type onwards and drops those before it, since the seed
    // becomes an inner part and the outer message has its own MIME-Version. The body follows
    // unchanged, so an inner multipart keeps its own boundary, which must differ from "=_fora".
    out += head.mid(head.indexOf("Content-Type:")) + "\r\n\r\n" + seed.mid(blank + 4);
    // The closing delimiter is joined straight to the encoded lines, so these have to end with a
    // line break: a MIME delimiter counts only at the start of a line.
    out += "\r\n--=_fora\r\nContent-Type: application/pdf; name=\"folheto.pdf\"\r\n"
           "Content-Disposition: attachment; filename=\"folheto.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        + qv::mail::EncodeBase64Lines(pdfBytes()) + "--=_fora--\r\n";
    return out;
}

// Joins the contents of all readable files below the folder, hidden ones included, in whatever
// order the iterator gives. The result therefore suits a search for bytes and nothing that depends
// on order; a file that will not open adds nothing.
QByteArray everythingUnder(const QString& dir)
{
    QByteArray all;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

} // namespace

// The first two tests run once per backend, the third once per recipient source and without a
// database. They share one process, so the global connection, the registered classes and the
// doubles' static members carry over from one run to the next unless a test resets them.
class TstCampaignRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void road_data() { qv::test::AddBackendRows(); }
    void road();
    void searchAndStoredPassword_data() { qv::test::AddBackendRows(); }
    void searchAndStoredPassword();
    void recipientOptions_data();
    void recipientOptions();
};

// Walks the pages in order within one window, and each step builds on the one before: the saved
// settings create the template folder, the template lets the wizard reach the recipients, and the
// list feeds the send. A step moved up would meet the check of an earlier page.
void TstCampaignRoad::road()
{
    QFETCH(QString, backend);
    qv::test::SandboxDirs sandbox;
    qv::test::ScopedPrompter prompter;
    qv::test::SmtpSink::Options o;
    o.user = QStringLiteral("clerk");
    o.password = kSecret;
    // A well-formed address that the server turns down, so its error has to come from the SMTP
    // reply. The malformed 'ana@@x' below covers the other case, where the address itself is
    // reported as invalid.
    o.refuseRcpt = {QStringLiteral("recusado@exemplo.pt")};
    qv::test::SmtpSink sink(o);
    if (!sink.start())
        QSKIP(qPrintable(QStringLiteral("SMTP sink unavailable: ") + sink.error()));
    qv::test::TestDatabase db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    auto& c = db.connection();
    Data::SetSqlServer(&c);
    qv::Components::RegisterClass(QStringLiteral("QvCampaignPicker.General"), [] { return new PickerDouble; });
    // The previous backend's run left its calls in the static list, and the check of
    // calls.value(0) below needs the first call of this run.
    PickerDouble::calls.clear();

    // Contacts: the audience stand-in with a category.
    const QString text = c.dialect().TextType();
    // Each %1 becomes the backend's own text type. Creating a table changes no rows, so success is
    // a count of zero or more, while the inserts below must give their exact number.
    QVERIFY(c.Execute(QStringLiteral("CREATE TABLE tstAudiencia (contacto_id INTEGER, nome_union %1, email %1, newsletter INTEGER, "
                                     "no_contribuinte %1, chave %1, genero_descrit %1, descrit %1, morada %1, cod_postal %1, "
                                     "localidade %1, telefone %1, created_by %1, modified_by %1, created_date %1, modified_date %1)")
                          .arg(text))
            >= 0);
    // Each contact stands for one outcome: 1 has an apostrophe and a full address, 2 an ampersand
    // for the HTML escape, 3 refuses mailings, 4 has no e-mail, 5 has a malformed one and 6 is
    // refused by the server. Six contacts thus give five rows, and two of those are delivered.
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tstAudiencia (contacto_id, nome_union, email, newsletter, morada, cod_postal, localidade) VALUES "
                                     "(1, 'João D''Almeida', 'joao@exemplo.pt', 1, 'Rua da Sé', '4050-123', 'Porto'), "
                                     "(2, 'Silva & Filhos', 'silva@exemplo.pt', 1, NULL, NULL, NULL), "
                                     "(3, 'Bloqueada', 'bloq@exemplo.pt', 0, NULL, NULL, NULL), "
                                     "(4, 'Sem Email', NULL, 1, NULL, NULL, NULL), "
                                     "(5, 'Errada', 'ana@@x', 1, NULL, NULL, NULL), "
                                     "(6, 'Recusada', 'recusado@exemplo.pt', 1, NULL, NULL, NULL)"))
            == 6);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbContactos_Eventos_Tipos (descrit) VALUES ('Boletim')")) == 1);
    const QVariant cat = c.Scalar(QStringLiteral("SELECT evento_id FROM tbContactos_Eventos_Tipos WHERE descrit = 'Boletim'"));
    // All six contacts join the category as active, so whatever is missing from the list later was
    // left out because of its e-mail and not its category.
    for (int id = 1; id <= 6; ++id)
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbContactos_Eventos (contacto_id, evento_id, activado) VALUES (?, ?, 1)"), {id, cat}) == 1);
    const QString templates = sandbox.dataRoot() + QStringLiteral("/Templates");
    QVERIFY(modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"),
                                            QStringLiteral("Templates"), templates));
    QVERIFY(modRegistry::DefinirValorString(qv::mail::EmailKeyPath(), QStringLiteral("CertificadoCA"), sink.caFile()));

    auto* w = new frmEmailsContactos;
    w->strView = QStringLiteral("tstAudiencia");
    w->show();
    auto edit = [w](const char* name) { return w->findChild<QLineEdit*>(QLatin1String(name)); };

    // First use: port "25", then the first check.
    QCOMPARE(edit("FXTCPPort")->text(), QStringLiteral("25"));
    QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("FXLimiteHora"))->currentText(), QStringLiteral("Sem limites"));
    w->Command2_Click();
    QCOMPARE(prompter.p.messages().last(), QStringLiteral("Tem de indicar o emissor da mensagem."));

    edit("FXEmissor")->setText(QStringLiteral("Associação São João"));
    edit("FXEmissorEmail")->setText(QStringLiteral("geral@associacao.pt"));
    edit("FXAssunto")->setText(QStringLiteral("Promoção de Verão: ç"));
    edit("FXServidor")->setText(QStringLiteral("127.0.0.1"));
    edit("FXTCPPort")->setText(QString::number(sink.port()));
    edit("FXUsername")->setText(o.user);
    edit("FXPassword")->setText(kSecret);
    // The same button serves page after page: it checks the current one and goes on only when the
    // check passes. Here it also saves the settings and creates the template folder, which the
    // steps below write into.
    w->Command2_Click();
    const QString storedPassword = modRegistry::ObterValorString(qv::mail::EmailKeyPath(), QStringLiteral("Password")).toString();
    QVERIFY(storedPassword.startsWith(QLatin1String("QVP1:")));
    QVERIFY(QFileInfo(templates + QStringLiteral("/UserTemplates/Emails")).isDir());

    // "criar": a path in the name makes nothing; a plain name copies the seed and opens it with the picker.
    prompter.p.answer(QStringLiteral("../x"));
    // The answer is queued before the click because the handler asks for the name while it runs.
    // Taken as a path from UserTemplates/Emails, "../x" would end up as UserTemplates/x.eml, which
    // is the file checked for below.
    w->Toolbar4_ButtonClick(QStringLiteral("criar"));
    QCOMPARE(prompter.p.messages().last(), QStringLiteral("Não é possível criar o ficheiro."));
    QVERIFY(!QFile::exists(templates + QStringLiteral("/UserTemplates/x.eml")));
    prompter.p.answer(QStringLiteral("Boletim"));
    w->Toolbar4_ButtonClick(QStringLiteral("criar"));
    const QString made = w->TemplateFolder() + QStringLiteral("/Boletim.eml");
    QVERIFY(QFile::exists(made));
    // Being the first recorded call, this also shows that the refused name opened no picker.
    QCOMPARE(PickerDouble::calls.value(0), QStringLiteral("ShowForm ") + made);
    QCOMPARE(PickerDouble::associados, false); // the window's view is not the member view
    QCOMPARE(prompter.p.shown.last().kind, QStringLiteral("Open"));
    QFile seed(made);
    QVERIFY(seed.open(QIODevice::ReadOnly));
    QFile pdfTemplate(w->TemplateFolder() + QStringLiteral("/Folheto.eml"));
    QVERIFY(pdfTemplate.open(QIODevice::WriteOnly));
    pdfTemplate.write(leaflet(seed.readAll()));
    pdfTemplate.close();
    // Folheto.eml was written behind the window's back, so the list has to be read again before
    // the file can be found in it.
    w->ShowEmails();
    auto* list = w->findChild<QListWidget*>(QStringLiteral("File1"));
    // A current entry that nobody selected (the list took the focus) is no choice.
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    w->Command2_Click();
    QCOMPARE(prompter.p.messages().last(), QStringLiteral("Tem de indicar o tipo (template) de email que pretende."));
    // Unlike the NoUpdate call above, setCurrentItem also selects the entry, and that is what the
    // page accepts as a choice.
    list->setCurrentItem(list->findItems(QStringLiteral("Folheto.eml"), Qt::MatchExactly).value(0));
    w->Command2_Click();

    // The category source.
    w->findChild<QRadioButton*>(QStringLiteral("FXOptionEventos"))->click();
    auto* category = w->findChild<QComboBox*>(QStringLiteral("FXEvento_ID"));
    // Chosen after the click on the radio button, because the category box is disabled until its
    // source is picked.
    category->setCurrentIndex(category->findText(QStringLiteral("Boletim")));
    w->Command2_Click();
    RecipientModel* m = w->model();
    QCOMPARE(m->rowCount(), 5); // no row for the Null e-mail
    // Small icon 1 beside a contact who accepts mailings, 2 beside one who refuses them.
    QImage icon[2];
    // Slot 0 takes the picture of a row with icon 1, slot 1 that of the others, and a later row
    // overwrites an earlier one. They are turned into QImage because that type compares by pixels,
    // which QPixmap does not offer.
    for (int i = 0; i < m->rowCount(); ++i)
        icon[m->row(i).icon == 1 ? 0 : 1] = m->data(m->index(i, 0), Qt::DecorationRole).value<QPixmap>().toImage();
    QVERIFY(!icon[0].isNull() && !icon[1].isNull());
    QVERIFY(icon[0] != icon[1]);

    prompter.p.answer(int(qv::Mb::Yes));
    w->Command9_Click();
    QCOMPARE(prompter.p.messages().last(), QStringLiteral("O envio das mensagens de email chegou ao fim."));
    // Keyed by name so that the checks do not depend on the order of the rows; the names in the
    // fixture are unique.
    QMap<QString, QString> status;
    for (int i = 0; i < m->rowCount(); ++i)
        status[m->row(i).name] = m->row(i).status;
    // Before sending, a refusing row reads "(Bloqueado)"; the run replaces that with the text
    // without brackets.
    QCOMPARE(status.value(QStringLiteral("Bloqueada")), QStringLiteral("Bloqueado"));
    QCOMPARE(status.value(QStringLiteral("Errada")), QStringLiteral("Erro: Endereço de email inválido."));
    QVERIFY(status.value(QStringLiteral("Recusada")).startsWith(QLatin1String("Erro: 550")));
    QCOMPARE(status.value(QStringLiteral("João D'Almeida")), QStringLiteral("OK"));
    QCOMPARE(status.value(QStringLiteral("Silva & Filhos")), QStringLiteral("OK"));

    // The sink got each "OK" row once, and its parser read every part cleanly.
    QVERIFY(sink.waitForCount(2));
    // Waits a little after the second message, so that a duplicate sent by mistake has time to
    // arrive and spoil the exact count below.
    QTest::qWait(200);
    QCOMPARE(sink.count(), 2);
    const QString pdfHash = QString::fromLatin1(QCryptographicHash::hash(pdfBytes(), QCryptographicHash::Sha256).toHex());
    QStringList plains, htmls;
    // Records count from 1. Which message came first is left open: the texts are gathered and
    // searched together afterwards. Within a message the order is fixed: plain text, HTML, then
    // the PDF added by leaflet.
    for (int i = 1; i <= 2; ++i) {
        const QJsonObject rec = sink.record(i);
        QVERIFY(rec.value(QStringLiteral("defects")).toArray().isEmpty());
        QCOMPARE(rec.value(QStringLiteral("auth_user")).toString(), o.user);
        QCOMPARE(qv::test::SmtpSink::Header(rec, QStringLiteral("From")), QStringLiteral("Associação São João <geral@associacao.pt>"));
        QCOMPARE(qv::test::SmtpSink::Header(rec, QStringLiteral("Subject")), QStringLiteral("Promoção de Verão: ç"));
        const QJsonArray parts = rec.value(QStringLiteral("parts")).toArray();
        plains << parts.at(0).toObject().value(QStringLiteral("text")).toString();
        htmls << parts.at(1).toObject().value(QStringLiteral("text")).toString();
        QCOMPARE(parts.at(2).toObject().value(QStringLiteral("sha256")).toString(), pdfHash);
    }
    QVERIFY(plains.join(u'|').contains(QStringLiteral("Olá João D'Almeida,")));
    QVERIFY(plains.join(u'|').contains(QStringLiteral("Rua da Sé, 4050-123 Porto")));
    // The HTML part must carry the ampersand escaped, whereas the apostrophe in the plain part
    // above stays as it is in the table.
    QVERIFY(htmls.join(u'|').contains(QStringLiteral("Olá Silva &amp; Filhos,")));

    // The password is in no status, log or stored setting.
    const QByteArray b64 = kSecret.toUtf8().toBase64();
    for (const QString& s : std::as_const(status))
        QVERIFY(!s.contains(kSecret) && !s.contains(QString::fromLatin1(b64)));
    // Read after the send, so that whatever the run itself wrote is searched too, together with
    // all that the sink kept.
    const QByteArray files = everythingUnder(sandbox.dataRoot()) + sink.everything();
    QVERIFY(!files.contains(kSecret.toUtf8()));
    QVERIFY(!files.contains(b64));

    // The SQL source refuses anything but one SELECT, and the contacts stay.
    const int contacts = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos")).toInt();
    w->Command1_Click();
    w->findChild<QRadioButton*>(QStringLiteral("FXOptionSQL"))->click();
    w->findChild<QPlainTextEdit*>(QStringLiteral("FXSQL"))->setPlainText(QStringLiteral("DELETE FROM tbContactos"));
    prompter.p.answer(int(qv::Mb::No)); // rebuild the list
    w->Command2_Click();
    QCOMPARE(prompter.p.messages().last(),
             QStringLiteral("Erro a executar o comando SQL. Verifique sintaxe.\n\r\n\rDELETE FROM tbContactos"));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos")).toInt(), contacts);
    // A refused statement leaves the earlier five rows in the model and does not empty it.
    QCOMPARE(m->rowCount(), 5);

    // Closing ends only this window's picker.
    w->close();
    QCOMPARE(PickerDouble::calls.last(), QStringLiteral("UnloadForm"));
    // The window goes before the global connection is cleared, and both before db leaves scope, so
    // nothing is left pointing at a closed database.
    delete w;
    Data::SetSqlServer(nullptr);
    qv::Components::UnregisterClass(QStringLiteral("QvCampaignPicker.General"));
}

void TstCampaignRoad::searchAndStoredPassword()
{
    // A stored password that will not open: never sent, kept when the settings are saved again; the
    // search source takes the statement of the search's listing.
    QFETCH(QString, backend);
    qv::test::SandboxDirs sandbox;
    qv::test::ScopedPrompter prompter;
    qv::test::SmtpSink::Options o;
    o.user = QStringLiteral("clerk");
    o.password = kSecret;
    qv::test::SmtpSink sink(o);
    if (!sink.start())
        QSKIP("SMTP sink unavailable");
    qv::test::TestDatabase db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    auto& c = db.connection();
    Data::SetSqlServer(&c);
    qv::Components::RegisterClass(QStringLiteral("QvFinder.General"), [] { return new FinderDouble; });
    FinderDouble::calls.clear();
    // The constants give the one contact a valid address and consent to mailings. With nothing
    // wrong in the row, the unreadable password is what remains to stop the send.
    FinderDouble::statement = QStringLiteral("SELECT contacto_id, nome_union, 'ana@exemplo.pt' AS email, 1 AS newsletter "
                                             "FROM tbContactos WHERE contacto_id = 1");
    const QString key = qv::mail::EmailKeyPath();
    // Has the prefix of a protected password followed by 40 arbitrary bytes in base64, so it is
    // recognised as protected but cannot be opened. Without the prefix it would not stand for that
    // case.
    const QString unreadable = QStringLiteral("QVP1:") + QString::fromLatin1(QByteArray(40, 'x').toBase64());
    // Stored before the window is made, so that it opens with these values and the test has to
    // type only the subject.
    for (const auto& v : QList<QPair<QString, QString>>{{QStringLiteral("Emissor"), QStringLiteral("Associação")},
                                                        {QStringLiteral("EmissorEmail"), QStringLiteral("geral@associacao.pt")},
                                                        {QStringLiteral("Servidor"), QStringLiteral("127.0.0.1")},
                                                        {QStringLiteral("TCPPort"), QString::number(sink.port())},
                                                        {QStringLiteral("Username"), QStringLiteral("clerk")},
                                                        {QStringLiteral("Password"), unreadable},
                                                        {QStringLiteral("CertificadoCA"), sink.caFile()}})
        QVERIFY(modRegistry::DefinirValorString(key, v.first, v.second));
    QVERIFY(modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"),
                                            QStringLiteral("Templates"), sandbox.dataRoot() + QStringLiteral("/Templates")));

    auto* w = new frmEmailsContactos;
    w->strView = QStringLiteral("vwClientes_Completos");
    w->user = QStringLiteral("clerk");
    w->scrambledPassword = QStringLiteral("xyz");
    // An unreadable password shows as an empty field. Saving the page with that field untouched
    // must not replace the stored text with an empty one, which is checked after the click.
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("FXPassword"))->text(), QString());
    w->findChild<QLineEdit*>(QStringLiteral("FXAssunto"))->setText(QStringLiteral("Teste"));
    w->Command2_Click();
    QCOMPARE(modRegistry::ObterValorString(key, QStringLiteral("Password")).toString(), unreadable);
    // Written only after the first click, which saves the settings and creates this folder.
    QFile tpl(w->TemplateFolder() + QStringLiteral("/simples.eml"));
    QVERIFY(tpl.open(QIODevice::WriteOnly));
    tpl.write("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nOla <<nome_union>>\r\n");
    tpl.close();
    w->ShowEmails();
    auto* list = w->findChild<QListWidget*>(QStringLiteral("File1"));
    list->setCurrentRow(0);
    w->Command2_Click();
    w->Command2_Click(); // no search yet
    QCOMPARE(prompter.p.messages().last(), QStringLiteral("Tem de selecionar os contactos!"));
    w->Toolbar5_ButtonClick();
    // The login comes first and gets the window's user and password text unchanged. The customer
    // view set above leads to the customer entry of the search.
    QCOMPARE(FinderDouble::calls, (QStringList{QStringLiteral("Login clerk xyz"), QStringLiteral("OpenSearch CONTABILIDADE_CLIENTES false")}));
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("FXMgs"))->text(), QStringLiteral("Os registos foram selecionados com sucesso!"));
    w->Command2_Click();
    QCOMPARE(w->model()->rowCount(), 1);
    prompter.p.answer(int(qv::Mb::Yes));
    w->Command9_Click();
    QCOMPARE(w->model()->row(0).status, QStringLiteral("Erro: A palavra-passe guardada não pode ser lida neste computador."));
    // The row fails before any message reaches the sink; the send does not go on with an empty
    // password in place of the unreadable one.
    QCOMPARE(sink.count(), 0);
    delete w;
    Data::SetSqlServer(nullptr);
    qv::Components::UnregisterClass(QStringLiteral("QvFinder.General"));
}

void TstCampaignRoad::recipientOptions_data()
{
    // The recipient page's boxes per source: a box that takes no input has the button face.
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("search");   // FXMgs on the window colour, "Procurar" enabled
    QTest::addColumn<bool>("category"); // FXEvento_ID and its label enabled, on the window colour
    QTest::addColumn<bool>("sql");      // FXSQL editable, on the window colour
    QTest::newRow("search") << "FXOptionSelect" << true << false << false;
    // Needs no further input, so all three boxes end up locked.
    QTest::newRow("all") << "FXOptionAll" << false << false << false;
    QTest::newRow("category") << "FXOptionEventos" << false << true << false;
    QTest::newRow("command") << "FXOptionSQL" << false << false << true;
}

void TstCampaignRoad::recipientOptions()
{
    QFETCH(QString, option);
    QFETCH(bool, search);
    QFETCH(bool, category);
    QFETCH(bool, sql);
    qv::test::SandboxDirs sandbox;
    qv::test::ScopedPrompter prompter;
    // No connection is set in this test, so the window has to open and switch sources without a
    // database.
    frmEmailsContactos w;
    auto* mgs = w.findChild<QLineEdit*>(QStringLiteral("FXMgs"));
    auto* command = w.findChild<QPlainTextEdit*>(QStringLiteral("FXSQL"));
    auto* events = w.findChild<QComboBox*>(QStringLiteral("FXEvento_ID"));
    // Compares with the application's palette for that widget and not with a fixed colour, so the
    // test holds under whatever style or theme is active.
    const auto windowColour = [](const QWidget* box) {
        return box->palette().color(QPalette::Base) == QApplication::palette(box).color(QPalette::Base);
    };
    // The role is a parameter because the category box is checked for both Base and Button, the
    // text boxes for Base alone.
    const auto buttonFace = [](const QWidget* box, QPalette::ColorRole role) {
        return box->palette().color(role) == QApplication::palette(box).color(QPalette::Button);
    };
    // As the window opens: the search source, the other boxes locked on the button face.
    QVERIFY(w.findChild<QRadioButton*>(QStringLiteral("FXOptionSelect"))->isChecked());
    QVERIFY(windowColour(mgs));
    QVERIFY(command->isReadOnly() && buttonFace(command, QPalette::Base));
    QVERIFY(!events->isEnabled() && buttonFace(events, QPalette::Base) && buttonFace(events, QPalette::Button));

    mgs->setText(QStringLiteral("Os registos foram selecionados com sucesso!"));
    // The Tag property holds the statement of a finished search. Left in place after a change of
    // source, it would pass for a fresh result.
    mgs->setProperty("Tag", QStringLiteral("SELECT 1"));
    command->setPlainText(QStringLiteral("SELECT 2"));
    // In the "search" row this button is already checked, so the click emits clicked but not
    // toggled. The boxes must be emptied there as well, so the clearing has to hang on the click
    // and not on a change of state.
    w.findChild<QRadioButton*>(option)->click();
    QCOMPARE(windowColour(mgs), search);
    QCOMPARE(buttonFace(mgs, QPalette::Base), !search);
    QCOMPARE(w.findChild<QToolBar*>(QStringLiteral("Toolbar5"))->actions().value(0)->isEnabled(), search);
    QCOMPARE(events->isEnabled(), category);
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("FXEvento_ID_Label"))->isEnabled(), category);
    // Both colour roles of the category box have to follow its state: with "category" neither
    // shows the button face, and with the other sources both do.
    QCOMPARE(buttonFace(events, QPalette::Button), !category);
    QCOMPARE(windowColour(events), category);
    QCOMPARE(command->isReadOnly(), !sql);
    QCOMPARE(windowColour(command), sql);
    // Choosing a source drops an earlier search result and an earlier command.
    QCOMPARE(mgs->text(), QString());
    QCOMPARE(mgs->property("Tag").toString(), QString());
    QCOMPARE(command->toPlainText(), QString());
}

// The window and its widgets need a QApplication, which this macro creates; the variant without a
// GUI would not do here.
QTEST_MAIN(TstCampaignRoad)
#include "tst_campaignroad.moc"
