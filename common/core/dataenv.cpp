/*
 * Hands out one connection per process, an override or a lazily created built-in one, and derives
 * the SQL backend from it.
 */
#include "dataenv.h"

namespace {
qv::db::Connection* g_override = nullptr;
bool g_everOpened = false;
}

qv::db::Connection& Data::SqlServer()
{
    if (g_override)
        return *g_override;
    static qv::db::Connection* own = new qv::db::Connection(); // lives for the process
    return *own;
}

void Data::SetSqlServer(qv::db::Connection* c)
{
    g_override = c;
}

qv::db::Backend Data::Backend()
{
    qv::db::Connection& c = SqlServer();
    // A closed connection that has a connection string still decides the backend.
    if (c.State() == 1 || !c.ConnectionString().isEmpty())
        return c.backend();
    (void)g_everOpened;
    return qv::db::Backend::SQLite;
}
