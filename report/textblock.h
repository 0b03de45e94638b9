#pragma once

#include "report/reportfont.h"
#include "report/styledtext.h"
#include "report/textobject.h"

#include <QPointF>
#include <QTextLayout>

#include <limits>

class QPainter;

// Styled text broken into lines for a given width, in layout units (units.h).
// With a `maxHeight` the lines end with the first one that does not stand whole
// within it: no more of a text is laid out than its room can show (20 000
// characters without a space in a narrow box are 20 000 lines).
class TextBlock
{
public:
    TextBlock(const StyledText &text, const ReportFont &font, HAlign align, bool wordWrap, double width,
        double lineSpacing, double maxHeight = std::numeric_limits<double>::infinity());

    // Height of all lines laid out, the spacing between them included.
    double height() const { return m_height; }
    // Whether the whole text is laid out (not ended at `maxHeight`).
    bool complete() const { return m_complete; }
    // Widest line.
    double naturalWidth() const { return m_naturalWidth; }
    int lineCount() const { return m_layout.lineCount(); }
    QTextLine line(int i) const { return m_layout.lineAt(i); }
    // How many lines stand whole within `height` from the top; at least the first.
    int wholeLines(double height) const;
    // Height of the first `count` lines, the spacing between them included.
    double heightOf(int count) const;

    void draw(QPainter &painter, const QPointF &topLeft) const;
    // Only the first `count` lines.
    void draw(QPainter &painter, const QPointF &topLeft, int count) const;

private:
    QTextLayout m_layout;
    double m_height = 0;
    double m_naturalWidth = 0;
    bool m_complete = true;
};
