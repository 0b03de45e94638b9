/*
 * Tests TDBNavigator against a five-row in-memory table and, for refresh, against a query over a
 * temporary database. The Navigator fixture binds the navigator to the table's source and shows
 * it. press clicks one button, enabled snapshots every button's enabled state into a map keyed by
 * button, and ReportedErrors collects reported messages in place of dialogs. Further tests cover
 * button movement, the BeforeAction hook, the visible-button order and refresh keeping the current
 * key.
 */
#include "core/exception.h"
#include "testdata.h"
#include "widgets/dbnavigator.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

namespace {

using B = TNavigateBtn;

class Navigator : public testing::Test
{
protected:
    // Five rows give ids 1 to 5, so First lands on id 1 and Last on id 5 in the movement test.
    Navigator() : table(5)
    {
        nav.SetDataSource(table.source.get());
        nav.show();
        QApplication::processEvents();
    }

    void press(B button) { QTest::mouseClick(nav.Button(button), Qt::LeftButton); }

    std::map<B, bool> enabled() const
    {
        std::map<B, bool> result;
        // Casts each index below kNavigateButtonCount to a button, so hidden buttons are included
        // in the snapshot too.
        for (int i = 0; i < kNavigateButtonCount; ++i)
            result[static_cast<B>(i)] = nav.Button(static_cast<B>(i))->isEnabled();
        return result;
    }

