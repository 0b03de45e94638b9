#include "core/exception.h"
#include "report/barcodeobject.h"
#include "report/pictureobject.h"
#include "report/report.h"
#include "report/reportdataset.h"
#include "report/textblock.h"
#include "report/textobject.h"

#include "memorycursor.h"
#include "testsupport.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

constexpr double kEps = 1e-9;

const PreparedText *textNamed(const PreparedPage &page, const QString &name, int occurrence = 0)
{
    for (const PreparedObject &o : page.objects)
        if (const auto *t = std::get_if<PreparedText>(&o); t && t->name == name && occurrence-- == 0)
            return t;
    return nullptr;
}

int countNamed(const PreparedPage &page, const QString &name)
{
    int n = 0;
    for (const PreparedObject &o : page.objects)
        n += preparedName(o) == name ? 1 : 0;
    return n;
}

// 100 x 100 mm, margins 10 mm, two columns of 40 mm; a 30 mm band per record of
// "dane" with the record's name.
class EngineTest : public ::testing::Test
{
protected:
    EngineTest()
    {
        dataSet.UserName = QStringLiteral("dane");
        dataSet.FieldAliases = {{QStringLiteral("name"), QStringLiteral("Nazwa")}};
        dataSet.DataSet = &cursor;
        report.SetDataSet(&dataSet);
        ReportTemplate t;
        ReportPage &page = addSquarePage(t);
        page.SetColumns(2);
        MasterDataBand &band = page.addBand(QStringLiteral("MasterData1"));
        band.Height = 30;
        band.DataSetName = QStringLiteral("dane");
        auto &text = band.add<TextObject>(QStringLiteral("Nazwa"));
        text.Left = 1;
        text.Top = 2;
        text.Width = 38;
        text.Height = 5;
        text.Text = QStringLiteral("[dane.\"Nazwa\"]");
        report.SetTemplate(std::move(t));
    }

    ReportPage &page() { return *report.FindComponentAs<ReportPage>(QStringLiteral("Page1")); }
    MasterDataBand &band() { return *report.FindComponentAs<MasterDataBand>(QStringLiteral("MasterData1")); }

    MemoryCursor cursor;
    ReportDataSet dataSet;
    Report report;
};

TEST_F(EngineTest, ColumnsFillTopToBottomThenLeftToRightThenANewPage)
{
    cursor = MemoryCursor(numberedRows(9));
    report.PrepareReport();
    ASSERT_EQ(report.PreparedPageCount(), 3);
    const QPointF expected[] = {{11, 12}, {11, 42}, {51, 12}, {51, 42}};
    for (int record = 0; record < 9; ++record) {
        const PreparedPage &p = report.PreparedPageAt(record / 4);
        const PreparedText *t = textNamed(p, QStringLiteral("Nazwa"), record % 4);
        ASSERT_NE(t, nullptr) << record;
        EXPECT_EQ(t->text.text, QStringLiteral("rekord %1").arg(record));
        EXPECT_NEAR(t->rect.x(), expected[record % 4].x(), kEps) << record;
        EXPECT_NEAR(t->rect.y(), expected[record % 4].y(), kEps) << record;
    }
    EXPECT_EQ(countNamed(report.PreparedPageAt(2), QStringLiteral("Nazwa")), 1);
    EXPECT_EQ(report.PreparedPageAt(0).width, 100);
}

TEST_F(EngineTest, ABandThatEndsExactlyAtTheBottomMarginStillFits)
{
    band().Height = 40; // 10 + 40 + 40 = 90 = 100 - 10
    cursor = MemoryCursor(numberedRows(4));
    report.PrepareReport();
    EXPECT_EQ(report.PreparedPageCount(), 1);
    EXPECT_NEAR(textNamed(report.PreparedPageAt(0), QStringLiteral("Nazwa"), 1)->rect.y(), 52, kEps);
}

TEST_F(EngineTest, WithoutColumnsBandsStackDownTheWholeWidth)
{
    page().SetColumns(0);
    EXPECT_EQ(page().bandWidth(), 80);
    cursor = MemoryCursor(numberedRows(3));
    report.PrepareReport();
    ASSERT_EQ(report.PreparedPageCount(), 2);
    EXPECT_NEAR(textNamed(report.PreparedPageAt(1), QStringLiteral("Nazwa"))->rect.x(), 11, kEps);
}

