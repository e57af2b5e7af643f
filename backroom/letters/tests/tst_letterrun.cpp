// The personalised-letter run on both backends: the document's bytes, its progress, the recipients'
// statements, and every refusal leaving an earlier document as it was.
#include "capturereporter.h"
#include "letterrun.h"
#include "lettertemplates.h"
#include "modregistry.h"
#include "progressrecorder.h"
#include "rtfreader.h"
#include "testsupport.h"
#include <QtTest>

using namespace letters;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

/** The run's fixture: a database with two contacts of its own and a template folder. */
struct Fixture {
    explicit Fixture(const QString& backend) : db(backend)
    {
        if (!db.ok())
            return;
        qv::db::Connection& c = db.connection();
        a = c.Scalar(QStringLiteral("SELECT COALESCE(MAX(contacto_id), 0) + 500 FROM tbContactos")).toLongLong();
        b = a + 1;
        const QString insert = QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, "
                                              "created_by, modified_by) VALUES (?, ?, 1, ?, ?, 'sa', 'sa')");
        c.Execute(insert, {b, u"Zé Ávila"_qs, "ZA", "100"});
        c.Execute(insert, {a, u"Ana Ção"_qs, "AC", "200"});
        c.Execute(QStringLiteral("INSERT INTO tbContactos_Singulares (contacto_id, nome, sexo_id) VALUES (?, 'Ana', 2)"), {a});
        c.Execute(QStringLiteral("INSERT INTO tbContactos_Eventos_Tipos (descrit) VALUES ('Cartas de teste')"));
        category = c.Scalar(QStringLiteral("SELECT MAX(evento_id) FROM tbContactos_Eventos_Tipos"));
        c.Execute(QStringLiteral("INSERT INTO tbContactos_Eventos (contacto_id, evento_id, activado) VALUES (?, ?, 1)"), {a, category});
        c.Execute(QStringLiteral("INSERT INTO tbContactos_Eventos (contacto_id, evento_id, activado) VALUES (?, ?, 0)"), {b, category});
        both = QStringLiteral("SELECT * FROM vwContactos_Empresariais_Completos WHERE contacto_id IN (%1, %2) ORDER BY nome_union").arg(a).arg(b);
        folder = dirs.dataRoot() + QStringLiteral("/UserTemplates");
        QDir().mkpath(folder);
    }
    LetterRequest request(const QString& file, const QString& strWhere) const
    {
        LetterRequest r;
        r.strPath = folder;
        r.strFile = file;
        r.strWhere = strWhere;
        return r;
    }
    QString document(const QString& file) const { return dirs.desktop() + QStringLiteral("/Reports/") + file; }

    qv::test::SandboxDirs dirs;
    qv::test::TestDatabase db;
    qv::test::ScopedPrompter sp;
    qint64 a = 0, b = 0;
    QVariant category;
    QString both, folder;
};

} // namespace

class TstLetterRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CaptureReporter::install(); }
    void document_data() { qv::test::AddBackendRows(); }
    void document();
    void statements_data() { qv::test::AddBackendRows(); }
    void statements();
    void refusals_data();
    void refusals();
    void templateNames_data();
    void templateNames();
    void templateFolder();
};

void TstLetterRun::templateNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("outcome");
    const int created = int(CreateOutcome::Created), invalid = int(CreateOutcome::InvalidName), exists = int(CreateOutcome::Exists);
    QTest::newRow("plain") << u"Carta de Natal ç"_qs << created;
    QTest::newRow("beside a .bak") << "Antiga" << created;
    QTest::newRow("same name, other case") << "CARTA" << exists;
    QTest::newRow("parent folder") << "../x" << invalid;
    QTest::newRow("sub-folder") << "a/b" << invalid;
    QTest::newRow("backslash") << "a\\b" << invalid;
    QTest::newRow("dots inside") << "a..b" << invalid;
    QTest::newRow("leading dot") << ".oculta" << invalid;
    QTest::newRow("control character") << "a\tb" << invalid;
    QTest::newRow("blank") << "   " << invalid;
}

