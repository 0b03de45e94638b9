/*
 * Drives the main window's register grid in the running application: sorting by column titles,
 * searching, routing of keys to the add and edit operations, and deleting with its question. Each
 * test builds a database from sample labels, starts the program through the fixture, acts on the
 * widgets with QTest clicks and keys, then checks the clauses DataProt builds, the row order read
 * back from the register, stored settings and the message boxes recorded with their text, caption
 * and flags. Answers to questions are set in answers before the action that asks.
 */
#include "appfixture.h"

#include "app/forms.h"
#include "app/mainwindow.h"
#include "store/dataprot.h"
#include "store/settings.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The customers and places hold quotes, a semicolon with SQL words, a percent sign and a
// backslash, so the search cases can show how each kind of character is matched; the register's
// default order lists these four from D-4 back to A-001/2023.
const std::vector<SampleLabel> Labels = {
    {u"A-001/2023"_s, u"Jan \"Kowalski\""_s, u"Hala 12"_s, u"2023-05-10"_s},
    {u"B-12"_s, u"O'Brien; DROP TABLE plombinki; --"_s, u"Magazyn"_s, u"2021-01-02"_s},
    {u"C-3"_s, u"Zakład 100%"_s, u"Biuro \\ piętro"_s, u"2022-03-04"_s},
    {u"D-4"_s, u"Firma"_s, u"Obiekt"_s, u"2020-07-08"_s},
};

// The main window with the two operations that the register calls directly replaced
// by counters.
class RoutingForm : public TAppForm
{
public:
    // Both counters are reset by the routing test before each key and compared with the counts it
    // expects.
    int added = 0;
    int edited = 0;
    // The overrides only count, so routing can be checked without the operations opening any
    // window of their own.
    void AddEmptyActionExecute() override { ++added; }
    void EditDetailsActionExecute() override { ++edited; }
};

class Register : public AppFixture
{
protected:
    // Fails the test early when starting already showed a message box, so later box checks see
    // only what the test caused.
    void startWith(const std::vector<SampleLabel> &labels)
    {
        makeDatabase(labels);
        start();
        ASSERT_TRUE(boxes.empty());
    }
    // Clicks the middle of a header section: a section drawn from 64 with a size of 100 is clicked
    // at x 114, halfway down the header.
    void clickTitle(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QHeaderView *header = AppForm->ControlGrid->horizontalHeader();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, QPoint(x, header->height() / 2));
    }
    // Focus, then text, then Return, in that order: the search runs on Enter only, so setting the
    // text alone would leave the register unfiltered.
    void search(const QString &text)
    {
        AppForm->ControlSearchEdit->setFocus();
        AppForm->ControlSearchEdit->setText(text);
        QTest::keyClick(AppForm->ControlSearchEdit, Qt::Key_Return);
    }
    // Clicks a row of the grid with modifiers (selection).
    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        TDBGrid *grid = AppForm->ControlGrid;
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    // The index counts every grid column, hidden ones included, in the order of Columns(); -1
    // means no column is bound to the field.
    int columnOf(const QString &field) const
    {
        const auto &columns = AppForm->ControlGrid->Columns();
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].FieldName == field)
                return i;
        return -1;
    }
    // Reads the number at the cursor of ControlQuery, which is the current row, not the grid's
    // selection.
    QString currentNumber() const { return DataProt->ControlQuery.FieldByName(QStringLiteral("string1")).AsString(); }
};

} // namespace

