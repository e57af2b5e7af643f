#pragma once
/** @file Named counters of tbContadores (nome, contador): take the current value and raise it by one in
 *  one atomic step inside the caller's transaction (UPDATE ... RETURNING), so two users never get the same number. */
#include "connection.h"
#include <optional>

namespace qv::db {

class Counters {
public:
    /** Returns the value before raising it; nullopt when the counter row does not exist or the update fails. */
    static std::optional<qint64> Take(Connection& c, const QString& name);
    /** Reads without raising. */
    static std::optional<qint64> Peek(Connection& c, const QString& name);
};

} // namespace qv::db
