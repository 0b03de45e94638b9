#include "report/textfit.h"

#include "report/textblock.h"

#include <algorithm>

namespace {

const QChar kEllipsis(0x2026);
constexpr double kTolerance = 1; // a hundredth of a point

bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r' || c == QChar::LineSeparator; }

// Appends the characters [from, to) of `in` to `out` with their styles.
void appendPart(StyledText &out, const StyledText &in, qsizetype from, qsizetype to)
{
    if (to <= from)
        return;
    const qsizetype offset = out.text.size() - from;
    out.text += in.text.mid(from, to - from);
    for (const StyledRun &run : in.runs) {
        const qsizetype start = std::max(run.start, from);
        const qsizetype end = std::min(run.start + run.length, to);
        if (start < end) {
            StyledRun part = run;
            part.start = start + offset;
            part.length = end - start;
            out.runs.append(part);
        }
    }
}

// "…" in the style of the character before it.
void appendEllipsis(StyledText &out)
{
    const qsizetype at = out.text.size();
    out.text += kEllipsis;
    for (const StyledRun &run : out.runs) {
        if (at > 0 && run.start <= at - 1 && at - 1 < run.start + run.length) {
            StyledRun mark = run;
            mark.start = at;
            mark.length = 1;
            out.runs.append(mark);
            break;
        }
    }
}

// End of [from, to) without the blanks and line breaks it ends with.
qsizetype trimmedEnd(const QString &text, qsizetype from, qsizetype to)
{
    while (to > from && (text.at(to - 1).isSpace() || isLineBreak(text.at(to - 1)) || text.at(to - 1) == QChar(0x200B)))
        --to;
    return to;
}

// Where [from, to) has its line break, if it ends with one.
qsizetype lineBreakAt(const QString &text, qsizetype from, qsizetype to)
{
    qsizetype at = to;
    while (at > from && isLineBreak(text.at(at - 1)))
        --at;
    return at;
}

double naturalWidth(const StyledText &line, const ReportFont &font)
{
    return TextBlock(line, font, HAlign::Left, false, 1e9, 0).naturalWidth();
}

// The longest beginning of the line [from, to) that, followed by "…", is at most
// `width` wide, appended to `out` with the "…".
void appendShortened(StyledText &out, const StyledText &in, qsizetype from, qsizetype to, const ReportFont &font,
    double width, qsizetype fitsUpTo)
{
    // What fits is no longer than what stands within the width without the "…":
    // a line of 20 000 characters is not measured whole again and again.
    to = trimmedEnd(in.text, from, std::min(to, std::max(fitsUpTo + 1, from)));
    const auto candidate = [&](qsizetype n) {
        StyledText line;
        appendPart(line, in, from, trimmedEnd(in.text, from, from + n));
        appendEllipsis(line);
        return line;
    };
    const auto fits = [&](qsizetype n) { return naturalWidth(candidate(n), font) <= width + kTolerance; };
    qsizetype lo = 0; // fits, or nothing shorter does
    qsizetype hi = to - from;
    if (!fits(hi)) {
        while (hi - lo > 1) {
            const qsizetype mid = (lo + hi) / 2;
            (fits(mid) ? lo : hi) = mid;
        }
        hi = lo;
    }
    // A pair of surrogates stays together.
    if (hi > 0 && in.text.at(from + hi - 1).isHighSurrogate())
        --hi;
    const StyledText line = candidate(hi);
    appendPart(out, line, 0, line.text.size());
}

} // namespace

FittedText fitText(const StyledText &text, const ReportFont &font, HAlign align, bool wordWrap, double width,
    double height, double lineSpacing)
{
    auto laidOut = std::make_shared<const TextBlock>(text, font, align, wordWrap, width, lineSpacing, height);
    const TextBlock &block = *laidOut;
    if (block.lineCount() == 0 || width <= 0)
        return {text, block.height(), false, laidOut};
    const int shown = block.wholeLines(height);
    // Laid out no further than the room, a first line already too high for it ends
    // the block alone: the text is cut there too.
    const bool cut = shown < block.lineCount() || !block.complete();
    const auto tooWide = [&](int i) { return !wordWrap && block.line(i).naturalTextWidth() > width + kTolerance; };
    bool anyTooWide = false;
    for (int i = 0; i < shown; ++i)
        anyTooWide = anyTooWide || tooWide(i);
    if (!cut && !anyTooWide)
        return {text, block.height(), false, laidOut};

    StyledText out;
    for (int i = 0; i < shown; ++i) {
        const QTextLine line = block.line(i);
        const qsizetype from = line.textStart();
        const qsizetype to = from + line.textLength();
        const qsizetype fitsUpTo = line.xToCursor(width, QTextLine::CursorOnCharacter);
        if (cut && i == shown - 1) {
            appendShortened(out, text, from, to, font, width, fitsUpTo);
        } else if (tooWide(i)) {
            const qsizetype lineBreak = lineBreakAt(text.text, from, to);
            appendShortened(out, text, from, lineBreak, font, width, fitsUpTo);
            appendPart(out, text, lineBreak, to);
        } else {
            appendPart(out, text, from, to);
        }
    }
    auto result = std::make_shared<const TextBlock>(out, font, align, wordWrap, width, lineSpacing);
    const double shownHeight = result->heightOf(shown);
    return {out, shownHeight, true, std::move(result)};
}
