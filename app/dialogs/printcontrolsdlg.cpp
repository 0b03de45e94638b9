/*
 * Builds the print list dialog: a captioned grid of the labels to print, a note on bar codes that
 * will not fit, and the help, print and cancel buttons. Four grid columns are read-only; only the
 * last one, the number of copies, can be edited, and it offers a pick list of 1 to 10. The buttons
 * close the dialog through done() with mrOk or mrCancel, and ShowModal returns that value. Esc and
 * the window's close button also end in mrCancel, through reject(). Each non-spontaneous show runs
 * FormShow to focus the print button, and SetBarCodeMarks fills or hides the note from the two
 * counts it is given.
 */
#include "app/dialogs/printcontrolsdlg.h"

#include "app/narrowfont.h"
#include "platform/application.h"
#include "platform/helpviewer.h"
#include "report/barcodelayout.h"
#include "store/labelcolumns.h"
#include "widgets/dbgrid.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const int HelpContextPrintList = 1050;

// Uses the application's title when an instance exists and its title is not empty; otherwise it
// uses a fixed name. The help window is titled with it.
QString programTitle()
{
    const TApplication *app = TApplication::Instance();
    return app && !app->Title().isEmpty() ? app->Title() : QStringLiteral("Plombinki Elektryczne");
}

// For a fixed column, MaxWidth is set to the column's own width, so a 100 pixel fixed column gets
// MaxWidth 100. Any other column gets 0.
TGridColumn column(QLatin1StringView field, const QString &title, int width, bool fixed, bool readOnly)
{
    TGridColumn c;
    c.FieldName = field;
    c.Title = title;
    c.Width = width;
    c.MaxWidth = fixed ? width : 0;
    c.ReadOnly = readOnly;
    return c;
}

} // namespace

