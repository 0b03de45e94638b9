/*
 * Tests the program's options dialog end to end, together with its template list, designer hook,
 * template exchange and about box, through a fixture that starts the whole program under a scratch
 * home folder. A test calls startWith to build a three-label database and store the templates
 * folder and default template, then calls runOptions. runOptions queues a callback on the event
 * loop, so the callback runs once the modal dialog is up, and afterwards closes the dialog with OK
 * or Cancel. FileChoices replaces the open-file dialog with canned answers for as long as it
 * lives, and the fixture's boxes and answers record and answer message boxes. Assertions then read
 * the stored settings, the connection state and the main window.
 */
#include "appfixture.h"
#include "dialogdriver.h"
#include "helpstandin.h"

#include "app/dialogs/aboutdialog.h"
#include "app/dialogs/editdetailsdlg.h"
#include "app/dialogs/optionsdlg.h"
#include "app/dialogs/printcontrolsdlg.h"
#include "app/forms.h"
#include "app/mainwindow.h"
#include "app/printing/labelprint.h"
#include "app/templates/labeltemplates.h"
#include "core/codepage.h"
#include "db/connection.h"
#include "platform/ftpclient.h"
#include "platform/helpviewer.h"
#include "report/designer/designcanvas.h"
#include "report/designer/designdocument.h"
#include "report/designer/designerwindow.h"
#include "report/report.h"
#include "report/reportdesigner.h"
#include "report/templatefile.h"
#include "report/textobject.h"
#include "store/dataprot.h"
#include "store/settings.h"
#include "widgets/fileedits.h"
#include "widgets/shelllist.h"

#include "platform/tests/net/ftptestserver.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Saves a Report set to scratchReportTemplate() as a loadable template file. SetUp fills the
// folders with these files so that the list, the designer and the loading of the default template
// have real files to read.
void writeTemplate(const QString &file)
{
    Report report;
    report.SetTemplate(scratchReportTemplate());
    report.SaveToFile(file);
}

// Writes raw bytes, for files that must fail to parse as a template or a database. In a void
// helper, a failing ASSERT_TRUE returns only from this helper and the calling test keeps running,
// so the caller's later checks are what fail.
void writeBytes(const QString &file, const QByteArray &content)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The options dialog's open-file dialogs answered by the test: each call notes its
// title, folder and filter and returns the next queued file.
struct FileChoices
{
    // One recorded request: the title, the starting folder and the filter that the edit passed to
    // the dialog, compared by tests against the texts each edit should use.
    struct Call
    {
        QString title, dir, filter;
    };
    std::vector<Call> calls;
    // Queued replies, consumed from the front. Once the queue is empty, each further call returns
    // an empty QString, so a test that clicks more buttons than it queued answers for gets nothing
    // back.
    std::deque<QString> answers;
    // The hook in force before this object was made. The destructor puts it back, so later tests
    // do not run against this object's lambda.
    TFileOpenEdit::OpenFileDialog previous;

    FileChoices()
    {
        // The installed lambda captures this, so the object must outlive every click on a file
        // edit's button. Tests therefore keep it as a local that spans the runOptions call.
        previous = TFileOpenEdit::SetOpenFileDialog(
            [this](QWidget *, const QString &title, const QString &dir, const QString &filter) {
                calls.push_back({title, dir, filter});
                if (answers.empty())
                    return QString();
                QString answer = answers.front();
                answers.pop_front();
                return answer;
            });
    }
    ~FileChoices() { TFileOpenEdit::SetOpenFileDialog(std::move(previous)); }
};

// Before each test, the fixture makes two folders under the home: templates, holding a.tpl, b.tpl,
// c.tpl and a non-template notatka.txt, and other, holding inny.tpl alone. Tests compare the list
// against these counts of three and one.
class Options : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        QDir home(m_home.path());
        templates = home.filePath(u"szablony"_s);
        other = home.filePath(u"inne"_s);
        // mkpath also creates missing parent folders and succeeds if the folder already exists.
        home.mkpath(templates);
        home.mkpath(other);
        for (const QString &name : {u"a.tpl"_s, u"b.tpl"_s, u"c.tpl"_s})
            writeTemplate(QDir(templates).filePath(name));
        // A .txt file among the templates checks that the list filters by extension: waitForList
        // expects three entries here, not four.
        writeBytes(QDir(templates).filePath(u"notatka.txt"_s), "nie szablon");
        writeTemplate(QDir(other).filePath(u"inny.tpl"_s));
    }

    // Starts the program with a database of three labels and the stored settings.
    void startWith(const QString &templatesDir, const QString &templateDefault = {})
    {
        // Three records, so registerNumbers() and the reconnection checks have a known count of 3
        // to compare against.
        makeDatabase({{u"1"_s, u"K1"_s, u"O1"_s}, {u"2"_s, u"K2"_s, u"O2"_s}, {u"3"_s, u"K3"_s, u"O3"_s}});
        // The settings are stored before start(), so the program reads them as it does at an
        // ordinary start-up.
        storeSetting(u"TemplatesDir"_s, templatesDir);
        storeSetting(u"TemplateDefault"_s, templateDefault);
        start();
        // Drops the messages raised during start-up, so each test sees only the boxes that its own
        // steps cause.
        boxes.clear();
        ASSERT_TRUE(DataProt->ADOConnection.Connected());
    }

    // Absolute path of a file in the templates folder. Tests use it for expected list entries and
    // settings values.
    QString tpl(const QString &name) const { return QDir(templates).filePath(name); }

    // Runs the options command; `drive` runs once the dialog is up, then the dialog
    // ends with OK or Cancel. Errors of the command reach the test.
    void runOptions(const std::function<void(TOptionsDlg &)> &drive, bool ok)
    {
        // Set inside the queued callback. If the settings command returns without the dialog's
        // event loop ever running the callback, driven stays false and the expectation below
        // fails.
        bool driven = false;
        // singleShot with a delay of 0 queues the callback, and SettingsActionExecute then blocks
        // in the modal dialog, whose event loop runs it. Because OptionsDlg is the context object,
        // the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, OptionsDlg, [&] {
            driven = true;
            // Key clicks go to the active window and its focus widget, so the dialog is made
            // active before the drive sends any keys.
            QApplication::setActiveWindow(OptionsDlg);
            drive(*OptionsDlg);
            // A drive that already closed the dialog, for example with Enter or Escape, is not
            // closed a second time, because a click on a hidden button would do nothing.
            if (OptionsDlg->isVisible())
                QTest::mouseClick(ok ? OptionsDlg->btnOK : OptionsDlg->btnCancel, Qt::LeftButton);
        });
        // Returns only after the modal dialog has closed and the command has applied or dropped
        // the changes. Exceptions thrown by that work propagate to the caller, and one test
        // catches them there.
        AppForm->SettingsActionExecute();
        EXPECT_TRUE(driven);
    }

    // Waits until the list shows that many files of the folder in the folder edit.
    static bool waitForList(TOptionsDlg &dlg, int files)
    {
        // Polls for up to ten seconds, because the file system model fills the list in the
        // background. A count alone could match a list that still shows an earlier folder with the
        // same number of files, so the folder of every path must also equal the folder in the
        // edit. For example, after switching to other, a count of 1 is met only once inny.tpl
        // under other is listed.
        return QTest::qWaitFor(
            [&] {
                const QStringList paths = dlg.LMDShellList->Paths();
                return paths.size() == files && std::all_of(paths.begin(), paths.end(), [&](const QString &path) {
                    return QFileInfo(path).absolutePath()
                        == QFileInfo(dlg.TemplateBrowseEdit->Path()).absoluteFilePath();
                });
            },
            10000);
    }

    static QPoint itemCentre(TOptionsDlg &dlg, const QString &path)
    {
        // doItemsLayout forces a layout pass, so visualRect is not empty for items added since the
        // last paint. The returned centre is in viewport coordinates, which is what mouse clicks
        // sent to viewport() expect.
        dlg.LMDShellList->doItemsLayout();
        return dlg.LMDShellList->visualRect(dlg.LMDShellList->IndexOf(path)).center();
    }

    // Counts the reopenings of the label register: a reconnection reopens it.
    int registerOpenings = 0;
    void countRegisterOpenings()
    {
        // Wraps any BeforeOpen handler already set instead of replacing it, so the program's own
        // work on opening still runs. Each opening of ControlQuery adds one, and tests read 0 as
        // no reconnection and at least 1 as a reconnection.
        auto previous = DataProt->ControlQuery.BeforeOpen;
        DataProt->ControlQuery.BeforeOpen = [this, previous](TDataSet &set) {
            ++registerOpenings;
            if (previous)
                previous(set);
        };
    }

    TSettings &settings() { return *AppForm->ProgramSettings; }

    // Opens the template in the designer from the templates page, moves the label's
    // number one step to the right, saves and closes the designer; notes the
    // designer's caption and whether its menus were hidden.
    struct DesignerSeen
    {
        // menusHidden starts true and is ANDed over every menu bar action, so it stays true only
        // when each action is hidden. A designer that never showed up also leaves it true, with
        // caption left empty.
        QString caption;
        bool menusHidden = true;
    };
    DesignerSeen moveNumberInDesigner(TOptionsDlg &d, const QString &file)
    {
        DesignerSeen seen;
        d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
        // A path can only be selected after the list holds the three templates. On failure the
        // empty result is returned instead of clicking Edit with nothing selected.
        if (!waitForList(d, 3)) {
            ADD_FAILURE() << "the list did not fill";
            return seen;
        }
        d.LMDShellList->SelectPath(file);
        // The callback is queued before the click because btnEdit's handler runs the designer
        // modally and does not return until the designer closes. The callback therefore runs
        // inside that modal loop.
        QTimer::singleShot(0, [&] {
            // activeModalWidget is a DesignerWindow only if the click opened one. Otherwise the
            // callback does nothing and seen keeps its defaults.
            auto *designer = qobject_cast<DesignerWindow *>(QApplication::activeModalWidget());
            if (!designer)
                return;
            QApplication::setActiveWindow(designer);
            seen.caption = designer->windowTitle();
            for (QAction *item : designer->menuBar()->actions())
                seen.menusHidden = seen.menusHidden && !item->isVisible();
            // Selects the object named plombinkiNumer, moves it one step right with the arrow key
            // and saves it with Ctrl+S before closing, so closing raises no question about unsaved
            // changes. Callers check that Left rose by exactly 1.
            designer->document().setSelection({u"plombinkiNumer"_s});
            QTest::keyClick(designer->canvas(), Qt::Key_Right);
            QTest::keyClick(designer->canvas(), Qt::Key_S, Qt::ControlModifier);
            designer->close();
        });
        QTest::mouseClick(d.btnEdit, Qt::LeftButton); // returns when the designer closes
        return seen;
    }

    // Absolute paths of the two folders made in SetUp. Tests compare them with the paths read from
    // the settings, the edits and the list.
    QString templates, other;
};

} // namespace

