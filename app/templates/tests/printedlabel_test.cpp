// Labels printed through the built-in template with short, typical and very long
// texts: where the bar code and its line stand against their neighbours, texts
// shown in whole lines, nothing lost from a label, and a real scanner reading the
// bar codes of the PDF as a printer renders it.
#include "app/templates/labeldataset.h"
#include "app/templates/labeltemplates.h"
#include "core/recordcursor.h"
#include "report/barcodelayout.h"
#include "report/pagerenderer.h"
#include "report/pdfexport.h"
#include "report/report.h"
#include "report/reportfonts.h"
#include "report/reportprinter.h"
#include "report/textblock.h"
#include "report/units.h"
#include "testsupport/barcodescanner.h"
#include "testsupport/labelrecords.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

constexpr double kEps = 1e-6;
constexpr int kObjectsPerLabel = 11;
constexpr double kBandWidth = 71.75;
constexpr double kBandHeight = 100;

// What a label says; empty fields keep the typical values.
struct Label
{
    QString location = QStringLiteral("ul. Łąkowa 7, kl. b");
    QString description = QStringLiteral("Badanie samoczynnego wyłączenia.");
    QString object = QStringLiteral("Rozdzielnica główna");
    QString person = QStringLiteral("Wiśniewski");
};

class LabelCursor : public RecordCursor
{
public:
    explicit LabelCursor(std::vector<Label> labels) : m_labels(std::move(labels)) { }
    void First() override { m_row = 0; }
    void Next() override { ++m_row; }
    bool Eof() const override { return m_row >= m_labels.size(); }
    bool HasField(const QString &name) const override
    {
        return name.startsWith(u"string") || name == u"id" || name.endsWith(u"_date");
    }
    QVariant FieldValue(const QString &name) const override
    {
        const Label &label = m_labels.at(m_row);
        if (name == u"id")
            return qint64(m_row);
        if (name == u"print_date")
            return QDateTime(QDate(2024, 2, 29), QTime(0, 0));
        if (name == u"next_date")
            return QDateTime(QDate(2029, 2, 28), QTime(0, 0));
        const QMap<QString, QString> values {{QStringLiteral("string1"), QStringLiteral("%1/2024").arg(m_row + 1)},
            {QStringLiteral("string2"), QStringLiteral("PLOMBINKA Z POMIARÓW")},
            {QStringLiteral("string3"), label.description}, {QStringLiteral("string6"), label.object},
            {QStringLiteral("string7"), label.location}, {QStringLiteral("string8"), label.person}};
        return values.value(name);
    }

private:
    std::vector<Label> m_labels;
    std::size_t m_row = 0;
};

// A location of exactly `length` characters, all of which Code 39 carries.
QString locationOf(int length)
{
    const QString words = QStringLiteral("UL. GEN. ANDERSA 15/14 85-001 BYDGOSZCZ HALA B SLUP C4 "
                                         "ROZDZIELNICA RG-1 POLE 12 SZAFA 3 TABLICA TB-3 KOTLOWNI ");
    return words.left(length - 1) + QLatin1Char('X');
}

class PrintedLabels : public ::testing::Test
{
protected:
    PrintedLabels()
    {
        setUpLabelDataSet(dataSet);
        report.SetTemplate(builtInLabelTemplate());
        report.SetDataSet(&dataSet);
    }

    void print(std::vector<Label> labels)
    {
        records = std::make_unique<LabelCursor>(std::move(labels));
        dataSet.DataSet = records.get();
        report.PrepareReport();
    }

    // The prepared objects of label `index`, by name.
    QMap<QString, const PreparedObject *> label(int index) const
    {
        const PreparedPage &page = report.PreparedPageAt(index / 8);
        QMap<QString, const PreparedObject *> objects;
        for (int i = 0; i < kObjectsPerLabel; ++i) {
            const PreparedObject &o = page.objects.at(static_cast<std::size_t>((index % 8) * kObjectsPerLabel + i));
            objects.insert(preparedName(o), &o);
        }
        return objects;
    }
    static QRectF bandOf(int index)
    {
        return QRectF(5 + ((index % 8) / 2) * kBandWidth, 5 + (index % 2) * kBandHeight, kBandWidth, kBandHeight);
    }

