// Each operation of the twelve contact boxes called by name, as a host calls it: the result, the arguments
// written back, the signals raised and what reached the database, on both backends.
#include "columnfit.h"
#include "components.h"
#include "contactlinks.h"
#include "contactboxes.h"
#include "qvaccessbox.h"
#include "qvchannelboxes.h"
#include "qvcontactchannelsbox.h"
#include "qvkindbox.h"
#include "qvlinksbox.h"
#include "qvorgbox.h"
#include "qvpersonbox.h"
#include "qvpicturebox.h"
#include "qvtiebox.h"
#include "testsupport.h"
#include "viewfixture.h"
#include <QBuffer>
#include <QHeaderView>
#include <QLayout>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>

using namespace qv::contacts;

namespace {

QVariant g_pick; // the key the search window stand-in picks
// Log of what the search object was asked. It sits at file scope because the object is made by the
// registered factory, so a test holds no pointer to it; relationsBothWays empties the log first,
// since earlier rows write to it too.
QStringList g_searches;

/** QvFinder.General in pick mode: logs in and answers g_pick at once. */
class FinderStandIn : public QObject {
    Q_OBJECT
public:
    // Accepts whatever credentials come and records them, so user sa with password x leaves
    // "Login:sa:x".
    Q_INVOKABLE bool Login(const QString& user, const QString& password)
    {
        g_searches << QStringLiteral("Login:") + user + QLatin1Char(':') + password;
        return true;
    }
    Q_INVOKABLE QVariant OpenSearch(QVariant& key, QVariant& over, QVariant& cls, QVariant& table, QVariant& where,
                                    QVariant& hide, QVariant& expand)
    {
        Q_UNUSED(cls);
        Q_UNUSED(table);
        Q_UNUSED(where);
        Q_UNUSED(hide);
        Q_UNUSED(expand);
        // The second argument decides the suffix: key CONTACTOS01 with over false is logged as
        // "OpenSearch:CONTACTOS01:pick", with over true it ends in ":open".
        g_searches << QStringLiteral("OpenSearch:") + key.toString() + (over.toBool() ? QStringLiteral(":open") : QStringLiteral(":pick"));
        return g_pick;
    }
    Q_INVOKABLE void ShutDown() {}
};

// Brings results, written-back arguments, properties and SQL values to one text form that the
// table can state. An invalid value becomes the empty text, so the probe "TaxNumber=" is met by a
// property that is empty or unset; the number 101 becomes "101".
QString text(const QVariant& v)
{
    if (!v.isValid())
        return QString();
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.toString();
}

// QVERIFY2 returns from this helper alone when the field is missing; the caller goes on, and
// operations() notices through currentTestFailed. A widget that is neither of the two editors is
// left untouched.
void type(QWidget* box, const char* field, const QString& value)
{
    QWidget* w = box->findChild<QWidget*>(QLatin1String(field));
    QVERIFY2(w, field);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(value);
    else if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        t->setPlainText(value);
}

// click() raises clicked as a mouse would, so the box's own handler runs; a disabled button would
// do nothing.
void click(QWidget* box, const char* button)
{
    auto* b = box->findChild<QPushButton*>(QLatin1String(button));
    QVERIFY2(b, button);
    b->click();
}

// One row of the table: prepare a box, call one member by name, then compare. Rows are filled by
// position and leave out trailing fields, so a field put in the middle would shift the values of
// the rows that reach past it.
struct Op {
    const char* name = "";
    const char* box = "";
    const char* prep = "";
    const char* member = "";
    QVariantList args = {};
    QString result = {};            ///< "" unchecked, ">0" any positive id
    // Compared from the first argument on; a list shorter than args leaves the later ones
    // unchecked.
    QStringList after = {};         ///< arguments after the call ("*" unchecked); empty: unchecked
    // Unlike result and after, an empty list here is checked too: it states that no signal was
    // raised.
    QStringList signalNames = {};   ///< signals raised during the call
    QString probe = {};             ///< "Property=value" read after the call
    QString sql = {};               ///< a query after the call ...
    QString sqlValue = {};          ///< ... and its first value
    // Compared in full, so an empty list means that no message box may appear.
    QStringList messages = {};      ///< message boxes shown
    QVariantList answers = {};      ///< prompter answers
};

// The table is built before a connection is at hand; operations() swaps an argument equal to this
// text for a pointer to the backend's connection.
const QVariant Conn = QStringLiteral("<conn>");

// Rows of one backend run in this order on one database, so what a row writes is there for the
// later ones; a new row needs a contact whose data they do not rely on. Some expectations are
// packed: the telephone save expects 13, which is kind 3 plus 10 times the default flag 1.
// "21000000" is accepted although the stored 210 000 001 contains it, because a repeat means the
// whole number.
QList<Op> operations()
{
    const QVariant none;
    return {
        // person
        {"person: load", "ucQvPersonBox1", "", "LoadContact", {101, false, Conn, false}, "true", {"101", "false", "*", "true"}, {"NomeHasChanged"}},
        {"person: load a missing contact", "ucQvPersonBox1", "", "LoadContact", {999, false, Conn, false}, "true", {"*", "*", "*", "false"}, {"NomeHasChanged"}},
        {"person: new record", "ucQvPersonBox1", "load:101", "LoadContact", {none, true}, "true", {}, {"NomeHasChanged"}, "TaxNumber="},
        {"person: tax number", "ucQvPersonBox1", "load:101", "TaxNumber", {}, "111 222 333"},
        {"person: name", "ucQvPersonBox1", "load:101", "ContactName", {}, "Ana Teste"},
        {"person: key", "ucQvPersonBox1", "load:101", "ContactKey", {}, "Ana T"},
        {"person: extra field", "ucQvPersonBox1", "", "ExtraField_Left", {}, ">0"},
        {"person: save a new one", "ucQvPersonBox1", "person-new", "SaveContact", {"ana"}, ">0", {}, {}, "",
         "SELECT created_by FROM tbContactos WHERE nome_union = 'Nova Pessoa' AND user_delete = 0", "ana"},
        {"person: save an existing one", "ucQvPersonBox1", "load:104", "SaveContact", {"rui"}, "-1", {}, {}, "",
         "SELECT modified_by FROM tbContactos WHERE contacto_id = 104", "rui"},
        {"person: a missing satellite is inserted", "ucQvPersonBox1", "load:103", "SaveContact", {"ana"}, "-1", {}, {}, "",
         "SELECT COUNT(*) FROM tbContactos_Singulares WHERE contacto_id = 103", "1"},
        {"person: reset", "ucQvPersonBox1", "load:101", "ResetForNew", {}, "", {}, {}, "ContactKey="},
        {"person: after load", "ucQvPersonBox1", "load:101", "AfterLoad", {}, "", {}, {}},
        // institution
        {"institution: load", "ucQvOrgBox1", "", "LoadContact", {102, false, Conn, false}, "true", {"*", "*", "*", "true"}, {"NomeHasChanged"}, "ContactName=Empresa Teste, Lda."},
        {"institution: save", "ucQvOrgBox1", "load:102", "SaveContact", {"ana"}, "-1"},
        {"institution: no connection", "ucQvOrgBox1", "no-connection", "LoadContact", {102}, "false", {}, {"Error"}},
        // picture
        {"picture: load", "ucQvPictureBox1", "", "LoadContact", {101, false, Conn, false}, "true", {"*", "*", "*", "true"}, {}},
        {"picture: settings section", "ucQvPictureBox1", "", "SettingsSection", {"Contabilidade"}, "", {}, {}, "SettingsSection=Contabilidade"},
        {"picture: held until the id", "ucQvPictureBox1", "picture-held", "ContactId", {104}, "", {}, {}, "",
         "SELECT COUNT(*) FROM tbContactos_Fotos WHERE contacto_id = 104", "1"},
        // addresses
        {"addresses: load", "ucQvAddressBox1", "", "LoadContact", {101, false, Conn, false}, "true", {"*", "*", "*", "true"}, {}},
        {"addresses: catalogue code", "ucQvAddressBox1", "address-catalogue", "SaveChanges", {"ana"}, "true", {}, {}, "",
         "SELECT COUNT(*) FROM tbContactos_Moradas WHERE contacto_id = 104 AND cpostal_id = 1 AND cpostal IS NULL "
         "AND localidade_descrit IS NULL AND pais_id = 173", "1"},
        {"addresses: typed code", "ucQvAddressBox1", "address-typed", "SaveChanges", {"ana"}, "true", {}, {}, "",
         "SELECT COUNT(*) FROM tbContactos_Moradas WHERE contacto_id = 102 AND cpostal_id IS NULL AND cpostal = '1234-567' "
         "AND localidade_descrit = 'Vila Nova' AND morada_default = 1", "1"},
        {"addresses: reset", "ucQvAddressBox1", "load:101", "ResetForNew", {}, "", {}, {}, "HasChanges=false"},
        {"addresses: id for a new contact", "ucQvAddressBox1", "new", "ContactId", {104}, "", {}, {}, "ContactId=104"},
        // telephones
        {"telephones: add a number", "ucQvPhoneBox1", "load:104", "AddNumber", {" 912 345 678 "}, "true", {"912 345 678"}, {"Changed"}, "HasChanges=true"},
        {"telephones: a repeat", "ucQvPhoneBox1", "load:101", "AddNumber", {"210 000 001"}, "true", {"210 000 001"}, {}, "HasChanges=false"},
        {"telephones: contained is no repeat", "ucQvPhoneBox1", "load:101", "AddNumber", {"21000000"}, "true", {"21000000"}, {"Changed"}, "HasChanges=true"},
        {"telephones: save", "ucQvPhoneBox1", "phone-add", "SaveChanges", {"ana"}, "true", {}, {}, "",
         "SELECT telefone_tipo_id + 10 * telefone_default FROM tbContactos_Telefones WHERE contacto_id = 104", "13"},
        {"telephones: after save", "ucQvPhoneBox1", "load:101", "AfterSave", {}, "", {}, {}, "HasChanges=false"},
        // e-mails
        {"e-mails: save", "ucQvPostBox1", "email-add", "SaveChanges", {"ana"}, "true", {}, {}, "",
         "SELECT email_default FROM tbContactos_Emails WHERE email = 'rui@teste.pt'", "1"},
        // kind
        {"kind: groups", "ucQvKindBox1", "kind-tables", "LoadTypes", {}, "true"},
        {"kind: load", "ucQvKindBox1", "kind-tables", "LoadContact", {101, false, Conn, false}, "true", {"*", "*", "*", "true"}, {"TipoChanged"}, "HasChanges=false"},
        {"kind: choices", "ucQvKindBox1", "kind-101", "ShowChoices", {0, 0}, "", {}, {}},
        {"kind: choose", "ucQvKindBox1", "kind-101", "ChooseGroup", {2}, "true", {}, {"TipoChanged", "Changed"}, "HasChanges=true"},
        {"kind: save", "ucQvKindBox1", "kind-chosen", "SaveChanges", {"ana"}, "-1", {}, {}, "",
         "SELECT tipo_id FROM tbOutros_Contactos WHERE contacto_id = 101", "2"},
        {"kind: a contact outside the file chooses", "ucQvKindBox1", "kind-104", "ChooseGroup", {2}, "true", {}, {"TipoChanged", "Changed"}, "HasChanges=true"},
        {"kind: and joins the file on its save", "ucQvKindBox1", "kind-join", "SaveChanges", {"ana"}, "-1", {}, {}, "HasChanges=false",
         "SELECT COUNT(*) FROM tbOutros_Contactos o JOIN tbContactos_Tipos_Links l ON l.contacto_id = o.contacto_id JOIN "
         "tbContactos_Tipos t ON t.contacto_tipo_id = l.contacto_tipo_id WHERE o.contacto_id = 103 AND o.tipo_id = 2 AND "
         "t.related = 'tbOutros_Contactos'", "1"},
        {"kind: an unknown group", "ucQvKindBox1", "kind-104", "ChooseGroup", {99}, "false", {}, {}, "HasChanges=false"},
        // files
        {"files: load", "ucQvTieBox1", "", "LoadContact", {101, false, Conn, false}, "true", {"*", "*", "*", "true"}},
        {"files: remove a link", "ucQvTieBox1", "load:101", "DeleteLinks", {101, "Clientes"}, "true", {}, {}, "",
         "SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = 101 AND contacto_tipo_id = 10", "0"},
        {"files: by table name", "ucQvTieBox1", "", "DeleteLinks", {102, "tbFornecedores"}, "true"},
        {"files: unknown file", "ucQvTieBox1", "", "DeleteLinks", {101, "Nenhum"}, "false"},
        {"files: inactive switch", "ucQvTieBox1", "", "InactiveFiles", {true}, "", {}, {}, "InactiveFiles=true"},
        // communications
        {"communications: load", "ucQvLinkline1", "", "LoadContact", {101, false, Conn, false, "sa"}, "true", {"*", "*", "*", "true", "sa"}},
        {"communications: add", "ucQvLinkline1", "load:101", "AddCommunication", {"Telefonema", "Ligou a pedir", true}, "true", {}, {}, "",
         "SELECT user_code FROM tbContactos_Comunicacoes WHERE assunto = 'Telefonema'", "&00011111"},
        {"communications: unsaved contact", "ucQvLinkline1", "new", "AddCommunication", {"Telefonema", "", true}, "false", {}, {}, "", "", "",
         {"Tem de gravar primeiro o contacto."}},
        // notes
        {"notes: font size", "ucQvNotesBox1", "", "FontSize", {12}, "", {}, {}, "FontSize=12"},
        {"notes: save", "ucQvNotesBox1", "note-add", "SaveChanges", {"ana"}, "true", {}, {}, "",
         "SELECT obs FROM tbContactos_Obs WHERE contacto_id = 104", "Nota nova"},
        // relations
        {"relations: load", "ucQvLinksBox1", "", "LoadContact", {101, false, Conn, false, "sa", "x"}, "true", {"*", "*", "*", "true"}, {}, "RecordSaved=true"},
        {"relations: refused before saved", "ucQvLinksBox1", "links-unsaved", "AddRelationTo", {104}, "false", {}, {}, "", "", "",
         {"Tem de gravar primeiro o contacto."}},
        {"relations: picked in the search", "ucQvLinksBox1", "links-known", "AddRelation", {}, "true", {}, {}, "",
         "SELECT COUNT(*) FROM tbContactos_Links WHERE contacto_id = 101 AND Contacto_Link_ID = 104 AND tipo_id = 5", "1"},
        {"relations: type that does not fit", "ucQvLinksBox1", "links-spouse", "AddRelationTo", {102}, "false", {}, {}, "", "", "",
         {"O tipo de relação \"Cônjuge\" não se aplica a estes contactos."}},
        {"relations: a repeat either way", "ucQvLinksBox1", "links-spouse", "AddRelationTo", {104}, "false", {}, {}, "", "", "",
         {"Estes contactos já têm esta relação."}},
        // permissions
        {"permissions: unknown entries kept", "ucQvAccessBox1", "", "UserCode", {"&00011000&9999"}, "", {}, {}, "UserCode=&00011000&9999"},
        {"permissions: add a user", "ucQvAccessBox1", "access-entries", "AddUser", {"rui"}, "true", {}, {"Changed"}, "UserCode=&00011000&00021111&9999"},
        {"permissions: unknown user", "ucQvAccessBox1", "access-entries", "AddUser", {}, "false", {}, {}, "UserCode=&00011000&9999", "", "",
         {"O utilizador \"ninguém\" não existe."}, {"ninguém"}},
        {"permissions: add a group", "ucQvAccessBox1", "access-entries", "AddGroup", {"Secretaria"}, "true", {}, {"Changed"}, "GroupCode=$00011111$00021111"},
        {"permissions: remove", "ucQvAccessBox1", "access-selected", "RemoveSelected", {}, "true", {}, {"Changed"}, "UserCode=&9999"},
        {"permissions: a right", "ucQvAccessBox1", "access-entries", "SetRight", {0, 1, true}, "true", {}, {"Changed"}, "UserCode=&00011100&9999"},
    };
}

} // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data supplies the rows
// for its namesake and initTestCase runs once before the others. The databases and the picture
// file are members because they have to last from one row to the next.
class TstContactBoxes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The relation rows reach the search by this class name, so the factory has to be
        // registered before they run.
        qv::Components::RegisterClass(QStringLiteral("QvFinder.General"), [] { return new FinderStandIn; });
        QImage img(40, 50, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        // A failed check in initTestCase makes Qt Test skip the test functions, so no row runs
        // without its picture file.
        QVERIFY(m_dir.isValid());
        m_picture = m_dir.filePath(QStringLiteral("foto.png"));
        QVERIFY(img.save(m_picture));
    }

    void operations_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("index");
        // The leading :: is needed because the slot operations() hides the free function. Just the
        // row's number is stored; the test builds the table again and picks by number, so the
        // table must come out the same both times.
        const QList<Op> ops = ::operations();
        for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            // Where PostgresAvailable says no, the postgres rows are not created at all, so they
            // show neither as passed nor as skipped.
            if (b == QLatin1String("postgres") && !qv::test::PostgresAvailable())
                continue;
            for (int i = 0; i < ops.size(); ++i)
                QTest::addRow("%s: %s", qPrintable(b), ops.at(i).name) << b << i;
        }
    }
    void operations();

    // A picture is stored scaled and compressed within the limit, whatever came in.
    void pictureLimit()
    {
        QImage big(3000, 2000, QImage::Format_RGB32);
        // The formula makes neighbouring pixels differ widely, which PNG compresses badly; pixel
        // (1, 1) becomes (8, 1, 0), since 7919 + 104729 = 112648 and 112648 % 256 = 8. The check
        // on png.size() below proves that the input really exceeds the limit, without which the
        // test would show nothing.
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x)
                big.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x * y) % 256, (x ^ y) % 256));
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        QVERIFY(big.save(&buf, "PNG"));
        QVERIFY(png.size() > MaxPictureBytes);
        const QByteArray stored = PreparePicture(png);
        QVERIFY(!stored.isEmpty());
        QVERIFY(stored.size() <= MaxPictureBytes);
        QImage back;
        QVERIFY(back.loadFromData(stored));
        // Both sides shrink by the same factor 0.16: 3000 becomes 480 and 2000 becomes 320.
        QCOMPARE(back.size(), QSize(480, 320));
        // Bytes that are no picture give an empty array, the answer QvPictureBox::take relies on
        // to refuse a file.
        QVERIFY(PreparePicture(QByteArray("not a picture")).isEmpty());
    }

    // Relations show from both sides; a double click asks the host to open the other contact.
    void relationsBothWays_data() { qv::test::AddBackendRows(); }
    void relationsBothWays();

    // A box given less width than its buttons side by side (the member window gives the telephones a
    // quarter of its widening) holds them whole on more lines, and its list's columns whole within it.
    void narrowShares_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        // Expected number of button lines. The telephones come twice, so the same buttons are seen
        // wrapped at 237 and on one line at 700.
        QTest::addColumn<int>("lines");
        QTest::newRow("telephones in a quarter") << "ucQvPhoneBox1" << 237 << 2;
        QTest::newRow("telephones, wide") << "ucQvPhoneBox1" << 700 << 1;
        QTest::newRow("e-mails") << "ucQvPostBox1" << 303 << 2;
        QTest::newRow("addresses") << "ucQvAddressBox1" << 561 << 1;
        QTest::newRow("relations") << "ucQvLinksBox1" << 300 << 1;
    }
    void narrowShares();

