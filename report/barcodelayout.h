#pragma once

#include <QRectF>
#include <QStringView>

struct PreparedBarCode;

// How a Code 39 symbol fills the room it is given. The bars begin at the room's
// left edge, with the quiet zone Code 39 needs before them (ten narrow bars) in the
// free space left of the room when there is enough, else inside the room; the
// quiet zone after them ends at the room's right edge at the latest.
//
// A scanner tells bars apart by their widths, so every narrow bar and every wide
// bar must come out equally wide on paper: both are whole dots of the device that
// draws them. A printer's dots are known; for PDF and the preview, which end on
// printers of any resolution, the bars are whole dots of 300 dpi (the common office
// and label printers, and so whole dots of 600 and 1200 dpi too) whenever the room
// allows a narrow bar of at least 1/300 inch, below that whole dots of 600 dpi,
// then of 1200 dpi. The narrow bar is the widest that fits; then the wide one is
// the widest that fits at 2 to 3 narrow ones (as Code 39 allows; not below the
// template's ratio), since a larger ratio tells them apart better. A room too short
// for even a narrow bar of one dot (or 1/1200 inch), or a text too long for Code
// 39, gets no bars: a mark shows there instead (showsMark), so that a missing code
// is seen, never silently left out.
//
// The line under the bars takes the bar code's font size, smaller where it would
// be wider than the bars (down to kSmallestCaptionSize), then is shortened with
// "…"; it is smaller too where it would take more than half the symbol's height,
// and left out where even kSmallestCaptionSize would, so the bars always show.
// Turned sideways (90 or 270 degrees) the symbol keeps to its own rectangle.
namespace barcodelayout {

// Points: the smallest size at which the line under the bars still reads well on a
// printed label.
inline constexpr double kSmallestCaptionSize = 5;
// Dots per inch of the finest bars drawn anywhere: a narrow bar of 1/1200 inch.
inline constexpr int kFinestDotsPerInch = 1200;
// What the mark says in place of bars that cannot be read.
inline constexpr QStringView kMarkText = u"Kod kreskowy\nnie mieści się";

// Lays out `code` (its runs, ratio, text, font, rotation) in `room` (page
// millimetres; for turned codes its own rectangle), with `freeBefore` millimetres
// free left of the room, in whole dots of a device of `dotsPerInch`, or of 300,
// 600 or 1200 dpi where the device is not known (0). Sets rect to what the symbol
// takes: bars, quiet zones and the line under them, or the whole room for a mark.
void layOut(PreparedBarCode &code, const QRectF &room, double freeBefore, int dotsPerInch = 0);

// The code laid out again, in the room it was given, for a device of `dotsPerInch`.
PreparedBarCode laidOutFor(const PreparedBarCode &code, int dotsPerInch);

// Whether the code has a text but no bars that a scanner could read fit its room.
bool showsMark(const PreparedBarCode &code);

// Lays out the line under the bars again for the code's current text (bars as
// they are), for a caller that shows something else under them.
void layOutCaption(PreparedBarCode &code);

// Before rotation, in page millimetres: as drawn at Rotation 0. Other rotations
// turn the whole about the centre of the prepared rectangle.
QRectF symbolBox(const PreparedBarCode &code);
QRectF barsRect(const PreparedBarCode &code);
QRectF captionRect(const PreparedBarCode &code);

} // namespace barcodelayout
