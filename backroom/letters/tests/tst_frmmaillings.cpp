// The mailing wizard's pages offscreen: the buttons' states, the template files and the picker, the
// recipient options and the search in pick mode.
#include "capturereporter.h"
#include "components.h"
#include "dataenv.h"
#include "frmmaillings.h"
#include "modregistry.h"
#include "testsupport.h"
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using letters::frmMaillings;

namespace {

class PickerDouble : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool bAssociados MEMBER bAssociados)
public:
    bool bAssociados = false;
    static inline QStringList calls;
    Q_INVOKABLE void ShowForm(const QString& = QString()) { calls << QStringLiteral("ShowForm %1").arg(bAssociados); }
    Q_INVOKABLE void UnloadForm() { calls << QStringLiteral("UnloadForm"); }
};

class FinderDouble : public QObject {
    Q_OBJECT
public:
    static inline QStringList calls;
    static inline QString statement;
    Q_INVOKABLE bool Login(const QString& = QString(), const QString& = QString()) { return true; }
    Q_INVOKABLE QVariant OpenSearch(QVariant& key, QVariant&, QVariant&, QVariant&, QVariant& oStrWhere, QVariant&, QVariant&,
                                    QObject* = nullptr, qint32 = 0, qint32 = 0, qint32 = 0)
    {
        calls << key.toString();
        oStrWhere = statement;
        return QVariant();
    }
};

template <class T>
T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QLatin1String(name));
}

QString states(QWidget* w)
{
    QString s;
    for (const char* b : {"Command1", "Command2", "Command9"})
        s += child<QPushButton>(w, b)->isEnabled() ? u'1' : u'0';
    return s;
}

} // namespace

class TstFrmMaillings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CaptureReporter::install();
        qv::Components::RegisterClass(QStringLiteral("QvPeoplePicker.General"), [] { return new PickerDouble; });
        qv::Components::RegisterClass(QStringLiteral("QvFinder.General"), [] { return new FinderDouble; });
    }
    void pages();
    void pickerFlag_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("members");
        QTest::newRow("active members") << "vwAssociados_Completos_Activos" << "ASSOCIADOS" << true;
        QTest::newRow("members of one contact") << "vwAssociados_Completos" << "OUT01" << false;
        QTest::newRow("clients") << "vwClientes_Completos" << "CONTABILIDADE_CLIENTES" << false;
        QTest::newRow("suppliers") << "vwFornecedores_Completos" << "CONTABILIDADE_FORNECEDORES" << false;
        QTest::newRow("contacts") << "" << "OUT01" << false;
    }
    void pickerFlag();

private:
    qv::test::SandboxDirs m_dirs;
};

