// The main window's components: actions, menus, tool bar, search panel, grid and
// status bar, as the window is laid out.
#include "app/mainwindow.h"

#include "app/dialogs/dialoghandlers.h"
#include "app/menumnemonics.h"
#include "app/toolbar.h"
#include "app/toolbaricons.h"
#include "store/labelcolumns.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Each action is parented to owner, which deletes it. Category and hint are kept as dynamic
// properties, and the tool tip is shortHint's form of the hint, or empty when there is no hint.
QAction *makeAction(QObject *owner, const char *name, const QString &category, const QString &caption,
    const QKeySequence &shortcut = {}, const QString &hint = {})
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    action->setProperty("category", category);
    action->setProperty("hint", hint);
    action->setShortcut(shortcut);
    action->setToolTip(hint.isEmpty() ? QString() : shortHint(hint));
    // Menus show no pictures (the menus' image list holds none).
    action->setIconVisibleInMenu(false);
    return action;
}

} // namespace

void TAppForm::createActions()
{
    // Category strings that makeAction stores on each action; nextdate marks the three next-date
    // presets.
    const QString files = QStringLiteral("files"), help = QStringLiteral("help"), controls = QStringLiteral("controls"),
                  nextdate = QStringLiteral("nextdate");
    FilesExitAction = makeAction(
        this, "FilesExitAction", files, QStringLiteral("&Koniec"), {}, QStringLiteral("Kończy pracę programu"));
    AboutAction = makeAction(this, "AboutAction", help, QStringLiteral("O programie..."));
    PrintPreviewAction = makeAction(this, "PrintPreviewAction", files, QStringLiteral("&Drukuj"),
        QKeySequence(Qt::CTRL | Qt::Key_P), QStringLiteral("Wyświetla podgląd wydruku"));
    PreviewAction = makeAction(this, "PreviewAction", files, QStringLiteral("&Podgląd plombinki"), {},
        QStringLiteral("Wyświetla podgląd plombinki z możliwością edycji"));
    AddFromProtAction = makeAction(this, "AddFromProtAction", controls, QStringLiteral("Na podstawie protokołu"), {},
        QStringLiteral("Z protokołu|Dodaje plombinkę na podstawie protokołu."));
    AddFromObjAction = makeAction(this, "AddFromObjAction", controls, QStringLiteral("Na podstawie obiektu"));
    // Hidden: it shows in no menu or tool bar, and a hidden action cannot be triggered by the
    // user, though its handler below stays connected.
    AddFromObjAction->setVisible(false);
    AddEmptyAction = makeAction(
        this, "AddEmptyAction", controls, QStringLiteral("Nowa plombinka"), QKeySequence(Qt::CTRL | Qt::Key_N));
    AddCopyAction
        = makeAction(this, "AddCopyAction", controls, QStringLiteral("Kopiuj plombinkę"), QKeySequence(Qt::Key_F5));
    SettingsAction = makeAction(this, "SettingsAction", files, QStringLiteral("Opcje programu"));
    EditDetailsAction = makeAction(this, "EditDetailsAction", files, QStringLiteral("Edytuj plombinkę"));
    DeleteAction
        = makeAction(this, "DeleteAction", controls, QStringLiteral("Usuń plombinkę"), QKeySequence(Qt::Key_F8));
    // None of the three next-date presets goes into a menu, the tool bar or the window's action
    // list here; AddEmptyActionExecute calls Next5YearActionExecute directly for a new label.
    Next6MonthsAction
        = makeAction(this, "Next6MonthsAction", nextdate, QStringLiteral("Następne badania za &6 miesięcy"));
    Next1YearAction = makeAction(this, "Next1YearAction", nextdate, QStringLiteral("Następne badania za &1 rok"));
    Next5YearAction = makeAction(this, "Next5YearAction", nextdate, QStringLiteral("Następne badania za &5 lat"));
    HelpAction = makeAction(this, "HelpAction", help, QStringLiteral("Pomoc programu"), QKeySequence(Qt::Key_F1));
    HelpOpenWebAction = makeAction(this, "HelpOpenWebAction", help, QStringLiteral("Internetowa strona programu"));

    // An action's error is reported where the handler returns to Qt: an exception
    // carried on through Qt's own frames would skip their clean-up on its way to the
    // application's last-resort handler.
    const auto onTriggered = [this](QAction *action, void (TAppForm::*handler)()) {
        // The member pointer is captured by value and called through this, so the two virtual
        // handlers reach an override in a derived class.
        connect(action, &QAction::triggered, this,
            [this, handler] { RunDialogHandler([this, handler] { (this->*handler)(); }); });
    };
    onTriggered(FilesExitAction, &TAppForm::FilesExitActionExecute);
    onTriggered(AboutAction, &TAppForm::AboutActionExecute);
    onTriggered(PrintPreviewAction, &TAppForm::PrintPreviewActionExecute);
    onTriggered(AddFromProtAction, &TAppForm::AddFromProtActionExecute);
    onTriggered(AddFromObjAction, &TAppForm::AddFromObjActionExecute);
    onTriggered(AddEmptyAction, &TAppForm::AddEmptyActionExecute);
    onTriggered(AddCopyAction, &TAppForm::AddCopyActionExecute);
    onTriggered(SettingsAction, &TAppForm::SettingsActionExecute);
    onTriggered(EditDetailsAction, &TAppForm::EditDetailsActionExecute);
    onTriggered(DeleteAction, &TAppForm::DeleteActionExecute);
    onTriggered(Next6MonthsAction, &TAppForm::Next6MonthsActionExecute);
    onTriggered(Next1YearAction, &TAppForm::Next1YearActionExecute);
    onTriggered(Next5YearAction, &TAppForm::Next5YearActionExecute);
    onTriggered(HelpAction, &TAppForm::HelpActionExecute);
    onTriggered(HelpOpenWebAction, &TAppForm::HelpOpenWebActionExecute);

    // The window's shortcuts work wherever the focus is in it (menus closed included).
    addActions({FilesExitAction, AboutAction, PrintPreviewAction, AddFromProtAction, AddFromObjAction, AddEmptyAction,
        AddCopyAction, SettingsAction, EditDetailsAction, DeleteAction, HelpAction, HelpOpenWebAction});
}

