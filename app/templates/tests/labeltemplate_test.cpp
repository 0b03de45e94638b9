/*
 * Tests the label templates, the bolt pictures and the label data set against fixed numbers. The
 * BuiltInTemplate fixture binds the built-in template to the label data set and feeds it in-memory
 * print-table rows through PrintRecords. print then prepares the pages, and labelRects cuts a
 * prepared page into labels of eleven objects each. The checks cover page and band setup, each
 * object's geometry, font and text, eight labels a sheet, description stretching, a save and load
 * round trip, and the scratch template's layout.
 */
#include "app/templates/labeldataset.h"
#include "app/templates/labeltemplates.h"
#include "app/templates/lightningbolt.h"
#include "report/barcodeobject.h"
#include "report/pictureobject.h"
#include "report/report.h"
#include "report/templatefile.h"
#include "report/textobject.h"

#include "core/recordcursor.h"

#include <QDateTime>
#include <QMap>

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// Tolerance for positions that are sums of millimetre values such as 5 + 3 x 71.75.
constexpr double kEps = 1e-9;

// Throws instead of returning null, so a missing component fails the test with its name rather
// than dereferencing a null pointer.
template<class T> T &component(Report &report, const QString &name)
{
    T *found = report.FindComponentAs<T>(name);
    if (!found)
        throw std::runtime_error("no component " + name.toStdString());
    return *found;
}

// Print-table records: id and the label columns.
class PrintRecords : public RecordCursor
{
public:
    // Row i gets id i and the number A-(i+1)/2024, and the other values are the same in every row.
    // next_date is left null, and the text test shows that such a date prints as nothing.
    explicit PrintRecords(int count, const QString &description = QStringLiteral("Badanie samoczynnego wyłączenia."))
    {
        for (int i = 0; i < count; ++i) {
            QMap<QString, QVariant> row;
            row[QStringLiteral("id")] = qint64(i);
            row[QStringLiteral("print_date")] = QDateTime(QDate(2024, 2, 29), QTime(0, 0));
            row[QStringLiteral("next_date")] = QVariant();
            row[QStringLiteral("string1")] = QStringLiteral("A-%1/2024").arg(i + 1);
            row[QStringLiteral("string2")] = QStringLiteral("PLOMBINKA Z POMIARÓW");
            row[QStringLiteral("string3")] = description;
            row[QStringLiteral("string6")] = QStringLiteral("Rozdzielnica główna");
            row[QStringLiteral("string7")] = QStringLiteral("ul. Łąkowa 7, kl. b");
            row[QStringLiteral("string8")] = QStringLiteral("Wiśniewski");
            m_rows.append(row);
        }
    }
    // First goes back to row 0 and Next moves forward one row. Eof becomes true once the index
    // passes the last row, so a cursor with zero rows is at Eof at once.
    void First() override { m_row = 0; }
    void Next() override { ++m_row; }
    bool Eof() const override { return m_row >= m_rows.size(); }
    // Claims every string*, id and *_date name, including columns that no row sets; FieldValue
    // then returns an invalid QVariant for them, as it does for string10.
    bool HasField(const QString &name) const override
    {
        return name.startsWith(u"string") || name == u"id" || name.endsWith(u"_date");
    }
    // Valid only while Eof is false, because at() is called with the current index unchecked.
    QVariant FieldValue(const QString &name) const override { return m_rows.at(m_row).value(name); }

private:
    QList<QMap<QString, QVariant>> m_rows;
    qsizetype m_row = 0;
};

class BuiltInTemplate : public ::testing::Test
{
protected:
    // The aliases are set before the report takes the data set; the cursor is attached later by
    // print, so the same fixture can print different records.
    BuiltInTemplate()
    {
        setUpLabelDataSet(dataSet);
        report.SetTemplate(builtInLabelTemplate());
        report.SetDataSet(&dataSet);
    }

    void print(PrintRecords &records)
    {
        // Attaches the given cursor and prepares the report again; the stretch test calls print
        // twice on one fixture and reads the second result.
        dataSet.DataSet = &records;
        report.PrepareReport();
    }

