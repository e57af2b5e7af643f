/*
 * Looks up and adds users and reads the version number through a connection the caller owns.
 * EnsureAdministratorUser asks UserRegistered first and opens its transaction only when the name
 * is missing, so a repeated call writes nothing. Failures come back as nullopt, false or a cleared
 * flag, without any message.
 */
#include "launcherstore.h"
#include "counters.h"
#include "qvvariant.h"
#include <cmath>

namespace launcher {

std::optional<bool> UserRegistered(qv::db::Connection& c, const QString& name)
{
    qv::db::RecordsetPtr rs = c.OpenRecordset(QStringLiteral("SELECT user_id FROM tbUsers WHERE descrit = ?"), {name});
    if (!rs)
        return std::nullopt;
    const bool found = !rs->EOF_();
    rs->Close();
    return found;
}

bool EnsureAdministratorUser(qv::db::Connection& c, const QString& name)
{
    const std::optional<bool> found = UserRegistered(c, name);
    if (!found)
        return false;
    if (*found)
        return true;
    qv::db::Transaction tx(c);
    const std::optional<qint64> n = qv::db::Counters::Take(c, QStringLiteral("user_id"));
    // The code has room for four digits, so a number above 9999 is refused before anything is
    // inserted.
    if (!n || *n > 9999)
        return false;
    // Pads with zeros on the left: 7 becomes "&0007".
    const QString code = QStringLiteral("&%1").arg(*n, 4, 10, QLatin1Char('0'));
    // The link row finds the new user by name, so it must follow the user's own INSERT.
    return c.Execute(QStringLiteral("INSERT INTO tbUsers (code, descrit, contacto_id, disabled) VALUES (?, ?, NULL, 0)"), {code, name}) >= 0
           && c.Execute(QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) SELECT u.user_id, g.group_id, 1 "
                                       "FROM tbUsers u, tbGroups g WHERE u.descrit = ? AND g.code = ?"),
                        {name, QStringLiteral("$0001")})
                  >= 0
           && tx.commit();
}

int DatabaseVersion(qv::db::Connection& c, bool* ok)
{
    if (ok)
        *ok = false;
    qv::db::RecordsetPtr rs = c.OpenRecordset(QStringLiteral("SELECT * FROM tbVersao"));
    int version = 0;
    if (rs && !rs->EOF_()) {
        const QVariant v = rs->Value(QStringLiteral("versao"));
        bool isNum = false;
        const double d = v.toDouble(&isNum);
        if (!qv::IsEmptyOrNull(v) && isNum && v.typeId() != QMetaType::QString) {
            // So 2.5 gives 2 and 3.5 gives 4.
            version = static_cast<int>(std::nearbyint(d)); // default rounding mode: halves to even
            if (ok)
                *ok = true;
        }
    }
    if (rs)
        rs->Close();
    return version;
}

} // namespace launcher