TEST_F(EngineTest, NoRecordsOrNoDataSetGiveOneEmptyPage)
{
    report.PrepareReport();
    ASSERT_EQ(report.PreparedPageCount(), 1);
    EXPECT_TRUE(report.PreparedPageAt(0).objects.empty());

    dataSet.DataSet = nullptr;
    report.PrepareReport();
    ASSERT_EQ(report.PreparedPageCount(), 1);
    EXPECT_TRUE(report.PreparedPageAt(0).objects.empty());

    report.SetDataSet(nullptr);
    report.PrepareReport();
    EXPECT_EQ(report.PreparedPageCount(), 1);
}

TEST_F(EngineTest, EveryPreparationStartsAtTheFirstRecord)
{
    cursor = MemoryCursor(numberedRows(2));
    report.PrepareReport();
    // Whoever left the cursor at its end, the next preparation reads every record.
    cursor.Next();
    cursor.Next();
    ASSERT_TRUE(cursor.Eof());
    report.PrepareReport();
    EXPECT_EQ(countNamed(report.PreparedPageAt(0), QStringLiteral("Nazwa")), 2);
    EXPECT_EQ(textNamed(report.PreparedPageAt(0), QStringLiteral("Nazwa"))->text.text, QStringLiteral("rekord 0"));
}

TEST_F(EngineTest, BandOfAnotherDataSetOrNoneUsesItsRowCount)
{
    cursor = MemoryCursor(numberedRows(5));
    band().DataSetName = QStringLiteral("inne");
    report.PrepareReport();
    EXPECT_EQ(countNamed(report.PreparedPageAt(0), QStringLiteral("Nazwa")), 0);
    band().DataSetName.clear();
    band().RowCount = 3;
    report.PrepareReport();
    EXPECT_EQ(countNamed(report.PreparedPageAt(0), QStringLiteral("Nazwa")), 3);
}

TEST_F(EngineTest, PreparingWithoutClearingAddsPages)
{
    cursor = MemoryCursor(numberedRows(1));
    report.PrepareReport(true);
    report.PrepareReport(false);
    EXPECT_EQ(report.PreparedPageCount(), 2);
    report.PrepareReport(true);
    EXPECT_EQ(report.PreparedPageCount(), 1);
}

TEST_F(EngineTest, BoundFieldsAndDates)
{
    cursor = MemoryCursor({{{QStringLiteral("name"), QStringLiteral("x")},
        {QStringLiteral("d"), QDateTime(QDate(2024, 12, 31), QTime(23, 59))}, {QStringLiteral("e"), QVariant()}}});
    auto &date = band().add<TextObject>(QStringLiteral("Data"));
    date.DataSetName = QStringLiteral("dane");
    date.DataField = QStringLiteral("d");
    date.Text = QStringLiteral("ignored when bound");
    auto &empty = band().add<TextObject>(QStringLiteral("Pusta"));
    empty.Text = QStringLiteral("Następne: [dane.\"e\"]|[dane.\"nieznane\"]|[nieznany.\"d\"]");
    report.PrepareReport();
    const PreparedPage &p = report.PreparedPageAt(0);
    EXPECT_EQ(textNamed(p, QStringLiteral("Data"))->text.text, QStringLiteral("31.12.2024"));
    EXPECT_EQ(textNamed(p, QStringLiteral("Pusta"))->text.text, QStringLiteral("Następne: ||"));
}

