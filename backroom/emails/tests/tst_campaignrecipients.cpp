// The recipient list from each source and one recipient's merge values, on both backends, over a
// small contact fixture standing for a contact view.
#include "campaignrecipients.h"
#include "campaignrules.h"
#include "schemadatabase.h"
#include "testsupport.h"

#include <QtTest>

using namespace emails;

namespace {

const QString kView = QStringLiteral("tstVistaCampanha");

/** A stand-in for a contact view with the columns the fill and the merge read. */
bool makeFixture(qv::db::Connection& c)
{
    const QString text = c.dialect().TextType();
    const bool ok = c.Execute(QStringLiteral("CREATE TABLE tstVistaCampanha (contacto_id INTEGER, nome_union %1, email %1, "
                                             "newsletter INTEGER, no_contribuinte %1, chave %1, genero_descrit %1, tipo_descrit %1, "
                                             "descrit %1, morada %1, cod_postal %1, localidade %1, telefone %1, created_by %1, "
                                             "modified_by %1, created_date %1, modified_date %1, titulo %1)")
                                  .arg(text))
        >= 0;
    return ok
        && c.Execute(QStringLiteral("INSERT INTO tstVistaCampanha (contacto_id, nome_union, email, newsletter, telefone, tipo_descrit, titulo) VALUES "
                                    "(900001, 'Zé Silva', 'ze@exemplo.pt', 1, NULL, 'Cliente', 'Sr.'), "
                                    "(900002, 'Ana Sá', 'ana@exemplo.pt', 0, '', NULL, NULL), "
                                    "(900003, 'Bruno', NULL, 1, '1', NULL, NULL), "
                                    "(900004, 'Carla & Filhos', '', NULL, '2', NULL, NULL), "
                                    "(900001, 'Zé Silva (2)', 'ze2@exemplo.pt', 1, NULL, NULL, NULL)"))
            == 5
        && c.Execute(QStringLiteral("INSERT INTO tbContactos_Eventos (contacto_id, evento_id, activado) VALUES "
                                    "(900001, 77, 1), (900002, 77, 0), (900004, 77, 1), (900003, 77, 1)"))
            == 4;
}

QStringList keys(const RecipientModel& m)
{
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out << m.row(i).key + u'|' + m.row(i).email + u'|' + QString::number(m.row(i).icon) + u'|' + m.row(i).status;
    return out;
}

QString value(const MergeValues& v, const QString& token)
{
    for (const MergeToken& t : v.tokens)
        if (t.name == token)
            return t.value;
    return QStringLiteral("<absent>");
}

} // namespace

class TstCampaignRecipients : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eventTypes_data() { qv::test::AddBackendRows(); }
    void eventTypes();
    void sources_data() { qv::test::AddBackendRows(); }
    void sources();
    void mergeValues_data() { qv::test::AddBackendRows(); }
    void mergeValues();
    void contactViews_data() { qv::test::AddBackendRows(); }
    void contactViews();
};

