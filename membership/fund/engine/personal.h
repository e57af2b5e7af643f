#pragma once
/** @file The member's web-site credentials (frmSite) and labour situation (frmSituacao_Laboral) without
 *  widgets. The labour save archives the replaced situation with the member save's own rule
 *  (ArchiveLabourSituation) and writes the new one, in one transaction. */
#include "fundoutcome.h"
#include "recordset.h"
#include <QVariant>
#include <optional>

namespace qv::db {
class Connection;
}

namespace qv::membership::fund {

struct SiteRow {
    bool found = false;
    QVariant username, password, activo;
};
std::optional<SiteRow> ReadSite(qv::db::Connection& c, qint32 contactId, QString* error);
/** The texts trimmed (Null when empty) and the switch 1 or 0. */
Outcome SaveSite(qv::db::Connection& c, qint32 contactId, const QString& username, const QString& password, bool activo);

struct LabourRow {
    bool found = false;
    QVariant data, situacaoId, causaId, obs;
};
std::optional<LabourRow> ReadLabour(qv::db::Connection& c, qint32 contactId, QString* error);
/** Whether the situation asks for a cause (need_causa not Null and not 0); false for none. */
std::optional<bool> NeedsCause(qv::db::Connection& c, const QVariant& situacaoId, QString* error);
/** Archive (when replaced), then the four columns: the date (Null for the empty date), the situation and cause
 *  (Null for none), the observations trimmed (Null when blank). */
Outcome SaveLabour(qv::db::Connection& c, qint32 contactId, const QVariant& date, const QVariant& situacaoId,
                   const QVariant& causaId, const QString& obs);
/** The member's archived situations, the latest first: historico_id, data, laboral, causa, obs. */
qv::db::RecordsetPtr LabourHistory(qv::db::Connection& c, qint32 contactId, QString* error);
Outcome RemoveLabourHistory(qv::db::Connection& c, qint32 historicoId);

} // namespace qv::membership::fund