    TestTable table;
    TDBNavigator nav;
    ReportedErrors errors;
};

TEST_F(Navigator, EnabledStatesFollowTheDataSet)
{
    struct Case
    {
        const char *name;
        std::function<void(TDataSet &)> prepare;
        std::map<B, bool> expected;
    };
    // At the first row First and Prior are off; while editing, Insert and Edit are off and Post
    // and Cancel are on.
    const std::vector<Case> cases = {
        {"first row", [](TDataSet &ds) { ds.First(); },
            {{B::nbFirst, false}, {B::nbPrior, false}, {B::nbNext, true}, {B::nbLast, true}, {B::nbInsert, true},
                {B::nbDelete, true}, {B::nbEdit, true}, {B::nbPost, false}, {B::nbCancel, false},
                {B::nbRefresh, true}}},
        {"middle row", [](TDataSet &ds) { ds.SetRecNo(3); },
            {{B::nbFirst, true}, {B::nbPrior, true}, {B::nbNext, true}, {B::nbLast, true}, {B::nbInsert, true},
                {B::nbDelete, true}, {B::nbEdit, true}, {B::nbPost, false}, {B::nbCancel, false},
                {B::nbRefresh, true}}},
        {"last row", [](TDataSet &ds) { ds.Last(); },
            {{B::nbFirst, true}, {B::nbPrior, true}, {B::nbNext, false}, {B::nbLast, false}, {B::nbInsert, true},
                {B::nbDelete, true}, {B::nbEdit, true}, {B::nbPost, false}, {B::nbCancel, false},
                {B::nbRefresh, true}}},
        {"editing",
            [](TDataSet &ds) {
                // Editing from row 2 puts the set in edit state, which the next case has to leave.
                ds.SetRecNo(2);
                ds.Edit();
            },
            {{B::nbFirst, true}, {B::nbPrior, true}, {B::nbNext, true}, {B::nbLast, true}, {B::nbInsert, false},
                {B::nbDelete, true}, {B::nbEdit, false}, {B::nbPost, true}, {B::nbCancel, true}, {B::nbRefresh, true}}},
        {"closed",
            [](TDataSet &ds) {
                // Cancel ends the edit left by the previous case before Close; with the set closed
                // every button is disabled.
                ds.Cancel();
                ds.Close();
            },
            {{B::nbFirst, false}, {B::nbPrior, false}, {B::nbNext, false}, {B::nbLast, false}, {B::nbInsert, false},
                {B::nbDelete, false}, {B::nbEdit, false}, {B::nbPost, false}, {B::nbCancel, false},
                {B::nbRefresh, false}}},
    };
    // All cases share one data set in list order, so each prepare step starts from the state the
    // previous one left.
    for (const Case &c : cases) {
        c.prepare(*table.dataSet);
        EXPECT_EQ(enabled(), c.expected) << c.name;
    }
}

TEST_F(Navigator, ButtonsMoveDeleteAndPost)
{
    press(B::nbNext);
    EXPECT_EQ(table.CurrentId(), 2);
    press(B::nbLast);
    EXPECT_EQ(table.CurrentId(), 5);
    press(B::nbPrior);
    EXPECT_EQ(table.CurrentId(), 4);
    press(B::nbFirst);
    EXPECT_EQ(table.CurrentId(), 1);

    // Deleting the first row (id 1) leaves four rows and moves to id 2, with no confirmation from
    // the navigator.
    press(B::nbDelete);
    EXPECT_EQ(table.dataSet->RecordCount(), 4) << "deletes without a question of its own";
    EXPECT_EQ(table.CurrentId(), 2);

    // The edit starts on the data set directly; only Post goes through the navigator, which
    // returns the set to browse with the new text kept.
    table.dataSet->Edit();
    table.dataSet->FieldByName(QStringLiteral("string1")).SetAsString(QStringLiteral("zmiana"));
    press(B::nbPost);
    EXPECT_EQ(table.dataSet->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(table.dataSet->FieldByName(QStringLiteral("string1")).AsString(), QStringLiteral("zmiana"));
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST_F(Navigator, BeforeActionRunsFirstAndAnAbortCancelsSilently)
{
    std::vector<std::pair<B, int>> seen;
    // The hook gets the button before the action runs. EAbort stops the action with no message,
    // while another Exception stops it and its message reaches the error handler.
    nav.BeforeAction = [&](B button) {
        seen.emplace_back(button, table.CurrentId());
        if (button == B::nbDelete)
            throw EAbort();
        if (button == B::nbLast)
            throw Exception(QStringLiteral("Nie wolno"));
    };
    // Next is allowed, moving from id 1 to id 2, which is why the hook recorded id 1.
    press(B::nbNext);
    press(B::nbDelete);
    press(B::nbLast);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(B::nbNext, 1)) << "the hook runs before the move";
    EXPECT_EQ(seen[1].first, B::nbDelete);
    EXPECT_EQ(table.dataSet->RecordCount(), 5) << "the aborted delete did not run";
    // Both Delete and Last were stopped, so the row count is unchanged and id 2 stays current.
    EXPECT_EQ(table.CurrentId(), 2) << "the failed hook stopped the move to the last row";
    EXPECT_EQ(errors.messages, QStringList({QStringLiteral("Nie wolno")})) << "an abort shows nothing";
}

TEST_F(Navigator, VisibleButtonsKeepTheirOrder)
{
    // The buttons are given out of order, and Insert, Edit and Cancel are left out.
    nav.SetVisibleButtons({B::nbRefresh, B::nbFirst, B::nbPrior, B::nbNext, B::nbLast, B::nbDelete, B::nbPost});
    // The result follows the navigator's own button order, with Refresh last, whatever order they
    // were passed in.
    EXPECT_EQ(nav.VisibleButtons(),
        QList<B>({B::nbFirst, B::nbPrior, B::nbNext, B::nbLast, B::nbDelete, B::nbPost, B::nbRefresh}));
    EXPECT_TRUE(nav.Button(B::nbInsert)->isHidden());
    EXPECT_FALSE(nav.Button(B::nbRefresh)->icon().isNull());
    EXPECT_FALSE(nav.Button(B::nbRefresh)->toolTip().isEmpty());
}

TEST(NavigatorRefresh, ReReadsTheRowsAndStaysOnTheSameKey)
{
    // Stored ids 10, 20 and 30, and the query reads them ordered by id.
    QueryTable stored({10, 20, 30});
    TADOQuery &query = stored.query;
    TDBNavigator nav;
    nav.SetDataSource(&stored.source);
    ReportedErrors errors;

    // Row 2 is id 20. Id 5 is added behind the query's back and sorts first, so after the refresh
    // id 20 sits at row 3, yet the navigator returns to it by key.
    query.SetRecNo(2);
    stored.Insert(5);
    nav.BtnClick(TNavigateBtn::nbRefresh);
    EXPECT_EQ(query.RecordCount(), 4);
    EXPECT_EQ(query.FieldByName(QStringLiteral("id")).AsInteger(), 20);

    // The unsaved edit is posted before the rows are read again.
    query.Edit();
    query.FieldByName(QStringLiteral("string1")).SetAsString(QStringLiteral("zmieniona"));
    nav.BtnClick(TNavigateBtn::nbRefresh);
    EXPECT_EQ(query.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(query.FieldByName(QStringLiteral("string1")).AsString(), QStringLiteral("zmieniona"))
        << "a pending change is posted, not lost";

    // Removing ids 20 and 30 leaves 5 and 10. The query still holds its four rows, so Last puts it
    // on row 4.
    stored.DeleteFromStore(QStringLiteral("id >= 20"));
    query.Last();
    // A key name the query lacks means the refresh cannot locate by key; row 4 is clamped to the
    // last of the two remaining rows, row 2.
    nav.RefreshKeyField = QStringLiteral("missing");
    nav.BtnClick(TNavigateBtn::nbRefresh);
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.RecNo(), 2) << "without a key the position is kept as far as the rows go";
    EXPECT_TRUE(errors.messages.isEmpty());
}

} // namespace
