// The member import engine: its own field functions (a table of cases), telephone kinds and name splits;
// on both backends matching by the member codes, the update rule, the member columns and codes, channels
// without repeats and the transaction rule with a refusing trigger; the entity run's own rules.
#include "capturereporter.h"
#include "contactsteps.h"
#include "currency.h"
#include "dataenv.h"
#include "entityimport.h"
#include "importreader.h"
#include "memberfields.h"
#include "memberimport.h"
#include "progressrecorder.h"
#include "qvvariant.h"
#include "testsupport.h"
#include "vbruntime.h"
#include <QtTest>

using namespace qv::imports;
using namespace qv::imports::members;

namespace {

// Sends the bytes through the real reader, so the tests cover the reading of separators, blanks
// and line ends too. The file lies in dir and Truncate lets a test write it again. Callers check
// the result for null before use.
qv::db::RecordsetPtr readFile(const QByteArray& bytes, QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("in.csv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    f.close();
    return ReadImportFile(path).records;
}

// A record set in memory with a single row, which bypasses the file reader and can hold a real
// Null cell.
qv::db::RecordsetPtr oneRow(const QStringList& columns, const QVariantList& cells)
{
    QVector<QVector<QVariant>> rows{QVector<QVariant>(cells.begin(), cells.end())};
    auto rs = qv::db::Recordset::FromRows(columns, rows);
    // The field functions read the current row, so the set must stand on it before a test calls
    // them directly.
    rs->MoveFirst();
    return rs;
}

// Rows of each backend with a switch on and off.
void addBackendSwitchRows(const char* column, const QString& on, const QString& off)
{
    // Gives four rows, such as "sqlite forced" and "postgres fill". The second column carries the
    // name passed in, which must be the one the test fetches with QFETCH.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>(column);
    for (const char* b : {"sqlite", "postgres"})
        for (bool value : {true, false})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(b), value ? on : off))) << QString::fromLatin1(b) << value;
}

// One database with an importing user, a few catalogue codes and a stored member, built anew for
// each data row. What the tests expect rests on the values set here: code 7, profession Advogado,
// rend1 10 and a telephone with a prefix.
struct Fixture {
    explicit Fixture(const QString& backend) : db(backend)
    {
        // Leaves the fixture empty when the backend is not available; each test asks
        // QV_REQUIRE_DATABASE before it uses the connection.
        if (!db.ok())
            return;
        qv::db::Connection& c = db.connection();
        // A global pointer to this fixture's connection; the destructor takes it back.
        Data::SetSqlServer(&c);
        c.Execute(QStringLiteral("INSERT INTO tbGroups (code, descrit) VALUES ('$0902', 'Importadores')"));
        c.Execute(QStringLiteral("INSERT INTO tbUsers (descrit, code) VALUES ('importador', '&0902')"));
        // predef 1 makes the group the user's primary one, whose create rights the run reads.
        c.Execute(QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) SELECT u.user_id, g.group_id, 1 "
                                 "FROM tbUsers u, tbGroups g WHERE u.descrit = 'importador' AND g.code = '$0902'"));
        // Rights are given for members and not for clients, so one run shows both cases: a
        // permission row written and one left out.
        c.Execute(QStringLiteral("INSERT INTO tbAssociados_Permitions_Criar_Groups (code, group_code, user_code) VALUES ('$0902', '$09021111', '')"));
        // the test's own catalogue codes and a stored member with code 7
        c.Execute(QStringLiteral("INSERT INTO tbAssociados_Categorias (descrit, auxiliar) VALUES ('Categoria de teste', 'T7')"));
        // Two codes for one marital status, XT and 77, to show that either finds the row.
        c.Execute(QStringLiteral("INSERT INTO tbEstados_Civis (descrit, auxiliar, auxiliar2) VALUES ('Estado de teste', 'XT', '77')"));
        c.Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id) SELECT MAX(contacto_id) + 1, 'Sócio Guardado', 1 FROM tbContactos"));
        // Read back because the number depends on the contacts the database already holds.
        stored = c.Scalar(QStringLiteral("SELECT MAX(contacto_id) FROM tbContactos")).toLongLong();
        // Moves the counter past the contact just added, as that one was inserted without taking a
        // number; otherwise the first new contact would get the same id.
        c.Execute(QStringLiteral("UPDATE tbContadores SET contacto_id = (SELECT MAX(contacto_id) + 1 FROM tbContactos) WHERE contacto_id IS NOT NULL"));
        c.Execute(QStringLiteral("INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, profissao) VALUES (?, 'Sócio', 'Guardado', 'Advogado')"), {stored});
        // The code is stored as "7", the form in which the import writes "007".
        c.Execute(QStringLiteral("INSERT INTO tbAssociados (contacto_id, tipo_id, auxiliar, diverso1, rend1) VALUES (?, 1, '7', 'Guardado', 10)"), {stored});
        // Stored with a prefix, so that the file's "912000111" is contained in it without being
        // equal.
        c.Execute(QStringLiteral("INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES (?, '+351 912000111', 1, 1)"),
                  {stored});
    }
    // Clears the pointer before the members are destroyed, so it does not outlive the connection.
    ~Fixture() { Data::SetSqlServer(nullptr); }
    // A missing row or a Null reads as 0, which lets the tests use this for ids as well and check
    // them with id > 0.
    qint64 count(const QString& sql, const QVariantList& params = {}) { return db.connection().Scalar(sql, params).toLongLong(); }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return db.connection().Scalar(sql, params); }
    // The defaults are those of MemberImportOptions: transactions on and stored values
    // overwritten.
    ContactImportResult run(const qv::db::RecordsetPtr& rs, bool transactions = true, bool force = true)
    {
        MemberImportOptions o;
        o.transactions = transactions;
        o.forceUpdate = force;
        o.user = QStringLiteral("importador");
        return RunMemberImport(db.connection(), *rs, o);
    }
    qv::test::SandboxDirs dirs;
    qv::test::TestDatabase db;
    qv::test::ScopedPrompter sp;
    qv::test::ProgressRecorder progress;
    // Contact id of the stored member; stays 0 when the database did not open.
    qint64 stored = 0;
};

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row
// of that table. Slots whose table is just the list of backends have it inline.
class TstMemberImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Installed before the first test, because checkField() counts the reports the field functions
    // make.
    void initTestCase() { CaptureReporter::install(); }
    void getField_data();
    void getField();
    void checkField();
    void phoneKinds_data();
    void phoneKinds();
    void nameSplit_data();
    void nameSplit();
    void members_data() { qv::test::AddBackendRows(); }
    void members();
    void updateRule_data();
    void updateRule();
    void emptyName_data();
    void emptyName();
    void refusals_data() { qv::test::AddBackendRows(); }
    void refusals();
    void transactionRule_data();
    void transactionRule();
    void entities_data() { qv::test::AddBackendRows(); }
    void entities();
};

