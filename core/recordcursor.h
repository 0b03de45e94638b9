#pragma once

#include <QString>
#include <QVariant>

// Forward-only reading of records by field name. The report engine reads its data
// through this and never knows whether a database query or an in-memory table lies
// behind it.
class RecordCursor
{
public:
    virtual ~RecordCursor() = default;

    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;

    // Field names match regardless of letter case.
    virtual bool HasField(const QString &name) const = 0;
    // Value of the current record: an invalid QVariant for an empty (null) value,
    // QDateTime for dates, qint64 / double for numbers, QString for text.
    virtual QVariant FieldValue(const QString &name) const = 0;
};
