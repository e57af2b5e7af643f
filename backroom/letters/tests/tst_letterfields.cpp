// The merge fields of personalised letters: the column test, each group's fields as a whole letter is
// merged (record sets of the test's own, on a schema-only database), and the relation and owner reads on
// both backends.
#include "capturereporter.h"
#include "currency.h"
#include "letterfields.h"
#include "schemadatabase.h"
#include "testsupport.h"
#include <QtTest>

using namespace letters;
using qv::db::Recordset;
using qv::db::RecordsetPtr;

namespace {

/** One row over the given columns. */
RecordsetPtr row(const QStringList& columns, const QVector<QVariant>& values)
{
    // The merge reads the current row, so the cursor is placed on it before the record set is
    // handed out.
    auto rs = Recordset::FromRows(columns, {values});
    rs->MoveFirst();
    return rs;
}

// The columns a contact row must have for any letter. The order is that of the values in
// contactRow, position by position, so a column added here needs its value there.
const QStringList kRequired = {"contacto_id", "no_contribuinte", "nome_union", "chave", "genero_descrit", "morada", "cod_postal",
                               "localidade", "telefone", "email", "created_by", "modified_by", "created_date", "modified_date"};

/** A contact row: the required columns with plain values, plus extra columns. */
RecordsetPtr contactRow(const QStringList& extraColumns = {}, const QVector<QVariant>& extraValues = {}, qint64 id = 7)
{
    // The values are chosen for what they exercise: accents, an apostrophe, braces and a backslash
    // for the escaping, one date with a time and one at midnight. There are fourteen, matching
    // kRequired.
    QVector<QVariant> values = {id, "501234567", u"João D'Almeida"_qs, "JDA", "Singular", u"Rua D. João V, 3º {Bloco\\B}"_qs,
                                "1250-096", "Lisboa", "213000000", "joao@exemplo.pt", "sa", "ana",
                                QDateTime(QDate(2024, 3, 5), QTime(9, 7, 30)), QDateTime(QDate(2024, 3, 6), QTime(0, 0))};
    // Extra columns and values are appended side by side, so callers must pass lists of equal
    // length in the same order.
    return row(kRequired + extraColumns, values + extraValues);
}

/** The letter text merged for one row: the merged text, or "failed: " and the error (the text must then be
 *  left as it was). */
QString merge(qv::db::Connection& c, const QString& text, const Recordset& row, const OwnerRow& owner = {},
              bool memberView = false)
{
    // Works on a copy, so that after a failure the body can be compared with the text passed in.
    QString body = text, error;
    if (MergeLetter(body, c, row, owner, memberView, &error))
        return body;
    // A changed letter gets a different prefix, so tests that look for "failed: " also fail when
    // an unsuccessful merge has altered the text.
    return body == text ? QStringLiteral("failed: ") + error : QStringLiteral("failed, letter changed: ") + body;
}

} // namespace

