#include "userdefaults.h"

namespace qv::finder {

BuiltStatement BuildSaveDefaults(const SearchDefaultsValues&, bool) { return {}; }
bool SaveDefaults_Pesquisas(qv::db::Connection&, const SearchDefaultsValues&, QString*) { return false; }
bool SaveDefaults_ColumnsWidth(qv::db::Connection&, int, const QString&, const QVector<ColumnWidth>&, QString*)
{
    return false;
}
QStringList UserDefaultTables() { return {}; }
bool ResetUserDefaults(qv::db::Connection&, int, const QString&, QString*) { return false; }

} // namespace qv::finder
