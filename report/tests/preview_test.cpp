/*
 * Tests the report preview: the embedded PreviewWidget, the PreviewWindow built from a report's
 * preview options, and the modal window that ShowReport opens when no preview is attached. The
 * fixture puts 40 mm bands on a page from addSquarePage, over a ten-row MemoryCursor. Tests attach
 * a widget with SetPreview, or call PrepareReport, then navigate, zoom and search while checking
 * page indices, which count from 0. One test counts the cursor's field reads to check that a large
 * preview builds only the page it shows.
 */
#include "report/previewwidget.h"
#include "report/previewwindow.h"
#include "report/report.h"
#include "report/reportdataset.h"
#include "report/textobject.h"

#include "memorycursor.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Ten records on 5 pages of two bands each.
class PreviewTest : public ::testing::Test
{
protected:
    PreviewTest() : cursor(numberedRows(10))
    {
        dataSet.UserName = QStringLiteral("dane");
        dataSet.DataSet = &cursor;
        report.SetDataSet(&dataSet);
        ReportTemplate t;
        ReportPage &page = addSquarePage(t);
        MasterDataBand &band = page.addBand(QStringLiteral("MasterData1"));
        band.Height = 40;
        band.DataSetName = QStringLiteral("dane");
        auto &text = band.add<TextObject>(QStringLiteral("Nazwa"));
        text.Width = 60;
        text.Height = 10;
        text.Text = QStringLiteral("[dane.\"name\"]");
        report.SetTemplate(std::move(t));
    }

    MemoryCursor cursor;
    ReportDataSet dataSet;
    Report report;
};

TEST_F(PreviewTest, EmbeddedPreviewShowsTheReportAtItsZoom)
{
    PreviewWidget preview;
    preview.resize(400, 300);
    preview.show();
    report.SetPreview(&preview);
    report.PreviewOptions().ZoomMode = zmDefault;
    report.PreviewOptions().Zoom = 2.0;
    report.ShowReport(true); // returns at once: nothing modal
    EXPECT_EQ(preview.report(), &report);
    EXPECT_EQ(preview.pageCount(), 5);
    EXPECT_DOUBLE_EQ(preview.effectiveZoom(), 2.0);
    // The page width in pixels at 96 dpi times the zoom is 100 mm / 25.4 × 96 × 2 ≈ 755.9, plus a
    // fixed 24 pixels, so about 780.
    EXPECT_NEAR(preview.widget()->width(), 100 * 96 / 25.4 * 2 + 24, 1.5);

    preview.last();
    EXPECT_EQ(preview.currentPage(), 4);
    preview.next();
    // Calling next() on the last page stays there and does not wrap around.
    EXPECT_EQ(preview.currentPage(), 4);
    QTest::keyClick(&preview, Qt::Key_PageUp);
    EXPECT_EQ(preview.currentPage(), 3);

    // Whole page fits the page into the view.
    preview.setZoomMode(zmWholePage);
    // A 100 mm page is about 378 pixels at 96 dpi, which is more than the 300-pixel-high widget
    // holds, so fitting it needs a zoom below 1.
    EXPECT_LT(preview.effectiveZoom(), 1.0);
    EXPECT_LE(preview.widget()->height(), preview.viewport()->height() + 4);
}

// A preview of 100 000 records opens with its first page made alone; the page the
// user goes to is made then, from its own records, and a page past a limit shows
// the kit's message on the page instead of ending the preview.
TEST_F(PreviewTest, ALargePreviewOpensAtOnceAndMakesThePageItShows)
{
    QList<MemoryCursor::Row> rows = numberedRows(100000);
    rows[99999][QStringLiteral("name")] = QString(20001, u'x');
    cursor = MemoryCursor(rows);
    PreviewWidget preview;
    preview.resize(400, 300);
    preview.show();
    report.SetPreview(&preview);
    report.ShowReport(true);
    EXPECT_EQ(preview.pageCount(), 50000);
    EXPECT_EQ(cursor.valueReads, 2); // the two records of page 1
    // Counts strongly red pixels, the colour in which the message for a page that could not be
    // made is expected to appear.
    const auto redPixels = [&preview] {
        const QImage shown = preview.widget()->grab().toImage();
        int red = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
            }
        return red;
    };
    EXPECT_EQ(redPixels(), 0);

    preview.setCurrentPage(25000);
    // Page 25000 (counted from 0) holds records 50000 and 50001, so the second one is found on the
    // page already shown.
    EXPECT_TRUE(preview.findText(QStringLiteral("rekord 50001")));
    EXPECT_EQ(preview.currentPage(), 25000);
    EXPECT_EQ(redPixels(), 0);

    preview.last();
    // The last page, 49999, holds record 99999, whose name of 20001 characters is over the limit.
    EXPECT_EQ(preview.currentPage(), 49999);
    EXPECT_GT(redPixels(), 0); // "... miałby więcej niż 20000 znaków" on the page
}

