/*
 * Checks how paintPreparedPage draws prepared objects. Each test paints a white 100 × 50 mm page
 * at 10 pixels per millimetre over a gray image and counts dark pixels in chosen rectangles. A
 * position in millimetres times kScale gives pixels, so an object at 10 mm starts at pixel 100.
 * The cases cover the back picture for each purpose, text clipped to its object, its gaps and
 * whole lines, frame lines, and bar codes placed by barcodelayout, including codes that cannot be
 * read.
 */
#include "report/barcodelayout.h"
#include "report/barcodeobject.h"
#include "report/code39.h"
#include "report/pagerenderer.h"
#include "report/report.h"
#include "report/textobject.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Pixels of a 100 x 50 mm page painted at 10 pixels per millimetre.
constexpr double kScale = 10;

QImage paint(const PreparedPage &page, PaintPurpose purpose)
{
    QImage image(static_cast<int>(page.width * kScale), static_cast<int>(page.height * kScale), QImage::Format_RGB32);
    // Qt::gray is lighter than the dark threshold, so every dark pixel was drawn by the painter
    // and not left over from the background.
    image.fill(Qt::gray);
    QPainter painter(&image);
    paintPreparedPage(painter, page, QRectF(0, 0, image.width(), image.height()), purpose);
    painter.end();
    return image;
}

bool isDark(QRgb c) { return qGray(c) < 100; }

int darkPixelsIn(const QImage &image, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += isDark(image.pixel(x, y)) ? 1 : 0;
    return n;
}

PreparedPage blankPage()
{
    PreparedPage page;
    page.width = 100;
    page.height = 50;
    page.color = Qt::white;
    return page;
}

TEST(Render, BackPictureShowsInThePreviewOnlyWhenVisibleAndOnPaperOnlyWhenPrintable)
{
    PreparedPage page = blankPage();
    page.backPicture = QImage(4, 4, QImage::Format_RGB32);
    page.backPicture.fill(Qt::black);
    page.backPictureVisible = true;
    page.backPicturePrintable = false;
    // Pixel (500, 250) is the page centre, 50 mm by 25 mm in, so the 4 × 4 picture is dark there
    // only if it covers the page.
    EXPECT_TRUE(isDark(paint(page, PaintPurpose::Preview).pixel(500, 250)));
    EXPECT_FALSE(isDark(paint(page, PaintPurpose::Print).pixel(500, 250)));
    page.backPictureVisible = false;
    page.backPicturePrintable = true;
    EXPECT_FALSE(isDark(paint(page, PaintPurpose::Preview).pixel(500, 250)));
    EXPECT_TRUE(isDark(paint(page, PaintPurpose::Print).pixel(500, 250)));
}

TEST(Render, TextStaysInsideItsObjectAndItsGaps)
{
    PreparedPage page = blankPage();
    PreparedText text;
    text.rect = QRectF(10, 10, 40, 6);
    text.text.text = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    text.font.Size = 12;
    text.wordWrap = false;
    text.gapX = 2;
    page.objects.emplace_back(text);
    const QImage image = paint(page, PaintPurpose::Print);
    // The object spans pixels 100–500 across and 100–160 down, and the 2 mm gap on each side
    // leaves text between pixels 120 and 480.
    EXPECT_GT(darkPixelsIn(image, QRect(120, 100, 360, 60)), 500);
    // Nothing left of the gap, nothing past the object's right edge.
    EXPECT_EQ(darkPixelsIn(image, QRect(0, 0, 119, 500)), 0);
    // The 55 W's at 12 pt would run far past 40 mm if they were not clipped, so this strip checks
    // from pixel 501 to the page's right edge.
    EXPECT_EQ(darkPixelsIn(image, QRect(501, 0, 499, 500)), 0);
}

TEST(Render, BarCodeDrawsItsBarsAndLineWhereTheLayoutPutsThem)
{
    PreparedPage page = blankPage();
    PreparedBarCode bar;
    bar.text = QStringLiteral("ABCDEFGH");
    bar.runs = code39::moduleRuns(bar.text, false);
    bar.color = Qt::black;
    bar.font.Size = 30;
    barcodelayout::layOut(bar, QRectF(10, 10, 60, 20), 0);
    page.objects.emplace_back(bar);
    const QImage image = paint(page, PaintPurpose::Print);
    const QRectF bars = barcodelayout::barsRect(bar);
    const QRectF caption = barcodelayout::captionRect(bar);
    // At 10 pixels per mm, 0.3 mm is three pixels, enough for the half-narrow offsets below to
    // land inside a single bar or gap.
    ASSERT_GT(bar.narrow, 0.3); // pixels enough to look at single bars
    const auto pixel = [&image](double xMm, double yMm) { return image.pixel(int(xMm * kScale), int(yMm * kScale)); };
    const double y = bars.center().y();
    // Start character: narrow bar, wide gap, narrow bar ... ; stop character last.
    EXPECT_FALSE(isDark(pixel(bars.left() - bar.quietZone / 2, y)));
    EXPECT_TRUE(isDark(pixel(bars.left() + bar.narrow / 2, y)));
    // Two narrow widths in falls inside the wide gap after the start character's first bar.
    EXPECT_FALSE(isDark(pixel(bars.left() + 2 * bar.narrow, y)));
    EXPECT_TRUE(isDark(pixel(bars.right() - bar.narrow / 2, y)));
    EXPECT_FALSE(isDark(pixel(bars.right() + bar.quietZone / 2, y)));
    // The line under the bars: within their width, caption size shrunk to fit.
    EXPECT_LT(bar.captionSize, 30);
    const QRect scaled(QPoint(int(caption.left() * kScale), int(caption.top() * kScale)),
        QPoint(int(caption.right() * kScale), int(caption.bottom() * kScale)));
    EXPECT_GT(darkPixelsIn(image, scaled), 50);
    // The rows of the caption stay blank to its left and to its right, up to pixel 999.
    EXPECT_EQ(darkPixelsIn(image, QRect(0, scaled.top(), scaled.left() - 1, scaled.height())), 0);
    EXPECT_EQ(darkPixelsIn(image, QRect(scaled.right() + 1, scaled.top(), 999 - scaled.right(), scaled.height())), 0);
}

