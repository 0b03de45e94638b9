#pragma once

#include "report/reportfont.h"
#include "report/reportframe.h"
#include "report/styledtext.h"
#include "report/textobject.h"

#include <QImage>
#include <QPageLayout>
#include <QRectF>

#include <variant>
#include <vector>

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
    QRectF rect; // the room the symbol fills: bars, quiet zones and the line under them
    QString text; // what the bars encode
    std::vector<int> runs; // bar and gap widths in modules (see code39.h)
    double wideBarRatio = 2;
    int rotation = 0;
    bool showText = true;
    QColor color;
    ReportFont font;
    ReportFrame frame;
    // Laid out by barcodelayout::layOut (barcodelayout.h):
    double narrow = 0; // mm, width of a narrow bar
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
