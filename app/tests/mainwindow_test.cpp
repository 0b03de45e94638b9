/*
 * Tests the main form that the fixture's start() builds: its actions' names, categories, captions,
 * shortcuts and hints, the order of items in menus, popup and tool bar, which actions are enabled
 * with and without a database, saving of settings on each way of closing, the help, web page and
 * database buttons, the search panel layout, the template designer and Alt+letter menu access.
 * Each TEST_F calls start(), sometimes after makeDatabase or storeSetting prepare data, and reads
 * the message boxes the fixture records in boxes. Tests that open a modal dialog queue a
 * zero-delay timer before the call, so the check and the close run inside the dialog's own event
 * loop. One plain TEST checks forms::CreateForm and forms::DestroyForms on a local type.
 */
#include "appfixture.h"

#include "app/dialogs/optionsdlg.h"
#include "app/forms.h"
#include "app/mainwindow.h"
#include "app/toolbar.h"
#include "platform/helpviewer.h"
#include "report/designer/designcanvas.h"
#include "report/designer/designerwindow.h"
#include "report/report.h"
#include "store/dataprot.h"
#include "store/settings.h"
#include "widgets/dbgrid.h"

#include "core/exception.h"
#include "widgets/dbnavigator.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// Flattens a menu into comparable strings: a separator becomes "-", any other action its
// objectName, with "(hidden)" appended when the action is not visible, e.g.
// "AddFromObjAction(hidden)".
QStringList menuItems(const QMenu *menu)
{
    QStringList items;
    for (const QAction *a : menu->actions())
        items.append(a->isSeparator() ? QStringLiteral("-")
                                      : a->objectName() + (a->isVisible() ? QString() : QStringLiteral("(hidden)")));
    return items;
}

// The seven actions the tests below expect to follow the database connection: all disabled without
// one, all enabled with one.
QList<QAction *> sevenActions(TAppForm *f)
{
    return {f->AddEmptyAction, f->AddCopyAction, f->AddFromProtAction, f->PrintPreviewAction, f->DeleteAction,
        f->AddFromObjAction, f->EditDetailsAction};
}

} // namespace

using MainWindow = AppFixture;

