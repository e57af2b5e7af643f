// The dues windows offscreen on both backends, over the back office's connection: what each shows and the
// order Tab takes through it, and the quota payments window's run as the user meets it (the year kept as a
// whole number, the company locked once the checks pass it, a receipts search that fails ending the run
// before anything is written, each pass taking its type off the list).
#include "backroomforms.h"
#include "capturereporter.h"
#include "components.h"
#include "connection.h"
#include "console.h"
#include "dataenv.h"
#include "duesfixture.h"
#include "duesdocumentforms.h"
#include "duestestdata.h"
#include "importwindow.h"
#include "membershiplibrary.h"
#include "modregistry.h"
#include "progressrecorder.h"
#include "quotaforms.h"
#include "quotasclass.h"
#include "schemadatabase.h"
#include "testsupport.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString kQuotasClass = QStringLiteral("QvMembership.Quotas");
const QString kFinderClass = QStringLiteral("QvFinder.General");

/** A receipts search whose pick fails: it logs in, but has no OpenSearch. */
class BrokenFinder : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE bool Login(const QString&, const QString&) { return true; }
    Q_INVOKABLE void ShutDown() {}
};

/** The names Tab reaches in w, in order round the window, from first. */
QStringList tabChain(QWidget* w, const QString& first)
{
    QStringList out;
    for (QWidget* x = w->nextInFocusChain(); x && x != w; x = x->nextInFocusChain()) {
        QWidget* named = qobject_cast<QAbstractSpinBox*>(x->parentWidget()) ? x->parentWidget() : x;
        if (!(x->focusPolicy() & Qt::TabFocus) || !x->isEnabled() || !x->isVisible() || !w->isAncestorOf(x))
            continue;
        const QString name = named->objectName().isEmpty() ? QLatin1String(named->metaObject()->className()) : named->objectName();
        if (out.isEmpty() || out.constLast() != name)
            out << name;
    }
    const qsizetype at = out.indexOf(first);
    return at <= 0 ? out : out.mid(at) + out.mid(0, at);
}

} // namespace

class TstDuesImportWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CaptureReporter::install();
        qv::duesimports::RegisterQuotaForms();
        qv::dues::RegisterDuesDocumentForms();
    }
    void init();
    void cleanup();
    void frames_data();
    void frames();
    void paymentsWindow_data() { qv::test::AddBackendRows(); }
    void paymentsWindow();
    void documentPaymentsSearchFails_data() { qv::test::AddBackendRows(); }
    void documentPaymentsSearchFails();

private:
    bool open(const QString& backend);
    QWidget* show(const QString& form);
    qint64 count(const QString& sql) { return m_db->connection().Scalar(sql).toLongLong(); }

    std::unique_ptr<qv::test::SandboxDirs> m_dirs;
    std::unique_ptr<qv::test::ScopedPrompter> m_sp;
    std::unique_ptr<qv::test::ProgressRecorder> m_progress;
    std::unique_ptr<qv::test::SchemaDatabase> m_db;
    std::unique_ptr<QWidget> m_window;
    QTemporaryDir m_files;
};

void TstDuesImportWindows::init()
{
    CaptureReporter::reports().clear();
    m_dirs = std::make_unique<qv::test::SandboxDirs>();
    m_sp = std::make_unique<qv::test::ScopedPrompter>();
    m_progress = std::make_unique<qv::test::ProgressRecorder>();
    qv::Components::RegisterClass(kQuotasClass, [] { return new qv::membership::dues::Quotas; });
}

void TstDuesImportWindows::cleanup()
{
    m_window.reset();
    Data::SetSqlServer(nullptr);
    qv::Components::UnregisterClass(kFinderClass);
    qv::Components::UnregisterClass(kQuotasClass);
    qv::membership::MembershipLibrary::Reset();
    m_db.reset();
    m_progress.reset();
    m_sp.reset();
    m_dirs.reset();
}