    std::unique_ptr<LabelCursor> records;
    ReportDataSet dataSet;
    Report report;
};

using LabelObjects = QMap<QString, const PreparedObject *>;

// The object of that name, of that kind; throws (failing the test) when there is none.
template<class T> const T &as(const LabelObjects &objects, const char16_t *name)
{
    const PreparedObject *o = objects.value(QString::fromUtf16(name));
    if (!o)
        throw std::runtime_error("no object " + QString::fromUtf16(name).toStdString());
    if constexpr (std::is_same_v<T, PreparedObject>)
        return *o;
    else
        return std::get<T>(*o);
}

double captionWidth(const PreparedBarCode &bar)
{
    ReportFont font = bar.font;
    font.Size = bar.captionSize;
    return units::toMm(QFontMetricsF(layoutFont(font)).horizontalAdvance(bar.caption));
}

TEST_F(PrintedLabels, BarCodeFillsTheRoomLeftOfThePictureAndItsLineNeverOutgrowsTheBars)
{
    struct Case
    {
        int length;
        bool wholeCaption;
        int grid; // dots per inch the bars keep to
    };
    const Case cases[]
        = {{10, true, 300}, {16, true, 300}, {20, true, 300}, {35, true, 300}, {38, true, 300}, {70, false, 600}};
    std::vector<Label> labels;
    for (const Case &c : cases)
        labels.push_back({locationOf(c.length)});
    print(labels);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const int index = static_cast<int>(k);
        SCOPED_TRACE(cases[k].length);
        const auto objects = label(index);
        const QRectF band = bandOf(index);
        const auto &bar = as<PreparedBarCode>(objects, u"BarCode1");
        const QRectF picture = preparedRect(as<PreparedObject>(objects, u"Picture1"));
        ASSERT_EQ(bar.text.size(), cases[k].length);

        // Whole dots: of 300 dpi while a narrow bar of one fits, else of 600 dpi; a
        // wide bar of 2 to 3 narrow ones.
        const double dot = 25.4 / cases[k].grid;
        EXPECT_GE(bar.narrow, dot - kEps);
        EXPECT_NEAR(std::remainder(bar.narrow, dot), 0, kEps);
        EXPECT_NEAR(std::remainder(bar.wide, dot), 0, kEps);
        EXPECT_GE(bar.wide, 2 * bar.narrow - kEps);
        EXPECT_LE(bar.wide, 3 * bar.narrow + kEps);
        EXPECT_FALSE(barcodelayout::showsMark(bar));
        // The bars begin at the designed left edge, the quiet zone before them in
        // the free space left of it; the quiet zone after them ends at the picture
        // at the latest. At the designed height.
        EXPECT_NEAR(bar.quietZone, 10 * bar.narrow, kEps);
        const QRectF bars = barcodelayout::barsRect(bar);
        EXPECT_NEAR(bars.left(), band.left() + 11.81, kEps);
        EXPECT_NEAR(bar.rect.left(), bars.left() - 10 * bar.narrow, kEps);
        EXPECT_NEAR(bar.rect.right(), bars.right() + 10 * bar.narrow, kEps);
        EXPECT_LE(bar.rect.right(), picture.left() + kEps);
        EXPECT_NEAR(bar.rect.top(), band.top() + 25, kEps);
        EXPECT_NEAR(bar.rect.height(), 11.13, kEps);

        // The line under the bars: within their width, as large as fits.
        const QRectF caption = barcodelayout::captionRect(bar);
        EXPECT_NEAR(caption.top(), bars.bottom(), kEps);
        EXPECT_NEAR(caption.bottom(), bar.rect.bottom(), kEps);
        EXPECT_LE(captionWidth(bar), bars.width() + kEps);
        EXPECT_GE(bar.captionSize, barcodelayout::kSmallestCaptionSize);
        EXPECT_LE(bar.captionSize, 9);
        if (cases[k].wholeCaption) {
            EXPECT_EQ(bar.caption, bar.text);
            if (bar.captionSize < 9) {
                PreparedBarCode larger = bar;
                larger.captionSize += 0.25;
                EXPECT_GT(captionWidth(larger), bars.width());
            }
        } else {
            EXPECT_EQ(bar.captionSize, barcodelayout::kSmallestCaptionSize);
            EXPECT_TRUE(bar.caption.endsWith(QChar(0x2026))) << bar.caption.toStdString();
            EXPECT_TRUE(bar.text.startsWith(bar.caption.chopped(1)));
        }

        // Over no other object of the label, not past its band.
        EXPECT_TRUE(band.contains(bar.rect));
        for (auto it = objects.cbegin(); it != objects.cend(); ++it)
            if (it.key() != u"BarCode1") {
                EXPECT_FALSE(preparedRect(**it).intersects(bar.rect)) << it.key().toStdString();
            }
    }
}