void TAppForm::createMenus()
{
    MMenuFiles = menuBar()->addMenu(QStringLiteral("&Pliki"));
    MMenuFiles->setObjectName(QStringLiteral("MMenuFiles"));
    MMenuFiles->addAction(SettingsAction);
    MMenuFiles->addSeparator();
    MMenuFiles->addAction(PrintPreviewAction);
    MMenuFiles->addSeparator();
    MMenuFiles->addAction(FilesExitAction);

    MMenuNew = menuBar()->addMenu(QStringLiteral("&Plombinki"));
    MMenuNew->setObjectName(QStringLiteral("MMenuNew"));
    // AddFromObjAction is listed but hidden, so the menu shows three add commands.
    MMenuNew->addActions({AddEmptyAction, AddCopyAction, AddFromProtAction, AddFromObjAction});
    MMenuNew->addSeparator();
    MMenuNew->addAction(EditDetailsAction);
    MMenuNew->addSeparator();
    MMenuNew->addAction(DeleteAction);

    MMenuHelp = menuBar()->addMenu(QStringLiteral("Pomo&c"));
    MMenuHelp->setObjectName(QStringLiteral("MMenuHelp"));
    MMenuHelp->addAction(HelpAction);
    MMenuHelp->addSeparator();
    MMenuHelp->addAction(HelpOpenWebAction);
    MMenuHelp->addSeparator();
    MMenuHelp->addAction(AboutAction);
    // "&Pliki" and "&Plombinki" share Alt+P: it opens "&Pliki", the first, each time.
    new FirstMenuMnemonics(menuBar());

    // Made here and handed to the grid in createGrid, which must therefore run after createMenus.
    MainPopupMenu = new QMenu(this);
    MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
    MainPopupMenu->addAction(EditDetailsAction);
    MainPopupMenu->addSeparator();
    MainPopupMenu->addActions({AddEmptyAction, AddCopyAction, AddFromProtAction, AddFromObjAction});
    MainPopupMenu->addSeparator();
    MainPopupMenu->addAction(PrintPreviewAction);
    MainPopupMenu->addSeparator();
    MainPopupMenu->addAction(DeleteAction);
}

