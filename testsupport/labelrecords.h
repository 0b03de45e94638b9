#pragma once

#include "core/recordcursor.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// Label records in memory, in the shape of the print table (id, print_date,
// next_date, string1 ... string10).
class LabelRecords : public RecordCursor
{
public:
    explicit LabelRecords(int count);
    // Eight labels from short to very long texts (five-line descriptions, locations
    // of 70 characters, long names), for looking at how a label copes.
    static LabelRecords lengthSamples();

    void First() override { m_row = 0; }
    void Next() override { ++m_row; }
    bool Eof() const override { return m_row >= m_rows.size(); }
    bool HasField(const QString &name) const override { return m_rows.value(0).contains(name.toLower()); }
    QVariant FieldValue(const QString &name) const override { return m_rows.at(m_row).value(name.toLower()); }

private:
    LabelRecords() = default;

    QList<QMap<QString, QVariant>> m_rows;
    qsizetype m_row = 0;
};
