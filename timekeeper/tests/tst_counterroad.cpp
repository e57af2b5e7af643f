// The counter as a lawyer uses it, offscreen on both backends: the start-up through Run with his database
// login, the pending tasks and their timers, statistics, works, and the editors' call-back from another
// process while the window is hidden.
#include "counterfixture.h"
#include "taskeditors.h"
#include "frmcounter.h"
#include "frmlogin.h"
#include "general.h"
#include "modcode.h"
#include "statslistmodel.h"
#include "tasklistmodel.h"
#include "currency.h"
#include "dataenv.h"
#include "modregistry.h"
#include "modencriptserial.h"
#include "shell.h"
#include "vbruntime.h"
#include "windowprobe.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

using namespace timekeeper;
using namespace qv::outside;

namespace {

const QString kInvalid = QStringLiteral("O nome de utilizador ou palavra-passe fornecidos são inválidos.");
const QString kNotLawyer = QStringLiteral("Não existe nenhum Advogado associado ao utilizador indicado.");

QString key(qint32 task)
{
    return QStringLiteral("#") + QString::number(task);
}

qint64 entries(qv::db::Connection& c, const QString& where, const QVariantList& params = {})
{
    return c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbProcessos_Trabalhos_Tarefas_Lancamentos WHERE ") + where, params).toLongLong();
}

/** The shown controls of the window's body (below the header band, the frame's own counted) that another one
 *  covers, and the captions another control hides or that do not fit: what keeps a tab from being read. */
QStringList covered(FrmCounter* w)
{
    QList<QWidget*> shown;
    for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->isVisibleTo(w) && c != w->Frame3 && c->geometry().top() >= qv::TwipsToPixels(960))
            shown << c;
    if (w->Frame3->isVisibleTo(w))
        shown += w->Frame3->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QStringList out;
    const auto place = [w](QWidget* c) { return QRect(c->mapTo(w, QPoint(0, 0)), c->size()); };
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            if (place(shown.at(i)).intersects(place(shown.at(j))))
                out << shown.at(i)->objectName() + QStringLiteral(" / ") + shown.at(j)->objectName();
    return out + qv::test::CaptionsCovered(w) + qv::test::CaptionsCut(w);
}

/** What every road runs in: its own folders, the scripted prompter and the practice. */
struct Road {
    explicit Road(const QString& backend) : f(backend) {}
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    CounterFixture f;
};

} // namespace

class TstCounterRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        modEncriptSerial::UseEarlierForm(true);
        qv::outside::RegisterTaskCounterEditors(&timekeeper::OpenProfileConnection);
        FrmCounter::SetEndAction([this] { ++m_ended; });
    }
    void cleanup()
    {
        stopWaiting();
        delete FrmCounter::Loaded();
        for (QWidget* w : QApplication::topLevelWidgets())
            w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        State() = {};
        Data::SqlServer().Close();
        m_ended = 0;
    }
    void startUp_data() { qv::test::AddBackendRows(); }
    void startUp();
    void timers_data() { qv::test::AddBackendRows(); }
    void timers();
    void colours_data() { qv::test::AddBackendRows(); }
    void colours();
    void works_data() { qv::test::AddBackendRows(); }
    void works();
    void editors_data() { qv::test::AddBackendRows(); }
    void editors();
    void closing_data() { qv::test::AddBackendRows(); }
    void closing();
    void remoteKey_data() { qv::test::AddBackendRows(); }
    void remoteKey();

