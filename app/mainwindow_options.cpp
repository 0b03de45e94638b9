// The main window's options command, its designer component and the about box.
#include "app/mainwindow.h"

#include "app/databaseconnect.h"
#include "app/dialogs/aboutdialog.h"
#include "app/dialogs/optionsdlg.h"
#include "app/forms.h"
#include "app/templates/labeltemplates.h"
#include "core/codepage.h"
#include "core/exception.h"
#include "report/report.h"
#include "report/reportdesigner.h"
#include "store/dataprot.h"
#include "store/settings.h"
#include "widgets/fileedits.h"

#include <QAction>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QTabWidget>

namespace {

// The help topic of the template designer.
const int kHelpContextDesigner = 1070;

// The folder part of a path: everything up to and including its last separator ("/",
// "\" or ":"), or empty text when it has none.
QString folderPart(const QString &path)
{
    // Starting at -1 makes a path without any separator give left(0), which is empty text. For
    // example, in "C:\data\x.mdb" the colon is at 1 and the last backslash at 7, so the result is
    // left(8), "C:\data\".
    qsizetype last = -1;
    for (QChar separator : {u'/', u'\\', u':'})
        last = std::max(last, path.lastIndexOf(separator));
    return path.left(last + 1);
}

} // namespace

// Each call builds a new designer and replaces any earlier one held by frxDesigner. Only the
// properties set here differ from the designer's defaults.
void TAppForm::createDesigner()
{
    frxDesigner = std::make_unique<ReportDesigner>();
    using R = ReportDesigner;
    // These flags shut off the page, report, variable, data, script, recent-file, load and preview
    // commands, so the designer works only on the template it is handed.
    frxDesigner->Restrictions = R::drDontDeletePage | R::drDontCreatePage | R::drDontChangePageOptions
        | R::drDontCreateReport | R::drDontLoadReport | R::drDontPreviewReport | R::drDontEditVariables
        | R::drDontChangeReportOptions | R::drDontEditReportData | R::drDontShowRecentFiles | R::drDontEditReportScript
        | R::drDontEditInternalDatasets;
    frxDesigner->TemplatesExt = QStringLiteral("tpl");
    frxDesigner->DefaultFont = ReportFont {};
    frxDesigner->DefaultFont.Name = QStringLiteral("Arial");
    frxDesigner->DefaultFont.Size = 9.75; // height -13: 13 pixels at 96 dpi
    frxDesigner->DefaultTextGapX = kLabelTextGapX;
    frxDesigner->HelpContext = kHelpContextDesigner;
    frxDesigner->DefaultMarginMm = 10.0;
    frxDesigner->DefaultPaperSize = 9; // A4
    frxDesigner->DefaultPortrait = true;
    frxDesigner->GradientEnd = QColor(218, 214, 182);
    frxDesigner->RTLLanguage = false;
    frxDesigner->MemoParentFont = false;
    // The lambda captures this. It cannot outlive the form, because the form owns the designer
    // through frxDesigner.
    frxDesigner->OnShow = [this](QWidget *designerWindow) { frxDesignerShow(designerWindow); };
}

// Hides every action of the designer's menu bar without removing any. A null window, or a plain
// widget with no direct QMenuBar child, is left as it is.
void TAppForm::frxDesignerShow(QWidget *designerWindow)
{
    if (!designerWindow)
        return;
    designerWindow->setWindowTitle(QStringLiteral("Edycja szablonu"));
    QMenuBar *bar = nullptr;
    // QMainWindow::menuBar() creates an empty bar when the window has none, so bar is null only on
    // the findChild branch.
    if (auto *window = qobject_cast<QMainWindow *>(designerWindow))
        bar = window->menuBar();
    else
        bar = designerWindow->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        return;
    for (QAction *item : bar->actions())
        item->setVisible(false);
}

// Fills the dialog from the settings and shows it modally. After OK it applies the data file, the
// default template, the templates folder and the connection state, in that order. Throws when
// OptionsDlg does not exist.
void TAppForm::SettingsActionExecute()
{
    if (!OptionsDlg)
        throw Exception(QStringLiteral("Okno opcji programu nie zostało utworzone."));
    TSettings &settings = *ProgramSettings;
    TOptionsDlg &dialog = *OptionsDlg;

    dialog.PageControl->setCurrentWidget(dialog.DBaseTabSheet);
    const QString dataFile = fromAnsi(settings.DataFile);
    dialog.DataFileEdit->SetText(dataFile);
    // The browser opens in the folder of the current data file. It is empty text when the path has
    // no separator.
    dialog.DataFileEdit->InitialDir = folderPart(dataFile);
    dialog.TemplateFileOpenEdit->SetText(fromAnsi(settings.TemplateDefault));

    // Cancel leaves the settings and the report as they were.
    if (dialog.ShowModal() != TOptionsDlg::mrOk)
        return;

    // Each step stores what it took over before the next one can fail.
    const AnsiString newDataFile = toAnsi(dialog.DataFileEdit->Text());
    // Only a changed path reconnects. The comparison is made on the AnsiString form.
    if (newDataFile != settings.DataFile)
        ConnectChosenDatabase(*DataProt, newDataFile, ProgramTitle);
    if (dialog.TemplateFileOpenEdit->Text() != fromAnsi(settings.TemplateDefault))
        settings.TemplateDefault = toAnsi(dialog.TemplateFileOpenEdit->Text());
    const QString templateDefault = fromAnsi(settings.TemplateDefault);
    // Runs even when the default did not change, so an existing default file is read into the
    // report after every OK. A missing file leaves the report's template as it is.
    if (QFileInfo(templateDefault).isFile())
        frxReport->LoadFromFile(templateDefault, true);
    // Stored on every OK, changed or not.
    settings.TemplatesDir = toAnsi(dialog.TemplateBrowseEdit->Path());
    // Comes last, so it sees the connection that ConnectChosenDatabase may have replaced.
    UpdateConnectionState();
}

void TAppForm::AboutActionExecute()
{
    if (!AboutDialog)
        throw Exception(QStringLiteral("Okno informacji o programie nie zostało utworzone."));
    AboutDialog->ShowModal();
}
