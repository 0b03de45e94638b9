// Printing from the register: the print list, the records given to the report, the
// template that serves and the preview settings.
#include "appfixture.h"
#include "helpstandin.h"

#include "app/dialogs/printcontrolsdlg.h"
#include "app/forms.h"
#include "app/mainwindow.h"
#include "app/printing/labelprint.h"
#include "app/templates/labeltemplates.h"
#include "core/codepage.h"
#include "platform/helpviewer.h"
#include "report/barcodelayout.h"
#include "report/barcodeobject.h"
#include "report/pdfexport.h"
#include "report/previewwindow.h"
#include "report/report.h"
#include "report/reportdataset.h"
#include "report/reportpage.h"
#include "report/textobject.h"
#include "store/dataprot.h"
#include "store/settings.h"
#include "testsupport/barcodescanner.h"
#include "widgets/dbgrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <map>

using namespace Qt::StringLiterals;

namespace {

const std::vector<SampleLabel> Labels = {
    {u"1/2023"_s, u"Zakład Energetyczny Łódź"_s, u"Rozdzielnia główna"_s, u"2023-01-10"_s},
    {u"2/2023"_s, u"Piekarnia \"Pod Kłosem\""_s, u"Hala produkcyjna"_s, u"2023-02-11"_s},
    {u"3/2023"_s, u"Szkoła Podstawowa nr 5"_s, u"Sala gimnastyczna"_s, u"2023-03-12"_s},
    {u"4/2023"_s, u"Urząd Gminy"_s, u"Kotłownia"_s, u"2023-04-13"_s},
};

// One record as the report read it (through the aliases the templates use).
struct PrintedRecord
{
    QString id;
    QString number;
    QString printDate;
    QString nextDate;
    QString title;
    QString customer;
    QString object;
};

// What the report held when printing showed it.
struct Shown
{
    std::vector<PrintedRecord> records;
    QString fileName;
    QString description;
    bool hasPage1 = false;
    bool backPictureVisible = true;
    bool backPicturePrintable = true;
    bool printButton = false;
    ReportZoomMode zoomMode = zmDefault;
    bool embeddedPreview = false;
    int pages = 0;
};

// One row of the print list as it shows.
struct ListRow
{
    QString number, date, customer, object, copies;
    friend bool operator==(const ListRow &, const ListRow &) = default;
};

std::ostream &operator<<(std::ostream &os, const ListRow &r)
{
    return os << r.number << " | " << r.date << " | " << r.customer << " | " << r.object << " | " << r.copies;
}

class Printing : public ReportingAppFixture
{
protected:
    void SetUp() override
    {
        ReportingAppFixture::SetUp();
        m_previousShow = SetReportShowHandler([this](Report &report) { capture(report); });
    }
    void TearDown() override
    {
        SetReportShowHandler(std::move(m_previousShow));
        ReportingAppFixture::TearDown();
    }

    void startWith(const std::vector<SampleLabel> &labels)
    {
        makeDatabase(labels);
        startPrinting();
    }
    void startWithDemoDatabase()
    {
        makeDemoDatabase();
        startPrinting();
    }
    void startPrinting()
    {
        start();
        ASSERT_TRUE(boxes.empty());
        ASSERT_NE(PrintControlsDlg, nullptr);
        PrintControlsDlg->installEventFilter(&m_watch);
        m_watch.onShow = [this] { QTimer::singleShot(0, PrintControlsDlg, [this] { driveDialog(); }); };
    }

