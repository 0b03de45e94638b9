/*
 * Tests selection and navigation in a TDBGrid set up as a register with row select and
 * multi-select. Clicks with Control and Shift build a list of selected rows kept in the data set's
 * order. The current row and the data set's cursor follow each other, so grid row 3 is record 4
 * (RecNo is one-based). Also checked: the selection is dropped on close or reopen, a key hook can
 * swallow keys, double clicks and the popup menu, the wheel, and column widths.
 */
#include "gridfixture.h"

#include "core/exception.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

namespace {

class RegisterGrid : public GridFixture
{
protected:
    RegisterGrid()
    {
        grid.SetOptions(TGridOption::dgTitles | TGridOption::dgIndicator | TGridOption::dgRecordMarker
            | TGridOption::dgRowSelect | TGridOption::dgAlwaysShowSelection | TGridOption::dgMultiSelect
            | TGridOption::dgTitleButtons | TGridOption::dgTabs);
    }
};

using Rows = std::vector<int>;

TEST_F(RegisterGrid, PlainClickSelectsTheClickedRowAloneAndMakesItCurrent)
{
    // Row 3 gives RecNo 4; row 5 gives id 6, as the ids of the test table follow the record
    // numbers.
    click(3);
    EXPECT_EQ(selectedRows(), Rows({3}));
    EXPECT_EQ(table.dataSet->RecNo(), 4);
    click(5);
    EXPECT_EQ(selectedRows(), Rows({5}));
    EXPECT_EQ(table.CurrentId(), 6);
    EXPECT_EQ(grid.currentIndex().row(), 5);
}

TEST_F(RegisterGrid, AClickOnARowTheDataSetCannotMoveToSelectsNothing)
{
    click(3);
    // The current row is being edited and cannot be stored: the data set stays on it.
    ReportedErrors errors;
    // BeforePost throws, so the edited row cannot be left. Each of the three clicks reports once,
    // which gives three messages.
    table.dataSet->BeforePost = [](TDataSet &) { throw Exception(QStringLiteral("zapis odrzucony")); };
    table.dataSet->Edit();
    table.dataSet->FieldByName(QStringLiteral("string1")).SetAsString(QStringLiteral("zmiana"));
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier),
             Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        SCOPED_TRACE(int(modifiers));
        click(6, modifiers);
        EXPECT_EQ(table.dataSet->RecNo(), 4);
        EXPECT_EQ(grid.currentIndex().row(), 3);
        EXPECT_EQ(selectedRows(), Rows({3})) << "the row shown selected is the current one";
    }
    EXPECT_EQ(errors.messages.size(), 3);
    // The hook is removed and the edit cancelled, so nothing later posts through the throwing
    // hook.
    table.dataSet->BeforePost = nullptr;
    table.dataSet->Cancel();
}

TEST_F(RegisterGrid, SelectionKeepsTheDataSetsOrderWhateverTheOrderOfClicking)
{
    click(7);
    click(2, Qt::ControlModifier);
    click(5, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), Rows({2, 5, 7}));
    // The last Ctrl+click was on row 5, so the current record is 6.
    EXPECT_EQ(table.dataSet->RecNo(), 6) << "Ctrl+click makes the row current too";

    click(5, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), Rows({2, 7})) << "Ctrl+click on a selected row removes it";

    click(8);
    // The plain click made row 8 the anchor; Shift+click on row 4 selects rows 4 to 8.
    click(4, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(), Rows({4, 5, 6, 7, 8})) << "Shift selects the range from the anchor";
    click(0, Qt::ControlModifier);
    // Ctrl+click on row 0 adds it and moves the anchor there. Ctrl+Shift on row 2 then adds rows 0
    // to 2, keeping rows 4 to 8.
    click(2, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(), Rows({0, 1, 2, 4, 5, 6, 7, 8})) << "Ctrl+Shift adds a range";

    grid.SelectedRows().Clear();
    EXPECT_EQ(grid.SelectedRows().Count(), 0);
}

