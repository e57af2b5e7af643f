#pragma once
/** @file What the member record's window reads and writes besides the member's row: the rows it hands to the
 *  billing and related-contact components, the kind conversions, the labour situation's cause flag, a
 *  modality's quota value, the quota tab's list and range, the lookup lists and the removal of the member row.
 *  Values go to the server as parameters; table names come from this file. Nothing here shows anything. */
#include "connection.h"
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace qv::membership {

/** The contact's row of vwClientes (handed to the billing component); null when the read fails. */
qv::db::RecordsetPtr OpenClientRow(qv::db::Connection& c, qint32 contactId);
/** The contact's row of tbContactos (its user_delete guard; handed to a related contact's component). */
qv::db::RecordsetPtr OpenContactRow(qv::db::Connection& c, qint32 contactId);
/** The member's row of tbAssociados. */
qv::db::RecordsetPtr OpenMemberRow(qv::db::Connection& c, qint32 contactId);

/** Makes the contact an organisation: its tbContactos_Institucionais row when it has none, genero_id 2; one
 *  transaction (the caller's when there is one). False with *error when a statement fails. */
bool ConvertToOrganisation(qv::db::Connection& c, qint32 contactId, QString* error);
enum class PersonConversion { Done, NoName, Failed };
/** Makes the contact a person named by its nome_union: its tbContactos_Singulares row when it has none,
 *  genero_id 1; NoName (nothing written) when nome_union is empty or Null. */
PersonConversion ConvertToPerson(qv::db::Connection& c, qint32 contactId, QString* error);

/** Whether the labour situation asks for a cause (need_causa not Null nor 0); nullopt when the read fails. */
std::optional<bool> SituationNeedsCause(qv::db::Connection& c, const QVariant& situacaoId, QString* error);
/** The quota_valor of the quota type a modality bills, as a one-column row; empty when it bills none. */
qv::db::RecordsetPtr OpenModalityQuota(qv::db::Connection& c, qint32 eventoId);

/** The quota tab's rows (quota_id, ano, mes, tipo, nome_union, data, rend1, rend2, valor, divida): the member's
 *  quotas dated from..to (whole days), of one type when tipoId is valid, by year, month and type. */
qv::db::RecordsetPtr OpenQuotaList(qv::db::Connection& c, qint32 contactId, const QDate& from, const QDate& to,
                                   const QVariant& tipoId);
/** One quota's row, the same columns. */
qv::db::RecordsetPtr OpenQuotaListRow(qv::db::Connection& c, qint32 quotaId);
/** The year of the member's last quota; 0 when none; nullopt when the read fails (*error set). */
std::optional<int> LastQuotaYear(qv::db::Connection& c, qint32 contactId, QString* error = nullptr);

/** The query of a lookup list (every column of the table, by descrit) for the member's combo boxes; the
 *  table is one of the member's lookup tables, never a value typed by the user. */
QString LookupListQuery(const QString& table);

/** Deletes the member's tbAssociados row in the caller's transaction; false with *error on a failure. */
bool RemoveMemberRow(qv::db::Connection& c, qint32 contactId, QString* error);

} // namespace qv::membership