TEST_F(Options, DialogLaysOutThePagesAndStartsOnTheDatabasePage)
{
    startWith(templates);
    TOptionsDlg &dlg = *OptionsDlg;
    EXPECT_EQ(dlg.windowTitle(), u"Opcje programu"_s);
    // Topic 1060 is the same one that the help test expects F1 and the Help button to open.
    EXPECT_EQ(dlg.HelpContext(), 1060);
    ASSERT_EQ(dlg.PageControl->count(), 2);
    EXPECT_EQ(dlg.PageControl->tabText(0), u"Pliki oraz bazy danych"_s);
    EXPECT_EQ(dlg.PageControl->tabText(1), u"Szablony wydruku"_s);
    EXPECT_EQ(dlg.FilesGroupBox->title(), u"Położenie plików programu "_s);
    EXPECT_EQ(dlg.TemplatesGroupBox->title(), u"Folder szablonów wydruku"_s);
    EXPECT_EQ(dlg.DataFileEdit->toolTip(), u"Plik bazy danych w której znajdują się wszystkie dane"_s);
    EXPECT_EQ(dlg.TemplateFileOpenEdit->toolTip(), u"Domyślny szablon wydruku"_s);
    // Both file edits show their path read-only and in bold, so a path changes only through the
    // open-file dialog or through Set default.
    for (TFileOpenEdit *edit : {dlg.DataFileEdit, dlg.TemplateFileOpenEdit}) {
        EXPECT_TRUE(edit->Edit->isReadOnly());
        EXPECT_TRUE(edit->Edit->font().bold());
    }
    EXPECT_EQ(dlg.btnSetTemplate->text(), u"Ustaw szablon domyślny"_s);
    EXPECT_EQ(dlg.btnEdit->text(), u"Edytuj szablon"_s);
    EXPECT_EQ(dlg.btnHelp->text(), u"Pomo&c"_s);
    EXPECT_EQ(dlg.btnOK->text(), u"OK"_s);
    EXPECT_TRUE(dlg.btnOK->isDefault());
    EXPECT_EQ(dlg.btnCancel->text(), u"Anuluj"_s);

    runOptions(
        [&](TOptionsDlg &d) {
            EXPECT_EQ(d.PageControl->currentWidget(), d.DBaseTabSheet);
            EXPECT_FALSE(d.GetFromNetBtn->isVisible());
            EXPECT_FALSE(d.SendToNetBtn->isVisible());
            d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
            // Inside the drive lambda, ASSERT_TRUE returns only from the lambda. runOptions still
            // closes the dialog after it, so a failure does not leave the modal loop hanging.
            ASSERT_TRUE(waitForList(d, 3));
            // Paths longer than their edits: a file's from its end, where its name is,
            // the folder from its beginning.
            for (QLineEdit *edit : {d.DataFileEdit->Edit, d.TemplateFileOpenEdit->Edit})
                EXPECT_EQ(edit->cursorPosition(), edit->text().size()) << edit->text().toStdString();
            EXPECT_EQ(d.TemplateBrowseEdit->Edit->cursorPosition(), 0);
            // Only template files, in ascending order.
            EXPECT_EQ(d.LMDShellList->Paths(), (QStringList {tpl(u"a.tpl"_s), tpl(u"b.tpl"_s), tpl(u"c.tpl"_s)}));
            // With nothing selected in the list, both Set default and Edit start disabled.
            EXPECT_FALSE(d.btnSetTemplate->isEnabled());
            EXPECT_FALSE(d.btnEdit->isEnabled());
        },
        false);
    // Every opening starts on the database page again.
    runOptions([](TOptionsDlg &d) { EXPECT_EQ(d.PageControl->currentWidget(), d.DBaseTabSheet); }, false);
}

