// The save of a contact's identification through the boxes (checks, one transaction, failures that leave
// nothing written and the edits kept), contact ids from the counter under concurrency, and spDELETE_CONTACTO.
#include "contactboxes.h"
#include "counters.h"
#include "deletecontact.h"
#include "qvchannelboxes.h"
#include "qvkindbox.h"
#include "qvlinksbox.h"
#include "qvorgbox.h"
#include "qvpersonbox.h"
#include "qvpicturebox.h"
#include "testsupport.h"
#include "viewfixture.h"
#include <QImage>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QThread>
#include "contactrows.h"
#include <QtTest>

using namespace qv::contacts;

namespace {

// The first value of the query's result is read as a 64-bit number, with params bound to the ?
// marks in order. The query need not be a COUNT: failuresRollBackEverything also reads a plain
// telefone_tipo_id through it.
qint64 count(qv::db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    return c.Scalar(sql, params).toLongLong();
}

// QVERIFY2 returns only from this helper. With an unknown field name the test is marked failed,
// but the calling test function runs on until its own next check.
void fill(QWidget* box, const char* field, const QString& value)
{
    auto* e = box->findChild<QLineEdit*>(QLatin1String(field));
    QVERIFY2(e, field);
    e->setText(value);
}

// click() runs the button's slots before it returns, so the typed row has been handed to the box
// when the next step starts.
void add(QWidget* box)
{
    box->findChild<QPushButton*>(QStringLiteral("btAdicionar"))->click();
}

/** A new person with names, key, tax number, a catalogue address, a mobile number and an e-mail. */
void typeNewPerson(const ContactBoxes& b, const QString& tax)
{
    // The reset comes first so that the fields are typed into an empty person form. The flag is
    // the same singular flag SaveContactRecord takes, so callers must save with true.
    b.ResetForNew(true);
    PersonFields f;
    f.nome = QStringLiteral("Marta");
    f.apelido = QStringLiteral("Nova");
    f.chave = QStringLiteral("Marta N");
    f.noContribuinte = tax;
    b.person->setFields(f);
    fill(b.address, "FXMorada", QStringLiteral("Rua do Teste, 9"));
    // This code is in the fixture's catalogue. After a save failuresRollBackEverything expects
    // cpostal_id 5 and a null cpostal, so the row refers to the catalogue and does not hold the
    // text.
    fill(b.address, "FXCPostal", QStringLiteral("4000-447"));
    add(b.address);
    QString n = QStringLiteral("933 000 111");
    QVERIFY(b.phone->AddNumber(n));
    fill(b.email, "FXEmail", QStringLiteral("marta@teste.pt"));
    add(b.email);
}

// The boxes keep a pointer to the connection, so the database must be declared before the Bench in
// a test and thus be destroyed after it. Within the struct, host comes before boxes for the same
// reason: it exists before Create gets its address.
struct Bench {
    QWidget host;
    ContactBoxes boxes;
    explicit Bench(qv::db::Connection& c)
    {
        boxes = ContactBoxes::Create(&host);
        boxes.SetConnection(&c);
    }
};

} // namespace

// QtTest runs each slot once for every row of the slot with the same name plus _data. Four tests
// need only one row per backend and take them from AddBackendRows; refusals and deleteContact
// cross the backends with their own case tables.
class TstContactSave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusals_data();
    void refusals();
    void pickers_data() { qv::test::AddBackendRows(); }
    void pickers();
    void failuresRollBackEverything_data() { qv::test::AddBackendRows(); }
    void failuresRollBackEverything();
    void identityCheckFails_data() { qv::test::AddBackendRows(); }
    void identityCheckFails();
    void concurrentIds_data() { qv::test::AddBackendRows(); }
    void concurrentIds();
    void deleteContact_data();
    void deleteContact();
};