TEST_F(MainWindow, ActionsCarryTheirCaptionsCategoriesShortcutsAndHints)
{
    start();
    // One expected action; an empty shortcut or hint means the action must have none.
    struct Row
    {
        QAction *action;
        QString name;
        QString category, caption;
        QKeySequence shortcut;
        QString hint;
    };
    TAppForm *f = AppForm;
    // The AddFromProtAction hint holds two parts split by '|'; the tool bar test below expects
    // only the part after '|' as that button's tool tip.
    const Row rows[] = {
        {f->FilesExitAction, u"FilesExitAction"_s, u"files"_s, u"&Koniec"_s, {}, u"Kończy pracę programu"_s},
        {f->AboutAction, u"AboutAction"_s, u"help"_s, u"O programie..."_s, {}, {}},
        {f->PrintPreviewAction, u"PrintPreviewAction"_s, u"files"_s, u"&Drukuj"_s, QKeySequence(Qt::CTRL | Qt::Key_P),
            u"Wyświetla podgląd wydruku"_s},
        {f->PreviewAction, u"PreviewAction"_s, u"files"_s, u"&Podgląd plombinki"_s, {},
            u"Wyświetla podgląd plombinki z możliwością edycji"_s},
        {f->AddFromProtAction, u"AddFromProtAction"_s, u"controls"_s, u"Na podstawie protokołu"_s, {},
            u"Z protokołu|Dodaje plombinkę na podstawie protokołu."_s},
        {f->AddFromObjAction, u"AddFromObjAction"_s, u"controls"_s, u"Na podstawie obiektu"_s, {}, {}},
        {f->AddEmptyAction, u"AddEmptyAction"_s, u"controls"_s, u"Nowa plombinka"_s, QKeySequence(Qt::CTRL | Qt::Key_N),
            {}},
        {f->AddCopyAction, u"AddCopyAction"_s, u"controls"_s, u"Kopiuj plombinkę"_s, QKeySequence(Qt::Key_F5), {}},
        {f->SettingsAction, u"SettingsAction"_s, u"files"_s, u"Opcje programu"_s, {}, {}},
        {f->EditDetailsAction, u"EditDetailsAction"_s, u"files"_s, u"Edytuj plombinkę"_s, {}, {}},
        {f->DeleteAction, u"DeleteAction"_s, u"controls"_s, u"Usuń plombinkę"_s, QKeySequence(Qt::Key_F8), {}},
        {f->Next6MonthsAction, u"Next6MonthsAction"_s, u"nextdate"_s, u"Następne badania za &6 miesięcy"_s, {}, {}},
        {f->Next1YearAction, u"Next1YearAction"_s, u"nextdate"_s, u"Następne badania za &1 rok"_s, {}, {}},
        {f->Next5YearAction, u"Next5YearAction"_s, u"nextdate"_s, u"Następne badania za &5 lat"_s, {}, {}},
        {f->HelpAction, u"HelpAction"_s, u"help"_s, u"Pomoc programu"_s, QKeySequence(Qt::Key_F1), {}},
        {f->HelpOpenWebAction, u"HelpOpenWebAction"_s, u"help"_s, u"Internetowa strona programu"_s, {}, {}},
    };
    for (const Row &r : rows) {
        // Names the failing row in gtest output, since every row goes through the same EXPECTs.
        SCOPED_TRACE(r.name.toStdString());
        EXPECT_EQ(r.action->objectName(), r.name);
        EXPECT_EQ(r.action->property("category").toString(), r.category);
        EXPECT_EQ(r.action->text(), r.caption);
        EXPECT_EQ(r.action->shortcut(), r.shortcut);
        EXPECT_EQ(r.action->property("hint").toString(), r.hint);
        // Only AddFromObjAction is expected hidden; every other listed action must be visible.
        EXPECT_EQ(r.action->isVisible(), r.action != f->AddFromObjAction);
    }
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Plombinki Elektryczne"));
    EXPECT_EQ(f->ProgramTitle, QStringLiteral("Plombinki Elektryczne"));
    EXPECT_EQ(f->ProgramVersion, QStringLiteral("8.22.2022"));
}