private:
    int m_ended = 0;
    QList<QTimer*> m_waits;

    void stopWaiting()
    {
        qDeleteAll(m_waits);
        m_waits.clear();
    }
    /** Runs fn on the window named name as soon as it shows, once (the code under test waits meanwhile). */
    void whenShown(const QString& name, std::function<void(QWidget*)> fn)
    {
        auto* t = new QTimer;
        m_waits << t;
        t->setInterval(5);
        connect(t, &QTimer::timeout, t, [t, name, fn] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == name && w->isVisible()) {
                    t->stop();
                    fn(w);
                    return;
                }
        });
        t->start();
    }
    /** The typed login, answered with "OK" or Enter. */
    void typeLogin(const QString& user, const QString& password, bool remember = false, bool enter = false)
    {
        whenShown(QStringLiteral("frmLogin"), [=](QWidget* w) {
            auto* d = static_cast<FrmLogin*>(w);
            d->FXUser->setText(user);
            d->FXPassword->setText(password);
            d->FXRecord->setChecked(remember);
            if (enter)
                QTest::keyClick(d->FXPassword, Qt::Key_Return);
            else
                QTest::mouseClick(d->Command1, Qt::LeftButton);
        });
    }
    /** The lawyer's remembered login: Run signs him in without a dialog. */
    FrmCounter* signIn(Road& road)
    {
        if (!road.f.ok())
            return nullptr;
        road.f.rememberLogin();
        General().Run();
        FrmCounter* w = FrmCounter::Loaded();
        return w && w->isVisible() ? w : nullptr;
    }
    static void tick(FrmCounter* w, qint32 task, bool on)
    {
        const int r = w->Tasks->findKey(key(task));
        QVERIFY2(r >= 0, qPrintable(key(task)));
        w->Tasks->setData(w->Tasks->index(r, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    static bool ticked(FrmCounter* w, qint32 task)
    {
        const int r = w->Tasks->findKey(key(task));
        return r >= 0 && w->Tasks->isTicked(r);
    }
    static QString cell(FrmCounter* w, qint32 task, int column)
    {
        const int r = w->Tasks->findKey(key(task));
        return r < 0 ? QString() : w->Tasks->index(r, column).data().toString();
    }
};

void TstCounterRoad::startUp()
{
    QFETCH(QString, backend);
    Road road(backend);
    CounterFixture& f = road.f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    General general;

    // First start: the dialog is empty; a wrong password is refused and nothing of the counter stays.
    bool empty = false;
    whenShown(QStringLiteral("frmLogin"), [&](QWidget* w) {
        auto* d = static_cast<FrmLogin*>(w);
        empty = d->FXUser->text().isEmpty() && d->FXPassword->text().isEmpty() && !d->FXRecord->isChecked();
        d->FXUser->setText(f.lawyerLogin);
        d->FXPassword->setText(QStringLiteral("errada"));
        QTest::mouseClick(d->Command1, Qt::LeftButton);
    });
    general.Run();
    QVERIFY(empty);
    QCOMPARE(road.sp.p.messages(), QStringList{kInvalid});
    QCOMPARE(road.sp.p.shown.first().title, QStringLiteral("Login"));
    QVERIFY(!FrmCounter::Loaded());

    // A database login that is no lawyer.
    road.sp.p.clear();
    typeLogin(f.otherLogin, f.otherPassword);
    general.Run();
    QCOMPARE(road.sp.p.messages(), QStringList{kNotLawyer});
    QVERIFY(!FrmCounter::Loaded());

    // A user name that tries to change the server changes nothing but the user.
    const QString evil = QStringLiteral("x;Data Source=evil");
    const auto values = TestConnectionValues(evil, QStringLiteral("p=1;q"));
    QVERIFY(values);
    QCOMPARE(values->user, evil);
    QCOMPARE(values->password, QStringLiteral("p=1;q"));
    QCOMPARE(values->dataSource, f.db->values().dataSource);
    QCOMPARE(values->initialCatalog, f.db->values().initialCatalog);
    road.sp.p.clear();
    typeLogin(evil, f.lawyerPassword);
    general.Run();
    QCOMPARE(road.sp.p.messages(), QStringList{kInvalid});

    // The lawyer, remembered ("Recordar", Enter in the password box): the counter shows his tasks.
    road.sp.p.clear();
    typeLogin(f.lawyerLogin, f.lawyerPassword, true, true);
    general.Run();
    QVERIFY2(road.sp.p.messages().isEmpty(), qPrintable(road.sp.p.messages().join(QLatin1Char('/'))));
    FrmCounter* w = FrmCounter::Loaded();
    QVERIFY(w && w->isVisible());
    QCOMPARE(State().CurrentAdvogado_ID, f.Lawyer);
    QVERIFY(w->Tasks->findKey(key(f.A1)) >= 0);
    // At the bottom right of the screen, its frame counted: 450 twips above its bottom, 15 from its right.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(w->frameGeometry().right(), screen.right() - 1);
    QCOMPARE(w->frameGeometry().bottom(), screen.bottom() - 30);
    QCOMPARE(ObterValorString(kUserKey, QStringLiteral("Remember")).toString(), QStringLiteral("1"));
    const QString scrambled = ObterValorString(kUserKey, QStringLiteral("Password")).toString();
    QVERIFY(scrambled != f.lawyerPassword);
    QCOMPARE(modEncriptSerial::DencriptSerial(scrambled), f.lawyerPassword);
    // Stored in the user's own registry file, readable by its owner only, never in the shadow file.
    const QStringList files = QDir(road.dirs.dataRoot() + QStringLiteral("/Registry")).entryList({QStringLiteral("user-*.reg")});
    QCOMPARE(files.size(), 1);
    QFile file(road.dirs.dataRoot() + QStringLiteral("/Registry/") + files.first());
    QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!QString::fromUtf8(file.readAll()).contains(f.lawyerPassword));
    QVERIFY(!modRegistry::ObterValorShadow(kUserKey, QStringLiteral("Password")).size());
    // A policy holder may work for another lawyer; the inactive colleague (activo null) is offered too.
    QVERIFY(!w->FXAdvogado_ID->isEnabled());
    QCOMPARE(w->FXAdvogado_ID->count(), 2);
    QCOMPARE(w->FXAdvogado_ID->currentText(), QStringLiteral("Helena Vasconcelos"));

    // A new start of the program logs in silently.
    delete w;
    State() = {};
    Data::SqlServer().Close();
    bool dialog = false;
    whenShown(QStringLiteral("frmLogin"), [&](QWidget* d) {
        dialog = true;
        d->close();
    });
    general.Run();
    QVERIFY(!dialog);
    stopWaiting();
    w = FrmCounter::Loaded();
    QVERIFY(w && w->isVisible());

    // "Refazer Login" opens the dialog empty; "Cancelar" forgets the login and only hides the shown window.
    whenShown(QStringLiteral("frmLogin"), [&](QWidget* d) {
        auto* login = static_cast<FrmLogin*>(d);
        empty = login->FXUser->text().isEmpty() && login->FXPassword->text().isEmpty();
        QTest::mouseClick(login->Command2, Qt::LeftButton);
    });
    w->Action(QStringLiteral("mnLogin"))->trigger();
    QVERIFY(empty);
    QCOMPARE(ObterValorString(kUserKey, QStringLiteral("Remember")).toString(), QStringLiteral("0"));
    QVERIFY(FrmCounter::Loaded() && !w->isVisible());
    QCOMPARE(m_ended, 0);
}

void TstCounterRoad::timers()
{
    QFETCH(QString, backend);
    Road road(backend);
    CounterFixture& f = road.f;
    FrmCounter* w = signIn(road);
    QVERIFY2(w, qPrintable(f.error()));
    qv::db::Connection& c = f.admin();

    // Ten minutes on the clock: "Contador" counts them, the stop stores 10 and "Acumulado" follows.
    tick(w, f.A1, true);
    QVERIFY(ticked(w, f.A1));
    f.clock.advance(600);
    w->Timer1_Timer();
    QCOMPARE(cell(w, f.A1, TaskListModel::ColContador), QStringLiteral("10:00"));
    tick(w, f.A1, false);
    QVERIFY(!ticked(w, f.A1));
    QCOMPARE(cell(w, f.A1, TaskListModel::ColAcumulado), QStringLiteral("10,00"));
    QCOMPARE(entries(c, QStringLiteral("tarefa_id = ? AND unidades = 10 AND inprogress = 0"), {f.A1}), 1);

    // 80 seconds are thrown away.
    tick(w, f.A1, true);
    f.clock.advance(80);
    tick(w, f.A1, false);
    QCOMPARE(entries(c, QStringLiteral("tarefa_id = ?"), {f.A1}), 1);

    // Multitasking off: ticking B stops A (80 minutes) and starts B.
    tick(w, f.A1, true);
    f.clock.advance(80 * 60);
    tick(w, f.B1, true);
    QVERIFY(!ticked(w, f.A1));
    QVERIFY(ticked(w, f.B1));
    QCOMPARE(cell(w, f.A1, TaskListModel::ColAcumulado), QStringLiteral("90,00"));
    QCOMPARE(entries(c, QStringLiteral("inprogress <> 0")), 1);
    tick(w, f.B1, false);
    // Multitasking on: both run.
    w->FXMultitarefa->setChecked(true);
    tick(w, f.A1, true);
    tick(w, f.B1, true);
    QVERIFY(ticked(w, f.A1) && ticked(w, f.B1));
    QCOMPARE(entries(c, QStringLiteral("inprogress <> 0")), 2);
    tick(w, f.A1, false);
    tick(w, f.B1, false);
    QCOMPARE(entries(c, QStringLiteral("inprogress <> 0")), 0);

    // The statistics: 90 minutes today show 1,50 hours. Each list draws the minutes under their caption, in
    // a last column that keeps its 1,250 twips rather than take the rest of the list's width.
    const auto minutesUnderCaption = [](QTreeView* list) {
        const QStringList away = qv::test::CellsAwayFromCaption(list);
        QVERIFY2(away.isEmpty(), qPrintable(away.join(u'\n')));
        QCOMPARE(list->columnWidth(list->model()->columnCount() - 1), qv::TwipsToPixels(1250));
    };
    // Each tab can be read whole: the lawyer list hides neither the dates nor the total (1,600 and 1,280 wide).
    for (int tab : {0, 1, 2}) {
        w->TabStrip1->setCurrentIndex(tab);
        const QStringList hidden = covered(w);
        QVERIFY2(hidden.isEmpty(), qPrintable(w->TabStrip1->tabText(tab) + u'\n' + hidden.join(u'\n')));
    }
    w->TabStrip1->setCurrentIndex(1);
    QVERIFY(w->ListView2->isVisible() && !w->ListView1->isVisible());
    QCOMPARE(w->Statistics->rowCount(), 2);
    QCOMPARE(w->FXTotal->text(), QStringLiteral("1,50"));
    minutesUnderCaption(w->ListView2);
    w->TabStrip1->setCurrentIndex(2);
    QCOMPARE(w->Totals->rowCount(), 1);
    QCOMPARE(w->Totals->rows().first().cells.last(), QStringLiteral("90,00"));
    minutesUnderCaption(w->ListView3);
    if (QTest::currentTestFailed())
        return;
    w->TabStrip1->setCurrentIndex(0);

    // A run started 3 days ago shows all its hours and stores 4,320 minutes.
    tick(w, f.A1, true);
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbProcessos_Trabalhos_Tarefas_Lancamentos SET data = ? WHERE inprogress <> 0"),
                      {f.clock.server.addDays(-3)}) == 1);
    w->Fill_Tarefas(0);
    QCOMPARE(w->SelectedTask(), w->Tasks->findKey(key(f.A1))); // a running task is selected
    w->Timer1_Timer();
    QCOMPARE(cell(w, f.A1, TaskListModel::ColContador), QStringLiteral("72:00:00"));
    tick(w, f.A1, false);
    QCOMPARE(entries(c, QStringLiteral("unidades = 4320")), 1);
    QVERIFY2(road.sp.p.messages().isEmpty(), qPrintable(road.sp.p.messages().join(QLatin1Char('/'))));
}

