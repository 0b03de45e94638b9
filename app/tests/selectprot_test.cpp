// The protocol picker: what a copy writes into the label, the new label it makes, its
// keys and buttons, and its failures.
#include "appfixture.h"
#include "dialogdriver.h"
#include "helpstandin.h"

#include "app/dialogs/selectprotdlg.h"
#include "app/forms.h"
#include "app/mainwindow.h"
#include "core/datetime.h"
#include "store/dataprot.h"
#include "store/labelcolumns.h"
#include "widgets/dbgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Labels are numbered n/2023; the labels the picker creates here continue as 3/2023, 4/2023 and
// on.
const std::vector<SampleLabel> Labels = {
    {u"1/2023"_s, u"Zakład Energetyczny Łódź"_s, u"Rozdzielnia główna"_s, u"2023-01-10"_s},
    {u"2/2023"_s, u"Piekarnia \"Pod Kłosem\""_s, u"Hala produkcyjna"_s, u"2023-02-11"_s},
};

using Row = std::map<QString, QString>;

// The helpers run SQL directly on the program's own connection and read protocols and labels back
// as maps from field name to text, so comparisons do not depend on column order.
class ProtocolPicker : public ReportingAppFixture
{
protected:
    // The sample protocols 1 to 3 with 0, 1 and 3 persons (the third's added in the
    // order 3, 1, 2).
    void startWith(const std::vector<SampleLabel> &labels)
    {
        makeDatabase(labels);
        start();
        ASSERT_TRUE(boxes.empty());
        // Clearing first leaves exactly the persons listed above, whatever the sample database
        // held.
        execute(u"DELETE FROM p_users"_s);
        execute(u"INSERT INTO p_users (p_id, user_id) VALUES (2, 2)"_s);
        for (int user : {3, 1, 2})
            execute(u"INSERT INTO p_users (p_id, user_id) VALUES (3, %1)"_s.arg(user));
    }

    // The statement runs on DataProt's connection, so open queries see the change only once they
    // are reopened.
    void execute(const QString &statement) { DataProt->ADOConnection.Execute(statement); }
    // ProtQuery keeps the rows it read when opened; closing and opening it again lists the
    // protocols as the direct SQL left them.
    void reopenProtocols()
    {
        DataProt->ProtQuery.Close();
        DataProt->ProtQuery.Open();
    }

    QString lastName(int user)
    {
        TADOQuery q(&DataProt->ADOConnection);
        q.SQL().Add(u"SELECT lastname FROM users WHERE id = %1"_s.arg(user));
        q.Open();
        return q.FieldByName(u"lastname"_s).AsString();
    }
    // Tests read the map with at(), which throws std::out_of_range for a field the row lacks.
    Row protocol(int id)
    {
        TADOQuery q(&DataProt->ADOConnection);
        q.SQL().Add(u"SELECT * FROM prot WHERE id = %1"_s.arg(id));
        q.Open();
        Row row;
        for (int i = 0; i < q.FieldCount(); ++i)
            row[q.Fields(i).FieldName()] = q.Fields(i).AsString();
        return row;
    }
    // Ordered by id, so index 0 is 1/2023 and index 1 is 2/2023 for the sample labels.
    std::vector<Row> stored()
    {
        TADOQuery q(&DataProt->ADOConnection);
        q.SQL().Add(u"SELECT * FROM plombinki ORDER BY id"_s);
        q.Open();
        std::vector<Row> rows;
        for (q.First(); !q.Eof(); q.Next()) {
            Row row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row[q.Fields(i).FieldName()] = q.Fields(i).AsString();
            rows.push_back(row);
        }
        return rows;
    }

    // The register's own query: its cursor is the label that a copy writes into.
    TADOQuery &labels() { return DataProt->ControlQuery; }
    QString current(QLatin1StringView column) { return labels().FieldByName(column).AsString(); }