TEST_F(MainWindow, MenusPopupAndToolBarHoldTheirItemsInOrder)
{
    start();
    TAppForm *f = AppForm;
    QStringList titles;
    for (const QAction *a : f->menuBar()->actions())
        titles.append(a->text());
    // Menu bar titles in order; "&Pliki" and "&Plombinki" share the mnemonic letter, which the
    // Alt+P test relies on.
    EXPECT_EQ(titles, (QStringList {u"&Pliki"_s, u"&Plombinki"_s, u"Pomo&c"_s}));
    EXPECT_EQ(menuItems(f->MMenuFiles),
        (QStringList {u"SettingsAction"_s, u"-"_s, u"PrintPreviewAction"_s, u"-"_s, u"FilesExitAction"_s}));
    EXPECT_EQ(menuItems(f->MMenuNew),
        (QStringList {u"AddEmptyAction"_s, u"AddCopyAction"_s, u"AddFromProtAction"_s, u"AddFromObjAction(hidden)"_s,
            u"-"_s, u"EditDetailsAction"_s, u"-"_s, u"DeleteAction"_s}));
    EXPECT_EQ(menuItems(f->MMenuHelp),
        (QStringList {u"HelpAction"_s, u"-"_s, u"HelpOpenWebAction"_s, u"-"_s, u"AboutAction"_s}));
    EXPECT_EQ(menuItems(f->MainPopupMenu),
        (QStringList {u"EditDetailsAction"_s, u"-"_s, u"AddEmptyAction"_s, u"AddCopyAction"_s, u"AddFromProtAction"_s,
            u"AddFromObjAction(hidden)"_s, u"-"_s, u"PrintPreviewAction"_s, u"-"_s, u"DeleteAction"_s}));
    // The grid must use the very same popup menu object, not a copy with the same items.
    EXPECT_EQ(f->ControlGrid->PopupMenu(), f->MainPopupMenu);

    // Tool bar: buttons, their captions, sizes, pictures and tool tips.
    struct Item
    {
        // The visible flag is checked only for buttons: the loop skips separators before reaching
        // it.
        QString action; // empty: separator
        QString tip;
        bool visible;
    };
    const Item expected[] = {
        {u"AddEmptyAction"_s, u""_s, true},
        {u"AddCopyAction"_s, u""_s, true},
        {u"EditDetailsAction"_s, u""_s, true},
        {u"AddFromProtAction"_s, u"Dodaje plombinkę na podstawie protokołu."_s, true},
        {u"AddFromObjAction"_s, u""_s, false},
        {u""_s, u""_s, false}, // ends the first row
        {u"PrintPreviewAction"_s, u"Wyświetla podgląd wydruku"_s, true},
        {u""_s, u""_s, true},
        {u"SettingsAction"_s, u""_s, true},
        {u""_s, u""_s, true},
        {u"FilesExitAction"_s, u"Kończy pracę programu"_s, true},
    };
    const QList<QWidget *> items = f->MainToolBar->Items();
    // Asserted rather than expected, so that indexing expected[i] below cannot run past its end.
    ASSERT_EQ(items.size(), static_cast<qsizetype>(std::size(expected)));
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        // qobject_cast yields nullptr for any widget that is not a TToolButton, which is how
        // separators are told apart.
        auto *button = qobject_cast<TToolButton *>(items[i]);
        if (expected[i].action.isEmpty()) {
            EXPECT_EQ(button, nullptr);
            continue;
        }
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->defaultAction()->objectName(), expected[i].action);
        EXPECT_EQ(button->size(), QSize(137, 53));
        EXPECT_EQ(button->iconSize(), QSize(32, 32));
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolTip(), expected[i].tip);
        EXPECT_EQ(button->isVisible(), expected[i].visible);
        // The whole caption on the button ("Na podstawie protokołu" the longest).
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 2 * margin)
            << button->text().toStdString();
    }
    EXPECT_EQ(f->SelectProtToolButton->defaultAction(), f->AddFromProtAction);
    EXPECT_EQ(f->SelectObjToolButton->defaultAction(), f->AddFromObjAction);
    // Two rows: the print button sits below the first row.
    EXPECT_GT(items[6]->y(), items[0]->y());
    // The navigator has a fixed width, checked apart from the tool bar buttons.
    EXPECT_EQ(f->ControlsDBNavigator->width(), 140);
}

