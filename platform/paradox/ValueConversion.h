#pragma once
// Conversion of a field's value to another field type, used when a restructure changes a
// field's type: numbers between numeric types, anything to and from text, dates to and from
// timestamps (only when no time would be lost), bytes between binary types.

#include "platform/paradox/TableDef.h"

#include <QtCore/QVariant>

namespace px::conversion {

// Whether values of `from` can in principle become values of `to`.
bool possible(const FieldDef &from, const FieldDef &to);
// The value for field `to` (the field's own checks still apply when it is stored). Throws
// EConvertError with a Czech message when this value cannot be converted.
QVariant convert(const FieldDef &from, const FieldDef &to, const QVariant &value);

} // namespace px::conversion
