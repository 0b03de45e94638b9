/*
 * Builds the main window and handles its show, close and connection state. The constructor lays
 * out the tool bar, search panel and grid in one column, then sets up the report and its data set,
 * the designer and the settings. The first show queues FormShow, which refreshes the connection
 * state. Closing stores a label left in editing, then saves the settings.
 */
#include "app/mainwindow.h"

#include "app/dialogs/printcontrolsdlg.h"
#include "app/forms.h"
#include "app/printing/labelprint.h"
#include "app/templates/labeldataset.h"
#include "app/templates/labeltemplates.h"
#include "app/toolbar.h"
#include "core/codepage.h"
#include "core/exception.h"
#include "platform/errorreport.h"
#include "platform/helpviewer.h"
#include "platform/messagebox.h"
#include "platform/webpage.h"
#include "report/report.h"
#include "report/reportdataset.h"
#include "report/reportdesigner.h"
#include "store/dataprot.h"
#include "store/labelcolumns.h"
#include "store/settings.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFontDatabase>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const int HelpContextMain = 1001;

QFont windowFont()
{
    // Tahoma is not on Linux: DejaVu Sans (installed with the program) at the same
    // pixel height, else the system font.
    QFont font(QStringLiteral("DejaVu Sans"));
    if (!QFontDatabase::families().contains(font.family()))
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(12);
    return font;
}

} // namespace

TAppForm::TAppForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("AppForm"));
    setWindowTitle(QStringLiteral("Plombinki Elektryczne"));
    setFont(windowFont());
    resize(1095, 697);

    // The order counts: the menus take the actions made first, the tool bar puts icons on those
    // actions, and the grid is given the popup menu that createMenus makes.
    createActions();
    createMenus();
    createToolBar();
    createSearchPanel();
    createGrid();
    createStatusBar();

    auto *client = new QWidget(this);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MainToolBar);
    layout->addWidget(SearchPanel);
    layout->addWidget(ControlGrid, 1);
    setCentralWidget(client);

    // The data set is set up before the report is pointed at it; BindDataModule later points it at
    // the data module's print query, or at nothing.
    frxDBDataset = std::make_unique<ReportDataSet>();
    setUpLabelDataSet(*frxDBDataset);
    frxReport = std::make_unique<Report>();
    frxReport->SetTemplate(builtInLabelTemplate());
    frxReport->SetDataSet(frxDBDataset.get());
    createDesigner();

    ProgramSettings = std::make_unique<TSettings>();
    ProgramSettings->LoadFromRegistry();
    ProgramTitle = QStringLiteral("Plombinki Elektryczne");
    ProgramVersion = QStringLiteral("8.22.2022");
}

TAppForm::~TAppForm() = default;

QString TAppForm::WebPageAddress() { return QStringLiteral("https://plombinki.pl"); }

void TAppForm::BindDataModule(TDataProt *dataModule)
{
    // A null data module unbinds the grid, the navigator and the report's data set together.
    TDataSource *source = dataModule ? &dataModule->ControlSrc : nullptr;
    ControlGrid->SetDataSource(source);
    ControlsDBNavigator->SetDataSource(source);
    frxDBDataset->DataSet = dataModule ? &dataModule->ControlPrintQuery : nullptr;
}

bool TAppForm::connected() const { return DataProt && DataProt->ADOConnection.Connected(); }

void TAppForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show runs FormShow; a later show, after the window was hidden, skips it.
    if (m_shown)
        return;
    m_shown = true;
    // After the show has been handled, so that the window is up under the message.
    QMetaObject::invokeMethod(
        this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void TAppForm::FormShow()
{
    UpdateConnectionState();
    if (ControlGrid->isEnabled() && ControlGrid->isVisible())
        ControlGrid->setFocus();
}

void TAppForm::closeEvent(QCloseEvent *event)
{
    // Starts true, so an exception out of FormCloseQuery, whether thrown before or after CanClose
    // is set, still lets the window close.
    bool canClose = true;
    try {
        FormCloseQuery(canClose);
    } catch (...) {
        // The settings could not be written: say so, but let the user leave; keeping
        // the window open would refuse every later close the same way.
        ShowErrorReport(std::current_exception(), ProgramTitle);
    }
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TAppForm::FormCloseQuery(bool &CanClose)
{
    // Settings are saved only when the close goes on: answering No in storeEditedLabel leaves the
    // window open and the settings unsaved.
    CanClose = storeEditedLabel();
    if (CanClose)
        ProgramSettings->SaveToRegistry();
}

bool TAppForm::storeEditedLabel()
{
    if (!DataProt)
        return true;
    TADOQuery &query = DataProt->ControlQuery;
    if (!query.Editing())
        return true;
    // The exception is kept, and the question is asked only after the catch block has ended.
    std::exception_ptr failure;
    try {
        query.Post();
        return true;
    } catch (...) {
        failure = std::current_exception();
    }
    const QString number = query.FieldByName(labelcolumn::number).AsString();
    // Shows the label's number and the error's text; MB_DEFBUTTON2 makes No the default, so Enter
    // keeps the program open with the changes still in editing.
    const int answer = MessageBox(QStringLiteral("Zmian plombinki nr %1 nie można zapisać:\n%2\n\nZakończyć program "
                                                 "bez zapisania tych zmian?")
                                      .arg(number, errorReportText(failure)),
        ProgramTitle, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    if (answer != IDYES)
        return false;
    // Yes drops the unposted changes, so no label is left in editing when the program ends.
    query.Cancel();
    return true;
}

void TAppForm::ShowConnectionMessage()
{
    MessageBox(QStringLiteral("Brak połączenia z bazą danych."), ProgramTitle, MB_OK | MB_ICONERROR);
}

bool TAppForm::CheckConnection()
{
    if (connected())
        return true;
    ShowConnectionMessage();
    return false;
}

void TAppForm::ShowStoreNotices()
{
    for (const TStoreNotice &notice : DataProt->TakeNotices())
        MessageBox(notice.text, ProgramTitle, MB_OK | (notice.problem ? MB_ICONWARNING : MB_ICONINFORMATION));
}

void TAppForm::UpdateConnectionState()
{
    ShowStoreNotices();
    const bool open = connected();
    // Settings, help and exit are left out of this list and stay enabled without a connection; the
    // database button reaches the settings through SettingsAction.
    for (QAction *action : {AddEmptyAction, AddCopyAction, AddFromProtAction, PrintPreviewAction, DeleteAction,
             AddFromObjAction, EditDetailsAction})
        action->setEnabled(open);
    QString caption = open ? fromAnsi(toAnsi(QStringLiteral("Baza danych: ")) + ProgramSettings->DataFile)
                           : QStringLiteral("Brak połączenia z bazą danych!");
    // An Access file keeps no labels: they live in its register, which is named too.
    if (open && !DataProt->RegisterFile().isEmpty())
        caption += QStringLiteral("   Rejestr plombinek: ") + QDir::toNativeSeparators(DataProt->RegisterFile());
    // A single & in a button's text marks a mnemonic, so each one is doubled: a data file such as
    // C:\A&B.mdb then shows its ampersand.
    DataBaseNameBtn->setText(caption.replace(u'&', QStringLiteral("&&")));
    if (!open)
        ShowConnectionMessage();
}

// close() goes through closeEvent, so the exit action stores a label in editing and saves the
// settings like any other close.
void TAppForm::FilesExitActionExecute() { close(); }

void TAppForm::DataBaseNameBtnClick() { SettingsAction->trigger(); }

void TAppForm::HelpActionExecute() { ShowHelpContext(HelpContextMain, ProgramTitle); }

void TAppForm::HelpOpenWebActionExecute() { OpenWebPage(WebPageAddress(), ProgramTitle); }

void TAppForm::PrintPreviewActionExecute()
{
    if (!CheckConnection())
        return;
    // Thrown as an Exception: when the action runs this, the exception reaches RunDialogHandler
    // and is reported there.
    if (!PrintControlsDlg)
        throw Exception(QStringLiteral("Okno listy wydruku nie zostało utworzone."));
    LabelPrint {*ControlGrid, *ProgramSettings, *frxReport, *frxDBDataset, *PrintControlsDlg}.Execute();
}