void TstCounterRoad::colours()
{
    QFETCH(QString, backend);
    Road road(backend);
    CounterFixture& f = road.f;
    FrmCounter* w = signIn(road);
    QVERIFY2(w, qPrintable(f.error()));
    auto colours = [w] {
        QStringList out;
        for (int r = 0; r < w->Tasks->rowCount(); ++r)
            out << w->Tasks->row(r).task.text + QLatin1Char('=') + w->Tasks->index(r, 0).data(Qt::ForegroundRole).value<QColor>().name();
        return out;
    };
    const QString blue = Colours::Blue().name(), grey = Colours::DarkGrey().name(), red = Colours::DarkRed().name(),
                  light = Colours::LightGrey().name();
    // Works A, A, B and the hidden tasks at the end: a3 (work A) and d1, whose office deadline is tomorrow.
    QCOMPARE(colours(), (QStringList{"Tarefa a2=" + blue, "Tarefa a1=" + blue, "Tarefa b1=" + grey, "Tarefa a3=" + light,
                                     "Tarefa d1=" + light}));
    w->FXEscondidas->setChecked(true);
    QCOMPARE(colours(), (QStringList{"Tarefa a2=" + blue, "Tarefa a1=" + blue, "Tarefa b1=" + grey, "Tarefa a3=" + blue,
                                     "Tarefa d1=" + red}));

    // Hiding the first task moves it to the end and selects the first row; showing it selects it again.
    const QStringList tasks{"Tarefa a1", "Tarefa b1", "Tarefa a2", "Tarefa a3", "Tarefa d1"};
    w->FXEscondidas->setChecked(false);
    w->ListView1->setCurrentIndex(w->Tasks->index(0, 0));
    w->Action(QStringLiteral("mnEsconder"))->trigger();
    QStringList order;
    for (int r = 0; r < w->Tasks->rowCount(); ++r)
        order << w->Tasks->row(r).task.text;
    QCOMPARE(order, tasks);
    QCOMPARE(w->SelectedTask(), 0);
    w->ListView1->setCurrentIndex(w->Tasks->index(2, 0));
    w->Action(QStringLiteral("mnEsconder"))->trigger();
    QCOMPARE(w->Tasks->row(w->SelectedTask()).task.text, QStringLiteral("Tarefa a2"));

    // The list's menu: a right click on a row enables the task entries, below the rows it does not.
    QWidget* viewport = w->ListView1->viewport();
    const QRect first = w->ListView1->visualRect(w->Tasks->index(w->Tasks->findKey(key(f.A3)), 0));
    QTest::mousePress(viewport, Qt::RightButton, {}, first.center());
    QTest::mouseRelease(viewport, Qt::RightButton, {}, first.center());
    QVERIFY(w->Action(QStringLiteral("mnListAbrir"))->isEnabled());
    QCOMPARE(w->Action(QStringLiteral("mnEsconder"))->text(), QStringLiteral("Tornar visível"));
    w->mnList->hide();
    const QPoint below(10, viewport->height() - 5);
    QTest::mousePress(viewport, Qt::RightButton, {}, below);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, below);
    QVERIFY(!w->Action(QStringLiteral("mnListAbrir"))->isEnabled());
    QVERIFY(w->Action(QStringLiteral("mnLancamentoNovo"))->isEnabled());
    w->mnList->hide();
}

