#pragma once
/** @file Stored procedures written once in C++, registered by name, run inside the caller's transaction. */
#include "connection.h"
#include <functional>

namespace qv::db {

using ProcedureFn = std::function<RecordsetPtr(Connection& c, const QVariantList& args, bool* ok)>;

class Procedures {
public:
    /** Registers (or replaces) a procedure by name, case-insensitive. */
    static void Register(const QString& name, ProcedureFn fn);
    static bool Exists(const QString& name);
    /** Runs it on c; unknown names fail with an Error on c. */
    static RecordsetPtr Call(Connection& c, const QString& name, const QVariantList& args, bool* ok = nullptr);
};

} // namespace qv::db