TEST_F(Options, OkWithoutChangeReloadsTheDefaultTemplateAndRefreshesTheConnectionState)
{
    startWith(templates, tpl(u"b.tpl"_s));
    countRegisterOpenings();
    // The main window's report, file name and database button are first set to other values, so
    // the checks after OK pass only if OK reloads the stored default template and rewrites the
    // button text.
    AppForm->frxReport->SetTemplate(builtInLabelTemplate());
    AppForm->frxReport->SetFileName(QString());
    AppForm->DataBaseNameBtn->setText(u"stale"_s);

    runOptions([](TOptionsDlg &) {}, true);

    // OK with an unchanged database path must not reopen the register, which a reconnection would
    // do.
    EXPECT_EQ(registerOpenings, 0) << "no reconnection";
    EXPECT_EQ(AppForm->frxReport->FileName(), tpl(u"b.tpl"_s));
    EXPECT_EQ(fromAnsi(settings().TemplatesDir), templates);
    EXPECT_EQ(AppForm->DataBaseNameBtn->text(), u"Baza danych: "_s + databaseFile());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Options, OkWithoutAConnectionShowsTheMissingConnectionAgain)
{
    storeSetting(u"TemplatesDir"_s, templates);
    // Without makeDatabase no database file exists, so start-up runs without a connection. OK must
    // then report the missing connection again, set the button's text and keep the add action
    // disabled.
    start(); // no database file
    boxes.clear();
    runOptions([](TOptionsDlg &) {}, true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Brak połączenia z bazą danych."_s);
    EXPECT_EQ(AppForm->DataBaseNameBtn->text(), u"Brak połączenia z bazą danych!"_s);
    EXPECT_FALSE(AppForm->AddEmptyAction->isEnabled());
}

TEST_F(Options, ADatabasePathDifferingOnlyInLetterCaseReconnects)
{
    startWith(templates);
    const QString stored = databaseFile();
    // Same folder, with a name that differs from the stored file only in letter case. On a
    // case-sensitive file system this is a different file holding the same data, so the comparison
    // that decides whether to reconnect must respect case, or the count stays at 0.
    const QString otherCase = QFileInfo(stored).path() + u"/Plombinki.mdb"_s;
    ASSERT_TRUE(QFile::copy(stored, otherCase));
    countRegisterOpenings();
    FileChoices choices;
    choices.answers.push_back(otherCase);

    runOptions([](TOptionsDlg &d) { QTest::mouseClick(d.DataFileEdit->Button, Qt::LeftButton); }, true);

    // The open-file dialog starts in the folder of the stored file, with the title and
    // filter of a database file.
    ASSERT_EQ(choices.calls.size(), 1u);
    EXPECT_EQ(choices.calls[0].title, u"Wybierz plik bazy danych..."_s);
    // The dialog starts in the stored file's folder, and the expected value includes a trailing
    // slash.
    EXPECT_EQ(choices.calls[0].dir, QFileInfo(stored).path() + u'/');
    EXPECT_EQ(choices.calls[0].filter, u"Pliki bazy danych TARVEX+ (*.mdb)"_s);
    EXPECT_EQ(fromAnsi(settings().DataFile), otherCase);
    EXPECT_GE(registerOpenings, 1) << "reconnected";
    EXPECT_TRUE(DataProt->ADOConnection.Connected());
    EXPECT_EQ(AppForm->DataBaseNameBtn->text(), u"Baza danych: "_s + otherCase);
}

// Files that are no label database of this program, each refused by the connection
// at another step: the file itself, its password, the tables it lacks.
struct UnusableDatabase
{
    // what names the case for SCOPED_TRACE, file is a name under the home, and make writes that
    // file.
    const char *what;
    const char *file;
    std::function<void(const QString &)> make;
};

// Three cases that the loops below iterate over in order. The second and third use CreateDatabase
// with different passwords, so only the third opens and then lacks the tables.
const UnusableDatabase UnusableDatabases[] = {
    {"not a database", "notatki.mdb",
        [](const QString &file) {
            writeBytes(file, QByteArray("to nie jest baza danych, tylko notatki\n").repeated(200));
        }},
    {"another password", "obca.mdb",
        [](const QString &file) { TADOConnection::CreateDatabase(file, u"inne-haslo"_s); }},
    {"no tables of the program", "pusta.mdb",
        [](const QString &file) { TADOConnection::CreateDatabase(file, TDataProt::DatabasePassword()); }},
};

TEST_F(Options, AFileThatIsNoLabelDatabaseIsRefusedAndTheEarlierFileIsConnectedAgain)
{
    startWith(templates);
    const QString before = databaseFile();
    // All cases share one running program, so each iteration must leave it connected to the
    // earlier file again and must reset TemplatesDir for the next case.
    for (const UnusableDatabase &c : UnusableDatabases) {
        SCOPED_TRACE(c.what);
        const QString chosen = m_home.filePath(QLatin1String(c.file));
        c.make(chosen);
        boxes.clear();
        FileChoices choices;
        choices.answers.push_back(chosen);
        runOptions(
            [&](TOptionsDlg &d) {
                QTest::mouseClick(d.DataFileEdit->Button, Qt::LeftButton);
                // Also changes the templates folder in the same OK, to show that the other choices
                // are stored even though the database is refused.
                d.TemplateBrowseEdit->SetPath(other);
            },
            true);

        EXPECT_EQ(fromAnsi(settings().DataFile), before) << "the settings return to the earlier file";
        EXPECT_TRUE(DataProt->ADOConnection.Connected());
        EXPECT_EQ(registerNumbers().size(), 3);
        EXPECT_EQ(AppForm->DataBaseNameBtn->text(), u"Baza danych: "_s + before);
        EXPECT_TRUE(AppForm->AddEmptyAction->isEnabled());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.startsWith(u"Nie można połączyć się z plikiem bazy danych „"_s + chosen + u"”"_s))
            << boxes[0].text;
        EXPECT_TRUE(boxes[0].text.endsWith(
            u"Program wrócił do poprzedniego pliku bazy danych „"_s + before + u"” i jest z nim znowu połączony."_s))
            << boxes[0].text;
        EXPECT_EQ(boxes[0].caption, u"Plombinki Elektryczne"_s);
        EXPECT_EQ(boxes[0].flags, 0x10u);
        // What else was chosen is stored all the same.
        EXPECT_EQ(fromAnsi(settings().TemplatesDir), other);
        // Puts the folder back directly in the settings, so that setting other in the next case is
        // again a change.
        settings().TemplatesDir = toAnsi(templates);
    }

    // The earlier file gone meanwhile: the settings still return to it, and the
    // message says that there is no connection with it either.
    DataProt->ADOConnection.SetConnected(false);
    // The connection was closed first, then the earlier file is removed, so the fallback to it
    // must fail as well. This yields two boxes: the refusal naming the earlier file, then the
    // notice of the missing connection.
    ASSERT_TRUE(QFile::remove(before));
    boxes.clear();
    FileChoices choices;
    // obca.mdb is the file made by the loop's second case, which still lies in the home.
    choices.answers.push_back(m_home.filePath(u"obca.mdb"_s));
    runOptions([&](TOptionsDlg &d) { QTest::mouseClick(d.DataFileEdit->Button, Qt::LeftButton); }, true);
    EXPECT_EQ(fromAnsi(settings().DataFile), before);
    EXPECT_FALSE(DataProt->ADOConnection.Connected());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].text.contains(
        u"Program wrócił do poprzedniego pliku bazy danych „"_s + before + u"”, ale z nim również nie ma połączenia"_s))
        << boxes[0].text;
    EXPECT_EQ(boxes[1].text, u"Brak połączenia z bazą danych."_s);
}

