/*
 * Options dialog for the program's files: one tab names the database file and, for an Access-kind
 * file, the register that holds the labels; the other tab lists the templates in a folder. On the
 * templates tab, a listed template can be made the default or opened in the designer, and can be
 * uploaded over FTP. The constructor builds both tabs and wires their signals. Each showing that
 * the program starts centres the dialog, and FormShow resets the list, buttons and folder from the
 * program settings. ShowModal returns mrOk from OK and mrCancel from every other way of closing.
 */
#include "app/dialogs/optionsdlg.h"

#include "access/accessfile.h"
#include "app/dialogs/dialogplacement.h"
#include "app/forms.h"
#include "app/mainwindow.h"
#include "app/templates/labeltemplates.h"
#include "platform/application.h"
#include "platform/ftpclient.h"
#include "platform/helpviewer.h"
#include "platform/messagebox.h"
#include "report/report.h"
#include "report/reportdataset.h"
#include "report/reportdesigner.h"
#include "store/accessregister.h"
#include "store/settings.h"
#include "widgets/fileedits.h"
#include "widgets/shelllist.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const int kHelpContextOptions = 1060;

// Caption for message boxes and help: the application's title, or the fixed program name when
// there is no application instance or its title is empty.
QString programTitle()
{
    const TApplication *app = TApplication::Instance();
    return app && !app->Title().isEmpty() ? app->Title() : QStringLiteral("Plombinki Elektryczne");
}

// Makes a file edit's inner line edit read-only and bold, so its path comes from code such as
// SetText rather than from typing.
void makeReadOnlyBold(TFileOpenEdit *edit)
{
    edit->Edit->setReadOnly(true);
    QFont bold = edit->Edit->font();
    bold.setBold(true);
    edit->Edit->setFont(bold);
}

