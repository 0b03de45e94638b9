// Adding labels and the label editor: the add operations from the register, the
// editor's preview (checked by the report's prepared page), the template page's
// geometry while the editor is open and after, storing the label however the editor
// closes, and printing from it.
#include "appfixture.h"
#include "dialogdriver.h"
#include "helpstandin.h"

#include "app/dialogs/editdetailsdlg.h"
#include "app/dialogs/printcontrolsdlg.h"
#include "app/dialogs/selectobjdlg.h"
#include "app/dialogs/selectprotdlg.h"
#include "app/forms.h"
#include "app/mainwindow.h"
#include "app/printing/labelprint.h"
#include "app/templates/labeltemplates.h"
#include "core/codepage.h"
#include "core/datetime.h"
#include "platform/helpviewer.h"
#include "report/masterdataband.h"
#include "report/previewwidget.h"
#include "report/report.h"
#include "report/reportdataset.h"
#include "report/reportpage.h"
#include "report/textobject.h"
#include "store/dataprot.h"
#include "store/settings.h"
#include "widgets/dbcombobox.h"
#include "widgets/dbdateedit.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/headerpanel.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <sqlite3.h>

#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// makeDatabase stores these in this order, so stored()[i] is Labels[i]. The register lists them
// the other way round: clickRow(0) selects 3/2023, clickRow(1) selects 2/2023 and clickRow(2)
// selects 1/2023, as the tests' checks on stored() show.
const std::vector<SampleLabel> Labels = {
    {u"1/2023"_s, u"Zakład Energetyczny Łódź"_s, u"Rozdzielnia główna"_s, u"2023-01-10"_s},
    {u"2/2023"_s, u"Piekarnia \"Pod Kłosem\""_s, u"Hala produkcyjna"_s, u"2023-02-11"_s},
    {u"3/2023"_s, u"Szkoła Podstawowa nr 5"_s, u"Sala gimnastyczna"_s, u"2023-03-12"_s},
};

// Geometry of the template page Page1.
struct PageGeometry
{
    // Sizes are in millimetres, as the printer below labels them.
    double width = 0, height = 0;
    int paperSize = 0, columns = 0;
    // The defaulted comparison compares all four members exactly, doubles included.
    friend bool operator==(const PageGeometry &, const PageGeometry &) = default;
};

// Lets gtest print a failed comparison readably, for example "297 x 210 mm, paper 9, 4 columns".
std::ostream &operator<<(std::ostream &os, const PageGeometry &g)
{
    return os << g.width << " x " << g.height << " mm, paper " << g.paperSize << ", " << g.columns << " columns";
}

// What the editor's preview showed: the prepared page and the zoom.
struct PreviewShown
{
    // Number of prepared pages. When it is 0, preview() leaves the size, texts and rects unset.
    int pages = 0;
    double width = 0, height = 0;
    // Only text objects give an entry here.
    std::map<QString, QString> texts; // object name -> text
    // Every prepared object gives an entry here, text or not, keyed by its name.
    std::map<QString, QRectF> rects;
    double zoom = 0;
    ReportZoomMode zoomMode = zmWholePage;
    // True when the report previews into the editor's own frxPreview rather than elsewhere.
    bool embedded = false;
};

// Adds a report show handler on top of ReportingAppFixture. Instead of showing a report, it
// appends the report's records to printed, so printing can be checked without a window.
class LabelEditing : public ReportingAppFixture
{
protected:
    void SetUp() override
    {
        ReportingAppFixture::SetUp();
        // Each report the program would show becomes one entry of "number|object" texts.
        m_previousShow = SetReportShowHandler([this](Report &report) { printed.push_back(recordsOf(report)); });
    }
    void TearDown() override
    {
        // Restored before the base TearDown, the reverse of SetUp's order.
        SetReportShowHandler(std::move(m_previousShow));
        ReportingAppFixture::TearDown();
    }

    // A box during start-up, such as the connection message, would mean the database did not open,
    // so none is allowed.
    void startWith(const std::vector<SampleLabel> &labels)
    {
        makeDatabase(labels);
        start();
        ASSERT_TRUE(boxes.empty());
        // The editor dialog exists from start-up, so a DialogDriver can watch it before any action
        // opens it.
        ASSERT_NE(EditDetailsDlg, nullptr);
    }

    // The register's query. The editor and the add actions work on its current record.
    TADOQuery &labels() { return DataProt->ControlQuery; }

