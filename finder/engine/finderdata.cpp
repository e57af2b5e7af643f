#include "finderdata.h"

namespace qv::finder {

QString FinderConnectionString(const QString&, const QString&, const QString&, const QString&, const QString&)
{
    return QString();
}
bool ReadConnectionSettings(const QString&, StoredConnection*) { return false; }

FinderData::FinderData()
    : m_sql(new qv::db::Connection), m_prints(new qv::db::Connection)
{
}
FinderData& FinderData::instance()
{
    static FinderData d;
    return d;
}
qv::db::Connection& FinderData::SqlServer() { return *m_sql; }
qv::db::Connection& FinderData::SqlServer_Prints() { return *m_prints; }
void FinderData::CloseAll()
{
    m_sql->Close();
    m_prints->Close();
}
void FinderData::guard(qv::db::Connection&) {}

} // namespace qv::finder
