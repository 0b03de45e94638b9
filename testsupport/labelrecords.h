#pragma once

#include "core/recordcursor.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// Label records in the shape of the print table (id, print_date, next_date,
// string1 ... string10). Generated records are made as the cursor reaches them, so
// that a print of 100 000 labels measures the report kit, not a table of records.
class LabelRecords : public RecordCursor
{
public:
    explicit LabelRecords(int count);
    // Eight labels from short to very long texts (five-line descriptions, locations
    // of 70 characters, long names), for looking at how a label copes.
    static LabelRecords lengthSamples();

    void First() override { m_row = 0; }
    void Next() override { ++m_row; }
    bool Eof() const override { return m_row >= m_count; }
    // Every record has the same fields: the current one answers (asking the first
    // would make it again between two fields of another record).
    bool HasField(const QString &name) const override
    {
        return m_count > 0 && row(m_row < m_count ? m_row : 0).contains(name.toLower());
    }
    QVariant FieldValue(const QString &name) const override { return row(m_row).value(name.toLower()); }

private:
    LabelRecords() = default;
    const QMap<QString, QVariant> &row(qsizetype index) const;

    QList<QMap<QString, QVariant>> m_rows; // given records; none when generated
    qsizetype m_count = 0;
    qsizetype m_row = 0;
    mutable qsizetype m_made = -1; // the generated record in m_current
    mutable QMap<QString, QVariant> m_current;
};