// The row with nothing typed fixes the precedence: tax number, name and key are all missing, and
// the tax number message must win. The rows holding a single space show that a blank counts as
// missing, and the institution row that the name message depends on the kind of contact.
void TstContactSave::refusals_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("singular");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    // Line feed comes before carriage return here. The message is compared whole, so the file list
    // must have exactly two of these pairs before the file name and one after it.
    const QString lf = QStringLiteral("\n\r");
    const struct {
        const char* name;
        bool singular;
        const char* tax;
        const char* nome;
        const char* key;
        QString message;
    } rows[] = {
        {"no tax number", true, " ", "Marta", "M", "Não é possivel gravar este registo sem indicar o número de contribuinte."},
        {"nothing typed", true, "", "", "", "Não é possivel gravar este registo sem indicar o número de contribuinte."},
        {"person without name", true, "9", " ", "M", "Não é possivel gravar este registo sem indicar o nome do cliente."},
        {"institution without name", false, "9", "", "M", "Não é possivel gravar este registo sem indicar o nome da empresa."},
        {"no key", true, "9", "Marta", " ", "Não é possivel gravar este registo sem indicar o campo 'Chave'."},
        {"tax number of a contact in a file", true, "500 100200", "Marta", "M",
         "Não é possivel gravar este contacto porque já existe na base de dados no(s) seguinte(s) ficheiro(s):" + lf + lf
             + "Fornecedores" + lf},
    };
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        // Without a PostgreSQL server its rows are not created at all, so the test runs on SQLite
        // alone instead of failing.
        if (b == QLatin1String("postgres") && !qv::test::PostgresAvailable())
            continue;
        // The backend goes into the row's tag, as in "sqlite: no key", so that a case can be
        // picked or recognised in the output per backend.
        for (const auto& r : rows)
            QTest::addRow("%s: %s", qPrintable(b), r.name)
                << b << r.singular << QString::fromUtf8(r.tax) << QString::fromUtf8(r.nome) << QString::fromUtf8(r.key) << r.message;
    }
}

// A refused save writes nothing, takes no id and keeps what was typed.
void TstContactSave::refusals()
{
    QFETCH(QString, backend);
    QFETCH(bool, singular);
    QFETCH(QString, tax);
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(QString, message);
    qv::test::SandboxDirs dirs;
    fixture::Database db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error));
    auto& c = db.connection();
    Bench bench(c);
    const ContactBoxes& b = bench.boxes;
    b.ResetForNew(singular);
    if (singular) {
        PersonFields f;
        f.nome = name;
        f.chave = key;
        f.noContribuinte = tax;
        b.person->setFields(f);
    } else {
        InstitutionFields f;
        f.nome = name;
        f.chave = key;
        f.noContribuinte = tax;
        b.org->setFields(f);
    }
    // The fixture already holds contacts, so the check needs the count from before the save, not
    // zero.
    const qint64 before = count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos"));
    // Id 0 asks for a new contact. An existing one is saved by passing its own id, as the end of
    // failuresRollBackEverything does.
    const SaveOutcome out = SaveContactRecord(c, b, singular, 0, QStringLiteral("ana"), QStringLiteral("Contacto"));
    QVERIFY(out.refused());
    QCOMPARE(out.message, message);
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos")), before);
    // The counter holds the next id to give out, 200 in the fixture. Had the refused save taken an
    // id, it would read 201 here.
    QCOMPARE(qv::db::Counters::PeekColumn(c, QStringLiteral("contacto_id")), std::optional<qint64>(200));
    // The tax number is compared as typed: in the first row the box must still hold the single
    // space, not an empty text.
    QCOMPARE(singular ? b.person->TaxNumber() : b.org->TaxNumber(), tax);
}