    // Opens the picker from the main window as "Na podstawie protokołu" does.
    void pick(std::function<void(TSelectProt &)> act)
    {
        // The driver is built before the action is triggered, and act gets the picker itself
        // rather than the QDialog the driver passes.
        DialogDriver driver(SelectProt, [&](QDialog &) { act(*SelectProt); });
        AppForm->AddFromProtAction->trigger();
        // Events posted while the picker was open are handled before the test checks anything.
        QCoreApplication::processEvents();
        shows += driver.shows;
    }

    // With twice set, a double click follows the single click on the same point, after the single
    // click has made the row current.
    static void clickProtocol(TSelectProt &dlg, int row, bool twice = false)
    {
        TDBGrid *grid = dlg.ProtGrid;
        const QPoint at = grid->visualRect(grid->model()->index(row, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        if (twice)
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    int shows = 0;
};

TEST_F(ProtocolPicker, IsLaidOutAsTheUserExpects)
{
    startWith(Labels);
    TSelectProt &dlg = *SelectProt;
    EXPECT_EQ(dlg.windowTitle(), u"Skopiuj dane z protokołu"_s);
    // F1 and the help button both open this topic.
    EXPECT_EQ(dlg.HelpContext(), 1040);
    QStringList titles;
    QList<int> widths;
    for (const TGridColumn &c : dlg.ProtGrid->Columns()) {
        titles << c.FieldName + u'=' + c.DisplayTitle();
        widths << c.Width;
    }
    EXPECT_EQ(titles,
        (QStringList {u"number=Numer"_s, u"print_date=Data protokołu"_s, u"customer_firm=Zleceniodawca"_s,
            u"object_description=Obiekt"_s}));
    EXPECT_EQ(widths, (QList<int> {100, 112, 300, 300}));
    QStringList buttons;
    // The order is help, copy, create, close.
    for (QPushButton *b : {dlg.btnHelp, dlg.SelectProtBtn, dlg.CreateFromProtBtn, dlg.btnClose})
        buttons << b->text();
    EXPECT_EQ(
        buttons, (QStringList {u"Pomo&c"_s, u"Skopiuj dane"_s, u"Utwórz plombinkę i skopiuj dane"_s, u"Z&amknij"_s}));
    EXPECT_TRUE(dlg.CreateFromProtBtn->isDefault());
    EXPECT_TRUE(dlg.CreateFromProtBtn->font().bold());
    for (QPushButton *b : {dlg.btnHelp, dlg.SelectProtBtn, dlg.btnClose})
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();
    EXPECT_FALSE(dlg.TopPanel->isVisibleTo(&dlg)) << "the search panel stays hidden";

    bool listFocused = false;
    int rows = 0;
    pick([&](TSelectProt &d) {
        listFocused = QApplication::focusWidget() == d.ProtGrid;
        rows = d.ProtGrid->model()->rowCount();
        // F7 is pressed while the search panel is hidden, so the focus must stay on the list.
        QTest::keyClick(d.ProtGrid, Qt::Key_F7);
        EXPECT_EQ(QApplication::focusWidget(), d.ProtGrid) << "F7 cannot reach the hidden search";
        QTest::keyClick(d.ProtGrid, Qt::Key_Escape);
    });
    EXPECT_TRUE(listFocused);
    EXPECT_EQ(rows, 3);
    // Escape closes the picker with the cancel result.
    EXPECT_EQ(SelectProt->result(), TSelectProt::mrCancel);
}

TEST_F(ProtocolPicker, PersonsOfTheProtocolFillOnlyAsFarAsItHasThem)
{
    startWith(Labels);
    struct Case
    {
        int protocol;
        QString person1, person2;
    };
    // The database gives the third protocol's persons in the order of its rows.
    const Case cases[] = {
        {1, u"Stary 1"_s, u"Stary 2"_s},
        {2, lastName(2), u"Stary 2"_s},
        {3, lastName(3), lastName(1)},
    };
    for (const Case &c : cases) {
        // Each case first puts the old persons back into 2/2023 and stores them, so every case
        // starts from the same label.
        labels().Locate(labelcolumn::number, u"2/2023"_s, {});
        labels().Edit();
        labels().FieldByName(labelcolumn::person1).SetAsString(u"Stary 1"_s);
        labels().FieldByName(labelcolumn::person2).SetAsString(u"Stary 2"_s);
        labels().Post();
        pick([&](TSelectProt &dlg) {
            clickProtocol(dlg, c.protocol - 1);
            dlg.SelectProtBtn->click();
        });
        const Row source = protocol(c.protocol);
        // Still two labels: a copy writes into the current label and adds none.
        EXPECT_EQ(stored().size(), 2u) << "copied into the current label";
        EXPECT_EQ(current(labelcolumn::number), u"2/2023"_s);
        EXPECT_EQ(current(labelcolumn::person1), c.person1) << c.protocol;
        EXPECT_EQ(current(labelcolumn::person2), c.person2) << c.protocol;
        EXPECT_EQ(current(labelcolumn::customerName), source.at(u"customer_firm"_s));
        EXPECT_EQ(current(labelcolumn::customerAddress), source.at(u"customer_address"_s));
        EXPECT_EQ(current(labelcolumn::objectName), source.at(u"object_description"_s));
        EXPECT_EQ(current(labelcolumn::objectLocation), source.at(u"object_address"_s));
        EXPECT_EQ(current(labelcolumn::printDate), source.at(u"print_date"_s));
        EXPECT_EQ(current(labelcolumn::nextDate), source.at(u"next_date"_s));
        EXPECT_EQ(current(labelcolumn::title), u"PLOMBINKA Z POMIARÓW"_s) << "the title is not touched";
        EXPECT_EQ(labels().State(), TDataSetState::dsBrowse) << "stored and reloaded by the main window";
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ProtocolPicker, EmptyProtocolDatesEmptyTheLabels)
{
    startWith(Labels);
    // Both dates of protocol 1 become NULL, and the reopen makes the picker list them that way.
    execute(u"UPDATE prot SET print_date = NULL, next_date = NULL WHERE id = 1"_s);
    reopenProtocols();
    pick([&](TSelectProt &dlg) {
        clickProtocol(dlg, 0);
        dlg.SelectProtBtn->click();
    });
    EXPECT_TRUE(labels().FieldByName(labelcolumn::printDate).IsNull());
    EXPECT_TRUE(labels().FieldByName(labelcolumn::nextDate).IsNull());
    EXPECT_EQ(stored()[1].at(u"print_date"_s), QString());
    // Index 1 is 2/2023, the first row of the register and so the current label when the test
    // starts.
    EXPECT_EQ(stored()[1].at(u"control_no"_s), u"1899000002"_s) << "an empty date counts as 1899";
}

TEST_F(ProtocolPicker, CopyOnAnEmptyRegisterMakesANewLabel)
{
    startWith({});
    pick([&](TSelectProt &dlg) {
        // Row 2 is the third protocol; with no label to write into, the copy makes one numbered
        // plainly "1".
        clickProtocol(dlg, 2);
        dlg.SelectProtBtn->click();
    });
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(u"string1"_s), u"1"_s);
    EXPECT_EQ(rows[0].at(u"string2"_s), u"PLOMBINKA Z POMIARÓW"_s);
    EXPECT_EQ(rows[0].at(u"string3"_s), u"Badanie samoczynnego wyłączenia."_s);
    EXPECT_EQ(rows[0].at(u"string4"_s), protocol(3).at(u"customer_firm"_s));
}

TEST_F(ProtocolPicker, DoubleClicksCopyIntoOneLabelAndKeepThePickerOpen)
{
    startWith(Labels);
    labels().Locate(labelcolumn::number, u"1/2023"_s, {});
    bool openAfterFirst = false;
    pick([&](TSelectProt &dlg) {
        // The first double click copies protocol 3 into 1/2023 and leaves the picker open with the
        // label still being edited.
        clickProtocol(dlg, 2, true);
        openAfterFirst = dlg.isVisible();
        clickProtocol(dlg, 1, true);
        EXPECT_EQ(labels().State(), TDataSetState::dsEdit);
        QTest::keyClick(dlg.ProtGrid, Qt::Key_Escape);
    });
    EXPECT_TRUE(openAfterFirst);
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 2u) << "no second label";
    EXPECT_EQ(rows[0].at(u"string4"_s), protocol(2).at(u"customer_firm"_s)) << "the second over the first";
    EXPECT_EQ(rows[0].at(u"string8"_s), lastName(2));
    // string8 comes from protocol 2's one person, user 2; string9 keeps user 1 from protocol 3's
    // copy.
    EXPECT_EQ(rows[0].at(u"string9"_s), lastName(1)) << "the second protocol has one person only";
}

TEST_F(ProtocolPicker, EnterAndTheCreateButtonMakeANewLabelCtrlEnterClosesWithCancel)
{
    startWith(Labels);
    struct Case
    {
        std::function<void(TSelectProt &)> act;
        int result;
    };
    // Return and the create button close with OK, and Ctrl+Return closes with cancel, yet each of
    // the three adds a label, so the count goes up every time.
    const Case cases[] = {
        {[](TSelectProt &dlg) { QTest::keyClick(dlg.ProtGrid, Qt::Key_Return); }, TSelectProt::mrOk},
        {[](TSelectProt &dlg) { dlg.CreateFromProtBtn->click(); }, TSelectProt::mrOk},
        {[](TSelectProt &dlg) { QTest::keyClick(dlg.ProtGrid, Qt::Key_Return, Qt::ControlModifier); },
            TSelectProt::mrCancel},
    };
    std::size_t expected = 2;
    QStringList numbers;
    for (const Case &c : cases) {
        pick([&](TSelectProt &dlg) {
            clickProtocol(dlg, 2);
            c.act(dlg);
        });
        EXPECT_FALSE(SelectProt->isVisible());
        EXPECT_EQ(SelectProt->result(), c.result);
        ASSERT_EQ(stored().size(), ++expected);
        numbers << current(labelcolumn::number);
        EXPECT_EQ(current(labelcolumn::person1), lastName(3)) << "the register stands on the new label";
    }
    EXPECT_EQ(numbers, (QStringList {u"3/2023"_s, u"4/2023"_s, u"5/2023"_s}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ProtocolPicker, ALabelTheSearchDoesNotListIsShownAfterThePicker)
{
    startWith(Labels);
    // Calls the search edit's key handler directly with Return rather than sending a key event.
    const auto search = [](const QString &text) {
        AppForm->ControlSearchEdit->setText(text);
        int enter = Qt::Key_Return;
        AppForm->ControlSearchEditKeyDown(enter, Qt::NoModifier);
    };
    // Closed at once: the search stays.
    search(u"Piekarnia"_s);
    // Closing at once changes nothing, so the search stays and lists only 2/2023.
    pick([](TSelectProt &dlg) { dlg.btnClose->click(); });
    EXPECT_EQ(AppForm->ControlSearchEdit->text(), u"Piekarnia"_s);
    EXPECT_EQ(registerNumbers(), QStringList {u"2/2023"_s});

    // A new label of another customer, and the listed label given another customer:
    // either is the current row afterwards, the search gone, as "Usuń filtr" does.
    const std::function<void(TSelectProt &)> acts[] = {
        [](TSelectProt &dlg) { dlg.CreateFromProtBtn->click(); },
        [](TSelectProt &dlg) { dlg.SelectProtBtn->click(); },
    };
    const QString expected[] = {u"3/2023"_s, u"2/2023"_s};
    // Create adds 3/2023 and copy writes into the listed 2/2023; either way protocol 3's customer
    // is not Piekarnia, so the search is cleared and all three labels are listed.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        search(u"Piekarnia"_s);
        ASSERT_EQ(registerNumbers(), QStringList {u"2/2023"_s});
        pick([&](TSelectProt &dlg) {
            clickProtocol(dlg, 2);
            acts[i](dlg);
        });
        EXPECT_EQ(AppForm->ControlSearchEdit->text(), QString());
        EXPECT_EQ(registerNumbers().size(), 3);
        EXPECT_EQ(current(labelcolumn::number), expected[i]);
        EXPECT_EQ(current(labelcolumn::customerName), protocol(3).at(u"customer_firm"_s));
    }
    // Three labels, because only the create button added one.
    EXPECT_EQ(stored().size(), 3u);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ProtocolPicker, DatabaseWithoutPersonsTableReportsAndKeepsTheCopiedValues)
{
    startWith(Labels);
    // Without the persons table the copy reports an error naming p_users, yet the values it
    // already copied are still stored.
    execute(u"DROP TABLE p_users"_s);
    labels().Locate(labelcolumn::number, u"1/2023"_s, {});
    // Through a button: the picker closes, the main window stores what was copied.
    pick([&](TSelectProt &dlg) {
        clickProtocol(dlg, 1);
        dlg.SelectProtBtn->click();
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(u"p_users"_s)) << boxes[0].text;
    EXPECT_EQ(boxes[0].flags, 0x10u);
    EXPECT_EQ(stored()[0].at(u"string4"_s), protocol(2).at(u"customer_firm"_s));
    EXPECT_EQ(labels().State(), TDataSetState::dsBrowse);

    // Through a double click: the picker stays open with the label in editing.
    bool open = false;
    TDataSetState state = TDataSetState::dsBrowse;
    pick([&](TSelectProt &dlg) {
        // A double click leaves the picker open, and closing it afterwards stores protocol 3's
        // customer, with one more box.
        clickProtocol(dlg, 2, true);
        open = dlg.isVisible();
        state = labels().State();
        dlg.btnClose->click();
    });
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(open);
    EXPECT_EQ(state, TDataSetState::dsEdit);
    EXPECT_EQ(stored()[0].at(u"string4"_s), protocol(3).at(u"customer_firm"_s));
}

TEST_F(ProtocolPicker, EmptyProtocolListCopiesNothingAndSaysSo)
{
    startWith(Labels);
    // With no protocols, both buttons show the same box, copy nothing and leave the label in
    // browse state.
    execute(u"DELETE FROM prot"_s);
    reopenProtocols();
    const auto before = stored();
    for (int button = 0; button < 2; ++button) {
        pick([&](TSelectProt &dlg) { (button == 0 ? dlg.SelectProtBtn : dlg.CreateFromProtBtn)->click(); });
    }
    ASSERT_EQ(boxes.size(), 2u);
    for (const ShownBox &box : boxes) {
        EXPECT_EQ(box.text, u"Lista protokołów jest pusta: nie ma danych do skopiowania."_s);
        EXPECT_EQ(box.flags, 0x40u);
    }
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(labels().State(), TDataSetState::dsBrowse);
}

TEST_F(ProtocolPicker, HelpOpensTopic1040FromF1AndTheButton)
{
    startWith(Labels);
    HelpViewerStandIn viewer(m_home.path());
    pick([&](TSelectProt &dlg) {
        QTest::keyClick(dlg.ProtGrid, Qt::Key_F1);
        // A new request closes the viewer of the last: its stand-in notes the call first.
        (void)viewer.calls(1);
        dlg.btnHelp->click();
        EXPECT_TRUE(dlg.isVisible());
        // Alt+A is the mnemonic of the close button's "Z&amknij".
        QTest::keyClick(dlg.ProtGrid, Qt::Key_A, Qt::AltModifier);
    });
    EXPECT_FALSE(SelectProt->isVisible()) << "Alt+A closes the picker";
    EXPECT_TRUE(boxes.empty());
    // Both the F1 key and the button must call the viewer with the same topic and help file.
    const QString expected = u"-c 1040 "_s + viewer.helpFile;
    EXPECT_EQ(viewer.calls(2), (QStringList {expected, expected}));
}

} // namespace
