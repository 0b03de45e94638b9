/*
 * Builds the label editor: a right-hand column of field editors bound, when DataProt exists, to
 * its ControlSrc; a report preview on the left; and a button row. Each non-spontaneous show
 * centres the dialog, focuses the number and saves Page1's columns and paper size. PreviewBtnClick
 * then stores the current record, points ControlPrintQuery at that record's id and renders the
 * report with the page narrowed to a single column. Closing goes through done, which writes every
 * editor's pending text and refuses to close on a refusal. FormClose then puts the saved page
 * geometry back. Focus events caught by eventFilter tint the focused editor.
 */
#include "app/dialogs/editdetailsdlg.h"

#include "app/dialogs/dialogbutton.h"
#include "app/dialogs/dialoghandlers.h"
#include "app/dialogs/dialogplacement.h"
#include "app/forms.h"
#include "app/mainwindow.h"
#include "platform/errorreport.h"
#include "platform/helpviewer.h"
#include "report/previewwidget.h"
#include "report/report.h"
#include "report/reportpage.h"
#include "store/dataprot.h"
#include "store/labelcolumns.h"
#include "widgets/dbcombobox.h"
#include "widgets/dbdateedit.h"
#include "widgets/dbedit.h"
#include "widgets/headerpanel.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const int kHelpContextEditor = 1030;
// Width of the captions beside the editors, the same in every section, so that the
// editors of all sections line up.
const int kCaptionWidth = 118;

TDBEdit *makeEdit(QWidget *parent, const char *name, QLatin1StringView field)
{
    auto *edit = new TDBEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetDataField(field);
    return edit;
}

TDBComboBox *makeCombo(QWidget *parent, const char *name, QLatin1StringView field, const QStringList &items)
{
    auto *combo = new TDBComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->addItems(items);
    combo->SetDataField(field);
    return combo;
}

TDBDateEdit *makeCalendar(QWidget *parent, const char *name, QLatin1StringView field)
{
    auto *calendar = new TDBDateEdit(parent);
    calendar->setObjectName(QLatin1String(name));
    calendar->SetDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    calendar->SetDataField(field);
    return calendar;
}

QLabel *makeCaption(QWidget *parent, const QString &text, const char *name = nullptr)
{
    auto *label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QLatin1String(name));
    label->setFixedWidth(kCaptionWidth);
    return label;
}

// The line edit that shows an editor's text (a combo box's own edit).
QLineEdit *textOf(QWidget *editor)
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        return line;
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        return combo->lineEdit();
    // Returns null for any other widget; callers then skip selecting text.
    return nullptr;
}

} // namespace

