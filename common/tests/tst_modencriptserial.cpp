// The credential scrambler: round trips per key, avoided codes, refusals instead of empty passwords.
#include "capturereporter.h"
#include "modencriptserial.h"
#include "testsupport.h"
#include "textfile.h"
#include <QTest>

using namespace modEncriptSerial;

// Checks a scrambler that shifts each character by a character of a key made from the drive's
// serial number and repeated along the text. The tests replace the serial source with fixed
// numbers, so results do not depend on the machine. The Try forms return false with a message and
// leave the output alone, while the plain forms report the problem themselves and return an empty
// string or a failure marker. The source and the form switch are global state, reset after each
// test.
class TestModEncriptSerial : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_sandbox = std::make_unique<qv::test::SandboxDirs>(); }
    void cleanupTestCase() { m_sandbox.reset(); }
    // Qt Test runs this after each test function and each data row, also when a check has failed,
    // so a fixed serial or the earlier form cannot leak into the next one.
    void cleanup()
    {
        SetSerialSourceForTesting({});
        UseEarlierForm(false);
    }

    void roundTrips_data()
    {
        QTest::addColumn<qint32>("serial");
        QTest::addColumn<bool>("readable");
        QTest::newRow("positive") << qint32(1234567890) << true;
        QTest::newRow("negative") << qint32(-1985229329) << true;
        QTest::newRow("short") << qint32(7) << true;
        // Here the source returns no number at all. The key then falls back to "0", and text must
        // still survive the round trip.
        QTest::newRow("no volume") << qint32(0) << false;
    }
    void roundTrips()
    {
        QFETCH(qint32, serial);
        QFETCH(bool, readable);
        SetSerialSourceForTesting([=]() { return readable ? std::optional<qint32>(serial) : std::nullopt; });
        QString printable;
        // Covers each printable ASCII character, 32 to 126, and the 95 characters run through the
        // longest key several times.
        for (int c = 32; c <= 126; ++c)
            printable += QChar(c);
        const QStringList texts{printable, QStringLiteral("sa"), QStringLiteral("P@ss w0rd;\"'"), QString(40, QLatin1Char('~'))};
        for (const QString& plain : texts) {
            const QString scrambled = EncriptSerial(plain);
            // One character in gives one character out, so a scrambled text needs no more room
            // than the plain one.
            QCOMPARE(scrambled.size(), plain.size());
            const QByteArray bytes = qv::ToCp1252(scrambled);
            for (char b : bytes)
                QVERIFY2(!QByteArray("#$\x7f\x81\x8d\x8f\x90\x9d").contains(b), "an avoided code was written");
            QCOMPARE(DencriptSerial(scrambled), plain);
        }
        QCOMPARE(GetSerialNumber(), QString::number(readable ? serial : 0));
    }

    void keyShiftsAndRepeats()
    {
        SetSerialSourceForTesting([]() { return std::optional<qint32>(0); });
        // The key is the digit 0, code 48, so A goes from 65 to 113, which is q, and B from 66 to
        // 114, which is r.
        QCOMPARE(EncriptSerial(QStringLiteral("AB")), QStringLiteral("qr")); // shifted by 48 ("0")
        SetSerialSourceForTesting([]() { return std::optional<qint32>(-12345678); });
        // The key "-12345678" has nine characters, so 19 letters reach its start three times, at
        // positions 0, 9 and 18.
        const QString s = EncriptSerial(QString(19, QLatin1Char('a')));
        // 97 + 45 = 142 lies above ASCII, where Unicode and code page 1252 differ, so the byte is
        // compared after conversion.
        QCOMPARE(quint8(qv::ToCp1252(s).at(0)), quint8('a' + '-')); // a negative serial's key starts with "-"
        QCOMPARE(s.at(9), s.at(0));                     // nine key characters, then the key again
        QCOMPARE(s.at(18), s.at(0));
    }

    void emptyInput()
    {
        SetSerialSourceForTesting([]() { return std::nullopt; });
        QCOMPARE(EncriptSerial(QString()), QString());
        QCOMPARE(DencriptSerial(QString()), QString());
    }

    void refusesWhatItCannotKeep_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("accented") << QStringLiteral("coração");
        // Ç is 199 in code page 1252 and the key begins with 9, code 57. The sum is 256, one more
        // than a byte can hold.
        QTest::newRow("cedilla") << QStringLiteral("Çá");
        QTest::newRow("outside code page") << QStringLiteral("a\u0142b");
    }
    void refusesWhatItCannotKeep()
    {
        QFETCH(QString, plain);
        qv::test::ScopedPrompter prompter;
        SetSerialSourceForTesting([]() { return std::optional<qint32>(987654321); });
        QString scrambled = QStringLiteral("untouched"), message;
        // The Try form hands its message to the caller and shows nothing, and the output keeps its
        // earlier content, so a stored value is not overwritten by a failure.
        QVERIFY(!TryEncriptSerial(plain, &scrambled, &message));
        QCOMPARE(scrambled, QStringLiteral("untouched"));
        QCOMPARE(message, RefusedCharactersMessage());
        QVERIFY(prompter.p.messages().isEmpty());
        // The plain form says so to the user as well, and gives nothing to store.
        QCOMPARE(EncriptSerial(plain), QString());
        QCOMPARE(prompter.p.messages(), QStringList{RefusedCharactersMessage()});
        QCOMPARE(prompter.p.shown.first().title, QStringLiteral("Sistema de Segurança"));
    }

    void foreignTextFailsClearly()
    {
        SetSerialSourceForTesting([]() { return std::optional<qint32>(555); });
        const QString plain = QStringLiteral("a b"); // never scrambled: the blank falls below 0
        CaptureReporter::install();
        // Unscrambling subtracts the key: the blank gives 32 - 53 = -21, which is no character.
        // The marker keeps this failure apart from an empty password.
        QCOMPARE(DencriptSerial(plain), FailureMarker);
        QCOMPARE(CaptureReporter::reports().size(), 1);
        QCOMPARE(CaptureReporter::reports().first().mid(0, 4),
                 (QStringList{QStringLiteral("Sistema de Segurança"), QStringLiteral("Sistema de Segurança"),
                              QStringLiteral("modEncriptSerial"), QStringLiteral("DencriptSerial")}));
        QVERIFY(CaptureReporter::reports().first().at(4).startsWith(QStringLiteral("Error Number = 5 | Description = ")));
        QVERIFY(!CaptureReporter::reports().first().join(QString()).contains(plain)); // the secret is never reported
        CaptureReporter::uninstall();
        QString out = QStringLiteral("x"), message;
        QVERIFY(!TryDencriptSerial(plain, &out, &message));
        QCOMPARE(out, QStringLiteral("x"));
        QCOMPARE(message, CannotUnscrambleMessage());
        // With the switch on, the same failure gives an empty string in place of the marker.
        UseEarlierForm(true);
        QCOMPARE(DencriptSerial(plain), QString());
    }

    // Scrambling adds 49 for each 1 and unscrambling takes away 57 for each 9, so characters come
    // back 8 too low: s, code 115, turns into k, code 107.
    void otherMachineDiffers()
    {
        SetSerialSourceForTesting([]() { return std::optional<qint32>(11111111); });
        const QString scrambled = EncriptSerial(QStringLiteral("segredo"));
        SetSerialSourceForTesting([]() { return std::optional<qint32>(99999999); });
        QVERIFY(DencriptSerial(scrambled) != QStringLiteral("segredo"));
    }

    void driveArgument()
    {
        QString drive = QStringLiteral("  d  ");
        // The argument is changed in place: blanks are trimmed, the colon and backslash added, and
        // the letter keeps its case.
        ObterInfoDrive(drive);
        QCOMPARE(drive, QStringLiteral("d:\\"));
    }

private:
    std::unique_ptr<qv::test::SandboxDirs> m_sandbox;
};

QTEST_GUILESS_MAIN(TestModEncriptSerial)
#include "tst_modencriptserial.moc"