void TstCounterRoad::works()
{
    QFETCH(QString, backend);
    Road road(backend);
    CounterFixture& f = road.f;
    FrmCounter* w = signIn(road);
    QVERIFY2(w, qPrintable(f.error()));
    qv::db::Connection& c = f.admin();

    // Assigning the judicial work C: it asks for the dates, the work editor stores them, C joins the list.
    road.sp.p.answer(qv::Mb::Yes);
    whenShown(QStringLiteral("frmTrabalhos"), [&](QWidget* d) {
        auto* list = d->findChild<QTreeWidget*>(QStringLiteral("FXLista"));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == f.WorkC)
                list->setCurrentItem(list->topLevelItem(i));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    });
    whenShown(QStringLiteral("frmDatas"), [](QWidget* d) {
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    });
    w->Action(QStringLiteral("mnNovaTarefa"))->trigger();
    QCOMPARE(road.sp.p.messages().size(), 1);
    QVERIFY(road.sp.p.messages().first().startsWith(QStringLiteral("O trabalho selecionado é do tipo Judicial")));
    QCOMPARE(road.sp.p.shown.first().title, QStringLiteral("Atribuir Novo Trabalho"));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT advogado_id FROM tbProcessos_Trabalhos WHERE trabalho_id = 3")).toInt(), f.Lawyer);
    QVERIFY(!qv::IsNoDate(c.Scalar(QStringLiteral("SELECT data_escritorio FROM tbProcessos_Trabalhos WHERE trabalho_id = 3"))));
    QVERIFY(w->Tasks->findKey(key(f.C1)) >= 0);

    // Removing a work with a running task is refused; the work stays.
    road.sp.p.clear();
    tick(w, f.A1, true);
    w->ListView1->setCurrentIndex(w->Tasks->index(w->Tasks->findKey(key(f.A2)), 0));
    road.sp.p.answer(qv::Mb::Yes);
    w->Action(QStringLiteral("mnListRemover"))->trigger();
    QCOMPARE(road.sp.p.messages(),
             (QStringList{"Deseja retirar o trabalho 'Trabalho A' das minhas tarefas pendentes?",
                          "O trabalho selecionado tem tarefas em curso.\n\r\n\rOs trabalhos com tarefas em produção não podem ser "
                          "removidos das suas tarefas.\n\r\n\rFinalize primeiro as tarefas em produção."}));
    QVERIFY(w->Tasks->findKey(key(f.A2)) >= 0);

    // "Terminar Tarefa" refuses a running task and finishes another one.
    road.sp.p.clear();
    w->ListView1->setCurrentIndex(w->Tasks->index(w->Tasks->findKey(key(f.A1)), 0));
    w->Action(QStringLiteral("mnListTerminar"))->trigger();
    QCOMPARE(road.sp.p.messages(), QStringList{"Não pode finalizar esta tarefa sem primeiro terminar o contador activo."});
    w->ListView1->setCurrentIndex(w->Tasks->index(w->Tasks->findKey(key(f.A2)), 0));
    road.sp.p.answer(qv::Mb::Yes);
    w->Action(QStringLiteral("mnListTerminar"))->trigger();
    QCOMPARE(w->Tasks->findKey(key(f.A2)), -1);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT closed FROM tbProcessos_Trabalhos_Tarefas WHERE tarefa_id = ?"), {f.A2}).toInt(), 1);
}