private:
    qv::db::Connection& database(const QString& backend);
    void prepare(const QString& prep, ContactBoxes& boxes, ContactBox* box, qv::db::Connection& c);
    std::map<QString, std::unique_ptr<qv::test::TestDatabase>> m_dbs;
    QTemporaryDir m_dir;
    QString m_picture;
};

qv::db::Connection& TstContactBoxes::database(const QString& backend)
{
    auto& db = m_dbs[backend];
    if (!db) {
        // each backend's database is built once; the rows above use distinct contacts
        db = std::make_unique<qv::test::TestDatabase>(backend);
        // Neither failure stops here: a database that is not ok is caught by the caller's ok()
        // check, while a failed fixture leaves a warning and shows up in the rows that need its
        // data.
        if (db->ok()) {
            const QString failed = fixture::Apply(db->connection());
            if (!failed.isEmpty())
                qWarning("%s", qPrintable(failed));
        }
    }
    return db->connection();
}

// Brings a box to the state its row starts from, by the name in prep. A check that fails here ends
// this function but not the caller, which therefore asks currentTestFailed next.
void TstContactBoxes::prepare(const QString& prep, ContactBoxes& b, ContactBox* box, qv::db::Connection& c)
{
    bool found = false;
    auto load = [&](ContactBox* target, int id) { target->LoadContact(id, false, &c, found, QStringLiteral("sa"), QString()); };
    // "load:104" loses its first five characters and loads contact 104 into the box under test.
    if (prep.startsWith(QLatin1String("load:")))
        load(box, prep.mid(5).toInt());
    else if (prep == QLatin1String("new"))
        box->LoadContact(QVariant(), true, &c);
    else if (prep == QLatin1String("no-connection"))
        box->setConnection(nullptr);
    else if (prep == QLatin1String("person-new")) {
        b.person->LoadContact(QVariant(), true, &c);
        PersonFields f;
        // Given name and surname are joined into the nome_union that the row's query looks for,
        // "Nova Pessoa".
        f.nome = QStringLiteral("Nova");
        f.apelido = QStringLiteral("Pessoa");
        f.chave = QStringLiteral("Nova P");
        f.noContribuinte = QStringLiteral("123 123 123");
        b.person->setFields(f);
    } else if (prep == QLatin1String("picture-held")) {
        b.picture->LoadContact(QVariant(), true, &c);
        QVERIFY(b.picture->SetPictureFile(m_picture));
        // Confirms that the picture is held, so the row's ContactId call is what puts the photo in
        // the database.
        QVERIFY(b.picture->pending());
    } else if (prep == QLatin1String("address-catalogue") || prep == QLatin1String("address-typed")) {
        // The catalogue case types 1000-100 for contact 104 and expects the stored row to point at
        // catalogue entry 1 with no text of its own; the other types 1234-567 and a place name for
        // contact 102 and expects both kept as text.
        const bool catalogue = prep == QLatin1String("address-catalogue");
        load(b.address, catalogue ? 104 : 102);
        type(b.address, "FXMorada", QStringLiteral("Rua Nova, 5"));
        type(b.address, "FXCPostal", catalogue ? QStringLiteral("1000-100") : QStringLiteral("1234-567"));
        if (!catalogue)
            type(b.address, "FXLocalidade", QStringLiteral("Vila Nova"));
        // Typed text reaches the box's rows only through the button; without the click SaveChanges
        // would find no change.
        click(b.address, "btAdicionar");
    } else if (prep == QLatin1String("phone-add")) {
        load(b.phone, 104);
        // A named variable is needed because AddNumber writes the trimmed number back into its
        // argument.
        QString n = QStringLiteral("912345678");
        QVERIFY(b.phone->AddNumber(n));
    } else if (prep == QLatin1String("email-add")) {
        load(b.email, 104);
        type(b.email, "FXEmail", QStringLiteral("rui@teste.pt"));
        click(b.email, "btAdicionar");
    } else if (prep == QLatin1String("note-add")) {
        load(b.notes, 104);
        type(b.notes, "FXObs", QStringLiteral("Nota nova"));
        click(b.notes, "btAdicionar");
    } else if (prep.startsWith(QLatin1String("kind-"))) {
        // The two tables have to be named before LoadTypes; "kind-tables" stops right after that,
        // as its rows call LoadTypes or LoadContact themselves.
        b.kind->setTypesTable(QStringLiteral("tbOutros_Contactos_Tipos"));
        b.kind->setOwnerTable(QStringLiteral("tbOutros_Contactos"));
        if (prep == QLatin1String("kind-tables"))
            return;
        QVERIFY(b.kind->LoadTypes());
        // Contact 104 for "kind-104", 103 for "kind-join" and 101 for the other names that get
        // this far.
        load(b.kind, prep == QLatin1String("kind-104") ? 104 : prep == QLatin1String("kind-join") ? 103 : 101);
        if (prep == QLatin1String("kind-chosen") || prep == QLatin1String("kind-join"))
            QVERIFY(b.kind->ChooseGroup(2));
    } else if (prep == QLatin1String("links-unsaved")) {
        // Connection and type are both in place, so the unsaved contact is the one reason left for
        // the refusal the row expects.
        b.links->ResetForNew();
        b.links->setConnection(&c);
        b.links->ChooseType(5);
    } else if (prep == QLatin1String("links-known") || prep == QLatin1String("links-spouse")) {
        load(b.links, 101);
        QVERIFY(b.links->ChooseType(prep == QLatin1String("links-known") ? 5 : 1));
        g_pick = QStringLiteral("104");
    } else if (prep.startsWith(QLatin1String("access-"))) {
        b.access->setUserCode(QStringLiteral("&00011000&9999"));
        b.access->setGroupCode(QStringLiteral("$00011111"));
        // Entry 0 is &00011000, so RemoveSelected leaves &9999.
        if (prep == QLatin1String("access-selected"))
            b.access->selectEntry(0);
    } else {
        // A misspelt name fails the row here instead of running it on an unprepared box.
        QVERIFY2(prep.isEmpty(), qPrintable(prep));
    }
}

