// The contact import and its report on both backends: the sample file end to end, the same rows in another
// encoding, a failing record with and without the transaction, refusals before any write, and the report
// to the byte.
#include "capturereporter.h"
#include "console.h"
#include "contactimport.h"
#include "dataenv.h"
#include "frmimportacaocontactos.h"
#include "frmrelatoriosimportacao.h"
#include "importreader.h"
#include "importreport.h"
#include "moddata.h"
#include "modregistry.h"
#include "progressrecorder.h"
#include "statementlog.h"
#include "testsupport.h"
#include <QtTest>

using namespace qv::imports;

namespace {

QString sourceDir() { return QStringLiteral(QV_IMPORTS_SOURCE_DIR); }

// Gives a marker text when the file cannot be opened, so a failed comparison shows an absent
// report and not an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes the bytes to in.csv in dir and reads them back through the real file reader, so encoding
// and separator detection are part of the test. Each call replaces the file of the call before.
// Only the records come back: a refused file gives a null pointer, and its message is lost.
qv::db::RecordsetPtr readFile(const QByteArray& bytes, QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("in.csv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    f.close();
    const ReadResult r = ReadImportFile(path);
    return r.records;
}

/** A database with the run's user, the create rights of its group and a templates folder. */
struct Fixture {
    // Builds the least a run needs: a user, a group with the right to create contacts, the link
    // between them, and a templates folder named in the settings. Without a database it returns
    // early, and for that reason each test checks f.db right after building the fixture.
    explicit Fixture(const QString& backend) : db(backend)
    {
        if (!db.ok())
            return;
        qv::db::Connection& c = db.connection();
        Data::SetSqlServer(&c);
        c.Execute(QStringLiteral("INSERT INTO tbGroups (code, descrit) VALUES ('$0901', 'Importadores')"));
        c.Execute(QStringLiteral("INSERT INTO tbUsers (descrit, code) VALUES ('importador', '&0901')"));
        // The link looks both keys up by name and code, so the group and the user must be inserted
        // first and no key value is assumed.
        c.Execute(QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) SELECT u.user_id, g.group_id, 1 "
                                 "FROM tbUsers u, tbGroups g WHERE u.descrit = 'importador' AND g.code = '$0901'"));
        // These are the codes that sample() later expects on the permissions of the contacts the
        // run creates.
        c.Execute(QStringLiteral("INSERT INTO tbOutros_Contactos_Permitions_Criar_Groups (code, group_code, user_code) "
                                 "VALUES ('$0901', '$09011111', '&09011111')"));
        templates = dirs.dataRoot() + QStringLiteral("/Templates");
        QDir().mkpath(templates);
        // The report template goes to the folder that the setting below names, so report() and
        // window() can go through OpenImportReport just as the program does.
        QFile::copy(sourceDir() + QStringLiteral("/templates/Importacao_dados.doc"), templates + QStringLiteral("/Importacao_dados.doc"));
        modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"), QStringLiteral("Templates"),
                                        templates);
        qv::console::BackroomSession::instance().CurrentUser = QStringLiteral("importador");
    }
    // The body runs before the members are destroyed, so the global pointer is cleared while the
    // connection it points to still exists.
    ~Fixture() { Data::SetSqlServer(nullptr); }
    // Also used to fetch a single key, such as a contacto_id found by tax number. No row gives 0,
    // so a contact that was not found shows up as failed checks on id 0.
    qint64 count(const QString& sql, const QVariantList& params = {})
    {
        return db.connection().Scalar(sql, params).toLongLong();
    }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return db.connection().Scalar(sql, params); }
    // The record set is dereferenced, so rs must not be null. The defaults match the import
    // window's first state: one transaction and no overwriting.
    ContactImportResult run(const qv::db::RecordsetPtr& rs, bool transactions = true, bool force = false)
    {
        ContactImportOptions o;
        o.transactions = transactions;
        o.forceUpdate = force;
        o.user = QStringLiteral("importador");
        return RunContactImport(db.connection(), *rs, o);
    }
    /** The rows a run writes that a line's match decides, in key order, one text a row. */
    QStringList dump()
    {
        QStringList out;
        // Each statement orders by key, so two dumps can be compared line by line. Phones are
        // sorted by telefone_id but do not print it: a different order of writing shows, the key
        // values do not.
        for (const char* sql : {"SELECT contacto_id, nome_union, chave, no_contribuinte, genero_id FROM tbContactos ORDER BY contacto_id",
                                "SELECT contacto_id, nome, apelido, sexo_id FROM tbContactos_Singulares ORDER BY contacto_id",
                                "SELECT contacto_id, contacto_tipo_id FROM tbContactos_Tipos_Links ORDER BY contacto_id, contacto_tipo_id",
                                "SELECT contacto_id, telefone, telefone_default FROM tbContactos_Telefones ORDER BY telefone_id",
                                "SELECT contacto_id FROM tbOutros_Contactos ORDER BY contacto_id",
                                "SELECT related_id, descrit, operacao_id FROM tbImportacao_Dados_Details ORDER BY detail_id"}) {
            // A query that fails returns its own text as the only line, so the comparison names
            // the statement at fault.
            const qv::db::RecordsetPtr rs = db.connection().OpenRecordset(QString::fromLatin1(sql));
            if (!rs)
                return {QStringLiteral("failed: ") + QString::fromLatin1(sql)};
            for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
                QStringList row;
                for (int i = 0; i < rs->FieldCount(); ++i)
                    row << rs->Value(i).toString();
                out << row.join(u'|');
            }
        }
        return out;
    }
    /** Row counts of everything a run writes. */
    QList<qint64> counts()
    {
        // The position in this list matters: otherEncoding() raises index 4,
        // tbContactos_Telefones, so a new table belongs at the end. The import log tables are left
        // out on purpose, because a repeated run adds log rows and must still give equal counts
        // here.
        QList<qint64> n;
        for (const char* t : {"tbContactos", "tbContactos_Singulares", "tbContactos_Institucionais", "tbContactos_Moradas",
                              "tbContactos_Telefones", "tbContactos_Emails", "tbContactos_Obs", "tbContactos_Tipos_Links",
                              "tbOutros_Contactos", "tbOutros_Contactos_Permitions", "tbContactos_Institucionais_Areas_Negocio"})
            n << count(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t));
        return n;
    }

    // Members are built in this order and destroyed in reverse, so the sandbox folders are there
    // before the database and go after it.
    qv::test::SandboxDirs dirs;
    qv::test::TestDatabase db;
    qv::test::ScopedPrompter sp;
    qv::test::ProgressRecorder progress;
    QString templates;
};

