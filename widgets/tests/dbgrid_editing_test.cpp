/*
 * Tests cell editing in a TDBGrid built by GridFixture, with a read-only number column and an
 * editable copies column. A pick list makes the grid open a QComboBox editor holding the numbers 1
 * to 10. A chosen or typed whole number is written to the copy field and posted on Enter or when
 * the row is left, and non-numbers are refused with one reported error. The last test puts an
 * editing grid in a dialog to check that Enter opens the editor instead of pressing the default
 * button.
 */
#include "gridfixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The print list: read-only columns and an editable copies column with a pick list.
class PrintListGrid : public GridFixture
{
protected:
    PrintListGrid()
    {
        // Copies column: 100 wide and capped at 100 by MaxWidth, bold title, pick list "1" to
        // "10".
        TGridColumn copies = column(QStringLiteral("copy"), 100, QStringLiteral("Liczba kopii"));
        copies.TitleBold = true;
        copies.MaxWidth = 100;
        for (int i = 1; i <= 10; ++i)
            copies.PickList << QString::number(i);
        TGridColumn number = column(QStringLiteral("string1"), 100, QStringLiteral("Numer plombinki"));
        number.ReadOnly = true;
        // The number column comes first (index 0), so copies is column 1, the column goToCopies
        // moves to.
        grid.SetColumns({number, copies});
        grid.SetOptions(TGridOption::dgTitles | TGridOption::dgIndicator | TGridOption::dgEditing);
        grid.setFocus();
        QApplication::processEvents();
    }

    void goToCopies(int row)
    {
        // The click makes the row current in the data set; setCurrentIndex then moves to that
        // row's copies cell.
        click(row);
        grid.setCurrentIndex(grid.model()->index(row, 1));
    }

    // The open editor is the grid's QComboBox child; null while no editor is open.
    QComboBox *editor() const { return grid.findChild<QComboBox *>(); }

    int copies(int row) const
    {
        // Reads the copy field of a row by position through ValueAt, leaving the cursor where it
        // is.
        return static_cast<int>(
            table.dataSet->ValueAt(row, table.dataSet->FieldByName(QStringLiteral("copy")).Index()).toLongLong());
    }

    ReportedErrors errors;
};

TEST_F(PrintListGrid, PickListOffersOneToTenAndPostsTheChoice)
{
    goToCopies(1);
    key(Qt::Key_Return);
    QComboBox *combo = editor();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 10);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("1"));
    EXPECT_EQ(combo->itemText(9), QStringLiteral("10"));
    // Index 4 holds "5". Enter in the line edit writes and posts it; row 0 keeps its 1.
    combo->setCurrentIndex(4);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(copies(1), 5);
    EXPECT_EQ(copies(0), 1);
    EXPECT_EQ(table.dataSet->State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST_F(PrintListGrid, ThePickListOpensOnTheCellsNumber)
{
    // Record 2, grid row 1, is given 4 copies, so the editor opens on "4" and the list's current
    // row is 3.
    table.dataSet->SetRecNo(2);
    table.dataSet->Edit();
    table.dataSet->FieldByName(QStringLiteral("copy")).SetAsInteger(4);
    table.dataSet->Post();
    goToCopies(1);
    key(Qt::Key_Return);
    QComboBox *combo = editor();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("4"));
    combo->showPopup();
    QApplication::processEvents();
    EXPECT_EQ(combo->view()->currentIndex().row(), 3);
    // Enter in the list keeps the number; Down in the box steps on to the next one.
    QTest::keyClick(combo->view(), Qt::Key_Return);
    EXPECT_EQ(combo->currentText(), QStringLiteral("4"));
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), QStringLiteral("5"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(copies(1), 5);
}

TEST_F(PrintListGrid, TypedWholeNumberOutsideTheListIsTaken)
{
    goToCopies(2);
    // A digit typed on the cell opens the editor with it; "12" is beyond the list's ten numbers
    // and still taken.
    QTest::keyClick(&grid, Qt::Key_1);
    QComboBox *combo = editor();
    ASSERT_NE(combo, nullptr);
    QTest::keyClick(combo->lineEdit(), Qt::Key_2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("12"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(copies(2), 12);
}

TEST_F(PrintListGrid, LeavingTheRowPostsTheTypedNumber)
{
    goToCopies(0);
    QTest::keyClick(&grid, Qt::Key_3);
    ASSERT_NE(editor(), nullptr);
    // Clicking row 2 leaves row 0, which posts the typed 3 and moves the data set to record 3.
    click(2);
    QApplication::processEvents();
    EXPECT_EQ(copies(0), 3);
    EXPECT_EQ(table.dataSet->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(table.dataSet->RecNo(), 3);
}

TEST_F(PrintListGrid, NonNumbersAreRefused)
{
    goToCopies(0);
    key(Qt::Key_Return);
    QComboBox *combo = editor();
    ASSERT_NE(combo, nullptr);
    // The editor refuses the letter, so the text stays "1". Backspace empties it, and Enter on the
    // empty text reports one error and keeps the number.
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("1")) << "a letter cannot be typed";
    QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(combo->currentText(), QString());
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(copies(0), 1) << "an empty cell keeps its number";
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_EQ(errors.messages[0], QStringLiteral("\u201E\u201D nie jest liczb\u0105 ca\u0142kowit\u0105."));
}

TEST_F(PrintListGrid, ReadOnlyColumnsAndGridsWithoutEditingOpenNoEditor)
{
    click(1);
    grid.setCurrentIndex(grid.model()->index(1, 0));
    key(Qt::Key_Return);
    // Neither Enter nor a digit opens an editor on the read-only column, and its field keeps N2.
    QTest::keyClicks(&grid, QStringLiteral("7"));
    EXPECT_EQ(grid.findChild<QLineEdit *>(), nullptr);
    EXPECT_EQ(table.dataSet->FieldByName(QStringLiteral("string1")).AsString(), QStringLiteral("N2"));

    // Without dgEditing, Enter, a digit and a double click on the copies cell all leave the grid
    // without an editor.
    grid.SetOptions(TGridOption::dgTitles);
    goToCopies(1);
    key(Qt::Key_Return);
    QTest::keyClicks(&grid, QStringLiteral("7"));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1, 1));
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(copies(1), 1);
}

TEST(DBGridEditingDialog, EnterInAnEditingGridDoesNotPressTheDefaultButton)
{
    TestTable table(2);
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *grid = new TDBGrid(&dialog);
    TGridColumn copies;
    copies.FieldName = QStringLiteral("copy");
    copies.PickList = {QStringLiteral("1"), QStringLiteral("2")};
    grid->SetColumns({copies});
    grid->SetOptions(TGridOption::dgTitles | TGridOption::dgEditing);
    grid->SetDataSource(table.source.get());
    auto *ok = new QPushButton(QStringLiteral("&Drukuj"), &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(grid);
    layout->addWidget(ok);
    dialog.show();
    QApplication::processEvents();
    grid->setFocus();
    // The current cell is column 0, the grid's only column, which has a pick list.
    grid->setCurrentIndex(grid->model()->index(0, 0));

    // Enter opens the combo editor. The dialog stays visible with result 0, so the default button
    // was not pressed.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_NE(grid->findChild<QComboBox *>(), nullptr);
}

} // namespace