void TstCampaignRecipients::sources()
{
    QFETCH(QString, backend);
    qv::test::SchemaDatabase db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    auto& c = db.connection();
    QVERIFY2(makeFixture(c), qPrintable(c.LastErrorText()));
    RecipientModel model;
    QString message, error;

    // All contacts of the view: no row for a Null e-mail, one row per contact, refusing rows marked.
    RecipientSource all;
    all.kind = RecipientSource::All;
    all.view = kView;
    QVERIFY(FillRecipients(c, all, model, &message, &error));
    QCOMPARE(keys(model), (QStringList{QStringLiteral("#900002|ana@exemplo.pt|2|(Bloqueado)"),
                                       QStringLiteral("#900004||2|(Bloqueado)"),
                                       QStringLiteral("#900001|ze@exemplo.pt|1|...")}));

    // One category, active rows only; no category chosen gives an empty list.
    RecipientSource cat;
    cat.kind = RecipientSource::Category;
    cat.view = kView;
    cat.categoryId = 77;
    QVERIFY(FillRecipients(c, cat, model, &message, &error));
    QCOMPARE(model.rowCount(), 2);
    cat.categoryId = QVariant();
    QVERIFY(FillRecipients(c, cat, model, &message, &error));
    QCOMPARE(model.rowCount(), 0);

    // One contact.
    RecipientSource one;
    one.contactId = 900002;
    one.view = kView;
    QVERIFY(FillRecipients(c, one, model, &message, &error));
    QCOMPARE(keys(model), QStringList{QStringLiteral("#900002|ana@exemplo.pt|2|(Bloqueado)")});

    // The user's SQL: refused writes and missing columns keep the list; no contacto_id gives counter keys.
    RecipientSource sql;
    sql.kind = RecipientSource::Sql;
    sql.sql = QStringLiteral("DELETE FROM tbContactos");
    QVERIFY(!FillRecipients(c, sql, model, &message, &error));
    QCOMPARE(message, QStringLiteral("Erro a executar o comando SQL. Verifique sintaxe.\n\r\n\rDELETE FROM tbContactos"));
    QCOMPARE(model.rowCount(), 1);
    sql.sql = QStringLiteral("SELECT newsletter FROM tstVistaCampanha");
    QVERIFY(!FillRecipients(c, sql, model, &message, &error));
    QCOMPARE(message, QStringLiteral("O comando de SQL não tem nenhuma coluna com o seguinte nome: nome_union"));
    sql.sql = QStringLiteral("SELECT nome_union, email, newsletter FROM tstVistaCampanha ORDER BY contacto_id, nome_union");
    QVERIFY(FillRecipients(c, sql, model, &message, &error));
    QCOMPARE(keys(model), (QStringList{QStringLiteral("#1|ze@exemplo.pt|1|..."), QStringLiteral("#2|ze2@exemplo.pt|1|..."),
                                       QStringLiteral("#3|ana@exemplo.pt|2|(Bloqueado)"), QStringLiteral("#5||2|(Bloqueado)")}));

    // The search's statement handed back: a refused one is said and the list stays, never an empty list. Its
    // second statement hides from a scan that reads quotes as the other backend does (a dollar quote on
    // PostgreSQL, an E'' text on SQLite).
    RecipientSource search;
    search.kind = RecipientSource::Search;
    const QString quote = backend == QLatin1String("sqlite") ? QStringLiteral("E'\\'") : QStringLiteral("$$'$$");
    search.searchSql = QStringLiteral("SELECT * FROM tstVistaCampanha WHERE 'x' <> %1; COMMIT; UPDATE tbContactos SET nome_union = "
                                      "'HACKED'; SELECT * FROM tstVistaCampanha WHERE 'y' <> %1")
                           .arg(quote);
    message.clear();
    QVERIFY(!FillRecipients(c, search, model, &message, &error));
    QCOMPARE(message, QStringLiteral("O comando SQL só pode ser uma única instrução SELECT."));
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE nome_union = 'HACKED'")).toInt(), 0);
}

void TstCampaignRecipients::mergeValues()
{
    QFETCH(QString, backend);
    qv::test::SchemaDatabase db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    auto& c = db.connection();
    QVERIFY2(makeFixture(c), qPrintable(c.LastErrorText()));
    QString error;
    // Fillers: Null two spaces, empty text one space (by the replacement), an absent conditional
    // column two spaces, member tokens two spaces outside the member view, no relation one space.
    MergeValues ze = ReadMergeValues(c, kView, 900002, &error);
    QVERIFY2(!ze.failed, qPrintable(error));
    QCOMPARE(value(ze, QStringLiteral("nome_union")), QStringLiteral("Ana Sá"));
    QCOMPARE(value(ze, QStringLiteral("telefone")), QString());
    QCOMPARE(value(ze, QStringLiteral("morada")), QStringLiteral("  "));
    QCOMPARE(value(ze, QStringLiteral("titulo")), QStringLiteral("  "));
    QCOMPARE(value(ze, QStringLiteral("apelido")), QStringLiteral("  "));
    QCOMPARE(value(ze, QStringLiteral("socio_data")), QStringLiteral("  "));
    QCOMPARE(value(ze, QStringLiteral("relacao_nome")), QStringLiteral(" "));
    QCOMPARE(value(ze, QStringLiteral("no_cliente")), QStringLiteral("<absent>"));
    QCOMPARE(value(ReadMergeValues(c, kView, 900004), QStringLiteral("tipo")), QStringLiteral("  "));
    const MergeValues first = ReadMergeValues(c, kView, 900001);
    QCOMPARE(value(first, QStringLiteral("tipo")), QStringLiteral("Cliente"));
    QCOMPARE(value(first, QStringLiteral("titulo")), QStringLiteral("Sr."));
    QCOMPARE(MergeText("Caro <<NOME_UNION>>, [<<telefone>>] [&lt;&lt;titulo&gt;&gt;]", ze, "utf-8", false),
             QByteArray("Caro Ana S\xc3\xa1, [ ] [  ]"));

    // A recipient no longer in the view: one space for contact, conditional and the last four tokens.
    const MergeValues gone = ReadMergeValues(c, kView, 123456789);
    QCOMPARE(value(gone, QStringLiteral("nome_union")), QStringLiteral(" "));
    QCOMPARE(value(gone, QStringLiteral("titulo")), QStringLiteral(" "));
    QCOMPARE(value(gone, QStringLiteral("no_cliente")), QStringLiteral(" "));
    QCOMPARE(value(gone, QStringLiteral("socio_no")), QStringLiteral("<absent>"));

    // A view without the contact columns: the merge fails (every merged line goes out empty).
    QVERIFY(c.Execute(QStringLiteral("CREATE TABLE tstPobre (contacto_id INTEGER, nome_union %1)").arg(c.dialect().TextType())) >= 0);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tstPobre VALUES (1, 'x')")) == 1);
    QVERIFY(ReadMergeValues(c, QStringLiteral("tstPobre"), 1).failed);
    // A view name is only ever an identifier.
    QVERIFY(ReadMergeValues(c, QStringLiteral("tbContactos; DROP TABLE tbSMTP"), 1).failed);
    QVERIFY(HasSmtpTable(c));
}