TEST_F(EngineTest, StretchedTextMovesWhatLiesBelowItWithinTheBand)
{
    band().Height = 80;
    page().SetColumns(0);
    auto &memo = band().add<TextObject>(QStringLiteral("Opis"));
    memo.Left = 0;
    memo.Top = 10;
    memo.Width = 20;
    memo.Height = 5;
    memo.Font.Size = 10;
    memo.Stretch = StretchMode::ActualHeight;
    memo.Text = QStringLiteral("Oględziny zabezpieczeń, instalacji i urządzeń elektrycznych w budynku");
    const auto addBox = [this](const QString &name, double left, double top, double height = 5) -> TextObject & {
        auto &t = band().add<TextObject>(name);
        t.Left = left;
        t.Top = top;
        t.Width = 10;
        t.Height = height;
        return t;
    };
    addBox(QStringLiteral("Pod"), 5, 20); // below, overlapping across: moves
    addBox(QStringLiteral("NizejJeszcze"), 0, 40); // below, moves by as much
    addBox(QStringLiteral("Obok"), 25, 20); // beside: stays
    addBox(QStringLiteral("Nad"), 0, 2); // above: stays
    addBox(QStringLiteral("Stopka"), 0, 81, 2); // placed below the band's foot by the template: left out
    cursor = MemoryCursor(numberedRows(1));
    report.PrepareReport();
    const PreparedPage &p = report.PreparedPageAt(0);
    const double top = 10; // top margin
    const PreparedText *opis = textNamed(p, QStringLiteral("Opis"));
    ASSERT_NE(opis, nullptr);
    const double grown = opis->rect.height() - 5;
    EXPECT_GT(grown, 5); // several lines at 10 pt in 20 mm
    EXPECT_NEAR(textNamed(p, QStringLiteral("Pod"))->rect.y(), top + 20 + grown, 1e-6);
    EXPECT_NEAR(textNamed(p, QStringLiteral("NizejJeszcze"))->rect.y(), top + 40 + grown, 1e-6);
    EXPECT_NEAR(textNamed(p, QStringLiteral("Obok"))->rect.y(), top + 20, 1e-6);
    EXPECT_NEAR(textNamed(p, QStringLiteral("Nad"))->rect.y(), top + 2, 1e-6);
    EXPECT_EQ(textNamed(p, QStringLiteral("Stopka")), nullptr);
}

TEST_F(EngineTest, StretchingStopsWhereItWouldPushAnObjectPastTheFootAndCutsAtAWholeLine)
{
    // 30 mm band: the text may grow by 5 mm before the box below it reaches the foot.
    auto &memo = band().add<TextObject>(QStringLiteral("Opis"));
    memo.Top = 8;
    memo.Width = 38;
    memo.Height = 5;
    memo.Font.Size = 10;
    memo.Stretch = StretchMode::ActualHeight;
    memo.Text = QStringLiteral("Pierwszy wiersz\r\nDrugi wiersz\r\nTrzeci wiersz\r\nCzwarty wiersz");
    auto &box = band().add<TextObject>(QStringLiteral("Pod"));
    box.Top = 20;
    box.Width = 10;
    box.Height = 5;
    box.Text = QStringLiteral("jest");
    cursor = MemoryCursor(numberedRows(1));
    report.PrepareReport();
    const PreparedPage &p = report.PreparedPageAt(0);
    const PreparedText *opis = textNamed(p, QStringLiteral("Opis"));
    const PreparedText *pod = textNamed(p, QStringLiteral("Pod"));
    ASSERT_NE(opis, nullptr);
    ASSERT_NE(pod, nullptr);
    const double grown = opis->rect.height() - 5;
    EXPECT_GT(grown, 0);
    EXPECT_LE(grown, 5 + kEps);
    EXPECT_NEAR(pod->rect.top(), 10 + 20 + grown, kEps);
    EXPECT_LE(pod->rect.bottom(), 10 + 30 + kEps);
    EXPECT_NEAR(pod->rect.height(), 5, kEps);
    // Two lines of 10 pt fit in 10 mm, three do not: the second ends with "…".
    EXPECT_EQ(opis->text.text, QStringLiteral("Pierwszy wiersz\r\nDrugi wiersz\u2026"));
}

TEST_F(EngineTest, ShortStretchingTextKeepsItsDesignedHeight)
{
    auto &memo = band().add<TextObject>(QStringLiteral("Opis"));
    memo.Width = 38;
    memo.Height = 12;
    memo.Stretch = StretchMode::ActualHeight;
    memo.Text = QStringLiteral("krótki");
    cursor = MemoryCursor(numberedRows(1));
    report.PrepareReport();
    EXPECT_NEAR(textNamed(report.PreparedPageAt(0), QStringLiteral("Opis"))->rect.height(), 12, kEps);
}

