/*
 * Tests how clicks on a grid's column titles switch the sort markers and raise titleClick,
 * building on GridFixture's shown grid over a ten-row test table. TitleGrid replaces the fixture's
 * two columns with four, one of them hidden, and turns on title buttons and multi-select.
 * clickTitle clicks the middle of a header section, and markers reads every column's marker in
 * column order, so each test compares whole marker vectors after a run of clicks. Further tests
 * check that the grid only signals and never reorders rows, and that a title falls back to the
 * field name.
 */
#include "gridfixture.h"

#include <QSignalSpy>

namespace {

using M = TSortMarker;

class TitleGrid : public GridFixture
{
protected:
    TitleGrid()
    {
        TGridColumn hidden = column(QStringLiteral("copy"), 80);
        // The hidden column at index 2 still counts in ColumnCount, so every marker vector has
        // four entries, and its marker stays smNone in every expected step.
        hidden.Visible = false;
        grid.SetColumns({column(QStringLiteral("id"), 64),
            column(QStringLiteral("string1"), 100, QStringLiteral("Numer plombinki")), hidden,
            column(QStringLiteral("print_date"), 112, QStringLiteral("Data pomiarów"))});
        grid.SetOptions(TGridOption::dgTitles | TGridOption::dgRowSelect | TGridOption::dgMultiSelect
            | TGridOption::dgTitleButtons);
        // Processes pending events after the column and option changes, so the first clickTitle
        // reads laid-out header sections.
        QApplication::processEvents();
    }

    void clickTitle(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QHeaderView *header = grid.horizontalHeader();
        // Aims at the section's centre in viewport coordinates; for example, with section 0 at 64
        // pixels and section 1 at 100, column 1 is hit at x = 64 + 50 = 114.
        const QPoint pos(
            header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, pos);
    }

    std::vector<M> markers() const
    {
        std::vector<M> result;
        // Reads SortMarker by column index, hidden columns included, not by visible position.
        for (int c = 0; c < grid.ColumnCount(); ++c)
            result.push_back(grid.SortMarker(c));
        return result;
    }
};

// One title click: which column, whether Ctrl is held, and the full marker vector expected
// afterwards.
struct Step
{
    int column;
    bool ctrl;
    std::vector<M> expected;
};

TEST_F(TitleGrid, MarkersSwitchByTheClickRule)
{
    const M n = M::smNone, a = M::smAscending, d = M::smDescending;
    // Traced rule: a plain click on the marked column flips its direction; a plain click elsewhere
    // clears the rest and starts at ascending; a Ctrl click flips or adds only its own column.
    const std::vector<Step> steps = {
        {1, false, {n, a, n, n}}, // first click: ascending marker (the program sorts descending)
        {1, false, {n, d, n, n}},
        {1, false, {n, a, n, n}},
        {3, false, {n, n, n, a}}, // another column: the others are cleared
        {1, true, {n, a, n, a}}, // Ctrl keeps the other markers
        {1, true, {n, d, n, a}},
        {3, true, {n, d, n, d}},
        {0, false, {a, n, n, n}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        clickTitle(steps[i].column, steps[i].ctrl ? Qt::ControlModifier : Qt::NoModifier);
        // Each step depends on the markers the earlier steps left, so the index shows where the
        // sequence first went wrong.
        EXPECT_EQ(markers(), steps[i].expected) << "after click " << i;
    }
}

TEST_F(TitleGrid, TitleClickIsEmittedAfterTheMarkersSwitch)
{
    std::vector<std::pair<int, M>> seen;
    // The slot reads the marker when the signal fires, so the recorded pairs prove titleClick
    // comes after the switch.
    QObject::connect(
        &grid, &TDBGrid::titleClick, [&](int column) { seen.emplace_back(column, grid.SortMarker(column)); });
    clickTitle(3);
    clickTitle(3);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(3, M::smAscending));
    EXPECT_EQ(seen[1], std::make_pair(3, M::smDescending));
    // Still on record 1 after two clicks: the data set was neither sorted nor moved.
    EXPECT_EQ(table.dataSet->RecNo(), 1) << "the grid never sorts or moves by itself";
}

TEST_F(TitleGrid, WithoutTitleButtonsATitleClickDoesNothing)
{
    // Without dgTitleButtons a title click is an ordinary header click, with no signal and no
    // marker.
    grid.SetOptions(TGridOption::dgTitles | TGridOption::dgRowSelect);
    QSignalSpy spy(&grid, &TDBGrid::titleClick);
    clickTitle(1);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(grid.SortMarker(1), M::smNone);
}

TEST_F(TitleGrid, TitleShowsTheFieldNameWhenEmptyAndBoldWhenAsked)
{
    TGridColumn bold = column(QStringLiteral("copy"), 100, QStringLiteral("Liczba kopii"));
    bold.TitleBold = true;
    // Column 2 becomes a visible, titled, bold column, while column 0 keeps an empty title so its
    // header falls back to the field name.
    grid.SetColumn(2, bold);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("id"));
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Liczba kopii"));
    EXPECT_TRUE(grid.model()->headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(grid.model()->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    // Paints the header with the bold font in place, which exercises the painting path; nothing is
    // checked from it.
    grid.horizontalHeader()->viewport()->repaint();
}

} // namespace
