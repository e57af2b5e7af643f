#pragma once
// Fixture rows the menu administration tests share: people with and without contacts and groups, a small
// menu, triggers that refuse one deletion, and a peek at the database.
#include "connection.h"
#include "qvvariant.h"
#include <QDebug>
#include <QString>
#include <QVariantList>

namespace securitytest {

inline bool exec(qv::db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    if (c.Execute(sql, params) < 0) {
        qWarning() << "SQL failed:" << sql << c.LastErrorText();
        return false;
    }
    return true;
}

inline qint64 count(qv::db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    bool ok = false;
    const QVariant v = c.Scalar(sql, params, &ok);
    return ok ? v.toLongLong() : -1;
}

inline QVariant scalar(qv::db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    return c.Scalar(sql, params);
}

/** Empties the menu tables (the demo rows go). */
inline bool clearMenus(qv::db::Connection& c)
{
    bool ok = true;
    for (const char* t : {"tbMenu_Main", "tbMenu_Main_Sub", "tbMenu_Main_Items", "tbMenu_Main_Items_Fields",
                          "tbMenu_Main_Items_Fields_Order", "tbMenu_Main_Items_Fields_UserDefaults",
                          "tbMenu_Main_Items_Fields_Order_UserDefaults"})
        ok &= exec(c, QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    return ok;
}

/** Users &0901 ana (contact "Ana Silva"), &0902 rui (no contact), &0903 with a Null login; groups $0901
 *  "Contabilidade" and $0902 with a Null name. */
inline bool seedPeople(qv::db::Connection& c)
{
    bool ok = exec(c, QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union) VALUES (990901, 'Ana Silva')"));
    ok &= exec(c, QStringLiteral("INSERT INTO tbUsers (code, descrit, contacto_id) VALUES ('&0901', 'ana', 990901)"));
    ok &= exec(c, QStringLiteral("INSERT INTO tbUsers (code, descrit, contacto_id) VALUES ('&0902', 'rui', 990999)"));
    ok &= exec(c, QStringLiteral("INSERT INTO tbUsers (code, descrit) VALUES ('&0903', NULL)"));
    ok &= exec(c, QStringLiteral("INSERT INTO tbGroups (code, descrit) VALUES ('$0901', 'Contabilidade')"));
    ok &= exec(c, QStringLiteral("INSERT INTO tbGroups (code, descrit) VALUES ('$0902', NULL)"));
    return ok;
}

/** A trigger that refuses to delete the row of table whose column equals id. */
inline bool refuseDelete(qv::db::Connection& c, const QString& table, const QString& column, int id)
{
    if (c.backend() == qv::db::Backend::SQLite)
        return exec(c, QStringLiteral("CREATE TRIGGER tr_refuse BEFORE DELETE ON %1 WHEN old.%2 = %3 "
                                      "BEGIN SELECT RAISE(ABORT, 'recusado'); END")
                           .arg(table, column)
                           .arg(id));
    return exec(c, QStringLiteral("CREATE FUNCTION fn_refuse() RETURNS trigger AS $$ BEGIN IF OLD.%1 = %2 THEN "
                                  "RAISE EXCEPTION 'recusado'; END IF; RETURN OLD; END $$ LANGUAGE plpgsql")
                       .arg(column)
                       .arg(id))
        && exec(c, QStringLiteral("CREATE TRIGGER tr_refuse BEFORE DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION fn_refuse()")
                       .arg(table));
}

} // namespace securitytest
