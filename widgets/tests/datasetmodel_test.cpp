/*
 * Tests the model that shows a data set's records as a table of cells. Each column reads the field
 * named by its TGridColumn::FieldName, and rows follow the data set's records through editing,
 * deleting, closing and the source's destruction. Each test binds a TDataSetModel, or a TDBGrid
 * holding one, to a TestTable through SetDataSource, then checks cell texts and that the data
 * set's cursor never moved.
 */
#include "testdata.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbgrid.h"

#include <QApplication>
#include <QDate>
#include <QFont>
#include <QLocale>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Builds a column bound to a field; an empty title leaves the header to show the field name, as
// the first test checks.
TGridColumn col(const QString &field, const QString &title = {})
{
    TGridColumn c;
    c.FieldName = field;
    c.Title = title;
    return c;
}

TEST(DataSetModel, ReadsRowsAndFieldsByColumn)
{
    TestTable table(3);
    TDataSetModel model;
    // Four columns, each checking one case: a titled column, "ID" in a case other than the table's
    // own field name, a field the table lacks (empty cells), and a date field.
    model.SetColumns({col(QStringLiteral("string1"), QStringLiteral("Numer plombinki")), col(QStringLiteral("ID")),
        col(QStringLiteral("missing")), col(QStringLiteral("print_date"))});
    model.SetDataSource(table.source.get());

    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("N2"));
    EXPECT_EQ(model.index(2, 1).data().toString(), QStringLiteral("3")) << "field names match regardless of case";
    EXPECT_EQ(model.index(0, 2).data().toString(), QString()) << "a column without its field shows empty cells";
    EXPECT_EQ(model.index(0, 3).data().toString(), QStringLiteral("02.01.2022"));
    // The date cell is compared with the field's own AsString, so the model's text for a date
    // follows the field and not a format of its own.
    EXPECT_EQ(model.index(0, 3).data().toString(), table.dataSet->FieldByName(QStringLiteral("print_date")).AsString());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Numer plombinki"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("ID")) << "no title: the field name";
    EXPECT_EQ(table.dataSet->RecNo(), 1) << "reading cells never moves the cursor";
}

TEST(DataSetModel, FollowsOpeningClosingAndRowChanges)
{
    TestTable table(3);
    TDataSetModel model;
    model.SetColumns({col(QStringLiteral("string1"))});
    model.SetDataSource(table.source.get());
    // The spy is made after binding, so it records only the changes caused by the edit below.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    table.dataSet->SetRecNo(2);
    table.dataSet->Edit();
    table.dataSet->FieldByName(QStringLiteral("string1")).SetAsString(QStringLiteral("nowy"));
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("nowy"));
    ASSERT_FALSE(changed.isEmpty());
    // RecNo 2 is one-based; the changed model row is 1, zero-based.
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), 1);
    table.dataSet->Post();

    table.dataSet->Delete();
    EXPECT_EQ(model.rowCount(), 2);
    table.dataSet->Close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.index(0, 0).isValid());
}

TEST(DataSetModel, FreedSourceUnbindsTheModel)
{
    TestTable table(2);
    TDataSetModel model;
    model.SetColumns({col(QStringLiteral("string1"))});
    model.SetDataSource(table.source.get());
    ASSERT_EQ(model.rowCount(), 2);
    // Destroying the source while the model is still bound must leave the model empty and unbound,
    // not reading through a freed source.
    table.source.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.DataSet(), nullptr);
}

TEST(DataSetModel, PaintingAndScrollingManyRowsLeavesTheCursorAlone)
{
    // With 3000 rows scrolled to the end, painting reads the last rows by position; RecNo still 1
    // shows no row was reached by moving the cursor.
    TestTable table(3000);
    TDBGrid grid;
    TGridColumn c = col(QStringLiteral("string1"));
    grid.SetColumns({c});
    grid.SetDataSource(table.source.get());
    grid.resize(400, 300);
    grid.show();
    QApplication::processEvents();
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    grid.viewport()->repaint();
    QApplication::processEvents();
    EXPECT_EQ(table.dataSet->RecNo(), 1);
    EXPECT_EQ(grid.model()->index(2999, 0).data().toString(), QStringLiteral("N3000"));
}

} // namespace