// One row per rule of GetField: the cell as the file gives it, the kind and the value expected.
void TstMemberImport::getField_data()
{
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("expected");
    const QVariant jan15 = QDateTime(QDate(2023, 1, 15), QTime(0, 0));
    // 20230115, 15012023 and 150123 are the same day: eight digits may start with the year or the
    // day, six start with the day.
    QTest::newRow("date yyyymmdd") << QVariant(u"20230115"_qs) << 1 << jan15;
    QTest::newRow("date ddmmyyyy") << QVariant(u"15012023"_qs) << 1 << jan15;
    QTest::newRow("date ddmmyy") << QVariant(u"150123"_qs) << 1 << jan15;
    QTest::newRow("date text") << QVariant(u" 15-01-2023 "_qs) << 1 << jan15;
    // A year of two digits falls in this century: 99 is 2099, not 1999.
    QTest::newRow("date 2099") << QVariant(u"150199"_qs) << 1 << QVariant(QDateTime(QDate(2099, 1, 15), QTime(0, 0)));
    // Seven digits fit neither the form of eight nor that of six, so the result is 0, as for a
    // text that is no date.
    QTest::newRow("date seven digits") << QVariant(u"1501202"_qs) << 1 << QVariant(0);
    QTest::newRow("date not a date") << QVariant(u"abc"_qs) << 1 << QVariant(0);
    // The digits are taken as written: 1250 stays 1250 and does not become 12.50.
    QTest::newRow("number no cents") << QVariant(u"1250"_qs) << 2 << QVariant(qint64(1250));
    // The raw value counts ten-thousandths, so 125000 is 12.5. Comma and point must lead to the
    // same amount.
    QTest::newRow("number comma") << QVariant(u" 12,50 "_qs) << 2 << QVariant::fromValue(qv::Currency::fromRaw(125000));
    QTest::newRow("number point") << QVariant(u"12.50"_qs) << 2 << QVariant::fromValue(qv::Currency::fromRaw(125000));
    // Both signs are decimal separators here, so a number with two of them is no number and gives
    // 0.
    QTest::newRow("number two separators") << QVariant(u"1.234,50"_qs) << 2 << QVariant(qint64(0));
    QTest::newRow("number blank") << QVariant(u"  "_qs) << 2 << QVariant(qint64(0));
    QTest::newRow("text trimmed") << QVariant(u" Lisboa "_qs) << 3 << QVariant(u"Lisboa"_qs);
    // Read as a number and written again, which drops the zeros in front; the row after it loses
    // the last zero of "2,50" the same way.
    QTest::newRow("text leading zeros") << QVariant(u"007"_qs) << 3 << QVariant(u"7"_qs);
    QTest::newRow("text decimal") << QVariant(u"2,50"_qs) << 3 << QVariant(u"2,5"_qs);
    QTest::newRow("text code") << QVariant(u"A1"_qs) << 3 << QVariant(u"A1"_qs);
    // Nineteen digits are past the limit of 16, so the zeros in front stay and just the blanks
    // around go.
    QTest::newRow("text long digits stay") << QVariant(u" 0007123456789012345 "_qs) << 3 << QVariant(u"0007123456789012345"_qs);
}

// The header is "Campo" and the name asked for "CAMPO", so each row also shows that the column is
// found without regard to case.
void TstMemberImport::getField()
{
    QFETCH(QVariant, cell);
    QFETCH(int, kind);
    QFETCH(QVariant, expected);
    const auto rs = oneRow({QStringLiteral("Campo")}, {cell});
    const QVariant got = GetField(QStringLiteral("CAMPO"), *rs, kind);
    // Amounts and dates are compared in their own types. The rest is compared as text, so an int 0
    // and a qint64 0 count as equal.
    if (expected.typeId() == qMetaTypeId<qv::Currency>())
        QCOMPARE(got.value<qv::Currency>(), expected.value<qv::Currency>());
    else if (expected.typeId() == QMetaType::QDateTime)
        QCOMPARE(got.toDateTime(), expected.toDateTime());
    else
        QCOMPARE(got.toString(), expected.toString());
}