// autoDefault is off, so a focused button never takes over Enter; only btnOK is made default, so
// Enter anywhere in the dialog means OK.
QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The scratch report and the FTP client are owned through unique_ptr and live as long as the
// dialog; FormCreate runs last, once every widget exists.
TOptionsDlg::TOptionsDlg(QWidget *parent)
    : QDialog(parent), tmpfrxReport(std::make_unique<Report>()), FTPClient(std::make_unique<TFtpClient>()),
      m_helpContext(kHelpContextOptions)
{
    setObjectName(QStringLiteral("OptionsDlg"));
    setWindowTitle(QStringLiteral("Opcje programu"));
    setModal(true);
    // Fixed dialog border; centred on the main window, its parent.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PageControl = new QTabWidget(Panel);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(createDBasePage(), QStringLiteral("Pliki oraz bazy danych"));
    PageControl->addTab(createTemplatesPage(), QStringLiteral("Szablony wydruku"));
    auto *panelLayout = new QVBoxLayout(Panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    panelLayout->addWidget(PageControl);

    btnHelp = button(QStringLiteral("Pomo&c"), "btnHelp", this);
    btnOK = button(QStringLiteral("OK"), "btnOK", this);
    btnOK->setDefault(true);
    btnCancel = button(QStringLiteral("Anuluj"), "btnCancel", this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel, 1);
    layout->addLayout(buttons);
    // The fixed size together with MSWindowsFixedSizeDialogHint keeps the dialog from being
    // resized.
    setFixedSize(620, 460);

    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    // The codes passed to done are what exec, and so ShowModal, return.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // F1 anywhere in the dialog opens the same help as the Pomoc button.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { btnHelpClick(); });

    // The scratch report reads the labels as the main window's report does and holds
    // its own default page until a template is loaded into it.
    tmpfrxReport->SetTemplate(scratchReportTemplate());
    // Without AppForm the scratch report gets no dataset; templates can still be loaded into it.
    if (AppForm)
        tmpfrxReport->SetDataSet(AppForm->frxDBDataset.get());

    FormCreate();
}

TOptionsDlg::~TOptionsDlg() = default;

// The register rows show only for an existing file of Access kind: an empty path or a folder fails
// isFile and hides them. If a register already exists, its path is shown with the note that labels
// are saved there. Otherwise the path beside the data file is shown, with the note that it will be
// created on connecting. The path is HTML-escaped because the text is rich text with bold markup.
void TOptionsDlg::ShowRegisterFile()
{
    const QString dataFile = DataFileEdit->Text();
    const bool access = QFileInfo(dataFile).isFile() && isAccessKind(databaseFileKind(dataFile));
    RegisterFileLabel->setVisible(access);
    RegisterFileText->setVisible(access);
    if (!access)
        return;
    QString registerFile = accessregister::existingFile(dataFile);
    const bool made = !registerFile.isEmpty();
    if (!made)
        registerFile = accessregister::besideFile(dataFile);
    RegisterFileText->setText(QStringLiteral("<b>%1</b><br>%2")
                                  .arg(QDir::toNativeSeparators(registerFile).toHtmlEscaped(),
                                      made ? QStringLiteral("Plombinki są zapisywane w tym pliku; plik bazy danych "
                                                            "programu protokołów jest tylko odczytywany.")
                                           : QStringLiteral("Zostanie utworzony przy połączeniu z plikiem bazy danych "
                                                            "programu protokołów, który jest tylko odczytywany.")));
}

QWidget *TOptionsDlg::createDBasePage()
{
    DBaseTabSheet = new QWidget;
    DBaseTabSheet->setObjectName(QStringLiteral("DBaseTabSheet"));
    FilesGroupBox = new QGroupBox(QStringLiteral("Położenie plików programu "), DBaseTabSheet);
    DataFileLabel = new QLabel(QStringLiteral("Plik bazy danych:"), FilesGroupBox);
    DataFileEdit = new TFileOpenEdit(FilesGroupBox);
    DataFileEdit->setObjectName(QStringLiteral("DataFileEdit"));
    makeReadOnlyBold(DataFileEdit);
    DataFileEdit->setToolTip(QStringLiteral("Plik bazy danych w której znajdują się wszystkie dane"));
    DataFileEdit->Title = QStringLiteral("Wybierz plik bazy danych...");
    DataFileEdit->Filter = QStringLiteral("Pliki bazy danych TARVEX+|*.mdb");
    DataFileLabel->setBuddy(DataFileEdit->Edit);

    // The protocol program's Access file keeps no labels: they live in its register,
    // a file of this program, named here as soon as such a file is chosen.
    RegisterFileLabel = new QLabel(QStringLiteral("Rejestr plombinek:"), FilesGroupBox);
    RegisterFileText = new QLabel(FilesGroupBox);
    RegisterFileText->setObjectName(QStringLiteral("RegisterFileText"));
    RegisterFileText->setWordWrap(true);
    RegisterFileText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Re-run on every change of the path, so the register rows follow a newly chosen file while
    // the dialog is open.
    connect(DataFileEdit, &TFileOpenEdit::textChanged, this, [this] { ShowRegisterFile(); });

    auto *group = new QVBoxLayout(FilesGroupBox);
    group->addWidget(DataFileLabel);
    group->addWidget(DataFileEdit);
    group->addWidget(RegisterFileLabel);
    group->addWidget(RegisterFileText);
    auto *page = new QVBoxLayout(DBaseTabSheet);
    page->addWidget(FilesGroupBox);
    page->addStretch(1);
    return DBaseTabSheet;
}

QWidget *TOptionsDlg::createTemplatesPage()
{
    TemplatesTabSheet = new QWidget;
    TemplatesTabSheet->setObjectName(QStringLiteral("TemplatesTabSheet"));

    TemplatesGroupBox = new QGroupBox(QStringLiteral("Folder szablonów wydruku"), TemplatesTabSheet);
    TemplateBrowseEdit = new TBrowseEdit(TemplatesGroupBox);
    TemplateBrowseEdit->setObjectName(QStringLiteral("TemplateBrowseEdit"));
    auto *group = new QVBoxLayout(TemplatesGroupBox);
    group->addWidget(TemplateBrowseEdit);

    TemplateFileOpenEdit = new TFileOpenEdit(TemplatesTabSheet);
    TemplateFileOpenEdit->setObjectName(QStringLiteral("TemplateFileOpenEdit"));
    makeReadOnlyBold(TemplateFileOpenEdit);
    TemplateFileOpenEdit->setToolTip(QStringLiteral("Domyślny szablon wydruku"));
    TemplateFileOpenEdit->Title = QStringLiteral("Wybierz plik szablonu wydruku...");
    TemplateFileOpenEdit->Filter = QStringLiteral("Szablony programu Plombinki Elektryczne|*.tpl");
    TemplateFileLabel = new QLabel(QStringLiteral("&Domyślny szablon wydruku:"), TemplatesTabSheet);
    TemplateFileLabel->setObjectName(QStringLiteral("TemplateFileLabel"));
    TemplateFileLabel->setBuddy(TemplateFileOpenEdit->Edit);

    // The shell folder is a non-visual helper owned by the dialog; its *.tpl filter limits what
    // the list shows.
    TemplateShellFolder = new TShellFolder(this);
    TemplateShellFolder->setObjectName(QStringLiteral("TemplateShellFolder"));
    TemplateShellFolder->Filter = QStringLiteral("*.tpl");
    LMDShellList = new TShellList(TemplatesTabSheet);
    LMDShellList->setObjectName(QStringLiteral("LMDShellList"));
    LMDShellList->SetShellFolder(TemplateShellFolder);
    // Asked only for files that the desktop's trash cannot take: they would be gone.
    LMDShellList->Confirm = [](const QStringList &paths) {
        QStringList names;
        for (const QString &path : paths)
            names.append(QStringLiteral("\"%1\"").arg(QFileInfo(path).fileName()));
        const QString question = paths.size() == 1
            ? QStringLiteral("Pliku szablonu %1 nie można przenieść do kosza. Czy usunąć go na stałe?")
                  .arg(names.first())
            : QStringLiteral("Plików szablonów %1 nie można przenieść do kosza. Czy usunąć je na stałe?")
                  .arg(names.join(QStringLiteral(", ")));
        return MessageBox(question, programTitle(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    };
    // Lists the failed file names unquoted, joined by commas, in one error box.
    LMDShellList->ReportFailure = [](const QStringList &paths) {
        QStringList names;
        for (const QString &path : paths)
            names.append(QFileInfo(path).fileName());
        MessageBox(QStringLiteral("Nie można usunąć pliku szablonu: %1.").arg(names.join(QStringLiteral(", "))),
            programTitle(), MB_OK | MB_ICONERROR);
    };

    GetFromNetBtn = button(QStringLiteral("Szablony z plombinki.pl"), "GetFromNetBtn", TemplatesTabSheet);
    SendToNetBtn = button(QStringLiteral("Wyślij na plombinki.pl"), "SendToNetBtn", TemplatesTabSheet);
    // The exchange buttons are hidden, but their click handlers are still connected below.
    GetFromNetBtn->setVisible(false);
    SendToNetBtn->setVisible(false);
    btnSetTemplate = button(QStringLiteral("Ustaw szablon domyślny"), "btnSetTemplate", TemplatesTabSheet);
    btnEdit = button(QStringLiteral("Edytuj szablon"), "btnEdit", TemplatesTabSheet);

    auto *left = new QVBoxLayout;
    left->addWidget(TemplatesGroupBox);
    left->addWidget(TemplateFileLabel);
    left->addWidget(TemplateFileOpenEdit);
    left->addWidget(LMDShellList, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(GetFromNetBtn);
    right->addWidget(SendToNetBtn);
    right->addStretch(1);
    right->addWidget(btnSetTemplate);
    right->addWidget(btnEdit);
    auto *page = new QHBoxLayout(TemplatesTabSheet);
    page->addLayout(left, 1);
    page->addLayout(right);

    // A folder changed in the browse edit re-lists the shell folder at once.
    connect(TemplateBrowseEdit, &TBrowseEdit::changed, this, [this] { TemplateBrowseEditChange(); });
    connect(LMDShellList, &TShellList::selectItem, this,
        [this](const QString &item, bool selected) { LMDShellListSelectItem(item, selected); });
    connect(LMDShellList, &TShellList::opened, this, [this] { LMDShellListDblClick(); });
    connect(btnSetTemplate, &QPushButton::clicked, this, [this] { btnSetTemplateClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });
    connect(GetFromNetBtn, &QPushButton::clicked, this, [this] { GetFromNetBtnClick(); });
    connect(SendToNetBtn, &QPushButton::clicked, this, [this] { SendToNetBtnClick(); });
    return TemplatesTabSheet;
}

// The result is reset to 0 before exec, so a result left from an earlier showing is not reported
// again.
int TOptionsDlg::ShowModal()
{
    setResult(0);
    return exec();
}

void TOptionsDlg::reject()
{
    // Esc and closing the window count as "Anuluj".
    done(mrCancel);
}

// Spontaneous show events, which come from the window system, are skipped, so centring and
// FormShow run only when the program shows the dialog.
void TOptionsDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    CentreOverOwner(this);
    FormShow();
}

void TOptionsDlg::FormCreate() { }

// The settings are re-read on every showing, so a folder changed in the list but not kept is
// replaced by the stored one.
void TOptionsDlg::FormShow()
{
    ShowRegisterFile();
    // The dialog is shown again with the list of its last showing: no template may look
    // chosen while the buttons are off.
    LMDShellList->clearSelection();
    btnSetTemplate->setEnabled(false);
    btnEdit->setEnabled(false);
    SendToNetBtn->setEnabled(false);
    // The stored folder is converted with fromAnsi; without AppForm it is empty.
    const QString folder = AppForm ? fromAnsi(AppForm->ProgramSettings->TemplatesDir) : QString();
    TemplateBrowseEdit->SetPath(folder);
    // ChangeFolder is also called directly, so the list follows the stored folder whatever SetPath
    // signals.
    TemplateShellFolder->ChangeFolder(folder);
}

void TOptionsDlg::TemplateBrowseEditChange() { TemplateShellFolder->ChangeFolder(TemplateBrowseEdit->Path()); }

void TOptionsDlg::LMDShellListSelectItem(const QString &, bool selected)
{
    // The buttons follow the item whose state changed, not the whole selection.
    btnSetTemplate->setEnabled(selected);
    btnEdit->setEnabled(selected);
    SendToNetBtn->setEnabled(selected);
}

// Double-clicking (opening) a template does the same as the Edytuj button.
void TOptionsDlg::LMDShellListDblClick() { btnEditClick(); }

// The template is loaded into the scratch report as a check: only a file that loads is shown as
// the default. Nothing is written to the settings here.
void TOptionsDlg::btnSetTemplateClick()
{
    const QString selected = LMDShellList->FirstSelectedPath();
    if (selected.isEmpty())
        return;
    if (tmpfrxReport->LoadFromFile(selected, false))
        TemplateFileOpenEdit->SetText(selected);
}

// The designer's template, open and save folders are pointed at the listed folder, even when the
// load below fails. The file name is set after a successful load, so the designer works on that
// file.
void TOptionsDlg::btnEditClick()
{
    const QString selected = LMDShellList->FirstSelectedPath();
    if (selected.isEmpty())
        return;
    if (ReportDesigner *designer = AppForm ? AppForm->frxDesigner.get() : nullptr) {
        const QString folder = TemplateBrowseEdit->Path();
        designer->TemplateDir = folder;
        designer->OpenDir = folder;
        designer->SaveDir = folder;
        designer->TemplatesExt = QStringLiteral("tpl");
    }
    if (!tmpfrxReport->LoadFromFile(selected, false))
        return;
    tmpfrxReport->SetFileName(selected);
    tmpfrxReport->DesignReport(true, false);
}

void TOptionsDlg::btnHelpClick() { ShowHelpContext(m_helpContext, programTitle()); }

// Returns at once if already connected. A failed connection throws nothing out of here; it leaves
// Connected false, which inExchangeFolder checks.
void TOptionsDlg::connectToExchange()
{
    if (FTPClient->Connected())
        return;
    try {
        FTPClient->Host = ExchangeHost;
        FTPClient->Port = ExchangePort;
        FTPClient->Username = QStringLiteral("anonymous");
        FTPClient->Password = QStringLiteral("zubrowaty");
        FTPClient->Passive = true;
        FTPClient->Connect();
    } catch (...) {
        // The exchange reports nothing.
    }
}

// Runs work inside the exchange's working folder. Any exception from ChangeDir or from work ends
// it silently, and the client is then disconnected in every case where it had connected.
void TOptionsDlg::inExchangeFolder(const std::function<void()> &work)
{
    connectToExchange();
    if (!FTPClient->Connected())
        return;
    try {
        FTPClient->ChangeDir(QStringLiteral("plombinki"));
        work();
    } catch (...) {
        // The exchange reports nothing.
    }
    FTPClient->Disconnect();
}

// Uploads the first selected template in binary mode, under its own file name, into the subfolder
// opened here.
void TOptionsDlg::SendToNetBtnClick()
{
    inExchangeFolder([this] {
        FTPClient->ChangeDir(QStringLiteral("szablony"));
        FTPClient->SetTransferType(TFtpClient::TransferType::Binary);
        const QString selected = LMDShellList->FirstSelectedPath();
        FTPClient->Put(selected, QFileInfo(selected).fileName());
    });
}

void TOptionsDlg::GetFromNetBtnClick()
{
    inExchangeFolder([this] { FTPClient->SetTransferType(TFtpClient::TransferType::Binary); });
}
