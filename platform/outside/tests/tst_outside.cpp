// The maker's outside components through the component registry: each call on one this installation does not
// have tells the user once and nothing else, a record asked by the desktop gives its cell back, a record view
// calls its caller back when it closes, and a double registered first is kept.
#include "components.h"
#include "outside.h"
#include "outsideviews.h"
#include "testsupport.h"
#include <QWidget>
#include <QtTest>
#include <memory>

using namespace qv::outside;

namespace {

/** A caller as the desktop and the search window are: its call backs, in order. */
class Caller : public QObject {
    Q_OBJECT
public:
    QStringList calls;
    Q_INVOKABLE void RemoteActivate(const QVariant& id, const QVariant& index, const QVariant& instance, const QVariant& list,
                                    const QVariant& = QVariant())
    {
        calls << QStringLiteral("RemoteActivate:%1:%2:%3:%4").arg(id.toString(), index.toString(), instance.toString(), list.toString());
    }
    Q_INVOKABLE void RemoteKey(const QVariant& id, const QVariant& flag = QVariant())
    {
        calls << QStringLiteral("RemoteKey:%1:%2").arg(id.toString(), flag.toString());
    }
};

class Double : public QObject {
    Q_OBJECT
};

} // namespace

class TstOutside : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qv::Components::RegisterClass(QStringLiteral("QvNotify.General"), [] { return new Double; });
        RegisterOutsideComponents();
    }
    void absent_data();
    void absent();
    void viewer();
    void keepsWhatWasThere();
};

void TstOutside::absent_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("args");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("callBack");
    QTest::newRow("health plan: a tool") << InsureClass << "CallFechoAno" << 1 << "QvInsure.General" << "";
    QTest::newRow("health plan: another") << InsureClass << "CallCartasDividas" << 1 << "QvInsure.General" << "";
    QTest::newRow("billing: a client's record") << BillingClass << "Registo" << 5 << "Cobranças" << "RemoteKey:501:";
    QTest::newRow("cost editor: a new cost") << CostEditorClass << "NovoRegisto" << 4 << "Custos" << "";
    QTest::newRow("telephony client") << DialClientClass << "StartAndRegister" << 3 << "QvDialClient.General" << "";
    QTest::newRow("desktop: a communication opened") << LinklineClass << "ObjectNew" << 7 << "QvLinkline.General"
                                                      << "RemoteActivate:0:3:2:7";
    QTest::newRow("receipts: no new one") << ClientReceiptClass << "NovoRegisto" << 4 << "Recibos de clientes" << "";
}

// One notice per call, Login says nothing and answers False; the caller hears back after the call returned.
void TstOutside::absent()
{
    QFETCH(QString, cls);
    QFETCH(QString, member);
    QFETCH(int, args);
    QFETCH(QString, name);
    QFETCH(QString, callBack);
    qv::test::ScopedPrompter sp;
    std::unique_ptr<QObject> o(qv::Components::CreateObject(cls));
    QVERIFY(o);
    QVariantList login{QStringLiteral("ana"), QStringLiteral("x")};
    QVariant answer;
    QVERIFY(!qv::CallByName(o.get(), QStringLiteral("Login"), login, &answer));
    QVERIFY(sp.p.shown.isEmpty());
    Caller caller;
    const QVariant me = QVariant::fromValue<QObject*>(&caller);
    // the module protocol's arguments: record set, key, table, where, caller (index, instance, list for the desktop)
    QVariantList a;
    if (member == QLatin1String("Registo"))
        a = {QVariant(), 501, QString(), QString(), me};
    else if (member == QLatin1String("ObjectNew"))
        a = {QStringLiteral(" "), QVariant(), QVariant(), me, 3, 2, 7};
    else if (member == QLatin1String("NovoRegisto"))
        a = {QStringLiteral("Activos"), QVariant(), 0, me};
    else
        while (a.size() < args)
            a << me;
    QVERIFY(!qv::CallByName(o.get(), member, a));
    QCOMPARE(sp.p.notices(), QStringList{AbsentText(name)});
    QCOMPARE(sp.p.shown.size(), 1);
    QVERIFY(caller.calls.isEmpty());
    QTest::qWait(0);
    QCOMPARE(caller.calls, callBack.isEmpty() ? QStringList() : QStringList{callBack});
}

// A receipt's view: read only, and when it closes its caller hears the key and the flag; it owns itself.
void TstOutside::viewer()
{
    qv::test::ScopedPrompter sp;
    QPointer<QObject> o = qv::Components::CreateObject(CostReceiptClass);
    auto* v = qobject_cast<RecordViewer*>(o.data());
    QVERIFY(v);
    Caller caller;
    QVariantList a{QVariant(), QStringLiteral("17"), QString(), QString(), QVariant::fromValue<QObject*>(&caller)};
    QVERIFY(!qv::CallByName(v, QStringLiteral("Registo"), a));
    QVERIFY(v->window() && v->window()->isVisible());
    QCOMPARE(v->window()->windowTitle(), QStringLiteral("Recibo de Custos 17"));
    v->window()->close();
    QCOMPARE(caller.calls, QStringList{QStringLiteral("RemoteKey:17:2002")});
    QTRY_VERIFY(!o);
    QVERIFY(sp.p.shown.isEmpty());
}

void TstOutside::keepsWhatWasThere()
{
    std::unique_ptr<QObject> o(qv::Components::CreateObject(NotifyClass));
    QVERIFY(qobject_cast<Double*>(o.get()));
}

QTEST_MAIN(TstOutside)
#include "tst_outside.moc"