    // Starts printing with Ctrl+P in the register, as the user does; `inDialog` then
    // works the print list while it is open.
    void print(std::function<void(TPrintControlsDlg &)> inDialog)
    {
        m_inDialog = std::move(inDialog);
        QApplication::setActiveWindow(AppForm);
        AppForm->ControlGrid->setFocus();
        QTest::keyClick(AppForm->ControlGrid, Qt::Key_P, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }

    // Presses Enter where the focus is: with the dialog just shown, on "&Drukuj".
    static void pressEnter(TPrintControlsDlg &dlg)
    {
        ASSERT_EQ(QApplication::focusWidget(), dlg.btnOK);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        TDBGrid *grid = AppForm->ControlGrid;
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    // The cell editor open in the print list (an editor closed before may wait for
    // its deletion).
    static QComboBox *openEditor(TPrintControlsDlg &dlg)
    {
        for (QComboBox *combo : dlg.ControlGrid->findChildren<QComboBox *>())
            if (combo->isVisible())
                return combo;
        return nullptr;
    }

    // Puts the print list's current cell on the copies of a row.
    static void clickCopies(TPrintControlsDlg &dlg, int row)
    {
        TDBGrid *grid = dlg.ControlGrid;
        const QRect cell = grid->visualRect(grid->model()->index(row, 4));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    // Picks the copies from the drop-down list: `steps` entries below the one shown.
    static void pickCopies(TPrintControlsDlg &dlg, int row, int steps)
    {
        clickCopies(dlg, row);
        QTest::keyClick(dlg.ControlGrid, Qt::Key_Return);
        QComboBox *combo = openEditor(dlg);
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), 10);
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Types the copies into the cell.
    static void typeCopies(TPrintControlsDlg &dlg, int row, const QString &text)
    {
        clickCopies(dlg, row);
        QTest::keyClicks(dlg.ControlGrid, text.left(1));
        QComboBox *combo = openEditor(dlg);
        ASSERT_NE(combo, nullptr);
        QTest::keyClicks(combo->lineEdit(), text.mid(1));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    QString currentNumber() const { return DataProt->ControlQuery.FieldByName(u"string1"_s).AsString(); }
    QString numbersOf(const std::vector<PrintedRecord> &records) const
    {
        QStringList list;
        for (const PrintedRecord &r : records)
            list << r.id + u':' + r.number;
        return list.join(u' ');
    }

    // Writes a template file: the built-in label template with its own description,
    // the preview's Print button off, zoom by factor and the background picture on.
    QString writeTemplate(const QString &name, const QString &description, const QString &pageName = u"Page1"_s)
    {
        Report report;
        report.SetTemplate(builtInLabelTemplate());
        report.Template().Settings.Description = description;
        report.PreviewOptions().set(pbPrint, false);
        report.PreviewOptions().ZoomMode = zmDefault;
        ReportPage &page = report.Template().Pages.at(0);
        page.Name = pageName;
        page.BackPictureVisible = true;
        page.BackPicturePrintable = true;
        const QString path = m_home.filePath(name);
        report.SaveToFile(path);
        return path;
    }
    void setTemplateDefault(const QString &path) { AppForm->ProgramSettings->TemplateDefault = toAnsi(path); }

    std::vector<Shown> shown;
    // Called with the report when it has been prepared for showing.
    std::function<void(Report &)> onPrepared;
    std::vector<std::vector<ListRow>> lists;
    std::vector<int> listResults;

private:
    struct ShowWatch : QObject
    {
        std::function<void()> onShow;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show && onShow)
                onShow();
            return false;
        }
    };

    void driveDialog()
    {
        TPrintControlsDlg &dlg = *PrintControlsDlg;
        // Keys go where the user's would: into the active dialog's focus.
        // The offscreen platform has no window manager to activate a new window.
        QApplication::setActiveWindow(&dlg);
        std::vector<ListRow> rows;
        QAbstractItemModel *model = dlg.ControlGrid->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            auto text = [&](int c) { return model->index(r, c).data().toString(); };
            rows.push_back({text(0), text(1), text(2), text(3), text(4)});
        }
        lists.push_back(rows);
        if (m_inDialog)
            m_inDialog(dlg);
        else
            ADD_FAILURE() << "the print list opened unexpectedly";
        if (dlg.isVisible()) {
            ADD_FAILURE() << "the print list stayed open";
            dlg.done(TPrintControlsDlg::mrCancel);
        }
        listResults.push_back(dlg.result());
    }

    void capture(Report &report)
    {
        Shown s;
        ReportDataSet *data = report.DataSet();
        if (data && data->DataSet) {
            for (data->First(); !data->Eof(); data->Next()) {
                auto v = [&](const char *alias) { return data->value(QLatin1String(alias)).toString(); };
                s.records.push_back(
                    {v("id"), v("Numer"), data->value(u"DataPomiarow"_s).toDate().toString(u"yyyy-MM-dd"_s),
                        data->value(u"DataNastepnychPomiarow"_s).toDate().toString(u"yyyy-MM-dd"_s),
                        v("TytulPlombinki"), v("ZleceniodawcaNazwa"), v("ObiektNazwa")});
            }
        }
        s.fileName = report.FileName();
        s.description = report.Template().Settings.Description;
        if (auto *page = report.FindComponentAs<ReportPage>(u"Page1"_s)) {
            s.hasPage1 = true;
            s.backPictureVisible = page->BackPictureVisible;
            s.backPicturePrintable = page->BackPicturePrintable;
        }
        s.printButton = report.PreviewOptions().has(pbPrint);
        s.zoomMode = report.PreviewOptions().ZoomMode;
        s.embeddedPreview = report.Preview() != nullptr;
        report.PrepareReport(true);
        s.pages = report.PreparedPageCount();
        if (onPrepared)
            onPrepared(report);
        shown.push_back(s);
    }