// No counter, then a statement failing mid-save: nothing written (the id given back), the edits kept; once the
// fault is gone the same edits save in full, under the id the failed attempt had taken.
void TstContactSave::failuresRollBackEverything()
{
    QFETCH(QString, backend);
    qv::test::SandboxDirs dirs;
    // The prompter collects the messages shown during the test. The last check wants none, because
    // a failed save must report through its outcome and not open a box itself.
    qv::test::ScopedPrompter sp;
    fixture::Database db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error));
    auto& c = db.connection();
    Bench bench(c);
    const ContactBoxes& b = bench.boxes;
    // The spaces at both ends are deliberate: the saved column is later expected to hold them
    // unchanged.
    typeNewPerson(b, QStringLiteral(" 245 678 901 "));
    QTemporaryDir dir;
    QImage img(30, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(dir.filePath(QStringLiteral("f.png"))));
    QVERIFY(b.picture->SetPictureFile(dir.filePath(QStringLiteral("f.png"))));
    const qint64 contacts = count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos"));

    // no counter
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbContadores SET contacto_id = NULL")) >= 0);
    // With the counter null there is no id to hand out, so this attempt must fail before any
    // contact row remains.
    SaveOutcome out = SaveContactRecord(c, b, true, 0, QStringLiteral("ana"), QStringLiteral("Contacto"));
    QVERIFY(out.failed());
    QVERIFY2(out.message.startsWith(QStringLiteral("Erro na gravação.\n\nNão é possível criar o contacto")), qPrintable(out.message));
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos")), contacts);
    // The counter was set to null in every row of the table, but only the row named user_id gets
    // its 200 back. The check for exactly one changed row makes sure that this row exists.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbContadores SET contacto_id = 200 WHERE nome = 'user_id'")) == 1);

    // the e-mails' table is gone: everything before it is undone
    QVERIFY(c.Execute(QStringLiteral("ALTER TABLE tbContactos_Emails RENAME TO tbContactos_Emails_Fora")) >= 0);
    // This attempt can take id 200 and write the contact, its address and its phone before the
    // e-mails fail, which is what makes the rollback visible.
    out = SaveContactRecord(c, b, true, 0, QStringLiteral("ana"), QStringLiteral("Contacto"));
    QVERIFY(out.failed());
    QVERIFY2(out.message.startsWith(QStringLiteral("Erro: gravação de emails")), qPrintable(out.message));
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos")), contacts);
    // The tables are searched for id 200 because that is the id the failed attempt had taken. A
    // row left behind here would belong to no contact and would clash with the next save.
    for (const char* t : {"tbContactos_Singulares", "tbContactos_Moradas", "tbContactos_Telefones", "tbContactos_Fotos"})
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE contacto_id = 200").arg(QLatin1String(t))), 0);
    // The counter is back at 200, not at 201, so taking the id has to be part of the transaction
    // that was rolled back.
    QCOMPARE(qv::db::Counters::PeekColumn(c, QStringLiteral("contacto_id")), std::optional<qint64>(200));
    QCOMPARE(b.person->ContactName(), QStringLiteral("Marta Nova"));
    QVERIFY(b.address->HasChanges() && b.phone->HasChanges() && b.email->HasChanges() && b.picture->pending());
    // The address box must not hold on to the id of the undone save. It stays at 0, as for a
    // contact not yet saved, until a save succeeds.
    QCOMPARE(b.address->ContactId(), 0);

    // the same edits, saved
    QVERIFY(c.Execute(QStringLiteral("ALTER TABLE tbContactos_Emails_Fora RENAME TO tbContactos_Emails")) >= 0);
    // Nothing is typed again and the id is still 0, so what is saved now can only come from the
    // edits the boxes kept through two failures.
    out = SaveContactRecord(c, b, true, 0, QStringLiteral("ana"), QStringLiteral("Contacto"));
    QVERIFY2(out.done(), qPrintable(out.message));
    QVERIFY(out.created);
    QCOMPARE(out.id, qint64(200));
    QCOMPARE(qv::db::Counters::PeekColumn(c, QStringLiteral("contacto_id")), std::optional<qint64>(201));
    // The checks below read the columns by position, so the order of this list has to stay in step
    // with the indexes 0 to 7.
    auto rs = c.OpenRecordset(QStringLiteral("SELECT nome_union, chave, no_contribuinte, genero_id, created_by, modified_by, "
                                             "user_delete, created_date FROM tbContactos WHERE contacto_id = 200"));
    QVERIFY(rs && !rs->EOF_());
    QCOMPARE(rs->Value(0).toString(), QStringLiteral("Marta Nova"));
    QCOMPARE(rs->Value(1).toString(), QStringLiteral("Marta N"));
    QCOMPARE(rs->Value(2).toString(), QStringLiteral(" 245 678 901 ")); // as typed
    QCOMPARE(rs->Value(3).toInt(), GeneroPerson);
    QCOMPARE(rs->Value(4).toString(), QStringLiteral("ana"));
    QCOMPARE(rs->Value(5).toString(), QStringLiteral("ana"));
    QCOMPARE(rs->Value(6).toInt(), 0);
    // The saved time may lie up to two minutes on either side of the local clock, which leaves
    // room for a slow run.
    QVERIFY(qAbs(rs->Value(7).toDateTime().secsTo(QDateTime::currentDateTime())) < 120);
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Singulares WHERE contacto_id = 200 AND nome = 'Marta'")), 1);
    // One row must meet all conditions. The first address becomes the default, and the country is
    // 173 although typeNewPerson never fills one in.
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Moradas WHERE contacto_id = 200 AND cpostal_id = 5 "
                                     "AND cpostal IS NULL AND morada_default = 1 AND pais_id = 173")), 1);
    // This reads the type of the default number, not a count: 933 000 111 must be stored under
    // type 3.
    QCOMPARE(count(c, QStringLiteral("SELECT telefone_tipo_id FROM tbContactos_Telefones WHERE contacto_id = 200 AND telefone_default = 1")), 3);
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Emails WHERE contacto_id = 200 AND email_default = 1")), 1);
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Fotos WHERE contacto_id = 200")), 1);
    // read back: nothing pending; the relations box may now add relations
    QVERIFY(!b.address->HasChanges() && !b.picture->pending());
    QCOMPARE(b.address->ContactId(), 200);
    QVERIFY(b.links->RecordSaved());

    // a second save of the same contact keeps its id and changes what was edited
    PersonFields f = b.person->fields();
    // Only the surname changes. The stored nome_union must follow, from "Marta Nova" to "Marta
    // Nova Silva", so it is rebuilt on each save of the person.
    f.apelido = QStringLiteral("Nova Silva");
    b.person->setFields(f);
    // A different user saves this time, so that the check below can tell modified_by, which
    // becomes rui, from created_by, which stays ana.
    out = SaveContactRecord(c, b, true, 200, QStringLiteral("rui"), QStringLiteral("Contacto"));
    QVERIFY2(out.done(), qPrintable(out.message));
    QVERIFY(!out.created);
    // Joining with || gives null as soon as one part is null, so this one comparison also proves
    // that all three columns are filled.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT nome_union || '/' || modified_by || '/' || created_by FROM tbContactos WHERE contacto_id = 200")).toString(),
             QStringLiteral("Marta Nova Silva/rui/ana"));
    // Saving an existing contact takes no id: the counter stays at the 201 that the creation left.
    QCOMPARE(qv::db::Counters::PeekColumn(c, QStringLiteral("contacto_id")), std::optional<qint64>(201));
    QVERIFY(sp.p.messages().isEmpty());
}

