#pragma once
/** @file Variant values as the system uses them: Empty (nothing assigned) and Null
 *  (the database null) are distinct. An Empty variant is an invalid QVariant; a Null is a
 *  valid QVariant whose value is null (what Qt SQL returns for NULL columns). */
#include <QVariant>

namespace qv {

/** The Empty variant (nothing assigned). */
inline QVariant Empty() { return QVariant(); }
/** The Null variant (database null). */
inline QVariant Null() { return QVariant(QMetaType::fromType<std::nullptr_t>()); }
/** True for the Empty variant only. */
inline bool IsEmpty(const QVariant& v) { return !v.isValid(); }
/** True for a Null (a valid variant holding a null value), false for Empty. */
inline bool IsNull(const QVariant& v) { return v.isValid() && v.isNull(); }
/** True for Empty or Null. */
inline bool IsEmptyOrNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

} // namespace qv
