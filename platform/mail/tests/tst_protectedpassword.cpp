// Protected mail-server passwords: the stored form, legacy plain values, values that will not open,
// and the machine key file.
#include "protectedpassword.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace qv::mail;

// Each test opens its own sandbox, so none of them sees a key file left by another; the key
// appears only once something is protected.
class TstProtectedPassword : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void legacyPlainValue();
    void unreadable_data();
    void unreadable();
    void machineKeyFile();
};

void TstProtectedPassword::roundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::newRow("ascii") << "segredo123";
    QTest::newRow("accents and euro") << "pässwörd ç €";
    // Far longer than a usual password, to show that the length survives the stored form.
    QTest::newRow("long") << QString(300, u'x');
    QTest::newRow("empty stays empty") << "";
}

void TstProtectedPassword::roundTrip()
{
    QFETCH(QString, plain);
    qv::test::SandboxDirs sandbox;
    const QString stored = ProtectPassword(plain);
    // An empty password is stored as an empty text, with no prefix, so "no password" stays
    // recognisable in the settings.
    if (plain.isEmpty()) {
        QCOMPARE(stored, QString());
    } else {
        QVERIFY(stored.startsWith(QLatin1String("QVP1:")));
        QVERIFY(!stored.contains(plain));
        QVERIFY(!stored.contains(QString::fromLatin1(plain.toUtf8().toBase64())));
        QVERIFY(ProtectPassword(plain) != stored); // a fresh nonce each time
    }
    // Starts with a value no row uses, so the empty row passes only if OpenPassword really writes
    // its result.
    QString back = QStringLiteral("x");
    QVERIFY(OpenPassword(stored, &back));
    QCOMPARE(back, plain);
}

void TstProtectedPassword::legacyPlainValue()
{
    qv::test::SandboxDirs sandbox;
    QString back;
    // Without the QVP1: prefix the value is handed back as it is.
    QVERIFY(OpenPassword(QStringLiteral("antiga"), &back));
    QCOMPARE(back, QStringLiteral("antiga"));
    QVERIFY(!IsProtected(QStringLiteral("antiga")));
    QVERIFY(!QFile::exists(MachineKeyPath())); // reading a plain value makes no key
}

void TstProtectedPassword::unreadable_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("another machine's key") << "key";
    QTest::newRow("no key file") << "nokey";
    QTest::newRow("tag changed") << "tag";
    QTest::newRow("not Base64") << "base64";
    QTest::newRow("too short") << "short";
}

void TstProtectedPassword::unreadable()
{
    QFETCH(QString, damage);
    qv::test::SandboxDirs sandbox;
    // Protecting also creates the machine key, which the first two kinds of damage then replace or
    // remove.
    QString stored = ProtectPassword(QStringLiteral("segredo"));
    QVERIFY(!stored.isEmpty());
    if (damage == QLatin1String("key")) {
        QFile f(MachineKeyPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Opening for writing empties the file first, so the new key has the right length of 32
        // bytes and only its content is wrong.
        f.write(QByteArray(32, 'k'));
    } else if (damage == QLatin1String("nokey")) {
        QVERIFY(QFile::remove(MachineKeyPath()));
    } else if (damage == QLatin1String("tag")) {
        // mid(5) skips "QVP1:". Flipping one bit of the last byte keeps the length and the Base64
        // form intact, so only the check of the tag can refuse the value.
        QByteArray raw = QByteArray::fromBase64(stored.mid(5).toLatin1());
        raw[raw.size() - 1] = char(raw.at(raw.size() - 1) ^ 1);
        stored = QStringLiteral("QVP1:") + QString::fromLatin1(raw.toBase64());
    } else if (damage == QLatin1String("base64")) {
        stored = QStringLiteral("QVP1:@@não é base64@@");
    } else {
        // Four Base64 characters are three bytes: well formed, but too few to open.
        stored = QStringLiteral("QVP1:AAAA");
    }
    QString back = QStringLiteral("x"), error;
    QVERIFY(!OpenPassword(stored, &back, &error));
    // A failed call must clear the result, or a caller could go on with what the variable held
    // before.
    QCOMPARE(back, QString());
    QCOMPARE(error, QStringLiteral("A palavra-passe guardada não pode ser lida neste computador."));
}

void TstProtectedPassword::machineKeyFile()
{
    qv::test::SandboxDirs sandbox;
    QVERIFY(!ProtectPassword(QStringLiteral("a")).isEmpty());
    // Taken after the first protection, because QFileInfo may cache what it finds and the file
    // must already exist.
    const QFileInfo key(MachineKeyPath());
    QVERIFY(key.absoluteFilePath().startsWith(sandbox.dataRoot()));
    QCOMPARE(key.size(), 32);
    // The rights of everybody but the owner; neither the key file nor its folder may grant one of
    // them.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QVERIFY(!(key.permissions() & others));
    QVERIFY(key.permissions() & QFileDevice::ReadOwner);
    const QFileInfo dir(key.absolutePath());
    QVERIFY(!(dir.permissions() & others));
    QFile f(MachineKeyPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray first = f.readAll();
    f.close();
    // A second protection must leave the file alone: a new key would make every password stored
    // before it unreadable.
    QVERIFY(!ProtectPassword(QStringLiteral("b")).isEmpty());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), first); // made once, then reused
}

QTEST_GUILESS_MAIN(TstProtectedPassword)
#include "tst_protectedpassword.moc"
