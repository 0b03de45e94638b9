#pragma once

#include <QRectF>

struct PreparedBarCode;

// How a Code 39 symbol fills the room it is given. The bars begin at the room's
// left edge, with the quiet zone Code 39 needs before them (ten narrow bars) in the
// free space left of the room when there is enough, else inside the room; the
// quiet zone after them ends at the room's right edge at the latest. The narrow bar
// is the widest with which that fits, taken down to a whole number of 1/1200 inch
// (a whole or half dot of a 600 dpi printer, a whole one of a 1200 dpi printer):
// then every bar of a symbol prints equally wide, which is what a scanner reads
// bars by. Only a room too short even for that gets bars as thin as it forces. The
// line under the bars takes the bar code's font size, smaller where it would be
// wider than the bars (down to kSmallestCaptionSize), then is shortened with "…";
// it is smaller too where it would take more than half the symbol's height, and
// left out where even kSmallestCaptionSize would, so the bars always show.
// Turned sideways (90 or 270 degrees) the symbol keeps to its own rectangle.
namespace barcodelayout {

// Points: the smallest size at which the line under the bars still reads well on a
// printed label.
inline constexpr double kSmallestCaptionSize = 5;
// Millimetres: the step of narrow bar widths.
inline constexpr double kNarrowStep = 25.4 / 1200;

// Lays out `code` (its runs, ratio, text, font, rotation) in `room` (page
// millimetres; for turned codes its own rectangle), with `freeBefore` millimetres
// free left of the room. Sets rect to what the symbol takes: bars, quiet zones and
// the line under them.
void layOut(PreparedBarCode &code, const QRectF &room, double freeBefore);

// Lays out the line under the bars again for the code's current text (bars as
// they are), for a caller that shows something else under them.
void layOutCaption(PreparedBarCode &code);

// Before rotation, in page millimetres: as drawn at Rotation 0. Other rotations
// turn the whole about the centre of the prepared rectangle.
QRectF symbolBox(const PreparedBarCode &code);
QRectF barsRect(const PreparedBarCode &code);
QRectF captionRect(const PreparedBarCode &code);

} // namespace barcodelayout