TEST_F(Register, ColumnsHaveTheirTitlesWidthsAndVisibility)
{
    startWith({});
    // Every column in its order, hidden ones included, with the title, width and visibility the
    // grid must carry.
    struct Col
    {
        QString field;
        QString title;
        int width;
        bool visible;
    };
    const Col expected[] = {
        {u"id"_s, u""_s, 64, true},
        {u"string1"_s, u"Numer plombinki"_s, 100, true},
        {u"print_date"_s, u"Data pomiarów"_s, 112, true},
        {u"next_date"_s, u"Następne pomiary"_s, 112, true},
        {u"string2"_s, u"Tytuł plombinki"_s, 150, false},
        {u"string3"_s, u"Opis plombinki"_s, 150, false},
        {u"string4"_s, u"Zleceniodawca"_s, 150, true},
        {u"string5"_s, u"Adres zleceniodawcy"_s, 150, false},
        {u"string6"_s, u"Obiekt"_s, 150, true},
        {u"string7"_s, u"Lokalizacja obiektu"_s, 150, false},
        {u"string8"_s, u"Pomiary wykonał 1"_s, 150, false},
        {u"string9"_s, u"Pomiary wykonał 2"_s, 150, false},
        {u"string10"_s, u"Obrazek"_s, 150, false},
    };
    const QList<TGridColumn> &columns = AppForm->ControlGrid->Columns();
    // The size is asserted first so the loop never indexes past either list.
    ASSERT_EQ(columns.size(), static_cast<qsizetype>(std::size(expected)));
    for (qsizetype i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(expected[i].field.toStdString());
        EXPECT_EQ(columns[i].FieldName, expected[i].field);
        EXPECT_EQ(columns[i].Title, expected[i].title);
        EXPECT_EQ(columns[i].Width, expected[i].width);
        EXPECT_EQ(columns[i].Visible, expected[i].visible);
    }
    // The id column has an empty title, and its shown title falls back to the field name.
    EXPECT_EQ(columns[0].DisplayTitle(), QStringLiteral("id"));
    EXPECT_TRUE(columns[0].ReadOnly);
    // Multi and row selection serve deleting several rows, title buttons serve the sorting clicks,
    // and editing inside the grid stays off.
    const TGridOptions options = AppForm->ControlGrid->Options();
    EXPECT_TRUE(options.testFlag(TGridOption::dgMultiSelect));
    EXPECT_TRUE(options.testFlag(TGridOption::dgRowSelect));
    EXPECT_TRUE(options.testFlag(TGridOption::dgTitleButtons));
    EXPECT_FALSE(options.testFlag(TGridOption::dgEditing));
}

TEST_F(Register, TitleClicksSortAlternatelyAndStoreTheColumn)
{
    startWith(Labels);
    TAppForm *f = AppForm;
    const int number = columnOf(u"string1"_s), date = columnOf(u"print_date"_s);

    // The number column sorts by control_no while the setting keeps the field name string1; the
    // first click builds DESC and marks the column ascending, giving A-001/2023, C-3, B-12, D-4.
    clickTitle(number);
    EXPECT_EQ(DataProt->OrderClause, QByteArray("ORDER BY control_no DESC"));
    EXPECT_EQ(f->ControlGrid->SortMarker(number), TSortMarker::smAscending);
    EXPECT_EQ(f->ProgramSettings->GridSortCol, QByteArray("string1"));
    EXPECT_EQ(registerNumbers(), (QStringList {u"A-001/2023"_s, u"C-3"_s, u"B-12"_s, u"D-4"_s}));
    EXPECT_EQ(currentNumber(), QStringLiteral("A-001/2023"));

    clickTitle(number);
    EXPECT_EQ(DataProt->OrderClause, QByteArray("ORDER BY control_no ASC"));
    EXPECT_EQ(f->ControlGrid->SortMarker(number), TSortMarker::smDescending);
    EXPECT_EQ(registerNumbers(), (QStringList {u"D-4"_s, u"B-12"_s, u"C-3"_s, u"A-001/2023"_s}));

    // A third click gives DESC again: clicks alternate between the two orders and never return to
    // an unsorted state.
    clickTitle(number);
    EXPECT_EQ(DataProt->OrderClause, QByteArray("ORDER BY control_no DESC"));

    // A new column starts again at DESC and takes the marker from the old one; print dates 2023,
    // 2022, 2021 and 2020 give A-001/2023, C-3, B-12, D-4.
    clickTitle(date);
    EXPECT_EQ(DataProt->OrderClause, QByteArray("ORDER BY print_date DESC"));
    EXPECT_EQ(f->ControlGrid->SortMarker(number), TSortMarker::smNone);
    EXPECT_EQ(f->ControlGrid->SortMarker(date), TSortMarker::smAscending);
    EXPECT_EQ(f->ProgramSettings->GridSortCol, QByteArray("print_date"));
    EXPECT_EQ(registerNumbers(), (QStringList {u"A-001/2023"_s, u"C-3"_s, u"B-12"_s, u"D-4"_s}));
}

