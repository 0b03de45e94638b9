// Edge cases of the layout as the print path prepares it: bar codes in their room,
// texts in whole lines, stretching texts in their band.
#include "report/barcodelayout.h"
#include "report/barcodeobject.h"
#include "report/code39.h"
#include "report/report.h"
#include "report/reportfonts.h"
#include <QFontInfo>
#include "report/templatelimits.h"
#include "report/textblock.h"
#include "report/textfit.h"
#include "report/textobject.h"
#include "report/units.h"

#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

constexpr double kEps = 1e-6;

template<class T> const T *preparedNamed(const PreparedPage &page, const QString &name)
{
    for (const PreparedObject &o : page.objects)
        if (const auto *p = std::get_if<T>(&o); p && p->name == name)
            return p;
    return nullptr;
}

// A 100 x 100 mm page with margins of 10 mm and one band of 30 mm printed once.
class LayoutTest : public ::testing::Test
{
protected:
    LayoutTest()
    {
        ReportTemplate t;
        ReportPage &page = addSquarePage(t);
        MasterDataBand &band = page.addBand(QStringLiteral("Band"));
        band.Height = 30;
        band.RowCount = 1;
        report.SetTemplate(std::move(t));
    }

    MasterDataBand &band() { return *report.FindComponentAs<MasterDataBand>(QStringLiteral("Band")); }

    template<class T> T &add(const QString &name, double left, double top, double width, double height)
    {
        T &o = band().add<T>(name);
        o.Left = left;
        o.Top = top;
        o.Width = width;
        o.Height = height;
        return o;
    }

    const PreparedPage &prepared()
    {
        report.PrepareReport();
        return report.PreparedPageAt(0);
    }

    Report report;
};

// An object that the template lets reach past the band's foot is cut there; a
// stretching text above it must not push it further, least of all out of the band.
TEST_F(LayoutTest, StretchingTextDoesNotPushAnObjectReachingPastTheFootFurtherOut)
{
    auto &memo = add<TextObject>(QStringLiteral("Opis"), 0, 2, 38, 5);
    memo.Font.Size = 10;
    memo.Stretch = StretchMode::ActualHeight;
    memo.Text = QStringLiteral("Pierwszy wiersz\r\nDrugi wiersz\r\nTrzeci wiersz\r\nCzwarty wiersz\r\nPiąty wiersz");
    add<TextObject>(QStringLiteral("Pod"), 0, 25, 20, 10).Text = QStringLiteral("jest");
    const PreparedPage &p = prepared();
    const auto *pod = preparedNamed<PreparedText>(p, QStringLiteral("Pod"));
    const auto *opis = preparedNamed<PreparedText>(p, QStringLiteral("Opis"));
    ASSERT_NE(pod, nullptr);
    ASSERT_NE(opis, nullptr);
    EXPECT_NEAR(pod->rect.top(), 10 + 25, kEps);
    EXPECT_NEAR(pod->rect.height(), 5, kEps);
    EXPECT_NEAR(opis->rect.height(), 5, kEps);
    EXPECT_TRUE(opis->text.text.endsWith(QChar(0x2026))) << opis->text.text.toStdString();
}

// The line under the bars never takes the bars' height: in a low bar code it is
// smaller, or left out when even its smallest size would take half the height;
// a bar code as high as the built-in one keeps its line as designed.
TEST_F(LayoutTest, LineUnderTheBarsLeavesTheBarsHalfTheHeightAtLeast)
{
    struct Case
    {
        double height;
        double fontSize;
        bool caption;
    };
    const Case cases[] = {{11.13, 9, true}, {5, 9.75, true}, {3, 9.75, false}, {10, 100, true}, {1, 5, false}};
    for (const Case &c : cases) {
        band().Objects.clear();
        auto &bar = add<BarCodeObject>(QStringLiteral("Kod"), 10, 2, 40, c.height);
        bar.Text = QStringLiteral("AB-12");
        bar.Font.Size = c.fontSize;
        const auto *code = preparedNamed<PreparedBarCode>(prepared(), QStringLiteral("Kod"));
        ASSERT_NE(code, nullptr);
        ASSERT_FALSE(code->runs.empty());
        EXPECT_GE(barcodelayout::barsRect(*code).height(), c.height / 2 - kEps) << c.height;
        EXPECT_LE(barcodelayout::captionRect(*code).height(), c.height / 2 + kEps) << c.height;
        EXPECT_EQ(!code->caption.isEmpty(), c.caption) << c.height;
        if (c.caption && c.height > 10) {
            EXPECT_EQ(code->captionSize, c.fontSize);
        }
    }
}

