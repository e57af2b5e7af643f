// The console's engine on the demonstration database, on both backends: the list dispatch, the generic
// list and the generic lookup editor (new, change, delete, default, counters) with the faults mended
// (missing counter, numbers, transactions), the import call-back and the tool launchers.
#include "backroomforms.h"
#include "capturereporter.h"
#include "console.h"
#include "consolemenus.h"
#include "dataenv.h"
#include "dispatchtable.h"
#include "faultlog.h"
#include "lookupeditor.h"
#include "procedures.h"
#include "backroomclasses.h"
#include "outside.h"
#include "testsupport.h"
#include <QLineEdit>
#include <QSet>
#include <QThread>
#include <QtTest>

using namespace qv::console;

namespace {

/** The console form as the engine's outside callers see it: MakeImport by name. */
class FakeForm : public QObject {
    Q_OBJECT
public:
    Console* console = nullptr;
    Q_INVOKABLE void MakeImport(QVariant& Rs, qint32& Flags, QString& File_Defs)
    {
        console->MakeImport(Rs, Flags, File_Defs);
    }
};

/** The contact record as the company record calls it: what it was handed, and its caller. */
class ContactRecordDouble : public QObject {
    Q_OBJECT
public:
    static QStringList& calls()
    {
        static QStringList c;
        return c;
    }
    static QPointer<QObject>& caller()
    {
        static QPointer<QObject> c;
        return c;
    }
    Q_INVOKABLE bool Login(const QVariant& user, const QVariant& password)
    {
        calls() << QStringLiteral("Login:%1:%2").arg(user.toString(), password.toString());
        return true;
    }
    Q_INVOKABLE void Registo(const QVariant& rs, const QVariant& key, const QVariant&, const QVariant&, const QVariant&)
    {
        calls() << QStringLiteral("Registo:%1:%2").arg(rs.isValid() ? QStringLiteral("rs") : QString(), key.toString());
    }
    Q_INVOKABLE void NovoRegisto(const QVariant&, const QVariant&, const QVariant&, const QVariant& c)
    {
        calls() << QStringLiteral("NovoRegisto");
        caller() = c.value<QObject*>();
    }
};

struct Opened {
    QString form;
    FormProperties properties;
    bool owned;
    QVariant property(const char* name) const
    {
        for (const auto& [n, v] : properties)
            if (n == name)
                return v;
        return QVariant();
    }
};

class FakeView : public ConsoleView {
public:
    FakeForm form;
    QSet<QString> visible;
    QHash<QString, bool> enabled;
    QHash<QString, QString> captions;
    QString treeKey;
    QList<Opened> opened;
    QSet<QString> forms; ///< form names that can be created
    bool consoleEnabled = true;
    QList<QObject*> created;

    FakeView() { form.setObjectName(QStringLiteral("frmAdmin")); }
    ~FakeView() override { qDeleteAll(created); }
    QObject* FormObject() override { return &form; }
    void SetMenuVisible(const QString& name, bool v) override
    {
        if (v)
            visible.insert(name);
        else
            visible.remove(name);
    }
    void SetEntryEnabled(const QString& name, bool e) override { enabled[name] = e; }
    void SetEntryCaption(const QString& name, const QString& c) override { captions[name] = c; }
    void ShowRow(int) override {}
    QString SelectedTreeKey() const override { return treeKey; }
    void TestConnection() override {}
    void SetBusy(bool) override {}
    void SetConsoleEnabled(bool e) override { consoleEnabled = e; }
    QObject* OpenForm(const QString& name, const FormProperties& props, bool owned, QString* error) override
    {
        if (!forms.contains(name)) {
            *error = QStringLiteral("Não é possível criar o objecto \"%1\".").arg(name);
            return nullptr;
        }
        opened.append({name, props, owned});
        auto* o = new QObject;
        o->setObjectName(name);
        created.append(o);
        return o;
    }
};

struct Fixture {
    qv::test::TestDatabase db;
    FakeView view;
    Console console;
    explicit Fixture(const QString& backend) : db(backend), console(view, db.connection())
    {
        view.form.console = &console;
    }
    qv::db::Connection& c() { return db.connection(); }
    void select(const QString& key)
    {
        view.treeKey = key;
        console.FillList(key);
    }
    /** Makes the row whose text is text current; its index. */
    int pick(const QString& text)
    {
        const int r = console.list().FindText(text);
        console.list().SetCurrentRow(r);
        return r;
    }
    QVariant scalar(const QString& sql, const QVariantList& params = {})
    {
        bool ok = false;
        const QVariant v = c().Scalar(sql, params, &ok);
        return ok ? v : QVariant(QStringLiteral("<falhou: %1>").arg(c().LastErrorText()));
    }
    bool exec(const QString& sql, const QVariantList& params = {}) { return c().Execute(sql, params) >= 0; }
    QStringList headers() const
    {
        QStringList out;
        for (const ListColumn& col : const_cast<Console&>(console).list().Columns())
            out << col.caption;
        return out;
    }
    QStringList column(int col)
    {
        QStringList out;
        for (int r = 0; r < console.list().Count(); ++r)
            out << console.list().Cell(r, col);
        return out;
    }
};

#define FIXTURE()                                                                                                            \
    QFETCH(QString, backend);                                                                                                \
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())                                             \
        QSKIP("PostgreSQL not available");                                                                                   \
    Fixture f(backend);                                                                                                      \
    QVERIFY2(f.db.ok(), qPrintable(f.db.error()));                                                                           \
    const QString dropCascade = backend == QLatin1String("postgres") ? QStringLiteral(" CASCADE") : QString();              \
    Q_UNUSED(dropCascade);                                                                                                   \
    qv::test::ScopedPrompter sp

} // namespace

class TstConsoleEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CaptureReporter::install();
        qv::backroom::RegisterClasses();
    }
    void init() { CaptureReporter::reports().clear(); }
    void dispatch_data() { qv::test::AddBackendRows(); }
    void dispatch();
    void groupsAndSubKeys_data() { qv::test::AddBackendRows(); }
    void groupsAndSubKeys();
    void modulesAndCompany_data() { qv::test::AddBackendRows(); }
    void modulesAndCompany();
    void novo_data() { qv::test::AddBackendRows(); }
    void novo();
    void novoRefusals_data() { qv::test::AddBackendRows(); }
    void novoRefusals();
    void transactions_data() { qv::test::AddBackendRows(); }
    void transactions();
    void alterar_data() { qv::test::AddBackendRows(); }
    void alterar();
    void counters_data() { qv::test::AddBackendRows(); }
    void counters();
    void apagar_data() { qv::test::AddBackendRows(); }
    void apagar();
    void apagarSpecialRules_data() { qv::test::AddBackendRows(); }
    void apagarSpecialRules();
    void predef_data() { qv::test::AddBackendRows(); }
    void predef();
    void importAndTools_data() { qv::test::AddBackendRows(); }
    void importAndTools();
    void concurrentFamilies();
};

void TstConsoleEngine::dispatch()
{
    FIXTURE();
    // The VAT rates: by rate, the default at icon 6, the generic menu only.
    f.select(QStringLiteral("t_iva"));
    QCOMPARE(f.headers(), (QStringList{"Nº Série", "Taxa", "Descrição"}));
    QCOMPARE(f.column(0), (QStringList{"4", "1", "2", "3"}));
    QCOMPARE(f.column(1), (QStringList{"0", "0,06", "0,13", "0,23"}));
    QCOMPARE(f.console.list().Row(f.console.list().FindText(QStringLiteral("3"))).icon, 6);
    QCOMPARE(f.console.list().Row(f.console.list().FindText(QStringLiteral("1"))).icon, 3);
    QCOMPARE(f.view.visible, (QSet<QString>{"mnOpcoes"}));
    QVERIFY(f.console.CurrentTableDef().HasPredef);

    struct Case {
        const char* key;
        QStringList headers;
        QSet<QString> menus;
        const char* table;
    };
    const QList<Case> cases = {
        {"t_advogados_trabalhos", {"Nº Série", "Descrição"}, {"mnTrabalhos"}, "tbProcessos_Trabalhos_Tipos"},
        {"t_bancos", {"Nº Série", "Bancos"}, {"mnOpcoes"}, "tbContas_Bancarias_Bancos"},
        {"t_profissoes", {"Nº Série", "Profissão"}, {"mnOpcoes"}, "tbProfissoes"},
        {"t_paises", {"Nº Série", "País"}, {"mnOpcoes"}, "tbPaises"},
        {"t_custos_docs", {"Nº Série", "Tipo de Documento"}, {"mnOpcoes"}, "tbCustos_Tipos_Documentos"},
        {"t_modos_pagamento", {"Nº Série", "Modo de Pagamento"}, {"mnOpcoes", "mnOpcoesPredef", "mnBarPredef"}, "tbModos_Pagamento"},
        {"t_condicoes_pagamento", {"Nº Série", "Modo de Pagamento", "Nº Dias"}, {"mnOpcoes", "mnOpcoesPredef", "mnBarPredef"},
         "tbCondicoes_Pagamento"},
        {"t_centros_custo", {"ID", "Código", "Centro de Custo", "Grupo", "Validade Inicio", "Validade Fim"},
         {"mnOpcoes", "mnOpcoesPredef", "mnBarPredef"}, "tbCentros_Custo"},
        {"t_saude_plafonds", {"Nº Série", "Código", "Cobertura Principal / Agregadora"}, {"mnOpcoes"}, "tbPlano_Saude_Plafonds"},
        {"t_contadores_docs", {"Descrição", "Contador"}, {"mnOpcoes"}, "tbCustos_Tipos_Documentos"},
        // Keys whose catalogue issue has not landed: their menu and an empty list.
        {"t_tipos_precos", {}, {"mnTiposPreco"}, ""},
        {"t_cores", {}, {}, ""},
        // Branches, an unknown case, no key: nothing at all.
        {"root", {}, {}, ""},
        {"t_permissoes", {}, {}, ""},
        {"T_IVA", {}, {}, ""},
        {"", {}, {}, ""},
    };
    for (const Case& c : cases) {
        f.select(QString::fromLatin1(c.key));
        QVERIFY2(f.headers() == c.headers, c.key);
        QVERIFY2(f.view.visible == c.menus, c.key);
        QVERIFY2(f.console.CurrentTableDef().TableName == QString::fromLatin1(c.table), c.key);
        if (c.headers.isEmpty())
            QVERIFY2(f.console.list().Count() == 0, c.key);
    }
    // The contact catalogues: the countries by name, under the caption their filler gives.
    f.select(QStringLiteral("t_paises"));
    QCOMPARE(f.column(1).first(), QStringLiteral("Angola"));
    // Only coverages without a main one are listed.
    f.select(QStringLiteral("t_saude_plafonds"));
    QCOMPARE(f.column(1), QStringList{"1"});
    // Payment conditions by days, their numbers with a comma.
    f.select(QStringLiteral("t_condicoes_pagamento"));
    QCOMPARE(f.column(2), (QStringList{"0", "30"}));
    QVERIFY(sp.p.messages().isEmpty());
    QVERIFY2(CaptureReporter::reports().isEmpty(), qPrintable(CaptureReporter::reports().value(0).join(QLatin1Char('|'))));
}