// Whether a prepared text shows only whole lines inside its object: laid out in
// its inner width, all its lines stand within its inner height.
::testing::AssertionResult showsWholeLines(const PreparedText &t)
{
    const QRectF inner = t.rect.adjusted(t.gapX, t.gapY, -t.gapX, -t.gapY);
    const TextBlock block(
        t.text, t.font, t.horzAlign, t.wordWrap, units::fromMm(inner.width()), units::fromMm(t.lineSpacing));
    if (block.heightOf(block.lineCount()) > units::fromMm(inner.height()) + 1)
        return ::testing::AssertionFailure() << block.lineCount() << " lines do not fit " << inner.height() << " mm";
    if (block.naturalWidth() > units::fromMm(inner.width()) + 1)
        return ::testing::AssertionFailure() << "wider than " << inner.width() << " mm";
    return ::testing::AssertionSuccess() << block.lineCount() << " lines";
}

const QChar kEllipsis(0x2026);

TEST_F(PrintedLabels, LongTextsShowWholeLinesEndingWithAnEllipsis)
{
    const QString longName = QStringLiteral("Instalacja elektryczna hali produkcyjnej nr 2 wraz z rozdzielnicą RG-2 "
                                            "i obwodami oświetlenia awaryjnego");
    const QString longPerson = QStringLiteral("Wiśniewski-Dąbrowski, Kowalczyk-Zielińska, Szymański");
    const QString location = QStringLiteral("ul. Gen. Andersa 15/14, 85-001 Bydgoszcz, hala B, słup C4, pole 12 szafa");
    print({{location, QStringLiteral("Badanie samoczynnego wyłączenia."), longName, longPerson},
        {QStringLiteral("ul. Polna 3"), QStringLiteral("Krótki opis."), QStringLiteral("Rozdzielnica"),
            QStringLiteral("Nowak")}});
    const auto objects = label(0);
    struct Case
    {
        const char16_t *name;
        QString full;
    };
    const Case cut[] = {{u"plombinkiObiektNazwa", longName}, {u"plombinkiObiektLokalizacja", location},
        {u"plombinkiWykonal1", QStringLiteral("Pomiary wykonał: ") + longPerson}};
    for (const Case &c : cut) {
        const auto &t = as<PreparedText>(objects, c.name);
        SCOPED_TRACE(t.name.toStdString());
        EXPECT_TRUE(showsWholeLines(t));
        EXPECT_EQ(t.rect.height(), 5); // one-line objects keep their height
        EXPECT_TRUE(t.text.text.endsWith(kEllipsis)) << t.text.text.toStdString();
        const QString shown = t.text.text.chopped(1);
        EXPECT_GT(shown.size(), 20);
        EXPECT_TRUE(c.full.startsWith(shown)) << shown.toStdString();
    }
    // Texts that fit show as they are.
    const auto shortOnes = label(1);
    for (auto it = shortOnes.cbegin(); it != shortOnes.cend(); ++it) {
        if (const auto *t = std::get_if<PreparedText>(*it)) {
            EXPECT_TRUE(showsWholeLines(*t)) << t->name.toStdString();
            EXPECT_FALSE(t->text.text.contains(kEllipsis)) << t->name.toStdString();
        }
    }
}