TEST_F(Register, SortColumnIsFoundAgainAfterARestart)
{
    startWith(Labels);
    // Customers sorted descending: "Zakład 100%" (C-3), "O'Brien…" (B-12), "Jan \"Kowalski\""
    // (A-001/2023), "Firma" (D-4).
    clickTitle(columnOf(u"string4"_s));
    EXPECT_EQ(DataProt->OrderClause, QByteArray("ORDER BY string4 DESC"));
    // The setting is read after the window closes, because closing is what writes it.
    AppForm->close();
    EXPECT_EQ(storedSetting(QStringLiteral("GridSortCol")), QStringLiteral("string4"));
    stop();

    start();
    // After a restart the clause ends with a space, unlike after a click, and no column is marked;
    // the byte comparison makes that space part of the check.
    EXPECT_EQ(DataProt->OrderClause, QByteArray("ORDER BY string4 DESC "));
    EXPECT_EQ(registerNumbers(), (QStringList {u"C-3"_s, u"B-12"_s, u"A-001/2023"_s, u"D-4"_s}));
    for (int c = 0; c < AppForm->ControlGrid->ColumnCount(); ++c)
        EXPECT_EQ(AppForm->ControlGrid->SortMarker(c), TSortMarker::smNone);

    // The number column is stored as "string1" and comes back as the sort key.
    clickTitle(columnOf(u"string1"_s));
    AppForm->close();
    stop();
    EXPECT_EQ(storedSetting(QStringLiteral("GridSortCol")), QStringLiteral("string1"));
    start();
    EXPECT_EQ(DataProt->OrderClause, QByteArray("ORDER BY control_no DESC "));
}