// The address holds a comma without quotes, which would split the line into 14 cells under 13
// headings. otherEncoding() puts the quotes in before it writes the file.
const QByteArray kWindowsFile =
    "nome_completo,no_contribuinte,tipo_sociedade,area_negocio,morada,cod_postal,localidade,morada1,telefone,telemovel,email,obs1,obs2\r\n"
    "ana maria silva,123456789,,,RUA DAS FLORES, 12,1000-100,Lisboa,,213456789,912345678,ana.silva@example.pt,,\r\n";

} // namespace

// Qt Test runs each slot once per row of its _data function, here at least once per backend. Every
// test builds its own Fixture, so no test relies on rows that another one left.
class TstContactImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CaptureReporter::install(); }
    void sample_data() { qv::test::AddBackendRows(); }
    void sample();
    void otherEncoding_data() { qv::test::AddBackendRows(); }
    void otherEncoding();
    void linesAhead_data();
    void linesAhead();
    void updatePath_data();
    void updatePath();
    void failingRecord_data();
    void failingRecord();
    void refusals_data() { qv::test::AddBackendRows(); }
    void refusals();
    void report_data() { qv::test::AddBackendRows(); }
    void report();
    void window_data() { qv::test::AddBackendRows(); }
    void window();
};

// Follows the sample file from reading to log. Its three records cover the three paths: a contact
// already stored, a new company and a new person. A second run of the same records then has to
// change nothing but the log.
void TstContactImport::sample()
{
    QFETCH(QString, backend);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    const ReadResult read = ReadImportFile(sourceDir() + QStringLiteral("/samples/contactos.csv"));
    QVERIFY2(read.records, qPrintable(read.message));
    // the demo contact is taken out of the file first: the run gives it the link back, once
    f.db.connection().Execute(QStringLiteral("DELETE FROM tbContactos_Tipos_Links WHERE contacto_id = "
                                             "(SELECT contacto_id FROM tbContactos WHERE no_contribuinte = '123456789') AND contacto_tipo_id = 1"));
    // The run takes its new contact keys from this counter, so the value before the run is needed
    // to show that it moved by 2, one for each contact created.
    const qint64 counterBefore = f.value(QStringLiteral("SELECT MAX(contacto_id) FROM tbContadores")).toLongLong();
    const QList<qint64> before = f.counts();
    // PostgreSQL: one round trip per statement of the run (no savepoint, each text prepared once)
    std::optional<qv::test::StatementLog> sent;
    // The statement log is built only on PostgreSQL, so the checks on it below depend on whether
    // it exists and not on the backend name.
    if (backend == QLatin1String("postgres"))
        sent.emplace(f.db.connection());
    const ContactImportResult r = f.run(read.records);
    QVERIFY2(r.kind == ContactImportResult::Kind::Done, qPrintable(r.message));
    if (sent) {
        QVERIFY2(sent->ok(), qPrintable(sent->error()));
        // An empty text means that no overhead was found in the statements taken from the log. The
        // log is then dropped before the test's own queries start.
        QCOMPARE(qv::test::StatementLog::overhead(sent->take()), QString());
        sent.reset();
    }
    // Two created and one matched add up to the three records of the file, so none was skipped or
    // rejected.
    QCOMPARE(r.created, 2);
    QCOMPARE(r.matched, 1);
    // the counter moved by the contacts created
    QCOMPARE(f.value(QStringLiteral("SELECT MAX(contacto_id) FROM tbContadores")).toLongLong(), counterBefore + 2);

    // the demo contact matched by tax number: the link once, the mobile added, its own phone and address not
    const qint64 ana = f.count(QStringLiteral("SELECT contacto_id FROM tbContactos WHERE no_contribuinte = '123456789'"));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = ? AND contacto_tipo_id = 1"), {ana}), 1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Telefones WHERE contacto_id = ? AND telefone = '912345678' "
                                    "AND telefone_tipo_id = 3 AND telefone_default = 0"), {ana}), 1);
    // This number is in the file and was stored before. A count of exactly 1 shows that the run
    // recognises it and does not add it again.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Telefones WHERE contacto_id = ? AND telefone = '213456789'"), {ana}), 1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Moradas WHERE contacto_id = ? AND morada = 'Rua das Flores, 12'"), {ana}), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT nome_union FROM tbContactos WHERE contacto_id = ?"), {ana}).toString(), u"Ana Maria Silva"_qs);

    // the company: an institution with its area and type, its address from the catalogue
    const qint64 co = f.count(QStringLiteral("SELECT contacto_id FROM tbContactos WHERE no_contribuinte = '509999871'"));
    // For the company the gender code 2 marks an institution, and its details are therefore looked
    // up in tbContactos_Institucionais.
    QCOMPARE(f.value(QStringLiteral("SELECT genero_id FROM tbContactos WHERE contacto_id = ?"), {co}).toInt(), 2);
    QCOMPARE(f.value(QStringLiteral("SELECT nome_union FROM tbContactos WHERE contacto_id = ?"), {co}).toString(), u"Construções Vieira, Lda"_qs);
    QCOMPARE(f.value(QStringLiteral("SELECT a.descrit FROM tbContactos_Institucionais i JOIN tbContactos_Institucionais_Areas_Negocio a "
                                    "ON a.area_negocio_id = i.area_negocio_id WHERE i.contacto_id = ?"), {co}).toString(), u"Construção civil"_qs);
    QVERIFY(!f.value(QStringLiteral("SELECT tipo_sociedade_id FROM tbContactos_Institucionais WHERE contacto_id = ?"), {co}).isNull());
    // A postal code found in the catalogue is stored as its key, with the text column left Null.
    // The person below has a code that is not in the catalogue, and there it is the other way
    // round: text and place name filled, key Null.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Moradas WHERE contacto_id = ? AND cpostal_id = 2 AND cpostal IS NULL "
                                    "AND morada_default = 1"), {co}), 1);
    // Each note column is written with LF CR in front of it, so two notes give one text with two
    // such breaks. The person's text below ends in a bare LF CR because the second note is empty
    // and still brings its break.
    QCOMPARE(f.value(QStringLiteral("SELECT obs FROM tbContactos_Obs WHERE contacto_id = ?"), {co}).toString(),
             u"\n\rCliente desde 2010\n\rPagamentos; a 30 dias"_qs);

    // the person: names split and proper-cased, two addresses (the first the default), free-text code
    const qint64 jo = f.count(QStringLiteral("SELECT contacto_id FROM tbContactos WHERE no_contribuinte = '287654321'"));
    // The full name is split at its last word: that word becomes apelido, the words before it
    // nome. The short name in chave is made of the first and the last word.
    QCOMPARE(f.value(QStringLiteral("SELECT chave FROM tbContactos WHERE contacto_id = ?"), {jo}).toString(), u"José Pereira"_qs);
    QCOMPARE(f.value(QStringLiteral("SELECT nome FROM tbContactos_Singulares WHERE contacto_id = ?"), {jo}).toString(), u"José Carlos da Silva"_qs);
    QCOMPARE(f.value(QStringLiteral("SELECT apelido FROM tbContactos_Singulares WHERE contacto_id = ?"), {jo}).toString(), u"Pereira"_qs);
    // The contact carries the database login as its creator, while the log header below carries
    // the name of the user given in the options.
    QCOMPARE(f.value(QStringLiteral("SELECT created_by FROM tbContactos WHERE contacto_id = ?"), {jo}).toString(), u"sa"_qs);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Moradas WHERE contacto_id = ? AND cpostal = '4000-999' "
                                    "AND localidade_descrit = 'Porto' AND cpostal_id IS NULL AND morada_default = 1"), {jo}), 1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Moradas WHERE contacto_id = ? AND morada_default = 0"), {jo}), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT obs FROM tbContactos_Obs WHERE contacto_id = ?"), {jo}).toString(),
             u"\n\rPrefere contacto\r\nà tarde\n\r"_qs);

    // one group for the run; file rows and the user's group rights on the new contacts only
    const QString group = QStringLiteral("Importação de ") + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    // All contacts created on one day share a group named after the date, for example "Importação
    // de 05-03-2024". The count of 1 shows that it is made once and not per contact.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbOutros_Contactos_Tipos WHERE descrit = ?"), {group}), 1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbOutros_Contactos o JOIN tbOutros_Contactos_Tipos t ON t.tipo_id = o.tipo_id "
                                    "WHERE t.descrit = ?"), {group}), 2);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbOutros_Contactos_Permitions WHERE group_code = '$09011111' "
                                    "AND user_code = '&09011111' AND contacto_id IN (?, ?)"), {co, jo}), 2);
    // The matched contact stays out of the group, because only contacts that the run creates are
    // put there.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbOutros_Contactos o JOIN tbOutros_Contactos_Tipos t ON t.tipo_id = o.tipo_id "
                                    "WHERE t.descrit = ? AND o.contacto_id = ?"), {group, ana}), 0);

    // the log: header with its end and the user, one line per record
    QCOMPARE(f.value(QStringLiteral("SELECT created_by FROM tbImportacao_Dados WHERE import_id = ?"), {r.importId}).toString(), u"importador"_qs);
    QVERIFY(!f.value(QStringLiteral("SELECT data_fim FROM tbImportacao_Dados WHERE import_id = ?"), {r.importId}).isNull());
    // In the log, operation 2 stands for a created contact and operation 1 for a matched one: two
    // lines of the first kind and one of the second, as in the result's counters.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ? AND operacao_id = 2"), {r.importId}), 2);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ? AND operacao_id = 1 "
                                    "AND related_id = ? AND descrit = 'Ana Maria Silva'"), {r.importId, ana}), 1);
    // The progress has to be set to the number of records and move once for each, matched or
    // created, and be closed at the end.
    QCOMPARE(f.progress.runs().constLast().maximum, 3);
    QCOMPARE(f.progress.runs().constLast().advances, 3);
    QVERIFY(f.progress.runs().constLast().closed);

    // the file again: nothing new but the log
    const QList<qint64> after = f.counts();
    QVERIFY(after != before);
    // The same record set object is used again, so three matches also show that a run starts from
    // the first row wherever the previous run left it.
    const ContactImportResult again = f.run(read.records);
    QVERIFY2(again.kind == ContactImportResult::Kind::Done, qPrintable(again.message));
    QCOMPARE(again.matched, 3);
    // The two contacts created before are now matched by tax number, and their phones, addresses
    // and notes must not be written a second time.
    QCOMPARE(f.counts(), after);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ?"), {again.importId}), 3);
}

