#pragma once

#include "report/reportfont.h"
#include "report/styledtext.h"
#include "report/textobject.h"

#include <QPointF>
#include <QTextLayout>

class QPainter;

// Styled text broken into lines for a given width, in layout units (units.h).
class TextBlock
{
public:
    TextBlock(
        const StyledText &text, const ReportFont &font, HAlign align, bool wordWrap, double width, double lineSpacing);

    // Height of all lines, the spacing between them included.
    double height() const { return m_height; }
    // Widest line.
    double naturalWidth() const { return m_naturalWidth; }
    int lineCount() const { return m_layout.lineCount(); }

    void draw(QPainter &painter, const QPointF &topLeft) const;

private:
    QTextLayout m_layout;
    double m_height = 0;
    double m_naturalWidth = 0;
};
