// Edge cases of the layout as the print path prepares it: bar codes in their room,
// texts in whole lines, stretching texts in their band.
#include "report/barcodelayout.h"
#include "report/barcodeobject.h"
#include "report/report.h"
#include "report/templatelimits.h"
#include "report/textobject.h"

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
