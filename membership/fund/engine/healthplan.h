#pragma once
/** @file The member's health plan (frmSeguro, frmFamilias_record) without widgets: the subscription (seguro and
 *  no_diverso1 written together as 1 or 0, with the three dates), the family list of vwPlano_Saude_Familias
 *  (the member's system row has no family id), a family member's row with its checks, and its removal, refused
 *  while a movement of the member carries its kinship code. Each write is one transaction. */
#include "fundoutcome.h"
#include "recordset.h"
#include <QVariant>
#include <optional>

namespace qv::db {
class Connection;
}

namespace qv::membership::fund {

struct PlanRow {
    bool found = false;
    QVariant noDiverso1, data, carencia, rescisao;
    /** Ticked unless no_diverso1 is Null, blank after trimming or "0". */
    bool subscribed() const;
};
std::optional<PlanRow> ReadPlanRow(qv::db::Connection& c, qint32 contactId, QString* error);

/** "&OK": seguro and no_diverso1 1 or 0, the three dates (Null for the empty date). */
Outcome SavePlan(qv::db::Connection& c, qint32 contactId, bool ticked, const QVariant& data, const QVariant& carencia,
                 const QVariant& rescisao);

/** The member's family: socio_familia_id (Null for the system row), nome, grau_descrit, data_nascimento. */
qv::db::RecordsetPtr FamilyList(qv::db::Connection& c, qint32 contactId, QString* error);

/** Deletes the family row unless a movement of the member carries its code. */
Outcome RemoveFamilyMember(qv::db::Connection& c, qint32 socioFamiliaId, qint32 contactId);

struct FamilyInput {
    qint32 id = 0; ///< socio_familia_id, 0 for a new one
    qint32 socioId = 0;
    QString nome;
    QVariant codAbcId, sexo, nascimento, carencia, seguradoraId;
    QString noEmpresa;
    bool inactivo = false;
};
struct FamilyRow {
    bool found = false;
    QVariant nome, codAbcId, sexo, nascimento, carencia, seguradoraId, noEmpresa, inactivo;
};
std::optional<FamilyRow> ReadFamilyMember(qv::db::Connection& c, qint32 socioFamiliaId, QString* error);
/** The four checks in order (name, code, sex, birth date), then the update or the insert; *newId receives a new
 *  row's key. */
Outcome SaveFamilyMember(qv::db::Connection& c, const FamilyInput& in, qint32* newId);

} // namespace qv::membership::fund