void TstCounterRoad::editors()
{
    QFETCH(QString, backend);
    Road road(backend);
    CounterFixture& f = road.f;
    FrmCounter* w = signIn(road);
    QVERIFY2(w, qPrintable(f.error()));
    qv::db::Connection& c = f.admin();
    auto select = [w](qint32 task) { w->ListView1->setCurrentIndex(w->Tasks->index(w->Tasks->findKey(key(task)), 0)); };
    auto shown = [](const QString& name) -> QWidget* {
        for (QWidget* x : QApplication::topLevelWidgets())
            if (x->objectName() == name && x->isVisible())
                return x;
        return nullptr;
    };

    // "Abrir Tarefa" shows the task in the task editor; closing it reports back and the task is selected.
    select(f.A1);
    w->Action(QStringLiteral("mnListAbrir"))->trigger();
    QWidget* view = shown(QStringLiteral("frmRegisto"));
    QVERIFY(view);
    QVERIFY(!view->findChild<QTreeWidget*>(QStringLiteral("FXCampos"))->findItems(QStringLiteral("Tarefa a1"), Qt::MatchExactly, 1).isEmpty());
    select(f.B1);
    view->close();
    QTRY_COMPARE(w->SelectedTask(), w->Tasks->findKey(key(f.A1)));

    // "Registar Lançamento/Despesa": the entry form books 30 timed minutes at the lawyer's price.
    select(f.B1);
    w->Action(QStringLiteral("mnListLancamento"))->trigger();
    QWidget* form = shown(QStringLiteral("frmLancamento"));
    QVERIFY(form);
    form->findChild<QSpinBox*>(QStringLiteral("FXUnidades"))->setValue(30);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(cell(w, f.B1, TaskListModel::ColAcumulado), QStringLiteral("30,00"));
    QCOMPARE(qv::Currency::fromVariant(c.Scalar(QStringLiteral("SELECT preco FROM tbProcessos_Trabalhos_Tarefas_Lancamentos "
                                                               "WHERE tarefa_id = ?"), {f.B1})),
             qv::Currency::fromRaw(7500));

    // A task whose work row is missing: "Trabalho" opens nothing and says nothing; the entry asks for the dossier.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbProcessos_Trabalhos_Tarefas SET trabalho_id = 99 WHERE tarefa_id = ?"), {f.A2}) == 1);
    select(f.A2);
    w->Action(QStringLiteral("mnListAbrirTrabalho"))->trigger();
    QVERIFY(!shown(QStringLiteral("frmRegisto")));
    w->Action(QStringLiteral("mnListLancamento"))->trigger();
    QCOMPARE(road.sp.p.messages(),
             QStringList{"Erro no campo Processo_ID. Não foi possível iniciar o registo. Contacto o Administrador do Sistema."});
}

