#pragma once

#include "report/masterdataband.h"

#include <QColor>
#include <QImage>
#include <QList>

// A report page: paper, margins, columns and the bands laid out on it. Sizes are
// millimetres. PaperSize is the paper code (9 = A4, 256 = custom); it is stored
// as given and does not change the width and height.
class ReportPage : public ReportComponent
{
public:
    using ReportComponent::ReportComponent;

    // Setting the column count lays the columns out again: equal widths over the
    // width between the margins, side by side from the left margin. No columns
    // (0) means the bands use the whole width between the margins.
    int Columns() const { return m_columns; }
    void SetColumns(int columns);
    // Columns exactly as stored (a template file may keep its own positions).
    void SetColumnLayout(int columns, double columnWidth, QList<double> positions);

    double ColumnWidth() const { return m_columnWidth; }
    const QList<double> &ColumnPositions() const { return m_columnPositions; }

    // Left edge of column `column` from the left margin, and the width a band takes.
    double columnLeft(int column) const;
    double bandWidth() const;
    double printableWidth() const { return PaperWidth - LeftMargin - RightMargin; }

    MasterDataBand &addBand(const QString &name);

    int PaperSize = 9;
    double PaperWidth = 210;
    double PaperHeight = 297;
    double LeftMargin = 10;
    double TopMargin = 10;
    double RightMargin = 10;
    double BottomMargin = 10;
    QColor Color = QColor(255, 255, 255);
    QImage BackPicture;
    bool BackPictureVisible = true;
    bool BackPicturePrintable = true;
    std::vector<MasterDataBand> Bands;

private:
    int m_columns = 0;
    double m_columnWidth = 0;
    QList<double> m_columnPositions;
};