// A database file that cannot be opened does not lock the program out: start-up names
// the file and where another one is chosen, and the program runs without a
// connection until one is chosen in the options.
TEST_F(Options, AtStartAFileThatCannotBeOpenedIsNamedAndAnotherOneCanBeChosen)
{
    // One good database is made first. Each case then points DataFile at a broken file and starts
    // the program, which must come up visible, unconnected, and showing both messages.
    makeDatabase({{u"1"_s, u"K1"_s, u"O1"_s}});
    const QString good = databaseFile();
    for (const UnusableDatabase &c : UnusableDatabases) {
        SCOPED_TRACE(c.what);
        const QString broken = m_home.filePath(QLatin1String(c.file));
        // Removes any file of that name left by an earlier iteration before make writes it again.
        QFile::remove(broken);
        c.make(broken);
        storeSetting(u"DataFile"_s, broken);
        boxes.clear();
        start();

        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(boxes[0].text.startsWith(u"Nie można połączyć się z plikiem bazy danych „"_s + broken + u"”"_s))
            << boxes[0].text;
        EXPECT_TRUE(boxes[0].text.endsWith(u"Program działa bez połączenia z bazą danych. Inny plik bazy danych "
                                           u"można wybrać w oknie „Opcje programu” (menu „Pliki” albo przycisk "
                                           u"bazy danych na pasku stanu)."_s))
            << boxes[0].text;
        EXPECT_EQ(boxes[0].caption, u"Plombinki Elektryczne"_s);
        EXPECT_EQ(boxes[0].flags, 0x10u);
        EXPECT_EQ(boxes[1].text, u"Brak połączenia z bazą danych."_s);
        EXPECT_TRUE(AppForm->isVisible());
        EXPECT_FALSE(DataProt->ADOConnection.Connected());
        EXPECT_FALSE(DataProt->ControlQuery.Active());
        EXPECT_EQ(AppForm->DataBaseNameBtn->text(), u"Brak połączenia z bazą danych!"_s);
        EXPECT_EQ(fromAnsi(settings().DataFile), broken) << "kept until another file is chosen";

        // The database button opens the options, where another file is chosen.
        boxes.clear();
        FileChoices choices;
        choices.answers.push_back(good);
        // Queued so that it runs inside the options dialog that the database button's click opens.
        // The data file button takes good from choices, and OK then applies it.
        QTimer::singleShot(0, OptionsDlg, [] {
            QTest::mouseClick(OptionsDlg->DataFileEdit->Button, Qt::LeftButton);
            QTest::mouseClick(OptionsDlg->btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(AppForm->DataBaseNameBtn, Qt::LeftButton);
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(DataProt->ADOConnection.Connected());
        EXPECT_EQ(registerNumbers(), QStringList {u"1"_s});
        EXPECT_EQ(fromAnsi(settings().DataFile), good);
        // Stops the program, so the next iteration's start() is a fresh start-up with the next
        // broken file.
        stop();
    }
}

TEST_F(Options, CancelAfterEveryKindOfChangeStoresNothing)
{
    startWith(templates, tpl(u"a.tpl"_s));
    // A copy of the settings before any change, compared field by field after both cancellations.
    const TSettings before = settings();
    const QString otherDatabase = QFileInfo(databaseFile()).path() + u"/inna.mdb"_s;
    ASSERT_TRUE(QFile::copy(databaseFile(), otherDatabase));
    countRegisterOpenings();
    AppForm->frxReport->SetFileName(u"keep"_s);
    FileChoices choices;
    choices.answers.push_back(otherDatabase);
    // These two answers serve the first round only: the database file, then the template file. In
    // the second round the queue is empty, so both dialogs return empty strings.
    choices.answers.push_back(tpl(u"c.tpl"_s));

    // Cancel is tried once with the Cancel button and once with Escape. After Escape the dialog is
    // already hidden, so runOptions clicks nothing.
    for (bool escape : {false, true}) {
        runOptions(
            [&](TOptionsDlg &d) {
                QTest::mouseClick(d.DataFileEdit->Button, Qt::LeftButton);
                d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
                ASSERT_TRUE(waitForList(d, 3));
                QTest::mouseClick(d.TemplateFileOpenEdit->Button, Qt::LeftButton);
                d.LMDShellList->SelectPath(tpl(u"b.tpl"_s));
                QTest::mouseClick(d.btnSetTemplate, Qt::LeftButton);
                // Set default overwrites whatever the edit's own button put there, here c.tpl in
                // the first round.
                EXPECT_EQ(d.TemplateFileOpenEdit->Text(), tpl(u"b.tpl"_s));
                d.TemplateBrowseEdit->SetPath(other);
                if (escape)
                    QTest::keyClick(&d, Qt::Key_Escape);
            },
            false);
    }

    EXPECT_EQ(settings().DataFile, before.DataFile);
    EXPECT_EQ(settings().TemplateDefault, before.TemplateDefault);
    EXPECT_EQ(settings().TemplatesDir, before.TemplatesDir);
    EXPECT_EQ(registerOpenings, 0);
    EXPECT_EQ(AppForm->frxReport->FileName(), u"keep"_s);
    // The next opening shows the stored values again.
    runOptions(
        [&](TOptionsDlg &d) {
            EXPECT_EQ(d.DataFileEdit->Text(), databaseFile());
            EXPECT_EQ(d.TemplateFileOpenEdit->Text(), tpl(u"a.tpl"_s));
            EXPECT_EQ(d.TemplateBrowseEdit->Path(), templates);
        },
        false);
}

TEST_F(Options, SetDefaultTestLoadsTheSelectedFileAndAMissingFileDoesNothing)
{
    startWith(templates);
    runOptions(
        [&](TOptionsDlg &d) {
            d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
            ASSERT_TRUE(waitForList(d, 3));
            // A real click on the item's centre goes through the list's selection handling, which
            // enables Set default.
            QTest::mouseClick(d.LMDShellList->viewport(), Qt::LeftButton, {}, itemCentre(d, tpl(u"c.tpl"_s)));
            ASSERT_TRUE(d.btnSetTemplate->isEnabled());
            QTest::mouseClick(d.btnSetTemplate, Qt::LeftButton);
            EXPECT_EQ(d.TemplateFileOpenEdit->Text(), tpl(u"c.tpl"_s));
            EXPECT_EQ(d.tmpfrxReport->FileName(), tpl(u"c.tpl"_s));

            // Deleted since the list was filled: nothing happens.
            d.LMDShellList->SelectPath(tpl(u"c.tpl"_s), false);
            d.LMDShellList->SelectPath(tpl(u"a.tpl"_s));
            ASSERT_TRUE(QFile::remove(tpl(u"a.tpl"_s)));
            // a.tpl is now selected but gone from disk. The handler is called directly, so the
            // check does not depend on whether the button is enabled, and both the edit and
            // tmpfrxReport must keep c.tpl.
            d.btnSetTemplateClick();
            EXPECT_EQ(d.TemplateFileOpenEdit->Text(), tpl(u"c.tpl"_s));
            EXPECT_EQ(d.tmpfrxReport->FileName(), tpl(u"c.tpl"_s));
        },
        true);
    EXPECT_EQ(fromAnsi(settings().TemplateDefault), tpl(u"c.tpl"_s));
    EXPECT_EQ(AppForm->frxReport->FileName(), tpl(u"c.tpl"_s));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Options, DeselectingOneOfSeveralFilesDisablesTheButtons)
{
    startWith(templates);
    runOptions(
        [&](TOptionsDlg &d) {
            d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
            ASSERT_TRUE(waitForList(d, 3));
            QWidget *items = d.LMDShellList->viewport();
            QTest::mouseClick(items, Qt::LeftButton, {}, itemCentre(d, tpl(u"a.tpl"_s)));
            QTest::mouseClick(items, Qt::LeftButton, Qt::ControlModifier, itemCentre(d, tpl(u"b.tpl"_s)));
            EXPECT_EQ(d.LMDShellList->SelectedPaths(), (QStringList {tpl(u"a.tpl"_s), tpl(u"b.tpl"_s)}));
            EXPECT_TRUE(d.btnSetTemplate->isEnabled());
            EXPECT_TRUE(d.btnEdit->isEnabled());
            EXPECT_TRUE(d.SendToNetBtn->isEnabled());
            // Apart from the last click, or the two would make a double click.
            QTest::mouseClick(
                items, Qt::LeftButton, Qt::ControlModifier, itemCentre(d, tpl(u"b.tpl"_s)) + QPoint(8, 0));
            EXPECT_EQ(d.LMDShellList->SelectedPaths(), QStringList {tpl(u"a.tpl"_s)});
            EXPECT_FALSE(d.btnSetTemplate->isEnabled());
            EXPECT_FALSE(d.btnEdit->isEnabled());
            EXPECT_FALSE(d.SendToNetBtn->isEnabled());
        },
        false);
}

// Shown again, the dialog's buttons start off: no template looks chosen either. One
// still highlighted from before took a click as the start of renaming it, and its
// buttons stayed off.
TEST_F(Options, ShownAgainTheListChoosesNothingUntilATemplateIsClicked)
{
    // The first opening selects a.tpl and closes with OK. The second opening must start with no
    // selection and disabled buttons, and a single click must then select and enable as usual.
    startWith(templates);
    runOptions(
        [&](TOptionsDlg &d) {
            d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
            ASSERT_TRUE(waitForList(d, 3));
            QTest::mouseClick(d.LMDShellList->viewport(), Qt::LeftButton, {}, itemCentre(d, tpl(u"a.tpl"_s)));
            ASSERT_TRUE(d.btnEdit->isEnabled());
        },
        true);
    runOptions(
        [&](TOptionsDlg &d) {
            d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
            ASSERT_TRUE(waitForList(d, 3));
            EXPECT_TRUE(d.LMDShellList->SelectedPaths().isEmpty());
            EXPECT_FALSE(d.btnEdit->isEnabled());
            QTest::mouseClick(d.LMDShellList->viewport(), Qt::LeftButton, {}, itemCentre(d, tpl(u"a.tpl"_s)));
            EXPECT_EQ(d.LMDShellList->SelectedPaths(), QStringList {tpl(u"a.tpl"_s)});
            EXPECT_TRUE(d.btnSetTemplate->isEnabled());
            EXPECT_TRUE(d.btnEdit->isEnabled());
        },
        false);
}

TEST_F(Options, TheFolderEditDrivesTheListAndAMissingFolderIsStoredAsTyped)
{
    startWith(templates);
    // A path under the home that is never created, with a space and a non-ASCII letter in it.
    const QString missing = m_home.filePath(u"nie ma/szablonów"_s);
    runOptions(
        [&](TOptionsDlg &d) {
            d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
            ASSERT_TRUE(waitForList(d, 3));
            d.TemplateBrowseEdit->Edit->clear();
            // Typed key by key, so the list follows changes typed into the edit and not only calls
            // to SetPath.
            QTest::keyClicks(d.TemplateBrowseEdit->Edit, other);
            const QStringList inOther {QDir(other).filePath(u"inny.tpl"_s)};
            ASSERT_TRUE(QTest::qWaitFor([&] { return d.LMDShellList->Paths() == inOther; }, 10000));
            // A folder that does not exist leaves the list as it was.
            QTest::keyClicks(d.TemplateBrowseEdit->Edit, u"/brak"_s);
            // Appending /brak gives a path under other that does not exist, and SetPath then moves
            // to missing. Neither changes the list, yet OK stores missing exactly as set.
            d.TemplateBrowseEdit->SetPath(missing);
            QCoreApplication::processEvents();
            EXPECT_EQ(d.LMDShellList->Paths(), inOther);
        },
        true);
    EXPECT_EQ(fromAnsi(settings().TemplatesDir), missing);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Options, AMissingTemplatesFolderShowsAnEmptyListWithNothingToChoose)
{
    startWith(m_home.filePath(u"nie ma/szablonów"_s));
    runOptions(
        [&](TOptionsDlg &d) {
            d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
            // With no files to wait for, a fixed short wait gives the model time to react before
            // the checks.
            QTest::qWait(200);
            TShellList &list = *d.LMDShellList;
            // Nothing of the file system stands in for the folder (not even its root).
            EXPECT_EQ(0, list.model()->rowCount(list.rootIndex()));
            // A point near the top left hits no item, because the view has no rows at all.
            EXPECT_FALSE(list.indexAt(QPoint(20, 20)).isValid());
            list.selectAll();
            QCoreApplication::processEvents();
            EXPECT_TRUE(list.SelectedPaths().isEmpty());
            EXPECT_FALSE(d.btnSetTemplate->isEnabled());
            EXPECT_FALSE(d.btnEdit->isEnabled());
            // Drops are refused while no folder is shown and accepted again once one is, as
            // checked below.
            EXPECT_FALSE(list.acceptDrops());

            // Once a folder is shown, the list is the usual one.
            d.TemplateBrowseEdit->SetPath(templates);
            ASSERT_TRUE(waitForList(d, 3));
            EXPECT_TRUE(list.acceptDrops());
        },
        false);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Options, EditSetsTheDesignersFoldersFromTheEditAndTheReportsFileName)
{
    startWith(templates);
    struct Seen
    {
        QString templateDir, openDir, saveDir, ext, fileName;
        bool modal;
    };
    std::vector<Seen> seen;
    // The designer hook records what ReportDesigner::Current() holds at the moment the report
    // would be designed, instead of opening a window.
    Report::SetDesigner([&seen](Report &report, bool modal) {
        const ReportDesigner *d = ReportDesigner::Current();
        ASSERT_NE(d, nullptr);
        // In a lambda returning void, ASSERT_NE returns only from the lambda. A null designer
        // therefore records nothing, and the size check below fails.
        seen.push_back({d->TemplateDir, d->OpenDir, d->SaveDir, d->TemplatesExt, report.FileName(), modal});
    });
    runOptions(
        [&](TOptionsDlg &d) {
            d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
            ASSERT_TRUE(waitForList(d, 3));
            d.TemplateBrowseEdit->SetPath(other);
            ASSERT_TRUE(waitForList(d, 1));
            const QString inny = QDir(other).filePath(u"inny.tpl"_s);
            d.LMDShellList->SelectPath(inny);
            QTest::mouseClick(d.btnEdit, Qt::LeftButton);
            // A double click opens the designer as well.
            QTest::mouseDClick(d.LMDShellList->viewport(), Qt::LeftButton, {}, itemCentre(d, inny));
            // One record comes from the Edit button and one from the double click, and both must
            // show the folder that is in the edit at that moment.
            ASSERT_EQ(seen.size(), 2u);
            for (const Seen &s : seen) {
                EXPECT_EQ(s.templateDir, other);
                EXPECT_EQ(s.openDir, other);
                EXPECT_EQ(s.saveDir, other);
                EXPECT_EQ(s.ext, u"tpl"_s);
                EXPECT_EQ(s.fileName, inny);
                EXPECT_TRUE(s.modal);
            }
        },
        false);
    // Clears the hook, so later tests do not reach this lambda with its reference to seen.
    Report::SetDesigner({});
    // The folder of that opening was not stored.
    EXPECT_EQ(fromAnsi(settings().TemplatesDir), templates);
}

TEST_F(Options, ATemplateTheKitCannotReadIsReportedWhileTheEarlierStepsStayStored)
{
    startWith(templates);
    const QString otherDatabase = QFileInfo(databaseFile()).path() + u"/inna.mdb"_s;
    ASSERT_TRUE(QFile::copy(databaseFile(), otherDatabase));
    const QString broken = tpl(u"zepsuty.tpl"_s);
    // A file with the template extension whose bytes are no template, chosen through the edit as
    // the default.
    writeBytes(broken, "to nie jest szablon");
    const QString buttonBefore = AppForm->DataBaseNameBtn->text();
    FileChoices choices;
    choices.answers.push_back(otherDatabase);
    choices.answers.push_back(broken);

    // OK applies its steps in order: the database, then the default template, then the folder.
    // Loading the broken template throws out of runOptions, so the database change is stored and
    // connected while the folder stays at templates.
    bool raised = false;
    try {
        runOptions(
            [&](TOptionsDlg &d) {
                QTest::mouseClick(d.DataFileEdit->Button, Qt::LeftButton);
                d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
                // Chosen with the edit's own button: no test-load.
                QTest::mouseClick(d.TemplateFileOpenEdit->Button, Qt::LeftButton);
                EXPECT_EQ(d.TemplateFileOpenEdit->Text(), broken);
                d.TemplateBrowseEdit->SetPath(other);
            },
            true);
    } catch (const std::exception &error) {
        raised = true;
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(u"zepsuty.tpl"_s)) << error.what();
    }
    EXPECT_TRUE(raised);
    ASSERT_EQ(choices.calls.size(), 2u);
    EXPECT_EQ(choices.calls[1].title, u"Wybierz plik szablonu wydruku..."_s);
    EXPECT_EQ(choices.calls[1].filter, u"Szablony programu Plombinki Elektryczne (*.tpl)"_s);
    EXPECT_EQ(fromAnsi(settings().DataFile), otherDatabase);
    EXPECT_TRUE(DataProt->ADOConnection.Connected());
    EXPECT_EQ(fromAnsi(settings().TemplateDefault), broken);
    EXPECT_EQ(fromAnsi(settings().TemplatesDir), templates) << "later steps do not run";
    // The button keeps its earlier text, because the run stopped at the template step.
    EXPECT_EQ(AppForm->DataBaseNameBtn->text(), buttonBefore);
}

TEST_F(Options, ATemplateNameTooLongForItsIconShowsWholeAsTheToolTip)
{
    const QString name = u"Plombinka A4 - cztery kolumny, wersja dla rozdzielnic.tpl"_s;
    writeTemplate(tpl(name));
    startWith(templates);
    runOptions(
        [&](TOptionsDlg &d) {
            d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
            ASSERT_TRUE(waitForList(d, 4));
            QWidget *viewport = d.LMDShellList->viewport();
            const QPoint at = itemCentre(d, tpl(name));
            // A ToolTip QHelpEvent sent straight to the viewport is what hovering delivers. The
            // tip must hold the item's full name, which is longer than the item's caption space.
            QHelpEvent hover(QEvent::ToolTip, at, viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &hover);
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), name);

            // Over no item, the tip goes.
            const QPoint empty(viewport->width() - 5, viewport->height() - 5);
            // A point 5 pixels in from the viewport's bottom right corner, where no item lies with
            // four templates listed.
            QHelpEvent nowhere(QEvent::ToolTip, empty, viewport->mapToGlobal(empty));
            QApplication::sendEvent(viewport, &nowhere);
            EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
        },
        false);
}

