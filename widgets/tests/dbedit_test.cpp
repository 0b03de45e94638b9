/*
 * Tests the data-aware editors TDBEdit, TDBDateEdit and TDBComboBox in a real, shown and active
 * window, driving them with key events and focus changes. The EditorWindow fixture puts the
 * control under test above a plain QLineEdit, so moving the focus there (leave) makes the control
 * write its text to the field. Each derived fixture binds the control to a field of a TestTable
 * whose string1 holds N1, N2… and whose print_date holds 2022-01-02 in record 1. Tests check the
 * shown value, editing state, write-back on leaving, posting or moving, and how bad dates are
 * reported.
 */
#include "core/datetime.h"
#include "core/exception.h"
#include "testdata.h"
#include "widgets/dbcombobox.h"
#include "widgets/dbdateedit.h"
#include "widgets/dbedit.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Types text key by key, Polish letters included (QTest::keyClicks takes ASCII only).
void type(QWidget *widget, const QString &text)
{
    // Each character goes as its own key click with Qt::Key_unknown and the character as the
    // event's text, so letters without a key code still arrive as typed text.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A window with the control under test and another edit to move the focus to.
template<class Control> class EditorWindow : public testing::Test
{
protected:
    // Three rows by default; DBEditEmptyTest passes 0 for an empty data set. The window is shown,
    // activated and its events processed before any test runs, so later focus changes take effect.
    explicit EditorWindow(int rows = 3) : table(rows)
    {
        auto *layout = new QVBoxLayout(&window);
        control = new Control(&window);
        other = new QLineEdit(&window);
        layout->addWidget(control);
        layout->addWidget(other);
        window.show();
        // Focus-in and focus-out events reach widgets of the active window, and focusControl and
        // leave depend on them.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }

    void focusControl()
    {
        control->setFocus();
        QApplication::processEvents();
    }

    void leave()
    {
        // Moving the focus to the other edit is how a test leaves the control; processEvents
        // delivers the focus-out before the next check.
        other->setFocus();
        QApplication::processEvents();
    }

    TField &field(const char *name) { return table.dataSet->FieldByName(QString::fromLatin1(name)); }

    // Members are built in declaration order and destroyed in reverse. The error collector
    // therefore outlives everything. The window and its controls go before the table whose source
    // they are bound to.
    ReportedErrors errors;
    TestTable table;
    QWidget window;
    Control *control = nullptr;
    QLineEdit *other = nullptr;
};

class DBEditTest : public EditorWindow<TDBEdit>
{
protected:
    DBEditTest()
    {
        control->SetDataSource(table.source.get());
        control->SetDataField(QStringLiteral("string1"));
    }
};

TEST_F(DBEditTest, ShowsTheCurrentRowsField)
{
    EXPECT_EQ(control->text(), QStringLiteral("N1"));
    EXPECT_EQ(control->maxLength(), 255);
    table.dataSet->SetRecNo(3);
    EXPECT_EQ(control->text(), QStringLiteral("N3"));
    // Closing the data set empties the edit and makes it read-only.
    table.dataSet->Close();
    EXPECT_EQ(control->text(), QString());
    EXPECT_TRUE(control->isReadOnly());
}

TEST_F(DBEditTest, TypingEditsTheRowAndLeavingWritesTheField)
{
    focusControl();
    control->selectAll();
    // The text begins with a non-ASCII letter, so it goes through type rather than
    // QTest::keyClicks.
    type(control, QStringLiteral("Ł-12"));
    EXPECT_EQ(table.dataSet->State(), TDataSetState::dsEdit);
    EXPECT_EQ(control->text(), QStringLiteral("Ł-12"));
    leave();
    // The text reaches the field on focus-out while the row is still in editing. The post stores
    // it, and Next then Prior show that the stored value is read back.
    EXPECT_EQ(field("string1").AsString(), QStringLiteral("Ł-12"));
    table.dataSet->Post();
    table.dataSet->Next();
    table.dataSet->Prior();
    EXPECT_EQ(control->text(), QStringLiteral("Ł-12"));
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST_F(DBEditTest, PostWritesPendingTextWithoutLeaving)
{
    focusControl();
    // End puts the cursor after "N1", so the typed "a" gives "N1a". The focus never leaves, so the
    // post itself must take the edit's pending text.
    QTest::keyClick(control, Qt::Key_End);
    QTest::keyClicks(control, QStringLiteral("a"));
    table.dataSet->Post();
    EXPECT_EQ(field("string1").AsString(), QStringLiteral("N1a"));
    EXPECT_EQ(table.dataSet->State(), TDataSetState::dsBrowse);
}

TEST_F(DBEditTest, MovingAwayPostsWhatWasTyped)
{
    focusControl();
    control->selectAll();
    QTest::keyClicks(control, QStringLiteral("zmiana"));
    // Next on the edited row posts it; First comes back to record 1 to read what was stored.
    table.dataSet->Next();
    table.dataSet->First();
    EXPECT_EQ(field("string1").AsString(), QStringLiteral("zmiana"));
}

class DBEditEmptyTest : public EditorWindow<TDBEdit>
{
protected:
    DBEditEmptyTest() : EditorWindow(0)
    {
        control->SetDataSource(table.source.get());
        control->SetDataField(QStringLiteral("string1"));
    }
};

TEST_F(DBEditEmptyTest, TypingIntoAnEmptyDataSetInsertsARowAndKeepsTheText)
{
    focusControl();
    // The first key starts an insert in the empty data set, and the control keeps the typed text
    // rather than clearing it for the new row.
    QTest::keyClicks(control, QStringLiteral("A1"));
    EXPECT_EQ(table.dataSet->State(), TDataSetState::dsInsert);
    EXPECT_EQ(control->text(), QStringLiteral("A1"));
    field("id").SetAsInteger(1);
    table.dataSet->Post();
    EXPECT_EQ(table.dataSet->RecordCount(), 1);
    EXPECT_EQ(field("string1").AsString(), QStringLiteral("A1"));
}

class DBDateEditTest : public EditorWindow<TDBDateEdit>
{
protected:
    DBDateEditTest()
    {
        control->SetDataSource(table.source.get());
        control->SetDataField(QStringLiteral("print_date"));
    }

    // The stored field as a QDate, for comparing with expected calendar dates.
    QDate stored() { return dates::toQDate(field("print_date").AsDateTime()); }
};

TEST_F(DBDateEditTest, ShowsAndTakesDatesInTheDisplayFormat)
{
    EXPECT_EQ(control->text(), QStringLiteral("2022-01-02"));
    focusControl();
    control->selectAll();
    QTest::keyClicks(control, QStringLiteral("2023-05-06"));
    leave();
    EXPECT_EQ(stored(), QDate(2023, 5, 6));

    focusControl();
    control->selectAll();
    // Day.month.year without leading zeros is parsed as well; after leaving, the text is rewritten
    // in the display format.
    QTest::keyClicks(control, QStringLiteral("7.3.2021"));
    leave();
    EXPECT_EQ(stored(), QDate(2021, 3, 7)) << "the Polish form is taken too";
    EXPECT_EQ(control->text(), QStringLiteral("2021-03-07"));

    focusControl();
    control->selectAll();
    // Delete on the fully selected text empties the edit; an empty text writes null to the field.
    QTest::keyClick(control, Qt::Key_Delete);
    leave();
    EXPECT_TRUE(field("print_date").IsNull()) << "an empty text empties the date";
    EXPECT_EQ(control->text(), QString());
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST_F(DBDateEditTest, ATextThatIsNoDateIsRefusedAndKeptForCorrecting)
{
    focusControl();
    control->selectAll();
    // Month 13 and day 45 make no date: one message is reported, the field keeps 2022-01-02, and
    // the typed text stays selected in the focused edit.
    QTest::keyClicks(control, QStringLiteral("2023-13-45"));
    leave();
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_EQ(errors.messages[0], QStringLiteral("\u201E2023-13-45\u201D nie jest poprawn\u0105 dat\u0105."));
    EXPECT_EQ(stored(), QDate(2022, 1, 2));
    EXPECT_EQ(control->text(), QStringLiteral("2023-13-45"));
    EXPECT_TRUE(control->hasFocus()) << "the edit takes the focus back";
    EXPECT_EQ(control->selectedText(), QStringLiteral("2023-13-45"));
}

TEST_F(DBDateEditTest, APendingTextThatIsNoDateFailsThePostAndStaysForCorrecting)
{
    focusControl();
    control->selectAll();
    // 31 February is no date, so the post throws an Exception carrying the same message as on
    // leaving.
    QTest::keyClicks(control, QStringLiteral("31.02.2024"));
    ASSERT_EQ(table.dataSet->State(), TDataSetState::dsEdit);
    // The post comes before the edit is left (a button that takes no focus, a key).
    try {
        table.dataSet->Post();
        ADD_FAILURE() << "the post went on without the typed date";
    } catch (const Exception &error) {
        EXPECT_EQ(error.message(), QStringLiteral("\u201E31.02.2024\u201D nie jest poprawn\u0105 dat\u0105."));
    }
    EXPECT_EQ(table.dataSet->State(), TDataSetState::dsEdit) << "the row stays in editing";
    EXPECT_EQ(stored(), QDate(2022, 1, 2));
    EXPECT_EQ(control->text(), QStringLiteral("31.02.2024"));
    EXPECT_TRUE(errors.messages.isEmpty()) << "the caller of the post reports it, once";

    // Corrected, the same post goes through.
    control->selectAll();
    // 2024 is a leap year, so 29 February is a valid date and the repeated post succeeds.
    QTest::keyClicks(control, QStringLiteral("2024-02-29"));
    table.dataSet->Post();
    EXPECT_EQ(table.dataSet->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(stored(), QDate(2024, 2, 29));
}

TEST_F(DBDateEditTest, CalendarPickWritesTheDate)
{
    // ShowCalendar opens the calendar preset to the field's date. Emitting the calendar's
    // activated signal by name stands for the user's pick: it closes the calendar and writes the
    // date, and the row stays in editing, unposted.
    control->ShowCalendar();
    QCalendarWidget *calendar = control->Calendar();
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->selectedDate(), QDate(2022, 1, 2));
    QMetaObject::invokeMethod(calendar, "activated", Q_ARG(QDate, QDate(2024, 2, 29)));
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(control->text(), QStringLiteral("2024-02-29"));
    EXPECT_EQ(stored(), QDate(2024, 2, 29));
    EXPECT_EQ(table.dataSet->State(), TDataSetState::dsEdit);
}

class DBComboBoxTest : public EditorWindow<TDBComboBox>
{
protected:
    DBComboBoxTest()
    {
        // The three items match none of the field's values N1..N3.
        control->addItems({QStringLiteral("Plombinka z Pomiarów"), QStringLiteral("Plombinka z Oględzin"),
            QStringLiteral("Plombinka z Przeglądu")});
        control->SetDataSource(table.source.get());
        control->SetDataField(QStringLiteral("string1"));
    }
};

TEST_F(DBComboBoxTest, ReadOnlyUnlessTheRowIsEdited)
{
    EXPECT_EQ(control->currentText(), QStringLiteral("N1"));
    EXPECT_TRUE(control->ReadOnly());
    focusControl();
    // In browse state the box is read-only: neither Down nor a typed letter changes the text or
    // the data set's state.
    QTest::keyClick(control, Qt::Key_Down);
    QTest::keyClicks(control->lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(control->currentText(), QStringLiteral("N1"));
    EXPECT_EQ(table.dataSet->State(), TDataSetState::dsBrowse);
}

TEST_F(DBComboBoxTest, ChoosingAnItemOrTypingWritesTheField)
{
    table.dataSet->Edit();
    EXPECT_FALSE(control->ReadOnly());
    focusControl();
    // After Edit, Down picks some item. Which one is not fixed here, since N1 is no item; the test
    // checks only that the field follows the box.
    QTest::keyClick(control, Qt::Key_Down);
    EXPECT_EQ(field("string1").AsString(), control->currentText());
    EXPECT_TRUE(control->currentText().startsWith(QStringLiteral("Plombinka z")));

    control->lineEdit()->selectAll();
    // An upper-case copy of an item's text is kept exactly as typed and written on leaving.
    type(control->lineEdit(), QStringLiteral("PLOMBINKA Z POMIARÓW"));
    leave();
    EXPECT_EQ(field("string1").AsString(), QStringLiteral("PLOMBINKA Z POMIARÓW"));
    table.dataSet->Post();
    // Once posted, the row is no longer in editing and the box is read-only again.
    EXPECT_TRUE(control->ReadOnly());
    EXPECT_EQ(control->currentText(), QStringLiteral("PLOMBINKA Z POMIARÓW"));
}

} // namespace

namespace {

TEST_F(DBComboBoxTest, DroppedDownListShowsItemsLongerThanTheBoxWhole)
{
    // An item much wider than the box's fixed 150 pixels; each item's size hint must fit the
    // popup's viewport width, so no item is cut.
    control->addItem(QStringLiteral("Oględziny zabezpieczeń, instalacji i urządzeń."));
    control->setFixedWidth(150);
    table.dataSet->Edit();
    focusControl();

    control->showPopup();
    QApplication::processEvents();
    QAbstractItemView *list = control->view();
    ASSERT_TRUE(list->isVisible());
    for (int row = 0; row < control->count(); ++row) {
        SCOPED_TRACE(control->itemText(row).toStdString());
        EXPECT_GE(list->viewport()->width(), list->sizeHintForIndex(control->model()->index(row, 0)).width());
    }
    control->hidePopup();
}

} // namespace

namespace {

// A text far wider than the 80 and 120 pixel controls below.
const QString kLongText = QStringLiteral("Oględziny zabezpieczeń, instalacji i urządzeń.");

// Row 2 gets a text much wider than the controls; the data set stays on row 1.
void storeLongTextInRow2(TestTable &table)
{
    table.dataSet->SetRecNo(2);
    table.dataSet->Edit();
    table.dataSet->FieldByName(QStringLiteral("string1")).SetAsString(kLongText);
    table.dataSet->Post();
    // First moves back so that the tests can switch to row 2 by SetRecNo and see the control
    // refresh.
    table.dataSet->First();
}

TEST_F(DBEditTest, ALongTextIsShownFromItsBeginningUnlessTheUserIsInTheField)
{
    control->setFixedWidth(80);
    storeLongTextInRow2(table);
    // The focus is moved away before switching rows, so the control is not being edited when the
    // long text arrives.
    leave();
    table.dataSet->SetRecNo(2);
    EXPECT_EQ(control->text(), kLongText);
    // Cursor position 0 means the visible part starts at the text's beginning.
    EXPECT_EQ(control->cursorPosition(), 0);

    focusControl();
    QTest::keyClick(control, Qt::Key_End);
    // A DisableControls/EnableControls pair refreshes the bound controls here. While the user is
    // in the field, the cursor stays at the end where End put it instead of returning to 0.
    table.dataSet->DisableControls();
    table.dataSet->EnableControls();
    EXPECT_EQ(control->cursorPosition(), kLongText.size());
}

TEST_F(DBComboBoxTest, ALongTextIsShownFromItsBeginning)
{
    control->setFixedWidth(120);
    storeLongTextInRow2(table);
    leave();
    table.dataSet->SetRecNo(2);
    EXPECT_EQ(control->currentText(), kLongText);
    EXPECT_EQ(control->lineEdit()->cursorPosition(), 0);
}

} // namespace

namespace {

// A dialog whose default button rejects it. Enter on a bad date must only report the error and
// reselect the text. The dialog stays open until the date is corrected.
TEST(DBDateEditInADialog, EnterOnATextThatIsNoDateKeepsTheWindowOpenForCorrecting)
{
    ReportedErrors errors;
    TestTable table(3);
    QDialog dialog;
    auto *edit = new TDBDateEdit(&dialog);
    edit->SetDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->SetDataSource(table.source.get());
    edit->SetDataField(QStringLiteral("print_date"));
    auto *close = new QPushButton(QStringLiteral("Zamknij"), &dialog);
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    layout->addWidget(close);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    edit->setFocus();
    QApplication::processEvents();

    edit->selectAll();
    // 30 February 2031 is no date.
    QTest::keyClicks(edit, QStringLiteral("2031-02-30"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "Enter does not go on to the window's default button";
    EXPECT_EQ(errors.messages.size(), 1);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("2031-02-30"));

    // Corrected, Enter takes the date and presses the default button as usual.
    QTest::keyClicks(edit, QStringLiteral("2031-02-28"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Now Enter both writes the date and reaches the default button, which hides the dialog.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dates::toQDate(table.dataSet->FieldByName(QStringLiteral("print_date")).AsDateTime()),
        QDate(2031, 2, 28));
    // Still one message: the valid date reported nothing more.
    EXPECT_EQ(errors.messages.size(), 1);
}

} // namespace

namespace {

TEST_F(DBComboBoxTest, TheListOpensOnTheItemShownSoThatEnterKeepsIt)
{
    table.dataSet->Edit();
    // The field's text equals item 2, so opening the list must set its current index on row 2, and
    // Enter there keeps the same item.
    field("string1").SetAsString(QStringLiteral("Plombinka z Przeglądu"));
    focusControl();

    control->showPopup();
    QApplication::processEvents();
    ASSERT_TRUE(control->view()->isVisible());
    EXPECT_EQ(control->view()->currentIndex().row(), 2);
    QTest::keyClick(control->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(control->view()->isVisible());
    EXPECT_EQ(field("string1").AsString(), QStringLiteral("Plombinka z Przeglądu"));
    EXPECT_EQ(control->currentText(), QStringLiteral("Plombinka z Przeglądu"));

    // A text that is no item: nothing chosen for it.
    field("string1").SetAsString(QStringLiteral("Własny tytuł"));
    control->showPopup();
    QApplication::processEvents();
    // No item matches the custom text, so the list opens with no current index.
    EXPECT_FALSE(control->view()->currentIndex().isValid());
    QTest::keyClick(control->view(), Qt::Key_Return);
    EXPECT_EQ(control->currentText(), QStringLiteral("Własny tytuł")) << "Enter on no item changes nothing";
    // Escape closes the list without touching the text or the field.
    QTest::keyClick(control->view(), Qt::Key_Escape);
    EXPECT_EQ(control->currentText(), QStringLiteral("Własny tytuł"));
    EXPECT_EQ(field("string1").AsString(), QStringLiteral("Własny tytuł"));
}

} // namespace

namespace {

TEST_F(DBComboBoxTest, ArrowKeysStepFromTheItemShown)
{
    table.dataSet->Edit();
    field("string1").SetAsString(QStringLiteral("Plombinka z Oględzin"));
    focusControl();
    // The field shows item 1, so Up reaches item 0 and Down item 2. Steps start from the item
    // matching the field's text.
    QTest::keyClick(control, Qt::Key_Up);
    EXPECT_EQ(field("string1").AsString(), QStringLiteral("Plombinka z Pomiarów"));

    field("string1").SetAsString(QStringLiteral("Plombinka z Oględzin"));
    QTest::keyClick(control, Qt::Key_Down);
    EXPECT_EQ(field("string1").AsString(), QStringLiteral("Plombinka z Przeglądu"));
}

TEST_F(DBComboBoxTest, HomeAndEndMoveInTheTypedTextAsInAnEdit)
{
    // An item chosen first, then a text of the user's own typed over it: Home and End
    // (with Shift, selecting) act on that text where the cursor is.
    table.dataSet->Edit();
    focusControl();
    // Down first chooses an item, so currentIndex is non-negative before the user's own text is
    // typed over it.
    QTest::keyClick(control, Qt::Key_Down);
    ASSERT_GE(control->currentIndex(), 0);
    control->lineEdit()->selectAll();
    type(control->lineEdit(), QStringLiteral("Mój tytuł"));
    // Position 4 is just after "Mój ". Shift+End then selects "tytuł", and from the same position
    // Shift+Home selects "Mój ".
    control->lineEdit()->setCursorPosition(4);

    QTest::keyClick(control, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(control->lineEdit()->selectedText(), QStringLiteral("tytuł"));
    control->lineEdit()->setCursorPosition(4);
    QTest::keyClick(control, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(control->lineEdit()->selectedText(), QStringLiteral("Mój "));
    EXPECT_EQ(control->currentText(), QStringLiteral("Mój tytuł"));
    // The typing can still be undone.
    QTest::keyClick(control, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(control->currentText(), QStringLiteral("Mój tytuł"));
}

} // namespace