void TstCounterRoad::closing()
{
    QFETCH(QString, backend);
    Road road(backend);
    CounterFixture& f = road.f;
    FrmCounter* w = signIn(road);
    QVERIFY2(w, qPrintable(f.error()));
    // The close button and "Sair" hide a shown window; the program goes on.
    w->close();
    QVERIFY(!w->isVisible());
    w->Action(QStringLiteral("mnContador"))->trigger();
    QVERIFY(w->isVisible());
    tick(w, f.A1, true);
    w->Action(QStringLiteral("mnSair"))->trigger();
    QVERIFY(!w->isVisible());
    QCOMPARE(m_ended, 0);
    // Hidden with a running task: the question; No keeps it, Yes ends it and the entry keeps running.
    road.sp.p.answer(qv::Mb::No);
    w->Action(QStringLiteral("mnSair"))->trigger();
    QCOMPARE(m_ended, 0);
    QCOMPARE(road.sp.p.shown.last().title, QStringLiteral("Fechar Aplicação"));
    road.sp.p.answer(qv::Mb::Yes);
    w->Action(QStringLiteral("mnSair"))->trigger();
    QCOMPARE(m_ended, 1);
    QCOMPARE(entries(f.admin(), QStringLiteral("inprogress <> 0 AND data_fim IS NULL")), 1);
}