// Delete moves templates into the desktop's trash, as the file manager does; only a file
// that no trash can take is deleted for good, and only after a question naming it.
TEST_F(Options, DeletingATemplateMovesItToTheTrashOrAsksNamingTheFile)
{
    startWith(templates);
    // The desktop's data folder in the test's home, whatever the machine sets.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // Points XDG_DATA_HOME into the test's home, so the trash is that home's .local/share/Trash
    // with the freedesktop files and info subfolders. The old value is restored after the dialog,
    // or the variable is unset if it was not set.
    qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(m_home.path()).filePath(u".local/share"_s)));
    const QString trash = QDir(m_home.path()).filePath(u".local/share/Trash"_s);
    runOptions(
        [&](TOptionsDlg &d) {
            d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
            ASSERT_TRUE(waitForList(d, 3));
            TShellList *list = d.LMDShellList;
            // With the home's trash: no question, the file is in the trash whole.
            list->SelectPath(tpl(u"b.tpl"_s));
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Delete);
            EXPECT_FALSE(QFile::exists(tpl(u"b.tpl"_s)));
            EXPECT_TRUE(QFile::exists(trash + u"/files/b.tpl"_s));
            EXPECT_TRUE(QFile::exists(trash + u"/info/b.tpl.trashinfo"_s));
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(waitForList(d, 2));

            // Where no trash takes the file: asked first, No keeps it, Yes deletes it.
            list->MoveToTrash = [](const QString &) { return false; };
            // MoveToTrash returning false makes the list treat the file as one no trash can take,
            // which leads to the question.
            list->SelectPath(tpl(u"c.tpl"_s));
            // Answers for the queued message boxes: No for the Delete key, so c.tpl stays, then
            // Yes for the context menu's Delete item, so it is removed without going to the trash.
            answers = {IDNO, IDYES};
            QTest::keyClick(list, Qt::Key_Delete);
            EXPECT_TRUE(QFile::exists(tpl(u"c.tpl"_s)));
            list->DeleteItem->trigger();
            EXPECT_FALSE(QFile::exists(tpl(u"c.tpl"_s)));
            EXPECT_FALSE(QFile::exists(trash + u"/files/c.tpl"_s));
            EXPECT_TRUE(waitForList(d, 1));
        },
        false);
    if (dataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome);
    // Both questions are about c.tpl, one box each. The flags ask for Yes and No buttons, the
    // question icon, and the second button, No, as the default.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"Pliku szablonu \"c.tpl\" nie można przenieść do kosza. Czy usunąć go na stałe?"_s);
    EXPECT_EQ(boxes[0].flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
}