    ReportShowHandler m_previousShow;
    ShowWatch m_watch;
    std::function<void(TPrintControlsDlg &)> m_inDialog;
};

const unsigned ErrorBox = 0x10;

} // namespace

TEST_F(Printing, PrintListDialogIsLaidOutAsTheUserExpects)
{
    startWith(Labels);
    TPrintControlsDlg &dlg = *PrintControlsDlg;
    EXPECT_EQ(dlg.windowTitle(), u"Drukowanie"_s);
    EXPECT_EQ(dlg.HelpContext(), 1050);
    EXPECT_EQ(dlg.parentWidget(), AppForm);
    EXPECT_EQ(dlg.PrintHeaderCaption->text(), u"Lista plombinek do wydruku - określ liczbę kopii:"_s);
    EXPECT_TRUE(dlg.PrintHeaderPanel->isAncestorOf(dlg.ControlGrid));

    TDBGrid &grid = *dlg.ControlGrid;
    EXPECT_TRUE(grid.Options().testFlag(TGridOption::dgEditing));
    EXPECT_TRUE(grid.Options().testFlag(TGridOption::dgTitles));
    EXPECT_FALSE(grid.Options().testFlag(TGridOption::dgRecordMarker));
    EXPECT_FALSE(grid.Options().testFlag(TGridOption::dgMultiSelect));
    EXPECT_TRUE(grid.StretchColumns());
    struct Col
    {
        QString title, field;
        int width;
        bool fixed, readOnly, bold;
    };
    const Col expected[] = {
        {u"Numer plombinki"_s, u"string1"_s, 100, true, true, false},
        {u"Data badania"_s, u"print_date"_s, 150, false, true, false},
        {u"Zleceniodawca"_s, u"string4"_s, 150, false, true, false},
        {u"Obiekt"_s, u"string6"_s, 150, false, true, false},
        {u"Liczba kopii"_s, u"copy"_s, 100, true, false, true},
    };
    ASSERT_EQ(grid.ColumnCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TGridColumn &c = grid.Columns().at(i);
        EXPECT_EQ(c.Title, expected[i].title);
        EXPECT_EQ(c.FieldName, expected[i].field);
        EXPECT_EQ(c.Width, expected[i].width);
        EXPECT_EQ(c.MaxWidth == c.Width, expected[i].fixed);
        EXPECT_EQ(c.ReadOnly, expected[i].readOnly);
        EXPECT_EQ(c.TitleBold, expected[i].bold);
    }
    QStringList oneToTen;
    for (int n = 1; n <= 10; ++n)
        oneToTen << QString::number(n);
    EXPECT_EQ(grid.Columns().at(4).PickList, oneToTen);

    EXPECT_EQ(dlg.btnHelp->text(), u"Pomo&c"_s);
    EXPECT_EQ(dlg.btnOK->text(), u"&Drukuj"_s);
    EXPECT_EQ(dlg.btnEdit->text(), u"&Anuluj"_s);
    EXPECT_TRUE(dlg.btnOK->isDefault());
    EXPECT_TRUE(dlg.btnOK->font().bold());
    EXPECT_EQ(dlg.btnHelp->focusPolicy() & Qt::TabFocus, 0);
    EXPECT_EQ(dlg.btnEdit->focusPolicy() & Qt::TabFocus, 0);
    EXPECT_NE(dlg.btnOK->focusPolicy() & Qt::TabFocus, 0);

    // Shown centred over the main window (one that fits on the screen, which the
    // dialog is kept on), "&Drukuj" focused, the buttons at the bottom right.
    AppForm->setGeometry(QRect(QPoint(20, 30), QSize(760, 540)));
    QCoreApplication::processEvents();
    print([](TPrintControlsDlg &d) {
        EXPECT_LE((d.geometry().center() - AppForm->geometry().center()).manhattanLength(), 4)
            << d.geometry().center().x() << "," << d.geometry().center().y();
        EXPECT_LT(d.btnHelp->x(), d.btnOK->x());
        EXPECT_LT(d.btnOK->x(), d.btnEdit->x());
        EXPECT_GT(d.btnEdit->y(), d.ControlGrid->mapTo(&d, QPoint(0, d.ControlGrid->height())).y());
        EXPECT_GE(d.btnEdit->x() + d.btnEdit->width(), d.width() - 20);
        EXPECT_EQ(QApplication::focusWidget(), d.btnOK);
        // The first column's title whole within its 100 pixels.
        QHeaderView *header = d.ControlGrid->horizontalHeader();
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const QString title = header->model()->headerData(0, Qt::Horizontal).toString();
        EXPECT_EQ(title, u"Numer plombinki"_s);
        EXPECT_LE(header->fontMetrics().horizontalAdvance(title) + 2 * margin, header->sectionSize(0));
        QTest::mouseClick(d.btnEdit, Qt::LeftButton);
    });
    EXPECT_EQ(listResults, std::vector<int> {TPrintControlsDlg::mrCancel});
}