TEST_F(RegisterGrid, KeysMoveTheCurrentRowAndShiftExtendsTheSelection)
{
    click(1);
    // From row 1, two Shift+Down steps select rows 1 to 3 with record 4 current; Shift+Up shrinks
    // the selection back to rows 1 and 2.
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(), Rows({1, 2, 3}));
    EXPECT_EQ(table.dataSet->RecNo(), 4);
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(), Rows({1, 2}));

    // Down to row 3 (record 4) clears the selection; Ctrl+Space then toggles the current row 3 in.
    key(Qt::Key_Down);
    EXPECT_EQ(selectedRows(), Rows()) << "moving without Shift or Ctrl clears the selection";
    EXPECT_EQ(table.dataSet->RecNo(), 4);
    key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), Rows({3}));

    // End and Home go to the last and first of the ten records.
    key(Qt::Key_End);
    EXPECT_EQ(table.dataSet->RecNo(), 10);
    key(Qt::Key_Home);
    EXPECT_EQ(table.dataSet->RecNo(), 1);
}

TEST_F(RegisterGrid, FollowsTheDataSetsMoves)
{
    table.dataSet->SetRecNo(8);
    EXPECT_EQ(grid.currentIndex().row(), 7);
    table.dataSet->First();
    EXPECT_EQ(grid.currentIndex().row(), 0);
}

TEST_F(RegisterGrid, SelectionIsDroppedWhenTheDataSetClosesOrOpens)
{
    click(1);
    click(4, Qt::ControlModifier);
    ASSERT_EQ(grid.SelectedRows().Count(), 2);
    table.dataSet->Close();
    EXPECT_EQ(grid.SelectedRows().Count(), 0);
}

TEST_F(RegisterGrid, SelectionIsDroppedWhenReopenedWithControlsDisabled)
{
    // A query over five ids: closing and reopening it while its controls are disabled must still
    // drop the selection once they are enabled.
    QueryTable stored({1, 2, 3, 4, 5});
    TADOQuery &query = stored.query;
    grid.SetDataSource(&stored.source);
    QApplication::processEvents();

    click(1);
    click(3, Qt::ControlModifier);
    ASSERT_EQ(selectedRows(), Rows({1, 3}));

    query.DisableControls();
    query.Close();
    query.Open();
    query.EnableControls();
    EXPECT_EQ(grid.SelectedRows().Count(), 0);
}

// The program deletes selected rows by walking the list from the first entry to the
// last, reading the count anew each time: a deleted row must keep its entry.
TEST_F(RegisterGrid, DeletingSelectedRowsOneByOneKeepsTheList)
{
    click(1);
    click(3, Qt::ControlModifier);
    click(5, Qt::ControlModifier);
    TBookmarkList &selected = grid.SelectedRows();
    // Rows 1, 3 and 5 hold N2, N4 and N6. Count stays 3 while each is deleted, so all three are
    // reached and seven records remain.
    for (int i = 0; i < selected.Count(); ++i) {
        table.dataSet->GotoBookmark(selected.Items(i));
        table.dataSet->Delete();
    }
    selected.Clear();

    QStringList left;
    for (int r = 0; r < table.dataSet->RecordCount(); ++r)
        left << grid.model()->index(r, 1).data().toString();
    EXPECT_EQ(left,
        QStringList({QStringLiteral("N1"), QStringLiteral("N3"), QStringLiteral("N5"), QStringLiteral("N7"),
            QStringLiteral("N8"), QStringLiteral("N9"), QStringLiteral("N10")}));
}

TEST_F(RegisterGrid, WithoutMultiSelectClicksSelectNothing)
{
    // Without dgMultiSelect, clicks move the cursor (row 4 gives record 5) but select nothing.
    grid.SetOptions(TGridOption::dgTitles | TGridOption::dgRowSelect);
    click(2);
    click(4, Qt::ControlModifier);
    EXPECT_EQ(grid.SelectedRows().Count(), 0);
    EXPECT_EQ(table.dataSet->RecNo(), 5);
}

TEST_F(RegisterGrid, KeyHookRunsFirstAndCanSwallowTheKey)
{
    std::vector<std::pair<int, Qt::KeyboardModifiers>> seen;
    // The hook gets the key by reference and swallows it by setting it to 0; plain Shift presses
    // are not recorded.
    grid.OnKeyDown = [&](int &k, Qt::KeyboardModifiers modifiers) {
        if (k != Qt::Key_Shift)
            seen.emplace_back(k, modifiers);
        if (k == Qt::Key_Down)
            k = 0;
    };
    key(Qt::Key_F4, Qt::ShiftModifier);
    key(Qt::Key_Down);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, Qt::Key_F4);
    EXPECT_EQ(seen[0].second, Qt::ShiftModifier);
    EXPECT_EQ(table.dataSet->RecNo(), 1) << "a swallowed key does not move the grid";
    grid.OnKeyDown = {};
    key(Qt::Key_Down);
    EXPECT_EQ(table.dataSet->RecNo(), 2);
}