// CheckField trims both names, GetField does not; absent columns give each kind's empty value; a Null
// cell is one report under kinds 2 and 3; WriteSQL never empty.
void TstMemberImport::checkField()
{
    // One header with blanks around it, one cell with an apostrophe and one Null cell.
    const auto rs = oneRow({QStringLiteral(" Nome "), QStringLiteral("obs"), QStringLiteral("nulo")},
                           {u"Ana"_qs, u"it's"_qs, qv::Null()});
    QVERIFY(CheckField(QStringLiteral("NOME"), *rs));
    QVERIFY(CheckField(QStringLiteral(" nome"), *rs));
    QCOMPARE(GetField(QStringLiteral("nome"), *rs, 3).toString(), QString()); // the header has blanks
    // With the blanks in the name asked for, the same column is found.
    QCOMPARE(GetField(QStringLiteral(" Nome "), *rs, 3).toString(), u"Ana"_qs);
    // "falta" is not among the columns; the lines from here to the literals below show what each
    // kind gives then.
    QCOMPARE(GetField(QStringLiteral("falta"), *rs, 1).toDateTime(), qv::NoDate());
    QCOMPARE(GetField(QStringLiteral("falta"), *rs, 2).toInt(), 0);
    QCOMPARE(WriteSQL(QStringLiteral("falta"), *rs, 3), u"null"_qs);
    // The apostrophe is cut out of the literal and joined again as CHAR(39), so it does not end
    // the text early.
    QCOMPARE(WriteSQL(QStringLiteral("obs"), *rs, 3), u"'it' + CHAR(39) + 's'"_qs);
    // absent, kinds 4 and 6 give the formatter's empty values; a Null cell stays null
    QCOMPARE(WriteSQL(QStringLiteral("falta"), *rs, 1), u"null"_qs);
    QCOMPARE(WriteSQL(QStringLiteral("falta"), *rs, 4), u"''"_qs);
    QCOMPARE(WriteSQL(QStringLiteral("falta"), *rs, 6), u"'%%'"_qs);
    // The column is there but its cell is Null, which gives null instead of the empty value of
    // kind 4.
    QCOMPARE(WriteSQL(QStringLiteral("nulo"), *rs, 4), u"null"_qs);
    // Emptied first, so that the count below belongs to the next call alone.
    CaptureReporter::reports().clear();
    QVERIFY(!GetField(QStringLiteral("nulo"), *rs, 3).isValid());
    QCOMPARE(CaptureReporter::reports().size(), 1);
    // Under kind 1 a Null cell gives 0 without a report, and WriteSQL writes null without one; the
    // count staying at 1 proves both.
    QCOMPARE(GetField(QStringLiteral("nulo"), *rs, 1).toInt(), 0);
    QCOMPARE(WriteSQL(QStringLiteral("nulo"), *rs, 2), u"null"_qs);
    QCOMPARE(CaptureReporter::reports().size(), 1);
    // Leaves no report behind for the tests that follow.
    CaptureReporter::reports().clear();
}

// Families are 0 for telephone, 1 for mobile and 2 for fax.
void TstMemberImport::phoneKinds_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("kind");
    QTest::newRow("telephone 9") << 0 << u"912345678"_qs << 3;
    QTest::newRow("telephone 2") << 0 << u"213456789"_qs << 1;
    QTest::newRow("mobile 2") << 1 << u"213456789"_qs << 1;
    // The prefix hides the 9, so the number gets kind 1 although it is a mobile one.
    QTest::newRow("mobile plus") << 1 << u"+351912345678"_qs << 1;
    QTest::newRow("fax 9") << 2 << u"912345678"_qs << 3;
    QTest::newRow("fax 2") << 2 << u"218000000"_qs << 2;
}

void TstMemberImport::phoneKinds()
{
    QFETCH(int, family);
    QFETCH(QString, value);
    QFETCH(int, kind);
    QCOMPARE(MemberPhoneKind(family, value), kind);
    // The entity import sets its kinds by family alone: 1 for telephones, 2 for mobiles and faxes,
    // whatever the digits. Checked beside the member rule so that a change to one does not slip
    // into the other.
    const ContactImportOptions entity = EntityImportOptions(false, true, QString());
    QCOMPARE(entity.phoneKinds[family], family == 0 ? 1 : 2);
}

// The parts are expected in the case of the input; proper case is put on later, when create()
// binds them.
void TstMemberImport::nameSplit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("shortName");
    QTest::newRow("plain") << u"maria dos santos silva"_qs << u"maria dos santos"_qs << u"silva"_qs << u"maria silva"_qs;
    // The text from the comma on plays no part once there are two words before it: "santos silva"
    // is split as a name of its own.
    QTest::newRow("comma") << u"santos silva, maria"_qs << u"santos"_qs << u"silva"_qs << u"santos silva"_qs;
    QTest::newRow("comma no blank") << u"silva, maria"_qs << u"silva, maria"_qs << u"silva"_qs << u"silva, silva"_qs;
    // A single word serves as given name and surname, so the short name holds it twice.
    QTest::newRow("one word") << u"Madalena"_qs << u"Madalena"_qs << u"Madalena"_qs << u"Madalena Madalena"_qs;
    // The last blank counts as the split, which leaves the surname empty and the short name "Ana "
    // with its blank. emptyName() follows the same name into the database.
    QTest::newRow("trailing blank") << u"Ana Silva "_qs << u"Ana Silva"_qs << QString() << u"Ana "_qs;
}