    // Adds an empty label while the search `text` lists `listed` labels: the editor
    // opens on the new label, with its dates, and the search goes; no other label is
    // made and the labels of the search are untouched.
    void addEmptyWhileSearching(const QString &text, int listed)
    {
        // The search runs through the edit's key-down handler with Return, as pressing Enter
        // would.
        AppForm->ControlSearchEdit->setText(text);
        int enter = Qt::Key_Return;
        AppForm->ControlSearchEditKeyDown(enter, Qt::NoModifier);
        ASSERT_EQ(registerNumbers().size(), listed);
        QString numberInEditor, dateInEditor;
        // The act reads what the editor shows for the new label, types a customer and then rejects
        // the dialog.
        DialogDriver editor(EditDetailsDlg, [&](QDialog &dialog) {
            numberInEditor = EditDetailsDlg->String1Edit->text();
            dateInEditor = EditDetailsDlg->PrintDateCalendar->text();
            typeInto(EditDetailsDlg->String4Edit, QStringLiteral("Nowy klient"));
            // Rejecting still stores what was typed, as the check on rows[3] below shows.
            dialog.reject();
        });
        AppForm->AddEmptyActionExecute();
        EXPECT_EQ(editor.shows, 1);
        // The number follows the newest label, 3/2023, whether the search hides it or lists
        // nothing.
        EXPECT_EQ(numberInEditor, QStringLiteral("4/2023")) << "the editor is on the new label";
        EXPECT_EQ(dateInEditor, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        // Adding clears the search, so the register lists the new label together with the other
        // three.
        EXPECT_EQ(AppForm->ControlSearchEdit->text(), QString());
        EXPECT_EQ(registerNumbers().size(), 4);
        EXPECT_EQ(current("string1"), QStringLiteral("4/2023"));
        const auto rows = stored();
        ASSERT_EQ(rows.size(), 4u) << "one label added, no other";
        // rows[1] is 2/2023, the label the search text matched.
        EXPECT_EQ(rows[1].at(QStringLiteral("string4")), QStringLiteral("Piekarnia \"Pod Kłosem\""))
            << "the label of the search is untouched";
        EXPECT_EQ(rows[3].at(QStringLiteral("string4")), QStringLiteral("Nowy klient"));
    }
    // Reads one field of the register's current record as text.
    QString current(const char *field) { return labels().FieldByName(QLatin1String(field)).AsString(); }

    // Rows of the label table straight from the database, in the order of id.
    std::vector<std::map<QString, QString>> stored()
    {
        // A separate query on the program's connection: it leaves the register's position and
        // state alone and sees only what has been posted, not a pending edit.
        TADOQuery query(&DataProt->ADOConnection);
        query.SQL().Add(u"SELECT * FROM plombinki ORDER BY id"_s);
        query.Open();
        std::vector<std::map<QString, QString>> rows;
        for (query.First(); !query.Eof(); query.Next()) {
            std::map<QString, QString> row;
            for (int i = 0; i < query.FieldCount(); ++i)
                row[query.Fields(i).FieldName()] = query.Fields(i).AsString();
            rows.push_back(row);
        }
        return rows;
    }

    // Reads Page1 of the main report's loaded template. A template without Page1 gives an all-zero
    // geometry.
    PageGeometry geometry()
    {
        auto *page = AppForm->frxReport->FindComponentAs<ReportPage>(u"Page1"_s);
        if (!page)
            return {};
        return {page->PaperWidth, page->PaperHeight, page->PaperSize, page->Columns()};
    }

    // Taken while the editor is open: the first prepared page of the main report, together with
    // the zoom of the editor's own preview widget.
    PreviewShown preview()
    {
        PreviewShown shown;
        Report &report = *AppForm->frxReport;
        shown.pages = report.PreparedPageCount();
        shown.embedded = report.Preview() == EditDetailsDlg->frxPreview;
        shown.zoom = EditDetailsDlg->frxPreview->zoom();
        shown.zoomMode = EditDetailsDlg->frxPreview->zoomMode();
        // With no prepared page, only the page count, the embedded flag and the zoom are filled.
        if (shown.pages == 0)
            return shown;
        const PreparedPage &page = report.PreparedPageAt(0);
        shown.width = page.width;
        shown.height = page.height;
        for (const PreparedObject &object : page.objects) {
            // Text objects give both a text and a rect; other objects give only a rect.
            if (const auto *text = std::get_if<PreparedText>(&object))
                shown.texts[text->name] = text->text.text;
            shown.rects[preparedName(object)] = preparedRect(object);
        }
        return shown;
    }

    // Opens the editor with Enter in the register; `act` works it while it is open.
    void editWithEnter(std::function<void(TEditDetailsDlg &)> act)
    {
        // The driver lives for this call only. act runs from the event loop once the editor shows,
        // inside the modal loop that the Return key opens.
        DialogDriver driver(EditDetailsDlg, [&](QDialog &) { act(*EditDetailsDlg); });
        // The grid takes the key only when the main window is active and the grid has focus.
        QApplication::setActiveWindow(AppForm);
        AppForm->ControlGrid->setFocus();
        QTest::keyClick(AppForm->ControlGrid, Qt::Key_Return);
        // Lets events queued by the closing editor run before the caller checks anything.
        QCoreApplication::processEvents();
        // Shows are added up over calls, so a test can check how many times the editor opened in
        // all.
        editorShows += driver.shows;
    }

    void clickRow(int row)
    {
        TDBGrid *grid = AppForm->ControlGrid;
        // Clicking the centre of the row's cell in column 1 makes that row the grid's current
        // record.
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // Replaces an edit's text the way typing does. The text is selected so the first character
    // replaces it. Each character then goes as a key event carrying that character, so the edit's
    // own handlers see every change.
    static void typeInto(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        // An empty text is typed as Delete on the selection, which leaves the edit empty.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Saves a copy of the built-in label template, with its first page changed by change, into the
    // temporary home and returns the file's path.
    QString writeTemplate(const QString &name, const std::function<void(ReportPage &)> &change)
    {
        Report report;
        report.SetTemplate(builtInLabelTemplate());
        change(report.Template().Pages.at(0));
        const QString path = m_home.filePath(name);
        report.SaveToFile(path);
        return path;
    }
    // The editor reads this option when it opens, so the change applies to the next editWithEnter.
    void setTemplateDefault(const QString &path) { AppForm->ProgramSettings->TemplateDefault = toAnsi(path); }

    // Walks the report's data set from first record to last and gives one "Numer|ObiektNazwa" text
    // per record, for example "1/2023|Wieża ciśnień". A report without a data set gives an empty
    // list.
    static std::vector<QString> recordsOf(Report &report)
    {
        std::vector<QString> numbers;
        ReportDataSet *data = report.DataSet();
        if (data && data->DataSet)
            for (data->First(); !data->Eof(); data->Next())
                numbers.push_back(data->value(u"Numer"_s).toString() + u'|' + data->value(u"ObiektNazwa"_s).toString());
        return numbers;
    }

    // One entry for each report the program asked to show.
    std::vector<std::vector<QString>> printed;
    int editorShows = 0;

private:
    ReportShowHandler m_previousShow;
};

// ---------------------------------------------------------------------------
// Adding labels.

class AddEmpty : public LabelEditing, public testing::WithParamInterface<int>
{
};

// Parameter 0 presses Ctrl+N on the grid and parameter 1 presses Insert; both must add a label and
// open the editor.
TEST_P(AddEmpty, InAnEmptyTableNumbersOneDatesTodayAndFiveYearsAndOpensTheEditor)
{
    startWith({});
    const QDate today = QDate::currentDate();
    PreviewShown inEditor;
    QString numberShown, titleShown, descriptionShown, printShown, nextShown;
    DialogDriver driver(EditDetailsDlg, [&](QDialog &) {
        numberShown = EditDetailsDlg->String1Edit->text();
        titleShown = EditDetailsDlg->String2ComboBox->currentText();
        descriptionShown = EditDetailsDlg->String3ComboBox->currentText();
        printShown = EditDetailsDlg->PrintDateCalendar->text();
        nextShown = EditDetailsDlg->NextDateCalendar->text();
        // While the editor is open, the new label is in edit state; after Close it is posted, as
        // the dsBrowse check below shows.
        EXPECT_EQ(labels().State(), TDataSetState::dsEdit) << "the new label is being edited in the editor";
        inEditor = preview();
        // Close stores the label without printing, so printed stays empty.
        EditDetailsDlg->btnClose->click();
    });
    QApplication::setActiveWindow(AppForm);
    AppForm->ControlGrid->setFocus();
    QTest::keyClick(AppForm->ControlGrid, GetParam() == 0 ? Qt::Key_N : Qt::Key_Insert,
        GetParam() == 0 ? Qt::ControlModifier : Qt::NoModifier);
    QCoreApplication::processEvents();

    ASSERT_EQ(driver.shows, 1) << "the editor opens on the new label";
    EXPECT_TRUE(boxes.empty());
    // In an empty table the first number is just "1", with no year suffix.
    EXPECT_EQ(numberShown, u"1"_s);
    EXPECT_EQ(titleShown, u"PLOMBINKA Z POMIARÓW"_s);
    EXPECT_EQ(descriptionShown, u"Badanie samoczynnego wyłączenia."_s);
    EXPECT_EQ(printShown, today.toString(u"yyyy-MM-dd"_s));
    EXPECT_EQ(nextShown, today.addYears(5).toString(u"yyyy-MM-dd"_s));
    EXPECT_EQ(inEditor.texts[u"plombinkiNumer"_s], u"Plombinka nr: 1"_s);

    const auto rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(u"string1"_s), u"1"_s);
    // control_no is year times 1000000 plus the number: for 2024 and label 1 that gives
    // 2024000001.
    EXPECT_EQ(rows[0].at(u"control_no"_s), QString::number(today.year() * 1000000 + 1));
    EXPECT_EQ(labels().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(current("string1"), u"1"_s);
    EXPECT_TRUE(printed.empty());
}

// Runs the test once for each of the two keys.
INSTANTIATE_TEST_SUITE_P(CtrlNAndInsert, AddEmpty, testing::Values(0, 1));

// Without makeDatabase there is no database, and showing the window gives one box about it.
TEST_F(LabelEditing, AddEmptyWithoutConnectionShowsTheMessageOnly)
{
    start();
    ASSERT_EQ(boxes.size(), 1u) << "the connection message when the window shows";
    boxes.clear();
    // A null act makes the driver fail the test if the editor opens at all.
    DialogDriver driver(EditDetailsDlg, nullptr);
    AppForm->AddEmptyActionExecute();
    int key = Qt::Key_Insert;
    AppForm->ControlGridKeyDown(key, Qt::NoModifier);
    AppForm->AddCopyActionExecute();
    AppForm->AddFromObjActionExecute();
    // Four attempts (add empty, Insert on the grid, copy, add from object) must each show the same
    // message and nothing more.
    ASSERT_EQ(boxes.size(), 4u);
    for (const ShownBox &box : boxes) {
        EXPECT_EQ(box.text, u"Brak połączenia z bazą danych."_s);
        EXPECT_EQ(box.flags, 0x10u);
    }
    EXPECT_EQ(driver.shows, 0);
}

// Each preset moves next_date from print_date by whole months or years. A day that the target
// month lacks becomes its last day: 29 Feb 2024 plus five years gives 28 Feb 2029, and 31 Aug 2023
// plus six months gives 29 Feb 2024. The time of day is kept as it was.
TEST_F(LabelEditing, NextDatePresetsFollowTheMonthRuleAndKeepTheTimeOfDay)
{
    startWith(Labels);
    struct Case
    {
        // The main window's handler for the preset action, called through the pointer.
        void (TAppForm::*preset)();
        QDateTime from, to;
    };
    const Case cases[] = {
        {&TAppForm::Next5YearActionExecute, {{2024, 2, 29}, {14, 30}}, {{2029, 2, 28}, {14, 30}}},
        {&TAppForm::Next1YearActionExecute, {{2024, 2, 29}, {0, 0}}, {{2025, 2, 28}, {0, 0}}},
        {&TAppForm::Next6MonthsActionExecute, {{2023, 8, 31}, {8, 15}}, {{2024, 2, 29}, {8, 15}}},
        {&TAppForm::Next6MonthsActionExecute, {{2023, 3, 15}, {0, 0}}, {{2023, 9, 15}, {0, 0}}},
    };
    for (const Case &c : cases) {
        // The print date is posted first, so each preset starts from a stored label.
        labels().Edit();
        labels().FieldByName(u"print_date"_s).SetAsDateTime(dates::fromQDateTime(c.from));
        labels().Post();
        (AppForm->*c.preset)();
        EXPECT_EQ(labels().State(), TDataSetState::dsEdit) << "nothing is posted";
        EXPECT_EQ(dates::toQDateTime(labels().FieldByName(u"next_date"_s).AsDateTime()), c.to)
            << c.from.toString(Qt::ISODate).toStdString();
        // Cancel drops the unposted next date before the next case.
        labels().Cancel();
    }
}

TEST_F(LabelEditing, AddEmptyOn29FebruaryGivesTheNextMeasurementsOn28February)
{
    startWith(Labels);
    // Today is fixed at a leap day, so the month rule is exercised whatever the real date is.
    AppForm->Today = [] { return dates::fromQDate(QDate(2024, 2, 29)); };
    DialogDriver driver(EditDetailsDlg, [](QDialog &dialog) { dialog.reject(); });
    AppForm->AddEmptyAction->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(driver.shows, 1);
    EXPECT_EQ(current("string1"), u"4/2023"_s) << "the newest label is 3/2023";
    EXPECT_EQ(dates::toQDate(labels().FieldByName(u"print_date"_s).AsDateTime()), QDate(2024, 2, 29));
    EXPECT_EQ(dates::toQDate(labels().FieldByName(u"next_date"_s).AsDateTime()), QDate(2029, 2, 28));
    // control_no takes its year from the print date (2024) rather than from the number (2023):
    // 2024 times 1000000 plus 4.
    EXPECT_EQ(current("control_no"), u"2024000004"_s);
}

// The new number follows A-010/2023, the newest label of the whole table, although the filter
// lists only A-007/2023. The prefix stays, the padding goes and 10 becomes 11.
TEST_F(LabelEditing, CopyNumbersFromTheNewestLabelOfTheWholeTableWhileFiltered)
{
    startWith({{u"A-007/2023"_s, u"Zakład A"_s, u"Obiekt A"_s, u"2023-03-01"_s},
        {u"A-010/2023"_s, u"Zakład B"_s, u"Obiekt B"_s, u"2023-04-01"_s},
        {u"B-3/2022"_s, u"Zakład C"_s, u"Obiekt C"_s, u"2022-12-01"_s}});
    // The source carries its own title, description, next date and persons.
    labels().Locate(u"string1"_s, u"A-007/2023"_s, {});
    // The source gets distinct values of its own, so the checks below can tell copied fields from
    // the defaults of a new label.
    labels().Edit();
    labels().FieldByName(u"string2"_s).SetAsString(u"Plombinka z Oględzin"_s);
    labels().FieldByName(u"string3"_s).SetAsString(u"Badanie rezystancji izolacji."_s);
    labels().FieldByName(u"string8"_s).SetAsString(u"Kowalski"_s);
    labels().FieldByName(u"string10"_s).SetAsString(u"zapas"_s);
    labels().Post();

    AppForm->ControlSearchEdit->setText(u"A-007"_s);
    int enter = Qt::Key_Return;
    AppForm->ControlSearchEditKeyDown(enter, Qt::NoModifier);
    ASSERT_EQ(registerNumbers(), QStringList {u"A-007/2023"_s});

    // A null act fails the test if the copy opens the editor.
    DialogDriver editor(EditDetailsDlg, nullptr);
    QApplication::setActiveWindow(AppForm);
    AppForm->ControlGrid->setFocus();
    QTest::keyClick(AppForm->ControlGrid, Qt::Key_F5);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.shows, 0) << "no editor after a copy";
    EXPECT_TRUE(boxes.empty());

    const auto rows = stored();
    ASSERT_EQ(rows.size(), 4u);
    // rows[0] is A-007/2023, the row the filter left current and F5 copied; rows[3] is the copy.
    const auto &source = rows[0];
    const auto &copy = rows[3];
    EXPECT_EQ(copy.at(u"string1"_s), u"A-11/2023"_s);
    EXPECT_EQ(copy.at(u"control_no"_s), u"2023000011"_s);
    // Every field carried by the copy must match the source, dates and persons included. Only
    // string1 and control_no differ.
    for (const char *field :
        {"string2", "string3", "string4", "string6", "string8", "string10", "print_date", "next_date"})
        EXPECT_EQ(copy.at(QLatin1String(field)), source.at(QLatin1String(field))) << field;
    // The copy is outside the filter: the register stays on its first row.
    EXPECT_EQ(registerNumbers(), QStringList {u"A-007/2023"_s});
}

TEST_F(LabelEditing, RefusedPostOfANewLabelIsReportedAndLeavesItBeingInserted)
{
    startWith(Labels);
    // The trigger aborts every insert into the label table with its own message, so posting a new
    // label fails the way a database refusal does.
    DataProt->ADOConnection.Execute(
        u"CREATE TRIGGER refuse BEFORE INSERT ON plombinki BEGIN SELECT RAISE(ABORT, 'zapis odrzucony'); END"_s);
    DialogDriver editor(EditDetailsDlg, nullptr);
    // Through the keys, as the application reports what a handler lets through.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::Key_F5)}) {
        // The click gives the grid a current label, which F5 copies.
        clickRow(0);
        QApplication::setActiveWindow(AppForm);
        QTest::keySequence(AppForm->ControlGrid, keys);
        QCoreApplication::processEvents();
        // Each of Ctrl+N and F5 must report the refusal in exactly one box.
        ASSERT_EQ(boxes.size(), 1u) << keys.toString().toStdString();
        EXPECT_TRUE(boxes[0].text.contains(u"zapis odrzucony"_s)) << boxes[0].text;
        EXPECT_EQ(boxes[0].flags, 0x10u);
        EXPECT_EQ(labels().State(), TDataSetState::dsInsert) << "the new label is still being inserted";
        // The number was assigned before the post failed: 4/2023, after 3/2023.
        EXPECT_EQ(current("string1"), u"4/2023"_s);
        // Cancel drops the unstored insert, so the next key starts in browse state.
        labels().Cancel();
        boxes.clear();
    }
    EXPECT_EQ(editor.shows, 0) << "the editor is not opened";
    // Nothing reached the table, which still holds only the three labels.
    EXPECT_EQ(stored().size(), 3u);
}

TEST_F(LabelEditing, AddEmptyWhileASearchHidesTheNewLabelEditsTheNewLabel)
{
    startWith(Labels);
    // ASSERT_NO_FATAL_FAILURE ends the test here too when an assertion inside the helper was
    // fatal.
    ASSERT_NO_FATAL_FAILURE(addEmptyWhileSearching(u"Piekarnia"_s, 1));
}

TEST_F(LabelEditing, AddEmptyWhileASearchListsNoLabelEditsTheNewLabelAndMakesNoOther)
{
    startWith(Labels);
    // A search that matches nothing leaves an empty register; the new label must still be edited,
    // and only one label made.
    ASSERT_NO_FATAL_FAILURE(addEmptyWhileSearching(u"nie ma takiej"_s, 0));
}

TEST_F(LabelEditing, CopyOfAnEmptyRegisterMakesNoLabel)
{
    startWith({});
    // Copying needs a current label; with none there is a message and no new row.
    AppForm->AddCopyActionExecute();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Rejestr nie zawiera żadnej plombinki do skopiowania."_s);
    EXPECT_TRUE(stored().empty());
}

// The edit of string5 is left unposted when the picker opens. Closing the picker at once must
// still store it and come back on the same row.
TEST_F(LabelEditing, ProtocolPickerClosedAtOnceAddsNothingAndReloadsOnTheSameRow)
{
    startWith(Labels);
    clickRow(1);
    const QString id = current("id");
    labels().Edit();
    labels().FieldByName(u"string5"_s).SetAsString(u"ul. Długa 1"_s);
    // Esc closes the picker as soon as it shows, giving the cancel result.
    DialogDriver picker(SelectProt, [](QDialog &dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    AppForm->AddFromProtAction->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(picker.shows, 1);
    EXPECT_EQ(SelectProt->result(), TSelectProt::mrCancel);
    EXPECT_EQ(stored().size(), 3u);
    // The reload after the picker finds the same row again by id.
    EXPECT_EQ(current("id"), id);
    EXPECT_EQ(labels().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(current("string5"), u"ul. Długa 1"_s) << "a pending change is stored before the reload";
}

TEST_F(LabelEditing, ObjectPickerClosesWithEitherButtonAndLeavesTheRegister)
{
    startWith(Labels);
    clickRow(2);
    const QString id = current("id");
    // The picker is opened twice and closed once with each button; both ways must leave the
    // register as it was.
    for (QPushButton *button : {SelectObj->SelectProtBtn, SelectObj->LMDButton1}) {
        DialogDriver picker(SelectObj, [button](QDialog &) { button->click(); });
        AppForm->AddFromObjActionExecute();
        ASSERT_EQ(picker.shows, 1);
    }
    EXPECT_EQ(SelectObj->windowTitle(), u"SelectObj"_s);
    // The three rows come from the three protocols that makeDatabase creates.
    EXPECT_EQ(SelectObj->ObjGrid->model()->rowCount(), 3) << "the protocols' customers and objects";
    EXPECT_EQ(current("id"), id);
    EXPECT_EQ(labels().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(stored().size(), 3u);
    // The action is hidden in the window, although its handler still runs when called directly, as
    // above.
    EXPECT_FALSE(AppForm->AddFromObjAction->isVisible());
}

// ---------------------------------------------------------------------------
// The editor.

TEST_F(LabelEditing, EditorIsLaidOutAsTheUserExpects)
{
    startWith(Labels);
    TEditDetailsDlg &dlg = *EditDetailsDlg;
    EXPECT_EQ(dlg.windowTitle(), u"Edycja danych plombinki"_s);
    // Above the main window as its dialog, but not above every window: the help viewer
    // opened from it (F1) comes up in front of it, where it can be read.
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dlg.parentWidget(), AppForm);
    EXPECT_EQ(dlg.size(), QSize(806, 557));
    EXPECT_EQ(dlg.HelpContext(), 1030);
    // Pairs of an editor's object name and the caption that EditorCaption gives it, in the order
    // of Editors().
    const std::vector<std::pair<QString, QString>> expected = {
        {u"String1Edit"_s, u"Numer plombinki"_s},
        {u"String2ComboBox"_s, u"Tytuł plombinki"_s},
        {u"String3ComboBox"_s, u"Opis plombinki"_s},
        {u"String4Edit"_s, u"Nazwa"_s},
        {u"String5Edit"_s, u"Adres"_s},
        {u"String6Edit"_s, u"Nazwa"_s},
        {u"String7Edit"_s, u"Lokalizacja"_s},
        {u"String8Edit"_s, u"Wykonał 1"_s},
        {u"String9Edit"_s, u"Wykonał 2"_s},
        {u"PrintDateCalendar"_s, u"Data pomiarów"_s},
        {u"NextDateCalendar"_s, u"Następne pomiary"_s},
    };
    ASSERT_EQ(dlg.Editors().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(dlg.Editors()[i]->objectName(), expected[i].first);
        EXPECT_EQ(dlg.EditorCaption(dlg.Editors()[i]), expected[i].second);
    }
    std::vector<QString> sections;
    // The five data sections have no header button. Only the preview's header has one, and it
    // carries the refresh menu.
    for (THeaderPanel *p :
        {dlg.IDHeaderPanel, dlg.CustHeaderPanel, dlg.ObjHeaderPanel, dlg.UsersHeaderPanel, dlg.DateHeaderPanel}) {
        sections.push_back(p->Caption());
        EXPECT_EQ(p->HeaderButton()->isVisibleTo(p), false);
    }
    EXPECT_EQ(sections,
        (std::vector<QString> {
            u"Identyfikacja"_s, u"Zleceniodawca"_s, u"Obiekt"_s, u"Wykonawca"_s, u"Daty pomiarów"_s}));
    EXPECT_EQ(dlg.LMDHeaderPanel1->Caption(), u"Podgląd &szablonu"_s);
    EXPECT_TRUE(dlg.LMDHeaderPanel1->HeaderButton()->isVisibleTo(dlg.LMDHeaderPanel1));
    EXPECT_EQ(dlg.PreviewManu->text(), u"Odśwież podgląd"_s);
    EXPECT_EQ(dlg.PrintDateCalendar->DisplayFormat(), u"yyyy-MM-dd"_s);
    EXPECT_EQ(dlg.String2ComboBox->count(), 3);
    EXPECT_EQ(dlg.String3ComboBox->itemText(2), u"Oględziny zabezpieczeń, instalacji i urządzeń."_s);
    // The separate preview button is hidden; the preview is refreshed from the header's menu or by
    // a double click.
    EXPECT_FALSE(dlg.PreviewBtn->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.btnHelp->text(), u"Pomo&c"_s);
    EXPECT_EQ(dlg.btnHelp->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(dlg.btnPrint->text(), u"&Drukuj"_s);
    EXPECT_EQ(dlg.btnClose->text(), u"&Zamknij"_s);
    // Close is the default button and is shown in bold.
    EXPECT_TRUE(dlg.btnClose->isDefault());
    EXPECT_TRUE(dlg.btnClose->font().bold());
    // The column of sections is 406 pixels wide, on the right.
    EXPECT_EQ(dlg.EditSimplePanel->width(), 406);
}

TEST_F(LabelEditing, EditorShowsTheCurrentLabelLiveAndStaysEditable)
{
    startWith(Labels);
    clickRow(1);
    const PageGeometry before = geometry();
    // Before the editor opens, Page1 lays out the whole sheet: 297 x 210 mm, paper 9, four
    // columns.
    ASSERT_EQ(before, (PageGeometry {297, 210, 9, 4}));
    PreviewShown shown;
    PageGeometry during;
    bool combosEditable = false, combosReadOnlyAfterClose = false;
    QPoint centreOffset;
    editWithEnter([&](TEditDetailsDlg &dlg) {
        shown = preview();
        during = geometry();
        // The title and description combos take typing only while the editor is open; after it
        // closes they are read-only again, as checked below.
        combosEditable = !dlg.String2ComboBox->ReadOnly() && !dlg.String3ComboBox->ReadOnly();
        EXPECT_EQ(QApplication::focusWidget(), dlg.String1Edit);
        EXPECT_EQ(dlg.String1Edit->selectedText(), u"2/2023"_s) << "the whole text is selected on entering";
        // The focused first editor uses the tooltip background colour. Once Tab moves on, it goes
        // back to the normal base colour.
        EXPECT_EQ(dlg.String1Edit->palette().color(QPalette::Base), dlg.palette().color(QPalette::ToolTipBase));
        // Tab walks the eleven editors in their order.
        for (std::size_t i = 1; i < dlg.Editors().size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            // A combo or date editor may pass focus to a child widget, so a child of the expected
            // editor also counts.
            EXPECT_TRUE(focus == dlg.Editors()[i] || dlg.Editors()[i]->isAncestorOf(focus))
                << i << " " << (focus ? focus->objectName().toStdString() : std::string("none"));
        }
        EXPECT_EQ(dlg.String1Edit->palette().color(QPalette::Base), dlg.palette().color(QPalette::Base));
        // The editor is centred on the main window, within two pixels either way.
        centreOffset = dlg.frameGeometry().center() - AppForm->frameGeometry().center();
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    ASSERT_EQ(editorShows, 1);
    // Read after the editor has closed.
    combosReadOnlyAfterClose = EditDetailsDlg->String2ComboBox->ReadOnly();

    // The built-in template: one label column, 84 x 210 mm, at 200 %.
    EXPECT_TRUE(shown.embedded);
    EXPECT_EQ(shown.pages, 1);
    EXPECT_DOUBLE_EQ(shown.width, 84);
    EXPECT_DOUBLE_EQ(shown.height, 210);
    EXPECT_EQ(during, (PageGeometry {84, 210, 9, 0}));
    EXPECT_EQ(shown.zoomMode, zmDefault);
    EXPECT_DOUBLE_EQ(shown.zoom, 2.0);
    EXPECT_EQ(shown.texts[u"plombinkiNumer"_s], u"Plombinka nr: 2/2023"_s);
    EXPECT_EQ(shown.texts[u"plombinkiObiektNazwa"_s], u"Hala produkcyjna"_s);
    // Either form of the print date 2023-02-11 is accepted.
    EXPECT_EQ(shown.texts[u"plombinkiDataPomiarow"_s].contains(u"11.02.2023"_s)
            || shown.texts[u"plombinkiDataPomiarow"_s].contains(u"2023-02-11"_s),
        true)
        << shown.texts[u"plombinkiDataPomiarow"_s];
    // Positions: the number centred in the one column, 11.06 mm below the band's top.
    EXPECT_NEAR(shown.rects[u"plombinkiNumer"_s].left(), 5, 0.01);
    EXPECT_NEAR(shown.rects[u"plombinkiNumer"_s].width(), 71.75, 0.01);
    EXPECT_NEAR(shown.rects[u"plombinkiNumer"_s].top(), 5 + 11.06, 0.01);
    EXPECT_TRUE(combosEditable);
    EXPECT_TRUE(combosReadOnlyAfterClose);
    EXPECT_LE(std::abs(centreOffset.x()), 2);
    EXPECT_LE(std::abs(centreOffset.y()), 2);

    // Closed right away: stored, reloaded on the same row, geometry back, nothing printed.
    EXPECT_EQ(geometry(), before);
    EXPECT_EQ(current("string1"), u"2/2023"_s);
    EXPECT_EQ(labels().State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LabelEditing, ChangedNumberAndRefreshStoresAtOnceAndPreviewShowsIt)
{
    startWith(Labels);
    clickRow(0);
    QString storedDuring, gridDuring;
    PreviewShown afterRefresh, afterDoubleClick;
    editWithEnter([&](TEditDetailsDlg &dlg) {
        typeInto(dlg.String1Edit, u"77/2023"_s);
        // The header menu's refresh posts the pending number before rebuilding, so the database
        // and the grid already show 77/2023 while the editor is still open.
        dlg.PreviewManu->trigger();
        // stored()[2] is 3/2023, the label clickRow(0) chose.
        storedDuring = stored()[2].at(u"string1"_s);
        gridDuring
            = AppForm->ControlGrid->model()->index(AppForm->ControlGrid->currentIndex().row(), 1).data().toString();
        afterRefresh = preview();
        EXPECT_EQ(labels().State(), TDataSetState::dsEdit) << "put back into editing";

        typeInto(dlg.String6Edit, u"Magazyn"_s);
        // A double click on the preview also rebuilds it, so the object typed just before shows
        // up.
        QTest::mouseDClick(dlg.frxPreview->viewport(), Qt::LeftButton);
        afterDoubleClick = preview();
        dlg.btnClose->click();
    });
    EXPECT_EQ(storedDuring, u"77/2023"_s);
    EXPECT_EQ(gridDuring, u"77/2023"_s);
    EXPECT_EQ(afterRefresh.texts[u"plombinkiNumer"_s], u"Plombinka nr: 77/2023"_s);
    EXPECT_EQ(afterRefresh.pages, 1);
    // Rebuilding twice must not change the page: it is still 84 mm wide.
    EXPECT_DOUBLE_EQ(afterRefresh.width, 84) << "repeated rebuilds give the same page";
    EXPECT_EQ(afterDoubleClick.texts[u"plombinkiObiektNazwa"_s], u"Magazyn"_s);
    // control_no follows the changed number: 2023 times 1000000 plus 77.
    EXPECT_EQ(stored()[2].at(u"control_no"_s), u"2023000077"_s);
    EXPECT_EQ(current("string1"), u"77/2023"_s) << "reloaded on the edited label";
}

TEST_F(LabelEditing, PrintButtonStoresReloadsAndThenPrintsTheEdits)
{
    startWith(Labels);
    clickRow(2);
    // The print list opens once the edit is posted, and its OK button sends the chosen records to
    // the recording show handler.
    DialogDriver list(PrintControlsDlg, [](QDialog &dialog) {
        EXPECT_EQ(DataProt->ControlQuery.State(), TDataSetState::dsBrowse) << "stored before printing";
        static_cast<TPrintControlsDlg &>(dialog).btnOK->click();
    });
    editWithEnter([&](TEditDetailsDlg &dlg) {
        typeInto(dlg.String6Edit, u"Wieża ciśnień"_s);
        // Alt+D is the shortcut of the "&Drukuj" button.
        QTest::keyClick(&dlg, Qt::Key_D, Qt::AltModifier);
    });
    ASSERT_EQ(list.shows, 1);
    ASSERT_EQ(printed.size(), 1u);
    // One report holding only the edited label, with the object just typed.
    EXPECT_EQ(printed[0], std::vector<QString> {u"1/2023|Wieża ciśnień"_s});
    EXPECT_EQ(stored()[0].at(u"string6"_s), u"Wieża ciśnień"_s);
    EXPECT_EQ(geometry(), (PageGeometry {297, 210, 9, 4})) << "printing lays out the whole sheet again";
}

TEST_F(LabelEditing, PageGeometryIsSavedInWholeMillimetresAndPutBack)
{
    startWith(Labels);
    struct Case
    {
        const char *file;
        double width;
        int columns;
        double previewWidth;
        PageGeometry after;
    };
    // The letter-width case has 215.9 mm and two columns. The width is kept as 215, and the
    // preview shows one of the two columns: 215 / 2 in integer division is 107, plus 10 makes 117
    // mm.
    const Case cases[] = {
        {"nocolumns.tpl", 100, 0, 100, {100, 210, 256, 0}},
        {"letter.tpl", 215.9, 2, 215 / 2 + 10, {215, 210, 256, 2}},
    };
    for (const Case &c : cases) {
        setTemplateDefault(writeTemplate(QLatin1String(c.file), [&](ReportPage &page) {
            page.PaperWidth = c.width;
            page.PaperSize = 256;
            page.SetColumns(c.columns);
        }));
        PreviewShown shown;
        editWithEnter([&](TEditDetailsDlg &dlg) {
            shown = preview();
            // The editor keeps the width truncated to whole millimetres before it narrows the
            // page, and that integer is what goes back afterwards.
            EXPECT_EQ(dlg.SavedPaperWidth, static_cast<int>(c.width));
            dlg.btnClose->click();
        });
        EXPECT_DOUBLE_EQ(shown.width, c.previewWidth) << c.file;
        EXPECT_EQ(geometry(), c.after) << c.file;
    }
}

TEST_F(LabelEditing, DefaultTemplateEmptyMissingInAnotherLetterCaseOrChangedOnDisk)
{
    startWith(Labels);
    auto writeNarrow = [&](double width) {
        return writeTemplate(u"Waski.tpl"_s, [width](ReportPage &page) {
            page.PaperWidth = width;
            page.SetColumns(2);
        });
    };
    // A two-column template 120 mm wide, whose preview is 120 / 2 + 10 = 70 mm wide.
    const QString narrow = writeNarrow(120);
    struct Case
    {
        QString templateDefault;
        QString fileNameBefore;
        double previewWidth;
        QString fileNameAfter;
        double widthWrittenSince = 0; // the file written anew after it was read
    };
    // Each case sets the report's file name, loads that file if it exists, and then replaces the
    // content with the built-in template. A preview 84 mm wide therefore means the loaded content
    // was kept; a wider one means the file was read again.
    const Case cases[] = {
        {QString(), QString(), 84, QString()},
        {m_home.filePath(u"brak.tpl"_s), QString(), 84, QString()},
        // The same path in another letter case names the file anew: it is loaded again.
        {narrow, narrow.toLower(), 120 / 2 + 10, narrow},
        // The same bytes, the file as it was read: kept as loaded (the built-in content
        // stands in for it).
        {narrow, narrow, 84, narrow},
        // The same bytes, the file written since: read again as it is now.
        {narrow, narrow, 130 / 2 + 10, narrow, 130},
    };
    for (const Case &c : cases) {
        AppForm->frxReport->SetFileName(c.fileNameBefore);
        // Loading the file makes the report remember it as read, before the built-in content
        // replaces what it holds.
        if (QFileInfo(c.fileNameBefore).isFile())
            AppForm->frxReport->LoadFromFile(c.fileNameBefore);
        AppForm->frxReport->SetTemplate(builtInLabelTemplate());
        // Writing the file again after it was loaded makes it differ from what the report read.
        if (c.widthWrittenSince > 0)
            writeNarrow(c.widthWrittenSince);
        setTemplateDefault(c.templateDefault);
        PreviewShown shown;
        editWithEnter([&](TEditDetailsDlg &dlg) {
            shown = preview();
            dlg.btnClose->click();
        });
        EXPECT_DOUBLE_EQ(shown.width, c.previewWidth) << c.templateDefault;
        // After editing, the report's file name is empty for an empty or missing default, and
        // otherwise the default's path in its own letter case.
        EXPECT_EQ(AppForm->frxReport->FileName(), c.fileNameAfter) << c.templateDefault;
    }
    // A missing template file is not reported with a box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LabelEditing, TemplateWithoutPage1StillEditsAndSaysWhyThePreviewIsWhole)
{
    startWith(Labels);
    // Renaming the only page leaves the template without Page1, so the editor cannot narrow the
    // page.
    setTemplateDefault(writeTemplate(u"inna.tpl"_s, [](ReportPage &page) { page.Name = u"Strona"_s; }));
    PreviewShown shown;
    bool noteShown = false;
    editWithEnter([&](TEditDetailsDlg &dlg) {
        shown = preview();
        noteShown = dlg.PreviewNote->isVisible();
        typeInto(dlg.String4Edit, u"Nowy klient"_s);
        dlg.btnClose->click();
    });
    EXPECT_TRUE(noteShown);
    // The note names the page it looked for.
    EXPECT_TRUE(EditDetailsDlg->PreviewNote->text().contains(u"Page1"_s));
    EXPECT_DOUBLE_EQ(shown.width, 297) << "the page as the template has it";
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(current("string4"), u"Nowy klient"_s);
    EXPECT_EQ(labels().State(), TDataSetState::dsBrowse);
}

// A default template that cannot serve does not keep the label from being edited: the
// editor opens, and its preview shows why in place of the label.
TEST_F(LabelEditing, ABrokenDefaultTemplateStillOpensTheEditorWithTheErrorInItsPreview)
{
    startWith(Labels);
    struct Case
    {
        const char *what;
        std::function<QString()> write;
        QString reason;
    };
    // The first case writes an XML text cut off inside an element. The second makes a band with a
    // million rows, so preparing it goes past the object limit that the error names.
    const Case cases[] = {
        {"unreadable",
            [&] {
                const QString path = m_home.filePath(u"zepsuty.tpl"_s);
                QFile file(path);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                // The text ends inside an unclosed element, so the file cannot be parsed.
                file.write("<?xml version=\"1.0\"?><PlombinkiTemplate version=\"1\"><Page");
                return path;
            },
            u"niepoprawny"_s},
        {"too large to prepare",
            [&] {
                return writeTemplate(u"ogromny.tpl"_s, [](ReportPage &page) {
                    MasterDataBand &rows = page.addBand(u"Wiersze"_s);
                    rows.Height = 1;
                    // A million rows 1 mm high, each with a text object.
                    rows.RowCount = 1000000;
                    rows.add<TextObject>(u"Wiersz"_s).Text = u"wiersz"_s;
                });
            },
            u"100000 obiektów"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the built-in template and no file name, so the previous case's
        // file is not reused.
        AppForm->frxReport->SetTemplate(builtInLabelTemplate());
        AppForm->frxReport->SetFileName(QString());
        const QString path = c.write();
        setTemplateDefault(path);
        clickRow(1);
        editorShows = 0;
        bool errorShown = false, previewShown = true, errorAfterRefresh = false;
        QString error;
        editWithEnter([&](TEditDetailsDlg &dlg) {
            errorShown = dlg.PreviewError->isVisible();
            previewShown = dlg.frxPreview->isVisible();
            error = dlg.PreviewError->text();
            typeInto(dlg.String4Edit, u"Nowy klient"_s);
            dlg.PreviewManu->trigger();
            // Refreshing does not bring the preview back while the template still fails.
            errorAfterRefresh = dlg.PreviewError->isVisible() && !dlg.frxPreview->isVisible();
            dlg.btnClose->click();
        });
        EXPECT_EQ(editorShows, 1);
        EXPECT_TRUE(errorShown);
        EXPECT_FALSE(previewShown);
        EXPECT_TRUE(error.contains(QFileInfo(path).fileName())) << error;
        EXPECT_TRUE(error.contains(c.reason)) << error;
        // The message names the file, the reason and the options window where the default template
        // is set.
        EXPECT_TRUE(error.contains(u"„Opcje programu”"_s)) << error;
        EXPECT_TRUE(errorAfterRefresh);
        // gtest builds the failure message only when the check fails, so boxes.front() is never
        // taken from an empty vector here.
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
        EXPECT_EQ(stored()[1].at(u"string4"_s), u"Nowy klient"_s) << "the label is edited and stored as usual";
        // The main report's geometry stays as loaded, although the editor could not use the
        // template.
        EXPECT_EQ(geometry(), (PageGeometry {297, 210, 9, 4}));

        // Mended, the template previews the label again.
        setTemplateDefault(writeTemplate(u"dobry.tpl"_s, [](ReportPage &) {}));
        PreviewShown shown;
        editWithEnter([&](TEditDetailsDlg &dlg) {
            errorShown = dlg.PreviewError->isVisible();
            previewShown = dlg.frxPreview->isVisible();
            shown = preview();
            dlg.btnClose->click();
        });
        EXPECT_FALSE(errorShown);
        EXPECT_TRUE(previewShown);
        EXPECT_EQ(shown.texts[u"plombinkiObiektNazwa"_s], u"Hala produkcyjna"_s);
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    }
}

TEST_F(LabelEditing, NoCurrentLabelGivesAMessageAndMakesNoLabel)
{
    startWith({});
    DialogDriver editor(EditDetailsDlg, nullptr);
    // Return and F4 on the grid, then a double click below: each asks for the editor with no
    // label, making three boxes.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_F4)}) {
        QApplication::setActiveWindow(AppForm);
        AppForm->ControlGrid->setFocus();
        QTest::keyClick(AppForm->ControlGrid, Qt::Key(key));
    }
    AppForm->ControlGridDblClick();
    EXPECT_EQ(editor.shows, 0);
    ASSERT_EQ(boxes.size(), 3u);
    // Only the start of the message is checked.
    EXPECT_TRUE(boxes[0].text.startsWith(u"Rejestr nie zawiera żadnej plombinki do edycji."_s)) << boxes[0].text;
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(labels().State(), TDataSetState::dsBrowse);

    // The register closed (a search the database refused): no statement runs.
    boxes.clear();
    labels().Close();
    // The handler is called directly, since a closed register has no rows to take a key.
    AppForm->EditDetailsActionExecute();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Rejestr plombinek nie jest otwarty: nie ma plombinki do edycji."_s);
}

// A date text that is no date is reported when its edit is left, and every way of
// closing the editor keeps it open on that text, as Enter does: closed, the label
// would stay unstored, every later row click would report the date again, and its
// other changes would hang on it.
TEST_F(LabelEditing, AnInvalidDateIsReportedOnLeavingAndKeepsTheEditorOpenHoweverItIsClosed)
{
    startWith(Labels);
    clickRow(0);
    // April has 30 days, so 31.04.2026 is a date text that is no date. 30.04.2026, typed at the
    // end, is valid.
    const QString invalid = u"31.04.2026"_s;
    const QString message = u"„31.04.2026” nie jest poprawną datą."_s;
    struct Way
    {
        const char *what;
        std::function<void(TEditDetailsDlg &)> close;
    };
    // Each way of closing is tried in turn while the date is still invalid.
    const Way ways[] = {
        {"Enter", [](TEditDetailsDlg &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        {"Esc", [](TEditDetailsDlg &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"close box", [](TEditDetailsDlg &dlg) { dlg.windowHandle()->close(); }},
        {"Alt+Z", [](TEditDetailsDlg &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::AltModifier); }},
        {"Zamknij", [](TEditDetailsDlg &dlg) { dlg.btnClose->click(); }},
        {"Alt+D", [](TEditDetailsDlg &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier); }},
    };
    struct Seen
    {
        bool open = false, focus = false;
        QString selected;
        std::vector<QString> messages;
    };
    Seen onLeaving;
    std::vector<Seen> seen;
    // Snapshot after each attempt: whether the editor is open, whether the date edit has the focus
    // and what it has selected, and the boxes shown since the last look, which are then cleared.
    auto look = [&](TEditDetailsDlg &dlg) {
        // A button's shortcut presses it a moment later.
        QTest::qWait(250);
        Seen now {dlg.isVisible(), QApplication::focusWidget() == dlg.PrintDateCalendar,
            dlg.PrintDateCalendar->selectedText(), {}};
        for (const ShownBox &box : boxes)
            now.messages.push_back(box.text);
        boxes.clear();
        return now;
    };
    editWithEnter([&](TEditDetailsDlg &dlg) {
        typeInto(dlg.String4Edit, u"Firma X"_s);
        typeInto(dlg.PrintDateCalendar, invalid);
        // Tab leaves the date edit, which reports the text, takes the focus back and selects the
        // text.
        QTest::keyClick(dlg.PrintDateCalendar, Qt::Key_Tab);
        onLeaving = look(dlg);
        for (const Way &way : ways) {
            way.close(dlg);
            seen.push_back(look(dlg));
            // If a way does close the editor, act returns early and seen ends up shorter than
            // ways, which the size assertion below catches.
            if (!dlg.isVisible())
                return;
        }
        // With the corrected date, Esc closes the editor and stores the label.
        typeInto(dlg.PrintDateCalendar, u"30.04.2026"_s);
        QTest::keyClick(dlg.PrintDateCalendar, Qt::Key_Escape);
    });
    EXPECT_TRUE(onLeaving.open);
    EXPECT_TRUE(onLeaving.focus);
    EXPECT_EQ(onLeaving.selected, invalid);
    EXPECT_EQ(onLeaving.messages, std::vector<QString> {message});
    EXPECT_EQ(boxes.size(), 0u);
    ASSERT_EQ(seen.size(), std::size(ways));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(ways[i].what);
        EXPECT_TRUE(seen[i].open);
        EXPECT_TRUE(seen[i].focus);
        EXPECT_EQ(seen[i].selected, invalid);
        EXPECT_EQ(seen[i].messages, std::vector<QString> {message});
    }
    // Corrected, the date is stored with the rest and nothing is printed.
    EXPECT_FALSE(EditDetailsDlg->isVisible());
    EXPECT_EQ(labels().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(stored()[2].at(u"string4"_s), u"Firma X"_s);
    // The dotted text typed at the end is stored as 30 April 2026.
    EXPECT_EQ(dates::toQDate(labels().FieldByName(u"print_date"_s).AsDateTime()), QDate(2026, 4, 30));
    EXPECT_TRUE(printed.empty());

    // Nothing lingers: row clicks and another opening and closing report nothing.
    clickRow(1);
    clickRow(0);
    editWithEnter([](TEditDetailsDlg &dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); });
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

// A label whose post after the editor failed is still being edited: quitting stores
// it, and asks before ending without it when it still cannot be stored.
TEST_F(LabelEditing, QuittingStoresAnEditedLabelAndAsksWhenItCannotBeStored)
{
    startWith(Labels);
    const QString file = databaseFile();
    // Opens the database file on a sqlite3 connection of its own to add or drop a trigger. While
    // the trigger is in place it aborts every update of the label table, so the program's posts
    // fail.
    auto refuseChanges = [&](bool refuse) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        const char *sql = refuse
            ? "CREATE TRIGGER refuse BEFORE UPDATE ON plombinki BEGIN SELECT RAISE(ABORT, 'zapis wstrzymany'); END"
            : "DROP TRIGGER refuse";
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    struct Case
    {
        const char *what;
        int answer;
        bool closed;
        QString customerStored;
    };
    // IDNO answers the quit question by staying; IDYES ends without the changes. The expected
    // flags make No, the second button, the default.
    const Case cases[] = {
        {"stay", IDNO, false, u"Szkoła Podstawowa nr 5"_s},
        {"end without the changes", IDYES, true, u"Szkoła Podstawowa nr 5"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Shown again because the previous case's quit hid the window.
        AppForm->show();
        // Row 0 is 3/2023, the label the quit question names.
        clickRow(0);
        refuseChanges(true);
        editWithEnter([&](TEditDetailsDlg &dlg) {
            typeInto(dlg.String4Edit, u"Firma X"_s);
            QTest::keyClick(&dlg, Qt::Key_Escape);
        });
        // Closing the editor tries to post; the trigger refuses, one box reports it, and the label
        // stays in edit state.
        ASSERT_EQ(boxes.size(), 1u) << "the post after the editor failed";
        ASSERT_EQ(labels().State(), TDataSetState::dsEdit);
        boxes.clear();
        // The queued answer goes to the question asked while quitting.
        answers.push_back(c.answer);
        AppForm->close();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text,
            u"Zmian plombinki nr 3/2023 nie można zapisać:\nNaruszenie ograniczenia bazy danych: zapis "
            u"wstrzymany.\n\nZakończyć program bez zapisania tych zmian?"_s)
            << boxes[0].text;
        EXPECT_EQ(boxes[0].caption, u"Plombinki Elektryczne"_s);
        EXPECT_EQ(boxes[0].flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        EXPECT_EQ(AppForm->isVisible(), !c.closed);
        // Ending without the changes cancels the edit; staying keeps it pending with the typed
        // customer.
        EXPECT_EQ(labels().State(), c.closed ? TDataSetState::dsBrowse : TDataSetState::dsEdit);
        EXPECT_EQ(current("string4"), c.closed ? u"Szkoła Podstawowa nr 5"_s : u"Firma X"_s);
        // The trigger is dropped before reading, so the later quit and the next case can store
        // again.
        refuseChanges(false);
        EXPECT_EQ(stored()[2].at(u"string4"_s), c.customerStored);
        boxes.clear();
        if (c.closed)
            continue;
        // Once the database takes it again, quitting stores the label without a word.
        AppForm->close();
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(AppForm->isVisible());
        EXPECT_EQ(stored()[2].at(u"string4"_s), u"Firma X"_s);
        // Puts the original customer back, so the next case starts from the same label.
        labels().Edit();
        labels().FieldByName(u"string4"_s).SetAsString(u"Szkoła Podstawowa nr 5"_s);
        labels().Post();
    }
}

TEST_F(LabelEditing, RefreshWithARefusedTextReopensThePreviewQueryAndKeepsEverything)
{
    startWith(Labels);
    clickRow(1);
    bool printQueryOpen = false, controlsFollow = false, textKept = false;
    TDataSetState state = TDataSetState::dsBrowse;
    PreviewShown before, after;
    editWithEnter([&](TEditDetailsDlg &dlg) {
        before = preview();
        typeInto(dlg.String4Edit, u"Nowa firma"_s);
        // "jutro" is not a date text, so the refresh cannot post the label.
        typeInto(dlg.NextDateCalendar, u"jutro"_s);
        // The refresh comes from the header's menu: the date edit keeps the focus.
        dlg.PreviewManu->trigger();
        // The preview's print query is open again and neither query has its controls disabled, so
        // the editors keep following the record.
        printQueryOpen = DataProt->ControlPrintQuery.Active();
        controlsFollow = !labels().ControlsDisabled() && !DataProt->ControlPrintQuery.ControlsDisabled();
        state = labels().State();
        textKept = dlg.NextDateCalendar->text() == u"jutro"_s && dlg.String4Edit->text() == u"Nowa firma"_s;
        after = preview();
        // An empty date makes the label storable again, so Close stores it together with the new
        // customer.
        typeInto(dlg.NextDateCalendar, QString());
        dlg.btnClose->click();
    });
    // Only the first box is checked: the report about the date text.
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"„jutro” nie jest poprawną datą."_s);
    EXPECT_TRUE(printQueryOpen);
    EXPECT_TRUE(controlsFollow);
    EXPECT_EQ(state, TDataSetState::dsEdit);
    EXPECT_TRUE(textKept);
    EXPECT_EQ(after.texts, before.texts) << "the preview is not rebuilt";
    // Emptied, the date is stored empty together with the rest.
    EXPECT_EQ(labels().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(stored()[1].at(u"string4"_s), u"Nowa firma"_s);
    EXPECT_EQ(stored()[1].at(u"next_date"_s), QString());
}

TEST_F(LabelEditing, HelpOpensTopic1030FromF1AndTheButton)
{
    startWith(Labels);
    // Takes the help viewer's place in the temporary home; calls gives the command lines it was
    // started with.
    HelpViewerStandIn viewer(m_home.path());
    editWithEnter([&](TEditDetailsDlg &dlg) {
        QTest::keyClick(dlg.String1Edit, Qt::Key_F1);
        // A new request closes the viewer of the last: its stand-in notes the call first.
        (void)viewer.calls(1);
        QTest::mouseClick(dlg.btnHelp, Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::AltModifier);
    });
    EXPECT_FALSE(EditDetailsDlg->isVisible()) << "Alt+Z closes the editor";
    EXPECT_TRUE(boxes.empty());
    // F1 and the button each start the viewer with "-c 1030" (the editor's help context) followed
    // by the help file.
    const QString expected = u"-c 1030 "_s + viewer.helpFile;
    EXPECT_EQ(viewer.calls(2), (QStringList {expected, expected}));
}

} // namespace

// The preview opens at its top for every label, wherever the last one was scrolled to,
// and shows when it has the focus.
TEST_F(LabelEditing, ThePreviewOpensAtItsTopForEveryLabelAndShowsItsFocus)
{
    startWith(Labels);
    // Two labels in turn: the second opening must start at the top, although the first label's
    // preview was scrolled to the bottom.
    for (int row : {0, 1}) {
        clickRow(row);
        editWithEnter([&](TEditDetailsDlg &dlg) {
            QScrollBar *bar = dlg.frxPreview->verticalScrollBar();
            ASSERT_GT(bar->maximum(), 0) << "the label at 200 % is taller than the preview";
            EXPECT_EQ(bar->value(), 0) << "row " << row;
            EXPECT_EQ(dlg.frxPreview->horizontalScrollBar()->value(), 0) << "row " << row;
            // Scrolled to the bottom, so the next opening has to reset it.
            bar->setValue(bar->maximum());

            // Tab reaches the preview, whose frame then shows the highlight colour.
            const QColor highlight = dlg.palette().color(QPalette::Active, QPalette::Highlight);
            // The colour of the preview's left edge, 40 pixels down, read from a grab of the
            // widget.
            const auto edgeColour = [&] { return dlg.frxPreview->grab().toImage().pixelColor(0, 40); };
            EXPECT_NE(edgeColour(), highlight);
            dlg.btnClose->setFocus();
            // At most 20 Tabs, so a focus chain that never reaches the preview fails the test
            // instead of looping.
            for (int i = 0; i < 20 && QApplication::focusWidget() != dlg.frxPreview; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), dlg.frxPreview);
            EXPECT_EQ(edgeColour(), highlight);
            // Tabbing away again takes the highlight off with the focus.
            QTest::keyClick(dlg.frxPreview, Qt::Key_Tab);
            EXPECT_NE(edgeColour(), highlight);
            QTest::keyClick(&dlg, Qt::Key_Escape);
        });
    }
}
