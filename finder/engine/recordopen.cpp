#include "recordopen.h"

namespace qv::finder {

bool CallRegisto(ClassPool&, qv::db::RecordsetPtr, const QString&, QObject*, const QString&, QObject*) { return false; }
void CallNovoRegisto(ClassPool&, QObject*, QObject*) {}
QString KeyLiteral(const QVariant&, const qv::db::Dialect&) { return QString(); }
QString OneRecordQuery(const QString&, const QString&, const QVariant&, const qv::db::Dialect&) { return QString(); }
QString KeyCondition(const QString&, const QVariant&, const qv::db::Dialect&) { return QString(); }
bool ProgramFileAllowed(const QString&) { return false; }
QString ProgramFile(const QString&, const QString&) { return QString(); }

} // namespace qv::finder