void TstLetterRun::templateNames()
{
    QFETCH(QString, name);
    QFETCH(int, outcome);
    qv::test::SandboxDirs dirs;
    const QString folder = dirs.dataRoot() + QStringLiteral("/Modelos");
    QVERIFY(QDir().mkpath(folder));
    QFile(folder + QStringLiteral("/carta.doc")).open(QIODevice::WriteOnly);
    QFile(folder + QStringLiteral("/Antiga.doc.bak")).open(QIODevice::WriteOnly);
    const QString base = dirs.dataRoot() + QStringLiteral("/personalizada.doc");
    QFile b(base);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write("{\\rtf1 base\\par }");
    b.close();
    const QStringList before = QDir(dirs.dataRoot()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QString error;
    QCOMPARE(int(CreateTemplate(folder, name, base, &error)), outcome);
    if (outcome == int(CreateOutcome::Created))
        QCOMPARE(readAll(folder + u'/' + name + QStringLiteral(".doc")), QByteArray("{\\rtf1 base\\par }"));
    else
        QCOMPARE(TemplateFiles(folder), (QStringList{"Antiga.doc.bak", "carta.doc"}));
    QCOMPARE(QDir(dirs.dataRoot()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    // A missing blank letter: the copy fails and says why.
    QCOMPARE(CreateTemplate(folder, QStringLiteral("Outra"), base + QStringLiteral(".x"), &error), CreateOutcome::Failed);
    QVERIFY(!error.isEmpty());
}

void TstLetterRun::templateFolder()
{
    qv::test::SandboxDirs dirs;
    const QString key = SettingsKey();
    modRegistry::DefinirValorString(key, QStringLiteral("UserTemplates"), dirs.dataRoot() + QStringLiteral("/nao-existe"));
    modRegistry::DefinirValorString(key, QStringLiteral("Templates"), dirs.dataRoot() + QStringLiteral("/Templates"));
    QString folder, error;
    QVERIFY(UserTemplateFolder(&folder, &error));
    QCOMPARE(folder, dirs.dataRoot() + QStringLiteral("/Templates/UserTemplates"));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(modRegistry::ObterValorString(key, QStringLiteral("UserTemplates")).toString(), folder);
    // A Templates folder that cannot be made: no folder, and why.
    QFile blocker(dirs.dataRoot() + QStringLiteral("/ficheiro"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    modRegistry::DefinirValorString(key, QStringLiteral("UserTemplates"), QString());
    modRegistry::DefinirValorString(key, QStringLiteral("Templates"), blocker.fileName());
    QVERIFY(!UserTemplateFolder(&folder, &error));
    QVERIFY(error.contains(blocker.fileName()));
}

void TstLetterRun::document()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    Fixture f(backend);
    QVERIFY2(f.db.ok(), qPrintable(f.db.error()));
    qv::test::ProgressRecorder progress;

    // The Part's example, byte for byte: the prolog without a line end, "\page" between letters.
    writeFile(f.folder + QStringLiteral("/Exemplo.doc"), "{\\rtf1 X\\pard A\\par }");
    LetterRequest r = f.request(QStringLiteral("Exemplo.doc"), f.both);
    r.openOnFinish = true;
    LetterResult done = Abrir_Personalizado(f.db.connection(), r);
    QVERIFY(done.done());
    QCOMPARE(done.letters, 2);
    QCOMPARE(readAll(f.document(QStringLiteral("Exemplo.doc"))),
             QByteArray("{\\rtf1 X\\pard A\\par \\page\r\n\\pard A\\par \r\n}\r\n"));
    QCOMPARE(progress.calls(), (QStringList{"Start(2, \"Publicando os documentos ...\", \"Construção de Documentos\", 0)",
                                            "Advance(1)", "Advance(1)", "Close()"}));
    QCOMPARE(f.sp.p.shown.size(), 1);
    QCOMPARE(f.sp.p.shown.first().kind, QStringLiteral("Open"));
    QCOMPARE(f.sp.p.shown.first().text, f.document(QStringLiteral("Exemplo.doc")));

    // Nothing on the desktop can open it: the user is told where it was written.
    f.sp.p.clear();
    f.sp.p.handler = [](const qv::PromptRecord& p) { return p.kind == QLatin1String("Open") ? QVariant(false) : QVariant(); };
    QVERIFY(Abrir_Personalizado(f.db.connection(), r).done());
    f.sp.p.handler = nullptr;
    QCOMPARE(f.sp.p.notices(), QStringList{QStringLiteral("Não foi possível abrir o documento. Foi gravado em: ")
                                           + f.document(QStringLiteral("Exemplo.doc"))});

    // A template ending "}" CR LF: the root closes only at the last "}"; fields in name order.
    writeFile(f.folder + QStringLiteral("/Campos.doc"),
              QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard <<nome_union>> Car<<mailing_sexo>> <<no_contribuinte>>\\par }\r\n"));
    f.sp.p.clear();
    r = f.request(QStringLiteral("Campos.doc"), f.both);
    QVERIFY(Abrir_Personalizado(f.db.connection(), r).done());
    QVERIFY(f.sp.p.shown.isEmpty()); // not asked to open
    const QByteArray bytes = readAll(f.document(QStringLiteral("Campos.doc")));
    int depth = 0, closedAt = -1;
    for (int i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\\') {
            ++i;
            continue;
        }
        depth += bytes[i] == '{' ? 1 : bytes[i] == '}' ? -1 : 0;
        if (depth == 0 && closedAt < 0 && bytes[i] == '}')
            closedAt = i;
    }
    QCOMPARE(depth, 0);
    QCOMPARE(closedAt, bytes.size() - 3);
    const QStringList letters = qv::rtf::ToPlainText(QString::fromLatin1(bytes)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(letters, (QStringList{u"Ana Ção Cara 200"_qs, u"Zé Ávila Caro/a 100"_qs}));

    // No recipients: the message, a document of the prolog and "}", opened when asked.
    f.sp.p.clear();
    r = f.request(QStringLiteral("Exemplo.doc"), QStringLiteral("SELECT * FROM vwContactos_Empresariais_Completos WHERE 1 = 0"));
    r.openOnFinish = true;
    QVERIFY(Abrir_Personalizado(f.db.connection(), r).done());
    QCOMPARE(readAll(f.document(QStringLiteral("Exemplo.doc"))), QByteArray("{\\rtf1 X}\r\n"));
    QCOMPARE(f.sp.p.messages(), QStringList{"Não foram encontrados registos."});
    QCOMPARE(f.sp.p.shown.first().title, QStringLiteral("Mailings (Cartas)"));
    QCOMPARE(f.sp.p.shown.last().kind, QStringLiteral("Open"));
}

void TstLetterRun::statements()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    Fixture f(backend);
    QVERIFY2(f.db.ok(), qPrintable(f.db.error()));
    qv::db::Connection& c = f.db.connection();
    QString sql;
    QVariantList params;
    // The allowed views, any case, quoted; the contact bound.
    for (const QString& view : AllowedViews() + QStringList{QString(), QStringLiteral("VWCLIENTES_COMPLETOS")}) {
        QVERIFY2(RecipientStatement(c, view, f.a, &sql, &params), qPrintable(view));
        QVERIFY2(c.OpenRecordset(sql, params), qPrintable(view + QStringLiteral(": ") + c.LastErrorText()));
    }
    QVERIFY(RecipientStatement(c, QString(), 12, &sql, &params));
    QVERIFY(sql.endsWith(QLatin1String(" WHERE contacto_id = ?")));
    QCOMPARE(params, QVariantList{12});
    QVERIFY(RecipientStatement(c, QString(), 0, &sql, &params));
    QVERIFY(sql.endsWith(QLatin1String(" ORDER BY nome_union")));
    for (const char* bad : {"tbUsers", "vwContactos_Empresariais_Completos; DELETE FROM tbContactos", "vwAssociados"})
        QVERIFY(!RecipientStatement(c, QLatin1String(bad), 0, &sql, &params));
    // The category: its active contacts only.
    QVERIFY(CategoryStatement(c, QString(), f.category, &sql, &params));
    const auto rs = c.OpenRecordset(sql, params);
    QVERIFY2(rs, qPrintable(c.LastErrorText()));
    QCOMPARE(rs->RecordCount(), 1);
    QCOMPARE(rs->Value(QStringLiteral("contacto_id")).toLongLong(), f.a);
}

void TstLetterRun::refusals_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message"); // the start of the message shown ("" when reported instead)
    for (const char* backend : {"sqlite", "postgres"})
        for (const auto& [fault, message] : QList<QPair<const char*, const char*>>{
                 {"typed DELETE", "Erro a executar o comando SQL. Verifique sintaxe."},
                 {"two statements", "Erro a executar o comando SQL. Verifique sintaxe."},
                 {"second statement behind dollar quotes", "Erro a executar o comando SQL. Verifique sintaxe."},
                 {"second statement behind an escaped quote", "Erro a executar o comando SQL. Verifique sintaxe."},
                 {"unknown view", "Não é possível construir as cartas a partir da vista indicada"},
                 {"missing template", "Não é possivel abrir o documento pretendido porque não foi possível encontrar"},
                 {"template name with a folder", "Não é possivel abrir o documento pretendido porque não foi possível encontrar"},
                 {"output held (a folder at its path)", "Não é possivel abrir o documento de cartas pretendido porque este já se encontra aberto."},
                 {"owner without tax number", "Não é possivel imprimir este documento porque não está definido o 'Nº de Contribuinte'"},
                 {"no \\par", ""},
                 {"missing required column", ""}})
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(backend), QLatin1String(fault))))
                << QString::fromLatin1(backend) << QString::fromUtf8(fault) << QString::fromUtf8(message);
}