TEST_F(EngineTest, BarCodeTakesItsExpressionAndEncodesWhatCode39Can)
{
    cursor = MemoryCursor({{{QStringLiteral("name"), QStringLiteral("ul. Łąkowa 7, klatka b")}}});
    auto &bar = band().add<BarCodeObject>(QStringLiteral("Kod"));
    bar.Expression = QStringLiteral("<dane.\"Nazwa\">");
    bar.Width = 30;
    bar.Height = 10;
    auto &empty = band().add<BarCodeObject>(QStringLiteral("Pusty"));
    empty.Expression = QStringLiteral("<dane.\"brak\">");
    empty.Text = QStringLiteral("NIE TO");
    report.PrepareReport();
    const PreparedBarCode *code = nullptr;
    const PreparedBarCode *none = nullptr;
    for (const PreparedObject &o : report.PreparedPageAt(0).objects) {
        if (const auto *b = std::get_if<PreparedBarCode>(&o))
            (b->name == u"Kod" ? code : none) = b;
    }
    ASSERT_NE(code, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(code->text, QStringLiteral("UL. LAKOWA 7 KLATKA B"));
    EXPECT_FALSE(code->runs.empty());
    // An expression that gives nothing draws no bars (its Text is not used instead).
    EXPECT_TRUE(none->runs.empty());
    EXPECT_TRUE(none->text.isEmpty());
}

// A report over a limit fails with the kit's error naming the template (or saying
// it is the stored one), before filling the memory; the template and the pages
// prepared before stay.
TEST_F(EngineTest, AReportOverALimitRaisesNamingTheTemplateAndKeepsWhatItHad)
{
    cursor = MemoryCursor(numberedRows(3));
    report.PrepareReport();
    ASSERT_EQ(report.PreparedPageCount(), 1);

    MasterDataBand &rows = page().addBand(QStringLiteral("Wiersze"));
    rows.Height = 0;
    rows.RowCount = 1000000;
    rows.add<TextObject>(QStringLiteral("Nic")).Top = 1;
    for (const QString &fileName : {QString(), QStringLiteral("etykiety.tpl")}) {
        report.SetFileName(fileName);
        try {
            report.PrepareReport();
            FAIL() << "no error";
        } catch (const ReportError &e) {
            EXPECT_EQ(e.fileName(), fileName);
            EXPECT_EQ(e.reason(), QStringLiteral("wydruk miałby więcej niż 100000 obiektów"));
            EXPECT_EQ(e.message(),
                fileName.isEmpty()
                    ? QStringLiteral("Nie można przygotować wydruku z wbudowanego szablonu: ") + e.reason()
                    : QStringLiteral("Nie można przygotować wydruku z szablonu „etykiety.tpl”: ") + e.reason());
        }
        EXPECT_EQ(report.PreparedPageCount(), 1);
        EXPECT_NE(report.FindComponent(QStringLiteral("Wiersze")), nullptr);
    }

    // The records widen the limits of the whole print: 50 001 records of two
    // objects on 31 251 pages print, each page made when it is asked for.
    rows.RowCount = 0;
    band().Height = 1; // 160 bands a page
    cursor = MemoryCursor(numberedRows(50001));
    report.PrepareReport();
    EXPECT_EQ(report.PreparedPageCount(), 50001 / 160 + 1);
    band().Height = 30; // 4 bands a page
    report.PrepareReport();
    ASSERT_EQ(report.PreparedPageCount(), 12501);
    EXPECT_EQ(textNamed(report.PreparedPageAt(12500), QStringLiteral("Nazwa"))->text.text, QStringLiteral("rekord 50000"));
    EXPECT_EQ(textNamed(report.PreparedPageAt(7), QStringLiteral("Nazwa"), 3)->text.text, QStringLiteral("rekord 31"));
}

// Preparing plans the pages by counting the records and makes the first page
// alone, so a preview of any size opens at once; the other pages are made as they
// are taken, one after another, each from its own records.
TEST_F(EngineTest, PreparingMakesTheFirstPageAndTheRestAsTheyAreTaken)
{
    cursor = MemoryCursor(numberedRows(100000));
    report.PrepareReport();
    EXPECT_EQ(report.PreparedPageCount(), 25000);
    EXPECT_EQ(cursor.valueReads, 4); // the name of each record on page 1

    cursor.valueReads = 0;
    int taken = 0;
    report.ForEachPreparedPage(10, 19, [&](int index, const PreparedPage &page) {
        EXPECT_EQ(index, 10 + taken++);
        EXPECT_EQ(cursor.valueReads, 4 * taken) << index;
        EXPECT_EQ(textNamed(page, QStringLiteral("Nazwa"))->text.text, QStringLiteral("rekord %1").arg(4 * index));
    });
    EXPECT_EQ(taken, 10);
    // Pages asked for out of order (the preview) are each made from their records.
    EXPECT_EQ(textNamed(report.PreparedPageAt(24999), QStringLiteral("Nazwa"), 3)->text.text,
        QStringLiteral("rekord 99999"));
    EXPECT_EQ(textNamed(report.PreparedPageAt(3), QStringLiteral("Nazwa"))->text.text, QStringLiteral("rekord 12"));
}

// A text is laid out once, when the engine fits it into its room; painting takes
// that layout, and labels printing the same text share it, also when other texts
// come between (copies, a customer's objects, the persons).
TEST_F(EngineTest, TextsAreLaidOutOnceAndSharedByLabelsPrintingTheSame)
{
    QList<MemoryCursor::Row> rows;
    for (const char *name : {"Kowalski", "Nowak", "Kowalski", "Żak", "Kowalski"})
        rows.append(MemoryCursor::Row {{QStringLiteral("name"), QString::fromUtf8(name)}});
    cursor = MemoryCursor(rows);
    band().Height = 10; // every record on the first page
    report.PrepareReport();
    const PreparedPage &page = report.PreparedPageAt(0);
    std::vector<const PreparedText *> texts;
    for (int i = 0; i < 5; ++i)
        texts.push_back(textNamed(page, QStringLiteral("Nazwa"), i));
    for (const PreparedText *t : texts) {
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->block, nullptr);
        EXPECT_EQ(t->block->lineCount(), 1);
    }
    EXPECT_EQ(texts[0]->block, texts[2]->block);
    EXPECT_EQ(texts[0]->block, texts[4]->block);
    EXPECT_NE(texts[0]->block, texts[1]->block);
    EXPECT_NE(texts[1]->block, texts[3]->block);
}