TEST_F(PrintedLabels, FiveLineDescriptionGrowsOnlySoFarThatTheStampFieldStaysOnTheLabel)
{
    const QString fiveLines = QStringLiteral("Oględziny zabezpieczeń i urządzeń.\r\nBadanie rezystancji izolacji.\r\n"
                                             "Pomiar impedancji pętli zwarcia.\r\nBadanie wyłączników RCD.\r\n"
                                             "Ciągłość przewodów ochronnych.");
    const QString twoLines = QStringLiteral("Oględziny zabezpieczeń i urządzeń.\r\nBadanie rezystancji izolacji.");
    print({{QStringLiteral("ul. Polna 3"), fiveLines}, {QStringLiteral("ul. Polna 3"), twoLines}});
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        const auto objects = label(index);
        const QRectF band = bandOf(index);
        ASSERT_EQ(objects.size(), kObjectsPerLabel); // nothing left out
        for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
            EXPECT_TRUE(band.contains(preparedRect(**it))) << it.key().toStdString();
            if (const auto *t = std::get_if<PreparedText>(*it)) {
                EXPECT_TRUE(showsWholeLines(*t)) << t->name.toStdString();
            }
        }
        const auto &stamp = as<PreparedText>(objects, u"Memo1");
        EXPECT_EQ(stamp.text.text, QStringLiteral("pieczątka oraz podpis\r\n") + stampPromotion());
        EXPECT_NEAR(stamp.rect.height(), 6, kEps);
        const auto &description = as<PreparedText>(objects, u"plombinkiOpisPlombinki");
        const double grown = description.rect.height() - 6;
        EXPECT_GT(grown, 0);
        // What lies below the description moved down by as much as it grew.
        EXPECT_NEAR(stamp.rect.top(), band.top() + 83.94 + grown, kEps);
        EXPECT_NEAR(preparedRect(as<PreparedObject>(objects, u"BarCode1")).top(), band.top() + 25 + grown, kEps);
        if (index == 0) {
            // As far as the band allows: the stamp field ends at most at its foot,
            // and less than a line of the description away from it.
            EXPECT_LE(stamp.rect.bottom(), band.bottom() + kEps);
            EXPECT_GT(stamp.rect.bottom(), band.bottom() - 4);
            EXPECT_TRUE(description.text.text.endsWith(kEllipsis));
            EXPECT_TRUE(fiveLines.startsWith(description.text.text.chopped(1)));
            EXPECT_GE(description.text.text.count(QStringLiteral("\r\n")), 2);
        } else {
            EXPECT_EQ(description.text.text, twoLines);
        }
    }
}

// Pages as a printer of `dotsPerInch` prints them, with its own dots for the
// bars, written to a PDF file of that resolution.
void printLike(const Report &report, int dotsPerInch, const QString &fileName)
{
    QPdfWriter writer(fileName);
    writer.setResolution(dotsPerInch);
    QPainter painter;
    for (int i = 0; i < report.PreparedPageCount(); ++i) {
        const PreparedPage &page = report.PreparedPageAt(i);
        writer.setPageLayout(pageLayoutOf(page));
        if (i == 0)
            ASSERT_TRUE(painter.begin(&writer));
        else
            writer.newPage();
        const double perMm = dotsPerInch / 25.4;
        report.PaintPage(
            i, painter, QRectF(0, 0, page.width * perMm, page.height * perMm), PaintPurpose::Print, dotsPerInch);
    }
    painter.end();
}

// Where a code may stand: its room and the free space before it.
QRectF roomOf(const PreparedBarCode &bar) { return bar.room.adjusted(-bar.freeBefore, 0, 0, 0); }