bool TstDuesImportWindows::open(const QString& backend)
{
    m_db = std::make_unique<qv::test::SchemaDatabase>(backend);
    if (!m_db->ok())
        return false;
    const QString e = duesfixture::Apply(m_db->connection(), QStringLiteral("ana"));
    if (!e.isEmpty())
        qFatal("%s", qPrintable(e));
    if (m_db->connection().Execute(QStringLiteral("INSERT INTO tbAssociados_Empresas (empresa_id, descrit, auxiliar) VALUES "
                                                  "(9, 'Empresa Nove', 'EMP1')")) != 1)
        qFatal("%s", qPrintable(m_db->connection().LastErrorText()));
    Data::SetSqlServer(&m_db->connection());
    qv::console::BackroomSession::instance().CurrentUser = QStringLiteral("ana");
    qv::console::BackroomSession::instance().CurrentPassword = QStringLiteral("scrambled");
    return true;
}

QWidget* TstDuesImportWindows::show(const QString& form)
{
    QString error;
    m_window.reset(qv::backroom::BackroomForms::Create(form, &error));
    if (!m_window)
        qFatal("%s: %s", qPrintable(form), qPrintable(error));
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->show();
    return m_window.get();
}

void TstDuesImportWindows::frames_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("tabs");
    const QStringList tail{QStringLiteral("FXTransactions"), QStringLiteral("Command1"), QStringLiteral("Command4")};
    const struct {
        const char* form;
        QStringList tabs;
    } forms[] = {
        {"frmProcessarQuotas", {"FXTipo_ID", "FXAno", "FXMes", "FXTransactions", "Command2", "Command1"}},
        {"frmImportacaoQuotizacoes", QStringList{"FXTipo_ID"} + tail},
        {"frmImportacaoQuotizacoesPagamentos", QStringList{"FXAno", "FXMes", "FXEmpresa_ID", "ListView1", "FXAutoUpdate", "FXDividas",
                                                           "FXAnteriores", "FXAnteriorAno", "FXRendimento"} + tail},
        {"frmImportacaoDocumentos", QStringList{"FXTipo_ID", "FXData"} + tail},
        {"frmImportacaoDocumentosPagamentos", QStringList{"ListView1", "FXData", "FXDataFim", "FXBloqueados"} + tail},
    };
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")})
        for (const auto& f : forms)
            QTest::newRow(qPrintable(b + u' ' + QLatin1String(f.form))) << b << QString::fromLatin1(f.form) << f.tabs;
}

// Each window: its banner's two pictures, no ready line of the contact imports, the focus on its first control and
// Tab from there down.
void TstDuesImportWindows::frames()
{
    QFETCH(QString, backend);
    QFETCH(QString, form);
    QFETCH(QStringList, tabs);
    if (!open(backend))
        QV_REQUIRE_DATABASE(*m_db);
    QWidget* w = show(form);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    for (const char* picture : {"Image1", "Image2"}) {
        auto* image = w->findChild<QLabel*>(QLatin1String(picture));
        QVERIFY2(image && !image->pixmap().isNull() && image->isVisible(), picture);
    }
    QVERIFY(!w->findChild<QLabel*>(QStringLiteral("Label1")));
    QVERIFY(w->focusWidget());
    QCOMPARE(w->focusWidget()->objectName(), tabs.constFirst()); // the window opens on it
    QCOMPARE(tabChain(w, tabs.constFirst()), tabs);
    QVERIFY2(CaptureReporter::reports().isEmpty(), qPrintable(CaptureReporter::reports().value(0).join(u'/')));
}

