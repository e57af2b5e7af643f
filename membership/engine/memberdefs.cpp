/*
 * Turns the settings row of tbAssociados_Defs into a description of how the member form's controls
 * should look, without touching a control itself. ReadDefs fetches the rows and hands them to
 * DefsFromRow, which reads the current one, the lowest defs_id. Most columns do double duty: a
 * caption column with text both names and shows its field, and a numeric column other than 0 shows
 * its button. ReadMutualidade reads a single column of the same row for callers that need no more.
 */
#include "memberdefs.h"
#include "connection.h"
#include "qvvariant.h"
#include "values.h"
#include "vbruntime.h"

namespace qv::membership {

namespace {

bool captionApplies(const QVariant& v) { return !qv::IsEmptyOrNull(v) && !v.toString().isEmpty(); }

void showPair(DefsEffects& e, const QString& field, const QString& label, bool on)
{
    e.controls[field].visible = on;
    e.controls[label].visible = on;
}

} // namespace

DefsEffects DefsFromRow(const qv::db::Recordset* row)
{
    DefsEffects e;
    // Without a row only these three pairs are hidden; the other controls keep what DefsEffects
    // starts with, and rowFound is not set.
    if (!row || row->BOF() || row->EOF_()) {
        for (const char* f : {"FXNo_Diverso1", "FXNo_Diverso2", "FXDiverso1"})
            showPair(e, QLatin1String(f), QLatin1String(f) + QStringLiteral("_Label"), false);
        return e;
    }
    e.rowFound = true;
    auto v = [&](const char* column) { return row->Value(QLatin1String(column)); };
    auto caption = [&](const char* column, const char* field) {
        const QVariant c = v(column);
        const QString f = QLatin1String(field);
        const QString label = f + QStringLiteral("_Label");
        // Null or empty text hides field and label together and leaves the caption unset.
        if (captionApplies(c)) {
            e.controls[label].caption = c.toString();
            showPair(e, f, label, true);
        } else {
            showPair(e, f, label, false);
        }
    };
    auto button = [&](const char* column, const char* name) {
        const bool on = qv::IsNonZero(v(column));
        e.controls[QLatin1String(name)].visible = on;
        return on;
    };
    auto tooltip = [&](const char* column, const char* name) {
        const QVariant c = v(column);
        e.controls[QLatin1String(name)].toolTip = captionApplies(c) ? c.toString() : QString();
    };

    caption("no_diverso1", "FXNo_Diverso1");
    const QVariant def = v("no_diverso2_default");
    // A default that is not a number is ignored, so noDiverso2Default keeps its initial value.
    if (captionApplies(def) && qv::IsNumeric(def))
        e.noDiverso2Default = def.toString().trimmed();
    caption("situacao_laboral_id", "FXSituacao_Laboral_ID");
    caption("data_situacao_laboral", "FXData_Situacao_Laboral");
    showPair(e, QStringLiteral("FXData_Empresa"), QStringLiteral("FXData_Empresa_Label"), qv::IsNonZero(v("data_empresa")));
    const QVariant locked = v("no_diverso1_locked");
    // Text is tested before conversion, so a Null or empty setting leaves the field editable.
    e.controls[QStringLiteral("FXNo_Diverso1")].readOnly = captionApplies(locked) && qv::ToDouble(locked) != 0;
    caption("no_diverso2", "FXNo_Diverso2");
    caption("diverso1", "FXDiverso1");
    const bool rendimentos = qv::IsNonZero(v("show_rendimentos"));
    e.controls[QStringLiteral("mnTabelas")].visible = rendimentos;
    e.controls[QStringLiteral("mnRendimentos")].enabled = rendimentos;
    // When incomes are off, the menu is hidden and its entry disabled; the other two properties
    // are set only when they are on.
    if (rendimentos) {
        e.controls[QStringLiteral("mnTabelas")].enabled = true;
        e.controls[QStringLiteral("mnRendimentos")].visible = true;
    }
    // The number passes through qint64 to drop decimals, so 2.0 becomes "2". The tag is written in
    // either case and carries the initial text when the button is off.
    if (button("mutualidade", "FXMutualidade"))
        e.mutualidade = QString::number(qint64(qv::ToDouble(v("mutualidade"))));
    e.controls[QStringLiteral("FXMutualidade")].tag = e.mutualidade;
    tooltip("mutualidade_tooltip", "FXMutualidade");
    button("empresa", "FXEmpresa");
    tooltip("empresa_tooltip", "FXEmpresa");
    button("associado", "FXAssociado");
    tooltip("associado_tooltip", "FXAssociado");
    // The list is widened exactly when the button beside it is hidden.
    e.widenLabourList = !button("situacao_laboral", "FXSituacao_Laboral");
    tooltip("situacao_laboral_tooltip", "FXSituacao_Laboral");
    const QVariant format = v("no_diverso2_format");
    // Null or 0 falls back to kind 4, the only right-aligned one: an unset format gives 4 and
    // right alignment, a format of 2 gives 2 without it.
    e.noDiverso2Kind = qv::IsNonZero(format) ? int(qv::ToDouble(format)) : 4;
    e.noDiverso2RightAligned = e.noDiverso2Kind == 4;
    const bool equipment = qv::IsNonZero(v("equipamento_show"));
    e.controls[QStringLiteral("FXEquipamento_ID")].visible = equipment;
    e.controls[QStringLiteral("FXEquipamento_ID_Frame")].visible = equipment;
    return e;
}

std::optional<DefsEffects> ReadDefs(qv::db::Connection& c, QString* error)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT * FROM tbAssociados_Defs ORDER BY defs_id"));
    if (!rs) {
        if (error)
            *error = c.LastErrorText();
        return std::nullopt;
    }
    // An empty table is not an error: it gives effects with rowFound unset, while nullopt is kept
    // for a failed query.
    return DefsFromRow(rs.get());
}

std::optional<QVariant> ReadMutualidade(qv::db::Connection& c, QString* error)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT mutualidade FROM tbAssociados_Defs ORDER BY defs_id"));
    if (!rs) {
        if (error)
            *error = c.LastErrorText();
        return std::nullopt;
    }
    // nullopt also covers an empty table, but error is written only on failure. A row whose column
    // is Null still returns a value, holding that Null.
    if (rs->EOF_())
        return std::nullopt;
    return rs->Value(0);
}

} // namespace qv::membership
