// Settings key names and the deployment file.
#include "settingskey.h"
#include "shell.h"

#include <QtTest>

// Table-driven checks of how settings key names are built and how single values are read from the
// deployment file. Each _data method fills the rows that the method of the same base name fetches
// column by column, so names and types must agree in both. The deployment tests steer the lookup
// through the QV_DEPLOY_FILE environment variable, which is state of the whole process, so both
// unset it. deploymentValue points it at a file in a temporary directory; deploymentFileDefault
// checks the path used when it is not set.
class TstSettingsKey : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keys_data();
    void keys();
    void deploymentValue_data();
    void deploymentValue();
    void deploymentFileDefault();
};

void TstSettingsKey::keys_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<bool>("user");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("subKey");
    QTest::newRow("root") << QStringList() << false << "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel" << "SOFTWARE\\Quorvel";
    // One part adds one step: the main section comes out as Contabilidade under the root key.
    QTest::newRow("main section") << QStringList{QString(qv::MainSettingsSection)} << false
                                  << "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade" << "SOFTWARE\\Quorvel\\Contabilidade";
    QTest::newRow("shared sub-key") << QStringList{QString(qv::SharedSettingsSection), "FND", "Pesquisa"} << false
                                    << "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Shared\\FND\\Pesquisa"
                                    << "SOFTWARE\\Quorvel\\Shared\\FND\\Pesquisa";
    // A section read from the settings that is blank keeps its empty step, as joining by hand did.
    QTest::newRow("blank section") << QStringList{QString()} << false << "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\"
                                   << "SOFTWARE\\Quorvel\\";
    // The user flag changes only the hive at the front of key; subKey never names a hive, so it
    // has the same form for both.
    QTest::newRow("user hive") << QStringList{"Outra", "Contactos"} << true
                               << "HKEY_CURRENT_USER\\SOFTWARE\\Quorvel\\Outra\\Contactos" << "SOFTWARE\\Quorvel\\Outra\\Contactos";
}

void TstSettingsKey::keys()
{
    QFETCH(QStringList, parts);
    QFETCH(bool, user);
    QFETCH(QString, key);
    QFETCH(QString, subKey);
    QCOMPARE(qv::SettingsKey(parts, user ? qv::SettingsHive::User : qv::SettingsHive::Machine), key);
    QCOMPARE(qv::SettingsSubKey(parts), subKey);
}

void TstSettingsKey::deploymentValue_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file at all
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    const QByteArray ini = "; comment\r\n[Deployment]\r\nSupportLine=210 000 000\r\nWebAddress=www.exemplo.pt\r\n"
                           "DemoPassword=a, b\\c%41\r\nDataReaderPassword=\r\nSupportPhone = \"21 0\" \r\n"
                           "[Other]\r\nHost=elsewhere\r\n";
    QTest::newRow("value") << ini << "SupportLine" << "210 000 000";
    QTest::newRow("another value") << ini << "WebAddress" << "www.exemplo.pt";
    QTest::newRow("commas, backslashes and percents as written") << ini << "DemoPassword" << "a, b\\c%41";
    // Blanks around the equals sign and after the closing quote are dropped with the quotes, while
    // the blank inside them stays: "21 0" gives 21 0.
    QTest::newRow("quoted, blanks around") << ini << "SupportPhone" << "21 0";
    // A name that is present with nothing after the equals sign yields empty text, not the
    // fallback; only an absent name does that.
    QTest::newRow("empty value") << ini << "DataReaderPassword" << "";
    QTest::newRow("missing value") << ini << "CurrentDownloadHost" << "(default)";
    // Host does exist in the file, but under [Other], so the fallback shows that only the
    // [Deployment] group is searched.
    QTest::newRow("other group only") << ini << "Host" << "(default)";
    QTest::newRow("missing file") << QByteArray() << "SupportLine" << "(default)";
}

void TstSettingsKey::deploymentValue()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("launcher.ini"));
    // With no bytes the file is not created, so path then names a missing file inside a directory
    // that exists.
    if (!file.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(file), file.size());
        // Closing flushes the buffered bytes to disk before DeploymentValue opens the same path.
        f.close();
    }
    qputenv("QV_DEPLOY_FILE", QFile::encodeName(path));
    QCOMPARE(qv::DeploymentFilePath(), path);
    QCOMPARE(qv::DeploymentValue(name, QStringLiteral("(default)")), expected);
    QCOMPARE(qv::DeploymentValue(QStringLiteral("NoSuchValue")), QString());
    qunsetenv("QV_DEPLOY_FILE");
}

void TstSettingsKey::deploymentFileDefault()
{
    // Unset here too, because a failed QCOMPARE in deploymentValue returns before reaching its own
    // qunsetenv.
    qunsetenv("QV_DEPLOY_FILE");
    QCOMPARE(qv::DeploymentFilePath(), qv::ProgramDir() + QStringLiteral("/Deploy/launcher.ini"));
}

QTEST_GUILESS_MAIN(TstSettingsKey)
#include "tst_settingskey.moc"