// The file check cannot read the contact's files: a failure with the database's text for the caller's error
// path, not a refusal, and nothing written; with the table back the same save is the file refusal.
void TstContactSave::identityCheckFails()
{
    QFETCH(QString, backend);
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    fixture::Database db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error));
    auto& c = db.connection();
    Bench bench(c);
    typeNewPerson(bench.boxes, QStringLiteral("500 100200")); // a supplier's tax number
    const qint64 before = count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos"));
    // Renaming the table makes the query for the contact's files fail while the typed data stays
    // valid, so the outcome depends on the lookup alone.
    QVERIFY(c.Execute(QStringLiteral("ALTER TABLE tbContactos_Tipos_Links RENAME TO tbContactos_Tipos_Links_Fora")) >= 0);
    SaveOutcome out = SaveContactRecord(c, bench.boxes, true, 0, QStringLiteral("ana"), QStringLiteral("Contacto"));
    // The table gets its name back before the outcome is checked, because the second save below
    // needs it.
    QVERIFY(c.Execute(QStringLiteral("ALTER TABLE tbContactos_Tipos_Links_Fora RENAME TO tbContactos_Tipos_Links")) >= 0);
    QVERIFY(out.failed());
    // The fixed prefix is 19 characters long, so a size above 20 proves that some text from the
    // database follows it.
    QVERIFY2(out.message.startsWith(QStringLiteral("Erro na gravação.\n\n")) && out.message.size() > 20, qPrintable(out.message));
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos")), before);
    QCOMPARE(qv::db::Counters::PeekColumn(c, QStringLiteral("contacto_id")), std::optional<qint64>(200));
    out = SaveContactRecord(c, bench.boxes, true, 0, QStringLiteral("ana"), QStringLiteral("Contacto"));
    QVERIFY(out.refused());
    QVERIFY2(out.message.contains(QLatin1String("Fornecedores")), qPrintable(out.message));
    QVERIFY(sp.p.messages().isEmpty());
}