// What one record may make is bounded: objects and pages of the whole print may
// pass their base only by so much for each record. Bands that all fall on one page
// are bounded by the objects a page may hold.
TEST_F(EngineTest, WhatEachRecordMakesIsBounded)
{
    const auto reasonOf = [this] {
        try {
            report.PrepareReport();
        } catch (const ReportError &e) {
            return e.reason();
        }
        return QString();
    };
    struct Case
    {
        const char *what;
        int records;
        int objects; // on the record's band, besides its text
        double bandHeight;
        QString reason;
    };
    const Case cases[] = {
        // 1000 records may make 100 000 + 1000 x 100 objects.
        {"200 objects a record", 1000, 198, 30, QString()},
        {"201 objects a record", 1000, 199, 30,
            QStringLiteral("wydruk miałby więcej niż 200000 obiektów (100000 i po 100 na każdy z 1000 rekordów)")},
        // Few records: the base lets each make more.
        {"1002 objects a record, 10 records", 10, 1000, 30, QString()},
        {"every record on one page", 10001, 0, 0,
            QStringLiteral("jedna strona wydruku miałaby więcej niż 20000 obiektów")},
    };
    for (const Case &c : cases) {
        cursor = MemoryCursor(numberedRows(c.records));
        band().Height = c.bandHeight;
        band().Objects.resize(1);
        for (int i = 0; i < c.objects; ++i)
            band().add<TextObject>(QStringLiteral("Dodatek%1").arg(i)).Top = 50;
        EXPECT_EQ(reasonOf().toStdString(), c.reason.toStdString()) << c.what;
    }

    // Pages: 2000 records may make 10 000 + 2000 x 10. A band bound to the data
    // set on each of 16 template pages, a page each per record, passes that.
    band().Objects.resize(1);
    band().Height = 200;
    page().SetColumns(0);
    cursor = MemoryCursor(numberedRows(2000));
    ReportTemplate t = report.Template();
    for (int i = 0; i < 15; ++i) {
        ReportPage copy = t.Pages.front();
        copy.Name = QStringLiteral("Strona%1").arg(i);
        copy.Bands.front().Name = QStringLiteral("Pasmo%1").arg(i);
        copy.Bands.front().Objects.front()->Name = QStringLiteral("Tekst%1").arg(i);
        t.Pages.push_back(std::move(copy));
    }
    report.SetTemplate(t);
    EXPECT_EQ(reasonOf().toStdString(),
        "wydruk miałby więcej niż 30000 stron (10000 i po 10 na każdy z 2000 rekordów)");
    t.Pages.pop_back();
    report.SetTemplate(t);
    EXPECT_EQ(reasonOf().toStdString(), "");
    EXPECT_EQ(report.PreparedPageCount(), 30000);
}