// Takes the stored contact's record with commas in place of semicolons and expects the result that
// sample() has for it: a match that adds one phone and nothing else.
void TstContactImport::otherEncoding()
{
    QFETCH(QString, backend);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    QTemporaryDir dir;
    // the same first record as the sample, in Windows-1252 with commas: quoted where a comma is data
    QByteArray bytes = kWindowsFile;
    bytes.replace("RUA DAS FLORES, 12", "\"RUA DAS FLORES, 12\"");
    const qv::db::RecordsetPtr rs = readFile(bytes, dir);
    QVERIFY(rs);
    const QList<qint64> before = f.counts();
    const ContactImportResult r = f.run(rs);
    QVERIFY2(r.kind == ContactImportResult::Kind::Done, qPrintable(r.message));
    QCOMPARE(r.matched, 1);
    QList<qint64> expected = before;
    // Index 4 is tbContactos_Telefones in counts(). The type link is still in place here, since
    // this test does not delete it first as sample() does, so no other count may move.
    expected[4] += 1; // the mobile number only
    QCOMPARE(f.counts(), expected);
}

void TstContactImport::linesAhead_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("created");
    QTest::addColumn<int>("matched");
    // past the first 64 lines the matches are read ahead; a line must still find a contact created or
    // changed by a line before it in the same group
    QByteArray names = "nome_completo;telefone\r\n";
    for (int i = 0; i < 64; ++i)
        names += QStringLiteral("Pessoa Número %1;21%2\r\n").arg(i).arg(i, 7, 10, QLatin1Char('0')).toUtf8();
    // the demonstration data holds an Ana Maria Silva
    names += "Ana Maria Silva;211\r\nANA MARIA SILVA;212\r\nAna Maria S\xc3\xadlva;213\r\npessoa n\xc3\xbamero 3;214\r\n"
             "Pessoa N\xc3\xbamero 5;215\r\n\xc5\x81ukasz Nowak;216\r\n\xc5\x81UKASZ NOWAK;217\r\nPessoa N\xc3\xbamero 5;218\r\n";
    QByteArray taxes = "nome_completo;no_contribuinte;chave\r\n";
    for (int i = 0; i < 64; ++i)
        taxes += QStringLiteral("Pessoa %1;6%2;P%1\r\n").arg(i).arg(i, 8, 10, QLatin1Char('0')).toUtf8();
    // the stored contact without a key: the first line gives it one, the second finds it given
    taxes += "Outro Nome;500000000;K1\r\nMais Outro;500000000;K2\r\nPessoa 3;600000003;P9\r\nNova;600000070;N1\r\nNova Outra;600000070;N2\r\n";
    for (const char* b : {"sqlite", "postgres"}) {
        // The names file has 64 + 8 = 72 lines. Among the last eight only the name with an
        // accented í and the first of the two Polish spellings are new, which gives 66 created and
        // 6 matched: case is ignored, also outside ASCII, but an accent makes another name.
        QTest::newRow(qPrintable(QStringLiteral("%1 names").arg(QLatin1String(b)))) << QString::fromLatin1(b) << names << 66 << 6;
        QTest::newRow(qPrintable(QStringLiteral("%1 tax numbers").arg(QLatin1String(b)))) << QString::fromLatin1(b) << taxes << 65 << 4;
    }
}

