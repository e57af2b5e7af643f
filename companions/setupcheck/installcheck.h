#pragma once
/** @file What the installation check looks at. No window here, and nothing is written: no folder,
 *  setting, shadow file or database is made by a check.
 *  Row 0, "QV Framework (Quorvel)": the run-time packages listed in <program>/Deploy/packages.txt are
 *  installed (dpkg), the suite's programs and its six plugins are present, and the data root is a folder
 *  the suite can write (or create). Row 1, "Base de dados de demonstração (SQLite)", only when IsDemo is
 *  not "0": the SQLite driver loads. Both rows' setup is <parent of the program folder>/Shared/extras/COM/
 *  setup.sh. One rule serves the window and CheckInstall. */
#include <QList>
#include <QString>
#include <QStringList>

namespace setupcheck {

struct SupportProgram {
    QString name;      ///< the display name, also what the checks look for
    QString setup;     ///< full path of its setup program
    int installed = 0; ///< 1 or 0, recorded by each refresh of the window
};

/** The program table: one row, or two when IsDemo is not "0" (a missing IsDemo counts as a
 *  demonstration installation). Reads the setting only when the data root exists. */
QList<SupportProgram> FillPrograms();
/** The row's test, by display name; false for a name not in the table. */
bool CheckProgram(const QString& name);
/** True when every row of table is installed. */
bool CheckInstall(const QList<SupportProgram>& table);

/** The setup program below the folder that holds the program folder. */
QString SetupPath();
/** The programs and plugins row 0 looks for. */
const QStringList& SuitePrograms();
const QStringList& SuitePlugins();
/** Packages of packages.txt that are not installed (names that are not package names count as missing). */
QStringList MissingPackages();

} // namespace setupcheck
