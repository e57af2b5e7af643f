#include "counters.h"

namespace qv::db {

std::optional<qint64> Counters::Take(Connection& c, const QString& name)
{
    bool ok = false;
    const QVariant v = c.Scalar(QStringLiteral("UPDATE tbContadores SET contador = contador + 1 WHERE nome = ? "
                                               "RETURNING contador - 1"),
                                {name}, &ok);
    if (!ok || !v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

std::optional<qint64> Counters::Peek(Connection& c, const QString& name)
{
    bool ok = false;
    const QVariant v = c.Scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = ?"), {name}, &ok);
    if (!ok || !v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

} // namespace qv::db
