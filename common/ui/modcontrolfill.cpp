/*
 * Runs a query and turns its rows into the entries of a combo box or list box. The short overload
 * only supplies the shared SQL Server connection; the other does the work in a fixed order: check
 * the connection, open the recordset, resolve the columns, check the control type, and only then
 * clear and refill. Because clearing comes last, failures before it leave the old entries in
 * place, while a bad id later on leaves a partly filled control. Each exit after a successful open
 * closes the recordset.
 */
#include "modcontrolfill.h"
#include "dataenv.h"
#include "moddata.h"
#include "modcontrols.h"
#include "moderrors.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include <QComboBox>
#include <QListWidget>

namespace modControlFill {

namespace {

const QString kName = QStringLiteral("ControlFill");

void report(int number, const QString& description)
{
    modErrors::ReportDescription(kName, kName, QStringLiteral("modControlFill"), kName, {number, description}, true, true);
}

/** The column of that name, compared exactly. PostgreSQL folds the names a statement writes without quotes
 *  to lower case ("codABC_id AS CodABC" comes back "codabc"), so there a name equal but for case is taken too. */
int column(const qv::db::Recordset& rs, const QString& name, bool foldedNames)
{
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (rs.FieldName(i) == name)
            return i;
    // The exact pass finishes first, so with columns "codabc" and "CodABC" a request for "CodABC"
    // gives 1, not 0.
    if (foldedNames)
        for (int i = 0; i < rs.FieldCount(); ++i)
            if (rs.FieldName(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
    return -1;
}

} // namespace

void ControlFill(QObject* control, const QString& sql, const QString& textColumn, const QString& idColumn)
{
    ControlFill(Data::SqlServer(), control, sql, textColumn, idColumn);
}

void ControlFill(qv::db::Connection& c, QObject* control, const QString& sql, const QString& textColumn,
                 const QString& idColumn, const QVariantList& params)
{
    auto* combo = qobject_cast<QComboBox*>(control);
    auto* list = qobject_cast<QListWidget*>(control);
    if (c.State() != 1) {
        report(modErrors::ErrConnectionClosed, QStringLiteral("Operation is not allowed when the object is closed."));
        return;
    }
    qv::db::RecordsetPtr rs = c.OpenRecordset(sql, params);
    // A null recordset means the statement failed; the connection holds the reason.
    if (!rs) {
        report(-2147217900, c.LastErrorText());
        return;
    }
    if (rs->EOF_()) {
        rs->Close();
        return; // the control keeps its entries
    }
    const bool folded = c.backend() == qv::db::Backend::PostgreSQL;
    const int textIndex = column(*rs, textColumn, folded);
    // An empty idColumn is allowed and means entries without item data. Here -1 covers both "not
    // wanted" and "not found", so the next test looks at the name again to tell them apart.
    const int idIndex = idColumn.isEmpty() ? -1 : column(*rs, idColumn, folded);
    if (textIndex < 0 || (!idColumn.isEmpty() && idIndex < 0)) {
        rs->Close();
        return;
    }
    // Tested only once there are rows and columns, so an unsupported control goes unreported when
    // the query returns nothing.
    if (!combo && !list) {
        rs->Close();
        report(modErrors::ErrNoSuchMember, QStringLiteral("Object doesn't support this property or method"));
        return;
    }
    if (combo)
        combo->clear();
    else
        list->clear();
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QVariant text = rs->Value(textIndex);
        if (qv::IsNull(text))
            continue;
        // The entry is added first, as the list itself places it (a sorted list puts it in order).
        QListWidgetItem* item = nullptr;
        int comboIndex = -1;
        if (combo) {
            combo->addItem(modData::ValueText(text));
            // addItem() appends to a combo box, so the new entry is the last one. A sorted list
            // may put it anywhere, hence the item pointer in the other branch.
            comboIndex = combo->count() - 1;
        } else {
            // The list takes ownership of the item when it is added.
            item = new QListWidgetItem(modData::ValueText(text));
            list->addItem(item);
        }
        if (idIndex < 0)
            continue;
        const QVariant id = rs->Value(idIndex);
        bool ok = !qv::IsEmptyOrNull(id) && qv::IsNumeric(id);
        const double d = ok ? qv::ToDouble(id, &ok) : 0.0;
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is checked after
        // rounding, so 2147483647.4 still fits but 2147483647.5 overflows.
        const double whole = ok ? qv::RoundHalfEven(d, 0) : 0.0;
        // The entry of the failing row has already been added and stays, without item data.
        if (!ok || whole > 2147483647.0 || whole < -2147483648.0) {
            rs->Close();
            report(ok ? modErrors::ErrOverflow : modErrors::ErrTypeMismatch,
                   ok ? QStringLiteral("Overflow") : QStringLiteral("Type mismatch"));
            return;
        }
        if (combo)
            combo->setItemData(comboIndex, qint32(whole), modControls::ItemDataRole);
        else
            item->setData(modControls::ItemDataRole, qint32(whole));
    }
    rs->Close();
}

} // namespace modControlFill