TEditDetailsDlg::TEditDetailsDlg(QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint),
      m_helpContext(kHelpContextEditor)
{
    setObjectName(QStringLiteral("EditDetailsDlg"));
    setWindowTitle(QStringLiteral("Edycja danych plombinki"));
    // Not above every window, as its design has it: above the main window as its dialog,
    // and below the help viewer opened from it, which would be unreadable under it.
    setModal(true);
    // Fixed size: the layouts below only share out this 806 by 557 area.
    setFixedSize(806, 557);

    // The editing column on the right.
    EditSimplePanel = new QWidget(this);
    EditSimplePanel->setObjectName(QStringLiteral("EditSimplePanel"));
    // The editing column keeps 406 pixels; the preview, added with stretch 1, takes what remains
    // of the width.
    EditSimplePanel->setFixedWidth(406);

    IDHeaderPanel = new THeaderPanel(QStringLiteral("Identyfikacja"), EditSimplePanel);
    IDHeaderPanel->setObjectName(QStringLiteral("IDHeaderPanel"));
    String1Edit = makeEdit(IDHeaderPanel->Body(), "String1Edit", labelcolumn::number);
    String2ComboBox = makeCombo(IDHeaderPanel->Body(), "String2ComboBox", labelcolumn::title,
        {QStringLiteral("Plombinka z Pomiarów"), QStringLiteral("Plombinka z Oględzin"),
            QStringLiteral("Plombinka z Przeglądu")});
    String3ComboBox = makeCombo(IDHeaderPanel->Body(), "String3ComboBox", labelcolumn::description,
        {QStringLiteral("Badanie samoczynnego wyłączenia."), QStringLiteral("Badanie rezystancji izolacji."),
            QStringLiteral("Oględziny zabezpieczeń, instalacji i urządzeń.")});
    TitleLabel = makeCaption(IDHeaderPanel->Body(), QStringLiteral("Tytuł plombinki"), "TitleLabel");
    LMDLabel1 = makeCaption(IDHeaderPanel->Body(), QStringLiteral("Opis plombinki"), "LMDLabel1");
    // labelled builds each section's grid and records each editor's caption for EditorCaption.
    labelled(IDHeaderPanel,
        {{String1Edit, makeCaption(IDHeaderPanel->Body(), QStringLiteral("Numer plombinki"))},
            {String2ComboBox, TitleLabel}, {String3ComboBox, LMDLabel1}});

    CustHeaderPanel = new THeaderPanel(QStringLiteral("Zleceniodawca"), EditSimplePanel);
    CustHeaderPanel->setObjectName(QStringLiteral("CustHeaderPanel"));
    String4Edit = makeEdit(CustHeaderPanel->Body(), "String4Edit", labelcolumn::customerName);
    String5Edit = makeEdit(CustHeaderPanel->Body(), "String5Edit", labelcolumn::customerAddress);
    labelled(CustHeaderPanel,
        {{String4Edit, makeCaption(CustHeaderPanel->Body(), QStringLiteral("Nazwa"))},
            {String5Edit, makeCaption(CustHeaderPanel->Body(), QStringLiteral("Adres"))}});

    ObjHeaderPanel = new THeaderPanel(QStringLiteral("Obiekt"), EditSimplePanel);
    ObjHeaderPanel->setObjectName(QStringLiteral("ObjHeaderPanel"));
    String6Edit = makeEdit(ObjHeaderPanel->Body(), "String6Edit", labelcolumn::objectName);
    String7Edit = makeEdit(ObjHeaderPanel->Body(), "String7Edit", labelcolumn::objectLocation);
    labelled(ObjHeaderPanel,
        {{String6Edit, makeCaption(ObjHeaderPanel->Body(), QStringLiteral("Nazwa"))},
            {String7Edit, makeCaption(ObjHeaderPanel->Body(), QStringLiteral("Lokalizacja"))}});

    UsersHeaderPanel = new THeaderPanel(QStringLiteral("Wykonawca"), EditSimplePanel);
    UsersHeaderPanel->setObjectName(QStringLiteral("UsersHeaderPanel"));
    String8Edit = makeEdit(UsersHeaderPanel->Body(), "String8Edit", labelcolumn::person1);
    String9Edit = makeEdit(UsersHeaderPanel->Body(), "String9Edit", labelcolumn::person2);
    labelled(UsersHeaderPanel,
        {{String8Edit, makeCaption(UsersHeaderPanel->Body(), QStringLiteral("Wykonał 1"))},
            {String9Edit, makeCaption(UsersHeaderPanel->Body(), QStringLiteral("Wykonał 2"))}});

    DateHeaderPanel = new THeaderPanel(QStringLiteral("Daty pomiarów"), EditSimplePanel);
    DateHeaderPanel->setObjectName(QStringLiteral("DateHeaderPanel"));
    PrintDateCalendar = makeCalendar(DateHeaderPanel->Body(), "PrintDateCalendar", labelcolumn::printDate);
    NextDateCalendar = makeCalendar(DateHeaderPanel->Body(), "NextDateCalendar", labelcolumn::nextDate);
    labelled(DateHeaderPanel,
        {{PrintDateCalendar, makeCaption(DateHeaderPanel->Body(), QStringLiteral("Data pomiarów"))},
            {NextDateCalendar, makeCaption(DateHeaderPanel->Body(), QStringLiteral("Następne pomiary"))}});
    // Named by the section but never shown: the section has no header button.
    NextDateMenu = new QMenu(this);
    NextDateMenu->setObjectName(QStringLiteral("NextDateMenu"));
    for (int i = 0; i < 3; ++i)
        NextDateMenu->addAction(QString());

    auto *column = new QVBoxLayout(EditSimplePanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (THeaderPanel *section : {IDHeaderPanel, CustHeaderPanel, ObjHeaderPanel, UsersHeaderPanel, DateHeaderPanel})
        column->addWidget(section);
    column->addStretch(1);

    // The preview on the left.
    LMDHeaderPanel1 = new THeaderPanel(QStringLiteral("Podgląd &szablonu"), this);
    LMDHeaderPanel1->setObjectName(QStringLiteral("LMDHeaderPanel1"));
    PreviewPopupMenu = new QMenu(this);
    PreviewPopupMenu->setObjectName(QStringLiteral("PreviewPopupMenu"));
    PreviewManu = PreviewPopupMenu->addAction(QStringLiteral("Odśwież podgląd"));
    PreviewManu->setObjectName(QStringLiteral("PreviewManu"));
    // The refresh action is reached from the preview section's header menu.
    LMDHeaderPanel1->SetHeaderMenu(PreviewPopupMenu);
    frxPreview = new PreviewWidget(LMDHeaderPanel1->Body());
    frxPreview->setObjectName(QStringLiteral("frxPreview"));
    LMDHeaderPanel1->SetBuddy(frxPreview);
    PreviewNote = new QLabel(LMDHeaderPanel1->Body());
    PreviewNote->setObjectName(QStringLiteral("PreviewNote"));
    PreviewNote->setWordWrap(true);
    PreviewNote->setContentsMargins(6, 4, 6, 4);
    // Hidden until FormShow finds that the template has no Page1.
    PreviewNote->hide();
    PreviewError = new QLabel(LMDHeaderPanel1->Body());
    PreviewError->setObjectName(QStringLiteral("PreviewError"));
    PreviewError->setWordWrap(true);
    PreviewError->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PreviewError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PreviewError->setContentsMargins(12, 12, 12, 12);
    // PreviewError and frxPreview share the body with equal stretch; showPreviewError shows
    // exactly one of them.
    PreviewError->hide();
    auto *previewLayout = new QVBoxLayout(LMDHeaderPanel1->Body());
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(0);
    previewLayout->addWidget(PreviewNote);
    previewLayout->addWidget(frxPreview, 1);
    previewLayout->addWidget(PreviewError, 1);

    // The buttons along the bottom, on the right.
    LMDDlgButtonPanel = new QWidget(this);
    LMDDlgButtonPanel->setObjectName(QStringLiteral("LMDDlgButtonPanel"));
    LMDDlgButtonPanel->setFixedHeight(54);
    PreviewBtn = makeDialogButton(LMDDlgButtonPanel, "PreviewBtn", QStringLiteral("Podgląd"));
    // Kept but hidden: the preview is refreshed from the header menu, by a double click or on each
    // showing instead.
    PreviewBtn->hide();
    btnHelp = makeDialogButton(LMDDlgButtonPanel, "btnHelp", QStringLiteral("Pomo&c"));
    // Never takes focus, so clicking Help leaves focus in the editor being typed in.
    btnHelp->setFocusPolicy(Qt::NoFocus);
    btnPrint = makeDialogButton(LMDDlgButtonPanel, "btnPrint", QStringLiteral("&Drukuj"));
    btnClose = makeDialogButton(LMDDlgButtonPanel, "btnClose", QStringLiteral("&Zamknij"));
    QFont bold = btnClose->font();
    bold.setBold(true);
    btnClose->setFont(bold);
    // As the default button, Zamknij is clicked by an Enter that no widget takes, ending the
    // dialog with mrCancel.
    btnClose->setDefault(true);
    auto *buttons = new QHBoxLayout(LMDDlgButtonPanel);
    buttons->setContentsMargins(8, 10, 8, 12);
    buttons->addStretch(1);
    for (QPushButton *button : {PreviewBtn, btnHelp, btnPrint, btnClose})
        buttons->addWidget(button);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(8, 8, 8, 0);
    body->setSpacing(8);
    body->addWidget(LMDHeaderPanel1, 1);
    body->addWidget(EditSimplePanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(body, 1);
    layout->addWidget(LMDDlgButtonPanel);

    // This order is the tab order, the order WritePendingTexts checks in, and the set that
    // eventFilter watches.
    m_editors = {String1Edit, String2ComboBox, String3ComboBox, String4Edit, String5Edit, String6Edit, String7Edit,
        String8Edit, String9Edit, PrintDateCalendar, NextDateCalendar};
    for (std::size_t i = 0; i + 1 < m_editors.size(); ++i)
        setTabOrder(m_editors[i], m_editors[i + 1]);
    // Tab leaves the last date for Drukuj and then Zamknij; Pomoc is left out of the chain.
    setTabOrder(m_editors.back(), btnPrint);
    setTabOrder(btnPrint, btnClose);
    for (QWidget *editor : m_editors) {
        editor->installEventFilter(this);
        // A combo box's focus goes to its inner line edit, so that edit is watched as well.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->lineEdit()->installEventFilter(this);
    }

    // Without a DataProt the editors are built but left unbound. The two combo boxes are not
    // TDBEdit, so they are bound outside the loop.
    if (DataProt) {
        // The date edits are bound through their TDBEdit base.
        for (TDBEdit *edit : {String1Edit, String4Edit, String5Edit, String6Edit, String7Edit, String8Edit, String9Edit,
                 static_cast<TDBEdit *>(PrintDateCalendar), static_cast<TDBEdit *>(NextDateCalendar)})
            edit->SetDataSource(&DataProt->ControlSrc);
        String2ComboBox->SetDataSource(&DataProt->ControlSrc);
        String3ComboBox->SetDataSource(&DataProt->ControlSrc);
    }

    // Three ways refresh the preview. Each goes through RunDialogHandler, so a database error is
    // reported and the dialog stays open.
    connect(PreviewBtn, &QPushButton::clicked, this, [this] { RunDialogHandler([this] { PreviewBtnClick(); }); });
    connect(PreviewManu, &QAction::triggered, this, [this] { RunDialogHandler([this] { PreviewBtnClick(); }); });
    connect(
        frxPreview, &PreviewWidget::doubleClicked, this, [this] { RunDialogHandler([this] { PreviewBtnClick(); }); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    // Of the dialog's own controls, only Drukuj ends with mrOk; Zamknij, Esc and the close box
    // give mrCancel.
    connect(btnPrint, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnClose, &QPushButton::clicked, this, [this] { LMDButton1Click(); });
    // F1 works anywhere in the dialog, including from the editors, because the shortcut belongs to
    // the dialog window.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { btnHelpClick(); });
}

TEditDetailsDlg::~TEditDetailsDlg() = default;

void TEditDetailsDlg::labelled(THeaderPanel *section, const std::vector<std::pair<QWidget *, QLabel *>> &rows)
{
    // setBuddy makes a caption's mnemonic focus its editor; each pair is also kept in m_captions
    // for EditorCaption.
    auto *grid = new QGridLayout(section->Body());
    grid->setContentsMargins(8, 6, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    int row = 0;
    for (const auto &[editor, caption] : rows) {
        caption->setBuddy(editor);
        grid->addWidget(caption, row, 0);
        grid->addWidget(editor, row, 1);
        m_captions.emplace_back(editor, caption);
        ++row;
    }
}

QString TEditDetailsDlg::EditorCaption(const QWidget *editor) const
{
    // Linear search over the captioned editors; an editor without a caption gives an empty string.
    for (const auto &[widget, caption] : m_captions)
        if (widget == editor)
            return caption->text();
    return {};
}

int TEditDetailsDlg::ShowModal()
{
    // Cleared before exec so that the result of an earlier showing is not seen.
    setResult(0);
    return exec();
}

void TEditDetailsDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the program's own show runs the set-up. A spontaneous one could save the page geometry
    // again while the preview has it narrowed.
    if (event->spontaneous())
        return;
    CentreOverOwner(this);
    // Errors from FormShow, such as a failed post, are reported without stopping the show.
    RunDialogHandler([this] { FormShow(); });
}

ReportPage *TEditDetailsDlg::page1() const
{
    // Null when there is no main window, no report or no page named Page1.
    if (!AppForm || !AppForm->frxReport)
        return nullptr;
    return AppForm->frxReport->FindComponentAs<ReportPage>(QStringLiteral("Page1"));
}

void TEditDetailsDlg::FormShow()
{
    // Focus goes to the number only when it can take it, so the dialog opens ready for typing the
    // number.
    if (String1Edit->isEnabled() && String1Edit->isVisible())
        String1Edit->setFocus();
    // A template that could not be loaded leaves the page of the one before: it is not
    // shown, so it is not changed either.
    ReportPage *page = m_templateError.isEmpty() ? page1() : nullptr;
    // The flag marks that the Saved fields hold this page's original values. PreviewBtnClick
    // narrows the page, and FormClose restores it, only when the flag is set.
    m_geometrySaved = page != nullptr;
    // The note appears only when a template loaded but has no Page1; a template error has its own
    // message in the preview.
    if (page || !m_templateError.isEmpty()) {
        PreviewNote->hide();
    } else {
        PreviewNote->setText(QStringLiteral("Szablon wydruku nie ma strony o nazwie „Page1”: podgląd pokazuje szablon "
                                            "bez dopasowania do jednej plombinki."));
        PreviewNote->show();
    }
    if (page) {
        // Saved before the preview narrows the page, for FormClose to restore.
        SavedColumns = page->Columns();
        // Whole millimetres, the fraction dropped.
        SavedPaperWidth = static_cast<int>(page->PaperWidth);
        SavedPaperHeight = static_cast<int>(page->PaperHeight);
        SavedPaperSize = page->PaperSize;
    }
    // Every label opens with the preview at its top, not where the last one was left.
    frxPreview->verticalScrollBar()->setValue(0);
    frxPreview->horizontalScrollBar()->setValue(0);
    // Called directly, not through RunDialogHandler, so its errors reach the handler that wraps
    // FormShow.
    PreviewBtnClick();
}

void TEditDetailsDlg::PreviewBtnClick()
{
    TADOQuery &query = DataProt->ControlQuery;
    TADOQuery &printQuery = DataProt->ControlPrintQuery;

    // Controls are disabled on both queries so that posting, editing and reopening do not make the
    // bound editors refresh at each step.
    printQuery.DisableControls();
    query.DisableControls();
    std::exception_ptr failure;
    try {
        // Everything typed so far is stored; the label stays open for editing.
        if (query.Editing())
            query.Post();
        // Either way the label ends open for editing: a post leaves the query browsing, and a
        // query that was not editing is opened too.
        if (!query.Editing())
            query.Edit();
        // The key is read once the label is stored: a new label has none before.
        const QString condition = QStringLiteral("id = ") + query.FieldByName(labelcolumn::id).AsString();
        // The print query is rebuilt to select just this label. With id 42, for example, its text
        // becomes the two lines "SELECT * from plombinki WHERE " and "id = 42".
        printQuery.Close();
        printQuery.SQL().Clear();
        printQuery.SQL().Add(QStringLiteral("SELECT * from plombinki WHERE "));
        printQuery.SQL().Add(condition);
    } catch (...) {
        failure = std::current_exception();
    }
    // In every case: the preview's query open again and the controls following
    // their data sets before any error is shown.
    try {
        printQuery.Open();
    } catch (...) {
        // A failure here replaces one from the first block, so only the later error is rethrown.
        failure = std::current_exception();
    }
    query.EnableControls();
    printQuery.EnableControls();
    if (failure)
        std::rethrow_exception(failure);
    // With a template that failed to load, the query is still refreshed, but the message takes the
    // preview's place.
    if (!m_templateError.isEmpty()) {
        showPreviewError(m_templateError);
        return;
    }

    Report &report = *AppForm->frxReport;
    // The shared report renders into this dialog's preview widget.
    report.SetPreview(frxPreview);
    ReportPage *page = m_geometrySaved ? page1() : nullptr;
    if (page) {
        // The page becomes one column as wide as one label, using integer division. With a saved
        // width of 200 mm in 3 columns and margins of 5 mm each, the width is 200 / 3 + 5 + 5 = 66
        // + 10 = 76 mm.
        page->SetColumns(0);
        // With no columns saved, the width is left as it is and no division happens.
        if (SavedColumns > 0)
            page->PaperWidth = SavedPaperWidth / SavedColumns + page->LeftMargin + page->RightMargin;
    }
    // Zoom 2.0 is set anew on every refresh.
    report.PreviewOptions().ZoomMode = zmDefault;
    report.PreviewOptions().Zoom = 2.0;
    // The page's background picture is turned off for the preview.
    if (page)
        page->BackPictureVisible = false;
    try {
        report.ShowReport(true);
    } catch (const ReportError &error) {
        // The template cannot show this label (a print too large to prepare): said
        // in place of the pages of the label before.
        showPreviewError(errorReportText(error.message()));
        return;
    }
    // A successful render clears any earlier error and shows the preview again.
    showPreviewError(QString());
}

// Set before showing. A non-empty message makes FormShow skip the page, and PreviewBtnClick shows
// the message instead of rendering.
void TEditDetailsDlg::SetTemplateError(const QString &message) { m_templateError = message; }

void TEditDetailsDlg::showPreviewError(const QString &message)
{
    // An empty message keeps the old text but hides the error label and shows the preview.
    if (!message.isEmpty())
        PreviewError->setText(QStringLiteral("Podglądu plombinki nie można pokazać:\n\n%1\n\nSzablon wydruku można "
                                             "poprawić albo wybrać inny szablon domyślny w oknie „Opcje programu”.")
                                  .arg(message));
    PreviewError->setVisible(!message.isEmpty());
    frxPreview->setVisible(message.isEmpty());
}

void TEditDetailsDlg::FormClose()
{
    // Restores at most once per saving: the flag is cleared first, so a second done does not
    // restore again.
    if (!m_geometrySaved)
        return;
    m_geometrySaved = false;
    ReportPage *page = page1();
    // If Page1 is no longer found, nothing is restored.
    if (!page)
        return;
    page->PaperWidth = SavedPaperWidth;
    page->PaperHeight = SavedPaperHeight;
    page->PaperSize = SavedPaperSize;
    // Last, so that the columns are laid out over the restored width.
    page->SetColumns(SavedColumns);
}

bool TEditDetailsDlg::WritePendingTexts()
{
    for (QWidget *editor : m_editors) {
        // Editors of neither type count as written.
        bool written = true;
        if (auto *edit = qobject_cast<TDBEdit *>(editor))
            written = edit->UpdateRecord();
        else if (auto *combo = qobject_cast<TDBComboBox *>(editor))
            written = combo->UpdateRecord();
        // The first refused editor stops the walk; later editors keep their pending text.
        if (!written) {
            // Focus and a full selection leave the refused text ready for retyping.
            editor->setFocus(Qt::OtherFocusReason);
            if (QLineEdit *text = textOf(editor))
                text->selectAll();
            return false;
        }
    }
    return true;
}

void TEditDetailsDlg::done(int result)
{
    // A text that its field refuses (a date that is no date) keeps the editor open for
    // correcting, however it is being closed, as Enter in the text does. Closed, the
    // label would stay unstored with the text pending: every later row click would
    // report it again, and its other changes would go with the program.
    if (isVisible() && !WritePendingTexts())
        return;
    // Errors from FormClose are reported but never stop the close.
    RunDialogHandler([this] { FormClose(); });
    QDialog::done(result);
}

void TEditDetailsDlg::reject()
{
    // Esc, "&Zamknij" and the close box.
    done(mrCancel);
}

void TEditDetailsDlg::String1EditAfterEnter(QWidget *sender)
{
    QPalette palette = sender->palette();
    // The focused editor takes the tooltip background colour as its base.
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    sender->setPalette(palette);
    if (QLineEdit *text = textOf(sender))
        QMetaObject::invokeMethod(text, &QLineEdit::selectAll, Qt::QueuedConnection);
}

void TEditDetailsDlg::String1EditAfterExit(QWidget *sender)
{
    QPalette palette = sender->palette();
    // Back to the dialog's own base colour, undoing String1EditAfterEnter.
    palette.setColor(QPalette::Base, QWidget::palette().color(QPalette::Base));
    sender->setPalette(palette);
}

void TEditDetailsDlg::LMDButton1Click() { done(mrCancel); }

void TEditDetailsDlg::PrintDateCalendarKeyDown() { }

void TEditDetailsDlg::btnHelpClick() { ShowHelpContext(m_helpContext, ProgramTitleForReports()); }

bool TEditDetailsDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // Finds the editor whose widget, or inner line edit, received the event.
        for (QWidget *editor : m_editors) {
            QWidget *inner = textOf(editor);
            if (watched != editor && watched != inner)
                continue;
            // A combo box and its own edit pass the focus between them: only the
            // focus entering or leaving the editor as a whole counts.
            const bool inside
                = editor->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == editor;
            // Every FocusIn tints again, even within the same combo box; a FocusOut counts only
            // once focus has left the editor completely.
            if (event->type() == QEvent::FocusIn)
                String1EditAfterEnter(editor);
            else if (!inside)
                String1EditAfterExit(editor);
            break;
        }
    } else if (event->type() == QEvent::KeyPress && (watched == PrintDateCalendar || watched == NextDateCalendar)) {
        PrintDateCalendarKeyDown();
    }
    // The event is never consumed, so the editors still get every focus and key event.
    return QDialog::eventFilter(watched, event);
}
