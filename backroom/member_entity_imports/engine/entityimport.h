#pragma once
/** @file The cost-entity import: the contact import run over the cost-entity file (tbEntidades_Custos,
 *  link 15, groups in tbEntidades_Custos_Tipos), with the entity file's rules: a matched contact is not
 *  added to the file, a new person's chave is its short name and an institution's none, mobiles and
 *  faxes are kind 2, telephones kind 1. */
#include "contactimport.h"

namespace qv::imports::members {

inline const QString kEntityCaption = QStringLiteral("Importação de Entidades");

/** The options of an entity run. */
ContactImportOptions EntityImportOptions(bool forceUpdate, bool transactions, const QString& user);
ContactImportResult RunEntityImport(qv::db::Connection& c, qv::db::Recordset& rs, bool forceUpdate, bool transactions, const QString& user);

} // namespace qv::imports::members