void TstMemberImport::nameSplit()
{
    QFETCH(QString, name);
    QFETCH(QString, given);
    QFETCH(QString, surname);
    QFETCH(QString, shortName);
    // Called with an empty second argument, as Run::create() does.
    const NameParts p = SplitPersonName(name, QString());
    QCOMPARE(p.given, given);
    QCOMPARE(p.surname, surname);
    QCOMPARE(p.shortName, shortName);
}

// The sample through the engine: new members with every record the run writes, the stored member matched
// by its code's stored form, and the file again changing nothing but the log.
void TstMemberImport::members()
{
    QFETCH(QString, backend);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    QTemporaryDir dir;
    // The first row is new. The second has "007" and meets the stored member "7"; its other name
    // and its short telephone number must not change what is stored.
    const auto rs = readFile("auxiliar;no_socio;nome_completo;sexo;dnascimento;estado_civil;categoria;no_diverso1;rend1;nib;site_password;"
                             "morada;morada1;telefone;telemovel;fax;email;obs1\r\n"
                             "0101;0501;MARIA JOÃO FERREIRA;F;15012023;77;t7;M-1;1250;000712345;0123;Rua Augusta, 1;   ; 912345678 ;"
                             "912345678;218000000;mj@example.pt;nota\r\n"
                             "007;9;Outro Nome;m;;XT;T7;;;;;;;912000111;;;;\r\n",
                             dir);
    QVERIFY(rs);
    const ContactImportResult r = f.run(rs);
    QVERIFY2(r.kind == ContactImportResult::Kind::Done, qPrintable(r.message));
    // One row each way: 0101 is created, 007 is matched.
    QCOMPARE(r.created, 1);
    QCOMPARE(r.matched, 1);
    // "0101" was rewritten to "101" when the member columns were filled, so the contact is looked
    // for in that form.
    const qint64 id = f.count(QStringLiteral("SELECT contacto_id FROM tbAssociados WHERE auxiliar = '101'"));
    QVERIFY(id > 0);
    // The capitals of the file become proper case in the contact name.
    QCOMPARE(f.value(QStringLiteral("SELECT nome_union FROM tbContactos WHERE contacto_id = ?"), {id}).toString(), u"Maria João Ferreira"_qs);
    // No chave column in the file, so the key is made of the first and last names.
    QCOMPARE(f.value(QStringLiteral("SELECT chave FROM tbContactos WHERE contacto_id = ?"), {id}).toString(), u"Maria Ferreira"_qs);
    // The author is the fixed text 'sa', not the user who runs the import.
    QCOMPARE(f.value(QStringLiteral("SELECT created_by FROM tbContactos WHERE contacto_id = ?"), {id}).toString(), u"sa"_qs);
    // "F" gives sex code 2.
    QCOMPARE(f.count(QStringLiteral("SELECT sexo_id FROM tbContactos_Singulares WHERE contacto_id = ?"), {id}), 2);
    // The file has no column for the anniversary; it is copied from dnascimento.
    QCOMPARE(f.value(QStringLiteral("SELECT daniversario FROM tbContactos_Singulares WHERE contacto_id = ?"), {id}).toDate(), QDate(2023, 1, 15));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = ? AND contacto_tipo_id IN (10, 100)"), {id}), 2);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbClientes WHERE contacto_id = ?"), {id}), 1);
    // The group comes from the create right the fixture gave for members.
    QCOMPARE(f.value(QStringLiteral("SELECT group_code FROM tbAssociados_Permitions WHERE contacto_id = ?"), {id}).toString(), u"$09021111"_qs);
    // No create right for clients, so there is no permission row and the value reads as empty.
    QCOMPARE(f.value(QStringLiteral("SELECT group_code FROM tbClientes_Permitions WHERE contacto_id = ?"), {id}).toString(), QString());
    // The member group is named after the day of the run, so the expected text has to be built
    // here.
    const QString group = QStringLiteral("Importação de ") + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    QCOMPARE(f.value(QStringLiteral("SELECT t.descrit FROM tbAssociados a JOIN tbAssociados_Tipos t ON t.tipo_id = a.tipo_id "
                                    "WHERE a.contacto_id = ?"), {id}).toString(), group);
    // member columns: codes rewritten, nib and password as written, no_diverso1 subscribes the fund
    QCOMPARE(f.value(QStringLiteral("SELECT no_socio FROM tbAssociados WHERE contacto_id = ?"), {id}).toString(), u"501"_qs);
    // Bound as written: through GetField the digits would become "712345", and the password below
    // "123".
    QCOMPARE(f.value(QStringLiteral("SELECT nib FROM tbAssociados WHERE contacto_id = ?"), {id}).toString(), u"000712345"_qs);
    QCOMPARE(f.value(QStringLiteral("SELECT site_password FROM tbAssociados WHERE contacto_id = ?"), {id}).toString(), u"0123"_qs);
    // The file has no mutualidade_activo column; the 1 comes from "M-1" in no_diverso1.
    QCOMPARE(f.count(QStringLiteral("SELECT mutualidade_activo FROM tbAssociados WHERE contacto_id = ?"), {id}), 1);
    // Compared as Currency, so the test does not depend on the number type a backend returns.
    QCOMPARE(qv::Currency::fromVariant(f.value(QStringLiteral("SELECT rend1 FROM tbAssociados WHERE contacto_id = ?"), {id})).value_or(qv::Currency()),
             qv::Currency::fromUnits(1250));
    // codes: the category by a code in another case, the marital status by its second code
    QCOMPARE(f.value(QStringLiteral("SELECT c.descrit FROM tbAssociados a JOIN tbAssociados_Categorias c ON c.categoria_id = a.categoria_id "
                                    "WHERE a.contacto_id = ?"), {id}).toString(), u"Categoria de teste"_qs);
    QCOMPARE(f.value(QStringLiteral("SELECT e.descrit FROM tbContactos_Singulares s JOIN tbEstados_Civis e ON e.estado_civil_id = s.estado_civil_id "
                                    "WHERE s.contacto_id = ?"), {id}).toString(), u"Estado de teste"_qs);
    // channels: the blank address skipped, the number once with kind 3 as the default, the fax kind 2
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Moradas WHERE contacto_id = ?"), {id}), 1);
    // The telephone cell has blanks around the number and the mobile cell has not; trimmed they
    // are equal, so one row is stored.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Telefones WHERE contacto_id = ? AND telefone = '912345678' "
                                    "AND telefone_tipo_id = 3 AND telefone_default = 1"), {id}), 1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Telefones WHERE contacto_id = ? AND telefone_tipo_id = 2"), {id}), 1);
    // The note begins with a line break, LF before CR, which belongs to the stored text.
    QCOMPARE(f.value(QStringLiteral("SELECT obs FROM tbContactos_Obs WHERE contacto_id = ?"), {id}).toString(), u"\n\rnota"_qs);
    // the stored member: matched by "007", its stored number contains the file's, its category set
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Telefones WHERE contacto_id = ?"), {f.stored}), 1);
    // The fixture left no_socio Null, so the file's 9 is written.
    QCOMPARE(f.value(QStringLiteral("SELECT no_socio FROM tbAssociados WHERE contacto_id = ?"), {f.stored}).toString(), u"9"_qs);
    // The file calls this member "Outro Nome"; a match does not rename the contact.
    QCOMPARE(f.value(QStringLiteral("SELECT nome_union FROM tbContactos WHERE contacto_id = ?"), {f.stored}).toString(), u"Sócio Guardado"_qs);
    // Operation 1 is the line of a match, and its text is the stored name, not the one in the
    // file.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ? AND operacao_id = 1 AND related_id = ? "
                                    "AND descrit = 'Sócio Guardado'"), {r.importId, f.stored}), 1);
    // An end date on the header marks a run that reached its end.
    QVERIFY(!f.value(QStringLiteral("SELECT data_fim FROM tbImportacao_Dados WHERE import_id = ?"), {r.importId}).isNull());
    QVERIFY(f.progress.runs().constLast().closed);
    QCOMPARE(f.progress.runs().constLast().title, kMemberCaption);

    // again, forced and not: nothing new but the log; the counter where one take per contact leaves it
    const auto counts = [&f] {
        // Row counts of the tables a run can add to, the log tables left out because each run
        // writes them.
        QList<qint64> n;
        for (const char* t : {"tbContactos", "tbContactos_Singulares", "tbContactos_Moradas", "tbContactos_Telefones", "tbContactos_Emails",
                              "tbContactos_Obs", "tbContactos_Tipos_Links", "tbAssociados", "tbAssociados_Tipos", "tbClientes",
                              "tbAssociados_Permitions", "tbClientes_Permitions", "tbContadores"})
            n << f.count(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t));
        // The highest counter value, to show that matched rows take no contact number.
        n << f.count(QStringLiteral("SELECT MAX(contacto_id) FROM tbContadores"));
        return n;
    };
    const QList<qint64> after = counts();
    // The same record set serves again, since a run starts from its first record. Now "0101" finds
    // the member stored as "101", so both rows match with and without force.
    for (bool force : {false, true}) {
        const ContactImportResult again = f.run(rs, true, force);
        QVERIFY2(again.kind == ContactImportResult::Kind::Done, qPrintable(again.message));
        QCOMPARE(again.matched, 2);
        QCOMPARE(counts(), after);
    }
}

