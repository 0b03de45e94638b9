/*
 * Reads and writes one column of the data set's current row, converting between typed getters and
 * setters and the stored cell. Each read fetches the cell through CurrentValue by the field's
 * index and converts it according to the cell's own stored type (qint64, double or text), not the
 * column's. Each write converts the input to the column's declared type and stores it through
 * SetCurrentValue. A value that cannot be parsed or does not fit throws EDatabaseError naming the
 * field by its display label, and nothing is stored. SetAsVariant dispatches by the variant's type
 * to SetAsString, SetAsDateTime or the private whole and fractional number steps.
 */
#include "db/field.h"

#include "db/cell.h"
#include "db/dataset.h"
#include "db/error.h"
#include "db/values.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The 32-bit bounds held as qint64 so that comparisons with 64-bit values cannot wrap; fits,
// AsInteger, and the date and fraction range checks share them.
constexpr qint64 kInt32Min = std::numeric_limits<qint32>::min();
constexpr qint64 kInt32Max = std::numeric_limits<qint32>::max();

// Builds the message for text that could not be parsed; what names the expected kind of value, and
// field is the display label.
EDatabaseError conversionError(const QString &text, const QString &what, const QString &field)
{
    return EDatabaseError(u"„%1” nie jest %2 (pole „%3”)."_s.arg(text, what, field));
}

EDatabaseError rangeError(const QString &value, const QString &field)
{
    return EDatabaseError(
        u"Wartość %1 pola „%2” wykracza poza zakres liczb całkowitych (od -2147483648 do 2147483647)."_s.arg(
            value, field));
}

EDatabaseError largeRangeError(const QString &value, const QString &field)
{
    return EDatabaseError(
        u"Wartość %1 pola „%2” wykracza poza zakres liczb całkowitych 64-bitowych."_s.arg(value, field));
}

// Whether an integer fits the column: 64 bits for ftLargeint, else 32.
bool fits(TFieldType type, qint64 value)
{
    // For example, fits(ftInteger, 3000000000) is false and fits(ftLargeint, 3000000000) is true;
    // ftAutoInc is held to 32 bits as well.
    return type == TFieldType::ftLargeint || (value >= kInt32Min && value <= kInt32Max);
}

} // namespace

TField::TField(TDataSet &dataSet, int index, QString name, TFieldType type, int size)
    : m_dataSet(dataSet), m_index(index), m_name(std::move(name)), m_type(type), m_size(size)
{ }

// Null means an invalid QVariant in the cell; a stored empty text is valid and therefore not null.
bool TField::IsNull() const { return !m_dataSet.CurrentValue(m_index).isValid(); }

void TField::Clear() { m_dataSet.SetCurrentValue(m_index, QVariant()); }

QString TField::AsString() const { return db::cell::toString(m_dataSet.CurrentValue(m_index), m_type); }

QString TField::DisplayLabel() const { return m_dataSet.DisplayLabel(m_name); }

qint32 TField::AsInteger() const
{
    // AsLargeInt does the parsing and rounding, so only the 32-bit check is added here: a stored
    // 3000000000 throws instead of wrapping.
    const qint64 value = AsLargeInt();
    if (value < kInt32Min || value > kInt32Max)
        throw rangeError(QString::number(value), DisplayLabel());
    return qint32(value);
}

qint64 TField::AsLargeInt() const
{
    const QVariant cell = m_dataSet.CurrentValue(m_index);
    if (!cell.isValid())
        return 0;
    // The branch follows the stored variant's type, so text held in a number column is parsed
    // here.
    switch (cell.typeId()) {
    case QMetaType::LongLong:
        return cell.toLongLong();
    case QMetaType::Double: {
        // A date column drops the time of day (45000.75 gives 45000); other doubles round half
        // away from zero (2.5 gives 3, -2.5 gives -3). The negated range test below also throws on
        // NaN.
        const double d = m_type == TFieldType::ftDateTime ? std::trunc(cell.toDouble()) : std::round(cell.toDouble());
        // 2^63 is the first double beyond the range.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            throw largeRangeError(AsString(), DisplayLabel());
        return qint64(d);
    }
    default: {
        const QString text = cell.toString();
        // Blank text reads as 0, the same as null.
        if (text.trimmed().isEmpty())
            return 0;
        const auto parsed = db::values::parseInteger(text);
        if (!parsed)
            throw conversionError(text, u"poprawną liczbą całkowitą"_s, DisplayLabel());
        return *parsed;
    }
    }
}

TDateTime TField::AsDateTime() const
{
    const QVariant cell = m_dataSet.CurrentValue(m_index);
    if (!cell.isValid())
        return 0;
    switch (cell.typeId()) {
    case QMetaType::LongLong:
        // An integer cell is taken as a whole day number.
        return TDateTime(cell.toLongLong());
    case QMetaType::Double:
        return cell.toDouble();
    default: {
        const QString text = cell.toString();
        if (text.trimmed().isEmpty())
            return 0;
        const auto parsed = db::values::parseDateTime(text);
        if (!parsed)
            throw conversionError(text, u"poprawną datą"_s, DisplayLabel());
        return *parsed;
    }
    }
}

QVariant TField::AsVariant() const { return db::cell::toVariant(m_dataSet.CurrentValue(m_index), m_type); }