void TstContactImport::linesAhead()
{
    QFETCH(QString, backend);
    QFETCH(QByteArray, lines);
    QFETCH(int, created);
    QFETCH(int, matched);
    // Tested before the loop, so an absent server skips the row before a fixture is built.
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        QSKIP("no PostgreSQL");
    // the same file in one transaction (grouped, read ahead) and without it (line by line): the same rows
    QStringList dumps[2];
    for (const bool transactions : {true, false}) {
        // Each pass gets a new database. With old rows left in it the second pass would match
        // everything, and its keys would differ from those of the first.
        Fixture f(backend);
        QV_REQUIRE_DATABASE(f.db);
        // The contact is stored without a short name. Only the tax file refers to it, and there
        // the first line may fill the name while the second must leave it alone.
        f.db.connection().Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, no_contribuinte, created_by) "
                                                 "VALUES (9000, 'Guardado', 1, '500000000', 'sa')"));
        QTemporaryDir dir;
        const ContactImportResult r = f.run(readFile(lines, dir), transactions);
        QVERIFY2(r.kind == ContactImportResult::Kind::Done, qPrintable(r.message));
        QCOMPARE(r.created, created);
        QCOMPARE(r.matched, matched);
        // K1 comes from the first line with this number and K2 from the second. Without
        // overwriting, K2 may only win if the second line worked with a match read before the
        // first was written.
        if (lines.contains("500000000"))
            QCOMPARE(f.value(QStringLiteral("SELECT chave FROM tbContactos WHERE contacto_id = 9000")).toString(), u"K1"_qs);
        // Index 0 holds the grouped run and index 1 the line-by-line one. They must agree in keys
        // and order of rows, not just in counts.
        dumps[transactions ? 0 : 1] = f.dump();
    }
    QCOMPARE(dumps[0], dumps[1]);
}