// Stored values: kept unless forced, Null ones filled; empty cells write Null or 0; activo read directly.
void TstMemberImport::updateRule_data() { addBackendSwitchRows("force", u"forced"_qs, u"fill"_qs); }

// One matched row with blank and filled cells over stored and Null columns, so each mode shows
// what it keeps, fills and clears.
void TstMemberImport::updateRule()
{
    QFETCH(QString, backend);
    QFETCH(bool, force);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    // Code 7 leads to the stored member. The blank cells meet stored values, "S" is no number, and
    // titulo has nothing stored.
    const auto rs = oneRow({QStringLiteral("auxiliar"), QStringLiteral("diverso1"), QStringLiteral("rend1"), QStringLiteral("activo"),
                            QStringLiteral("data_obito"), QStringLiteral("profissao"), QStringLiteral("titulo")},
                           {u"7"_qs, QString(), QString(), u"S"_qs, QString(), u"Médico"_qs, u"Dr."_qs});
    // Turns the two columns round before the run: activo becomes Null and so may be filled without
    // force, data_obito gets a value that a blank cell could clear.
    f.db.connection().Execute(QStringLiteral("UPDATE tbAssociados SET activo = NULL, data_obito = '2020-01-01 00:00:00' WHERE contacto_id = ?"), {f.stored});
    const ContactImportResult r = f.run(rs, true, force);
    QVERIFY2(r.kind == ContactImportResult::Kind::Done, qPrintable(r.message));
    const auto col = [&f](const char* table, const char* column) {
        return f.value(QStringLiteral("SELECT %1 FROM %2 WHERE contacto_id = ?").arg(QLatin1String(column), QLatin1String(table)), {f.stored});
    };
    // Was Null, so both modes fill it.
    QCOMPARE(col("tbContactos_Singulares", "titulo").toString(), u"Dr."_qs);
    // Was "Advogado", so it changes under force alone.
    QCOMPARE(col("tbContactos_Singulares", "profissao").toString(), force ? u"Médico"_qs : u"Advogado"_qs);
    if (force) {
        QVERIFY(col("tbAssociados", "diverso1").isNull());
        // A blank number cell clears to 0, while the blank text and the blank date around it clear
        // to Null.
        QCOMPARE(col("tbAssociados", "rend1").toDouble(), 0.0);
        QCOMPARE(col("tbAssociados", "activo").toInt(), 0);
        QVERIFY(col("tbAssociados", "data_obito").isNull());
    } else {
        QCOMPARE(col("tbAssociados", "diverso1").toString(), u"Guardado"_qs);
        QCOMPARE(col("tbAssociados", "rend1").toDouble(), 10.0);
        // The column may be filled here, but "S" is bound directly as a number and comes out Null;
        // under force the same cell gives 0.
        QVERIFY(col("tbAssociados", "activo").isNull());
        QVERIFY(!col("tbAssociados", "data_obito").isNull());
    }
}