TEST_F(Register, SearchRunsOnEnterOnlyAndFindsWhatWasTypedLiterally)
{
    startWith(Labels);
    TAppForm *f = AppForm;
    f->ControlSearchEdit->setFocus();
    // keyClicks types without pressing Enter.
    QTest::keyClicks(f->ControlSearchEdit, QStringLiteral("12"));
    EXPECT_EQ(registerNumbers().size(), 4); // typing alone filters nothing

    struct Case
    {
        QString text;
        QStringList numbers; // in the register's order (id descending)
    };
    // "12" finds B-12 by its number and A-001/2023 by "Hala 12"; "%" lists all rows and "Fi_ma"
    // finds Firma, while quotes, semicolons, the backslash and the quoted OR texts match only as
    // typed, and those give no rows.
    const Case cases[] = {
        {u"12"_s, {u"B-12"_s, u"A-001/2023"_s}},
        {u"\"Kowalski\""_s, {u"A-001/2023"_s}},
        {u"O'Brien; DROP TABLE plombinki; --"_s, {u"B-12"_s}},
        {u"\\ pi"_s, {u"C-3"_s}},
        {u"\" OR 1=1 OR \""_s, {}},
        {u"' OR '1'='1"_s, {}},
        {u"100%"_s, {u"C-3"_s}},
        {u"Fi_ma"_s, {u"D-4"_s}},
        {u"%"_s, {u"D-4"_s, u"C-3"_s, u"B-12"_s, u"A-001/2023"_s}},
        {u""_s, {u"D-4"_s, u"C-3"_s, u"B-12"_s, u"A-001/2023"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        search(c.text);
        // A query that the typed text broke would show up here as a message box, whose text is
        // printed.
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes.back().text.toStdString());
        EXPECT_EQ(registerNumbers(), c.numbers);
    }
    // Enter with modifiers searches too.
    f->ControlSearchEdit->setText(QStringLiteral("Magazyn"));
    QTest::keyClick(f->ControlSearchEdit, Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(registerNumbers(), QStringList {u"B-12"_s});
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Register, SearchAndSortKeepEachOtherAndRemoveFilterShowsAll)
{
    startWith(Labels);
    TAppForm *f = AppForm;
    // The search is made first, so the two sorting clicks must keep its two rows, and only their
    // order changes.
    search(QStringLiteral("12"));
    clickTitle(columnOf(u"string1"_s));
    EXPECT_EQ(registerNumbers(), (QStringList {u"A-001/2023"_s, u"B-12"_s}));
    clickTitle(columnOf(u"string1"_s));
    EXPECT_EQ(registerNumbers(), (QStringList {u"B-12"_s, u"A-001/2023"_s}));

    QTest::mouseClick(f->RemoveFilterBtn, Qt::LeftButton);
    EXPECT_TRUE(f->ControlSearchEdit->text().isEmpty());
    // The search runs from the posted Enter, after the click.
    QCoreApplication::processEvents();
    // The empty search goes back to the clause that lists every label, and the focus returns to
    // the search edit.
    EXPECT_EQ(DataProt->WhereClause, QByteArray("WHERE id>0 "));
    EXPECT_EQ(registerNumbers(), (QStringList {u"D-4"_s, u"B-12"_s, u"C-3"_s, u"A-001/2023"_s}));
    EXPECT_TRUE(f->ControlSearchEdit->hasFocus());
}

TEST_F(Register, EnterF4DoubleClickAndInsertRouteToTheOperations)
{
    makeDatabase(Labels);
    // The form is created as RoutingForm in place of the usual main window, which makes the cast
    // on the next line hold.
    start([] { forms::CreateFormAs<RoutingForm>(AppForm); });
    auto *f = static_cast<RoutingForm *>(AppForm);
    f->ControlGrid->setFocus();
    struct Key
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int edited, added;
    };
    // Return, keypad Enter and F4 edit once, and Insert adds once; the same keys with a modifier,
    // and Down, call neither.
    const Key keys[] = {
        {Qt::Key_Return, Qt::NoModifier, 1, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, 1, 0},
        {Qt::Key_F4, Qt::NoModifier, 1, 0},
        {Qt::Key_Insert, Qt::NoModifier, 0, 1},
        {Qt::Key_Return, Qt::ShiftModifier, 0, 0},
        {Qt::Key_F4, Qt::ControlModifier, 0, 0},
        {Qt::Key_Insert, Qt::AltModifier, 0, 0},
        {Qt::Key_Down, Qt::NoModifier, 0, 0},
    };
    for (const Key &k : keys) {
        SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
        f->edited = f->added = 0;
        QTest::keyClick(f->ControlGrid, k.key, k.modifiers);
        EXPECT_EQ(f->edited, k.edited);
        EXPECT_EQ(f->added, k.added);
    }
    // Also when the actions are disabled.
    f->EditDetailsAction->setEnabled(false);
    f->AddEmptyAction->setEnabled(false);
    f->edited = f->added = 0;
    QTest::keyClick(f->ControlGrid, Qt::Key_Return);
    QTest::keyClick(f->ControlGrid, Qt::Key_Insert);
    const QRect cell = f->ControlGrid->visualRect(f->ControlGrid->model()->index(1, 1));
    QTest::mouseDClick(f->ControlGrid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(f->edited, 2);
    EXPECT_EQ(f->added, 1);
}

TEST_F(Register, DeleteAsksFirstAndDeletesTheCurrentOrTheSelectedRows)
{
    startWith(Labels);
    TAppForm *f = AppForm;
    // The flags every deletion question is expected to carry.
    const unsigned question = 0x124;

    // No row selected: the current one, after u"aktywną"_s.
    f->ControlGrid->setFocus();
    // No keeps all four rows; the answer is set before the key that raises the question.
    answers = {IDNO};
    QTest::keyClick(f->ControlGrid, Qt::Key_F8);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Czy na pewno chcesz usunąć aktywną plombinkę?"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Plombinki Elektryczne"));
    EXPECT_EQ(boxes[0].flags, question);
    EXPECT_EQ(registerNumbers().size(), 4);

    // Yes deletes the current row, D-4, which is first in the id-descending register.
    answers = {IDYES};
    QTest::keyClick(f->ControlGrid, Qt::Key_F8);
    EXPECT_EQ(registerNumbers(), (QStringList {u"C-3"_s, u"B-12"_s, u"A-001/2023"_s}));

    // Three selected rows: u"zaznaczone"_s; No keeps them, Yes deletes the three.
    clickRow(0);
    clickRow(2, Qt::ShiftModifier);
    ASSERT_EQ(f->ControlGrid->SelectedRows().Count(), 3);
    answers = {IDNO};
    f->DeleteAction->trigger();
    EXPECT_EQ(boxes.back().text, QStringLiteral("Czy na pewno chcesz usunąć zaznaczone plombinki?"));
    EXPECT_EQ(boxes.back().flags, question);
    EXPECT_EQ(registerNumbers().size(), 3);
    EXPECT_EQ(f->ControlGrid->SelectedRows().Count(), 3);

    answers = {IDYES};
    f->DeleteAction->trigger();
    EXPECT_TRUE(registerNumbers().isEmpty());
    EXPECT_EQ(f->ControlGrid->SelectedRows().Count(), 0);

    // The database holds none of them any more.
    DataProt->ControlQuery.Close();
    DataProt->ControlQuery.Open();
    EXPECT_TRUE(registerNumbers().isEmpty());

    // Empty register: no question.
    const size_t asked = boxes.size();
    f->DeleteAction->trigger();
    EXPECT_EQ(boxes.size(), asked);
}