void TstContactBoxes::operations()
{
    QFETCH(QString, backend);
    QFETCH(int, index);
    const Op op = ::operations().at(index);
    // Declared before the host widget, so these scopes are still in force when the boxes are
    // destroyed.
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    qv::db::Connection& c = database(backend);
    QVERIFY2(m_dbs[backend]->ok(), qPrintable(m_dbs[backend]->error()));
    QWidget host;
    ContactBoxes boxes = ContactBoxes::Create(&host);
    boxes.SetConnection(&c);
    auto* box = host.findChild<ContactBox*>(QLatin1String(op.box));
    QVERIFY(box);
    prepare(QLatin1String(op.prep), boxes, box, c);
    if (QTest::currentTestFailed())
        return;
    // Messages and answers left from the preparation must not count for the call.
    sp.p.clear();
    for (const QVariant& a : op.answers)
        sp.p.answer(a);

    // every signal of the box's own classes
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    QStringList spyNames;
    const QMetaObject* mo = box->metaObject();
    // QWidget's methodCount includes the inherited methods, so counting from there covers what
    // ContactBox and its subclasses add. The spies are made after prepare, which keeps its signals
    // out of the result.
    for (int i = QWidget::staticMetaObject.methodCount(); i < mo->methodCount(); ++i)
        if (mo->method(i).methodType() == QMetaMethod::Signal) {
            spies.push_back(std::make_unique<QSignalSpy>(box, mo->method(i)));
            spyNames << QString::fromLatin1(mo->method(i).name());
        }

    QVariantList args = op.args;
    for (QVariant& a : args)
        if (a == Conn)
            a = QVariant::fromValue<QObject*>(&c);
    QVariant result;
    // args is passed on as a variable because the call writes changed arguments back into it, for
    // the after check below.
    const qv::ComponentError e = qv::CallByName(box, QLatin1String(op.member), args, &result);
    QVERIFY2(!e, qPrintable(e.description));

    if (op.result == QLatin1String(">0"))
        QVERIFY2(result.toLongLong() > 0, qPrintable(text(result)));
    else if (!op.result.isEmpty())
        QCOMPARE(text(result), op.result);
    for (int i = 0; i < op.after.size(); ++i)
        if (op.after.at(i) != QLatin1String("*"))
            QCOMPARE(text(args.value(i)), op.after.at(i));
    QStringList raised;
    // A name is listed once however often the signal came, and both lists are sorted below, so
    // neither number nor order is tested.
    for (size_t i = 0; i < spies.size(); ++i)
        if (!spies[i]->isEmpty())
            raised << spyNames.at(int(i));
    QStringList expected = op.signalNames;
    raised.sort();
    expected.sort();
    QCOMPARE(raised, expected);
    if (!op.probe.isEmpty()) {
        QVariantList none;
        QVariant value;
        // The text splits at the first '=': the part before names the property, the rest is its
        // expected value and may be empty. An error from the read counts as a failure.
        QVERIFY(!qv::CallByName(box, op.probe.section(QLatin1Char('='), 0, 0), none, &value));
        QCOMPARE(text(value), op.probe.section(QLatin1Char('='), 1));
    }
    if (!op.sql.isEmpty()) {
        bool ok = false;
        // Asked on the connection the box wrote through, so the row sees its writes even inside an
        // open transaction.
        const QVariant v = c.Scalar(op.sql, {}, &ok);
        QVERIFY2(ok, qPrintable(c.LastErrorText()));
        QCOMPARE(text(v), op.sqlValue);
    }
    QCOMPARE(sp.p.messages(), op.messages);
}

