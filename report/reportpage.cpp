/*
 * Keeps a page's column layout and its list of bands; column positions come either evenly from the
 * printable width or as given.
 */
#include "report/reportpage.h"

#include <algorithm>

void ReportPage::SetColumns(int columns)
{
    m_columns = std::max(columns, 0);
    m_columnPositions.clear();
    if (m_columns == 0) {
        m_columnWidth = 0;
        return;
    }
    // Even split, e.g. 190 mm printable over 3 columns gives width 63.33 and lefts 0, 63.33,
    // 126.67.
    m_columnWidth = printableWidth() / m_columns;
    for (int i = 0; i < m_columns; ++i)
        m_columnPositions.append(i * m_columnWidth);
}

void ReportPage::SetColumnLayout(int columns, double columnWidth, QList<double> positions)
{
    m_columns = std::max(columns, 0);
    m_columnWidth = columnWidth;
    m_columnPositions = std::move(positions);
}

double ReportPage::columnLeft(int column) const
{
    if (m_columns == 0)
        return 0;
    // Columns past the given positions fall back to even spacing by the column width.
    if (column < m_columnPositions.size())
        return m_columnPositions.at(column);
    return column * m_columnWidth;
}

// With no columns a band spans the whole printable width.
double ReportPage::bandWidth() const { return m_columns > 0 ? m_columnWidth : printableWidth(); }

MasterDataBand &ReportPage::addBand(const QString &name)
{
    Bands.emplace_back(name);
    return Bands.back();
}