void TField::SetAsString(const QString &value)
{
    // A text column stores the input exactly as typed, so blank text never empties it here.
    if (m_type == TFieldType::ftString) {
        m_dataSet.SetCurrentValue(m_index, value);
        return;
    }
    // Empty text empties a number or date column.
    if (value.trimmed().isEmpty()) {
        m_dataSet.SetCurrentValue(m_index, QVariant());
        return;
    }
    // ftString was already handled above; its case only keeps every enum value in the switch.
    switch (m_type) {
    case TFieldType::ftString:
        break;
    case TFieldType::ftAutoInc:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: {
        const auto parsed = db::values::parseInteger(value);
        if (!parsed)
            throw conversionError(value, u"poprawną liczbą całkowitą"_s, DisplayLabel());
        // A parsed value beyond 32 bits is refused for ftAutoInc and ftInteger; the message shows
        // the trimmed input.
        if (!fits(m_type, *parsed))
            throw rangeError(value.trimmed(), DisplayLabel());
        // Whole numbers are stored as qint64 whatever the column's width, which is the integer
        // form AsLargeInt reads back.
        m_dataSet.SetCurrentValue(m_index, QVariant(qint64(*parsed)));
        break;
    }
    case TFieldType::ftFloat: {
        const auto parsed = db::values::parseFloat(value);
        if (!parsed)
            throw conversionError(value, u"poprawną liczbą"_s, DisplayLabel());
        m_dataSet.SetCurrentValue(m_index, QVariant(*parsed));
        break;
    }
    case TFieldType::ftDateTime: {
        const auto parsed = db::values::parseDateTime(value);
        if (!parsed)
            throw conversionError(value, u"poprawną datą"_s, DisplayLabel());
        m_dataSet.SetCurrentValue(m_index, QVariant(*parsed));
        break;
    }
    }
}

// Every 32-bit value fits any whole-number column, so the range check never fires here.
void TField::SetAsInteger(qint32 value)
{
    setWholeNumber(value);
}

void TField::SetAsDateTime(TDateTime value)
{
    switch (m_type) {
    case TFieldType::ftString:
        m_dataSet.SetCurrentValue(m_index, db::values::displayText(value));
        return;
    case TFieldType::ftFloat:
    case TFieldType::ftDateTime:
        m_dataSet.SetCurrentValue(m_index, QVariant(double(value)));
        return;
    case TFieldType::ftAutoInc:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: {
        // Integer columns keep only whole days (45000.75 gives 45000). The bound here is 32 bits
        // for every integer column, ftLargeint included.
        const double days = std::trunc(value);
        if (!(days >= double(kInt32Min) && days <= double(kInt32Max)))
            throw rangeError(QString::number(days, 'f', 0), DisplayLabel());
        m_dataSet.SetCurrentValue(m_index, QVariant(qint64(days)));
        return;
    }
    }
}

// A value goes in by its own type: text as typed, a date as a date, a whole or a
// fractional number as a number; whatever else by its text.
void TField::SetAsVariant(const QVariant &value)
{
    // An invalid or null variant clears the cell instead of being converted.
    if (!value.isValid() || value.isNull()) {
        Clear();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        SetAsString(value.toString());
        return;
    // A date that is no date is empty, not day 0.
    case QMetaType::QDateTime:
        if (value.toDateTime().isValid())
            SetAsDateTime(dates::fromQDateTime(value.toDateTime()));
        else
            Clear();
        return;
    case QMetaType::QDate:
        if (value.toDate().isValid())
            SetAsDateTime(dates::fromQDate(value.toDate()));
        else
            Clear();
        return;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: {
        // Bool converts too (true gives 1). A value that does not convert to qint64 is reported as
        // out of range, not as a parse error.
        bool ok = false;
        const qint64 whole = value.toLongLong(&ok);
        if (!ok)
            throw rangeError(value.toString(), DisplayLabel());
        setWholeNumber(whole);
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        setFractionalNumber(value.toDouble());
        return;
    default:
        SetAsString(value.toString());
    }
}

void TField::setWholeNumber(qint64 value)
{
    switch (m_type) {
    case TFieldType::ftString:
        // A text column receives the decimal digits, for example 42 gives "42".
        m_dataSet.SetCurrentValue(m_index, QString::number(value));
        return;
    case TFieldType::ftFloat:
    case TFieldType::ftDateTime:
        // Float and date columns store the value as a double; in a date column it is a day number.
        m_dataSet.SetCurrentValue(m_index, QVariant(double(value)));
        return;
    case TFieldType::ftAutoInc:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        if (!fits(m_type, value))
            throw rangeError(QString::number(value), DisplayLabel());
        m_dataSet.SetCurrentValue(m_index, QVariant(value));
        return;
    }
}

void TField::setFractionalNumber(double value)
{
    switch (m_type) {
    case TFieldType::ftString:
        // Formatting through db::cell::toString as ftFloat makes the text match how a float column
        // displays the same value.
        m_dataSet.SetCurrentValue(m_index, db::cell::toString(QVariant(value), TFieldType::ftFloat));
        return;
    case TFieldType::ftFloat:
    case TFieldType::ftDateTime:
        m_dataSet.SetCurrentValue(m_index, QVariant(value));
        return;
    case TFieldType::ftAutoInc:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: {
        // An integer column takes the nearest whole number.
        const double rounded = std::round(value);
        const bool inRange = m_type == TFieldType::ftLargeint
            ? rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0
            : rounded >= double(kInt32Min) && rounded <= double(kInt32Max);
        if (!inRange)
            throw rangeError(QString::number(value), DisplayLabel());
        m_dataSet.SetCurrentValue(m_index, QVariant(qint64(rounded)));
        return;
    }
    }
}