void TstDuesImportWindows::paymentsWindow()
{
    QFETCH(QString, backend);
    if (!open(backend))
        QV_REQUIRE_DATABASE(*m_db);
    auto* w = static_cast<qv::imports::ImportWindow*>(show(QStringLiteral("frmImportacaoQuotizacoesPagamentos")));
    w->Rsf = duestest::readCsv("no_empresa;valor\n001;10,00\n", m_files);
    QVERIFY(w->Rsf);
    auto* ano = w->findChild<QLineEdit*>(QStringLiteral("FXAno"));
    auto* company = w->findChild<QComboBox*>(QStringLiteral("FXEmpresa_ID"));
    auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    auto* importar = w->findChild<QPushButton*>(QStringLiteral("Command4"));
    const qint64 runs = count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados"));
    const QString stop = QStringLiteral("\n\r\n\rNão é possivel continuar a operação.");
    const auto leave = [](QWidget* box, const QString& typed) {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(box, &in);
        static_cast<QLineEdit*>(box)->setText(typed);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(box, &out);
    };

    // the year is a whole-number box: a text that is no number is kept as 0, which is out of range
    company->setCurrentIndex(company->findText(QStringLiteral("Empresa Nove")));
    leave(ano, QStringLiteral("x"));
    QCOMPARE(ano->text(), QStringLiteral("0"));
    QTest::mouseClick(importar, Qt::LeftButton);
    QCOMPARE(m_sp->p.messages().value(0), QStringLiteral("O campo ANO não está num intervalo de valores válido.") + stop);
    QVERIFY(company->isEnabled()); // the checks stopped before the company
    // past the company, the warehouse missing: the company is locked for the life of the window
    leave(ano, QStringLiteral("2024,4"));
    QCOMPARE(ano->text(), QStringLiteral("2024"));
    m_sp->p.clear();
    QTest::mouseClick(importar, Qt::LeftButton);
    QCOMPARE(m_sp->p.messages().value(0), QStringLiteral("O código de armazém não está definido no registo do Windows.") + stop);
    QVERIFY(!company->isEnabled());

    // an existing receipt asked for, and the search fails: reported, nothing written, the list still free
    modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"), QStringLiteral("Armazem"),
                                    QStringLiteral("1"));
    qv::Components::RegisterClass(kFinderClass, [] { return new BrokenFinder; });
    const auto tick = [list](const char* type) {
        const auto found = list->findItems(QString::fromUtf8(type), Qt::MatchExactly);
        QVERIFY2(found.size() == 1, type);
        found.constFirst()->setCheckState(0, Qt::Checked);
    };
    tick("Sem tipo");
    tick("Fixa");
    m_sp->p.clear();
    m_sp->p.answer(qv::Mb::Yes);
    QTest::mouseClick(importar, Qt::LeftButton);
    QCOMPARE(CaptureReporter::reports().size(), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados")), runs);
    QVERIFY(list->isEnabled());
    QVERIFY(w->isVisible());

    // a new receipt: the first pass ("Fixa", first in the list) runs, the second type has no document type and
    // stops the run; each pass has taken its type off the list and shown it in FXTipo_ID
    CaptureReporter::reports().clear();
    m_sp->p.clear();
    m_sp->p.answer(qv::Mb::No);
    QTest::mouseClick(importar, Qt::LeftButton);
    QVERIFY2(m_sp->p.messages().constLast().startsWith(QStringLiteral("ERRO: Não é possivel determinar o tipo de documento")),
             qPrintable(m_sp->p.messages().join(u'|')));
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        QCOMPARE(list->topLevelItem(i)->checkState(0), Qt::Unchecked);
    QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("FXTipo_ID"))->currentText(), QStringLiteral("Sem tipo"));
    QVERIFY(!list->isEnabled());
    QVERIFY(w->isVisible());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados WHERE tipo_id = 102 AND data_fim IS NULL")), 1);
    QVERIFY2(CaptureReporter::reports().isEmpty(), qPrintable(CaptureReporter::reports().value(0).join(u'/')));
}

// The document payments window: a receipts search that fails ends the run before anything is written.
void TstDuesImportWindows::documentPaymentsSearchFails()
{
    QFETCH(QString, backend);
    if (!open(backend))
        QV_REQUIRE_DATABASE(*m_db);
    qv::Components::RegisterClass(kFinderClass, [] { return new BrokenFinder; });
    auto* w = static_cast<qv::imports::ImportWindow*>(show(QStringLiteral("frmImportacaoDocumentosPagamentos")));
    w->Rsf = duestest::readCsv("contribuinte;valor\n123456789;10,00\n", m_files);
    QVERIFY(w->Rsf);
    auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    QVERIFY(list->topLevelItemCount() > 0);
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    const qint64 runs = count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados"));
    const qint64 receipts = count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Recibos"));
    m_sp->p.answer(qv::Mb::Yes);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command4")), Qt::LeftButton);
    QCOMPARE(CaptureReporter::reports().size(), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados")), runs);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Recibos")), receipts);
    QVERIFY(w->isVisible());
}

QTEST_MAIN(TstDuesImportWindows)
#include "tst_duesimportwindows.moc"