// A line whose name comes out empty spends its contact number and writes nothing; a name ending in a
// blank is logged as its contact is named, without the blank, and has no surname.
void TstMemberImport::emptyName_data() { addBackendSwitchRows("transactions", u"ticked"_qs, u"unticked"_qs); }

void TstMemberImport::emptyName()
{
    QFETCH(QString, backend);
    QFETCH(bool, transactions);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    QTemporaryDir dir;
    // E1 has a name ending in a blank, E2 none at all and E3 a plain one. E2 also has a telephone
    // and a note, to show that they are not written either.
    const auto rs = readFile("auxiliar;nome_completo;telefone;obs1\r\nE1;Ana Silva ;211000001;nota\r\nE2;;211000002;nota\r\nE3;Rui Costa;;\r\n", dir);
    QVERIFY(rs);
    const qint64 contacts = f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos"));
    const ContactImportResult r = f.run(rs, transactions);
    QVERIFY2(r.kind == ContactImportResult::Kind::Done, qPrintable(r.message));
    QCOMPARE(r.created, 2);
    const qint64 ana = f.count(QStringLiteral("SELECT contacto_id FROM tbAssociados WHERE auxiliar = 'E1'"));
    const qint64 rui = f.count(QStringLiteral("SELECT contacto_id FROM tbAssociados WHERE auxiliar = 'E3'"));
    // E2 stands between the two and spent a number, hence a distance of 2 and not 1.
    QCOMPARE(rui, ana + 2);
    // The counter holds the next free number, one past the last contact created.
    QCOMPARE(f.count(QStringLiteral("SELECT MAX(contacto_id) FROM tbContadores")), rui + 1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos")), contacts + 2);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Telefones WHERE telefone = '211000002'")), 0);
    // Two lines for three rows: E2 is not logged.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ?"), {r.importId}), 2);
    QCOMPARE(f.value(QStringLiteral("SELECT descrit FROM tbImportacao_Dados_Details WHERE import_id = ? AND related_id = ?"), {r.importId, ana}),
             f.value(QStringLiteral("SELECT nome_union FROM tbContactos WHERE contacto_id = ?"), {ana}));
    QCOMPARE(f.value(QStringLiteral("SELECT nome_union FROM tbContactos WHERE contacto_id = ?"), {ana}).toString(), u"Ana Silva"_qs);
    // The short name is "Ana " with its blank; the key is stored without it.
    QCOMPARE(f.value(QStringLiteral("SELECT chave FROM tbContactos WHERE contacto_id = ?"), {ana}).toString(), u"Ana"_qs);
    // The split gives an empty surname, which is bound as Null and not as an empty text.
    QVERIFY(f.value(QStringLiteral("SELECT apelido FROM tbContactos_Singulares WHERE contacto_id = ?"), {ana}).isNull());
}