TEST_F(PreviewTest, ThePreviewForgetsItWhenItIsDestroyed)
{
    {
        PreviewWidget preview;
        report.SetPreview(&preview);
        EXPECT_EQ(report.Preview(), &preview);
    }
    // Destroying the widget clears the report's pointer to it, so the report keeps no pointer to a
    // destroyed widget.
    EXPECT_EQ(report.Preview(), nullptr);
}

TEST_F(PreviewTest, FindGoesFromMatchToMatchAcrossPages)
{
    report.PrepareReport();
    PreviewWidget preview;
    preview.setReport(&report);
    // The search ignores letter case. "rekord 3" shares page 1 with record 2.
    EXPECT_TRUE(preview.findText(QStringLiteral("REKORD 3")));
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_FALSE(preview.foundRect().isEmpty());
    // With true, the search starts again from the first page, so it lands on page 0 and not on
    // another match on page 1.
    EXPECT_TRUE(preview.findText(QStringLiteral("rekord"), true));
    EXPECT_EQ(preview.currentPage(), 0);
    // Each further call moves to the next match: "rekord 1" is still on page 0, then "rekord 2" is
    // on page 1.
    EXPECT_TRUE(preview.findText(QStringLiteral("rekord")));
    EXPECT_TRUE(preview.findText(QStringLiteral("rekord")));
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_FALSE(preview.findText(QStringLiteral("nie ma")));
    EXPECT_TRUE(preview.foundRect().isEmpty());
}

TEST_F(PreviewTest, WindowOffersPrintOnlyWithThePrintButtonOption)
{
    report.PrepareReport();
    report.PreviewOptions().Buttons = pbZoom | pbNavigator;
    {
        PreviewWindow window(report);
        // Without pbPrint, pbFind and pbPageSetup the window creates none of those controls, so
        // their getters return null.
        EXPECT_EQ(window.printAction(), nullptr);
        EXPECT_EQ(window.findEdit(), nullptr);
        EXPECT_EQ(window.pageSetupAction(), nullptr);
    }
    report.PreviewOptions().Buttons = pbPrint | pbFind | pbPageSetup | pbNavigator;
    report.PreviewOptions().ZoomMode = zmWholePage;
    PreviewWindow window(report);
    ASSERT_NE(window.printAction(), nullptr);
    EXPECT_TRUE(window.printAction()->isEnabled());
    EXPECT_NE(window.pageSetupAction(), nullptr);
    EXPECT_EQ(window.preview()->zoomMode(), zmWholePage);
    window.findEdit()->setText(QStringLiteral("rekord 9"));
    EXPECT_TRUE(window.findNext());
    // Record 9 is the second band of page 4, the last page.
    EXPECT_EQ(window.preview()->currentPage(), 4);
    window.findEdit()->setText(QStringLiteral("xyz"));
    EXPECT_FALSE(window.findNext());
    EXPECT_TRUE(window.statusLabel()->text().contains(QStringLiteral("xyz")));
}

TEST_F(PreviewTest, ShowReportWithoutPreviewOpensTheModalWindowAndReturnsWhenItCloses)
{
    report.PreviewOptions().Buttons = pbPrint | pbNavigator;
    int pagesShown = -1;
    // ShowReport blocks in a modal loop, so the check runs from a zero-delay timer inside that
    // loop, and reject() closes the window so that ShowReport can return.
    QTimer::singleShot(0, [&pagesShown] {
        auto *window = qobject_cast<PreviewWindow *>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        pagesShown = window->preview()->pageCount();
        window->reject();
    });
    report.ShowReport(true);
    EXPECT_EQ(pagesShown, 5);
}

} // namespace
