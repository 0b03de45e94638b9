#pragma once

#include "core/codepage.h"
#include "core/datetime.h"

#include <QString>
#include <QVariant>

class TDataSet;

// ftInteger holds 32 bits, ftLargeint 64 bits.
enum class TFieldType { ftAutoInc, ftInteger, ftLargeint, ftFloat, ftDateTime, ftString };

// One column of a data set, reading and writing the current row of its data set.
// Null reads as empty text, 0 or day 0; empty text written to a date or number
// column empties it. Text is converted to the column's type (dates in the
// locale's short date and time formats, or ISO-8601).
class TField
{
public:
    TField(TDataSet &dataSet, int index, QString name, TFieldType type, int size);

    const QString &FieldName() const { return m_name; }
    // The field as the user knows it (an editor's caption), for messages; the field
    // name unless the data set was given one (TDataSet::SetDisplayLabel).
    QString DisplayLabel() const;
    TFieldType DataType() const { return m_type; }
    // Maximum number of characters of a text column (0: no limit).
    int Size() const { return m_size; }
    int Index() const { return m_index; }
    TDataSet &DataSet() const { return m_dataSet; }

    bool IsNull() const;
    void Clear();

    QString AsString() const;
    QString AsWideString() const { return AsString(); }
    AnsiString AsAnsiString() const { return toAnsi(AsString()); }
    // Throws when the value does not fit 32 bits.
    qint32 AsInteger() const;
    qint64 AsLargeInt() const;
    TDateTime AsDateTime() const;
    // Null: invalid QVariant; dates: QDateTime; integers: qint64; floats: double;
    // text: QString.
    QVariant AsVariant() const;

    void SetAsString(const QString &value);
    void SetAsWideString(const QString &value) { SetAsString(value); }
    void SetAsInteger(qint32 value);
    void SetAsDateTime(TDateTime value);
    void SetAsVariant(const QVariant &value);

private:
    // The steps of SetAsVariant for a whole and a fractional number.
    void setWholeNumber(qint64 value);
    void setFractionalNumber(double value);

    TDataSet &m_dataSet;
    int m_index;
    QString m_name;
    TFieldType m_type;
    int m_size;
};