void TstCampaignRecipients::contactViews()
{
    // The contact views the wizard lists from: newsletter, the default e-mail, the contact tokens, and
    // the default relation with its related contact's name.
    QFETCH(QString, backend);
    qv::test::SchemaDatabase db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    auto& c = db.connection();
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, newsletter) VALUES "
                                     "(900101, 'Conceição Teste', 1, 0), (900102, 'Relacionada & Cª', 2, 1)")) == 2);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES "
                                     "(900101, 'outro@exemplo.pt', 0), (900101, 'conceicao@exemplo.pt', 1)")) == 2);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbContactos_Links (contacto_id, Contacto_Link_ID, tipo_id, predef, tipo_descrit) "
                                     "VALUES (900101, 900102, NULL, 1, 'Sócia')")) == 1);
    RecipientModel model;
    QString message, error;
    RecipientSource all;
    all.kind = RecipientSource::All;
    QVERIFY2(FillRecipients(c, all, model, &message, &error), qPrintable(error));
    QVERIFY(all.view.isEmpty());
    int found = -1;
    for (int i = 0; i < model.rowCount(); ++i)
        if (model.row(i).key == QLatin1String("#900101"))
            found = i;
    QVERIFY(found >= 0);
    QCOMPARE(model.row(found).email, QStringLiteral("conceicao@exemplo.pt"));
    QCOMPARE(model.row(found).status, Status::Refuses());
    for (int i = 0; i < model.rowCount(); ++i)
        QVERIFY(model.row(i).key != QLatin1String("#900102")); // no e-mail, no row

    const MergeValues v = ReadMergeValues(c, QString(), 900101, &error);
    QVERIFY2(!v.failed, qPrintable(error));
    QCOMPARE(value(v, QStringLiteral("nome_union")), QStringLiteral("Conceição Teste"));
    QCOMPARE(value(v, QStringLiteral("genero_descrit")), QStringLiteral("Singular"));
    QCOMPARE(value(v, QStringLiteral("relacao_obs")), QStringLiteral("Sócia"));
    QCOMPARE(value(v, QStringLiteral("relacao_nome")), QStringLiteral("Relacionada & Cª"));
    for (const QString& view : {QStringLiteral("vwClientes_Completos"), QStringLiteral("vwFornecedores_Completos")})
        QVERIFY2(!ReadMergeValues(c, view, 900101, &error).failed, qPrintable(view + u' ' + error));
}

// The template page's picker: every event type, by name.
void TstCampaignRecipients::eventTypes()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend); // every event type the demonstration ships
    QV_REQUIRE_DATABASE(db);
    auto rs = db.connection().OpenRecordset(EventTypesSql());
    QVERIFY2(rs, qPrintable(db.connection().LastErrorText()));
    QCOMPARE(qint64(rs->RecordCount()), db.connection().Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Eventos_Tipos")).toLongLong());
}

QTEST_GUILESS_MAIN(TstCampaignRecipients)
#include "tst_campaignrecipients.moc"