TEST_F(Printing, TwoLabelsWithThreeAndTwoCopiesGiveFiveRecordsFirstLabelFirst)
{
    startWith(Labels);
    const QStringList order = registerNumbers();
    clickRow(0);
    clickRow(1, Qt::ControlModifier);
    ASSERT_EQ(AppForm->ControlGrid->SelectedRows().Count(), 2);

    print([](TPrintControlsDlg &dlg) {
        pickCopies(dlg, 0, 2); // 1 -> 3 from the list
        typeCopies(dlg, 1, u"2"_s);
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    });
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(shown.size(), 1u);
    const Shown &s = shown[0];
    EXPECT_EQ(numbersOf(s.records),
        QStringList(
            {u"0:"_s + order[0], u"1:"_s + order[0], u"2:"_s + order[0], u"3:"_s + order[1], u"4:"_s + order[1]})
            .join(u' '));
    // Every field of the label reaches the report; the next date is the measurement
    // date five years on, as a new label gets it.
    const PrintedRecord &r = s.records.at(3);
    auto label = std::find_if(Labels.begin(), Labels.end(), [&](const SampleLabel &l) { return l.number == order[1]; });
    EXPECT_EQ(r.customer, label->customer);
    EXPECT_EQ(r.object, label->object);
    EXPECT_EQ(r.printDate, label->printDate);
    EXPECT_EQ(r.title, u"PLOMBINKA Z POMIARÓW"_s);
    EXPECT_FALSE(s.embeddedPreview);
    EXPECT_EQ(s.pages, 1); // eight labels a sheet

    // Afterwards: the register on the last label visited, the selection as it was,
    // the report's data set bound to nothing and the list unbound.
    EXPECT_EQ(currentNumber(), order[1]);
    EXPECT_EQ(AppForm->ControlGrid->currentIndex().row(), 1);
    EXPECT_EQ(AppForm->ControlGrid->SelectedRows().Count(), 2);
    EXPECT_EQ(AppForm->frxDBDataset->DataSet, nullptr);
    EXPECT_EQ(PrintControlsDlg->ControlGrid->DataSet(), nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Printing, SelectedRowsAreListedInRegisterOrderWhateverTheOrderOfSelecting)
{
    startWith(Labels);
    const QStringList order = registerNumbers();
    ASSERT_EQ(order.size(), 4);
    clickRow(3);
    clickRow(2, Qt::ControlModifier);
    clickRow(0, Qt::ControlModifier);
    ASSERT_EQ(AppForm->ControlGrid->SelectedRows().Count(), 3);
    ASSERT_EQ(currentNumber(), order[0]);

    print([](TPrintControlsDlg &dlg) { pressEnter(dlg); });
    ASSERT_EQ(lists.size(), 1u);
    auto rowOf = [&](const QString &number) {
        auto label
            = std::find_if(Labels.begin(), Labels.end(), [&](const SampleLabel &l) { return l.number == number; });
        const QDate date = QDate::fromString(label->printDate, u"yyyy-MM-dd"_s);
        return ListRow {number, date.toString(u"dd.MM.yyyy"_s), label->customer, label->object, u"1"_s};
    };
    EXPECT_EQ(lists[0], (std::vector<ListRow> {rowOf(order[0]), rowOf(order[2]), rowOf(order[3])}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(numbersOf(shown[0].records), u"0:"_s + order[0] + u" 1:"_s + order[2] + u" 2:"_s + order[3]);
    EXPECT_EQ(currentNumber(), order[3]);
    EXPECT_EQ(AppForm->ControlGrid->currentIndex().row(), 3);
    EXPECT_EQ(AppForm->ControlGrid->SelectedRows().Count(), 3);
}

TEST_F(Printing, WithoutSelectionTheCurrentLabelIsPrinted)
{
    startWith(Labels);
    const QStringList order = registerNumbers();
    AppForm->ControlGrid->setFocus();
    QTest::keyClick(AppForm->ControlGrid, Qt::Key_Down);
    QTest::keyClick(AppForm->ControlGrid, Qt::Key_Down);
    ASSERT_EQ(AppForm->ControlGrid->SelectedRows().Count(), 0);
    ASSERT_EQ(currentNumber(), order[2]);

    print([](TPrintControlsDlg &dlg) { pressEnter(dlg); });
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].size(), 1u);
    EXPECT_EQ(lists[0][0].number, order[2]);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(numbersOf(shown[0].records), u"0:"_s + order[2]);
    EXPECT_EQ(currentNumber(), order[2]);
}

TEST_F(Printing, EmptyRegisterOpensAnEmptyListAndAPreviewWithoutLabels)
{
    startWith({});
    print([](TPrintControlsDlg &dlg) { pressEnter(dlg); });
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_TRUE(lists[0].empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].records.empty());
    EXPECT_EQ(shown[0].pages, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Printing, CancelEscAndClosingPrintNothing)
{
    startWith(Labels);
    const QStringList order = registerNumbers();
    clickRow(1);
    clickRow(3, Qt::ControlModifier);
    const std::vector<std::function<void(TPrintControlsDlg &)>> ways = {
        [](TPrintControlsDlg &dlg) { QTest::mouseClick(dlg.btnEdit, Qt::LeftButton); },
        [](TPrintControlsDlg &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
        [](TPrintControlsDlg &dlg) { dlg.close(); },
        // With the focus in the list Enter edits the cell; Esc leaves the editor, the
        // next Esc the dialog.
        [](TPrintControlsDlg &dlg) {
            clickCopies(dlg, 0);
            QTest::keyClick(dlg.ControlGrid, Qt::Key_Return);
            EXPECT_TRUE(dlg.isVisible());
            QComboBox *combo = openEditor(dlg);
            ASSERT_NE(combo, nullptr);
            QTest::keyClick(combo->lineEdit(), Qt::Key_Escape);
            QCoreApplication::processEvents();
            EXPECT_TRUE(dlg.isVisible());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        },
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE(i);
        print(ways[i]);
        EXPECT_EQ(listResults.back(), TPrintControlsDlg::mrCancel);
    }
    EXPECT_EQ(lists.size(), ways.size());
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(boxes.empty());
    // Only the current row moved (to the last label listed).
    EXPECT_EQ(currentNumber(), order[3]);
    EXPECT_EQ(AppForm->ControlGrid->SelectedRows().Count(), 2);
    EXPECT_EQ(PrintControlsDlg->ControlGrid->DataSet(), nullptr);
}

TEST_F(Printing, WithoutConnectionOnlyTheMessageShows)
{
    start(); // no database file
    boxes.clear();
    AppForm->PrintPreviewActionExecute();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Brak połączenia z bazą danych."_s);
    EXPECT_EQ(boxes[0].caption, u"Plombinki Elektryczne"_s);
    EXPECT_EQ(boxes[0].flags, ErrorBox);
    EXPECT_FALSE(PrintControlsDlg->isVisible());
    EXPECT_TRUE(shown.empty());
}

TEST_F(Printing, CopiesPickedTypedZeroAndTooMany)
{
    startWith(Labels);
    const QStringList order = registerNumbers();
    clickRow(0);
    clickRow(1, Qt::ControlModifier);
    clickRow(2, Qt::ControlModifier);

    // A typed number outside the list is taken; 0 prints none of that label.
    print([](TPrintControlsDlg &dlg) {
        typeCopies(dlg, 0, u"0"_s);
        typeCopies(dlg, 1, u"12"_s);
        pickCopies(dlg, 2, 1);
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    });
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].records.size(), 14u);
    EXPECT_EQ(shown[0].records.front().number, order[1]);
    EXPECT_EQ(shown[0].records[11].number, order[1]);
    EXPECT_EQ(shown[0].records[11].id, u"11"_s);
    EXPECT_EQ(shown[0].records[12].number, order[2]);
    EXPECT_EQ(shown[0].records[13].id, u"13"_s);
    EXPECT_TRUE(boxes.empty());

    // Every label at 0: an empty preview. The picks of the last print are gone.
    print([](TPrintControlsDlg &dlg) {
        for (int row = 0; row < 3; ++row)
            typeCopies(dlg, row, u"0"_s);
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    });
    ASSERT_EQ(lists.size(), 2u);
    for (const ListRow &row : lists[1])
        EXPECT_EQ(row.copies, u"1"_s);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].records.empty());

    // A number past the limit is refused at once, and printing with it left in the
    // cell ends with the same message instead of building the records.
    print([this](TPrintControlsDlg &dlg) {
        typeCopies(dlg, 0, u"5000"_s);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, u"Liczba kopii nie może być większa niż 1000."_s);
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(shown.size(), 2u);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, u"Liczba kopii nie może być większa niż 1000."_s);
    EXPECT_EQ(boxes[1].flags, ErrorBox);
    EXPECT_EQ(AppForm->frxDBDataset->DataSet, nullptr);
}

