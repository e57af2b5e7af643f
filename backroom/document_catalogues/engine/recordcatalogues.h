#pragma once
/** @file Hospitals, print templates and payment validators: the saves of their editors, each one
 *  transaction; a row removed meanwhile is refused with RemovedMeanwhile().
 *  Templates write only the two template tables (an allow-list; the table name never comes from data).
 *  Validators need the policy "#7600"; tbValidadores.contacto_id is unique, so a second validator for one
 *  user is refused even when two editors save at once. */
#include "catalogoutcome.h"
#include "connection.h"
#include <QStringList>
#include <QVariant>

namespace qv::catalogs {

/** The hospital's columns in the editor's order (code, nome, morada, code_postal, localidade, telefone1,
 *  telefone2, fax). */
const QStringList& HospitalColumns();
/** values: one typed text per column, trimmed, Null when blank. id 0 inserts (Outcome.id the new key). */
Outcome SaveHospital(qv::db::Connection& c, qint32 id, const QStringList& values);

/** True for tbDocumentos_Templates and tbDocumentos_Recibos_Templates. */
bool IsTemplateTable(const QString& table);
Outcome SaveTemplate(qv::db::Connection& c, const QString& table, qint32 id, const QString& descrit, const QString& path);

inline constexpr const char* ValidatorsPolicy = "#7600";
/** The list checks (user, then level), the policy, then the level's update or the new row. */
Outcome SaveValidator(qv::db::Connection& c, const QString& user, qint32 id, const QVariant& contactoId, const QVariant& levelId);

} // namespace qv::catalogs