// Refused before writing: no records, no key; the name stop rolls back and closes the records.
void TstMemberImport::refusals()
{
    QFETCH(QString, backend);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    // Counted first, because a run refused for its headers must not leave a header row in the log.
    const qint64 headers = f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados"));
    // Fails on both sides: no_socio is not enough to start a run, and "Nome_Completo" with
    // capitals does not count as the name column.
    const auto noKey = oneRow({QStringLiteral("no_socio"), QStringLiteral("Nome_Completo")}, {u"1"_qs, u"Ana"_qs});
    ContactImportResult r = f.run(noKey);
    QCOMPARE(r.kind, ContactImportResult::Kind::Refused);
    QCOMPARE(r.message, kNoKey);
    QCOMPARE(r.title, kMemberCaption);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados")), headers);

    const qint64 contacts = f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos"));
    // The first row matches the stored member and writes a note. The second matches nothing and
    // the file has no name column, so the run stops after it has already written.
    QVector<QVector<QVariant>> rows{{u"7"_qs, u"Nota"_qs}, {u"8"_qs, u"Outra"_qs}};
    auto noName = qv::db::Recordset::FromRows({QStringLiteral("auxiliar"), QStringLiteral("obs1")}, rows);
    r = f.run(noName);
    QCOMPARE(r.kind, ContactImportResult::Kind::Refused);
    QCOMPARE(r.message, kNoName);
    QVERIFY(!noName->IsOpen());
    QVERIFY(!f.db.connection().InTransaction());
    // The note of the first row was written before the stop, so its absence shows that the
    // rollback reached it.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Obs WHERE contacto_id = ?"), {f.stored}), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos")), contacts);
    QVERIFY(f.progress.runs().constLast().closed);
    // The stop closed the record set, so running it again meets the first check of all, the one
    // for an open set.
    r = f.run(noName);
    QCOMPARE(r.message, u"Erro: Existe um problema com os dados recebidos."_qs);
    QCOMPARE(r.style, int(qv::Mb::Critical));

    // a run of no records: a header closed, no line
    auto empty = qv::db::Recordset::FromRows({QStringLiteral("auxiliar"), QStringLiteral("nome_completo")}, {});
    r = f.run(empty);
    QCOMPARE(r.kind, ContactImportResult::Kind::Done);
    QVERIFY(!f.value(QStringLiteral("SELECT data_fim FROM tbImportacao_Dados WHERE import_id = ?"), {r.importId}).isNull());
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ?"), {r.importId}), 0);
}

// A trigger refuses the tenth record's contact; the first record matches a stored member without a change.
void TstMemberImport::transactionRule_data() { addBackendSwitchRows("transactions", u"ticked"_qs, u"unticked"_qs); }

