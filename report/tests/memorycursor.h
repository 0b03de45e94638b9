/*
 * Serves a fixed list of rows through the RecordCursor interface, so tests can run the report
 * engine without a database. It counts First calls and field reads, which lets a test check how
 * much data a run touched. Rows are QMaps keyed by field name, and names are looked up with a
 * case-insensitive scan.
 */
#pragma once

#include "core/recordcursor.h"

#include <QList>
#include <QMap>

// Records in memory for the engine's tests; field names ignore letter case.
class MemoryCursor : public RecordCursor
{
public:
    using Row = QMap<QString, QVariant>;

    explicit MemoryCursor(QList<Row> rows = {}) : m_rows(std::move(rows)) { }

    void First() override
    {
        m_row = 0;
        ++firstCalls;
    }
    void Next() override { ++m_row; }
    bool Eof() const override { return m_row >= m_rows.size(); }
    bool HasField(const QString &name) const override
    {
        // Only the first row's keys count, so a cursor with no rows has no fields at all.
        return !m_rows.isEmpty() && find(m_rows.first(), name) != m_rows.first().cend();
    }
    QVariant FieldValue(const QString &name) const override
    {
        ++valueReads;
        const Row &row = m_rows.at(m_row);
        const auto it = find(row, name);
        // A name missing from the current row gives an invalid QVariant, not an error.
        return it == row.cend() ? QVariant() : *it;
    }

    int firstCalls = 0;
    mutable qint64 valueReads = 0;

private:
    // Scans linearly instead of using QMap::find, because QMap keys compare with letter case.
    static Row::const_iterator find(const Row &row, const QString &name)
    {
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it;
        return row.cend();
    }

    QList<Row> m_rows;
    qsizetype m_row = 0;
};

// n rows with the field "n" = 0, 1, ... and "name" = "rekord <n>".
inline QList<MemoryCursor::Row> numberedRows(int n)
{
    QList<MemoryCursor::Row> rows;
    for (int i = 0; i < n; ++i)
        rows.append({{QStringLiteral("n"), qint64(i)}, {QStringLiteral("name"), QStringLiteral("rekord %1").arg(i)}});
    return rows;
}
