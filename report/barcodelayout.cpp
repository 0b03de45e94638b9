#include "report/barcodelayout.h"

#include "report/code39.h"
#include "report/preparedpage.h"
#include "report/reportfonts.h"
#include "report/units.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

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
    return code.runs.empty() ? 0 : code39::symbolModules(code.runs, code.wideBarRatio) * code.narrow;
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

void layOut(PreparedBarCode &code, const QRectF &room, double freeBefore)
{
    code.rect = room;
    code.narrow = 0;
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
    const double modules = code39::symbolModules(code.runs, code.wideBarRatio);
    const double zone = code39::kQuietZoneModules;

    // The quiet zone before the bars outside the room when the free space holds it,
    // else both inside.
    double narrow = length / (modules + zone);
    if (zone * narrow > freeBefore + kEpsilon)
        narrow = (length + freeBefore) / (modules + 2 * zone);
    if (narrow > kNarrowStep)
        narrow = std::floor(narrow / kNarrowStep + 1e-6) * kNarrowStep;
    code.narrow = narrow;
    code.quietZone = zone * narrow;

    const double barsLeft = std::max(box.left(), box.left() - freeBefore + code.quietZone);
    QRectF used(barsLeft - code.quietZone, box.top(), modules * narrow + 2 * code.quietZone, box.height());
    if (turned)
        used = room; // stays in its rectangle, the bars from its start
    code.rect = used;
    layOutCaption(code);
}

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