// Two connections creating contacts at the same moment never get the same id.
void TstContactSave::concurrentIds()
{
    QFETCH(QString, backend);
    // The connections are opened by the threads themselves from db.values(), so each has a
    // transaction of its own and the two really compete for the counter.
    qv::test::TestDatabase db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    const int each = 15;
    // The mutex guards ids and failures, the two lists both threads append to.
    QMutex lock;
    QList<qint32> ids;
    QStringList failures;
    QList<QThread*> threads;
    // The connection values and t are copied into each thread's function, while the lists and the
    // mutex are captured by reference. These locals must therefore outlive the threads, which is
    // why the test waits for both before it reads the results.
    for (int t = 0; t < 2; ++t)
        threads << QThread::create([&, values = db.values(), t] {
            qv::db::Connection c;
            if (!c.Open(values)) {
                QMutexLocker l(&lock);
                failures << c.LastErrorText();
                return;
            }
            for (int i = 0; i < each; ++i) {
                PersonFields f;
                f.nome = QStringLiteral("Cliente %1-%2").arg(t).arg(i);
                // The save runs before the lock is taken. Holding the mutex here would put the
                // saves in a queue, and the test would no longer exercise the counter under
                // concurrency.
                const SaveResult r = SavePerson(c, 0, f, QStringLiteral("ana"));
                QMutexLocker l(&lock);
                // A positive code is the id of the new contact. Any other code means that nothing
                // was created, and the message tells why.
                if (r.code() > 0)
                    ids << r.code();
                else
                    failures << r.message;
            }
        });
    // Both threads are created first and started together, so that their saves overlap as much as
    // possible.
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        // Each thread gets up to two minutes. QThread::create leaves ownership with the caller, so
        // the object is deleted once its run has ended.
        QVERIFY(t->wait(120000));
        delete t;
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QCOMPARE(ids.size(), 2 * each);
    // The set drops duplicates. With 2 threads of 15 saves there must be 30 ids, and still 30 in
    // the set; one shared id would leave 29.
    const QSet<qint32> distinct(ids.cbegin(), ids.cend());
    QCOMPARE(distinct.size(), ids.size());
}

// Number 0 with an empty text stands for a successful removal; 1, 2 and 3 are the refusals. The
// setup statement, where there is one, puts the contact into the state to be refused. The null
// mark row shows that an unset user_delete protects a contact just as the system's own mark does.
void TstContactSave::deleteContact_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("descrit");
    const struct {
        const char* name;
        int id;
        const char* setup;
        int number;
        const char* descrit;
    } rows[] = {
        {"removes every row naming it", 101, "", 0, ""},
        {"protected", 103, "", 2, "o contacto está protegido pelo sistema."},
        {"protected by a null mark", 104, "UPDATE tbContactos SET user_delete = NULL WHERE contacto_id = 104", 2,
         "o contacto está protegido pelo sistema."},
        {"a user's contact", 102, "UPDATE tbUsers SET contacto_id = 102 WHERE code = '&0002'", 3,
         "o contacto está associado ao utilizador rui."},
        {"no such contact", 999, "", 1, "o contacto não existe."},
    };
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        if (b == QLatin1String("postgres") && !qv::test::PostgresAvailable())
            continue;
        for (const auto& r : rows)
            QTest::addRow("%s: %s", qPrintable(b), r.name)
                << b << r.id << QString::fromUtf8(r.setup) << r.number << QString::fromUtf8(r.descrit);
    }
}