void TstLetterRun::refusals()
{
    QFETCH(QString, backend);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    Fixture f(backend);
    QVERIFY2(f.db.ok(), qPrintable(f.db.error()));
    qv::db::Connection& c = f.db.connection();
    const QString file = QStringLiteral("Carta.doc");
    writeFile(f.folder + u'/' + file, "{\\rtf1 P\\par <<nome_union>>\\par }\r\n");
    const QByteArray earlier("EARLIER DOCUMENT");
    writeFile(f.document(file), earlier);
    const qint64 contacts = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos")).toLongLong();
    LetterRequest r = f.request(file, f.both);
    if (fault == QLatin1String("typed DELETE"))
        r.strWhere = QStringLiteral("DELETE FROM tbContactos");
    else if (fault == QLatin1String("two statements"))
        r.strWhere = f.both + QStringLiteral("; DELETE FROM tbContactos");
    else if (fault == QLatin1String("second statement behind dollar quotes"))
        r.strWhere = QStringLiteral("SELECT * FROM vwContactos_Empresariais_Completos WHERE 'x' <> $$'$$; COMMIT; UPDATE tbContactos SET "
                                    "nome_union = 'HACKED'; SELECT * FROM vwContactos_Empresariais_Completos WHERE 'y' <> $$'$$");
    else if (fault == QLatin1String("second statement behind an escaped quote"))
        r.strWhere = f.both.left(f.both.indexOf(QLatin1String(" ORDER BY")))
            + QStringLiteral(" AND nome_union <> E'\\''; UPDATE tbContactos SET nome_union = 'HACKED' --'");
    else if (fault == QLatin1String("unknown view")) {
        r.strWhere.clear();
        r.view = QStringLiteral("tbUsers");
    } else if (fault == QLatin1String("missing template"))
        r.strFile = QStringLiteral("Nenhuma.doc");
    else if (fault == QLatin1String("template name with a folder"))
        r.strFile = QStringLiteral("../Carta.doc");
    else if (fault == QLatin1String("output held (a folder at its path)")) {
        QFile::remove(f.document(file));
        QVERIFY(QDir().mkpath(f.document(file)));
    } else if (fault == QLatin1String("owner without tax number"))
        QVERIFY(c.Execute(QStringLiteral("UPDATE tbContactos SET no_contribuinte = NULL WHERE contacto_id IN (SELECT contacto_id FROM tbEmpresas)")) >= 0);
    else if (fault == QLatin1String("no \\par"))
        writeFile(f.folder + u'/' + file, "{\\rtf1 nothing to split}");
    else if (fault == QLatin1String("missing required column"))
        r.strWhere = QStringLiteral("SELECT contacto_id, nome_union FROM tbContactos WHERE contacto_id = %1").arg(f.a);
    QVERIFY(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbEmpresas")).toInt() > 0);

    CaptureReporter::reports().clear();
    const LetterResult result = Abrir_Personalizado(c, r);
    QVERIFY(!result.done());
    if (message.isEmpty()) {
        QCOMPARE(CaptureReporter::reports().size(), 1);
        QCOMPARE(CaptureReporter::reports().first().value(3), QStringLiteral("Abrir_Personalizado"));
        QVERIFY(f.sp.p.messages().isEmpty()); // no box of its own: the reporter's notice alone
        QCOMPARE(f.sp.p.notices().size(), 1);
    } else {
        QCOMPARE(f.sp.p.shown.size(), 1);
        QVERIFY2(f.sp.p.shown.first().text.startsWith(message), qPrintable(f.sp.p.shown.first().text));
    }
    if (!QFileInfo(f.document(file)).isDir())
        QCOMPARE(readAll(f.document(file)), earlier);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos")).toLongLong(), contacts);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE nome_union = 'HACKED'")).toLongLong(), 0);
}

QTEST_MAIN(TstLetterRun)
#include "tst_letterrun.moc"
