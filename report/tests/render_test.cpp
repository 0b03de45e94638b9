#include "report/barcodeobject.h"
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
    EXPECT_GT(darkPixelsIn(image, QRect(120, 100, 360, 60)), 500);
    // Nothing left of the gap, nothing past the object's right edge.
    EXPECT_EQ(darkPixelsIn(image, QRect(0, 0, 119, 500)), 0);
    EXPECT_EQ(darkPixelsIn(image, QRect(501, 0, 499, 500)), 0);
}

TEST(Render, BarCodeBarsStartAtTheObjectsLeftEdgeAtOnePixelPerNarrowModule)
{
    PreparedPage page = blankPage();
    PreparedBarCode bar;
    bar.rect = QRectF(10, 10, 60, 20);
    bar.text = QStringLiteral("A1");
    bar.runs = {1, 2, 1, 1, 2, 1, 2, 1, 1}; // the start character
    bar.showText = false;
    bar.color = Qt::black;
    page.objects.emplace_back(bar);
    const QImage image = paint(page, PaintPurpose::Print);
    // At 96 dpi a narrow module is 0.2646 mm = 2.6 pixels here; the start character
    // is 12 modules (31.75 pixels) wide from x = 100.
    const int y = 200;
    EXPECT_FALSE(isDark(image.pixel(98, y)));
    EXPECT_TRUE(isDark(image.pixel(101, y))); // first narrow bar
    EXPECT_FALSE(isDark(image.pixel(105, y))); // wide gap
    EXPECT_TRUE(isDark(image.pixel(130, y))); // last narrow bar
    EXPECT_FALSE(isDark(image.pixel(134, y))); // after the symbol
}

TEST(Render, DottedFrameWithoutLinesDrawsNothingAndTopLineDrawsTheTop)
{
    PreparedPage page = blankPage();
    PreparedText text;
    text.rect = QRectF(10, 10, 40, 10);
    text.frame.Style = FrameStyle::Dot;
    text.frame.Width = 2;
    page.objects.emplace_back(text);
    EXPECT_EQ(darkPixelsIn(paint(page, PaintPurpose::Print), QRect(0, 0, 1000, 500)), 0);
    std::get<PreparedText>(page.objects[0]).frame.Lines = static_cast<int>(FrameLine::Top);
    const QImage image = paint(page, PaintPurpose::Print);
    EXPECT_GT(darkPixelsIn(image, QRect(100, 95, 400, 10)), 50);
    EXPECT_EQ(darkPixelsIn(image, QRect(100, 110, 400, 100)), 0);
}

} // namespace