void TstContactSave::deleteContact()
{
    QFETCH(QString, backend);
    QFETCH(int, id);
    QFETCH(QString, setup);
    QFETCH(int, number);
    QFETCH(QString, descrit);
    fixture::Database db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error));
    auto& c = db.connection();
    // These two rows make sure that contact 101 has something in tbClientes_Permitions and
    // tbContactos_Fotos, so that their clearing is tested too.
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbClientes_Permitions (contacto_id, group_code, user_code) VALUES (101, '$00011111', '')")) == 1);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbContactos_Fotos (contacto_id, foto, formato) VALUES (101, NULL, 'jpg')")) == 1);
    // The setup must change exactly one row. Otherwise the case would run on a contact that is not
    // in the intended state.
    if (!setup.isEmpty())
        QVERIFY(c.Execute(setup) == 1);
    const QStringList tables{"tbContactos", "tbContactos_Singulares", "tbContactos_Moradas", "tbContactos_Telefones",
                             "tbContactos_Emails", "tbContactos_Obs", "tbContactos_Fotos", "tbContactos_Comunicacoes",
                             "tbContactos_Tipos_Links", "tbClientes", "tbClientes_Permitions", "tbOutros_Contactos"};
    // Counts every row that names the contact. A link can name it on either side, so both columns
    // are searched; the OR counts a link once even if both match. The other tables go through %1,
    // since a table name cannot be bound as a parameter.
    auto rowsOf = [&](int who) {
        qint64 n = count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Links WHERE contacto_id = ? OR Contacto_Link_ID = ?"), {who, who});
        for (const QString& t : tables)
            n += count(c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE contacto_id = ?").arg(t), {who});
        return n;
    };
    const qint64 before = rowsOf(id);
    // The number of contacts expected after a removal: all but the one deleted. Contact 999 does
    // not exist, so nothing is taken off for it.
    const qint64 others = count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos")) - (id == 999 ? 0 : 1);

    // inside a transaction the caller rolls back, nothing goes
    QVERIFY(c.BeginTrans());
    // The deletion has to take part in a transaction that is already open. If it committed on its
    // own, the rollback could not bring the rows back.
    DeleteOutcome d = DeleteContact(c, id);
    QVERIFY(c.RollbackTrans());
    QCOMPARE(rowsOf(id), before);

    d = DeleteContact(c, id);
    QVERIFY(!d.failed());
    // A refusal is an answer and not a failure: failed() stays false for the numbers 1 to 3, and
    // refused() is true for exactly those.
    QCOMPARE(d.refused(), number != 0);
    QCOMPARE(d.errorNumber, number);
    QCOMPARE(d.message, descrit);
    // A refused deletion must leave all rows in place. For 999 both sides are 0.
    QCOMPARE(rowsOf(id), number == 0 ? 0 : before);
    if (number == 0) {
        // More than ten rows must have existed beforehand, or finding none afterwards would prove
        // little.
        QVERIFY(before > 10);
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos")), others); // the others stay
        // The whole links table is expected to be empty, so each link in the fixture has to name
        // contact 101 on one side or the other.
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Links")), 0);
    }
}

// Every box picker's catalogue runs on the backend, its text first and its id second.
void TstContactSave::pickers()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    for (ContactPick pick : {ContactPick::Countries, ContactPick::LinkTypes, ContactPick::BusinessAreas, ContactPick::CompanyTypes,
                             ContactPick::Titles, ContactPick::Professions, ContactPick::Nationalities}) {
        auto rs = db.connection().OpenRecordset(PickerSql(pick));
        QVERIFY2(rs, qPrintable(db.connection().LastErrorText()));
        QCOMPARE(rs->FieldCount(), 2);
        // The name is lowered before comparing, because PostgreSQL folds unquoted names to lower
        // case while SQLite keeps them as written.
        QCOMPARE(rs->FieldName(0).toLower(), QStringLiteral("descrit"));
    }
    // The record's audit line and its removal question read the contact's own row.
    const qint32 id = db.connection().Scalar(QStringLiteral("SELECT MIN(contacto_id) FROM tbContactos")).toInt();
    auto audit = OpenContactAudit(db.connection(), id);
    QVERIFY(audit && !audit->EOF_());
    // The position is part of what is tested: the creation date has to be the fourth column of the
    // audit query.
    QCOMPARE(audit->FieldName(3).toLower(), QStringLiteral("created_date"));
    auto removal = OpenContactRemoval(db.connection(), id);
    QVERIFY(removal && !removal->EOF_());
    QCOMPARE(removal->Value(QStringLiteral("nome_union")),
             db.connection().Scalar(QStringLiteral("SELECT nome_union FROM tbContactos WHERE contacto_id = ?"), {id}));
    // An id without a contact gives an open but empty recordset, not a null one, so callers have
    // to test for both.
    QVERIFY(OpenContactRemoval(db.connection(), -1)->EOF_());
}

// This main creates a QApplication, which the widgets in the boxes need. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstContactSave)
#include "tst_contactsave.moc"
