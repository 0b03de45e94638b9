#include "report/barcodelayout.h"

#include "report/code39.h"
#include "report/preparedpage.h"
#include "report/reportfonts.h"
#include "report/units.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <span>

namespace barcodelayout {

namespace {

constexpr double kSizeStep = 0.25; // points
constexpr double kEpsilon = 1e-9; // mm

bool sideways(int rotation) { return rotation == 90 || rotation == 270; }

QFont captionFont(const PreparedBarCode &code, double size)
{
    ReportFont font = code.font;
    font.Size = size;
    return layoutFont(font);
}

// Millimetres.
double textWidth(const QFont &font, const QString &text)
{
    return units::toMm(QFontMetricsF(font).horizontalAdvance(text));
}

// Millimetres.
double lineHeight(const QFont &font) { return units::toMm(QFontMetricsF(font).height()); }

double barsWidth(const PreparedBarCode &code)
{
    const code39::Elements e = code39::elements(code.runs);
    return e.narrow * code.narrow + e.wide * code.wide;
}

// Whole dots of a narrow and a wide bar; none when nothing fits.
struct DotWidths
{
    int narrow = 0;
    int wide = 0;
};

// The widest narrow bar, then the widest wide bar (`leastRatio` to 3 narrow ones),
// with which the bars and their quiet zones fit `length` dots, `freeBefore` dots
// free before them; the narrow bar `leastNarrow` dots at least.
DotWidths widestFitting(code39::Elements e, double length, double freeBefore, double leastRatio, int leastNarrow)
{
    const auto widestWide = [&](int narrow) {
        const double zone = code39::kQuietZoneModules * double(narrow);
        const double left = length - e.narrow * double(narrow) - zone - std::max(0.0, zone - freeBefore);
        return std::min(3.0 * narrow, std::floor(left / std::max(e.wide, 1) + 1e-9));
    };
    const auto fits = [&](int narrow) { return widestWide(narrow) >= std::ceil(leastRatio * narrow - 1e-9); };
    if (!fits(leastNarrow))
        return {};
    // Wide bars of two narrow ones at least and both quiet zones within the room and
    // the free space: no wider narrow bar than this fits.
    int fitting = leastNarrow;
    int tooWide = std::max(fitting + 1,
        static_cast<int>((length + freeBefore) / (e.narrow + 2 * e.wide + 2 * code39::kQuietZoneModules)) + 1);
    while (tooWide - fitting > 1) {
        const int middle = fitting + (tooWide - fitting) / 2;
        (fits(middle) ? fitting : tooWide) = middle;
    }
    return {fitting, static_cast<int>(widestWide(fitting))};
}

// The room turned back to where the symbol runs left to right.
QRectF unturned(const QRectF &rect, int rotation)
{
    if (!sideways(rotation))
        return rect;
    QRectF box(QPointF(), rect.size().transposed());
    box.moveCenter(rect.center());
    return box;
}

} // namespace

void layOutCaption(PreparedBarCode &code)
{
    code.caption.clear();
    code.captionSize = 0;
    if (!code.showText || code.text.isEmpty() || code.font.Size <= 0 || code.narrow <= 0)
        return;
    const double room = barsWidth(code);
    double size = code.font.Size;
    const double natural = textWidth(captionFont(code, size), code.text);
    if (natural > room) {
        // Widths grow in proportion to the size (no hinting): start from the
        // proportional size, then step down until it fits.
        const double smallest = std::min(kSmallestCaptionSize, code.font.Size);
        size = std::max(smallest, std::floor(size * room / natural / kSizeStep) * kSizeStep);
        while (size > smallest && textWidth(captionFont(code, size), code.text) > room)
            size = std::max(smallest, size - kSizeStep);
    }
    // The bars keep half the height at least: a line too tall for the other half
    // is smaller, and left out when even its smallest size is too tall.
    const double lineRoom = symbolBox(code).height() / 2;
    const double tall = lineHeight(captionFont(code, size));
    if (tall > lineRoom + kEpsilon) {
        const double smallest = std::min(kSmallestCaptionSize, code.font.Size);
        size = std::floor(size * lineRoom / tall / kSizeStep) * kSizeStep;
        while (size >= smallest && lineHeight(captionFont(code, size)) > lineRoom + kEpsilon)
            size -= kSizeStep;
        if (size < smallest)
            return;
    }
    const QFont font = captionFont(code, size);
    code.captionSize = size;
    code.caption = textWidth(font, code.text) <= room
        ? code.text
        : QFontMetricsF(font).elidedText(code.text, Qt::ElideRight, units::fromMm(room));
}

void layOut(PreparedBarCode &code, const QRectF &room, double freeBefore, int dotsPerInch)
{
    code.room = room;
    code.freeBefore = freeBefore;
    code.rect = room;
    code.narrow = 0;
    code.wide = 0;
    code.quietZone = 0;
    code.caption.clear();
    code.captionSize = 0;
    if (code.runs.empty())
        return;
    const bool turned = sideways(code.rotation);
    if (turned)
        freeBefore = 0;
    const QRectF box = unturned(room, code.rotation);
    const double length = std::max(0.0, box.width());
    const code39::Elements elements = code39::elements(code.runs);
    const double leastRatio = std::clamp(code.wideBarRatio, 2.0, 3.0);

    // The coarsest grid of dots on which a narrow bar of one dot fits.
    static constexpr int kUnknownDeviceGrids[] = {300, 600, kFinestDotsPerInch};
    const int deviceGrid[] = {dotsPerInch};
    const std::span<const int> grids = dotsPerInch > 0 ? std::span<const int>(deviceGrid) : kUnknownDeviceGrids;
    for (const int grid : grids) {
        const double dot = 25.4 / grid;
        const int leastNarrow = std::max(1, static_cast<int>(std::ceil(double(grid) / kFinestDotsPerInch - 1e-9)));
        const DotWidths dots = widestFitting(elements, length / dot, freeBefore / dot, leastRatio, leastNarrow);
        if (dots.narrow > 0) {
            code.narrow = dots.narrow * dot;
            code.wide = dots.wide * dot;
            break;
        }
    }
    if (code.narrow <= 0)
        return; // a mark in the whole room
    code.quietZone = code39::kQuietZoneModules * code.narrow;

    const double barsLeft = std::max(box.left(), box.left() - freeBefore + code.quietZone);
    QRectF used(barsLeft - code.quietZone, box.top(), barsWidth(code) + 2 * code.quietZone, box.height());
    if (turned)
        used = room; // stays in its rectangle, the bars from its start
    code.rect = used;
    layOutCaption(code);
}

PreparedBarCode laidOutFor(const PreparedBarCode &code, int dotsPerInch)
{
    PreparedBarCode laid = code;
    layOut(laid, code.room, code.freeBefore, dotsPerInch);
    return laid;
}

bool showsMark(const PreparedBarCode &code) { return !code.text.isEmpty() && code.narrow <= 0; }

QRectF symbolBox(const PreparedBarCode &code) { return unturned(code.rect, code.rotation); }

QRectF barsRect(const PreparedBarCode &code)
{
    const QRectF box = symbolBox(code);
    return QRectF(box.left() + code.quietZone, box.top(), barsWidth(code),
        std::max(0.0, box.height() - captionRect(code).height()));
}

QRectF captionRect(const PreparedBarCode &code)
{
    const QRectF box = symbolBox(code);
    const double height = code.caption.isEmpty()
        ? 0
        : std::min(box.height(), units::toMm(QFontMetricsF(captionFont(code, code.captionSize)).height()));
    return QRectF(box.left() + code.quietZone, box.bottom() - height, barsWidth(code), height);
}

} // namespace barcodelayout
