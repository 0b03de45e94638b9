/*
 * Lays out styled text into lines with QTextLayout, applying alignment, wrapping and bold, italic,
 * underline and strike-out runs. Layout stops at the first line whose bottom passes `maxHeight`,
 * and that line is kept. The line count, heights and `complete()` are fixed once the constructor
 * returns, and the two `draw` overloads and `wholeLines`/`heightOf` only read that layout. Drawing
 * a prefix of lines clips the whole layout so the styles stay.
 */
#include "report/textblock.h"

#include "report/reportfonts.h"

#include <QPainter>
#include <QTextOption>

namespace {

// Line breaks of any convention become line separators, keeping every index, so
// the style runs stay where they are.
QString withLineSeparators(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A CR directly before an LF becomes a zero-width space, so the pair breaks only once; a
        // lone CR breaks like an LF.
        if (c == u'\n')
            text[i] = QChar::LineSeparator;
        else if (c == u'\r')
            text[i] = (i + 1 < text.size() && text.at(i + 1) == u'\n') ? QChar(0x200B) : QChar::LineSeparator;
    }
    return text;
}

// Left falls through to the final return, so Left and any value not listed give AlignLeft.
Qt::Alignment qtAlignment(HAlign align)
{
    switch (align) {
    case HAlign::Right:
        return Qt::AlignRight;
    case HAlign::Center:
        return Qt::AlignHCenter;
    case HAlign::Justify:
        return Qt::AlignJustify;
    case HAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

namespace {

// A line ending a hundredth of a point below the space still counts as standing in it.
constexpr double kTolerance = 1;

} // namespace

TextBlock::TextBlock(const StyledText &text, const ReportFont &font, HAlign align, bool wordWrap, double width,
    double lineSpacing, double maxHeight)
    : m_layout(withLineSeparators(text.text), layoutFont(font))
{
    QTextOption option(qtAlignment(align));
    // A word wider than the width is broken inside the word instead of overflowing.
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    m_layout.setTextOption(option);
    if (!text.runs.isEmpty()) {
        QList<QTextLayout::FormatRange> formats;
        formats.reserve(text.runs.size());
        for (const StyledRun &run : text.runs) {
            QTextLayout::FormatRange range;
            range.start = static_cast<int>(run.start);
            range.length = static_cast<int>(run.length);
            if (run.bold)
                range.format.setFontWeight(QFont::Bold);
            if (run.italic)
                range.format.setFontItalic(true);
            if (run.underline)
                range.format.setFontUnderline(true);
            if (run.strikeOut)
                range.format.setFontStrikeOut(true);
            formats.append(range);
        }
        m_layout.setFormats(formats);
    }
    m_layout.setCacheEnabled(true);
    m_layout.beginLayout();
    double y = 0;
    bool first = true;
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        // A negative width is clamped to 0, which puts at most one character on each line.
        line.setLineWidth(qMax(width, 0.0));
        // Spacing goes only between lines: a single line is exactly its own height.
        if (!first)
            y += lineSpacing;
        first = false;
        line.setPosition(QPointF(0, y));
        y += line.height();
        m_naturalWidth = qMax(m_naturalWidth, line.naturalTextWidth());
        if (y > maxHeight + kTolerance) {
            m_complete = line.textStart() + line.textLength() >= m_layout.text().size();
            break;
        }
    }
    m_layout.endLayout();
    m_height = y;
}

int TextBlock::wholeLines(double height) const
{
    // Starting at 1 keeps the first line even when it is taller than `height`; the min gives 0 for
    // an empty layout.
    int count = 1;
    while (count < lineCount() && heightOf(count + 1) <= height + kTolerance)
        ++count;
    return std::min(count, lineCount());
}

double TextBlock::heightOf(int count) const
{
    if (count <= 0 || lineCount() == 0)
        return 0;
    // A count beyond the laid-out lines is clamped to the last one.
    const QTextLine last = m_layout.lineAt(std::min(count, lineCount()) - 1);
    return last.y() + last.height();
}

void TextBlock::draw(QPainter &painter, const QPointF &topLeft) const { m_layout.draw(&painter, topLeft); }

void TextBlock::draw(QPainter &painter, const QPointF &topLeft, int count) const
{
    if (count >= lineCount()) {
        draw(painter, topLeft);
        return;
    }
    // QTextLine::draw leaves out the styles of the format ranges; drawing the whole
    // layout clipped to the lines' band keeps them.
    painter.save();
    // The rectangle reaches far to the left, right and above, so only its bottom edge, at the end
    // of line `count`, cuts anything.
    constexpr double kFar = 1e6;
    painter.setClipRect(
        QRectF(topLeft.x() - kFar, topLeft.y() - kFar, 2 * kFar, kFar + heightOf(count)), Qt::IntersectClip);
    m_layout.draw(&painter, topLeft);
    painter.restore();
}
