/*
 * Converts the layer's cells to the values fields hand out. An invalid cell stays invalid.
 * Integers and doubles become QDateTime, text or double as the field type asks. toString gives
 * text instead, with dates through values::displayText and doubles in Polish number form; other
 * types pass through unchanged.
 */
#include "db/cell.h"

#include "core/numbertext.h"
#include "db/values.h"

namespace db::cell {

QVariant toVariant(const QVariant &cell, TFieldType type)
{
    if (!cell.isValid())
        return {};
    switch (cell.typeId()) {
    case QMetaType::LongLong:
        if (type == TFieldType::ftDateTime)
            return dates::toQDateTime(TDateTime(cell.toLongLong()));
        if (type == TFieldType::ftString)
            return QString::number(cell.toLongLong());
        if (type == TFieldType::ftFloat)
            return double(cell.toLongLong());
        // Integers in any other field type stay qint64.
        return cell;
    case QMetaType::Double:
        if (type == TFieldType::ftDateTime)
            return dates::toQDateTime(cell.toDouble());
        if (type == TFieldType::ftString)
            return toString(cell, TFieldType::ftFloat);
        return cell;
    default:
        return cell;
    }
}

QString toString(const QVariant &cell, TFieldType type)
{
    if (!cell.isValid())
        return {};
    switch (cell.typeId()) {
    case QMetaType::QString:
        return cell.toString();
    case QMetaType::LongLong:
        if (type == TFieldType::ftDateTime)
            return values::displayText(TDateTime(cell.toLongLong()));
        return QString::number(cell.toLongLong());
    case QMetaType::Double:
        if (type == TFieldType::ftDateTime)
            return values::displayText(cell.toDouble());
        return polishNumberText(cell.toDouble());
    default:
        return cell.toString();
    }
}

} // namespace db::cell
