#pragma once
/** @file How the security lists and the user picker show a user row. */
#include "qvvariant.h"
#include "values.h"
#include <QString>
#include <QVariant>

namespace qv::security {

/** The text of a user row: login and " (" contact ")" / " ", or " " without login. */
inline QString UserRowText(const QVariant& login, const QVariant& contactName)
{
    const QString l = qv::TextOrEmpty(login);
    if (l.isEmpty())
        return QStringLiteral(" ");
    const QString n = qv::TextOrEmpty(contactName);
    return n.isEmpty() ? l + QLatin1Char(' ') : l + QStringLiteral(" (") + n + QLatin1Char(')');
}

} // namespace qv::security