TEST_F(MainWindow, WithoutDatabaseTheSevenActionsAreOffAndTheMessageShowsOnce)
{
    start();
    TAppForm *f = AppForm;
    EXPECT_TRUE(f->isWindow());
    // Start-up without a database must show exactly one message box, with this text, caption and
    // flags.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Brak połączenia z bazą danych."));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Plombinki Elektryczne"));
    EXPECT_EQ(boxes[0].flags, 0x10u);
    EXPECT_EQ(f->DataBaseNameBtn->text(), QStringLiteral("Brak połączenia z bazą danych!"));
    for (QAction *a : sevenActions(f))
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // These actions need no database and must stay usable.
    for (QAction *a : {f->SettingsAction, f->HelpAction, f->HelpOpenWebAction, f->AboutAction, f->FilesExitAction})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    // The popup holds only the database actions, so every non-separator item must be disabled.
    for (QAction *a : f->MainPopupMenu->actions()) {
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->isEnabled());
        }
    }
    // Only the Settings and Exit buttons stay enabled; the other buttons follow their disabled
    // actions.
    for (QWidget *w : f->MainToolBar->Items()) {
        if (auto *b = qobject_cast<TToolButton *>(w)) {
            EXPECT_EQ(
                b->isEnabled(), b->defaultAction() == f->SettingsAction || b->defaultAction() == f->FilesExitAction)
                << b->objectName().toStdString();
        }
    }

    // Disabled shortcuts do nothing: no connection message from Ctrl+N, F5, Ctrl+P.
    QSignalSpy deleteSpy(f->DeleteAction, &QAction::triggered);
    f->ControlGrid->setFocus();
    QTest::keyClick(f->ControlGrid, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(f->ControlGrid, Qt::Key_F5);
    QTest::keyClick(f->ControlGrid, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(f->ControlGrid, Qt::Key_F8);
    // Still only the start-up box: none of the disabled shortcuts reached a handler.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(deleteSpy.count(), 0);

    // The register's Insert key calls the add operation directly: its guard reports.
    QTest::keyClick(f->ControlGrid, Qt::Key_Insert);
    // Insert bypasses the disabled action, so its own check shows a second box.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, QStringLiteral("Brak połączenia z bazą danych."));
}

TEST_F(MainWindow, WithDatabaseTheButtonNamesTheFileAndTheRegisterIsSortedByTheStoredColumn)
{
    // Three rows whose second values are Beta, Alfa, Gamma and third values O1, O2, O3.
    makeDatabase({{u"1"_s, u"Beta"_s, u"O1"_s}, {u"2"_s, u"Alfa"_s, u"O2"_s}, {u"3"_s, u"Gamma"_s, u"O3"_s}});
    storeSetting(QStringLiteral("GridSortCol"), QStringLiteral("string4"));
    start();
    TAppForm *f = AppForm;
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(f->DataBaseNameBtn->text(), QStringLiteral("Baza danych: ") + databaseFile());
    // Qt reads a hidden action as disabled: the state set shows once it is visible.
    f->AddFromObjAction->setVisible(true);
    for (QAction *a : sevenActions(f))
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    f->AddFromObjAction->setVisible(false);
    // The stored sort column becomes a descending ORDER BY clause.
    EXPECT_EQ(DataProt->OrderClause, QByteArray("ORDER BY string4 DESC "));
    // 3, 1, 2 matches a descending sort of the second values Gamma, Beta, Alfa; a sort on the
    // third values would give 3, 2, 1.
    EXPECT_EQ(registerNumbers(), (QStringList {u"3"_s, u"1"_s, u"2"_s}));
    // The register is sorted, yet no column shows a sort marker.
    for (int c = 0; c < f->ControlGrid->ColumnCount(); ++c)
        EXPECT_EQ(f->ControlGrid->SortMarker(c), TSortMarker::smNone);
    // After start-up, keyboard focus sits on the register grid.
    EXPECT_EQ(f->focusWidget(), f->ControlGrid);
}

TEST_F(MainWindow, EveryCloseRequestSavesTheFourSettings)
{
    start();
    struct Way
    {
        const char *name;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"exit action", [] { AppForm->FilesExitAction->trigger(); }},
        {"window close", [] { AppForm->close(); }},
        // As the window manager asks on Alt+F4 or the title bar's close button.
        {"window system close", [] { AppForm->windowHandle()->close(); }},
    };
    // Each round stores a different DataFile, so a value saved by an earlier way of closing cannot
    // pass a later check.
    int round = 0;
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        ++round;
        // The previous round's close hid the window; it is shown again so the next way has
        // something to close.
        AppForm->show();
        AppForm->ProgramSettings->DataFile
            = toAnsi(QStringLiteral("/tmp/baza ") + QString::number(round) + QStringLiteral(".mdb"));
        // The settings hold encoded bytes; reading back the Unicode string with "ąę" checks the
        // conversion both ways.
        AppForm->ProgramSettings->TemplatesDir = toAnsi(QStringLiteral("/tmp/szablony ąę"));
        AppForm->ProgramSettings->TemplateDefault = "";
        AppForm->ProgramSettings->GridSortCol = "string1";
        way.close();
        EXPECT_FALSE(AppForm->isVisible());
        EXPECT_EQ(storedSetting(QStringLiteral("DataFile")),
            QStringLiteral("/tmp/baza ") + QString::number(round) + QStringLiteral(".mdb"));
        EXPECT_EQ(storedSetting(QStringLiteral("TemplatesDir")), QStringLiteral("/tmp/szablony ąę"));
        EXPECT_EQ(storedSetting(QStringLiteral("TemplateDefault")), QString());
        EXPECT_EQ(storedSetting(QStringLiteral("GridSortCol")), QStringLiteral("string1"));
    }
}