TEST_F(RegisterGrid, NeverDeletesOrInsertsRowsByItself)
{
    click(2);
    click(3, Qt::ControlModifier);
    // Deleting, inserting, or Down from the last row after End changes nothing: still ten records
    // in browse state.
    key(Qt::Key_Delete, Qt::ControlModifier);
    key(Qt::Key_Delete);
    key(Qt::Key_Insert);
    key(Qt::Key_Down);
    key(Qt::Key_End);
    key(Qt::Key_Down);
    EXPECT_EQ(table.dataSet->RecordCount(), 10);
    EXPECT_EQ(table.dataSet->State(), TDataSetState::dsBrowse);
}

TEST_F(RegisterGrid, TypingDoesNotJumpToRows)
{
    // Typed letters and digits do not search for or jump to a row.
    key(Qt::Key_N);
    key(Qt::Key_5);
    EXPECT_EQ(table.dataSet->RecNo(), 1);
}

TEST_F(RegisterGrid, DoubleClickOnARowIsReported)
{
    QSignalSpy spy(&grid, &TDBGrid::dblClick);
    // A double click on row 2 emits dblClick once and makes record 3 current.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(2));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(table.dataSet->RecNo(), 3);
}

TEST_F(RegisterGrid, RightClickShowsThePopupMenuWithoutMoving)
{
    QMenu menu;
    menu.addAction(QStringLiteral("&Drukuj"));
    grid.SetPopupMenu(&menu);
    // The right click alone does not move the cursor; the separate context-menu event is what
    // shows the popup.
    QTest::mouseClick(grid.viewport(), Qt::RightButton, Qt::NoModifier, cellCentre(4));
    QContextMenuEvent event(QContextMenuEvent::Mouse, cellCentre(4), grid.viewport()->mapToGlobal(cellCentre(4)));
    QApplication::sendEvent(grid.viewport(), &event);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(table.dataSet->RecNo(), 1);
    menu.hide();
}

TEST(DBGridWheel, WheelScrollsOneRow)
{
    TestTable table(100);
    TDBGrid grid;
    TGridColumn c;
    c.FieldName = QStringLiteral("string1");
    grid.SetColumns({c});
    grid.SetDataSource(table.source.get());
    grid.resize(300, 300);
    grid.show();
    QApplication::processEvents();
    const int before = grid.verticalScrollBar()->value();
    const QPoint pos = grid.viewport()->rect().center();
    // An angle delta of -120 is one wheel notch downward; the grid scrolls by one row, and the
    // cursor stays on record 1.
    QWheelEvent wheel(pos, grid.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &wheel);
    EXPECT_EQ(grid.verticalScrollBar()->value(), before + 1);
    EXPECT_EQ(table.dataSet->RecNo(), 1);
}

TEST(DBGridLayout, StretchesVisibleColumnsKeepingMaxWidth)
{
    TestTable table(2);
    TDBGrid grid;
    TGridColumn id;
    id.FieldName = QStringLiteral("id");
    // The id column is fixed at 64 by MaxWidth, and the hidden copy column takes no space.
    id.Width = 64;
    id.MaxWidth = 64;
    TGridColumn number;
    number.FieldName = QStringLiteral("string1");
    number.Width = 100;
    TGridColumn hidden;
    hidden.FieldName = QStringLiteral("copy");
    hidden.Visible = false;
    TGridColumn date;
    date.FieldName = QStringLiteral("print_date");
    date.Width = 300;
    grid.SetColumns({id, number, hidden, date});
    grid.SetDataSource(table.source.get());
    grid.resize(800, 300);
    grid.show();
    QApplication::processEvents();

    EXPECT_EQ(grid.columnWidth(0), 64);
    EXPECT_TRUE(grid.isColumnHidden(2));
    const int rest = grid.viewport()->width() - 64;
    // The other two columns share the rest in proportion to their widths 100 and 300. The number
    // column gets 100/400, so about rest/4.
    EXPECT_NEAR(grid.columnWidth(1), rest / 4, 2);
    EXPECT_EQ(grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(3), grid.viewport()->width());
    // Each row is at least two text lines tall.
    EXPECT_GE(grid.rowHeight(0), 2 * grid.fontMetrics().lineSpacing()) << "two text lines per row";
}

} // namespace
