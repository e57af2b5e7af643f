// The record-class pool: slots, logins and the count of open record windows.
#include "classpool.h"
#include "components.h"
#include "searchstate.h"
#include <QtTest>

using namespace qv::finder;

/** A record class that counts its logins. */
class FakeRecord : public QObject {
    Q_OBJECT
public:
    static inline int logins = 0;
    static inline QString lastUser;
    QString kind;
    Q_INVOKABLE bool Login(const QString& user, const QString&)
    {
        ++logins;
        lastUser = user;
        return false; // not examined
    }
};

class TestClassPool : public QObject {
    Q_OBJECT
private slots:
    void init();
    void firstObjectAndOpens();
    void ringAndReuse();
    void countsDownNeverBelowZero();
    void emptyAndChangedClass();
    void creationFailure();

private:
    ClassPool::Creator creator();
};

ClassPool::Creator TestClassPool::creator()
{
    return [](const QString& name, qv::ComponentError* e) -> QObject* {
        if (name == "Missing.Class") {
            *e = {429, "Não é possível criar o objecto."};
            return nullptr;
        }
        auto* o = new FakeRecord;
        o->kind = name;
        return o;
    };
}

void TestClassPool::init()
{
    FakeRecord::logins = 0;
    FinderLibrary::instance().CurrentUser = "ana";
}

void TestClassPool::firstObjectAndOpens()
{
    ClassPool p;
    p.SetCreator(creator());
    p.SetVerClass("Mod.Registo");
    QVERIFY(p.Slot(0));
    QCOMPARE(FakeRecord::logins, 1);
    QCOMPARE(FakeRecord::lastUser, QString("ana"));
    QCOMPARE(p.OpenRecords(), 0); // the silent load is no open
    {
        QObject* o = p.LoadClass(false);
        QCOMPARE(o, p.Slot(0));
    }
    QCOMPARE(FakeRecord::logins, 1);
    QCOMPARE(p.OpenRecords(), 1);
    {
        QObject* o = p.LoadClass(false);
        QCOMPARE(o, p.Slot(1));
    } // a second open while the first is outstanding
    QCOMPARE(FakeRecord::logins, 2);
    QCOMPARE(p.OpenRecords(), 2);
    p.RecordClosed();
    p.RecordClosed();
    {
        QObject* o = p.LoadClass(false);
        QCOMPARE(o, p.Slot(0));
    } // all reported back: slot 0 again
    QCOMPARE(p.ClassIndex(), 0);
}

void TestClassPool::ringAndReuse()
{
    ClassPool p;
    p.SetCreator(creator());
    p.SetVerClass("Mod.Registo");
    for (int i = 0; i < ClassPool::Size; ++i)
        p.LoadClass(false);
    QCOMPARE(p.ClassIndex(), 64);
    QCOMPARE(FakeRecord::logins, 65);
    {
        QObject* o = p.LoadClass(false);
        QCOMPARE(o, p.Slot(0));
    } // the ring comes back to slot 0 without a new login
    QCOMPARE(FakeRecord::logins, 65);
    QCOMPARE(p.OpenRecords(), 66); // a reused object still opens a record window
}

void TestClassPool::countsDownNeverBelowZero()
{
    ClassPool p;
    p.SetCreator(creator());
    p.SetVerClass("Mod.Registo");
    p.LoadClass(false);
    p.RecordClosed();
    p.RecordClosed(); // a form reporting back twice
    QCOMPARE(p.OpenRecords(), 0);
    {
        QObject* o = p.LoadClass(false);
        QCOMPARE(o, p.Slot(0));
    }
}

void TestClassPool::emptyAndChangedClass()
{
    ClassPool p;
    p.SetCreator(creator());
    p.SetVerClass("Mod.Registo");
    p.LoadClass(false);
    p.LoadClass(false);
    QVERIFY(p.Slot(1));
    p.SetVerClass("Mod.Outro"); // another class empties the pool
    QCOMPARE(static_cast<FakeRecord*>(p.Slot(0))->kind, QString("Mod.Outro"));
    QVERIFY(!p.Slot(1));
    QCOMPARE(p.OpenRecords(), 0);
    p.SetVerClass(QString());
    QVERIFY(!p.Slot(0));
    p.ReleaseAll();
    for (int i = 0; i < ClassPool::Size; ++i)
        QVERIFY(!p.Slot(i));
}

void TestClassPool::creationFailure()
{
    ClassPool p;
    p.SetCreator(creator());
    p.SetVerClass("Missing.Class");
    QVERIFY(!p.LoadClass(false));
    QCOMPARE(p.OpenRecords(), 0); // nothing opened, nothing counted
    QCOMPARE(p.ClassIndex(), 0);
}

QTEST_MAIN(TestClassPool)
#include "tst_classpool.moc"
