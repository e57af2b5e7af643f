/*
 * Converts values to text and asks a connection about its state. The shorter overloads fill in
 * Data::Backend() or Data::SqlServer() and forward.
 */
#include "moddata.h"
#include "dataenv.h"

namespace modData {
QString SqlValue(const QVariant& value, int kind) { return SqlValue(value, kind, Data::Backend()); }
QString SqlValue(const QVariant&, int, qv::db::Backend) { return QString(); }
QString ReplaceInValue(const QVariant& value, const QString&, const QString&) { return value.toString(); }
QString Trtf(QString& text) { return Trtf(text, Data::Backend()); }
QString Trtf(QString& text, qv::db::Backend) { return text; }
// Takes constants and temporaries, which cannot bind to the QString& overloads above.
QString Trtf(const QString& text) { return text; }
QString Trtf(const QString& text, qv::db::Backend) { return text; }
QString ListField(const qv::db::Recordset&, const QString&, int) { return QString(); }
// A null recordset gives an empty string instead of being dereferenced.
QString ListField(const qv::db::RecordsetPtr& rs, const QString& f, int k) { return rs ? ListField(*rs, f, k) : QString(); }
} // namespace modData

namespace modCode {
QVariant GetServerDate() { return GetServerDate(Data::SqlServer()); }
QVariant GetServerDate(qv::db::Connection&) { return QVariant(); }
bool InTransaction() { return InTransaction(Data::SqlServer()); }
// The state is compared first, so a connection that is not open is not asked about transactions.
bool InTransaction(qv::db::Connection& c) { return c.State() == 1 && c.InTransaction(); }
} // namespace modCode