// Retyping the folder used to leave the earlier folder listed in its parent, where it
// could be selected and renamed on disk with F2.
TEST_F(Options, TheListShowsTheChosenFoldersTemplatesOnlyAndNeverTouchesAFolder)
{
    // A subfolder of templates holding one template, used as the starting folder, and a folder
    // named folder.tpl, which a filter by extension alone would list.
    const QString inner = QDir(templates).filePath(u"wewnętrzny"_s);
    QDir().mkpath(inner);
    writeTemplate(QDir(inner).filePath(u"w.tpl"_s));
    QDir().mkpath(QDir(templates).filePath(u"folder.tpl"_s));
    startWith(inner);
    runOptions(
        [&](TOptionsDlg &d) {
            d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
            ASSERT_TRUE(waitForList(d, 1));
            // The parent, typed after the folder: its three templates, neither the folder
            // shown before nor one named like a template.
            d.TemplateBrowseEdit->Edit->setFocus();
            QTest::keyClick(d.TemplateBrowseEdit->Edit, Qt::Key_End);
            // Backspaces the subfolder's name plus its separator, leaving the parent's path typed.
            for (int i = 0; i < QFileInfo(inner).fileName().size() + 1; ++i)
                QTest::keyClick(d.TemplateBrowseEdit->Edit, Qt::Key_Backspace);
            ASSERT_TRUE(waitForList(d, 3));
            QTest::qWait(200); // the model reads the folder in the background
            EXPECT_EQ(d.LMDShellList->Paths(), (QStringList {tpl(u"a.tpl"_s), tpl(u"b.tpl"_s), tpl(u"c.tpl"_s)}));
            // SelectPath returns false for the earlier folder, because it is not an item of the
            // list.
            EXPECT_FALSE(d.LMDShellList->SelectPath(inner));
            // Nothing in the list reaches a folder: Select all, F2 and Delete leave both.
            d.LMDShellList->setFocus();
            d.LMDShellList->selectAll();
            EXPECT_EQ(d.LMDShellList->SelectedPaths().size(), 3);
            // Delete with all three templates selected asks once, answered No. The box's text must
            // name neither folder.
            answers = {IDNO};
            d.LMDShellList->MoveToTrash = [](const QString &) { return false; };
            QTest::keyClick(d.LMDShellList, Qt::Key_Delete);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_FALSE(boxes[0].text.contains(u"wewnętrzny"_s));
            EXPECT_FALSE(boxes[0].text.contains(u"folder.tpl"_s));
            // Dropping a folder onto the list moves nothing.
            QMimeData dropped;
            dropped.setUrls({QUrl::fromLocalFile(other)});
            // dropMimeData with a folder's URL returns false, and other is checked to still exist
            // after the dialog.
            EXPECT_FALSE(
                d.LMDShellList->model()->dropMimeData(&dropped, Qt::MoveAction, -1, -1, d.LMDShellList->rootIndex()));
        },
        false);
    EXPECT_TRUE(QFileInfo(inner).isDir());
    EXPECT_TRUE(QFileInfo(QDir(templates).filePath(u"folder.tpl"_s)).isDir());
    EXPECT_TRUE(QFileInfo(other).isDir());
    EXPECT_TRUE(QFile::exists(QDir(inner).filePath(u"w.tpl"_s)));
}

// A renamed template is shown whole under its new name at once, and one renamed without
// ".tpl" leaves the list at once, not at the next reading of the folder.
TEST_F(Options, ARenamedTemplateShowsWholeAtOnceAndLeavesTheListWithoutTheExtension)
{
    startWith(templates);
    runOptions(
        [&](TOptionsDlg &d) {
            d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
            ASSERT_TRUE(waitForList(d, 3));
            TShellList *list = d.LMDShellList;
            // Selects one file, opens the in-place editor with F2, replaces its text, commits with
            // Return and waits for the new file on disk. The ASSERTs inside return only from this
            // lambda.
            const auto rename = [&](const QString &from, const QString &to) {
                list->clearSelection();
                list->SelectPath(tpl(from));
                list->setFocus();
                QTest::keyClick(list, Qt::Key_F2);
                QWidget *editor = QApplication::focusWidget();
                ASSERT_NE(editor, list);
                QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(editor, to);
                QTest::keyClick(editor, Qt::Key_Return);
                ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(tpl(to)); }, 5000));
            };
            const QString longName = u"Plombinka rozdzielnicy glownej budynku nr 2.tpl"_s;
            rename(u"a.tpl"_s, longName);
            QApplication::processEvents();
            QTest::qWait(10);
            // IndexOf must find the new path right away, without a fresh reading of the folder.
            const QModelIndex renamed = list->IndexOf(tpl(longName));
            ASSERT_TRUE(renamed.isValid());
            EXPECT_EQ(renamed.data().toString(), longName);
            // Laid out for the new name: its rectangle is as high as a fresh layout's.
            const int shown = list->visualRect(renamed).height();
            // Comparing the height before and after doItemsLayout shows that the item was already
            // laid out for the long name.
            list->doItemsLayout();
            EXPECT_EQ(shown, list->visualRect(renamed).height());

            // Renamed to .txt, the item leaves the list. Two paths remain, the long name and
            // c.tpl, and neither is b.txt.
            rename(u"b.tpl"_s, u"b.txt"_s);
            QApplication::processEvents();
            EXPECT_EQ(list->Paths().size(), 2);
            EXPECT_FALSE(list->Paths().contains(tpl(u"b.txt"_s)));
        },
        false);
}

TEST_F(Options, TemplatesAreRenamedInPlaceDroppedInAndOpenedFromTheContextMenu)
{
    startWith(templates);
    int designs = 0;
    // Counts designer openings instead of showing the designer.
    Report::SetDesigner([&designs](Report &, bool) { ++designs; });
    runOptions(
        [&](TOptionsDlg &d) {
            d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
            ASSERT_TRUE(waitForList(d, 3));
            TShellList *list = d.LMDShellList;
            list->SelectPath(tpl(u"a.tpl"_s));
            list->setFocus();

            // F2, a new name, Enter: the file is renamed; Enter stays with the editor.
            QTest::keyClick(list, Qt::Key_F2);
            QWidget *editor = QApplication::focusWidget();
            ASSERT_NE(editor, list);
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, u"nowa nazwa.tpl"_s);
            // Return commits the name editor only. The dialog stays visible, so the key did not
            // reach the default OK button.
            QTest::keyClick(editor, Qt::Key_Return);
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(tpl(u"nowa nazwa.tpl"_s)); }, 5000));
            EXPECT_FALSE(QFile::exists(tpl(u"a.tpl"_s)));

            // A template dropped on the list is copied into its folder.
            QMimeData dropped;
            dropped.setUrls({QUrl::fromLocalFile(QDir(other).filePath(u"inny.tpl"_s))});
            // CopyAction on the root index copies inny.tpl into templates, and the list then shows
            // four templates.
            EXPECT_TRUE(list->model()->dropMimeData(&dropped, Qt::CopyAction, -1, -1, list->rootIndex()));
            EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(tpl(u"inny.tpl"_s)); }, 5000));
            EXPECT_TRUE(waitForList(d, 4));

            // The context menu's first item opens the selected template in the designer.
            list->SelectPath(tpl(u"b.tpl"_s));
            // OpenItem opens the designer once, with tmpfrxReport loaded from the selected b.tpl.
            list->OpenItem->trigger();
            EXPECT_EQ(designs, 1);
            EXPECT_EQ(d.tmpfrxReport->FileName(), tpl(u"b.tpl"_s));
        },
        false);
    Report::SetDesigner({});
}

// A double click on the template already selected opens the designer and no more: its
// clicks used to start renaming the file as well, and the name's editor came up once
// the designer had closed, taking the next key typed as the template's new name.
TEST_F(Options, ADoubleClickOnTheSelectedTemplateOpensTheDesignerWithoutRenamingIt)
{
    startWith(templates);
    int designs = 0;
    // The hook waits two double-click intervals, so any timer that the clicks started expires
    // while the designer is still open.
    Report::SetDesigner([&designs](Report &, bool) {
        ++designs;
        // The designer stays open a while, as it does for a person.
        QTest::qWait(2 * QApplication::doubleClickInterval());
    });
    runOptions(
        [&](TOptionsDlg &d) {
            d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
            ASSERT_TRUE(waitForList(d, 3));
            TShellList *list = d.LMDShellList;
            // The double click below is sent to the dialog's window, so the item's centre is
            // mapped from viewport to dialog coordinates.
            list->SelectPath(tpl(u"a.tpl"_s));
            // Through the window, as the system delivers it: press, release, press,
            // double click, release.
            QTest::mouseDClick(
                d.windowHandle(), Qt::LeftButton, {}, list->viewport()->mapTo(&d, itemCentre(d, tpl(u"a.tpl"_s))));
            EXPECT_EQ(designs, 1);
            // Back from the designer, the person reads the list for a while.
            QTest::qWait(2 * QApplication::doubleClickInterval());
            EXPECT_EQ(QApplication::focusWidget(), list); // not a name's editor
            // Typing x then Tab would rename a.tpl if a name editor had taken the focus. a.tpl
            // still existing and still selected shows that none did.
            QTest::keyClicks(QApplication::focusWidget(), u"x"_s);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_TRUE(QFile::exists(tpl(u"a.tpl"_s)));
            EXPECT_EQ(list->SelectedPaths(), QStringList {tpl(u"a.tpl"_s)});
            EXPECT_TRUE(d.btnEdit->isEnabled());
        },
        false);
    Report::SetDesigner({});
}

