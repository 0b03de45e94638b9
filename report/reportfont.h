#pragma once

#include <QColor>
#include <QString>

// Font of a text or of a bar code's human-readable line. The size is in points
// (13 px at 96 dpi = 9.75 pt). The family keeps the name the template gives
// ("Arial"); the renderer maps it to an installed family with the same metrics.
struct ReportFont
{
    QString Name = QStringLiteral("Arial");
    double Size = 9.75;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    QColor Color = QColor(0, 0, 0);

    friend bool operator==(const ReportFont &, const ReportFont &) = default;
};
