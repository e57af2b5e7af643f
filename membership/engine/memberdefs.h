#pragma once
/** @file tbAssociados_Defs: the installation's captions and switches of the member record (first row only;
 *  none is allowed) turned into what the identification tab shows. A caption applies when it is neither
 *  Null nor the empty text; a switch is on when it is neither Null nor 0; a button shows for any value but
 *  Null and 0. DefsEffects lists, by control name, what changes (a control left out keeps its state). */
#include "recordset.h"
#include <QMap>
#include <QString>
#include <optional>

namespace qv::db {
class Connection;
}

namespace qv::membership {

struct ControlEffect {
    std::optional<bool> visible, enabled, readOnly;
    std::optional<QString> caption, toolTip, tag;
};

struct DefsEffects {
    QMap<QString, ControlEffect> controls;
    int noDiverso2Kind = 4;           ///< value kind of FXNo_Diverso2 (4 euro amount when off)
    bool noDiverso2RightAligned = true; ///< kind 4 right-aligns it
    QString noDiverso2Default;        ///< the numeric default of a new member's FXNo_Diverso2, "" none
    bool widenLabourList = false;     ///< the labour-history button is hidden: the list reaches its right edge
    QString mutualidade;              ///< the button's tag when shown ("2": health-plan mode), "" otherwise
    bool rowFound = false;
};

/** The effects of a definitions row (nullptr or past the end: no row). */
DefsEffects DefsFromRow(const qv::db::Recordset* row);
/** Reads the first row of tbAssociados_Defs; nullopt (error set) when the read fails. */
std::optional<DefsEffects> ReadDefs(qv::db::Connection& c, QString* error = nullptr);
/** The mutualidade column of the first definitions row: nullopt when there is no row; Null stays Null. */
std::optional<QVariant> ReadMutualidade(qv::db::Connection& c, QString* error = nullptr);

} // namespace qv::membership