namespace {

// Receives URLs in place of the desktop; the slot is found by the name passed to setUrlHandler,
// which needs Q_OBJECT and the moc include.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

TEST_F(MainWindow, HelpWebPageAndDatabaseButtonWork)
{
    start();
    // Drops the start-up box so that indexes below count only this test's messages.
    boxes.clear();
    TAppForm *f = AppForm;

    // F1: topic 1001 of the application's help file, here missing: reported.
    SetApplicationHelpFile(m_home.filePath(QStringLiteral("plombinki.chm")));
    f->ControlGrid->setFocus();
    QTest::keyClick(f->ControlGrid, Qt::Key_F1);
    ASSERT_EQ(boxes.size(), 1u);
    // The message must name the missing file's full path.
    EXPECT_TRUE(boxes[0].text.contains(m_home.filePath(QStringLiteral("plombinki.chm"))));
    EXPECT_EQ(boxes[0].flags, 0x10u);

    UrlCatcher catcher;
    // Sends https URLs to the catcher, so no browser starts; the handler is unset at once so later
    // code is not redirected.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    f->HelpOpenWebAction->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toString(), TAppForm::WebPageAddress());

    // The database button opens the options.
    QSignalSpy settings(f->SettingsAction, &QAction::triggered);
    bool optionsShown = false;
    // With OptionsDlg as context, the timer runs inside the dialog's modal loop; reject() ends
    // that loop so mouseClick returns.
    QTimer::singleShot(0, OptionsDlg, [&optionsShown] {
        optionsShown = OptionsDlg->isVisible();
        OptionsDlg->reject();
    });
    QTest::mouseClick(f->DataBaseNameBtn, Qt::LeftButton);
    // The database button works through SettingsAction, triggered exactly once.
    EXPECT_EQ(settings.count(), 1);
    EXPECT_TRUE(optionsShown);
}

TEST_F(MainWindow, SearchPanelLaysOutFieldAndButton)
{
    start();
    TAppForm *f = AppForm;
    // Three widths, the last too narrow for the field.
    for (int width : {1095, 600, 140}) {
        f->SearchPanel->resize(width, 57);
        QCoreApplication::processEvents();
        const int l = 25;
        // Field width is the panel width less the 81-pixel button and three 25-pixel gaps: 1095
        // gives 939, 600 gives 444, 140 gives -16.
        const int fieldWidth = width - 81 - 3 * l;
        EXPECT_EQ(f->ControlSearchEdit->x(), l);
        // A negative width is clamped to 0, as at 140 pixels.
        EXPECT_EQ(f->ControlSearchEdit->width(), std::max(fieldWidth, 0));
        // The button's x uses the unclamped width: at 140 pixels it sits at -16 + 50 = 34.
        EXPECT_EQ(f->RemoveFilterBtn->x(), fieldWidth + 2 * l);
        EXPECT_EQ(f->RemoveFilterBtn->y(), f->ControlSearchEdit->y());
        EXPECT_EQ(f->RemoveFilterBtn->size(), QSize(81, 22));
    }
    // It looks like the button it is, not like a label.
    EXPECT_FALSE(f->RemoveFilterBtn->isFlat());
}

// The program's start-up registers the kit's template designer, showing a sample label.
TEST_F(MainWindow, DesignReportOpensTheTemplateDesignerOnASampleLabel)
{
    start();
    QString number;
    bool modal = false;
    // No context object: the lambda runs once the designer's modal loop starts processing events.
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<DesignerWindow *>(QApplication::activeModalWidget());
        // Without a modal designer, number stays empty and the checks below fail.
        if (!window)
            return;
        modal = window->isModal();
        // Searches every rendered band for the text object named plombinkiNumer and keeps its
        // text.
        for (const PreparedPage &band : window->canvas()->rendering().bands)
            for (const PreparedObject &o : band.objects)
                if (const auto *t = std::get_if<PreparedText>(&o); t && t->name == u"plombinkiNumer"_s)
                    number = t->text.text;
        // Closing ends the modal loop, so DesignReport returns to the checks.
        window->close();
    });
    AppForm->frxReport->DesignReport(true, false);
    EXPECT_TRUE(modal);
    EXPECT_EQ(number, u"Plombinka nr: 1024"_s);
}