void TstContactImport::updatePath_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QStringList>("first");  // the two contacts after the full file
    QTest::addColumn<QStringList>("second"); // after the file of empty cells
    // id|chave|profissao|titulo|sexo_id|dnascimento|daniversario|empresa|cae|capital|area; "-" is Null
    const QStringList filled{u"9100|RG|Advogado|Dr.|1|1980-01-15|1980-01-15||-|-|-"_qs, u"9200|LG|-|-|-|-|-|-|12.3|100|Comércio a retalho"_qs};
    // Compared with the fill case, only values that were already stored differ: the profession,
    // the empty employer and the capital of 100. The empty employer counts as a value, so filling
    // leaves it empty, while overwriting puts the file's text there. Both dates follow
    // dnascimento, although the file has another daniversario.
    const QStringList forced{u"9100|RG|Médico|Dr.|1|1980-01-15|1980-01-15|Firma|-|-|-"_qs, u"9200|LG|-|-|-|-|-|-|12.3|2500|Comércio a retalho"_qs};
    // Contact 9200 still ends with an area, because that is the one cell the second file does not
    // leave empty for it.
    const QStringList emptied{u"9100|-|-|-|2|-|-|-|-|-|-"_qs, u"9200|-|-|-|-|-|-|-|-|-|Floricultura"_qs};
    // When filling, the second file must change nothing, so the same state is expected twice. When
    // overwriting, the two files lead to two different states.
    for (const char* b : {"sqlite", "postgres"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 fill").arg(QLatin1String(b)))) << QString::fromLatin1(b) << false << filled << filled;
        QTest::newRow(qPrintable(QStringLiteral("%1 overwrite").arg(QLatin1String(b)))) << QString::fromLatin1(b) << true << forced << emptied;
    }
}

// Matches two stored contacts, a person and an institution, with rows that carry columns of both
// kinds. It runs three files in a row on one database, so each step starts from the state that the
// step before left.
void TstContactImport::updatePath()
{
    QFETCH(QString, backend);
    QFETCH(bool, force);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        QSKIP("no PostgreSQL");
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    qv::db::Connection& c = f.db.connection();
    // a person with a profession and an empty employer; an institution of no kind (Null) with its notes
    for (const char* sql : {"INSERT INTO tbContactos (contacto_id, nome_union, genero_id, no_contribuinte, created_by) "
                            "VALUES (9100, 'Rui Guardado', 1, '511111111', 'sa')",
                            "INSERT INTO tbContactos_Singulares (contacto_id, nome, profissao, empresa) VALUES (9100, 'Rui', 'Advogado', '')",
                            "INSERT INTO tbContactos (contacto_id, nome_union, genero_id, no_contribuinte, created_by) "
                            "VALUES (9200, 'Loja Guardada', NULL, '522222222', 'sa')",
                            "INSERT INTO tbContactos_Institucionais (contacto_id, capital) VALUES (9200, 100)",
                            "INSERT INTO tbContactos_Obs (contacto_id, obs) VALUES (9200, 'antiga')"})
        QVERIFY2(c.Execute(QString::fromLatin1(sql)) >= 0, qPrintable(c.LastErrorText()));
    // Reads both contacts as one text each, to be compared with the rows of the data function. The
    // left joins keep a contact that has no row in the person or institution table; its columns
    // then print as "-".
    const auto state = [&] {
        QStringList out;
        const qv::db::RecordsetPtr rs = c.OpenRecordset(QStringLiteral(
            "SELECT c.contacto_id, c.chave, s.profissao, s.titulo, s.sexo_id, s.dnascimento, s.daniversario, s.empresa, i.cae, "
            "i.capital, a.descrit FROM tbContactos c LEFT JOIN tbContactos_Singulares s ON s.contacto_id = c.contacto_id "
            "LEFT JOIN tbContactos_Institucionais i ON i.contacto_id = c.contacto_id "
            "LEFT JOIN tbContactos_Institucionais_Areas_Negocio a ON a.area_negocio_id = i.area_negocio_id "
            "WHERE c.contacto_id IN (9100, 9200) ORDER BY c.contacto_id"));
        // A failed query gives its error text as the only line, which then shows in the
        // comparison.
        if (!rs)
            return QStringList{c.LastErrorText()};
        for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
            QStringList row;
            for (int i = 0; i < rs->FieldCount(); ++i) {
                const QVariant v = rs->Value(i);
                // Columns 5 and 6 are the two dates. They are printed in one fixed form, so the
                // expected text does not depend on how a backend hands dates over. An empty text
                // is not Null here and prints as nothing between two bars.
                row << (qv::IsEmptyOrNull(v) ? QStringLiteral("-")
                        : i == 5 || i == 6 ? v.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                        : modData::ValueText(v));
            }
            out << row.join(u'|');
        }
        return out;
    };
    // The heading has thirteen columns and is shared by the full file and the file of empty cells,
    // so the same columns are present in both and only their content differs.
    const QByteArray head = "nome_completo;no_contribuinte;chave;profissao;titulo;sexo;dnascimento;daniversario;empresa;cae;capital;"
                            "area_negocio;obs1\r\n";
    // the rows look like the other kind: only the matched contact's own kind of columns is written
    QTemporaryDir dir;
    ContactImportResult r = f.run(readFile(head + "rui guardado;511111111;RG;M\xc3\xa9" "dico;Dr.; m ;15-01-1980;01-01-2000;Firma;X1;999;"
                                                  "com\xc3\xa9rcio;nota\r\n"
                                                  "loja guardada;522222222;LG;Gestor;Eng.;F;;;; 12.3 ;2500;COM\xc3\x89RCIO A;nota2\r\n",
                                           dir),
                                  true, force);
    QVERIFY2(r.kind == ContactImportResult::Kind::Done, qPrintable(r.message));
    // Both rows are found by tax number, and the names in the file differ from the stored ones
    // only in case.
    QCOMPARE(r.matched, 2);
    QCOMPARE(state(), first);
    // one line each, under the stored name; a note only where there was none; the file's type once
    QCOMPARE(f.value(QStringLiteral("SELECT obs FROM tbContactos_Obs WHERE contacto_id = 9100")).toString(), u"\n\rnota"_qs);
    // This contact already had a note, so the file's second note must not add a row.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Obs WHERE contacto_id = 9200")), 1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ? AND operacao_id = 1 "
                                    "AND descrit IN ('Rui Guardado', 'Loja Guardada')"), {r.importId}), 2);
    // Taken after the first file, so the comparison further down counts only what the file of
    // empty cells adds.
    const qint64 areas = f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Institucionais_Areas_Negocio"));
    // without a tax number column the short name is never written (an empty one matches by full name)
    r = f.run(readFile("nome_completo;chave\r\nRui Guardado;\r\n", dir), true, force);
    // One row, matched by full name. Its empty chave cell must not clear the short name, even when
    // overwriting.
    QVERIFY2(r.kind == ContactImportResult::Kind::Done && r.matched == 1, qPrintable(r.message));
    QCOMPARE(state(), first);

    // empty cells: overwriting empties every column (the sex code becomes 2); filling leaves all as it is
    r = f.run(readFile(head + "rui guardado;511111111;;;;;;;;;;;\r\nloja guardada;522222222;;;;;;;;;; Floricultura ;\r\n", dir), true, force);
    QVERIFY2(r.kind == ContactImportResult::Kind::Done, qPrintable(r.message));
    QCOMPARE(state(), second);
    // The area in the second file is not in the catalogue yet. Overwriting writes it to the
    // institution and so adds one row; filling finds an area already set and must not leave an
    // unused one behind.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Institucionais_Areas_Negocio")), areas + (force ? 1 : 0));
    // One note for each contact: overwriting with empty note cells neither removes a note nor adds
    // another.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Obs WHERE contacto_id IN (9100, 9200)")), 2);
    // Three runs have touched these contacts, yet each has the type link only once.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id IN (9100, 9200)")), 2);
    // The institution's rows had a profession, a title and a sex. None of them may create a person
    // row for it.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Singulares WHERE contacto_id = 9200")), 0);
}