TEST_F(Printing, DefaultTemplateIsReadWhenItIsAnotherFileOrChangedOnDisk)
{
    startWith(Labels);
    const QString builtIn = AppForm->frxReport->Template().Settings.Description;
    const QString a = writeTemplate(u"szablon-a.tpl"_s, u"A"_s);
    const QString upperA = writeTemplate(u"SZABLON-A.tpl"_s, u"A wielkimi literami"_s);
    const QString noPage1 = writeTemplate(u"bez-strony.tpl"_s, u"bez Page1"_s, u"Strona"_s);
    QDir(m_home.path()).mkdir(u"folder.tpl"_s);

    struct Step
    {
        const char *what;
        std::function<QString()> templateDefault; // may change files first
        QString description; // of the template that served
        QString fileName;
        bool page1 = true;
    };
    const std::vector<Step> steps = {
        {"no default template", [] { return QString(); }, builtIn, QString()},
        {"missing file", [&] { return m_home.filePath(u"brak.tpl"_s); }, builtIn, QString()},
        {"a folder", [&] { return m_home.filePath(u"folder.tpl"_s); }, builtIn, QString()},
        {"a file", [&] { return a; }, u"A"_s, a},
        // The same path, the file as it was loaded: not read again (what the report
        // holds in memory serves).
        {"the same path, file unchanged",
            [&] {
                AppForm->frxReport->Template().Settings.Description = u"A w pamięci"_s;
                return a;
            },
            u"A w pamięci"_s, a},
        // Changed since it was loaded (saved in the designer, say): read again, so
        // that the print is made from the file as it is on disk.
        {"the same path, file changed",
            [&] {
                writeTemplate(u"szablon-a.tpl"_s, u"A zmieniony"_s);
                return a;
            },
            u"A zmieniony"_s, a},
        // Compared byte for byte: another letter case is another template to load.
        {"the path in upper case", [&] { return upperA; }, u"A wielkimi literami"_s, upperA},
        {"back to the first path", [&] { return a; }, u"A zmieniony"_s, a},
        {"a template without Page1", [&] { return noPage1; }, u"bez Page1"_s, noPage1, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        setTemplateDefault(step.templateDefault());
        shown.clear();
        print([](TPrintControlsDlg &dlg) { pressEnter(dlg); });
        ASSERT_EQ(shown.size(), 1u);
        const Shown &s = shown[0];
        EXPECT_EQ(s.description, step.description);
        EXPECT_EQ(s.fileName, step.fileName);
        EXPECT_EQ(s.hasPage1, step.page1);
        if (step.page1) {
            // Whatever the template stored: no background picture, Print button,
            // whole page.
            EXPECT_FALSE(s.backPictureVisible);
            EXPECT_FALSE(s.backPicturePrintable);
        }
        EXPECT_TRUE(s.printButton);
        EXPECT_EQ(s.zoomMode, zmWholePage);
        EXPECT_EQ(s.records.size(), 1u);
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(Printing, UnreadableDefaultTemplateShowsTheErrorAndNoPreview)
{
    startWith(Labels);
    const QString good = writeTemplate(u"dobry.tpl"_s, u"dobry"_s);
    setTemplateDefault(good);
    print([](TPrintControlsDlg &dlg) { pressEnter(dlg); });
    ASSERT_EQ(shown.size(), 1u);

    const QString broken = m_home.filePath(u"zepsuty.tpl"_s);
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?><PlombinkiTemplate version=\"1\"><Page");
    file.close();
    setTemplateDefault(broken);
    print([](TPrintControlsDlg &dlg) { pressEnter(dlg); });
    EXPECT_EQ(lists.size(), 2u);
    EXPECT_EQ(shown.size(), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(u"zepsuty.tpl"_s)) << boxes[0].text;
    EXPECT_TRUE(boxes[0].text.contains(u"niepoprawny"_s)) << boxes[0].text;
    EXPECT_EQ(boxes[0].caption, u"Plombinki Elektryczne"_s);
    EXPECT_EQ(boxes[0].flags, ErrorBox);
    // The report keeps the template that served before; nothing stays bound.
    EXPECT_EQ(AppForm->frxReport->FileName(), good);
    EXPECT_EQ(AppForm->frxReport->Template().Settings.Description, u"dobry"_s);
    EXPECT_EQ(AppForm->frxDBDataset->DataSet, nullptr);
    EXPECT_EQ(PrintControlsDlg->ControlGrid->DataSet(), nullptr);

    // The program goes on: with the default template mended, printing works again.
    setTemplateDefault(QString());
    print([](TPrintControlsDlg &dlg) { pressEnter(dlg); });
    EXPECT_EQ(shown.size(), 2u);
}

// A template that reads well but asks for a print too large to prepare: the kit's
// error names the file, no preview opens, and the program goes on.
TEST_F(Printing, TemplateTooLargeToPrepareShowsTheErrorAndNoPreview)
{
    startWith(Labels);
    SetReportShowHandler({});
    Report writer;
    writer.SetTemplate(builtInLabelTemplate());
    MasterDataBand &rows = writer.Template().Pages.at(0).addBand(u"Wiersze"_s);
    rows.Height = 1;
    rows.RowCount = 1000000;
    rows.add<TextObject>(u"Wiersz"_s).Text = u"wiersz"_s;
    const QString huge = m_home.filePath(u"ogromny.tpl"_s);
    writer.SaveToFile(huge);
    setTemplateDefault(huge);

    int previews = 0;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *window = qobject_cast<PreviewWindow *>(QApplication::activeModalWidget())) {
            ++previews;
            window->close();
        }
    });
    closer.start();
    print([](TPrintControlsDlg &dlg) { pressEnter(dlg); });
    EXPECT_EQ(previews, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
        u"Nie można przygotować wydruku z szablonu „"_s + huge + u"”: wydruk miałby więcej niż 100000 obiektów."_s);
    EXPECT_EQ(boxes[0].flags, ErrorBox);
    EXPECT_EQ(AppForm->frxReport->FileName(), huge);
    EXPECT_NE(AppForm->frxReport->FindComponent(u"Wiersze"_s), nullptr);
    EXPECT_EQ(AppForm->frxDBDataset->DataSet, nullptr);

    // With a sound template again, printing works.
    setTemplateDefault(writeTemplate(u"dobry.tpl"_s, u"dobry"_s));
    print([](TPrintControlsDlg &dlg) { pressEnter(dlg); });
    closer.stop();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(Printing, HelpOpensTopic1050FromF1AndTheButton)
{
    startWith(Labels);
    HelpViewerStandIn viewer(m_home.path());

    print([&](TPrintControlsDlg &dlg) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        // A new request closes the viewer of the last: its stand-in notes the call first.
        (void)viewer.calls(1);
        QTest::mouseClick(dlg.btnHelp, Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), dlg.btnOK);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_TRUE(boxes.empty());
    const QString expected = u"-c 1050 "_s + viewer.helpFile;
    EXPECT_EQ(viewer.calls(2), (QStringList {expected, expected}));
    EXPECT_TRUE(shown.empty());
}