// The texts as filled in from the records count too: one too long, or too many
// characters on one page.
TEST_F(EngineTest, TextsFilledInPastTheirLimitsRaise)
{
    MemoryCursor::Row row = numberedRows(1).first();
    row[QStringLiteral("name")] = QString(20001, u'x');
    cursor = MemoryCursor(QList<MemoryCursor::Row> {row});
    try {
        report.PrepareReport();
        FAIL() << "no error";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.reason(), QStringLiteral("tekst obiektu „Nazwa” miałby więcej niż 20000 znaków"));
    }

    row[QStringLiteral("name")] = QString(20000, u'x');
    band().Height = 0.01; // every record on the first page
    report.FindComponentAs<TextObject>(QStringLiteral("Nazwa"))->Top = 0;
    cursor = MemoryCursor(QList<MemoryCursor::Row>(10, row));
    report.PrepareReport();
    cursor = MemoryCursor(QList<MemoryCursor::Row>(11, row));
    try {
        report.PrepareReport();
        FAIL() << "no error";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.reason(), QStringLiteral("teksty jednej strony wydruku miałyby więcej niż 200000 znaków"));
    }
}

TEST(ReportPageColumns, SettingTheCountLaysColumnsOutOverTheWidth)
{
    ReportPage page(QStringLiteral("Page1"));
    page.PaperWidth = 297;
    page.LeftMargin = page.RightMargin = 5;
    page.SetColumns(4);
    EXPECT_DOUBLE_EQ(page.ColumnWidth(), 71.75);
    EXPECT_EQ(page.ColumnPositions(), (QList<double> {0, 71.75, 143.5, 215.25}));
    // The label editor's preview: no columns, one label wide, then put back.
    page.SetColumns(0);
    page.PaperWidth = 297 / 4 + page.LeftMargin + page.RightMargin;
    EXPECT_EQ(page.PaperWidth, 84);
    EXPECT_EQ(page.bandWidth(), 74);
    page.PaperWidth = 297;
    page.SetColumns(4);
    EXPECT_DOUBLE_EQ(page.ColumnWidth(), 71.75);
    EXPECT_DOUBLE_EQ(page.columnLeft(3), 215.25);
}

TEST(FindComponent, PagesBandsAndObjectsByNameIgnoringCase)
{
    Report report;
    ReportTemplate t;
    ReportPage &page = t.addPage(QStringLiteral("Page1"));
    page.addBand(QStringLiteral("MasterData1")).add<PictureObject>(QStringLiteral("Picture1"));
    report.SetTemplate(std::move(t));
    EXPECT_NE(report.FindComponentAs<ReportPage>(QStringLiteral("page1")), nullptr);
    EXPECT_NE(report.FindComponentAs<MasterDataBand>(QStringLiteral("MasterData1")), nullptr);
    EXPECT_NE(report.FindComponentAs<PictureObject>(QStringLiteral("PICTURE1")), nullptr);
    EXPECT_EQ(report.FindComponentAs<ReportPage>(QStringLiteral("MasterData1")), nullptr);
    EXPECT_EQ(report.FindComponent(QStringLiteral("Page2")), nullptr);
}

TEST(DesignReport, WithoutADesignerRaisesAndWithOneCallsIt)
{
    Report report;
    EXPECT_THROW(report.DesignReport(true, false), Exception);
    Report *seen = nullptr;
    Report::SetDesigner([&seen](Report &r, bool modal) {
        seen = &r;
        EXPECT_TRUE(modal);
    });
    report.DesignReport(true, false);
    EXPECT_EQ(seen, &report);
    Report::SetDesigner({});
}

} // namespace
