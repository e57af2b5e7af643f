#include "modtestconnection.h"

namespace modTestConnection {
QString QuoteConnectionValue(const QString& value) { return value; }
QString BuildConnectionString(const QString&, const QString&, const QString&, const QString&, const QString&, int) { return QString(); }
bool Reconnect(qv::db::Connection&, const QString&, QString&) { return false; }
bool TestConnection(qv::db::Connection&, const QString&, QWidget*, QString&, bool) { return false; }
void InstallReconnectGuard(qv::db::Connection&, const QString&, std::function<void(const QString&, const QString&)>) {}
} // namespace modTestConnection
