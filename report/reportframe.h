#pragma once

#include <QColor>

enum class FrameLine { Left = 1, Top = 2, Right = 4, Bottom = 8 };
enum class FrameStyle { Solid, Dash, Dot, DashDot, DashDotDot, Double };

// Border of an object: which of its four edges are drawn, and how. A style without
// lines draws nothing.
struct ReportFrame
{
    int Lines = 0; // FrameLine bits
    FrameStyle Style = FrameStyle::Solid;
    double Width = 0.75; // points
    QColor Color = QColor(0, 0, 0);

    bool has(FrameLine line) const { return (Lines & static_cast<int>(line)) != 0; }

    friend bool operator==(const ReportFrame &, const ReportFrame &) = default;
};