// Most slots share one schema-only database and supply the contact rows themselves.
// ownerAndRelation opens its own, because it writes rows and runs once per backend.
class TstLetterFields : public QObject {
    Q_OBJECT
    std::unique_ptr<qv::test::TestDatabase> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        CaptureReporter::install();
        m_db = std::make_unique<qv::test::TestDatabase>(QStringLiteral("sqlite"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    }
    void cleanupTestCase() { m_db.reset(); }

    // Column names match in any case but are not trimmed: "NOME_UNION" is found, while "
    // nome_union" with a leading blank is not.
    void checkField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("same") << "nome_union" << true;
        QTest::newRow("capitals") << "NOME_UNION" << true;
        QTest::newRow("mixed") << "Nome_Union" << true;
        QTest::newRow("leading blank") << " nome_union" << false;
        QTest::newRow("trailing blank") << "nome_union " << false;
        QTest::newRow("other") << "morada" << false;
    }
    void checkField()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        QCOMPARE(CheckField(row({"contacto_id", "nome_union"}, {1, "Ana"}).get(), name), found);
    }
    // Separates three ways of finding nothing. A record set without columns gives false silently,
    // a closed one gives false and is reported, and a null pointer gives false.
    void checkFieldClosedOrEmpty()
    {
        // Reports accumulate across tests, so the list is emptied before its size is checked.
        CaptureReporter::reports().clear();
        QVERIFY(!CheckField(row({}, {}).get(), QStringLiteral("x")));
        QVERIFY(CaptureReporter::reports().isEmpty());
        auto rs = row({"nome_union"}, {"Ana"});
        rs->Close();
        QVERIFY(!CheckField(rs.get(), QStringLiteral("nome_union")));
        QCOMPARE(CaptureReporter::reports().size(), 1);
        // Positions 2 and 3 of a report hold the module and the procedure. The module is named as
        // frmMaillings.
        QCOMPARE(CaptureReporter::reports().first().value(2), QStringLiteral("frmMaillings"));
        QCOMPARE(CaptureReporter::reports().first().value(3), QStringLiteral("CheckField"));
        QVERIFY(!CheckField(nullptr, QStringLiteral("x")));
    }

    // Each row adds optional columns to the contact and gives a text with its expected merge. An
    // empty columns list means the required ones alone.
    void contactFields_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QVariant null;
        // Token names match in any case, and a character outside ASCII becomes an RTF hex escape:
        // ã is byte e3, so João prints as Jo\'e3o. The apostrophe needs no escape.
        QTest::newRow("escaped name, any case") << QStringList{} << QVariantList{} << "[<<NOME_UNION>>|<<Nome_Union>>]"
                                                << "[Jo\\'e3o D'Almeida|Jo\\'e3o D'Almeida]";
        // Braces and backslashes are RTF syntax, so each gets a backslash in front. Unescaped, the
        // { in this address would open a group in the document.
        QTest::newRow("address with braces") << QStringList{} << QVariantList{} << "<<morada>>"
                                             << "Rua D. Jo\\'e3o V, 3\\'ba \\{Bloco\\\\B\\}";
        QTest::newRow("html form untouched") << QStringList{} << QVariantList{} << "&lt;&lt;nome_union&gt;&gt;"
                                             << "&lt;&lt;nome_union&gt;&gt;";
        // The time is printed only when it is not midnight: 5 March keeps its 09:07:30, and 6
        // March at 00:00 prints as the date alone.
        QTest::newRow("date with time, midnight alone") << QStringList{} << QVariantList{} << "<<created_date>>/<<modified_date>>"
                                                        << "05-03-2024 09:07:30/06-03-2024";
        // A Null value and an absent column both print two blanks, whereas the empty string in the
        // last row prints one. The brackets in the text make the difference visible.
        QTest::newRow("Null optional") << QStringList{"no_bi"} << QVariantList{null} << "[<<no_bi>>]" << "[  ]";
        QTest::newRow("missing optional") << QStringList{} << QVariantList{} << "[<<pais>>]" << "[  ]";
        QTest::newRow("birth date year first") << QStringList{"dnascimento"} << QVariantList{QDate(1980, 3, 9)} << "<<dnascimento>>"
                                               << "1980-03-09";
        // The client number is taken from cod_agente, so 12 is printed and the 99 in no_cliente is
        // ignored. Without cod_agente the field is blank even though no_cliente has a value.
        QTest::newRow("client number from cod_agente") << QStringList{"cod_agente", "no_cliente"} << QVariantList{12, 99}
                                                       << "<<no_cliente>>" << "12";
        QTest::newRow("no cod_agente") << QStringList{"no_cliente"} << QVariantList{99} << "[<<no_cliente>>]" << "[  ]";
        QTest::newRow("day without leading zero") << QStringList{"dnascimento_dia"} << QVariantList{9} << "<<dnascimento_dia>>" << "9";
        // Values are inserted in one pass and not scanned again. Replacing field after field would
        // turn this title into the contact's name.
        QTest::newRow("a value holding a later field prints as it is")
            << QStringList{"titulo"} << QVariantList{"<<nome>>"} << "<<titulo>>" << "<<nome>>";
        QTest::newRow("a value holding another field's token and braces")
            << QStringList{"titulo"} << QVariantList{"<<morada>> }{"} << "<<titulo>>|<<morada>>"
            << "<<morada>> \\}\\{|Rua D. Jo\\'e3o V, 3\\'ba \\{Bloco\\\\B\\}";
        QTest::newRow("empty text leaves one blank") << QStringList{"apelido"} << QVariantList{""} << "[<<apelido>>]" << "[ ]";
    }
    // Merges with no owner and outside a member view, so the expected text depends on the
    // contact's columns alone.
    void contactFields()
    {
        QFETCH(QStringList, columns);
        QFETCH(QVariantList, values);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        auto rs = contactRow(columns, QVector<QVariant>(values.begin(), values.end()));
        QCOMPARE(merge(m_db->connection(), text, *rs), expected);
    }
    // A missing required column fails the merge even though this letter uses only nome_union. The
    // error has to name the column, so the message leads to the cause.
    void contactRequiredColumn()
    {
        QStringList columns = kRequired;
        columns.removeAll(QStringLiteral("morada"));
        QVector<QVariant> values(columns.size(), QStringLiteral("x"));
        const QString merged = merge(m_db->connection(), QStringLiteral("<<nome_union>>"), *row(columns, values));
        QVERIFY2(merged.startsWith(QLatin1String("failed: ")) && merged.contains(QLatin1String("morada")), qPrintable(merged));
    }

    // Fields about the person, run through the same merge as the contact fields. Several rows
    // check the fallback for an absent or Null column as well as the normal value.
    void personFields_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QVariant null;
        // The field supplies only the ending after "Car": o/a when the sex is absent or Null, o
        // for 1, and a for the other values tried, 0 included.
        QTest::newRow("no sexo_id") << QStringList{} << QVariantList{} << "Car<<mailing_sexo>>" << "Caro/a";
        QTest::newRow("Null sexo_id") << QStringList{"sexo_id"} << QVariantList{null} << "Car<<mailing_sexo>>" << "Caro/a";
        QTest::newRow("1") << QStringList{"sexo_id"} << QVariantList{1} << "Car<<mailing_sexo>>" << "Caro";
        QTest::newRow("2") << QStringList{"sexo_id"} << QVariantList{2} << "Car<<mailing_sexo>>" << "Cara";
        QTest::newRow("0") << QStringList{"sexo_id"} << QVariantList{0} << "Car<<mailing_sexo>>" << "Cara";
        QTest::newRow("licence Null and missing") << QStringList{"carta_conducao"} << QVariantList{null}
                                                  << "[<<carta_conducao>>][<<cae>>]" << "[  ][  ]";
        // 1 January 1900 is printed like any other date and not turned into a blank.
        QTest::newRow("empty date as stored") << QStringList{"data_carta_conducao"} << QVariantList{QDate(1900, 1, 1)}
                                              << "<<data_carta_conducao>>" << "01-01-1900";
        QTest::newRow("age any case, twice") << QStringList{"idade"} << QVariantList{44} << "<<IDADE>>/<<idade>>" << "44/44";
        QTest::newRow("html age untouched") << QStringList{"idade"} << QVariantList{44} << "&lt;&lt;idade&gt;&gt;"
                                            << "&lt;&lt;idade&gt;&gt;";
        // Amounts of the contact use a decimal comma, no thousands separator and no padding, so
        // 1500000.5 gives 1500000,5. The owner's capital is formatted differently, as
        // 1.500.000,00.
        QTest::newRow("numbers plain, no grouping") << QStringList{"capital", "volume_negocios"}
                                                    << QVariantList{1500000.5, QVariant::fromValue(qv::Currency::fromUnits(2000))}
                                                    << "<<capital>>|<<volume_negocios>>" << "1500000,5|2000";
    }
    void personFields()
    {
        QFETCH(QStringList, columns);
        QFETCH(QVariantList, values);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        auto rs = contactRow(columns, QVector<QVariant>(values.begin(), values.end()));
        QCOMPARE(merge(m_db->connection(), text, *rs), expected);
    }

    // The view's name decides whether member fields are filled, and the comparison is exact: the
    // lower-case name counts as no member view and gives blanks, although the row has the values.
    void memberFields_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("expected");
        QTest::newRow("active members") << "vwAssociados_Completos_Activos" << "[123|07-03-2011|  |01-01-1900|EMP]";
        QTest::newRow("members") << "vwAssociados_Completos" << "[123|07-03-2011|  |01-01-1900|EMP]";
        QTest::newRow("clients") << "vwClientes_Completos" << "[  |  |  |  |  ]";
        QTest::newRow("lower case") << "vwassociados_completos" << "[  |  |  |  |  ]";
        QTest::newRow("none") << "" << "[  |  |  |  |  ]";
    }
    void memberFields()
    {
        QFETCH(QString, view);
        QFETCH(QString, expected);
        const QStringList member = {"no_socio", "no_empresa", "no_diverso1", "no_diverso2", "data_socio", "data_rescisao",
                                     "data_empresa", "data_categoria", "data_situacao_laboral", "nib", "diverso1", "diverso2",
                                     "empresa", "base", "equipamento", "categoria", "situacao_laboral", "modo_pagamento"};
        // Every member column gets a value first, because a member view needs them all. The
        // positions set afterwards follow the list above: 4 is data_socio, 5 data_rescisao, 6
        // data_empresa and 12 empresa.
        QVector<QVariant> values(member.size(), QStringLiteral("x"));
        values[0] = 123;
        values[4] = QDate(2011, 3, 7);
        values[5] = QVariant();
        values[6] = QDate(1900, 1, 1);
        values[12] = QStringLiteral("EMP");
        qv::db::Connection& c = m_db->connection();
        // Token names differ from column names: socio_data_demissao prints data_rescisao, which is
        // Null here and so gives two blanks.
        const QString text = QStringLiteral("[<<SOCIO_NO>>|<<socio_data>>|<<socio_data_demissao>>|<<socio_data_empresa>>|<<socio_empresa>>]");
        QCOMPARE(merge(c, text, *contactRow(member, values), {}, IsMemberView(view)), expected);
        // A member view whose rows lack a member column fails.
        const QString merged = merge(c, text, *contactRow({"no_socio"}, {1}), {}, IsMemberView(view));
        // The same short row passes outside a member view, where the member columns are not
        // required, so failure is expected exactly when IsMemberView is true.
        QCOMPARE(merged.startsWith(QLatin1String("failed: ")), IsMemberView(view));
    }

    // The capital is printed with grouped thousands and two decimals, from a double or a Currency
    // alike. A Null owner value gives one blank, not the two that a Null contact column gives.
    void ownerFields_data()
    {
        QTest::addColumn<QVariant>("capital");
        QTest::addColumn<QVariant>("fax");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a million and a half") << QVariant(1500000.0) << QVariant("210") << "1.500.000,00|210";
        QTest::newRow("minus twenty") << QVariant::fromValue(qv::Currency::fromUnits(-20)) << QVariant("210") << "-20,00|210";
        QTest::newRow("Null capital and fax") << QVariant() << QVariant() << " | ";
    }
    void ownerFields()
    {
        QFETCH(QVariant, capital);
        QFETCH(QVariant, fax);
        QFETCH(QString, expected);
        OwnerRow o;
        o.state = OwnerRow::Ready;
        // Values are read by position: 1 is the name, 8 the fax and 10 the capital. The order must
        // stay that of the owner read.
        o.values = {"501", u"Associação São João"_qs, "Rua", "1000", "Lisboa", "Portugal", "21", "a@b.pt", fax, "Lda.", capital};
        qv::db::Connection& c = m_db->connection();
        auto rs = contactRow();
        QCOMPARE(merge(c, QStringLiteral("<<owner_capital>>|<<OWNER_FAX>>"), *rs, o), expected);
        QCOMPARE(merge(c, QStringLiteral("<<owner_nome>>&lt;&lt;owner_nome&gt;&gt;"), *rs, o),
                 QStringLiteral("Associa\\'e7\\'e3o S\\'e3o Jo\\'e3o&lt;&lt;owner_nome&gt;&gt;"));
        // Without an owner row the merge still succeeds and leaves the owner's tokens in the text
        // as they were.
        o.state = OwnerRow::NoRow;
        QCOMPARE(merge(c, QStringLiteral("<<owner_nome>>"), *rs, o), QStringLiteral("<<owner_nome>>"));
    }

    void ownerAndRelation_data() { qv::test::AddBackendRows(); }
    void ownerAndRelation();
};