TEST_F(Printing, ReportComponentsAndTheKitsOwnPreviewWindow)
{
    startWith(Labels);
    // At start: the built-in template, its data set bound to the editor's label query.
    Report &report = *AppForm->frxReport;
    EXPECT_TRUE(report.FileName().isEmpty());
    EXPECT_EQ(report.DataSet(), AppForm->frxDBDataset.get());
    EXPECT_EQ(AppForm->frxDBDataset->UserName, u"plombinki"_s);
    EXPECT_EQ(AppForm->frxDBDataset->DataSet, &DataProt->ControlPrintQuery);
    auto *page = report.FindComponentAs<ReportPage>(u"Page1"_s);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Columns(), 4);

    // Without the test's handler the report shows in the kit's modal preview window,
    // with its Print button, at whole-page zoom.
    SetReportShowHandler({});
    int previews = 0;
    bool printButton = false;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *window = qobject_cast<PreviewWindow *>(QApplication::activeModalWidget())) {
            ++previews;
            printButton = window->printAction() && window->printAction()->isVisible();
            window->close();
        }
    });
    closer.start();
    print([](TPrintControlsDlg &dlg) { pressEnter(dlg); });
    closer.stop();
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(printButton);
    EXPECT_EQ(report.PreviewOptions().ZoomMode, zmWholePage);
    EXPECT_EQ(report.PreparedPageCount(), 1);
    EXPECT_EQ(AppForm->frxDBDataset->DataSet, nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Printing, EveryLabelOfTheDemoDatabaseScansToTheTextUnderItsBars)
{
    const QString missing = scanner::missingTools();
    ASSERT_TRUE(missing.isEmpty()) << "missing: " << missing.toStdString() << " (scripts/install-deps)";
    startWithDemoDatabase();
    // All labels chosen: the first, then to the last with Shift.
    clickRow(0);
    QTest::keyClick(AppForm->ControlGrid, Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    const int count = AppForm->ControlGrid->SelectedRows().Count();
    ASSERT_EQ(count, 25);

    // The print as the preview shows it, to PDF, which a printer renders.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"plombinki.pdf"_s);
    struct Code
    {
        int page;
        QRectF rect;
        QString text, caption;
    };
    std::vector<Code> codes;
    onPrepared = [&](Report &report) {
        exportToPdf(report, pdf);
        for (int p = 0; p < report.PreparedPageCount(); ++p)
            for (const PreparedObject &o : report.PreparedPageAt(p).objects)
                if (const auto *bar = std::get_if<PreparedBarCode>(&o))
                    codes.push_back({p + 1, bar->rect, bar->text, bar->caption});
    };
    print([](TPrintControlsDlg &dlg) { pressEnter(dlg); });
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(codes.size(), std::size_t(count));

    for (const Code &code : codes) {
        SCOPED_TRACE(code.text.toStdString());
        ASSERT_FALSE(code.text.isEmpty());
        EXPECT_EQ(code.caption, code.text); // the whole text under the bars
        // At 300 dpi, the office and label printers' resolution, every one of them.
        EXPECT_EQ(scanner::readCode39(pdf, code.page, 300, code.rect), QStringList {code.text});
        EXPECT_EQ(scanner::readCode39(pdf, code.page, 600, code.rect), QStringList {code.text});
    }
}

// A bar code no scanner could read prints a mark; the print list says beforehand on
// how many of the chosen labels, with the template the print will use (here the
// default template, whose code carries the object's name, loaded only after the
// list), and says nothing when every code reads.
TEST_F(Printing, PrintListSaysHowManyOfTheChosenLabelsPrintAMarkInPlaceOfTheirBarCode)
{
    const QString tooLong = QString(90, u'X');
    startWith({{u"1/2024"_s, u"Urząd Gminy"_s, tooLong, u"2024-01-10"_s},
        {u"2/2024"_s, u"Urząd Gminy"_s, u"Kotłownia"_s, u"2024-01-11"_s},
        {u"3/2024"_s, u"Urząd Gminy"_s, u"Hala "_s + tooLong, u"2024-01-12"_s}});
    Report objectCode;
    objectCode.SetTemplate(builtInLabelTemplate());
    objectCode.FindComponentAs<BarCodeObject>(u"BarCode1"_s)->Expression = u"<plombinki.\"ObiektNazwa\">"_s;
    const QString objectTemplate = m_home.filePath(u"kod-obiektu.tpl"_s);
    objectCode.SaveToFile(objectTemplate);

    struct Note
    {
        bool shown = false;
        QString text;
    };
    std::vector<Note> notes;
    const auto readNote = [&notes](TPrintControlsDlg &dlg) {
        notes.push_back({!dlg.BarCodeMarksNote->isHidden(), dlg.BarCodeMarksNote->text()});
    };
    int marks = 0;
    onPrepared = [&marks](Report &report) {
        report.ForEachPreparedPage(0, report.PreparedPageCount() - 1, [&marks](int, const PreparedPage &page) {
            for (const PreparedObject &o : page.objects)
                if (const auto *bar = std::get_if<PreparedBarCode>(&o); bar && barcodelayout::showsMark(*bar))
                    ++marks;
        });
    };
    const auto chooseAll = [this] {
        clickRow(0);
        QTest::keyClick(AppForm->ControlGrid, Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    };

    // The built-in template: its code carries the location, which these labels leave
    // empty: no code, no mark.
    chooseAll();
    print([&](TPrintControlsDlg &dlg) {
        readNote(dlg);
        pressEnter(dlg);
    });
    EXPECT_EQ(marks, 0);

    setTemplateDefault(objectTemplate);
    chooseAll();
    print([&](TPrintControlsDlg &dlg) {
        readNote(dlg);
        dlg.btnEdit->click();
    });
    EXPECT_NE(AppForm->frxReport->FileName(), objectTemplate); // counted before it was loaded
    print([&](TPrintControlsDlg &dlg) {
        readNote(dlg);
        pressEnter(dlg);
    });
    EXPECT_EQ(marks, 2);
    clickRow(1);
    print([&](TPrintControlsDlg &dlg) {
        readNote(dlg);
        dlg.btnEdit->click();
    });
    clickRow(0);
    print([&](TPrintControlsDlg &dlg) {
        readNote(dlg);
        dlg.btnEdit->click();
    });

    const QString two = u"Kod kreskowy nie zmieści się czytelnie na 2 z 3 wybranych plombinek: w jego miejscu "
                        u"wydruk pokaże znak „Kod kreskowy nie mieści się”."_s;
    const QString one = u"Kod kreskowy plombinki nie zmieści się czytelnie: w jego miejscu wydruk pokaże znak "
                        u"„Kod kreskowy nie mieści się”."_s;
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_FALSE(notes[0].shown);
    EXPECT_TRUE(notes[1].shown);
    EXPECT_EQ(notes[1].text, two);
    EXPECT_TRUE(notes[2].shown);
    EXPECT_EQ(notes[2].text, two);
    EXPECT_FALSE(notes[3].shown);
    EXPECT_TRUE(notes[4].shown);
    EXPECT_EQ(notes[4].text, one);
}