TEST_F(Options, EnterInTheTemplateListPressesOk)
{
    startWith(templates);
    // A folder that does not exist. Return in the list must press OK, and OK stores the folder
    // exactly as it was set.
    const QString typed = m_home.filePath(u"wpisany"_s);
    runOptions(
        [&](TOptionsDlg &d) {
            d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
            ASSERT_TRUE(waitForList(d, 3));
            // Selecting c.tpl after setting the folder checks that Return works while a template
            // is selected.
            d.TemplateBrowseEdit->SetPath(typed);
            d.LMDShellList->SelectPath(tpl(u"c.tpl"_s));
            d.LMDShellList->setFocus();
            QTest::keyClick(d.LMDShellList, Qt::Key_Return);
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(d.result(), TOptionsDlg::mrOk);
        },
        false);
    EXPECT_EQ(fromAnsi(settings().TemplatesDir), typed);
}

// "Edytuj szablon" opens the kit's designer with the program's caption and hidden
// menus; a change saved there is written back into the chosen template file.
TEST_F(Options, EditOpensTheDesignerWhichSavesTheChangeIntoTheChosenFile)
{
    startWith(templates);
    // Left of plombinkiNumer as read from the file before editing. The designer's arrow step must
    // raise it by exactly 1 in the saved file.
    const double before
        = dynamic_cast<const ReportObject &>(*templatefile::load(tpl(u"b.tpl"_s)).findComponent(u"plombinkiNumer"_s))
              .Left;
    DesignerSeen seen;
    runOptions([&](TOptionsDlg &d) { seen = moveNumberInDesigner(d, tpl(u"b.tpl"_s)); }, false);
    EXPECT_EQ(seen.caption, u"Edycja szablonu"_s);
    EXPECT_TRUE(seen.menusHidden);
    const ReportTemplate saved = templatefile::load(tpl(u"b.tpl"_s));
    EXPECT_DOUBLE_EQ(dynamic_cast<const ReportObject &>(*saved.findComponent(u"plombinkiNumer"_s)).Left, before + 1);
    // Saved before closing: nothing asked.
    for (const auto &b : boxes)
        ADD_FAILURE() << b.text.toStdString();
}

// Designer saves act at once: the default template saved in the designer, the options
// then cancelled, is what printing and the editor's preview use next, as the file
// now is on disk.
TEST_F(Options, ADefaultTemplateSavedInTheDesignerIsUsedAtOnceByPrintingAndThePreview)
{
    startWith(templates, tpl(u"b.tpl"_s));
    // Reads Left of plombinkiNumer from the main window's report at the moment it is called.
    auto numberLeft = [] {
        return dynamic_cast<const ReportObject &>(*AppForm->frxReport->FindComponent(u"plombinkiNumer"_s)).Left;
    };
    double printed = 0, previewed = 0;
    // The show hook records the position at print time instead of showing the report. The previous
    // hook is put back before the checks.
    ReportShowHandler previous = SetReportShowHandler([&](Report &) { printed = numberLeft(); });
    auto printAndPreview = [&] {
        // DialogDriver answers PrintControlsDlg with OK, and EditDetailsDlg by reading the
        // position and then rejecting. shows counts openings, so 2 means that each dialog appeared
        // once.
        DialogDriver list(PrintControlsDlg, [](QDialog &d) { static_cast<TPrintControlsDlg &>(d).btnOK->click(); });
        AppForm->PrintPreviewActionExecute();
        DialogDriver editor(EditDetailsDlg, [&](QDialog &d) {
            previewed = numberLeft();
            d.reject();
        });
        AppForm->EditDetailsActionExecute();
        EXPECT_EQ(list.shows + editor.shows, 2);
    };
    printAndPreview();
    const double before = printed;
    EXPECT_DOUBLE_EQ(previewed, before);

    // Cancel comes after the designer has saved, yet printing and the preview must both use the
    // moved number, as the file on disk has changed.
    runOptions([&](TOptionsDlg &d) { moveNumberInDesigner(d, tpl(u"b.tpl"_s)); }, false);
    printAndPreview();
    SetReportShowHandler(std::move(previous));
    EXPECT_DOUBLE_EQ(printed, before + 1);
    EXPECT_DOUBLE_EQ(previewed, before + 1);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

TEST_F(Options, TheDesignerComponentKeepsInsertingAndSavingAndItsWindowShowsNoMenu)
{
    startWith(templates);
    const ReportDesigner &designer = *AppForm->frxDesigner;
    EXPECT_EQ(ReportDesigner::Current(), &designer);
    EXPECT_FALSE(designer.Restrictions.testFlag(ReportDesigner::drDontInsertObject));
    EXPECT_FALSE(designer.Restrictions.testFlag(ReportDesigner::drDontSaveReport));
    EXPECT_TRUE(designer.Restrictions.testFlag(ReportDesigner::drDontLoadReport));
    EXPECT_EQ(designer.TemplatesExt, u"tpl"_s);
    // New texts line up with the built-in template's, and F1 opens the designer's page.
    const ReportTemplate builtIn = builtInLabelTemplate();
    // Every text object in the first band of the built-in template must have the designer's
    // default GapX, so that new texts line up with the existing ones.
    for (const auto &object : builtIn.Pages[0].Bands[0].Objects) {
        if (const auto *text = dynamic_cast<const TextObject *>(object.get())) {
            EXPECT_DOUBLE_EQ(designer.DefaultTextGapX, text->GapX) << text->Name.toStdString();
        }
    }
    EXPECT_GT(designer.DefaultTextGapX, 0);
    EXPECT_EQ(designer.HelpContext, 1070);

    // A plain window with three menus is passed to OnShow, which must set the caption and hide
    // every menu action.
    QMainWindow window;
    window.setWindowTitle(u"Designer"_s);
    window.menuBar()->addMenu(u"&Plik"_s);
    window.menuBar()->addMenu(u"&Edycja"_s);
    window.menuBar()->addMenu(u"&Pomoc"_s);
    ASSERT_TRUE(designer.OnShow);
    designer.OnShow(&window);
    EXPECT_EQ(window.windowTitle(), u"Edycja szablonu"_s);
    for (QAction *item : window.menuBar()->actions())
        EXPECT_FALSE(item->isVisible()) << item->text().toStdString();
}

TEST_F(Options, HelpOpensTopic1060FromF1AndTheButton)
{
    startWith(templates);
    // viewer notes each launch of the help viewer under the home. calls is read with the number of
    // launches expected by that point.
    HelpViewerStandIn viewer(m_home.path());

    runOptions(
        [&](TOptionsDlg &d) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            // A new request closes the viewer of the last: its stand-in notes the call first.
            (void)viewer.calls(1);
            QTest::mouseClick(d.btnHelp, Qt::LeftButton);
            EXPECT_TRUE(d.isVisible());
        },
        false);
    EXPECT_TRUE(boxes.empty());
    // Each launch's argument line is -c, the topic number and the help file, and both launches use
    // topic 1060.
    const QString expected = u"-c 1060 "_s + viewer.helpFile;
    EXPECT_EQ(viewer.calls(2), (QStringList {expected, expected}));

    // The about box's F1 opens its own topic.
    QTimer::singleShot(0, AboutDialog, [] {
        QApplication::setActiveWindow(AboutDialog);
        QTest::keyClick(AboutDialog, Qt::Key_F1);
        EXPECT_TRUE(AboutDialog->isVisible());
        AboutDialog->reject();
    });
    AppForm->AboutAction->trigger();
    // The third launch comes from the about box, with its own topic 1020 rather than the options
    // dialog's.
    const QStringList lines = viewer.calls(3);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], u"-c 1020 "_s + viewer.helpFile);
    EXPECT_TRUE(boxes.empty());
}

// --- template exchange ---------------------------------------------------------------