// Checks the two reads that need real tables, the owner and the default relation, on each backend.
// Rows are added step by step and each check relies on those before it, so the order of the
// statements matters.
void TstLetterFields::ownerAndRelation()
{
    QFETCH(QString, backend);
    qv::test::SchemaDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    // A statement counts as successful when its row count is not negative, so a delete that finds
    // nothing passes. The database's own error text is logged, since the check around it shows
    // only false.
    auto exec = [&](const QString& sql, const QVariantList& p = {}) {
        const bool ok = c.Execute(sql, p) >= 0;
        if (!ok)
            qWarning() << c.LastErrorText();
        return ok;
    };

    // Owner: the organisation's row, refused without a tax number or a name.
    QVERIFY(exec(QStringLiteral("DELETE FROM tbEmpresas")));
    QCOMPARE(ReadOwner(c).state, OwnerRow::NoRow);
    // Ids start 1000 above the highest one in use, clear of any contact the schema brings. With an
    // empty table they are 1000 to 1003.
    const qint64 base = c.Scalar(QStringLiteral("SELECT COALESCE(MAX(contacto_id), 0) + 1000 FROM tbContactos")).toLongLong();
    const qint64 owner = base, person = base + 1, firm = base + 2, related = base + 3;
    const QString contact = QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, no_contribuinte) VALUES (?, ?, ?, ?)");
    QVERIFY(exec(contact, {owner, u"Associação São João"_qs, 2, "501000001"}));
    QVERIFY(exec(QStringLiteral("INSERT INTO tbEmpresas (contacto_id, descrit, predef) VALUES (?, 'x', 1)"), {owner}));
    QCOMPARE(ReadOwner(c).state, OwnerRow::Ready);
    QCOMPARE(ReadOwner(c).values.value(1).toString(), u"Associação São João"_qs);
    // A Null tax number refuses the owner, but an empty one does not: the next update stores ''
    // together with a Null name, and the state becomes NoName.
    QVERIFY(exec(QStringLiteral("UPDATE tbContactos SET no_contribuinte = NULL WHERE contacto_id = ?"), {owner}));
    QCOMPARE(ReadOwner(c).state, OwnerRow::NoTaxNumber);
    QVERIFY(exec(QStringLiteral("UPDATE tbContactos SET no_contribuinte = '', nome_union = NULL WHERE contacto_id = ?"), {owner}));
    QCOMPARE(ReadOwner(c).state, OwnerRow::NoName);
    QVERIFY(OwnerRefusalMessage(OwnerRow::NoName).startsWith(QStringLiteral("Não é possivel imprimir este documento porque não está definido a 'Designação Social'")));

    // Relations: the first default relation, its type, the related contact's name, title and form of address.
    QVERIFY(exec(contact, {person, "Rui Costa", 1, QVariant()}));
    QVERIFY(exec(contact, {firm, "Papelaria Central", 2, QVariant()}));
    QVERIFY(exec(contact, {related, "Ana Dias", 1, QVariant()}));
    // Only this contact gets a person row, so only it can supply a title. The apostrophe in the
    // title tests that looking it up in tbTitulos copes with a quote inside the value.
    QVERIFY(exec(QStringLiteral("INSERT INTO tbContactos_Singulares (contacto_id, nome, titulo) VALUES (?, 'Ana', ?)"),
                 {related, QStringLiteral("Dr.ª d'Ouro")}));
    QVERIFY(exec(QStringLiteral("INSERT INTO tbTitulos (descrit, mailling) VALUES (?, ?)"),
                 {QStringLiteral("Dr.ª d'Ouro"), QStringLiteral("Exma. Senhora Doutora")}));
    QVERIFY(exec(QStringLiteral("INSERT INTO tbContactos_Links_Tipos (descrit) VALUES ('Cônjuge')")));
    // The database assigns the type's id, so the highest one is read back after the insert.
    const QVariant type = c.Scalar(QStringLiteral("SELECT MAX(tipo_id) FROM tbContactos_Links_Tipos"));
    const QString link = QStringLiteral("INSERT INTO tbContactos_Links (contacto_id, Contacto_Link_ID, tipo_id, predef, tipo_descrit) "
                                        "VALUES (?, ?, ?, ?, ?)");
    // A link that is not the default. It must be ignored, so the first letter below has no
    // relation although the contact has a link.
    QVERIFY(exec(link, {person, firm, type, 0, "não é predefinida"}));
    // relacao_obs is written in its HTML-escaped form and is replaced in that form, unlike the
    // contact, person and owner fields, whose escaped forms stay as they are.
    const QString text = QStringLiteral("[<<relacao_tipo>>|&lt;&lt;relacao_obs&gt;&gt;|<<relacao_nome>>|<<relacao_titulo>>|"
                                        "<<relacao_titulo_mailing>>]");
    // The id is what ties the test's own contact row to the links in the database. The rest of the
    // row is the same for all contacts.
    auto relation = [&](qint64 id) { return merge(c, text, *contactRow({}, {}, id)); };
    QCOMPARE(relation(person), QStringLiteral("[ | | | | ]")); // no default relation
    QVERIFY(exec(link, {person, related, type, 1, "casados"}));
    QCOMPARE(relation(person), QStringLiteral("[C\\'f4njuge|casados|Ana Dias|Dr.\\'aa d'Ouro|Exma. Senhora Doutora]"));
    // Type 9999 has no row and the link's description is Null, so both print two blanks. The
    // related contact has a name but no person row, and its title and form of address print one
    // blank each.
    QVERIFY(exec(link, {firm, person, 9999, 1, QVariant()}));
    QCOMPARE(relation(firm), QStringLiteral("[  |  |Rui Costa| | ]")); // a type without a row; a person without a person row
    // A predef of -1 counts as default just like 1, so the test is for non-zero. The related firm
    // has no title, which leaves the last two fields at one blank.
    QVERIFY(exec(link, {related, firm, type, -1, "sócia"}));
    QCOMPARE(relation(related), QStringLiteral("[C\\'f4njuge|s\\'f3cia|Papelaria Central| | ]"));
}

QTEST_MAIN(TstLetterFields)
#include "tst_letterfields.moc"
