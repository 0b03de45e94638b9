/*
 * Shared fixture for grid tests: it builds a TestTable of ten rows by default, gives a 700 by 600
 * TDBGrid the id and string1 columns, binds the grid to the table's source and shows it. Helpers
 * turn row numbers into clicks on cell centres, send keys to the grid and map its selected
 * bookmarks back to row numbers, so tests work in rows, not bookmarks.
 */
#pragma once

#include "testdata.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

// A shown grid over a test table.
class GridFixture : public testing::Test
{
protected:
    explicit GridFixture(int rows = 10) : table(rows)
    {
        grid.resize(700, 600);
        grid.SetColumns({column(QStringLiteral("id"), 64), column(QStringLiteral("string1"), 100)});
        grid.SetDataSource(table.source.get());
        grid.show();
        QApplication::processEvents();
    }

    // An empty title leaves the grid to show the field name as the header.
    static TGridColumn column(const QString &field, int width, const QString &title = {})
    {
        TGridColumn c;
        c.FieldName = field;
        c.Title = title;
        c.Width = width;
        return c;
    }

    // Column 1 by default, the string1 cell, so a row click lands on text.
    QPoint cellCentre(int row, int column = 1) const
    {
        return grid.visualRect(grid.model()->index(row, column)).center();
    }

    void click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, cellCentre(row));
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&grid, k, modifiers); }

    // The selected rows as row numbers (0-based), in the list's order.
    std::vector<int> selectedRows() const
    {
        std::vector<int> rows;
        const TBookmarkList &list = grid.SelectedRows();
        // Each list item is compared against every row's bookmark, so the result keeps the list's
        // order and drops bookmarks that match no row.
        for (int i = 0; i < list.Count(); ++i)
            for (int r = 0; r < table.dataSet->RecordCount(); ++r)
                if (table.dataSet->BookmarkAt(r) == list.Items(i))
                    rows.push_back(r);
        return rows;
    }

    // Declared before grid, so the table and its source are built before the grid and destroyed
    // after it.
    TestTable table;
    TDBGrid grid;
};