void TstFrmMaillings::pages()
{
    qv::test::TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    Data::SetSqlServer(&db.connection());
    qv::test::ScopedPrompter sp;
    const QString folder = m_dirs.dataRoot() + QStringLiteral("/Cartas");
    QVERIFY(QDir().mkpath(folder));
    for (const char* name : {"a.doc", "b.doc"}) {
        QFile f(folder + u'/' + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"), QStringLiteral("UserTemplates"), folder);
    PickerDouble::calls.clear();

    frmMaillings w;
    w.show();
    QCOMPARE(states(&w), QStringLiteral("010"));
    child<QPushButton>(&w, "Command2")->click();
    QCOMPARE(states(&w), QStringLiteral("110"));
    auto* list = child<QListWidget>(&w, "File1");
    QCOMPARE(list->count(), 2);
    list->setCurrentRow(0);
    child<QAction>(&w, "abrir")->trigger();
    QCOMPARE(PickerDouble::calls, QStringList{"ShowForm 0"});
    child<QPushButton>(&w, "Command1")->click(); // back to the welcome page: the picker goes
    QCOMPARE(states(&w), QStringLiteral("010"));
    QCOMPARE(PickerDouble::calls.last(), QStringLiteral("UnloadForm"));
    QVERIFY(!w.picker());
    child<QPushButton>(&w, "Command2")->click();
    list->setCurrentRow(1);
    child<QPushButton>(&w, "Command2")->click();
    QCOMPARE(states(&w), QStringLiteral("101"));

    // The search: the statement in the tag; an empty second one empties the tag and keeps the text.
    auto* mgs = child<QLineEdit>(&w, "FXMgs");
    FinderDouble::statement = QStringLiteral("SELECT * FROM vwContactos_Empresariais_Completos WHERE contacto_id = 1");
    child<QAction>(&w, "Procurar")->trigger();
    QCOMPARE(mgs->property("Tag").toString(), FinderDouble::statement);
    QCOMPARE(mgs->text(), QStringLiteral("Os registos foram selecionados com sucesso!"));
    FinderDouble::statement.clear();
    child<QAction>(&w, "Procurar")->trigger();
    QCOMPARE(mgs->property("Tag").toString(), QString());
    QCOMPARE(mgs->text(), QStringLiteral("Os registos foram selecionados com sucesso!"));
    sp.p.clear();
    child<QPushButton>(&w, "Command9")->click();
    QCOMPARE(sp.p.messages(), QStringList{"Tem de selecionar os contactos que pretende incluir no mailing. Clique em 'Procurar'."});
    QCOMPARE(sp.p.shown.first().title, QStringLiteral("Mailings (Cartas)"));

    // Choosing an option again forgets the statement typed; back keeps the chosen template.
    auto* sql = child<QPlainTextEdit>(&w, "FXSQL");
    child<QRadioButton>(&w, "FXOptionSQL")->click();
    QVERIFY(!sql->isReadOnly());
    QVERIFY(!child<QAction>(&w, "Procurar")->isEnabled());
    sql->setPlainText(QStringLiteral("SELECT 1"));
    child<QRadioButton>(&w, "FXOptionSQL")->click();
    QCOMPARE(sql->toPlainText(), QString());
    child<QPushButton>(&w, "Command1")->click();
    QCOMPARE(states(&w), QStringLiteral("110"));
    QCOMPARE(w.chosenTemplate(), QStringLiteral("b.doc"));

    // "&Apagar": asked first; the last file gone disables "&Abrir" and "&Apagar".
    for (int i = 0; i < 2; ++i) {
        list->setCurrentRow(0);
        sp.p.answer(qv::Mb::Yes);
        child<QAction>(&w, "apagar")->trigger();
    }
    QCOMPARE(list->count(), 0);
    QVERIFY(!child<QAction>(&w, "abrir")->isEnabled() && !child<QAction>(&w, "apagar")->isEnabled());
    QVERIFY(child<QAction>(&w, "criar")->isEnabled());
    w.close();
    Data::SetSqlServer(nullptr);
}

void TstFrmMaillings::pickerFlag()
{
    QFETCH(QString, view);
    QFETCH(QString, search);
    QFETCH(bool, members);
    qv::test::TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    Data::SetSqlServer(&db.connection());
    const QString folder = m_dirs.dataRoot() + QStringLiteral("/Flag");
    QVERIFY(QDir().mkpath(folder));
    QFile(folder + QStringLiteral("/c.doc")).open(QIODevice::WriteOnly);
    modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"), QStringLiteral("UserTemplates"), folder);
    qv::test::ScopedPrompter sp;
    PickerDouble::calls.clear();
    FinderDouble::calls.clear();
    frmMaillings w;
    w.strView = view;
    w.show();
    child<QPushButton>(&w, "Command2")->click();
    child<QListWidget>(&w, "File1")->setCurrentRow(0);
    child<QAction>(&w, "abrir")->trigger();
    QCOMPARE(PickerDouble::calls, QStringList{QStringLiteral("ShowForm %1").arg(members)});
    child<QPushButton>(&w, "Command2")->click();
    child<QAction>(&w, "Procurar")->trigger();
    QCOMPARE(FinderDouble::calls, QStringList{search});
    w.close();
    Data::SetSqlServer(nullptr);
}

QTEST_MAIN(TstFrmMaillings)
#include "tst_frmmaillings.moc"