void TstCounterRoad::remoteKey()
{
    QFETCH(QString, backend);
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no D-Bus session bus");
    Road road(backend);
    CounterFixture& f = road.f;
    FrmCounter* w = signIn(road);
    QVERIFY2(w, qPrintable(f.error()));
    qv::db::Connection& c = f.admin();
    w->hide();
    auto remoteKey = [](qint32 id, qint32 flag) -> QString {
        QProcess p;
        p.start(qv::ProgramDir() + QStringLiteral("/counterremote"), {QString::number(id), QString::number(flag)});
        // This process serves the call meanwhile.
        if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000))
            return QStringLiteral("counterremote did not end");
        return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAllStandardError());
    };

    // 4003: a task saved by an editor of another program; the hidden window refills and selects it.
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, closed, escondida) "
                                     "VALUES (16, 1, 'Tarefa nova', 0, 0)")) == 1);
    QString failure = remoteKey(16, kFlagTask);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(w->SelectedTask(), w->Tasks->findKey(key(16)));
    QVERIFY(w->SelectedTask() >= 0);
    QVERIFY(!w->isVisible());

    // 4004 on the statistics tab: the entry is listed and selected; on the totals tab nothing is refilled.
    w->TabStrip1->setCurrentIndex(1);
    QCOMPARE(w->Statistics->rowCount(), 0);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos (tarefa_id, trabalho_id, processo_id, "
                                     "contacto_id, data, data_fim, advogado_id, base_id, unidades, inprogress, closed) "
                                     "VALUES (11, 1, 1, 511, ?, ?, 501, 1, 45, 0, 0)"),
                      {f.clock.server, f.clock.server}) == 1);
    const qint32 entry = c.Scalar(QStringLiteral("SELECT MAX(lancamento_id) FROM tbProcessos_Trabalhos_Tarefas_Lancamentos")).toInt();
    failure = remoteKey(entry, kFlagEntry);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(w->Statistics->rowCount(), 1);
    QCOMPARE(w->ListView2->currentIndex().row(), 0);
    QCOMPARE(w->FXTotal->text(), QStringLiteral("0,75"));
    w->TabStrip1->setCurrentIndex(2);
    QCOMPARE(w->Totals->rowCount(), 1);
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbProcessos_Trabalhos_Tarefas_Lancamentos SET unidades = 60")) == 1);
    failure = remoteKey(entry, kFlagEntry);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(w->Totals->rows().first().cells.last(), QStringLiteral("45,00"));
}

QTEST_MAIN(TstCounterRoad)
#include "tst_counterroad.moc"
