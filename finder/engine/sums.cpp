/*
 * Totals up to three columns in one pass over a record set and builds their captions. GetTotais
 * resolves the field names first, feeds each value that is not Null to addTo, and formats through
 * displayValue only after the last row. A failure therefore returns before any caption is made.
 * The record set is moved by the walk and set back to its first row at the end.
 */
#include "sums.h"
#include "currency.h"
#include "faultlog.h"
#include "qvvariant.h"
#include "vbruntime.h"

namespace qv::finder {

namespace {
/** Adds a value to a running total; whole numbers stay whole, everything else sums exactly in Currency. */
bool addTo(QVariant& total, const QVariant& value)
{
    // Totals start as LongLong 0, so the first value sets the type. Adding 2, 3 and 1.5 goes from
    // 2 to a whole 5, then to a Currency 6.5.
    const bool totalZero = total.typeId() == QMetaType::LongLong && total.toLongLong() == 0;
    if (totalZero) { // a total at zero takes the row's value unchanged
        total = value;
        return true;
    }
    const int a = total.typeId(), b = value.typeId();
    auto whole = [](int t) {
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::Short;
    };
    if (whole(a) && whole(b)) {
        total = total.toLongLong() + value.toLongLong();
        return true;
    }
    const auto x = qv::Currency::fromVariant(total);
    const auto y = qv::Currency::fromVariant(value);
    total = QVariant::fromValue(*x + *y);
    return true;
}

QVariant displayValue(const QVariant& total)
{
    // Currency is this library's own type, so it is handed to the formatter as a double.
    if (total.typeId() == QMetaType::fromType<qv::Currency>().id())
        return QVariant(total.value<qv::Currency>().toDouble());
    return total;
}
} // namespace

QString ZeroSumCaption(const QString& tag, const QString& format)
{
    return tag + QLatin1Char(' ') + qv::Format(QVariant(0), format);
}

SumsResult GetTotais(qv::db::Recordset& rs, const std::array<SumSpec, 3>& specs)
{
    SumsResult r;
    // This test comes before MoveFirst: a record set standing at its end counts as empty, even if
    // it has rows.
    if (rs.EOF_()) {
        r.emptyResult = true;
        return r;
    }
    rs.MoveFirst();
    if (specs[0].field.isEmpty() && specs[1].field.isEmpty() && specs[2].field.isEmpty())
        return r;
    std::array<QVariant, 3> totals{QVariant(qlonglong(0)), QVariant(qlonglong(0)), QVariant(qlonglong(0))};
    // An index of -1 marks an unused sum, which the row loop skips.
    std::array<int, 3> index{-1, -1, -1};
    for (int n = 0; n < 3; ++n) {
        if (specs[size_t(n)].field.isEmpty())
            continue;
        index[size_t(n)] = rs.FieldIndex(specs[size_t(n)].field);
        if (index[size_t(n)] < 0) {
            static_cast<qv::Outcome&>(r) = qv::Outcome::Fail(
                QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
            return r;
        }
    }
    for (; !rs.EOF_(); rs.MoveNext()) {
        for (int n = 0; n < 3; ++n) {
            if (index[size_t(n)] < 0)
                continue;
            const QVariant v = rs.Value(index[size_t(n)]);
            // Null adds nothing, so a column holding only Nulls still shows a total of 0.
            if (qv::IsEmptyOrNull(v))
                continue;
            if (!addTo(totals[size_t(n)], v)) {
                static_cast<qv::Outcome&>(r) = qv::Outcome::Fail(QStringLiteral("Type mismatch"));
                return r;
            }
        }
    }
    for (int n = 0; n < 3; ++n) {
        auto& s = r.sums[size_t(n)];
        if (specs[size_t(n)].field.isEmpty())
            continue;
        s.visible = true;
        s.caption = specs[size_t(n)].label + QStringLiteral(":  ")
            + qv::Format(displayValue(totals[size_t(n)]), specs[size_t(n)].format);
    }
    rs.MoveFirst();
    return r;
}

} // namespace qv::finder