TEST(Forms, VariableIsSetBeforeTheConstructorRunsAndClearedWhenItThrows)
{
    struct Probe
    {
        // A function-local static pointer plays the part of a form's global variable.
        static Probe *&instance()
        {
            static Probe *p = nullptr;
            return p;
        }
        Probe *seen;
        // seen records the variable's value while the constructor runs.
        explicit Probe(bool fail) : seen(instance())
        {
            if (fail)
                throw Exception(QStringLiteral("nie"));
        }
    };
    forms::CreateForm(Probe::instance(), false);
    // Equal only if CreateForm assigned the variable before the constructor ran.
    EXPECT_EQ(Probe::instance()->seen, Probe::instance());
    Probe *first = Probe::instance();
    Probe *second = nullptr;
    EXPECT_THROW(forms::CreateForm(second, true), Exception);
    // A throwing constructor leaves the variable null rather than pointing at an object that was
    // never built.
    EXPECT_EQ(second, nullptr);
    forms::DestroyForms();
    // DestroyForms resets the created form's variable to null.
    EXPECT_EQ(Probe::instance(), nullptr);
    (void)first;
}

#include "mainwindow_test.moc"

TEST_F(MainWindow, AltPOpensTheFilesMenuOnEveryPressWithItsFirstItemReady)
{
    makeDatabase({{u"1"_s, u"K1"_s, u"O1"_s}});
    start();
    TAppForm *f = AppForm;
    // The form must be the active window for Alt shortcuts to reach its menu bar.
    QApplication::setActiveWindow(f);
    f->ControlGrid->setFocus();
    // "&Pliki" and "&Plombinki" share the letter: every press opens the first.
    for (int press = 0; press < 3; ++press) {
        QTest::keyClick(f->ControlGrid, Qt::Key_P, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() != nullptr; }, 2000))
            << "press " << press;
        EXPECT_EQ(QApplication::activePopupWidget(), f->MMenuFiles) << "press " << press;
        EXPECT_EQ(f->MMenuFiles->activeAction(), f->SettingsAction) << "press " << press;
        // The first Escape closes the popup; the second leaves the menu bar's keyboard mode before
        // the next press.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTest::keyClick(f->menuBar(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == nullptr; }, 2000));
    }
    // Enter on the item opened runs it: the options, not a new label.
    QSignalSpy added(f->AddEmptyAction, &QAction::triggered);
    bool optionsShown = false;
    QTimer::singleShot(0, OptionsDlg, [&optionsShown] {
        optionsShown = OptionsDlg->isVisible();
        OptionsDlg->reject();
    });
    QTest::keyClick(f->ControlGrid, Qt::Key_P, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == f->MMenuFiles; }, 2000));
    QTest::keyClick(f->MMenuFiles, Qt::Key_Return);
    // Gives queued events time to run before the flag and spy are read.
    QTest::qWait(50);
    EXPECT_TRUE(optionsShown);
    EXPECT_EQ(added.count(), 0);
    // A letter that one menu holds keeps the menu bar's own handling.
    QApplication::setActiveWindow(f);
    // "Pomo&c" is the only title with the letter C, so the help menu opens.
    QTest::keyClick(f->ControlGrid, Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    EXPECT_EQ(QApplication::activePopupWidget(), f->MMenuHelp);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
}