    // Prepared objects of label `index` (0 = first record) on its page, by name.
    QMap<QString, QRectF> labelRects(int index)
    {
        // Eight labels a page and eleven objects a label. Label 3 is on page 0 at objects 33 to
        // 43, and label 8, the ninth, is on page 1 at objects 0 to 10.
        const PreparedPage &page = report.PreparedPageAt(index / 8);
        QMap<QString, QRectF> rects;
        const int perLabel = 11;
        for (int i = 0; i < perLabel; ++i) {
            const PreparedObject &o = page.objects.at(static_cast<std::size_t>((index % 8) * perLabel + i));
            rects.insert(preparedName(o), preparedRect(o));
        }
        return rects;
    }

    ReportDataSet dataSet;
    Report report;
};

TEST_F(BuiltInTemplate, PageIsA4LandscapeWithFourColumnsAndTheHundredMillimetreBand)
{
    auto *page = report.FindComponentAs<ReportPage>(QStringLiteral("Page1"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PaperSize, 9);
    EXPECT_EQ(page->PaperWidth, 297);
    EXPECT_EQ(page->PaperHeight, 210);
    EXPECT_EQ(page->LeftMargin, 5);
    EXPECT_EQ(page->TopMargin, 5);
    EXPECT_EQ(page->RightMargin, 5);
    EXPECT_EQ(page->BottomMargin, 5);
    EXPECT_EQ(page->Columns(), 4);
    EXPECT_DOUBLE_EQ(page->ColumnWidth(), 71.75);
    EXPECT_EQ(page->ColumnPositions(), (QList<double> {0, 71.75, 143.5, 215.25}));
    auto *band = report.FindComponentAs<MasterDataBand>(QStringLiteral("MasterData1"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->Height, 100);
    EXPECT_EQ(band->DataSetName, QStringLiteral("plombinki"));
    // Also checks that the band's RowCount stays 0, the preview settings and buttons match the
    // template, and the report has no file name.
    EXPECT_EQ(band->RowCount, 0);

    const ReportSettings &s = report.Template().Settings;
    EXPECT_TRUE(s.DoublePass);
    EXPECT_TRUE(s.IgnoreDevByZero);
    EXPECT_EQ(s.PreviewOptions.ZoomMode, zmWholePage);
    EXPECT_EQ(s.PreviewOptions.Zoom, 1.0);
    EXPECT_EQ(
        s.PreviewOptions.Buttons, unsigned(pbPrint | pbZoom | pbFind | pbPageSetup | pbNavigator | pbNoFullScreen));
    EXPECT_EQ(s.Description, QStringLiteral("Plombinki elektryczne"));
    EXPECT_TRUE(report.FileName().isEmpty());
}

// Expected layout of one object. points and bold are compared only for text objects, and a null
// text skips the text check, as for Memo1, whose text is built at run time.
struct ObjectSpec
{
    const char16_t *name;
    double left, top, width, height;
    double points; // 0: no font
    bool bold;
    const char16_t *text;
};

TEST_F(BuiltInTemplate, ElevenObjectsInOrderAtTheirPositionsWithTheirFontsAndTexts)
{
    const ObjectSpec specs[] = {
        {u"plombinkiNumer", 0, 11.06, 71.75, 5, 9.75, true, u"Plombinka nr: [plombinki.\"Numer\"]"},
        {u"plombinkiTytulPlombinki", 0, 5, 71.75, 5, 12, true, u"[plombinki.\"TytulPlombinki\"]"},
        {u"plombinkiOpisPlombinki", 0, 17.06, 55, 6, 8.25, false, u"[plombinki.\"OpisPlombinki\"]"},
        {u"plombinkiObiektNazwa", 0, 40, 71.75, 5, 9.75, false, u"[plombinki.\"ObiektNazwa\"]"},
        {u"plombinkiObiektLokalizacja", 0, 47, 71.75, 5, 9.75, false, u"[plombinki.\"ObiektLokalizacja\"]"},
        {u"plombinkiWykonal1", 0, 65.27, 71.75, 5, 9.75, false, u"Pomiary wykonał: [plombinki.\"Wykonal1\"]"},
        {u"plombinkiDataPomiarow", 0, 53.73, 71.75, 5, 9.75, false,
            u"Data pomiarów:    <B>[plombinki.\"DataPomiarow\"]</B>"},
        {u"plombinkiDataNastepnychPomiarow", 0, 59.47, 71.75, 5, 9.75, false,
            u"Następne pomiary: <B>[plombinki.\"DataNastepnychPomiarow\"]</B>"},
        {u"Picture1", 57, 17, 10, 23, 0, false, nullptr},
        {u"Memo1", 0, 83.94, 71.75, 6, 6, false, nullptr},
        {u"BarCode1", 11.81, 25, 34.4, 11.13, 9, false, nullptr},
    };
    const auto &objects = component<MasterDataBand>(report, QStringLiteral("MasterData1")).Objects;
    // The sizes are compared first, so the loop by index reads past neither list.
    ASSERT_EQ(objects.size(), std::size(specs));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const ObjectSpec &spec = specs[i];
        const ReportObject &o = *objects[i];
        SCOPED_TRACE(o.Name.toStdString());
        EXPECT_EQ(o.Name, QString::fromUtf16(spec.name));
        EXPECT_DOUBLE_EQ(o.Left, spec.left);
        EXPECT_DOUBLE_EQ(o.Top, spec.top);
        EXPECT_DOUBLE_EQ(o.Width, spec.width);
        EXPECT_DOUBLE_EQ(o.Height, spec.height);
        // Font, inner gap and text are checked only for text objects; the picture and the bar code
        // are checked by their own properties after the loop.
        if (const auto *t = dynamic_cast<const TextObject *>(&o)) {
            EXPECT_EQ(t->Font.Name, QStringLiteral("Arial"));
            EXPECT_DOUBLE_EQ(t->Font.Size, spec.points);
            EXPECT_EQ(t->Font.Bold, spec.bold);
            EXPECT_DOUBLE_EQ(t->GapX, 2.65);
            if (spec.text) {
                EXPECT_EQ(t->Text, QString::fromUtf16(spec.text));
            }
        }
    }
    const auto *numer = &component<TextObject>(report, QStringLiteral("plombinkiNumer"));
    EXPECT_EQ(numer->HorzAlign, HAlign::Center);
    EXPECT_FALSE(numer->AllowHTMLTags);
    const auto *opis = &component<TextObject>(report, QStringLiteral("plombinkiOpisPlombinki"));
    EXPECT_EQ(opis->Stretch, StretchMode::ActualHeight);
    EXPECT_EQ(opis->DataField, QStringLiteral("OpisPlombinki"));
    EXPECT_TRUE(component<TextObject>(report, QStringLiteral("plombinkiDataPomiarow")).AllowHTMLTags);
    const auto *memo = &component<TextObject>(report, QStringLiteral("Memo1"));
    EXPECT_TRUE(memo->Text.startsWith(QStringLiteral("pieczątka oraz podpis\r\n<B>")));
    EXPECT_EQ(memo->HorzAlign, HAlign::Center);
    EXPECT_EQ(memo->VertAlign, VAlign::Bottom);
    EXPECT_EQ(memo->Frame.Style, FrameStyle::Dot);
    EXPECT_EQ(memo->Frame.Lines, 0);
    const auto *bar = &component<BarCodeObject>(report, QStringLiteral("BarCode1"));
    EXPECT_EQ(bar->BarType, BarCodeType::Code39);
    EXPECT_EQ(bar->Expression, QStringLiteral("<plombinki.\"ObiektLokalizacja\">"));
    EXPECT_EQ(bar->WideBarRatio, 2);
    EXPECT_EQ(bar->Zoom, 1);
    EXPECT_EQ(bar->Rotation, 0);
    EXPECT_EQ(bar->Color, QColor(Qt::black));
    const auto *picture = &component<PictureObject>(report, QStringLiteral("Picture1"));
    EXPECT_FALSE(picture->Transparent);
    EXPECT_EQ(picture->Picture.size(), QSize(80, 207));
}

TEST_F(BuiltInTemplate, EightLabelsASheetColumnByColumnAndTheNinthOnPageTwo)
{
    // Nine records: eight fill the first page (4 columns x 2 rows) and the ninth opens page two in
    // the first slot.
    PrintRecords records(9);
    print(records);
    ASSERT_EQ(report.PreparedPageCount(), 2);
    EXPECT_EQ(report.PreparedPageAt(0).objects.size(), 8u * 11);
    EXPECT_EQ(report.PreparedPageAt(1).objects.size(), 11u);
    // Label k stands in column k / 2, row k % 2.
    for (int k = 0; k < 9; ++k) {
        const QMap<QString, QRectF> rects = labelRects(k);
        // For example, k = 5 is in column 2, row 1, so x = 5 + 2 x 71.75 = 148.5 and y = 5 + 100 =
        // 105. k = 8 wraps to column 0, row 0 on page two.
        const double x = 5 + ((k % 8) / 2) * 71.75;
        const double y = 5 + (k % 2) * 100;
        SCOPED_TRACE(k);
        EXPECT_NEAR(rects[QStringLiteral("plombinkiTytulPlombinki")].topLeft().x(), x, kEps);
        EXPECT_NEAR(rects[QStringLiteral("plombinkiTytulPlombinki")].topLeft().y(), y + 5, kEps);
        EXPECT_NEAR(rects[QStringLiteral("Picture1")].x(), x + 57, kEps);
        EXPECT_NEAR(rects[QStringLiteral("Picture1")].y(), y + 17, kEps);
        // The bars begin at 11.81 mm, their quiet zone before them; the symbol ends
        // before the picture (printedlabel_test.cpp has the details).
        EXPECT_GT(rects[QStringLiteral("BarCode1")].x(), x);
        // The symbol's left edge lies between the column start and 11.81 mm, and its right edge
        // does not pass the picture at 57 mm.
        EXPECT_LT(rects[QStringLiteral("BarCode1")].x(), x + 11.81);
        EXPECT_LE(rects[QStringLiteral("BarCode1")].right(), x + 57 + kEps);
        EXPECT_NEAR(rects[QStringLiteral("BarCode1")].y(), y + 25, kEps);
        EXPECT_NEAR(rects[QStringLiteral("plombinkiObiektNazwa")].y(), y + 40, kEps);
        EXPECT_NEAR(rects[QStringLiteral("Memo1")].y(), y + 83.94, kEps);
        EXPECT_NEAR(rects[QStringLiteral("Memo1")].height(), 6, kEps);
    }
    // The first object on page two is the ninth label's number, from row 8, so its number is
    // A-9/2024.
    const auto *numer = std::get_if<PreparedText>(&report.PreparedPageAt(1).objects[0]);
    ASSERT_NE(numer, nullptr);
    EXPECT_EQ(numer->text.text, QStringLiteral("Plombinka nr: A-9/2024"));
}

TEST_F(BuiltInTemplate, TextsDatesAndBarCodeOfALabel)
{
    PrintRecords records(1);
    print(records);
    QMap<QString, const PreparedObject *> byName;
    for (const PreparedObject &o : report.PreparedPageAt(0).objects)
        byName.insert(preparedName(o), &o);
    // With a single record each name occurs once, so byName finds exactly that label's objects.
    const auto text
        = [&byName](const char16_t *name) { return std::get<PreparedText>(*byName[QString::fromUtf16(name)]); };
    EXPECT_EQ(text(u"plombinkiTytulPlombinki").text.text, QStringLiteral("PLOMBINKA Z POMIARÓW"));
    const PreparedText date = text(u"plombinkiDataPomiarow");
    EXPECT_EQ(date.text.text, QStringLiteral("Data pomiarów:    29.02.2024"));
    ASSERT_EQ(date.text.runs.size(), 1);
    EXPECT_TRUE(date.text.runs[0].bold);
    // The bold run starts at 18, the length of "Data pomiarów:" (14 characters) plus its four
    // spaces.
    EXPECT_EQ(date.text.runs[0].start, 18);
    // next_date is null in every row, so only the caption and its space remain.
    EXPECT_EQ(text(u"plombinkiDataNastepnychPomiarow").text.text, QStringLiteral("Następne pomiary: "));
    EXPECT_EQ(text(u"plombinkiWykonal1").text.text, QStringLiteral("Pomiary wykonał: Wiśniewski"));
    EXPECT_EQ(text(u"Memo1").text.text, QStringLiteral("pieczątka oraz podpis\r\n") + stampPromotion());
    const auto &bar = std::get<PreparedBarCode>(*byName[QStringLiteral("BarCode1")]);
    // The location "ul. Łąkowa 7, kl. b" reaches the bar code in upper case, with the comma
    // dropped and the Polish letters folded to plain ones.
    EXPECT_EQ(bar.text, QStringLiteral("UL. LAKOWA 7 KL. B"));
    EXPECT_FALSE(bar.runs.empty());
}

TEST_F(BuiltInTemplate, LongDescriptionPushesTheBarCodeAndEverythingBelowDownButNotThePicture)
{
    PrintRecords shortOne(1);
    print(shortOne);
    const QMap<QString, QRectF> before = labelRects(0);
    PrintRecords longOne(1,
        QStringLiteral("Oględziny zabezpieczeń, instalacji i urządzeń. Badanie rezystancji "
                       "izolacji obwodów gniazd wtykowych i oświetlenia."));
    print(longOne);
    const QMap<QString, QRectF> after = labelRects(0);
    // Growth above the 6 mm design height; the long description has to wrap to more than 3 mm
    // beyond it.
    const double grown = after[QStringLiteral("plombinkiOpisPlombinki")].height() - 6;
    EXPECT_GT(grown, 3);
    // Every object below the description moves down by exactly that growth, within 1e-6 mm.
    for (const char16_t *name : {u"BarCode1", u"plombinkiObiektNazwa", u"plombinkiObiektLokalizacja",
             u"plombinkiDataPomiarow", u"plombinkiDataNastepnychPomiarow", u"plombinkiWykonal1", u"Memo1"})
        EXPECT_NEAR(after[QString::fromUtf16(name)].y(), before[QString::fromUtf16(name)].y() + grown, 1e-6)
            << QString::fromUtf16(name).toStdString();
    // The picture stands beside the description and the number above it, so neither moves.
    EXPECT_EQ(after[QStringLiteral("Picture1")], before[QStringLiteral("Picture1")]);
    EXPECT_EQ(after[QStringLiteral("plombinkiNumer")], before[QStringLiteral("plombinkiNumer")]);
}

TEST_F(BuiltInTemplate, LabelEditorGeometryChangeAndRestore)
{
    // What the label editor does to Page1: one label wide without columns, then back.
    auto *page = report.FindComponentAs<ReportPage>(QStringLiteral("Page1"));
    const int savedColumns = page->Columns();
    const int savedWidth = static_cast<int>(page->PaperWidth);
    const int savedHeight = static_cast<int>(page->PaperHeight);
    const int savedSize = page->PaperSize;
    page->SetColumns(0);
    // Integer division gives 297 / 4 = 74, plus margins of 5 + 5, which makes 84 mm; the height
    // stays 210.
    page->PaperWidth = savedWidth / savedColumns + page->LeftMargin + page->RightMargin;
    page->BackPictureVisible = false;
    PrintRecords records(1);
    print(records);
    ASSERT_EQ(report.PreparedPageCount(), 1);
    EXPECT_EQ(report.PreparedPageAt(0).width, 84);
    EXPECT_EQ(report.PreparedPageAt(0).height, 210);
    // With no columns the label starts at the left margin, so the picture is at 5 + 57 mm.
    EXPECT_NEAR(labelRects(0)[QStringLiteral("Picture1")].x(), 5 + 57, kEps);

    page->PaperWidth = savedWidth;
    page->PaperHeight = savedHeight;
    page->PaperSize = savedSize;
    // The column count is restored last, after the width, and the positions come back as 0, 71.75,
    // 143.5 and 215.25.
    page->SetColumns(savedColumns);
    EXPECT_EQ(page->PaperWidth, 297);
    EXPECT_EQ(page->PaperSize, 9);
    EXPECT_EQ(page->ColumnPositions(), (QList<double> {0, 71.75, 143.5, 215.25}));
}

TEST_F(BuiltInTemplate, SurvivesSavingAndLoadingUnchanged)
{
    // Writing, reading back and writing again must give identical bytes, so nothing set in code is
    // lost or altered by the file format.
    const QByteArray once = templatefile::write(report.Template());
    const QByteArray twice = templatefile::write(templatefile::read(once));
    EXPECT_EQ(once, twice);
}

TEST(LabelPictures, RedBoltOnWhiteAndOnYellow)
{
    // Both pictures are checked the same way and differ only in the ground colour.
    for (const auto &[picture, ground] :
        {std::pair {labelPicture(), QColor(255, 255, 255)}, std::pair {reportPicture(), QColor(255, 255, 0)}}) {
        EXPECT_EQ(picture.size(), QSize(80, 207));
        EXPECT_EQ(picture.depth(), 24);
        // Pixels near the top-left and bottom-right corners lie outside the bolt and keep the
        // ground colour.
        EXPECT_EQ(picture.pixelColor(2, 2), ground);
        EXPECT_EQ(picture.pixelColor(77, 204), ground);
        int red = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                red += picture.pixelColor(x, y) == QColor(220, 0, 0) ? 1 : 0;
        EXPECT_GT(red, 1500); // a bolt, not a speck
        // The arrow head: red low in the picture.
        bool lowRed = false;
        // The zigzag's flat-capped stroke ends at y 160, and the head's tip lies near y 194, so
        // red on row 190 can only come from the arrow head.
        for (int x = 0; x < 80; ++x)
            lowRed = lowRed || picture.pixelColor(x, 190) == QColor(220, 0, 0);
        EXPECT_TRUE(lowRed);
    }
}

TEST(LabelDataSet, PlombinkiWithTheThirteenAliases)
{
    ReportDataSet dataSet;
    setUpLabelDataSet(dataSet);
    EXPECT_EQ(dataSet.UserName, QStringLiteral("plombinki"));
    // All thirteen aliases are present, and the data set has no cursor until one is attached.
    EXPECT_EQ(dataSet.FieldAliases.size(), 13);
    EXPECT_EQ(dataSet.fieldFor(QStringLiteral("DataNastepnychPomiarow")), QStringLiteral("next_date"));
    EXPECT_EQ(dataSet.fieldFor(QStringLiteral("tekst")), QStringLiteral("string10"));
    EXPECT_EQ(dataSet.fieldFor(QStringLiteral("id")), QStringLiteral("id"));
    EXPECT_EQ(dataSet.DataSet, nullptr);
}

TEST(ScratchReport, DefaultPageIsA4PortraitWithThreeColumnsAndAnUnboundBand)
{
    Report report;
    report.SetTemplate(scratchReportTemplate());
    const ReportSettings &s = report.Template().Settings;
    EXPECT_EQ(s.Name, QStringLiteral("Plombinki Elektryczne"));
    EXPECT_EQ(s.Description, QStringLiteral("Plombinki elektryczne"));
    EXPECT_EQ(s.PreviewOptions.ZoomMode, zmWholePage);
    EXPECT_TRUE(s.PreviewOptions.has(pbExport));
    EXPECT_TRUE(s.PreviewOptions.has(pbEdit));
    auto *page = report.FindComponentAs<ReportPage>(QStringLiteral("Page1"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PaperSize, 9);
    EXPECT_EQ(page->PaperWidth, 210);
    EXPECT_EQ(page->PaperHeight, 297);
    EXPECT_EQ(page->Columns(), 3);
    EXPECT_EQ(page->ColumnPositions(), (QList<double> {0, 66.67, 133.33}));
    auto *band = report.FindComponentAs<MasterDataBand>(QStringLiteral("MasterData1"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->Height, 90);
    EXPECT_TRUE(band->DataSetName.isEmpty());
    // Ten objects: the built-in label's eleven without the bar code, which the next check
    // confirms.
    EXPECT_EQ(band->Objects.size(), 10u);
    EXPECT_EQ(report.FindComponent(QStringLiteral("BarCode1")), nullptr);
    const auto *numer = &component<TextObject>(report, QStringLiteral("plombinkiNumer"));
    EXPECT_EQ(numer->Text, QStringLiteral("[plombinki.\"Numer\"]"));
    EXPECT_EQ(numer->Left, 11);
    EXPECT_EQ(numer->Width, 44);
    EXPECT_EQ(numer->Top, 6.27);
    EXPECT_EQ(numer->GapX, 0);
    EXPECT_EQ(component<TextObject>(report, QStringLiteral("plombinkiDataPomiarow")).Font.Name,
        QStringLiteral("Courier New"));
    EXPECT_EQ(component<TextObject>(report, QStringLiteral("plombinkiOpisPlombinki")).Height, 16);
    const auto *memo = &component<TextObject>(report, QStringLiteral("Memo1"));
    EXPECT_EQ(memo->Top, 83.79);
    EXPECT_EQ(memo->Font.Size, 6);
    EXPECT_EQ(memo->Frame.Lines, static_cast<int>(FrameLine::Top));
    EXPECT_EQ(memo->Frame.Style, FrameStyle::Dot);
    // Bound to nothing, the band prints nothing: one empty page.
    report.PrepareReport();
    ASSERT_EQ(report.PreparedPageCount(), 1);
    EXPECT_TRUE(report.PreparedPageAt(0).objects.empty());
}

} // namespace