void TstContactBoxes::relationsBothWays()
{
    QFETCH(QString, backend);
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    // Uses a fresh database rather than the shared one, where the operations rows add a relation
    // between 101 and 104 and would upset the count of two.
    fixture::Database db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error));
    auto& c = db.connection();
    QWidget host;
    ContactBoxes b = ContactBoxes::Create(&host);
    b.SetConnection(&c);
    bool found = false;
    QVERIFY(b.links->LoadContact(101, false, &c, found, QStringLiteral("sa"), QStringLiteral("x")));
    QCOMPARE(b.links->relations().size(), 2); // its own (to 102) and 104's (to it)
    QCOMPARE(b.links->relations().at(0).otherName, QStringLiteral("Empresa Teste, Lda."));
    QCOMPARE(b.links->relations().at(1).otherId, 104);
    QVERIFY(!b.links->relations().at(1).owned);
    QSignalSpy open(b.links, &QvLinksBox::RequestOpen);
    QTreeView* view = b.links->view();
    // Row 1 is the relation that belongs to 104, so the request must carry 104 and not the contact
    // shown. Emitting the signal spares the test from placing a mouse.
    Q_EMIT view->doubleClicked(view->model()->index(1, 0));
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.at(0).at(0).toInt(), 104);
    // the search window was asked in pick mode with the credentials the box got
    g_searches.clear();
    g_pick = QStringLiteral("102");
    QVERIFY(b.links->ChooseType(3));
    QVERIFY(!b.links->AddRelation()); // 101 and 102 are already linked with type 3
    // The refusal comes after the search, so both calls are logged although AddRelation returned
    // False.
    QCOMPARE(g_searches, (QStringList{"Login:sa:x", "OpenSearch:CONTACTOS01:pick"}));
}

