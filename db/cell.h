#pragma once

// The layer's inner form of a value ("cell"): an invalid QVariant for null, qint64
// for integers, double for floats and dates (TDateTime), QString for text. A date
// or number column may hold text that the database stored as such.

#include "db/field.h"

#include <QVariant>

namespace db::cell {

// The value as TField::AsVariant gives it.
QVariant toVariant(const QVariant &cell, TFieldType type);
QString toString(const QVariant &cell, TFieldType type);

} // namespace db::cell