// Nine good records before one that the database refuses. The result is a failed run in both
// modes; what stays behind depends on the switch.
void TstMemberImport::transactionRule()
{
    QFETCH(QString, backend);
    QFETCH(bool, transactions);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    qv::db::Connection& c = f.db.connection();
    // Each backend needs its own trigger: SQLite raises the error in the trigger itself,
    // PostgreSQL in a function the trigger calls. Both refuse the contact name "Recusado" with the
    // same text, which the check on the message looks for.
    if (backend == QLatin1String("sqlite")) {
        QVERIFY(c.Execute(QStringLiteral("CREATE TRIGGER trRecusa BEFORE INSERT ON tbContactos WHEN NEW.nome_union = 'Recusado' "
                                         "BEGIN SELECT RAISE(ABORT, 'contacto recusado'); END")) >= 0);
    } else {
        QVERIFY(c.Execute(QStringLiteral("CREATE FUNCTION fnRecusa() RETURNS trigger AS $$ BEGIN IF NEW.nome_union = 'Recusado' THEN "
                                         "RAISE EXCEPTION 'contacto recusado'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("CREATE TRIGGER trRecusa BEFORE INSERT ON tbContactos FOR EACH ROW EXECUTE FUNCTION fnRecusa()")) >= 0);
    }
    QByteArray file = "auxiliar;nome_completo\r\n7;Sócio Guardado\r\n";
    // T2 to T9 are eight new members.
    for (int i = 2; i <= 9; ++i)
        file += "T" + QByteArray::number(i) + ";Novo Teste " + QByteArray::number(i) + "\r\n";
    // Written small in the file; proper case turns it into "Recusado", the name the trigger waits
    // for.
    file += "T10;recusado\r\n";
    QTemporaryDir dir;
    const auto rs = readFile(file, dir);
    QVERIFY(rs);
    const qint64 contacts = f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos"));
    // Kept to show that the numbers taken by the eight contacts are given back by the rollback.
    const QVariant counter = f.value(QStringLiteral("SELECT MAX(contacto_id) FROM tbContadores"));
    // Without force the first record changes nothing, as its code is already stored, so the
    // transaction does not begin until T2.
    const ContactImportResult r = f.run(rs, transactions, false);
    QCOMPARE(r.kind, ContactImportResult::Kind::Failed);
    QVERIFY2(r.message.contains(QStringLiteral("recusado")), qPrintable(r.message));
    QVERIFY(!c.InTransaction());
    // A failed run leaves its header without an end date.
    QVERIFY(f.value(QStringLiteral("SELECT data_fim FROM tbImportacao_Dados WHERE import_id = ?"), {r.importId}).isNull());
    const qint64 lines = f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ?"), {r.importId});
    if (transactions) {
        // the header and the matched line written before the first change stay
        QCOMPARE(lines, 1);
        // The eight contacts created before the failure are gone, and so is their use of the
        // counter.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos")), contacts);
        QCOMPARE(f.value(QStringLiteral("SELECT MAX(contacto_id) FROM tbContadores")), counter);
    } else {
        // One matched line and eight created ones; the tenth record failed before its own line.
        QCOMPARE(lines, 9);
        // Without a transaction each contact stays as it was written.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos")), contacts + 8);
    }
}

// The entity run: an institution and a person, the contained label linked, the trimmed one adding no row,
// link 15 and the run's entity group, and a matched contact left out of the file.
void TstMemberImport::entities()
{
    QFETCH(QString, backend);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    qv::db::Connection& c = f.db.connection();
    // The file says "retalho de teste", which is contained in this label, so the area is linked to
    // it without regard to case.
    c.Execute(QStringLiteral("INSERT INTO tbContactos_Institucionais_Areas_Negocio (descrit) VALUES ('Comércio a Retalho de Teste')"));
    // "Lda " has a blank at its end in the file; trimmed it is contained in this label, so no type
    // is added.
    c.Execute(QStringLiteral("INSERT INTO tbContactos_Institucionais_Tipos (descrit) VALUES ('Tipo Lda Teste')"));
    QTemporaryDir dir;
    // An institution, a person, the name of the stored contact without a tax number, and a name
    // ending in a blank.
    const auto rs = readFile("nome_completo;no_contribuinte;tipo_sociedade;area_negocio;cae;telefone;telemovel\r\n"
                             "PAPELARIA TESTE, LDA;507000001;Lda ;retalho de teste;ABC;213000001;213000002\r\n"
                             "ana rita costa;234000001;;;;;912000001\r\n"
                             "Sócio Guardado;;;;;;\r\n"
                             "rui sousa ;234000002;;;;;\r\n",
                             dir);
    QVERIFY(rs);
    // Gives the stored contact a tax number that the first file does not contain; the second run
    // below finds it by this number.
    c.Execute(QStringLiteral("UPDATE tbContactos SET no_contribuinte = '999000001' WHERE contacto_id = ?"), {f.stored});
    const qint64 types = f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Institucionais_Tipos"));
    const ContactImportResult r = RunEntityImport(c, *rs, false, true, QStringLiteral("importador"));
    QVERIFY2(r.kind == ContactImportResult::Kind::Done, qPrintable(r.message));
    QCOMPARE(r.created, 4); // the stored member is found by tax number only: a blank one matches nothing
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Institucionais_Tipos")), types);
    const qint64 co = f.count(QStringLiteral("SELECT contacto_id FROM tbContactos WHERE no_contribuinte = '507000001'"));
    // The institution is stored with genre 2, where the member import writes 1 for a person.
    QCOMPARE(f.count(QStringLiteral("SELECT genero_id FROM tbContactos WHERE contacto_id = ?"), {co}), 2);
    // An institution gets no key; the person below gets "Ana Costa".
    QVERIFY(f.value(QStringLiteral("SELECT chave FROM tbContactos WHERE contacto_id = ?"), {co}).isNull());
    // Texts are put in proper case by the entity import, so "ABC" becomes "Abc"; the member import
    // keeps such a code as written.
    QCOMPARE(f.value(QStringLiteral("SELECT cae FROM tbContactos_Institucionais WHERE contacto_id = ?"), {co}).toString(), u"Abc"_qs);
    QCOMPARE(f.value(QStringLiteral("SELECT a.descrit FROM tbContactos_Institucionais i JOIN tbContactos_Institucionais_Areas_Negocio a "
                                    "ON a.area_negocio_id = i.area_negocio_id WHERE i.contacto_id = ?"), {co}).toString(),
             u"Comércio a Retalho de Teste"_qs);
    // The telephone has kind 1 and the mobile number kind 2, so one row of kind 2 is expected.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Telefones WHERE contacto_id = ? AND telefone_tipo_id = 2"), {co}), 1);
    const qint64 ana = f.count(QStringLiteral("SELECT contacto_id FROM tbContactos WHERE no_contribuinte = '234000001'"));
    QCOMPARE(f.value(QStringLiteral("SELECT chave FROM tbContactos WHERE contacto_id = ?"), {ana}).toString(), u"Ana Costa"_qs);
    // Reads the kind itself, not a count. The number begins with 9 and still gets 2, where the
    // member import would give 3.
    QCOMPARE(f.count(QStringLiteral("SELECT telefone_tipo_id FROM tbContactos_Telefones WHERE contacto_id = ?"), {ana}), 2);
    const QString group = QStringLiteral("Importação de ") + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    // Both contacts must be in the group of the day: each row found is one entity record.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbEntidades_Custos e JOIN tbEntidades_Custos_Tipos t ON t.tipo_id = e.tipo_id "
                                    "WHERE t.descrit = ? AND e.contacto_id IN (?, ?)"), {group, co, ana}), 2);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_tipo_id = 15 AND contacto_id IN (?, ?)"), {co, ana}), 2);
    QCOMPARE(f.progress.runs().constLast().title, kEntityCaption);
    // a name ending in a blank: logged as its contact is named
    const qint64 rui = f.count(QStringLiteral("SELECT contacto_id FROM tbContactos WHERE no_contribuinte = '234000002'"));
    QCOMPARE(f.value(QStringLiteral("SELECT descrit FROM tbImportacao_Dados_Details WHERE import_id = ? AND related_id = ?"), {r.importId, rui})
                 .toString(),
             u"Rui Sousa"_qs);

    // matched by tax number: updated and logged, not added to the file
    const auto again = oneRow({QStringLiteral("nome_completo"), QStringLiteral("no_contribuinte"), QStringLiteral("telefone")},
                              {u"Sócio Guardado"_qs, u" 999000001 "_qs, u"219999999"_qs});
    const ContactImportResult m = RunEntityImport(c, *again, false, true, QStringLiteral("importador"));
    QVERIFY2(m.kind == ContactImportResult::Kind::Done, qPrintable(m.message));
    QCOMPARE(m.matched, 1);
    // A match updates the contact but gives it neither an entity record nor, as the next line
    // checks, link 15.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbEntidades_Custos WHERE contacto_id = ?"), {f.stored}), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = ? AND contacto_tipo_id = 15"), {f.stored}), 0);
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included at the end,
// after the declaration.
QTEST_MAIN(TstMemberImport)
#include "tst_memberimport.moc"