// Up to the largest font size a template may set, a text measures true: two lines
// where the object has room for one show one, ending with "…", and a stretching
// text grows by about a line.
TEST_F(LayoutTest, TextsInTheLargestFontStillShowWholeLines)
{
    for (const char16_t *font : {u"Arial", u"Times New Roman", u"Courier New"}) {
        band().Height = 150;
        band().Objects.clear();
        auto &cut = add<TextObject>(QStringLiteral("Cut"), 0, 0, 80, 50);
        cut.Font.Name = QString::fromUtf16(font);
        cut.Font.Size = templatelimits::kMaxFontSize;
        cut.Text = QStringLiteral("Ab\r\nCd");
        auto &grown = add<TextObject>(QStringLiteral("Grown"), 0, 60, 80, 10);
        grown.Font = cut.Font;
        grown.Stretch = StretchMode::ActualHeight;
        grown.Text = QStringLiteral("Ab\r\nCd");
        const PreparedPage &p = prepared();
        const auto *c = preparedNamed<PreparedText>(p, QStringLiteral("Cut"));
        const auto *g = preparedNamed<PreparedText>(p, QStringLiteral("Grown"));
        ASSERT_NE(c, nullptr);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(c->text.text, QStringLiteral("Ab\u2026")) << cut.Font.Name.toStdString();
        const double line = templatelimits::kMaxFontSize * 25.4 / 72; // about a line
        EXPECT_GT(g->rect.height(), 1.8 * line) << cut.Font.Name.toStdString();
        EXPECT_LT(g->rect.height(), 2.6 * line) << cut.Font.Name.toStdString();
    }
}

// A bar code the template lets reach past the band's right edge (the next label
// of a sheet lies there) keeps to the band, turned or not, and still shows its bars.
TEST_F(LayoutTest, BarCodeReachingPastTheBandsEdgeKeepsToTheBandInEveryRotation)
{
    for (const int rotation : {0, 90, 180, 270}) {
        band().Objects.clear();
        auto &bar = add<BarCodeObject>(QStringLiteral("Kod"), 70, 2, 20, 25);
        bar.Text = QStringLiteral("AB-12");
        bar.Rotation = rotation;
        const auto *code = preparedNamed<PreparedBarCode>(prepared(), QStringLiteral("Kod"));
        ASSERT_NE(code, nullptr);
        EXPECT_LE(code->rect.right(), 10 + 80 + kEps) << rotation;
        EXPECT_GE(code->rect.left(), 10 - kEps) << rotation;
        EXPECT_GT(code->narrow, 0) << rotation;
    }
}

} // namespace

namespace widths {

// A Code 39 symbol of `length` characters (each carries three wide bars or gaps of
// nine) laid out in the built-in label's room: 45.19 mm up to the picture, 11.81 mm
// free before it.
PreparedBarCode laidOut(int length, int dotsPerInch)
{
    PreparedBarCode code;
    code.text = QString(length, u'A');
    code.runs = code39::moduleRuns(code.text, false);
    code.font.Size = 9;
    barcodelayout::layOut(code, QRectF(11.81, 25, 45.19, 11.13), 11.81, dotsPerInch);
    return code;
}

} // namespace widths

// Bars are whole dots of the device: of a printer's resolution, else of 300 dpi
// while a narrow bar of one such dot fits, then of 600 and 1200 dpi; the narrow bar
// as wide as fits, then the wide one as wide as fits at 2 to 3 narrow ones. Where
// not even one dot fits (or Code 39 refuses the text) no bars are laid out: the code
// shows a mark over its whole room.
TEST(BarCodeWidths, WholeDotsOfTheDeviceNarrowThenWideAsWideAsTheRoomAllows)
{
    struct Case
    {
        int length;
        int dotsPerInch; // 0: PDF and preview
        int grid; // dots per inch the bars keep to; 0: a mark
        int narrowDots;
        int wideDots;
    };
    const Case cases[] = {
        {5, 0, 300, 5, 11}, {10, 0, 300, 3, 7}, {16, 0, 300, 2, 4}, {20, 0, 300, 1, 3}, {30, 0, 300, 1, 3},
        {38, 0, 300, 1, 2}, {39, 0, 600, 1, 3}, {70, 0, 600, 1, 2}, {80, 0, 1200, 1, 3}, {20, 203, 203, 1, 3},
        {25, 203, 203, 1, 2}, {30, 203, 0, 0, 0}, {50, 300, 0, 0, 0}, {20, 600, 600, 3, 8}, {50, 600, 600, 1, 3},
        {80, 600, 0, 0, 0}, {80, 2400, 2400, 3, 9}, {85, 0, 1200, 1, 3},
        {86, 0, 0, 0, 0}, // longer than Code 39 carries
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " characters at " << c.dotsPerInch << " dpi");
        const PreparedBarCode code = widths::laidOut(c.length, c.dotsPerInch);
        if (c.grid == 0) {
            EXPECT_TRUE(barcodelayout::showsMark(code));
            EXPECT_EQ(code.narrow, 0);
            EXPECT_EQ(code.rect, QRectF(11.81, 25, 45.19, 11.13));
            EXPECT_TRUE(code.caption.isEmpty());
            continue;
        }
        const double dot = 25.4 / c.grid;
        EXPECT_FALSE(barcodelayout::showsMark(code));
        EXPECT_NEAR(code.narrow / dot, c.narrowDots, kEps);
        EXPECT_NEAR(code.wide / dot, c.wideDots, kEps);
        EXPECT_NEAR(code.quietZone, 10 * code.narrow, kEps);
        EXPECT_GE(code.rect.left(), -kEps);
        EXPECT_LE(code.rect.right(), 57 + kEps);
        EXPECT_NEAR(barcodelayout::barsRect(code).left(), 11.81, kEps);
    }
}