TPrintControlsDlg::TPrintControlsDlg(QWidget *parent) : QDialog(parent), m_helpContext(HelpContextPrintList)
{
    setObjectName(QStringLiteral("PrintControlsDlg"));
    setWindowTitle(QStringLiteral("Drukowanie"));
    setModal(true);
    resize(700, 420);

    PrintHeaderPanel = new QFrame(this);
    PrintHeaderPanel->setObjectName(QStringLiteral("PrintHeaderPanel"));
    PrintHeaderPanel->setFrameShape(QFrame::StyledPanel);
    PrintHeaderCaption
        = new QLabel(QStringLiteral("Lista plombinek do wydruku - określ liczbę kopii:"), PrintHeaderPanel);
    PrintHeaderCaption->setObjectName(QStringLiteral("PrintHeaderCaption"));
    QFont captionFont = PrintHeaderCaption->font();
    captionFont.setBold(true);
    PrintHeaderCaption->setFont(captionFont);
    PrintHeaderCaption->setAutoFillBackground(true);
    PrintHeaderCaption->setBackgroundRole(QPalette::Mid);
    PrintHeaderCaption->setContentsMargins(6, 3, 6, 3);

    ControlGrid = new TDBGrid(PrintHeaderPanel);
    ControlGrid->setObjectName(QStringLiteral("ControlGrid"));
    // Editing on; the grid itself never inserts or deletes rows.
    ControlGrid->SetOptions(
        TGridOption::dgTitles | TGridOption::dgIndicator | TGridOption::dgEditing | TGridOption::dgTabs);
    // The copies column is the only one built with readOnly false. Its field name is a literal,
    // while the other four come from labelcolumn.
    TGridColumn copies = column(QLatin1StringView("copy"), QStringLiteral("Liczba kopii"), 100, true, false);
    copies.TitleBold = true;
    // The pick list holds the strings "1" to "10", in that order.
    for (int n = 1; n <= 10; ++n)
        copies.PickList << QString::number(n);
    ControlGrid->SetColumns({
        column(labelcolumn::number, QStringLiteral("Numer plombinki"), 100, true, true),
        column(labelcolumn::printDate, QStringLiteral("Data badania"), 150, false, true),
        column(labelcolumn::customerName, QStringLiteral("Zleceniodawca"), 150, false, true),
        column(labelcolumn::objectName, QStringLiteral("Obiekt"), 150, false, true),
        copies,
    });
    ControlGrid->SetStretchColumns(true);
    // "Numer plombinki" whole over its 100 pixels.
    ControlGrid->horizontalHeader()->setFont(narrowFont(ControlGrid->horizontalHeader()->font()));

    auto *panelLayout = new QVBoxLayout(PrintHeaderPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(PrintHeaderCaption);
    panelLayout->addWidget(ControlGrid, 1);

    btnHelp = new QPushButton(QStringLiteral("Pomo&c"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    // Help and cancel take no focus and are not auto-default, so neither can become the button
    // that Enter presses. That role stays with btnOK, which is set as default below.
    btnHelp->setFocusPolicy(Qt::NoFocus);
    btnHelp->setAutoDefault(false);

    btnOK = new QPushButton(QStringLiteral("&Drukuj"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    QFont bold = btnOK->font();
    bold.setBold(true);
    btnOK->setFont(bold);

    // Despite its name, btnEdit is the cancel button: its click closes the dialog with mrCancel.
    btnEdit = new QPushButton(QStringLiteral("&Anuluj"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnEdit->setFocusPolicy(Qt::NoFocus);
    btnEdit->setAutoDefault(false);

    BarCodeMarksNote = new QLabel(this);
    BarCodeMarksNote->setObjectName(QStringLiteral("BarCodeMarksNote"));
    BarCodeMarksNote->setWordWrap(true);
    BarCodeMarksNote->setContentsMargins(6, 3, 6, 3);
    // The note stays hidden until SetBarCodeMarks is given a marked count above zero.
    BarCodeMarksNote->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnEdit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PrintHeaderPanel, 1);
    layout->addWidget(BarCodeMarksNote);
    layout->addLayout(buttons);

    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // A window-wide F1 shortcut opens the same help topic as the button, wherever the focus is.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { btnHelpClick(); });
}

TPrintControlsDlg::~TPrintControlsDlg() = default;

int TPrintControlsDlg::ShowModal()
{
    // Clears the result left by the previous showing of this reused dialog before exec(). exec()
    // returns the code that done() stores.
    setResult(0);
    return exec();
}

void TPrintControlsDlg::reject()
{
    // Esc and closing the window count as "&Anuluj".
    done(mrCancel);
}

void TPrintControlsDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show requested by the program runs FormShow. A spontaneous show comes from the window
    // system, for example when a minimised window is restored, and does not move the focus.
    if (!event->spontaneous())
        FormShow();
}

void TPrintControlsDlg::FormShow()
{
    // Enter prints at once; with the focus in the grid Enter edits the cell instead.
    if (btnOK->isEnabled())
        btnOK->setFocus();
}

void TPrintControlsDlg::btnHelpClick() { ShowHelpContext(m_helpContext, programTitle()); }

void TPrintControlsDlg::Button1Click() { }

void TPrintControlsDlg::SetBarCodeMarks(int marked, int chosen)
{
    // There are three cases. With marked 0 or less, the note is hidden and emptied. With chosen 1,
    // the singular sentence is used. Otherwise the count sentence is used, so marked 3 of chosen 7
    // fills %1 with 3, %2 with 7 and %3 with the mark.
    BarCodeMarksNote->setVisible(marked > 0);
    // Line breaks in the mark text become spaces, so the mark reads on one line inside the quotes.
    const QString mark = barcodelayout::kMarkText.toString().replace(u'\n', u' ');
    if (marked <= 0)
        BarCodeMarksNote->clear();
    else if (chosen == 1)
        BarCodeMarksNote->setText(
            QStringLiteral("Kod kreskowy plombinki nie zmieści się czytelnie: w jego miejscu wydruk pokaże znak „%1”.")
                .arg(mark));
    else
        BarCodeMarksNote->setText(QStringLiteral("Kod kreskowy nie zmieści się czytelnie na %1 z %2 wybranych "
                                                 "plombinek: w jego miejscu wydruk pokaże znak „%3”.")
                                      .arg(marked)
                                      .arg(chosen)
                                      .arg(mark));
}