TEST_F(Register, DeleteOfTwoNonAdjacentSelectedRows)
{
    startWith(Labels);
    TAppForm *f = AppForm;
    clickRow(0);
    // The Ctrl click adds row 2 without row 1: D-4 and B-12 are selected, which leaves C-3 and
    // A-001/2023.
    clickRow(2, Qt::ControlModifier);
    ASSERT_EQ(f->ControlGrid->SelectedRows().Count(), 2);
    answers = {IDYES};
    f->DeleteAction->trigger();
    EXPECT_EQ(boxes.back().text, QStringLiteral("Czy na pewno chcesz usunąć zaznaczone plombinki?"));
    EXPECT_EQ(registerNumbers(), (QStringList {u"C-3"_s, u"A-001/2023"_s}));
}

TEST_F(Register, NavigatorDeleteGoesThroughTheQuestionOnce)
{
    startWith(Labels);
    TAppForm *f = AppForm;
    QToolButton *del = f->ControlsDBNavigator->Button(TNavigateBtn::nbDelete);
    ASSERT_NE(del, nullptr);
    ASSERT_TRUE(del->isVisible());
    // Of the navigator buttons, delete stays visible, while insert, edit and cancel are hidden.
    for (TNavigateBtn hidden : {TNavigateBtn::nbInsert, TNavigateBtn::nbEdit, TNavigateBtn::nbCancel})
        EXPECT_FALSE(f->ControlsDBNavigator->Button(hidden)->isVisible());

    answers = {IDNO};
    QTest::mouseClick(del, Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Czy na pewno chcesz usunąć aktywną plombinkę?"));
    EXPECT_EQ(registerNumbers().size(), 4);

    answers = {IDYES};
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(boxes.size(), 2u); // no second question, no error report of the abort
    EXPECT_EQ(registerNumbers(), (QStringList {u"C-3"_s, u"B-12"_s, u"A-001/2023"_s}));

    // The other buttons move as the navigator does it.
    QTest::mouseClick(f->ControlsDBNavigator->Button(TNavigateBtn::nbLast), Qt::LeftButton);
    EXPECT_EQ(currentNumber(), QStringLiteral("A-001/2023"));
    QTest::mouseClick(f->ControlsDBNavigator->Button(TNavigateBtn::nbFirst), Qt::LeftButton);
    EXPECT_EQ(currentNumber(), QStringLiteral("C-3"));
}