void TAppForm::createToolBar()
{
    // Icons are set on the actions themselves; makeAction's setIconVisibleInMenu(false) keeps them
    // out of the menus.
    AddEmptyAction->setIcon(toolPicture(TToolPicture::NewLabel));
    AddCopyAction->setIcon(toolPicture(TToolPicture::CopyLabel));
    EditDetailsAction->setIcon(toolPicture(TToolPicture::EditLabel));
    AddFromProtAction->setIcon(toolPicture(TToolPicture::FromProtocol));
    AddFromObjAction->setIcon(toolPicture(TToolPicture::FromObject));
    PrintPreviewAction->setIcon(toolPicture(TToolPicture::Print));
    SettingsAction->setIcon(toolPicture(TToolPicture::Settings));
    FilesExitAction->setIcon(toolPicture(TToolPicture::Exit));

    MainToolBar = new TToolBar(this);
    MainToolBar->setObjectName(QStringLiteral("MainToolBar"));
    MainToolBar->AddButton(AddEmptyAction, QStringLiteral("AddEmptyToolButton"));
    MainToolBar->AddButton(AddCopyAction, QStringLiteral("AddCopyToolButton"));
    MainToolBar->AddButton(EditDetailsAction, QStringLiteral("EditDetailsToolButton"));
    // The protocol button's own hint is the sentence alone, not the action's whole hint with its
    // part before the |.
    SelectProtToolButton = MainToolBar->AddButton(AddFromProtAction, QStringLiteral("SelectProtToolButton"));
    SelectProtToolButton->SetHint(QStringLiteral("Dodaje plombinkę na podstawie protokołu."));
    SelectObjToolButton = MainToolBar->AddButton(AddFromObjAction, QStringLiteral("SelectObjToolButton"));
    MainToolBar->AddSeparator(true);
    MainToolBar->AddButton(PrintPreviewAction, QStringLiteral("PrintPreviewToolButton"));
    MainToolBar->AddSeparator();
    MainToolBar->AddButton(SettingsAction, QStringLiteral("SettingsToolButton"));
    MainToolBar->AddSeparator();
    MainToolBar->AddButton(FilesExitAction, QStringLiteral("FilesExitToolButton"));
}

void TAppForm::createSearchPanel()
{
    SearchPanel = new QFrame(this);
    SearchPanel->setObjectName(QStringLiteral("SearchPanel"));
    SearchPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Fixed height, with children at absolute positions inside it: the edit at y 26, 22 pixels
    // high, ends at 48, within the 57-pixel panel.
    SearchPanel->setFixedHeight(57);

    ControlSearchEdit = new QLineEdit(SearchPanel);
    ControlSearchEdit->setObjectName(QStringLiteral("ControlSearchEdit"));
    ControlSearchEdit->setGeometry(25, 26, 200, 22);
    // The window's eventFilter sees this edit's events, as it does the panel's below.
    ControlSearchEdit->installEventFilter(this);

    SearchLabel = new QLabel(QStringLiteral("&Szukaj plombinki:"), SearchPanel);
    SearchLabel->setObjectName(QStringLiteral("SearchLabel"));
    // With the & in the caption, Alt+S moves the focus to the edit, not to the label.
    SearchLabel->setBuddy(ControlSearchEdit);
    SearchLabel->adjustSize();
    // Puts the label one pixel above the edit: a label 15 pixels high goes to y 26 - 15 - 1 = 10
    // and ends at 25.
    SearchLabel->move(25, 26 - SearchLabel->height() - 1);

    RemoveFilterBtn = new QPushButton(QStringLiteral("Usuń filtr"), SearchPanel);
    RemoveFilterBtn->setObjectName(QStringLiteral("RemoveFilterBtn"));
    // NoFocus: clicking the button leaves the focus where it was, in the search edit or the grid.
    RemoveFilterBtn->setFocusPolicy(Qt::NoFocus);
    // Starts at x 250, 25 pixels past the edit's right edge at 25 + 200 = 225, on the same row and
    // height.
    RemoveFilterBtn->setGeometry(250, 26, 81, 22);
    connect(RemoveFilterBtn, &QPushButton::clicked, this, [this] { RemoveFilterBtnClick(); });

    SearchPanel->installEventFilter(this);
}

