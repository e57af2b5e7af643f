#pragma once
/** @file The health plan's coverages (tbPlano_Saude_Plafonds): main coverages (rubrica_id_main Null) with
 *  their group limits, and their sub-coverages with the share paid and the yearly and per-entry limits.
 *  Each save is one transaction; a row removed meanwhile is refused with RemovedMeanwhile(). Values are
 *  handed over as the boxes keep them: text as typed, numbers with a decimal comma ("1234,5", a share as
 *  its fraction "0,8"), "" for an empty box, which stores Null. Amounts are exact (qv::Currency). */
#include "catalogoutcome.h"
#include "connection.h"
#include "consolelistmodel.h"
#include <QList>
#include <QStringList>
#include <QVariant>

namespace qv::catalogs {

/** The main coverage's columns in the editor's order: code, descrit, agregado, socio, familiar, total_familia. */
const QStringList& CoverageColumns();
/** The sub-coverage's sixteen columns in the order they are written (code first, franquia_familiar_lan last). */
const QStringList& SubCoverageColumns();
/** The value kind of a sub-coverage column: 3 text, 4 euro amount, 5 share kept as a fraction, 6 whole number. */
int SubCoverageKind(const QString& column);

/** A kept value as the column's value: Null for "", text trimmed (Null when blank), an exact amount for
 *  kinds 4 and 5, a whole number for kind 6. */
QVariant KeptValue(const QString& kept, int kind);

/** The main coverage's three checks in order (number given, number numeric, description given; the refusal
 *  names the field), then the update or the insert (Outcome.id the new key). kept: CoverageColumns() order. */
Outcome SaveCoverage(qv::db::Connection& c, qint32 id, const QStringList& kept);

/** A sub-coverage: id 0 inserts under the main coverage mainId (refused without one, or when that coverage
 *  was removed meanwhile) with every value; otherwise updates the sixteen columns. kept: SubCoverageColumns()
 *  order. */
Outcome SaveSubCoverage(qv::db::Connection& c, qint32 id, qint32 mainId, const QStringList& kept);

/** The list of a main coverage's sub-coverages: key "#" + rubrica_id, text code, sub-items descrit, the
 *  share ("0,00 %") and the four yearly limits (euro). False with *error on failure. */
bool ReadSubCoverages(qv::db::Connection& c, qint32 mainId, QList<qv::console::ListRow>* rows, QString* error);

/** Removes a sub-coverage that no movement (current, historic or of inactive members) refers to; the checks
 *  and the delete are one transaction. */
Outcome RemoveSubCoverage(qv::db::Connection& c, qint32 id);

} // namespace qv::catalogs