void TstContactBoxes::narrowShares()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, lines);
    QWidget host;
    const ContactBoxes b = ContactBoxes::Create(&host);
    // Builds a row from column and value pairs; the rows stay in memory, as no connection is set
    // and nothing is saved.
    const auto row = [](std::initializer_list<std::pair<const char*, QVariant>> values) {
        Row r;
        for (const auto& [column, value] : values)
            r.values.insert(QLatin1String(column), value);
        return r;
    };
    QVERIFY(b.phone->addRow(row({{"telefone", "253456789"}, {"telefone_tipo_id", PhoneKindPhone}})));
    QVERIFY(b.email->addRow(row({{"email", "ines.rodrigues@example.pt"}})));
    QVERIFY(b.address->addRow(row({{"morada", "Rua do Comércio, 77"}, {"cpostal", "4700-100"},
                                   {"localidade_descrit", "Braga"}, {"pais", "Portugal"}})));
    auto* box = host.findChild<ContactBox*>(name);
    QVERIFY(box);
    for (ContactBox* other : host.findChildren<ContactBox*>())
        other->setVisible(other == box);
    host.resize(width, 400);
    box->setGeometry(0, 0, width, 400);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTest::qWait(50); // the columns fit once the list has its width

    // A layout that needs more than the given width would cut its contents off, so this is checked
    // before the single buttons.
    QVERIFY2(box->layout()->minimumSize().width() <= width, qPrintable(QString::number(box->layout()->minimumSize().width())));
    QList<QRect> buttons;
    QSet<int> tops;
    for (QPushButton* button : box->findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(box))
            continue;
        // Mapped to the box because a button can sit in a nested row widget with coordinates of
        // its own.
        const QRect r(button->mapTo(box, QPoint(0, 0)), button->size());
        QVERIFY2(box->rect().contains(r), qPrintable(button->objectName()));
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->objectName()));
        for (const QRect& other : std::as_const(buttons))
            QVERIFY2(!other.intersects(r), qPrintable(button->objectName()));
        buttons << r;
        // Buttons on one line share a top, so the set's size is the number of lines: tops 0, 0 and
        // 30 count as 2.
        tops << r.top();
    }
    QCOMPARE(tops.size(), lines);
    auto* list = box->findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
    QHeaderView* header = qv::ColumnHeader(list);
    QVERIFY(header);
    int right = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        QVERIFY2(header->sectionSize(c) >= qv::ColumnNeed(list, c), qPrintable(QString::number(c)));
        right = std::max(right, header->sectionPosition(c) + header->sectionSize(c));
    }
    // The columns fill the list to its edge and no further: it does not scroll sideways.
    QCOMPARE(right, list->viewport()->width());
}

QTEST_MAIN(TstContactBoxes)
#include "tst_contactboxes.moc"