void TAppForm::createGrid()
{
    ControlGrid = new TDBGrid(this);
    ControlGrid->setObjectName(QStringLiteral("ControlGrid"));
    ControlGrid->SetOptions(TGridOption::dgTitles | TGridOption::dgIndicator | TGridOption::dgRowSelect
        | TGridOption::dgAlwaysShowSelection | TGridOption::dgMultiSelect | TGridOption::dgTitleButtons
        | TGridOption::dgTabs);
    // Builds a column from the four settings each column here gives; everything else keeps
    // TGridColumn's defaults.
    auto column = [](QLatin1StringView field, const QString &title, int width, bool visible) {
        TGridColumn c;
        c.FieldName = field;
        c.Title = title;
        c.Width = width;
        c.Visible = visible;
        return c;
    };
    // The id column alone has no title, cannot be edited and is given a maximum width of 64, equal
    // to its starting width.
    TGridColumn id = column(labelcolumn::id, QString(), 64, true);
    id.ReadOnly = true;
    id.MaxWidth = 64;
    // Columns in display order; those with Visible false (title, description, customer address,
    // object location, both persons and the picture) are set up but hidden.
    ControlGrid->SetColumns({
        id,
        column(labelcolumn::number, QStringLiteral("Numer plombinki"), 100, true),
        column(labelcolumn::printDate, QStringLiteral("Data pomiarów"), 112, true),
        column(labelcolumn::nextDate, QStringLiteral("Następne pomiary"), 112, true),
        column(labelcolumn::title, QStringLiteral("Tytuł plombinki"), 150, false),
        column(labelcolumn::description, QStringLiteral("Opis plombinki"), 150, false),
        column(labelcolumn::customerName, QStringLiteral("Zleceniodawca"), 150, true),
        column(labelcolumn::customerAddress, QStringLiteral("Adres zleceniodawcy"), 150, false),
        column(labelcolumn::objectName, QStringLiteral("Obiekt"), 150, true),
        column(labelcolumn::objectLocation, QStringLiteral("Lokalizacja obiektu"), 150, false),
        column(labelcolumn::person1, QStringLiteral("Pomiary wykonał 1"), 150, false),
        column(labelcolumn::person2, QStringLiteral("Pomiary wykonał 2"), 150, false),
        column(labelcolumn::spare, QStringLiteral("Obrazek"), 150, false),
    });
    // The popup menu made in createMenus, so the grid's menu carries the same actions, and their
    // enabled state, as the main menus.
    ControlGrid->SetPopupMenu(MainPopupMenu);
    // The key comes by reference, so ControlGridKeyDown can change it for the caller.
    ControlGrid->OnKeyDown = [this](int &key, Qt::KeyboardModifiers shift) { ControlGridKeyDown(key, shift); };
    // The clicked column's index goes to ProtGridTitleClick.
    connect(ControlGrid, &TDBGrid::titleClick, this, [this](int c) { ProtGridTitleClick(c); });
    connect(ControlGrid, &TDBGrid::dblClick, this, [this] { ControlGridDblClick(); });
}

void TAppForm::createStatusBar()
{
    // statusBar() makes the window's status bar on its first call; this call is the one that makes
    // it.
    ElStatusBar1 = statusBar();
    ElStatusBar1->setObjectName(QStringLiteral("ElStatusBar1"));
    ElStatusBar1->setSizeGripEnabled(false);
    ElStatusBar1->setFixedHeight(21 + 4);

    ControlsDBNavigator = new TDBNavigator(ElStatusBar1);
    ControlsDBNavigator->setObjectName(QStringLiteral("ControlsDBNavigator"));
    // Seven buttons: moving, delete, post and refresh; there is no insert, edit or cancel button.
    ControlsDBNavigator->SetVisibleButtons({TNavigateBtn::nbFirst, TNavigateBtn::nbPrior, TNavigateBtn::nbNext,
        TNavigateBtn::nbLast, TNavigateBtn::nbDelete, TNavigateBtn::nbPost, TNavigateBtn::nbRefresh});
    ControlsDBNavigator->setFixedWidth(140);
    // The navigator's BeforeAction callback hands its button to
    // ControlsDBNavigatorBeforeNavBtnAction.
    ControlsDBNavigator->BeforeAction = [this](TNavigateBtn button) { ControlsDBNavigatorBeforeNavBtnAction(button); };
    // Stretch 0 with a fixed width of 140 keeps the navigator's size; the database button, added
    // with stretch 1, takes the rest of the bar.
    ElStatusBar1->addWidget(ControlsDBNavigator, 0);

    DataBaseNameBtn = new QPushButton(ElStatusBar1);
    DataBaseNameBtn->setObjectName(QStringLiteral("DataBaseNameBtn"));
    DataBaseNameBtn->setFlat(true);
    // NoFocus, like the filter button: a click does not take the focus from where it was.
    DataBaseNameBtn->setFocusPolicy(Qt::NoFocus);
    DataBaseNameBtn->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 4px; }"));
    // Ignored horizontally: the button's size hint, which grows with a long database path, does
    // not widen the status bar or the window, and the button gets only the room left to it.
    DataBaseNameBtn->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // A click opens the settings through SettingsAction, as DataBaseNameBtnClick triggers it.
    connect(DataBaseNameBtn, &QPushButton::clicked, this, [this] { DataBaseNameBtnClick(); });
    ElStatusBar1->addWidget(DataBaseNameBtn, 1);
}
