/*
 * Tests PDF export and printing of a prepared three-page report. The fixture builds a one-band
 * landscape template over a three-row MemoryCursor and prepares it. Each test then reads the
 * written PDF back with a regular expression over its page objects, to count the pages and check
 * their sizes. The report points at the data set and the data set points at the cursor, so the
 * members are declared in an order that destroys the report first.
 */
#include "core/exception.h"
#include "report/pdfexport.h"
#include "report/report.h"
#include "report/reportdataset.h"
#include "report/reportprinter.h"
#include "report/textobject.h"

#include "memorycursor.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Page objects of a PDF file and their media boxes (in points).
QList<QString> mediaBoxes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 maps each byte to one character, so binary streams in the file cannot break the
    // decoding of the text around them.
    const QString pdf = QString::fromLatin1(file.readAll());
    QList<QString> boxes;
    // The \b and [^s] keep the page-tree node "/Type /Pages" from matching, and the lazy match
    // takes the first MediaBox after each page header.
    static const QRegularExpression page(QStringLiteral("/Type /Page\\b[^s][\\s\\S]*?/MediaBox \\[([^\\]]*)\\]"));
    for (auto it = page.globalMatch(pdf); it.hasNext();)
        boxes.append(it.next().captured(1).simplified());
    return boxes;
}

// Landscape 297 x 210 mm pages, one record a page.
class OutputTest : public ::testing::Test
{
protected:
    OutputTest() : cursor(numberedRows(3))
    {
        dataSet.UserName = QStringLiteral("dane");
        dataSet.DataSet = &cursor;
        report.SetDataSet(&dataSet);
        ReportTemplate t;
        ReportPage &page = t.addPage(QStringLiteral("Page1"));
        page.PaperWidth = 297;
        page.PaperHeight = 210;
        MasterDataBand &band = page.addBand(QStringLiteral("MasterData1"));
        // Two 150 mm bands cannot share a 210 mm page, which is what gives each record its own
        // page.
        band.Height = 150;
        band.DataSetName = QStringLiteral("dane");
        auto &text = band.add<TextObject>(QStringLiteral("Nazwa"));
        text.Width = 100;
        text.Height = 10;
        text.Text = QStringLiteral("[dane.\"name\"] zażółć");
        report.SetTemplate(std::move(t));
        report.PrepareReport();
    }

    MemoryCursor cursor;
    ReportDataSet dataSet;
    Report report;
    QTemporaryDir dir;
};

TEST_F(OutputTest, PdfHasOnePageAPreparedPageAtItsPaperSize)
{
    ASSERT_EQ(report.PreparedPageCount(), 3);
    const QString path = dir.filePath(QStringLiteral("raport.pdf"));
    exportToPdf(report, path);
    const QList<QString> boxes = mediaBoxes(path);
    ASSERT_EQ(boxes.size(), 3);
    for (const QString &box : boxes) {
        const QStringList v = box.split(u' ');
        ASSERT_EQ(v.size(), 4);
        // MediaBox values are in points: 297 mm / 25.4 × 72 ≈ 841.9 and 210 mm gives ≈ 595.3, and
        // the tolerance of 1 absorbs rounding.
        EXPECT_NEAR(v[2].toDouble(), 297 / 25.4 * 72, 1) << box.toStdString();
        EXPECT_NEAR(v[3].toDouble(), 210 / 25.4 * 72, 1) << box.toStdString();
    }
}

TEST_F(OutputTest, PdfIntoAMissingFolderRaisesNamingTheFile)
{
    const QString path = QStringLiteral("/nonexistent-folder-xyz/raport.pdf");
    try {
        exportToPdf(report, path);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(path));
    }
}

// Pages are made as the writer takes them, so a page past a limit shows only when
// the print reaches it: the print ends with the kit's error and leaves no file
// that looks like a whole print.
TEST_F(OutputTest, APagePastALimitEndsThePrintWithItsErrorAndNoFile)
{
    QList<MemoryCursor::Row> rows = numberedRows(3);
    // A 20001-character name is one past the limit named in the expected message.
    rows[2][QStringLiteral("name")] = QString(20001, u'x');
    // Assigning into the existing cursor keeps the data set's pointer valid, and PrepareReport
    // must run again so that the report sees the new rows.
    cursor = MemoryCursor(rows);
    report.PrepareReport(); // the first page is sound
    ASSERT_EQ(report.PreparedPageCount(), 3);
    const QString path = dir.filePath(QStringLiteral("raport.pdf"));
    try {
        exportToPdf(report, path);
        FAIL() << "no error";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.reason(), QStringLiteral("tekst obiektu „Nazwa” miałby więcej niż 20000 znaków"));
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(OutputTest, PrinterGetsTheChosenPageRange)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath(QStringLiteral("druk.pdf"));
    printer.setOutputFileName(path);
    printer.setPrintRange(QPrinter::PageRange);
    // Pages 2 to 3 of three, counted from 1 as QPrinter counts them, so two page objects are
    // expected.
    printer.setFromTo(2, 3);
    printReport(report, printer);
    EXPECT_EQ(mediaBoxes(path).size(), 2);
}

} // namespace