void TstConsoleEngine::groupsAndSubKeys()
{
    FIXTURE();
    SettingsTreeModel& tree = f.console.tree();
    BuildSettingsTree(tree, [](const QString&) { return std::optional<bool>(true); });
    // Member groups through the generic list: twice in a row, one child per group, the node expanded.
    for (int i = 0; i < 2; ++i)
        f.select(QStringLiteral("t_associados_grupos"));
    QStringList groups;
    auto ids = f.c().OpenRecordset(QStringLiteral("SELECT tipo_id FROM tbAssociados_Tipos"));
    QVERIFY(ids);
    for (; !ids->EOF_(); ids->MoveNext())
        groups << QStringLiteral("t_associados_grupos#") + ids->Value(0).toString();
    QStringList children = tree.ChildKeys(QStringLiteral("t_associados_grupos"));
    groups.sort();
    children.sort();
    QCOMPARE(children, groups);
    QVERIFY(tree.IsExpanded(QStringLiteral("t_associados_grupos")));
    // A sub-key: only the parent's rows, the parent id passed as a parameter.
    QVERIFY(f.exec(QStringLiteral("INSERT INTO tbAssociados_Tipos_Sub (tipo_id, descrit) VALUES (2, 'Outro grupo')")));
    f.select(QStringLiteral("t_associados_grupos#1"));
    QCOMPARE(f.headers(), (QStringList{"Nº Série", "Sub-Grupo"}));
    QCOMPARE(f.column(1), QStringList{"Fundadores"});
    QCOMPARE(f.console.CurrentTableDef().ParentValue, QStringLiteral("1"));
    QCOMPARE(f.view.visible, QSet<QString>{"mnOpcoes"});
    // Families through their filler: one child per family, sub-families by the node.
    f.select(QStringLiteral("t_familias"));
    f.select(QStringLiteral("t_familias"));
    QCOMPARE(tree.ChildKeys(QStringLiteral("t_familias")), (QStringList{"t_familias#2", "t_familias#1"}));
    QCOMPARE(tree.Image(QStringLiteral("t_familias#1")), 2);
    f.select(QStringLiteral("t_familias#1"));
    QCOMPARE(f.column(1), (QStringList{"Canetas", "Papel"}));
    // A prefix alone is no sub-key: the list is emptied and nothing is described.
    f.select(QStringLiteral("t_familias#"));
    QCOMPARE(f.console.list().Columns().size(), 0);
    QVERIFY(!f.console.CurrentTableDef().described());
    // A parent id that is not a number: described, reported, not filled.
    f.select(QStringLiteral("t_familias#x"));
    QCOMPARE(f.console.CurrentTableDef().TableName, QStringLiteral("tbProdutos_Subfamilias"));
    QCOMPARE(CaptureReporter::reports().size(), 1);
    // Client groups: rows without a description are left out of the list and the tree.
    QVERIFY(f.exec(QStringLiteral("INSERT INTO tbClientes_Tipos (descrit) VALUES (NULL)")));
    f.select(QStringLiteral("t_tipos_clientes"));
    QCOMPARE(f.column(1), (QStringList{"Clientes", "Clientes de demonstração", "Clientes Particulares"}));
    QCOMPARE(tree.ChildKeys(QStringLiteral("t_tipos_clientes")).size(), 3);
    // A member group without a description: two spaces in the list and as its node's caption.
    QVERIFY(f.exec(QStringLiteral("INSERT INTO tbAssociados_Tipos (descrit) VALUES (NULL)")));
    f.select(QStringLiteral("t_associados_grupos"));
    const QString nullGroup = f.scalar(QStringLiteral("SELECT tipo_id FROM tbAssociados_Tipos WHERE descrit IS NULL")).toString();
    QCOMPARE(f.console.list().Cell(f.console.list().FindText(nullGroup), 1), QStringLiteral("  "));
    QCOMPARE(tree.Caption(QStringLiteral("t_associados_grupos#") + nullGroup), QStringLiteral("  "));
}

void TstConsoleEngine::modulesAndCompany()
{
    FIXTURE();
    // A module counts as present through any object of its name: a view, or a registered procedure.
    for (const char* table : {"tbProcessos", "tbAssociados"})
        QVERIFY(f.exec(QStringLiteral("DROP TABLE IF EXISTS %1%2").arg(QLatin1String(table), dropCascade)));
    QCOMPARE(ModuleProbe(f.c(), QStringLiteral("tbAssociados")), std::optional<bool>(false));
    QVERIFY(f.exec(QStringLiteral("CREATE VIEW tbAssociados AS SELECT contacto_id FROM tbContactos")));
    QCOMPARE(ModuleProbe(f.c(), QStringLiteral("tbAssociados")), std::optional<bool>(true));
    qv::db::Procedures::Register(QStringLiteral("tbPlano_Saude_Movimentos"), [](qv::db::Connection&, const QVariantList&, bool* ok) {
        *ok = true;
        return qv::db::RecordsetPtr();
    });
    QCOMPARE(ModuleProbe(f.c(), QStringLiteral("tbPlano_Saude_Movimentos")), std::optional<bool>(true));
    QCOMPARE(ModuleProbe(f.c(), QStringLiteral("tbprocessos")), std::optional<bool>(false));

    // "Definições da Empresa": the company's contact in the contact record, where it can be changed; the list
    // keeps what it showed.
    Data::SetSqlServer(&f.c());
    qv::Components::RegisterClass(QStringLiteral("QvContacts.General"), [] { return new ContactRecordDouble; });
    BackroomSession::instance().CurrentUser = QStringLiteral("sa");
    BackroomSession::instance().CurrentPassword = QStringLiteral("xyz");
    ContactRecordDouble::calls().clear();
    f.select(QStringLiteral("t_iva"));
    f.select(QStringLiteral("t_empresa"));
    QCOMPARE(f.console.list().Count(), 4);
    const QString company = f.scalar(QStringLiteral("SELECT contacto_id FROM tbEmpresas")).toString();
    QCOMPARE(ContactRecordDouble::calls(), (QStringList{"Login:sa:xyz", "Registo::" + company}));
    // Without a company row: a new contact there, which becomes the company once saved; a second one does not.
    QVERIFY(f.exec(QStringLiteral("DELETE FROM tbEmpresas")));
    ContactRecordDouble::calls().clear();
    f.select(QStringLiteral("t_empresa"));
    QCOMPARE(ContactRecordDouble::calls(), (QStringList{"Login:sa:xyz", "NovoRegisto"}));
    QTest::qWait(0); // the console lets go of its reference: the record waits for its window
    QVERIFY(ContactRecordDouble::caller());
    QVariantList closedUnsaved{0};
    QVERIFY(!qv::CallByName(ContactRecordDouble::caller(), QStringLiteral("RemoteKey"), closedUnsaved));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM tbEmpresas")).toInt(), 0);
    QTRY_VERIFY(!ContactRecordDouble::caller());
    // two new contacts open at once: the first saved becomes the company
    QList<QPointer<QObject>> records;
    for (int i = 0; i < 2; ++i) {
        f.select(QStringLiteral("t_empresa"));
        QTest::qWait(0);
        records << ContactRecordDouble::caller();
    }
    for (int i = 0; i < 2; ++i) {
        QVERIFY(records.at(i));
        QVariantList saved{QString::number(3 + i)};
        QVERIFY(!qv::CallByName(records.at(i), QStringLiteral("RemoteKey"), saved));
    }
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM tbEmpresas")).toInt(), 1);
    QCOMPARE(AddFirstCompany(f.c(), 4), 0); // the engine's own answer: a company is there already
    QCOMPARE(f.scalar(QStringLiteral("SELECT contacto_id FROM tbEmpresas")).toInt(), 3);
    QCOMPARE(f.scalar(QStringLiteral("SELECT descrit FROM tbEmpresas")).toString(),
             f.scalar(QStringLiteral("SELECT nome_union FROM tbContactos WHERE contacto_id = 3")).toString());
    qv::Components::UnregisterClass(QStringLiteral("QvContacts.General"));
    Data::SetSqlServer(nullptr);
    QVERIFY(CaptureReporter::reports().isEmpty());
}