TEST_F(Options, SendingATemplateStoresItByteForByteInTheExchangeFolder)
{
    // A local FTP server whose root holds the two exchange folders. The dialog's host and port
    // point at it before the dialog opens.
    FtpTestServer server;
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    ASSERT_TRUE(QDir(server.Root()).mkpath(u"plombinki/szablony"_s));
    startWith(templates);
    TOptionsDlg &dlg = *OptionsDlg;
    dlg.ExchangeHost = u"127.0.0.1"_s;
    dlg.ExchangePort = server.Port();
    runOptions(
        [&](TOptionsDlg &d) {
            d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
            ASSERT_TRUE(waitForList(d, 3));
            d.LMDShellList->SelectPath(tpl(u"b.tpl"_s));
            // After both send and get, the client is disconnected again.
            d.SendToNetBtnClick();
            EXPECT_FALSE(d.FTPClient->Connected());
            d.GetFromNetBtnClick();
            EXPECT_FALSE(d.FTPClient->Connected());
        },
        false);
    QFile sent(QDir(server.Root()).filePath(u"plombinki/szablony/b.tpl"_s));
    QFile original(tpl(u"b.tpl"_s));
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(sent.readAll(), original.readAll());
    // Waits for the session to end before reading the log, so that the closing command is in it.
    ASSERT_TRUE(server.WaitForDisconnect());
    // The log must hold the login, a change into each folder in turn, binary mode, the upload of
    // b.tpl and the quit.
    const QStringList log = server.Log();
    for (const QString &command : {u"USER anonymous"_s, u"PASS zubrowaty"_s, u"CWD plombinki"_s, u"CWD szablony"_s,
             u"TYPE I"_s, u"STOR b.tpl"_s, u"QUIT"_s})
        EXPECT_TRUE(log.contains(command)) << command.toStdString();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Options, TheExchangeFailsSilentlyAndLeavesTheConnectionClosed)
{
    // Four failing ends: a server made with true, a server without the exchange folders, a closed
    // port and a listener that never answers. The 1.5 s timeouts bound each wait on the silent
    // one.
    FtpTestServer refusing(true);
    FtpTestServer withoutFolders;
    ASSERT_TRUE(refusing.Started()) << refusing.Error().toStdString();
    ASSERT_TRUE(withoutFolders.Started()) << withoutFolders.Error().toStdString();
    FtpTestServer::SilentListener silent;
    startWith(templates);
    TOptionsDlg &dlg = *OptionsDlg;
    dlg.ExchangeHost = u"127.0.0.1"_s;
    dlg.FTPClient->ConnectTimeoutMs = 1500;
    dlg.FTPClient->ResponseTimeoutMs = 1500;

    runOptions(
        [&](TOptionsDlg &d) {
            d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
            ASSERT_TRUE(waitForList(d, 3));
            d.LMDShellList->SelectPath(tpl(u"a.tpl"_s));
            for (int port : {refusing.Port(), withoutFolders.Port(), FtpTestServer::ClosedPort(), silent.Port()}) {
                d.ExchangePort = port;
                d.SendToNetBtnClick();
                EXPECT_FALSE(d.FTPClient->Connected()) << "port " << port;
                d.GetFromNetBtnClick();
                EXPECT_FALSE(d.FTPClient->Connected()) << "port " << port;
            }
        },
        false);
    EXPECT_TRUE(boxes.empty());
    // The server without folders received CWD plombinki, but no STOR followed, and nothing was
    // written into its root.
    EXPECT_FALSE(QFile::exists(QDir(withoutFolders.Root()).filePath(u"a.tpl"_s)));
    ASSERT_TRUE(withoutFolders.WaitForDisconnect());
    EXPECT_TRUE(withoutFolders.Log().contains(u"CWD plombinki"_s));
    EXPECT_FALSE(withoutFolders.Log().contains(u"STOR a.tpl"_s));
}

// --- about box -------------------------------------------------------------------------

TEST_F(Options, AboutBoxShowsTheVersionAndTheYearOfEachShowing)
{
    startWith(templates);
    TAboutDialog &box = *AboutDialog;
    EXPECT_EQ(box.windowTitle(), u"O programie"_s);
    EXPECT_EQ(box.HelpContext(), 1020);
    EXPECT_EQ(box.size(), QSize(435, 234));
    EXPECT_EQ(box.ProductName->text(), u"Plombinki Elektryczne"_s);
    EXPECT_TRUE(box.btnOK->isDefault());
    // Today is replaced with a function that returns the test's date, so each showing reads the
    // year anew.
    QDate today(2025, 12, 31);
    box.Today = [&today] { return today; };

    struct Shown
    {
        QString version, copyright;
    };
    std::vector<Shown> shown;
    // Queues a callback that records the two labels and closes the box with the given key, then
    // opens the box through the about action, which blocks until the box closes.
    auto showAndClose = [&](int key) {
        QTimer::singleShot(0, &box, [&, key] {
            shown.push_back({box.Version->text(), box.Copyright->text()});
            QTest::keyClick(&box, static_cast<Qt::Key>(key));
        });
        AppForm->AboutAction->trigger();
        EXPECT_FALSE(box.isVisible());
    };
    showAndClose(Qt::Key_Escape);
    today = QDate(2026, 1, 1); // after midnight on New Year's Eve
    showAndClose(Qt::Key_Return);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].version, u"Wersja: 8.22.2022"_s);
    EXPECT_EQ(shown[1].version, u"Wersja: 8.22.2022"_s);
    EXPECT_EQ(shown[0].copyright, TAboutDialog::CopyrightNotice() + u"2025"_s);
    EXPECT_EQ(shown[1].copyright, TAboutDialog::CopyrightNotice() + u"2026"_s);
    EXPECT_TRUE(TAboutDialog::CopyrightNotice().endsWith(u'-'));
    EXPECT_EQ(box.result(), TAboutDialog::mrOk);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Options, TheFilesAreChosenByKeyboardAndTheDefaultTemplateHasAVisibleCaption)
{
    // A default template deep in folders: its name must still be in view.
    const QString deep = QDir(m_home.path()).filePath(u"bardzo/dluga/sciezka/do/folderu/z/szablonami/wydruku"_s);
    QDir().mkpath(deep);
    const QString chosen = QDir(deep).filePath(u"Plombinka wlasna.tpl"_s);
    writeTemplate(chosen);
    startWith(templates, chosen);
    FileChoices choices;
    // Three answers: the database file for Space on its button, then b.tpl for Alt+Down and c.tpl
    // for F4 in the template edit.
    choices.answers = {databaseFile(), tpl(u"b.tpl"_s), tpl(u"c.tpl"_s)};
    runOptions(
        [&](TOptionsDlg &d) {
            // Opened in the middle of the main window.
            const QPoint offset = d.frameGeometry().center() - AppForm->frameGeometry().center();
            // The dialog's frame centre must lie within 2 pixels of the main window's frame centre
            // on each axis.
            EXPECT_LE(std::abs(offset.x()), 2);
            EXPECT_LE(std::abs(offset.y()), 2);
            // The database file: Tab from its edit reaches the button, Space presses it.
            d.DataFileEdit->Edit->setFocus();
            QTest::keyClick(d.DataFileEdit->Edit, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), d.DataFileEdit->Button);
            QTest::keyClick(d.DataFileEdit->Button, Qt::Key_Space);
            ASSERT_EQ(choices.calls.size(), 1u);
            EXPECT_EQ(choices.calls[0].title, u"Wybierz plik bazy danych..."_s);

            d.PageControl->setCurrentWidget(d.TemplatesTabSheet);
            // The default template's caption is shown, and its mnemonic reaches the edit.
            ASSERT_TRUE(d.TemplateFileLabel->isVisible());
            EXPECT_EQ(d.TemplateFileLabel->text(), u"&Domyślny szablon wydruku:"_s);
            EXPECT_EQ(d.TemplateFileLabel->buddy(), d.TemplateFileOpenEdit->Edit);
            QTest::keyClick(&d, Qt::Key_D, Qt::AltModifier);
            EXPECT_EQ(QApplication::focusWidget(), d.TemplateFileOpenEdit->Edit);
            // The name of the template is in view, not only the folders before it.
            QLineEdit *edit = d.TemplateFileOpenEdit->Edit;
            EXPECT_EQ(edit->text(), QDir::toNativeSeparators(chosen));
            // The text is wider than the edit, so keeping the cursor at the end is what brings the
            // file's name into view.
            EXPECT_GT(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width());
            EXPECT_EQ(edit->cursorPosition(), edit->text().size());
            // Alt+Down and F4 in the edit open the dialog; the button is a Tab stop.
            QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
            ASSERT_EQ(choices.calls.size(), 2u);
            EXPECT_EQ(choices.calls[1].title, u"Wybierz plik szablonu wydruku..."_s);
            EXPECT_EQ(edit->text(), tpl(u"b.tpl"_s));
            QTest::keyClick(edit, Qt::Key_F4);
            ASSERT_EQ(choices.calls.size(), 3u);
            EXPECT_EQ(edit->text(), tpl(u"c.tpl"_s));
            QTest::keyClick(edit, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), d.TemplateFileOpenEdit->Button);
            // The folder's button too.
            EXPECT_EQ(d.TemplateBrowseEdit->Button->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        },
        true);
    // OK stores the last file chosen, c.tpl, not the deep default the test started with.
    EXPECT_EQ(fromAnsi(settings().TemplateDefault), tpl(u"c.tpl"_s));
}
