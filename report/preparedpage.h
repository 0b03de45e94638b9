#pragma once

#include "report/reportfont.h"
#include "report/reportframe.h"
#include "report/styledtext.h"
#include "report/textobject.h"

#include <QImage>
#include <QPageLayout>
#include <QRectF>

#include <memory>
#include <variant>
#include <vector>

class TextBlock;

// What the engine leaves for painting: objects with their final text, value and
// place on the page (millimetres from the page's top left corner).

struct PreparedText
{
    QString name;
    QRectF rect;
    StyledText text;
    ReportFont font;
    HAlign horzAlign = HAlign::Left;
    VAlign vertAlign = VAlign::Top;
    bool wordWrap = true;
    double gapX = 0;
    double gapY = 0;
    double lineSpacing = 0;
    QColor fill;
    ReportFrame frame;
    // `text` laid out for the room inside the gaps when the engine fitted it, shared
    // by every label that prints the same text; none: painting lays it out.
    std::shared_ptr<const TextBlock> block;
};

struct PreparedPicture
{
    QString name;
    QRectF rect;
    QImage picture;
    bool keepAspectRatio = true;
    bool center = false;
    ReportFrame frame;
};

struct PreparedBarCode
{
    QString name;
    QRectF rect; // what the symbol takes: bars, quiet zones and the line under them
    QString text; // what the bars encode
    std::vector<int> runs; // bars and gaps, 1 narrow, 2 wide (see code39.h); none when Code 39 refuses the text
    double wideBarRatio = 2; // the template's, the least wide-to-narrow ratio it asks for
    int rotation = 0;
    bool showText = true;
    QColor color;
    ReportFont font;
    ReportFrame frame;
    // Laid out by barcodelayout::layOut (barcodelayout.h):
    QRectF room; // where the symbol may stand, kept for a printer that lays it out at its own resolution
    double freeBefore = 0; // mm free left of the room
    double narrow = 0; // mm, width of a narrow bar; 0 when no readable bars fit
    double wide = 0; // mm, width of a wide bar
    double quietZone = 0; // mm, free before and after the bars
    QString caption; // the line under the bars: the text, or its beginning with "…"
    double captionSize = 0; // points
};

using PreparedObject = std::variant<PreparedText, PreparedPicture, PreparedBarCode>;

struct PreparedPage
{
    double width = 0; // mm
    double height = 0; // mm
    QColor color;
    QImage backPicture;
    bool backPictureVisible = false;
    bool backPicturePrintable = false;
    std::vector<PreparedObject> objects;
};

// Name and rectangle of any prepared object.
const QString &preparedName(const PreparedObject &object);
QRectF preparedRect(const PreparedObject &object);

// The paper of a prepared page, for the printer and PDF alike: its size in
// millimetres, landscape when wider than high, no margins (the page is painted whole).
QPageLayout pageLayoutOf(const PreparedPage &page);