// A scanner reads every code at the resolution its bars are whole dots of, and at
// finer ones: from the PDF (bars of 300 dpi while a narrow bar of one dot fits, so
// that office and label printers of 300 dpi read every location of up to 38
// characters, else of 600 dpi) and from printers of 203, 300 and 600 dpi (their
// own dots); a code that no dot of the printer fits, or longer than Code 39
// carries, prints a mark saying so, never nothing.
TEST_F(PrintedLabels, ScannerReadsEveryCodeWhereItsBarsAreWholeDotsAndTheOthersPrintAMark)
{
    const QString missing = scanner::missingTools();
    ASSERT_TRUE(missing.isEmpty()) << "missing: " << missing.toStdString() << " (scripts/install-deps)";
    struct Case
    {
        int length;
        int pdf; // the coarsest resolution that reads it; 0: a mark
        bool printer203, printer300, printer600; // true: read at the printer's resolution; false: a mark
    };
    const Case cases[] = {
        {5, 203, true, true, true},
        {10, 203, true, true, true},
        {16, 300, true, true, true},
        {20, 300, true, true, true},
        {25, 300, true, true, true},
        {30, 300, false, true, true},
        {35, 300, false, true, true},
        {38, 300, false, true, true},
        {50, 600, false, false, true},
        {70, 600, false, false, true},
        {90, 0, false, false, false},
    };
    std::vector<Label> labels;
    for (const Case &c : cases)
        labels.push_back({locationOf(c.length)});
    print(labels);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("etykiety.pdf"));
    exportToPdf(report, pdf);
    // Printing to a PDF file (the print dialog's default resolution, 1200 dpi) makes
    // the same bars as the PDF: that file is printed anywhere later.
    const QString printed = dir.filePath(QStringLiteral("wydruk.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    printReport(report, printer);
    const int printers[] = {203, 300, 600};
    for (const int dpi : printers)
        printLike(report, dpi, dir.filePath(QStringLiteral("drukarka%1.pdf").arg(dpi)));

    const QString markText = barcodelayout::kMarkText.toString().simplified();
    for (int k = 0; k < int(std::size(cases)); ++k) {
        const Case &c = cases[k];
        SCOPED_TRACE(c.length);
        const auto &bar = as<PreparedBarCode>(label(k), u"BarCode1");
        const int page = k / 8 + 1;
        const QStringList code {bar.text};
        ASSERT_EQ(bar.text.size(), c.length);
        EXPECT_EQ(barcodelayout::showsMark(bar), c.pdf == 0);
        for (const QString &file : {pdf, printed}) {
            SCOPED_TRACE(file.toStdString());
            if (c.pdf == 0) {
                EXPECT_EQ(scanner::textIn(file, page, roomOf(bar)).simplified(), markText);
                continue;
            }
            for (const int dpi : {203, 300, 600})
                if (dpi >= c.pdf) {
                    EXPECT_EQ(scanner::readCode39(file, page, dpi, roomOf(bar)), code) << dpi << " dpi";
                }
            if (c.pdf > 203) {
                EXPECT_TRUE(scanner::readCode39(file, page, 203, roomOf(bar)).isEmpty()); // no misreading
            }
        }
        const bool reads[] = {c.printer203, c.printer300, c.printer600};
        for (int p = 0; p < 3; ++p) {
            SCOPED_TRACE(printers[p]);
            const QString file = dir.filePath(QStringLiteral("drukarka%1.pdf").arg(printers[p]));
            if (reads[p]) {
                EXPECT_EQ(scanner::readCode39(file, page, printers[p], roomOf(bar)), code);
            } else {
                EXPECT_EQ(scanner::textIn(file, page, roomOf(bar)).simplified(), markText);
            }
        }
    }
}

// The sample sheet of short to very long texts (docs/sample-labels-long-texts.pdf):
// a scanner reads every label's code, at 300 dpi wherever its bars are whole dots
// of 300 dpi (locations of up to 38 characters Code 39 carries), else at 600 dpi.
TEST_F(PrintedLabels, ScannerReadsEveryCodeOfTheLongTextsSample)
{
    const QString missing = scanner::missingTools();
    ASSERT_TRUE(missing.isEmpty()) << "missing: " << missing.toStdString() << " (scripts/install-deps)";
    LabelRecords samples = LabelRecords::lengthSamples();
    dataSet.DataSet = &samples;
    report.PrepareReport();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("probki.pdf"));
    exportToPdf(report, pdf);
    int codes = 0;
    for (int p = 0; p < report.PreparedPageCount(); ++p) {
        for (const PreparedObject &o : report.PreparedPageAt(p).objects) {
            const auto *bar = std::get_if<PreparedBarCode>(&o);
            if (!bar)
                continue;
            ++codes;
            SCOPED_TRACE(bar->text.toStdString());
            ASSERT_FALSE(bar->text.isEmpty());
            EXPECT_FALSE(barcodelayout::showsMark(*bar));
            const int dpi = bar->text.size() <= 38 ? 300 : 600;
            EXPECT_EQ(scanner::readCode39(pdf, p + 1, dpi, bar->rect), QStringList {bar->text});
        }
    }
    EXPECT_EQ(codes, 8); // one on each label of the sample
}

} // namespace