// A code no scanner could read (too long for Code 39, a room too short for a narrow
// bar of 1/1200 inch, or of one dot of the printer) is never left out silently: its
// room is framed and hatched, text in the middle, nothing drawn outside it.
TEST(Render, BarCodeThatCannotBeReadShowsAMarkOverItsRoom)
{
    struct Case
    {
        int length;
        double roomWidth;
        int dotsPerInch;
    };
    // Each case hits one reason named above: 90 characters are too many for Code 39; 10 characters
    // in 2 mm give bars under 1/1200 inch; 50 characters in 45 mm give bars under one dot at 300
    // dpi but not under 1/1200 inch.
    const Case cases[] = {{90, 60, 0}, {8, 2, 0}, {50, 45, 300}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        PreparedPage page = blankPage();
        PreparedBarCode bar;
        bar.text = QString(c.length, u'A');
        bar.runs = code39::moduleRuns(bar.text, false);
        bar.color = Qt::black;
        bar.font.Size = 9;
        const QRectF room(10, 10, c.roomWidth, 20);
        barcodelayout::layOut(bar, room, 10);
        page.objects.emplace_back(bar);
        QImage image(1000, 500, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter painter(&image);
        paintPreparedPage(painter, page, QRectF(0, 0, 1000, 500), PaintPurpose::Print, c.dotsPerInch);
        painter.end();
        const QRect r(100, 100, int(c.roomWidth * kScale), 200);
        // The frame on all four sides, the hatching across the whole room.
        EXPECT_TRUE(isDark(image.pixel(r.left(), r.center().y())));
        EXPECT_TRUE(isDark(image.pixel(r.right() - 1, r.center().y())));
        EXPECT_TRUE(isDark(image.pixel(r.center().x(), r.top())));
        EXPECT_TRUE(isDark(image.pixel(r.center().x(), r.bottom() - 1)));
        for (int part = 0; part < 4; ++part) {
            // Each quarter, set 2 pixels inside the frame, must be at least 5 % dark, so the
            // hatching has to cross the whole room and not just one end.
            const QRect quarter(r.left() + 2 + part * r.width() / 4, r.top() + 2, r.width() / 4 - 4, r.height() - 4);
            EXPECT_GT(darkPixelsIn(image, quarter), quarter.width() * quarter.height() / 20) << part;
        }
        EXPECT_EQ(darkPixelsIn(image, QRect(0, 0, 1000, 99)), 0);
        // Nothing is drawn above the room or to the right of its frame, so the mark's text stays
        // inside.
        EXPECT_EQ(darkPixelsIn(image, QRect(r.right() + 2, 0, 998 - r.right(), 500)), 0);
    }
}

TEST(Render, TextShowsWholeLinesOnly)
{
    PreparedPage page = blankPage();
    PreparedText text;
    // 11 mm is about 31 pt, room for two lines of 12 pt text with their spacing but not for a
    // third.
    text.rect = QRectF(10, 10, 80, 11); // two lines of 12 pt, not three
    text.text.text = QStringLiteral("pierwszy\ndrugi\ntrzeci");
    text.font.Size = 12;
    page.objects.emplace_back(text);
    const QImage image = paint(page, PaintPurpose::Print);
    // The object starts at row 100, and these two bands hold the first and second lines.
    EXPECT_GT(darkPixelsIn(image, QRect(100, 100, 800, 45)), 50);
    EXPECT_GT(darkPixelsIn(image, QRect(100, 155, 800, 45)), 50);
    // Nothing of the third line, not even its tops.
    EXPECT_EQ(darkPixelsIn(image, QRect(0, 206, 1000, 294)), 0);
}

TEST(Render, DottedFrameWithoutLinesDrawsNothingAndTopLineDrawsTheTop)
{
    PreparedPage page = blankPage();
    PreparedText text;
    text.rect = QRectF(10, 10, 40, 10);
    text.frame.Style = FrameStyle::Dot;
    text.frame.Width = 2;
    page.objects.emplace_back(text);
    // With Lines left unset, the style and width alone draw nothing.
    EXPECT_EQ(darkPixelsIn(paint(page, PaintPurpose::Print), QRect(0, 0, 1000, 500)), 0);
    std::get<PreparedText>(page.objects[0]).frame.Lines = static_cast<int>(FrameLine::Top);
    const QImage image = paint(page, PaintPurpose::Print);
    // A 2 pt top line centred on 10 mm covers about rows 97–103. Rows 110–209 cross where the
    // left, right and bottom lines would run, so they must stay blank.
    EXPECT_GT(darkPixelsIn(image, QRect(100, 95, 400, 10)), 50);
    EXPECT_EQ(darkPixelsIn(image, QRect(100, 110, 400, 100)), 0);
}

} // namespace
