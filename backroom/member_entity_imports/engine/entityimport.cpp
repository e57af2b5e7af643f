/*
 * Runs the shared contact import with preset rules: EntityImportOptions fills in the settings, and
 * RunEntityImport passes them with the caller's connection and recordset to RunContactImport,
 * returning its result unchanged.
 */
#include "entityimport.h"

namespace qv::imports::members {

ContactImportOptions EntityImportOptions(bool forceUpdate, bool transactions, const QString& user)
{
    // Fields not assigned below keep the defaults of ContactImportOptions.
    ContactImportOptions o;
    o.ficheiro = QStringLiteral("tbEntidades_Custos");
    o.forceUpdate = forceUpdate;
    o.transactions = transactions;
    o.user = user;
    o.progressTitle = kEntityCaption;
    o.linkMatched = false;
    o.keyFromFile = false;
    o.phoneKinds[0] = 1;
    o.phoneKinds[1] = 2;
    o.phoneKinds[2] = 2;
    return o;
}

ContactImportResult RunEntityImport(qv::db::Connection& c, qv::db::Recordset& rs, bool forceUpdate, bool transactions, const QString& user)
{
    return RunContactImport(c, rs, EntityImportOptions(forceUpdate, transactions, user));
}

} // namespace qv::imports::members
