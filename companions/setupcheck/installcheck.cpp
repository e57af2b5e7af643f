/*
 * Decides which support programs are needed and whether each one is usable now. FillPrograms
 * builds the rows, CheckProgram picks the test by the row's name, and CheckInstall requires every
 * row to pass. The framework test combines packages, programs, plugins and the data folder, while
 * the demo database only needs a working SQLite driver. No result is kept between calls, so a new
 * installation is noticed at the next check.
 */
#include "installcheck.h"
#include "settingskey.h"
#include "modregistry.h"
#include "shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>

namespace setupcheck {

namespace {

// These names are both the text shown in the list and the keys CheckProgram compares.
const QString kFramework = QStringLiteral("QV Framework (Quorvel)");
const QString kDemoDatabase = QStringLiteral("Base de dados de demonstração (SQLite)");
const QString kMainKey = qv::SettingsKey({qv::MainSettingsSection});

// Blank lines and lines starting with # are skipped. An unreadable file gives an empty list, just
// like a file naming no packages.
QStringList packageList()
{
    QFile f(QDir(qv::ProgramDir()).filePath(QStringLiteral("Deploy/packages.txt")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString p = line.trimmed();
        if (!p.isEmpty() && !p.startsWith(u'#'))
            out << p;
    }
    return out;
}

/** The data root, or the folder it would be made in, takes our files. */
bool dataRootUsable()
{
    QString dir = qv::CommonAppDataPath();
    // Climbs to the nearest folder that exists: for /a/b/c with only /a present, /a is tested. The
    // root is its own parent, which ends the loop.
    while (!QFileInfo::exists(dir)) {
        const QString parent = QFileInfo(dir).absolutePath();
        if (parent == dir)
            return false;
        dir = parent;
    }
    const QFileInfo fi(dir);
    return fi.isDir() && fi.isWritable();
}

bool frameworkInstalled()
{
    // The file is tested separately because MissingPackages also returns an empty list when there
    // is no package file.
    if (!QFileInfo::exists(QDir(qv::ProgramDir()).filePath(QStringLiteral("Deploy/packages.txt"))) || !MissingPackages().isEmpty())
        return false;
    const QDir programs(qv::ProgramDir());
    for (const QString& p : SuitePrograms())
        if (!QFileInfo(programs.filePath(p)).isExecutable())
            return false;
    const QDir plugins(qv::PluginDir());
    // A plugin name such as QvFinder becomes libQvFinder.so.
    for (const QString& p : SuitePlugins())
        if (!QFileInfo(plugins.filePath(QStringLiteral("lib%1.so").arg(p))).isFile())
            return false;
    return dataRootUsable();
}

bool sqliteDriverLoads()
{
    const QString name = QStringLiteral("qvsetupcheck_probe");
    bool ok = false;
    {
        // The handle must go out of scope before removeDatabase, or Qt would find the connection
        // still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // A database in memory, read-only: no file is made.
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ok = db.isValid() && db.open();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool isDemo()
{
    // Reading the settings would make the data root; without one there is no IsDemo.
    if (!QFileInfo(qv::CommonAppDataPath()).isDir())
        return true;
    const QVariant v = modRegistry::ObterValorString(kMainKey, QStringLiteral("IsDemo"));
    // Only the string "0" turns demo mode off; a missing value, another type or other text counts
    // as demo.
    return !(v.typeId() == QMetaType::QString && v.toString() == QLatin1String("0"));
}

} // namespace

QString SetupPath()
{
    // cleanPath drops a trailing slash, which would otherwise make the folder its own parent:
    // /opt/qv/bin/ gives /opt/qv, then /opt/qv/Shared/extras/COM/setup.sh.
    const QString parent = QFileInfo(QDir::cleanPath(qv::ProgramDir())).absolutePath();
    return parent + QStringLiteral("/Shared/extras/COM/setup.sh");
}

const QStringList& SuitePrograms()
{
    static const QStringList p = {QStringLiteral("QvKickoff"),        QStringLiteral("QvLauncher"),     QStringLiteral("QvSetupCheck"),
                                  QStringLiteral("QvTimeKeeper"),     QStringLiteral("QvCampaignPicker"), QStringLiteral("QvPeoplePicker"),
                                  QStringLiteral("QvQuickBar")};
    return p;
}

const QStringList& SuitePlugins()
{
    static const QStringList p = {QStringLiteral("QvFinder"),  QStringLiteral("QvWorkbench"), QStringLiteral("QvBackroom"),
                                  QStringLiteral("QvMembership"), QStringLiteral("QvLedger"), QStringLiteral("QvFileCabinet")};
    return p;
}

QStringList MissingPackages()
{
    // A name must start with a lower-case letter or digit, so dpkg-query can't take it for an
    // option. Names that don't fit go straight to the missing list.
    static const QRegularExpression valid(QStringLiteral("^[a-z0-9][a-z0-9+.-]+(:[a-z0-9]+)?$"));
    const QStringList wanted = packageList();
    QStringList query, missing;
    for (const QString& p : wanted)
        (valid.match(p).hasMatch() ? query : missing) << p;
    // Called without names, dpkg-query would list every package.
    if (query.isEmpty())
        return missing;
    QProcess dpkg;
    dpkg.start(QStringLiteral("dpkg-query"), QStringList{QStringLiteral("-W"), QStringLiteral("-f=${Package}\t${Status}\n")} + query);
    QStringList installed;
    // If dpkg-query can't run or takes over 20 seconds, nothing counts as installed and all
    // queried names are reported missing. Its exit code isn't used, since one unknown name makes
    // it non-zero although the others are still printed.
    if (dpkg.waitForFinished(20000)) {
        for (const QString& line : QString::fromUtf8(dpkg.readAllStandardOutput()).split(u'\n')) {
            const QString name = line.section(u'\t', 0, 0);
            // A removed package whose settings remain reads "deinstall ok config-files" and so
            // counts as missing.
            if (line.section(u'\t', 1) == QLatin1String("install ok installed"))
                installed << name;
        }
    }
    for (const QString& p : query) {
        // The output carries no architecture, so "libfoo:amd64" is matched by "libfoo".
        const QString bare = p.section(u':', 0, 0);
        if (!installed.contains(p) && !installed.contains(bare))
            missing << p;
    }
    return missing;
}

// The framework is always row 0, on which the form's icons rely. Both rows use the same setup
// file.
QList<SupportProgram> FillPrograms()
{
    QList<SupportProgram> table{{kFramework, SetupPath(), 0}};
    if (isDemo())
        table.append({kDemoDatabase, SetupPath(), 0});
    return table;
}

bool CheckProgram(const QString& name)
{
    if (name == kFramework)
        return frameworkInstalled();
    if (name == kDemoDatabase)
        return sqliteDriverLoads();
    // An unknown name counts as not installed.
    return false;
}

// Stops at the first program that fails; an empty table passes.
bool CheckInstall(const QList<SupportProgram>& table)
{
    for (const SupportProgram& p : table)
        if (!CheckProgram(p.name))
            return false;
    return true;
}

} // namespace setupcheck