void TstConsoleEngine::novo()
{
    FIXTURE();
    BuildSettingsTree(f.console.tree(), [](const QString&) { return std::optional<bool>(false); });
    // Families: the key from the counter, the counter raised, a child node.
    QVERIFY(f.exec(QStringLiteral("UPDATE tbContadores SET contador = 41 WHERE nome = 'familia_id'")));
    f.select(QStringLiteral("t_familias"));
    sp.p.answer(QStringLiteral("Mobiliário"));
    f.console.Novo();
    QCOMPARE(sp.p.shown.constFirst().title, QStringLiteral("Criar Novo"));
    QCOMPARE(sp.p.shown.constFirst().text, QStringLiteral("Criar um novo valor:"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT descrit FROM tbProdutos_Familias WHERE familia_id = 41")).toString(), QStringLiteral("Mobiliário"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'familia_id'")).toInt(), 42);
    QCOMPARE(f.console.tree().Caption(QStringLiteral("t_familias#41")), QStringLiteral("Mobiliário"));
    QCOMPARE(f.console.tree().Image(QStringLiteral("t_familias#41")), 2);
    // The list is sorted by description and the new row is the current one.
    QCOMPARE(f.column(1), (QStringList{"Informática", "Material de Escritório", "Mobiliário"}));
    QCOMPARE(f.console.list().Cell(f.console.list().CurrentRow(), 0), QStringLiteral("41"));
    // Its sub-family list takes a new row with familia_id 41.
    f.select(QStringLiteral("t_familias#41"));
    sp.p.answer(QStringLiteral("Cadeiras"));
    f.console.Novo();
    QCOMPARE(f.scalar(QStringLiteral("SELECT familia_id FROM tbProdutos_Subfamilias WHERE descrit = 'Cadeiras'")).toInt(), 41);
    QCOMPARE(f.column(1), QStringList{"Cadeiras"});
    // A table with an identity key: the key the database gave.
    f.select(QStringLiteral("t_bancos"));
    sp.p.answer(QStringLiteral("Banco Novo"));
    f.console.Novo();
    const qint64 banco = f.scalar(QStringLiteral("SELECT banco_id FROM tbContas_Bancarias_Bancos WHERE descrit = 'Banco Novo'")).toLongLong();
    QVERIFY(banco > 1);
    QCOMPARE(f.console.list().Row(f.console.list().CurrentRow()).key, QStringLiteral("#%1").arg(banco));
    // Payment conditions: the value prompt, "7,5" sent as 7.5 and listed with a comma.
    f.select(QStringLiteral("t_condicoes_pagamento"));
    sp.p.clear();
    sp.p.answer(QStringLiteral("A 7 dias e meio"));
    sp.p.answer(QStringLiteral("7,5"));
    f.console.Novo();
    QCOMPARE(sp.p.shown.at(1).text, QStringLiteral("Digite o valor para o campo 'no_dias':"));
    QCOMPARE(sp.p.shown.at(1).detail, QStringLiteral("0"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT no_dias FROM tbCondicoes_Pagamento WHERE cond_pag_id = 3")).toDouble(), 7.5);
    QCOMPARE(f.console.list().Cell(f.console.list().CurrentRow(), 2), QStringLiteral("7,5"));
    QVERIFY(CaptureReporter::reports().isEmpty());
}

void TstConsoleEngine::novoRefusals()
{
    FIXTURE();
    const auto families = [&] { return f.scalar(QStringLiteral("SELECT Count(*) FROM tbProdutos_Familias")).toInt(); };
    f.select(QStringLiteral("t_familias"));
    // An emptied prompt writes nothing.
    sp.p.answer(QString());
    f.console.Novo();
    QCOMPARE(families(), 2);
    // A counter without its row: a clear message, nothing written (no row with key 0).
    QVERIFY(f.exec(QStringLiteral("DELETE FROM tbContadores WHERE nome = 'familia_id'")));
    sp.p.answer(QStringLiteral("Sem contador"));
    f.console.Novo();
    QCOMPARE(sp.p.messages(), QStringList{MsgMissingCounter.arg(QStringLiteral("familia_id"))});
    QCOMPARE(families(), 2);
    QCOMPARE(f.console.list().Count(), 2);
    // A value that is not a number: a message, nothing written, the counter not raised.
    f.select(QStringLiteral("t_condicoes_pagamento"));
    sp.p.clear();
    sp.p.answer(QStringLiteral("Nunca"));
    sp.p.answer(QStringLiteral("abc"));
    f.console.Novo();
    QCOMPARE(sp.p.messages(), QStringList{MsgNotANumber});
    QCOMPARE(f.scalar(QStringLiteral("SELECT Count(*) FROM tbCondicoes_Pagamento")).toInt(), 2);
    QCOMPARE(f.scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'cond_pag_id'")).toInt(), 3);
    // The lawyers' list has no description: the generic entries do nothing.
    f.select(QStringLiteral("t_advogados_listar"));
    sp.p.clear();
    f.console.Novo();
    f.console.Apagar();
    QVERIFY(sp.p.shown.isEmpty());
    QVERIFY(CaptureReporter::reports().isEmpty());
}

void TstConsoleEngine::transactions()
{
    FIXTURE();
    // A key registered by a later issue, whose procedures fail after writing: nothing of the command stays.
    qv::db::Procedures::Register(QStringLiteral("tst_falha"), [](qv::db::Connection& c, const QVariantList&, bool* ok) {
        c.Execute(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('marca', 1)"));
        *ok = false;
        return qv::db::RecordsetPtr();
    });
    qv::db::Procedures::Register(QStringLiteral("tst_marca"), [](qv::db::Connection& c, const QVariantList&, bool* ok) {
        *ok = c.Execute(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('marca', 1)")) >= 0;
        return qv::db::RecordsetPtr();
    });
    KeyDescription add;
    add.key = QStringLiteral("t_teste_familias");
    add.def.TableName = QStringLiteral("tbProdutos_Familias");
    add.def.KeyField = QStringLiteral("familia_id");
    add.def.DescField = QStringLiteral("descrit");
    add.def.CounterName = QStringLiteral("familia_id");
    add.def.AddProcedure = QStringLiteral("tst_falha");
    add.menus = {QStringLiteral("mnOpcoes")};
    add.filler = QStringLiteral("Fill_Familias");
    DispatchTable::Register(add);
    f.select(add.key);
    sp.p.answer(QStringLiteral("Perdida"));
    f.console.Novo();
    QCOMPARE(f.scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'familia_id'")).toInt(), 3);
    QCOMPARE(f.scalar(QStringLiteral("SELECT Count(*) FROM tbProdutos_Familias")).toInt(), 2);
    QCOMPARE(f.scalar(QStringLiteral("SELECT Count(*) FROM tbContadores WHERE nome = 'marca'")).toInt(), 0);
    QCOMPARE(f.console.list().Count(), 2);
    QCOMPARE(CaptureReporter::reports().size(), 1);
    QCOMPARE(CaptureReporter::reports().constFirst().at(3), QStringLiteral("mnOpcoesNovo_Click"));
    // A reported failure leaves the connection's error list with the command: the next reconnect check
    // (a click on the settings tree) must not take it for a lost link.
    QVERIFY(f.c().Errors().isEmpty());
    // A delete procedure that ran before a delete that fails (a view cannot be deleted from) is undone.
    KeyDescription del;
    del.key = QStringLiteral("t_teste_vista");
    del.def.TableName = QStringLiteral("vwValidadores");
    del.def.KeyField = QStringLiteral("validador_id");
    del.def.DescField = QStringLiteral("descrit");
    del.def.DeleteProcedure = QStringLiteral("tst_marca");
    del.filler = QStringLiteral("Fill_Opcoes");
    DispatchTable::Register(del);
    QVERIFY(f.exec(QStringLiteral("DELETE FROM tbValidadores"))); // the demonstration's validators are not this test's
    QVERIFY(f.exec(QStringLiteral("INSERT INTO tbValidadores (contacto_id, level_id) VALUES (1, 1)")));
    f.select(del.key);
    QCOMPARE(f.console.list().Count(), 1);
    f.console.list().SetCurrentRow(0);
    sp.p.answer(qv::Mb::Yes);
    f.console.Apagar();
    QCOMPARE(f.scalar(QStringLiteral("SELECT Count(*) FROM tbContadores WHERE nome = 'marca'")).toInt(), 0);
    QCOMPARE(f.console.list().Count(), 1);
    QCOMPARE(CaptureReporter::reports().size(), 2);
    QVERIFY(!f.c().InTransaction());
    QVERIFY(f.c().Errors().isEmpty());
    // The change and the default on a view fail the same way, and so does a command of another subsystem
    // run through the console's dispatch: each is reported, none stays on the connection.
    sp.p.answer(QStringLiteral("Outro nome"));
    f.console.Alterar();
    QCOMPARE(CaptureReporter::reports().size(), 3);
    QVERIFY(f.c().Errors().isEmpty());
    f.console.Predef();
    QCOMPARE(CaptureReporter::reports().size(), 4);
    QVERIFY(f.c().Errors().isEmpty());
    ConsoleHandlers::Register(QStringLiteral("tst_mnFalha"), [](Console& k) {
        if (k.connection().Execute(QStringLiteral("UPDATE tabela_que_nao_existe SET x = 1")) < 0)
            qv::ReportErrorText(QStringLiteral("frmAdmin"), QStringLiteral("tst_mnFalha_Click"), k.connection().LastErrorText());
    });
    QVERIFY(f.console.RunEntry(QStringLiteral("tst_mnFalha")));
    QCOMPARE(CaptureReporter::reports().size(), 5);
    QVERIFY(f.c().Errors().isEmpty());
}

void TstConsoleEngine::alterar()
{
    FIXTURE();
    BuildSettingsTree(f.console.tree(), [](const QString&) { return std::optional<bool>(false); });
    // A protected group: the message, no input box.
    f.select(QStringLiteral("t_tipos_clientes"));
    f.pick(QStringLiteral("2"));
    f.console.Alterar();
    QCOMPARE(sp.p.messages(), QStringList{"Não é possível alterar, porque é um objecto protegido pelo sistema."});
    QCOMPARE(sp.p.shown.size(), 1);
    // A free group: renamed in the table, the list and its node.
    sp.p.clear();
    f.pick(QStringLiteral("3"));
    sp.p.answer(QStringLiteral("Clientes Especiais"));
    f.console.Alterar();
    QCOMPARE(sp.p.shown.constFirst().detail, QStringLiteral("Clientes Particulares"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT descrit FROM tbClientes_Tipos WHERE tipo_id = 3")).toString(), QStringLiteral("Clientes Especiais"));
    QCOMPARE(f.console.list().Cell(f.console.list().CurrentRow(), 1), QStringLiteral("Clientes Especiais"));
    QCOMPARE(f.console.tree().Caption(QStringLiteral("t_tipos_clientes#3")), QStringLiteral("Clientes Especiais"));
    // An emptied prompt writes nothing.
    sp.p.answer(QString());
    f.console.Alterar();
    QCOMPARE(f.scalar(QStringLiteral("SELECT descrit FROM tbClientes_Tipos WHERE tipo_id = 3")).toString(), QStringLiteral("Clientes Especiais"));
    // A labour situation answered No: need_causa 0 although it was 1.
    f.select(QStringLiteral("t_associados_situacoes_laborais"));
    const int baixa = f.console.list().FindText(
        f.scalar(QStringLiteral("SELECT MIN(situacao_laboral_id) FROM tbAssociados_Situacoes_Laborais WHERE need_causa = 1")).toString());
    f.console.list().SetCurrentRow(baixa);
    sp.p.clear();
    sp.p.answer(QStringLiteral("Baixa prolongada"));
    sp.p.answer(qv::Mb::No);
    f.console.Alterar();
    QCOMPARE(sp.p.shown.at(1).title, QStringLiteral("Situação Laboral"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT need_causa FROM tbAssociados_Situacoes_Laborais WHERE descrit = 'Baixa prolongada'")).toInt(), 0);
    // A rate has its own editor: opened with the row's id, owned by the console; "&Novo" opens it with 0.
    f.view.forms.insert(QStringLiteral("frmIVA"));
    f.select(QStringLiteral("t_iva"));
    f.pick(QStringLiteral("2"));
    f.console.Alterar();
    f.console.Novo();
    QCOMPARE(f.view.opened.size(), 2);
    QCOMPARE(f.view.opened.at(0).property("IVA_ID").toLongLong(), 2);
    QCOMPARE(f.view.opened.at(1).property("IVA_ID").toLongLong(), 0);
    QCOMPARE(f.view.opened.at(0).property("Main").value<QObject*>(), static_cast<QObject*>(&f.view.form));
    QVERIFY(f.view.opened.at(0).owned);
    // An editor nobody registered: a creation failure, reported.
    f.select(QStringLiteral("t_centros_custo"));
    f.pick(QStringLiteral("1"));
    f.console.Alterar();
    QCOMPARE(CaptureReporter::reports().size(), 1);
    QCOMPARE(CaptureReporter::reports().constFirst().at(2), QStringLiteral("frmAdmin"));
}

void TstConsoleEngine::counters()
{
    FIXTURE();
    // The list is this test's own: the demonstration rows' document counters go first.
    QVERIFY(f.exec(QStringLiteral("DELETE FROM tbContadores WHERE nome LIKE '%_no' AND nome <> 'recibo_no_copias'")));
    QVERIFY(f.exec(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('FT_no', 10)")));
    f.select(QStringLiteral("t_contadores_docs"));
    QCOMPARE(f.column(0), (QStringList{"FT_no", "recibo_no_copias"}));
    struct Step {
        const char* answer;
        int stored;
        bool refused;
    };
    // Listed at 10: 9, 10 and 25 are stored, 8 is refused, letters and an empty answer do nothing.
    const Step steps[] = {{"9", 9, false}, {"10", 10, false}, {"8", 10, true}, {"abc", 10, false}, {"", 10, false}, {"25", 25, false}};
    for (const Step& s : steps) {
        f.pick(QStringLiteral("FT_no"));
        sp.p.clear();
        sp.p.answer(QString::fromLatin1(s.answer));
        f.console.Alterar();
        QCOMPARE(f.scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'FT_no'")).toInt(), s.stored);
        QCOMPARE(sp.p.messages(), s.refused ? QStringList{"Não pode definir um valor inferior 1 unidade para o contador."} : QStringList());
        QCOMPARE(f.console.list().Cell(f.console.list().FindText(QStringLiteral("FT_no")), 1), QString::number(s.stored));
    }
    QCOMPARE(f.console.list().Cell(f.console.list().CurrentRow(), 0), QStringLiteral("FT_no"));
}

void TstConsoleEngine::apagar()
{
    FIXTURE();
    BuildSettingsTree(f.console.tree(), [](const QString&) { return std::optional<bool>(false); });
    const auto rates = [&] { return f.scalar(QStringLiteral("SELECT Count(*) FROM tbTaxas_Iva")).toInt(); };
    // A rate used by five document lines: one message with the count, nothing deleted; the other dependent
    // tables (absent here) are skipped. The dependent tables are this test's own, whatever the schema holds.
    QVERIFY(f.exec(QStringLiteral("DROP TABLE IF EXISTS tbDocumentos_Details") + dropCascade));
    QVERIFY(f.exec(QStringLiteral("CREATE TABLE tbDocumentos_Details (linha_id INTEGER, iva_id INTEGER)")));
    for (int i = 1; i <= 5; ++i)
        QVERIFY(f.exec(QStringLiteral("INSERT INTO tbDocumentos_Details (linha_id, iva_id) VALUES (?, 1)"), {i}));
    f.select(QStringLiteral("t_iva"));
    f.pick(QStringLiteral("1"));
    f.console.Apagar();
    QCOMPARE(sp.p.messages(), QStringList{"Não é possível apagar, porque existem 5 objectos na base de dados dependentes deste."});
    QCOMPARE(rates(), 4);
    // Two dependent tables with rows: two messages, in order.
    QVERIFY(f.exec(QStringLiteral("DROP TABLE IF EXISTS tbProdutos_Precos") + dropCascade));
    QVERIFY(f.exec(QStringLiteral("CREATE TABLE tbProdutos_Precos (produto_id INTEGER, iva_id INTEGER)")));
    QVERIFY(f.exec(QStringLiteral("INSERT INTO tbProdutos_Precos (produto_id, iva_id) VALUES (1, 1)")));
    sp.p.clear();
    f.console.Apagar();
    QCOMPARE(sp.p.messages().size(), 2);
    QVERIFY(sp.p.messages().at(1).contains(QStringLiteral(" 1 objectos")));
    // A free rate: the question, No keeps it, Yes deletes it and its row.
    f.pick(QStringLiteral("4"));
    sp.p.clear();
    sp.p.answer(qv::Mb::No);
    f.console.Apagar();
    QCOMPARE(sp.p.messages(), QStringList{"Tem a certeza que deseja apagar o valor '0'?"});
    QCOMPARE(rates(), 4);
    sp.p.answer(qv::Mb::Yes);
    f.console.Apagar();
    QCOMPARE(rates(), 3);
    QCOMPARE(f.console.list().FindText(QStringLiteral("4")), -1);
    QCOMPARE(f.console.list().CurrentRow(), -1);
    // A protected group: its message. A free group: deleted with its child node.
    f.select(QStringLiteral("t_tipos_clientes"));
    f.pick(QStringLiteral("2"));
    sp.p.clear();
    f.console.Apagar();
    QCOMPARE(sp.p.messages(), QStringList{"Não é possível apagar, porque este é um objecto protegido pelo sistema."});
    // The demonstration clients belong to group 1 (as many as the demonstration data holds).
    const int clients = f.scalar(QStringLiteral("SELECT COUNT(*) FROM tbClientes WHERE tipo_id = 1")).toInt();
    QVERIFY(clients > 0);
    f.pick(QStringLiteral("1"));
    sp.p.clear();
    f.console.Apagar();
    QCOMPARE(sp.p.messages(), QStringList{QStringLiteral("Não é possível apagar, porque existem %1 objectos na base de dados dependentes deste.").arg(clients)});
    f.pick(QStringLiteral("3"));
    sp.p.answer(qv::Mb::Yes);
    f.console.Apagar();
    QVERIFY(!f.console.tree().Exists(QStringLiteral("t_tipos_clientes#3")));
    QVERIFY(f.console.tree().Exists(QStringLiteral("t_tipos_clientes#2")));
    QCOMPARE(f.scalar(QStringLiteral("SELECT Count(*) FROM tbClientes_Tipos WHERE tipo_id = 3")).toInt(), 0);
    QVERIFY(CaptureReporter::reports().isEmpty());
}

void TstConsoleEngine::apagarSpecialRules()
{
    FIXTURE();
    // Authorised users: the policy "#7600" first, then the authorisations, then the question "Remover".
    QVERIFY(f.exec(QStringLiteral("DELETE FROM tbValidadores")));
    QVERIFY(f.exec(QStringLiteral("INSERT INTO tbValidadores (contacto_id, level_id) VALUES (1, 1)")));
    BackroomSession::instance().CurrentUser = QStringLiteral("ninguem");
    f.select(QStringLiteral("t_validadores"));
    QCOMPARE(f.column(1), QStringList{"Ana Maria Silva"});
    QCOMPARE(f.column(2), QStringList{"Nível 1"});
    const QString validator = f.scalar(QStringLiteral("SELECT validador_id FROM tbValidadores")).toString();
    f.console.Apagar(); // no row selected yet: the policy speaks before the row is read
    QCOMPARE(sp.p.shown.value(0).title, QStringLiteral("Políticas de Segurança"));
    QVERIFY(CaptureReporter::reports().isEmpty());
    f.pick(validator);
    BackroomSession::instance().CurrentUser = QStringLiteral("sa");
    QVERIFY(f.exec(QStringLiteral("DROP TABLE IF EXISTS tbCustos_Recibos_Autorizacoes") + dropCascade));
    QVERIFY(f.exec(QStringLiteral("CREATE TABLE tbCustos_Recibos_Autorizacoes (autorizacao_id INTEGER, validador_id INTEGER)")));
    QVERIFY(f.exec(QStringLiteral("INSERT INTO tbCustos_Recibos_Autorizacoes VALUES (1, ?)"), {validator.toInt()}));
    sp.p.clear();
    f.console.Apagar();
    QCOMPARE(sp.p.messages(), QStringList{"Não é possivel apagar o registo porque este utilizador tem autorizações efectuadas."});
    QVERIFY(f.exec(QStringLiteral("DELETE FROM tbCustos_Recibos_Autorizacoes")));
    sp.p.clear();
    sp.p.answer(qv::Mb::Yes);
    f.console.Apagar();
    QCOMPARE(sp.p.shown.constFirst().title, QStringLiteral("Remover"));
    QCOMPARE(sp.p.shown.constFirst().text, QStringLiteral("Deseja mesmo remover o Utilizador Autorizado (Ana Maria Silva)?"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT Count(*) FROM tbValidadores")).toInt(), 0);
    QCOMPARE(f.console.list().Count(), 0);
    // Main coverages: refused while sub-coverages hang on them, then deleted without a question.
    f.select(QStringLiteral("t_saude_plafonds"));
    f.pick(QStringLiteral("1"));
    sp.p.clear();
    f.console.Apagar();
    QCOMPARE(sp.p.messages(), QStringList{"Não é possivel apagar o registo porque existem subcoberturas dependentes."});
    QVERIFY(f.exec(QStringLiteral("DELETE FROM tbPlano_Saude_Plafonds WHERE rubrica_id_main IS NOT NULL")));
    sp.p.clear();
    f.console.Apagar();
    QVERIFY(sp.p.shown.isEmpty());
    QCOMPARE(f.scalar(QStringLiteral("SELECT Count(*) FROM tbPlano_Saude_Plafonds")).toInt(), 0);
    QVERIFY(CaptureReporter::reports().isEmpty());
}

void TstConsoleEngine::predef()
{
    FIXTURE();
    const auto defaults = [&] { return f.scalar(QStringLiteral("SELECT Count(*) FROM tbTaxas_Iva WHERE predef = 1")).toInt(); };
    f.select(QStringLiteral("t_iva"));
    // The pop-up offers "Predefinir" on another rate and "Não predefinir" on the default.
    f.pick(QStringLiteral("1"));
    f.console.ListItemClicked();
    QCOMPARE(f.console.ListMouseUp(true), QStringLiteral("mnOpcoes"));
    QCOMPARE(f.view.captions.value(QStringLiteral("mnOpcoesPredef")), QStringLiteral("Predefinir"));
    QVERIFY(f.view.visible.contains(QStringLiteral("mnOpcoesPredef")) && f.view.visible.contains(QStringLiteral("mnBarPredef")));
    f.console.ListPopupClosed();
    f.console.Predef();
    QCOMPARE(defaults(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT iva_id FROM tbTaxas_Iva WHERE predef = 1")).toInt(), 1);
    int six = 0;
    for (int r = 0; r < f.console.list().Count(); ++r)
        six += f.console.list().Row(r).icon == 6;
    QCOMPARE(six, 1);
    QCOMPARE(f.console.list().Row(f.console.list().CurrentRow()).icon, 6);
    f.console.ListMouseUp(true);
    QCOMPARE(f.view.captions.value(QStringLiteral("mnOpcoesPredef")), QStringLiteral("Não predefinir"));
    // On the default row: no default left.
    f.console.Predef();
    QCOMPARE(defaults(), 0);
    QCOMPARE(f.console.list().Row(f.console.list().CurrentRow()).icon, 3);
    // Tables without the mark hide the entry.
    f.select(QStringLiteral("t_bancos"));
    f.console.ListMouseUp(true);
    QVERIFY(!f.view.visible.contains(QStringLiteral("mnOpcoesPredef")));
}

void TstConsoleEngine::importAndTools()
{
    FIXTURE();
    // No record set: only the message, whatever the code.
    for (qint32 code : {4, 5}) {
        sp.p.clear();
        f.console.MakeImport(QVariant(), code, QString());
        QCOMPARE(sp.p.messages(), QStringList{"Não foram recolhidos dados para importação."});
        QCOMPARE(sp.p.shown.constFirst().title, QStringLiteral("Importação de Dados"));
    }
    const QVariant rs = QVariant::fromValue(qv::db::Recordset::FromRows({QStringLiteral("nome")}, {{QStringLiteral("Ana")}}));
    // An unknown code: nothing at all.
    sp.p.clear();
    f.console.MakeImport(rs, 5, QString());
    QVERIFY(sp.p.shown.isEmpty() && f.view.opened.isEmpty());
    // Codes 4 and 301: two contact import windows, each with its table; the console keeps the second.
    f.view.forms.insert(QStringLiteral("frmImportacaoContactos"));
    f.console.MakeImport(rs, 4, QStringLiteral("defs"));
    f.console.MakeImport(rs, 301, QStringLiteral("defs"));
    QCOMPARE(f.view.opened.size(), 2);
    QCOMPARE(f.view.opened.at(0).property("Ficheiro").toString(), QStringLiteral("tbOutros_Contactos"));
    QCOMPARE(f.view.opened.at(1).property("Ficheiro").toString(), QStringLiteral("tbClientes_Advogados"));
    QCOMPARE(f.view.opened.at(1).property("Rsf").value<qv::db::RecordsetPtr>(), rs.value<qv::db::RecordsetPtr>());
    QVERIFY(!f.view.opened.at(1).owned);
    QCOMPARE(f.console.LastWindow(QStringLiteral("frmImportacaoContactos")), f.view.created.last());
    // A code whose window nobody registered: reported, nothing rolled back that MakeImport did not begin.
    QVERIFY(f.c().BeginTrans());
    f.console.MakeImport(rs, 12, QString());
    QVERIFY(f.c().InTransaction());
    QVERIFY(f.c().RollbackTrans());
    QCOMPARE(CaptureReporter::reports().size(), 1);
    QCOMPARE(CaptureReporter::reports().constFirst().at(3), QStringLiteral("MakeImport"));

    // The health-plan tools are not part of this installation: one notice for the command, no report, the console
    // usable.
    BackroomSession::instance().CurrentUser = QStringLiteral("sa");
    BackroomSession::instance().CurrentPassword = QStringLiteral("xyz");
    CaptureReporter::reports().clear();
    sp.p.clear();
    QVERIFY(f.console.RunEntry(QStringLiteral("mnPlanoSaudeFecho")));
    QCOMPARE(sp.p.notices(), QStringList{qv::outside::AbsentText(QStringLiteral("QvInsure.General"))});
    QVERIFY(CaptureReporter::reports().isEmpty());
    QVERIFY(f.view.consoleEnabled);
    // A window nobody registered: one report, the console usable; "Remover Quotas" (QvMembership.Quotas) opens its
    // window without a report, also when its Login fails.
    CaptureReporter::reports().clear();
    f.console.RunEntry(QStringLiteral("mnQuotas"));
    f.console.RunEntry(QStringLiteral("mnQuotasRemover"));
    QCOMPARE(CaptureReporter::reports().size(), 1);
    QCOMPARE(CaptureReporter::reports().at(0).at(3), QStringLiteral("mnQuotas_Click"));
    QVERIFY(f.view.consoleEnabled);
    // Audience windows: strView set for an audience, not for "Contactos Diversos"; e-mails owned by the console.
    f.view.forms.insert(QStringLiteral("frmEmailsContactos"));
    f.view.forms.insert(QStringLiteral("frmMaillings"));
    f.view.opened.clear();
    f.console.RunEntry(QStringLiteral("mnEmailsClientes"));
    f.console.RunEntry(QStringLiteral("mnMailings"));
    QCOMPARE(f.view.opened.at(0).property("strView").toString(), QStringLiteral("vwClientes_Completos"));
    QVERIFY(f.view.opened.at(0).owned);
    QVERIFY(!f.view.opened.at(1).property("strView").isValid());
    QVERIFY(!f.view.opened.at(1).owned);

    // An import entry: the reader asks a CSV file and hands its rows to MakeImport with the entry's code.
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("entidades.csv"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("nome;nif\r\nEmpresa A;500000000\r\nEmpresa B;500000001\r\n");
    file.close();
    f.view.forms.insert(QStringLiteral("frmImportacaoEntidades"));
    f.view.opened.clear();
    sp.p.answer(csv);
    QVERIFY(f.console.RunEntry(QStringLiteral("mnImportarDadosEntidades")));
    QCOMPARE(f.view.opened.size(), 1);
    QCOMPARE(f.view.opened.at(0).form, QStringLiteral("frmImportacaoEntidades"));
    QCOMPARE(f.view.opened.at(0).property("Rsf").value<qv::db::RecordsetPtr>()->RecordCount(), 2);
    QCOMPARE(f.view.opened.at(0).property("File_Defs").toString(), QStringLiteral("entidades.csv"));
    QVERIFY(f.console.ImportReader());
}

namespace {
/** Adds families through the generic editor on a connection of its own. */
class Adder : public qv::test::ConnectionThread {
public:
    QList<qint64> keys;
    QString error;
    void cannotOpen(const QString& why) override { error = why; }
    void work(qv::db::Connection& c) override
    {
        const KeyDescription* d = DispatchTable::Find(QStringLiteral("t_familias"));
        for (int i = 0; i < 25; ++i) {
            const qv::Outcome r = LookupEditor(c, d->def).Insert(QStringLiteral("Família %1").arg(i), QVariant());
            if (!r.done()) {
                error = r.message;
                return;
            }
            keys << r.id;
        }
    }
};
} // namespace

void TstConsoleEngine::concurrentFamilies()
{
    if (!qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::TestDatabase db(QStringLiteral("postgres"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    Adder a, b;
    a.values = b.values = db.values();
    a.start();
    b.start();
    QVERIFY(a.wait(60000) && b.wait(60000));
    QVERIFY2(a.error.isEmpty() && b.error.isEmpty(), qPrintable(a.error + b.error));
    QSet<qint64> all;
    for (qint64 k : a.keys + b.keys)
        all.insert(k);
    QCOMPARE(all.size(), 50);
    QCOMPARE(db.connection().Scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'familia_id'")).toInt(), 53);
    QCOMPARE(db.connection().Scalar(QStringLiteral("SELECT Count(*) FROM tbProdutos_Familias")).toInt(), 52);
}

QTEST_MAIN(TstConsoleEngine)
#include "tst_consoleengine.moc"