void TstContactImport::failingRecord_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("transactions");
    // Ticked and unticked refer to the window's transaction box: one transaction for the whole
    // file, or each record kept as it is written.
    for (const char* b : {"sqlite", "postgres"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 ticked").arg(QLatin1String(b)))) << QString::fromLatin1(b) << true;
        QTest::newRow(qPrintable(QStringLiteral("%1 unticked").arg(QLatin1String(b)))) << QString::fromLatin1(b) << false;
    }
}

// Lets the third of three records fail inside the database and checks what is left. In one
// transaction nothing but the log header may remain; without it the first two records stay
// complete.
void TstContactImport::failingRecord()
{
    QFETCH(QString, backend);
    QFETCH(bool, transactions);
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        QSKIP("no PostgreSQL");
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    qv::db::Connection& c = f.db.connection();
    // a trigger refuses the third record's contact
    if (backend == QLatin1String("sqlite")) {
        // The file has the name in small letters and the trigger compares it with a capital first
        // letter, so it fires only because the run puts names in proper case before the insert.
        QVERIFY(c.Execute(QStringLiteral("CREATE TRIGGER trRecusa BEFORE INSERT ON tbContactos WHEN NEW.nome_union = 'Recusado' "
                                         "BEGIN SELECT RAISE(ABORT, 'contacto recusado'); END")) >= 0);
    } else {
        // PostgreSQL triggers call a function, so the function has to exist before the trigger is
        // created.
        QVERIFY(c.Execute(QStringLiteral("CREATE FUNCTION fnRecusa() RETURNS trigger AS $$ BEGIN IF NEW.nome_union = 'Recusado' THEN "
                                         "RAISE EXCEPTION 'contacto recusado'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("CREATE TRIGGER trRecusa BEFORE INSERT ON tbContactos FOR EACH ROW EXECUTE FUNCTION fnRecusa()")) >= 0);
    }
    QTemporaryDir dir;
    const qv::db::RecordsetPtr rs = readFile("nome_completo;no_contribuinte;telefone\r\nPrimeiro Teste;900000001;210000001\r\n"
                                             "Segundo Teste;900000002;210000002\r\nrecusado;900000003;210000003\r\n", dir);
    QVERIFY(rs);
    const QList<qint64> before = f.counts();
    // Kept to show that a rolled back run also gives back the contact keys it had drawn.
    const QVariant counter = f.value(QStringLiteral("SELECT MAX(contacto_id) FROM tbContadores"));
    const qint64 headers = f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados"));
    const ContactImportResult r = f.run(rs, transactions);
    QCOMPARE(r.kind, ContactImportResult::Kind::Failed);
    // The text raised by the trigger has to reach the result, so the user sees the database's
    // reason.
    QVERIFY2(r.message.contains(QStringLiteral("recusado")), qPrintable(r.message));
    // A transaction left open here would hold its locks and pull later statements into it.
    QVERIFY(!c.InTransaction());
    // The header remains in both cases, so it must be written outside the transaction that is
    // rolled back. Its empty end date is then what marks the run as unfinished.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados")), headers + 1);
    QVERIFY(f.value(QStringLiteral("SELECT data_fim FROM tbImportacao_Dados WHERE import_id = ?"), {r.importId}).isNull());
    QVERIFY(f.progress.runs().constLast().closed);
    const qint64 lines = f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ?"), {r.importId});
    const qint64 kept = f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE no_contribuinte IN ('900000001', '900000002')"));
    if (transactions) {
        // Contacts, counter and log lines all go back together. A log line that stayed would name
        // a contact that does not exist.
        QCOMPARE(f.counts(), before);
        QCOMPARE(f.value(QStringLiteral("SELECT MAX(contacto_id) FROM tbContadores")), counter);
        QCOMPARE(lines, 0);
    } else {
        // Both records before the failing one stay whole, each with its contact, its log line and
        // its phone; the failing record leaves no log line.
        QCOMPARE(kept, 2);
        QCOMPARE(lines, 2);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Telefones WHERE telefone IN ('210000001', '210000002')")), 2);
    }
}

void TstContactImport::refusals()
{
    QFETCH(QString, backend);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    QTemporaryDir dir;
    const QList<qint64> before = f.counts();
    const qint64 headers = f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados"));
    // name columns in another case only
    ContactImportResult r = f.run(readFile("Nome_Completo;NOME;Apelido\r\nAna;Ana;Silva\r\n", dir));
    // The column names are compared with their case, so none of the three headings counts and the
    // file is refused although it holds a full name.
    QCOMPARE(r.kind, ContactImportResult::Kind::Refused);
    QCOMPARE(r.message, u"O ficheiro não tem a coluna nome_completo nem as colunas nome e apelido."_qs);
    QCOMPARE(r.title, u"Importação"_qs);
    // the file without its row in tbContactos_Tipos
    f.db.connection().Execute(QStringLiteral("DELETE FROM tbContactos_Tipos WHERE related = 'tbOutros_Contactos'"));
    // This file has valid columns, so the refusal can only come from the type row deleted above.
    r = f.run(readFile("nome;apelido\r\nAna;Silva\r\n", dir));
    QCOMPARE(r.kind, ContactImportResult::Kind::Refused);
    QVERIFY(r.message.contains(QStringLiteral("tbOutros_Contactos")));
    // Neither refusal may leave a log header, which shows that both checks come before the first
    // write.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados")), headers);
    QCOMPARE(f.counts(), before);
}

// Compares the written report byte by byte for a run without lines, with lines, and with a
// template that has no detail row. Then come the refusals and the path through the settings. All
// cases use one run, to which log lines are added step by step.
void TstContactImport::report()
{
    QFETCH(QString, backend);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    qv::db::Connection& c = f.db.connection();
    // a template with a header field and one repeating row, ending "}" CR LF
    const QString tpl = f.templates + QStringLiteral("/t.doc");
    {
        QFile t(tpl);
        QVERIFY(t.open(QIODevice::WriteOnly));
        // There are two table rows, and only the second holds <<related_id>>. A search that took
        // the first \trowd would repeat the heading row A as well.
        t.write("{\\rtf1 P\r\n\\par N<<import_id>> <<tipo>> <<data_fim>> <<count>>\\trowd A\\row\\trowd <<related_id>>|<<descrit>>|<<operacao>>|<<obs>>\\row Z\r\n}\r\n");
    }
    c.Execute(QStringLiteral("INSERT INTO tbImportacao_Dados (tipo_id, data_inicio, created_by) VALUES (5, ") + c.dialect().Now()
              + QStringLiteral(", 'x')"));
    // The row was inserted just before in a database of this test's own, so the highest key is its
    // key.
    const qint64 id = c.Scalar(QStringLiteral("SELECT MAX(import_id) FROM tbImportacao_Dados")).toLongLong();
    const QString out = f.dirs.desktop() + QStringLiteral("/r.doc");
    QDir().mkpath(f.dirs.desktop());
    ReportResult r = WriteImportReport(c, id, tpl, out);
    QVERIFY2(r.done() && r.path == out, qPrintable(r.message));
    // The four blanks before the 0 are the two that stand for the Null end date and one from the
    // template on each side. The template's own ending is replaced: the writer closes every report
    // with CR LF, a brace and CR LF, so one line break more appears than in the template.
    QCOMPARE(readAll(out), QByteArray("{\\rtf1 P\r\n\\par N%1 Contactos    0\\trowd A\\row\\trowd  | | | \\row Z\r\n\r\n}\r\n").replace("%1", QByteArray::number(id)));
    c.Execute(QStringLiteral("INSERT INTO tbImportacao_Dados_Details (import_id, tipo_id, related_id, descrit, operacao_id, obs) "
                             "VALUES (?, 5, 7, 'Jo\u00e3o {1}', 2, NULL)"), {id});
    c.Execute(QStringLiteral("INSERT INTO tbImportacao_Dados_Details (import_id, tipo_id, related_id, descrit, operacao_id, obs) "
                             "VALUES (?, 5, 0, NULL, 3, 'sem nome')"), {id});
    r = WriteImportReport(c, id, tpl, out);
    QVERIFY2(r.done() && r.path == out, qPrintable(r.message));
    // The accented letter and the braces come out as RTF escapes. A Null gives two blanks, but a
    // related_id of 0 is a value and prints as 0.
    QCOMPARE(readAll(out), QByteArray("{\\rtf1 P\r\n\\par N%1 Contactos    2\\trowd A\\row\\trowd 7|Jo\\'e3o \\{1\\}|Criado|  "
                                      "\\row\\trowd 0|  |Rejeitado|sem nome\\row Z\r\n\r\n}\r\n").replace("%1", QByteArray::number(id)));
    // One step for each of the two lines written.
    QCOMPARE(f.progress.runs().constLast().advances, 2);
    // no table row around the row marker: the header fields filled, the row tokens kept as they stand
    const QString flat = f.templates + QStringLiteral("/flat.doc");
    {
        QFile t(flat);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("{\\rtf1 P\r\n\\par N<<count>> <<related_id>>|<<obs>>}");
    }
    QVERIFY(WriteImportReport(c, id, flat, out).done());
    // This template ends in a brace without a line break, and the report still has the same ending
    // as the others.
    QCOMPARE(readAll(out), QByteArray("{\\rtf1 P\r\n\\par N2 <<related_id>>|<<obs>>\r\n}\r\n"));
    // The progress is set to the number of lines even though no row is repeated.
    QCOMPARE(f.progress.runs().constLast().maximum, 2);
    // A value holding another field's token prints as it is: each line is merged in one pass.
    c.Execute(QStringLiteral("INSERT INTO tbImportacao_Dados_Details (import_id, tipo_id, related_id, descrit, operacao_id, obs) "
                             "VALUES (?, 5, 8, '<<obs>> }{', 2, 'nota')"), {id});
    QVERIFY(WriteImportReport(c, id, tpl, out).done());
    // The third line's name looks like the obs token and also holds braces. It has to print as
    // text, with only the braces escaped, while the real obs field beside it is still filled.
    QVERIFY2(readAll(out).contains("\\trowd 8|<<obs>> \\}\\{|Criado|nota\\row"), readAll(out).constData());
    // a folder at the output: held; a missing template; a run that does not exist
    QDir().mkpath(f.dirs.desktop() + QStringLiteral("/held.doc"));
    // A file cannot be opened for writing where a folder stands. That gives the same denied error
    // as a report held by another program, without needing one.
    const ReportResult held = WriteImportReport(c, id, tpl, f.dirs.desktop() + QStringLiteral("/held.doc"));
    QVERIFY(held.refused());
    QCOMPARE(held.message, ReportText::Held);
    const ReportResult missing = WriteImportReport(c, id, tpl + QStringLiteral("x"), out);
    QVERIFY(missing.refused());
    QCOMPARE(missing.message, ReportText::TemplateMissing);
    // No run has this key, so the result is done with an empty path, and the template and the
    // output are not touched.
    const ReportResult noRun = WriteImportReport(c, id + 100, tpl, out);
    QVERIFY(noRun.done() && noRun.path.isEmpty());

    // through the settings: opened for the user; when nothing can open it, the user is told where it was written
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade");
    // The fixture does not look at the result of its copy, so a template that was not copied shows
    // up here and not as a refusal later.
    QVERIFY(QFile::exists(f.templates + u'/' + ReportFileName));
    modRegistry::DefinirValorString(key, QStringLiteral("Templates"), f.templates);
    f.sp.p.clear();
    // Only the request to open a document is answered with false; other prompts get an empty
    // answer. This stands for a desktop where no program can open the report.
    f.sp.p.handler = [](const qv::PromptRecord& p) { return p.kind == QLatin1String("Open") ? QVariant(false) : QVariant(); };
    QString error;
    // True, because the report was written; that it could not be opened is a notice for the user
    // and not an error of the call.
    QVERIFY(OpenImportReport(c, id, &error));
    f.sp.p.handler = nullptr;
    QCOMPARE(f.sp.p.notices(), QStringList{QStringLiteral("Não foi possível abrir o documento. Foi gravado em: ") + f.dirs.desktop()
                                           + QStringLiteral("/Reports/") + ReportFileName});
    // Removed so that the last check of this test can tell that the call with an empty setting
    // wrote nothing.
    QVERIFY(QFile::remove(f.dirs.desktop() + QStringLiteral("/Reports/") + ReportFileName));

    // an empty Templates gives its message, then the template one, and writes nothing
    modRegistry::DefinirValorString(key, QStringLiteral("Templates"), QString());
    f.sp.p.clear();
    QVERIFY(OpenImportReport(c, id, &error));
    // Two messages in this order, and the call still returns true, since both were already shown
    // to the user.
    QCOMPARE(f.sp.p.messages(), (QStringList{ReportText::NoTemplatesSetting, ReportText::TemplateMissing}));
    QVERIFY(!QFile::exists(f.dirs.desktop() + QStringLiteral("/Reports/") + ReportFileName));
}

// Drives the import window with clicks: its first state, a cancel that is taken back, and then the
// import with its report. Afterwards the run has to stand first in the viewer's list.
void TstContactImport::window()
{
    QFETCH(QString, backend);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    const ReadResult read = ReadImportFile(sourceDir() + QStringLiteral("/samples/contactos.csv"));
    // Made with new because the window goes away by itself once it closes. The QPointer turns null
    // at that moment, which the test waits for below.
    auto* w = new frmImportacaoContactos;
    QPointer<QWidget> alive(w);
    // The records are handed over before the window is shown, as a caller would do after reading
    // the file.
    w->setRsf(QVariant::fromValue(read.records));
    w->show();
    QVERIFY(!w->FXForceUpdate->isChecked());
    QVERIFY(w->findChild<QCheckBox*>(QStringLiteral("FXTransactions"))->isChecked());
    QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("Command2"))->isEnabled());
    // "&Cancelar" asks; No keeps the window
    f.sp.p.answer(int(qv::Mb::No));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    QVERIFY(w->isVisible());
    QCOMPARE(f.sp.p.messages().constLast(), AbortQuestion);
    // Cleared so that the first message after the next click is the import's own and not the
    // cancel question.
    f.sp.p.clear();
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command4")), Qt::LeftButton);
    QCOMPARE(f.sp.p.messages().constFirst(), u"O processo de importação de Contactos foi concluído com sucesso."_qs);
    // The window is deleted a little later, through the event loop, so the test waits for it
    // instead of checking at once.
    QTRY_VERIFY(alive.isNull()); // closed without the question
    const QString report = f.dirs.desktop() + QStringLiteral("/Reports/") + ReportFileName;
    // The name stands in the report with its two accented letters as RTF escapes, so the check has
    // to look for those and not for the letters.
    QVERIFY(readAll(report).contains("Constru\\'e7\\'f5es Vieira, Lda"));
    // Opening the report is the last thing the user sees, so it has to be the last prompt and name
    // the file on the desktop.
    QCOMPARE(f.sp.p.shown.constLast().kind, u"Open"_qs);
    QCOMPARE(f.sp.p.shown.constLast().text, report);

    // the viewer lists the run first
    frmRelatoriosImportacao viewer;
    viewer.show();
    const qint64 last = f.count(QStringLiteral("SELECT MAX(import_id) FROM tbImportacao_Dados"));
    // Row 0 is the newest run, because the list is sorted by falling import_id. Column 1 is the
    // run number and column 4 the user.
    QCOMPARE(viewer.runs().data(viewer.runs().index(0, 1)).toString(), QString::number(last));
    QCOMPARE(viewer.runs().data(viewer.runs().index(0, 4)).toString(), u"importador"_qs);
}

QTEST_MAIN(TstContactImport)
#include "tst_contactimport.moc"