// A printer lays a code out again in the room the engine gave it: the same code
// prepared for PDF keeps its room, and laid out for a device its rectangle follows
// the device's bars.
TEST(BarCodeWidths, LaidOutAgainForAPrinterInTheSameRoom)
{
    const PreparedBarCode prepared = widths::laidOut(20, 0);
    const PreparedBarCode printer = barcodelayout::laidOutFor(prepared, 203);
    EXPECT_EQ(printer.room, prepared.room);
    EXPECT_EQ(printer.freeBefore, prepared.freeBefore);
    EXPECT_NEAR(printer.narrow, 25.4 / 203, kEps);
    EXPECT_GT(printer.rect.width(), prepared.rect.width());
    EXPECT_NEAR(barcodelayout::barsRect(printer).left(), barcodelayout::barsRect(prepared).left(), kEps);
    EXPECT_EQ(printer.caption, prepared.caption);
}

// No more of a text is laid out than its room shows: 20 000 characters without a
// space in a box 1 mm wide would be 20 000 lines, a line of 20 000 characters
// without word wrap would be measured whole at every step of shortening it. The
// text still ends at its last whole line with "…".
TEST(TextFit, OnlyWhatTheRoomShowsIsLaidOut)
{
    struct Case
    {
        const char *what;
        bool wordWrap;
        double widthMm;
        double heightMm;
    };
    const Case cases[] = {
        {"a narrow box", true, 1, 5},
        {"a narrow box one line high", true, 1, 0.1},
        {"one line without wrap", false, 10, 5},
        {"a wide box", true, 60, 20},
    };
    const StyledText unbreakable {QString(templatelimits::kMaxTextLength, u'x'), {}};
    ReportFont font;
    for (const Case &c : cases) {
        const double height = units::fromMm(c.heightMm);
        const FittedText fitted = fitText(
            unbreakable, font, HAlign::Left, c.wordWrap, units::fromMm(c.widthMm), height, 0);
        EXPECT_TRUE(fitted.shortened) << c.what;
        EXPECT_TRUE(fitted.text.text.endsWith(QChar(0x2026))) << c.what;
        EXPECT_LT(fitted.text.text.size(), 2000) << c.what;
        ASSERT_NE(fitted.block, nullptr) << c.what;
        // The lines shown, the first always, none cut through.
        const int shown = fitted.block->wholeLines(height);
        EXPECT_TRUE(fitted.block->complete()) << c.what;
        EXPECT_EQ(fitted.block->lineCount(), shown) << c.what;
        EXPECT_TRUE(shown == 1 || fitted.block->heightOf(shown) <= height + 1) << c.what;

        // Laid out for the room, the whole text stops one line past it (without
        // word wrap it is one line).
        const TextBlock room(unbreakable, font, HAlign::Left, c.wordWrap, units::fromMm(c.widthMm), 0, height);
        EXPECT_EQ(room.complete(), !c.wordWrap) << c.what;
        EXPECT_LE(room.lineCount(), shown + 1) << c.what;
    }
}

// Templates naming many fonts that are missing are bounded by a stand-in after a
// while; that bound must never reach a font that is installed or stood in for, which
// a later template of the same session names.
TEST(LayoutFonts, MissingFamiliesNeverTakeTheRealFontsOfALaterTemplate)
{
    ReportFont font;
    font.Size = 10;
    for (int i = 0; i < 200; ++i) {
        font.Name = QStringLiteral("Brak czcionki %1").arg(i);
        (void)layoutFont(font);
    }
    const struct
    {
        const char *name;
        const char *family;
    } cases[] = {
        {"Liberation Serif", "Liberation Serif"},
        {"DejaVu Sans Mono", "DejaVu Sans Mono"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
    };
    for (const auto &c : cases) {
        font.Name = QString::fromLatin1(c.name);
        EXPECT_EQ(QFontInfo(layoutFont(font)).family().toStdString(), c.family) << c.name;
    }
}
