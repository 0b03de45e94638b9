/*
 * Builds the protocol picker and performs its copying. It has a read-only grid over the data
 * module's protocol source, a hidden search panel and four buttons. Both copy buttons go through
 * closeAfter, which sets mrOk, runs the handler under RunDialogHandler and then closes. The
 * handler checks that ProtQuery has a current row, puts ControlQuery's current label into editing
 * (after Append for the create button), copies two dates, four texts and up to two person last
 * names, then posts and reopens editing. Grid keys arrive through OnKeyDown; the search field's
 * focus and keys, and its panel's size, arrive through eventFilter.
 */
#include "app/dialogs/selectprotdlg.h"

#include "app/dialogs/dialogbutton.h"
#include "app/dialogs/dialoghandlers.h"
#include "app/forms.h"
#include "platform/helpviewer.h"
#include "platform/messagebox.h"
#include "store/dataprot.h"
#include "store/labelcolumns.h"
#include "store/protocolpersons.h"
#include "widgets/dbgrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const int kHelpContextProtocols = 1040;

// Both the main Return key and the keypad Enter count.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

TGridColumn column(const char *field, const QString &title, int width)
{
    TGridColumn c;
    c.FieldName = QLatin1String(field);
    c.Title = title;
    c.Width = width;
    c.ReadOnly = true;
    return c;
}

// A date goes over as a date value; an empty one empties the label's.
void copyDate(const TDataSet &protocol, const char *protocolField, TDataSet &label, QLatin1StringView labelColumn)
{
    const TField &from = protocol.FieldByName(QLatin1String(protocolField));
    TField &to = label.FieldByName(labelColumn);
    if (from.IsNull())
        to.Clear();
    else
        to.SetAsDateTime(from.AsDateTime());
}

// Texts go over through AsString, so the label receives the protocol field's string form. Unlike
// copyDate, there is no separate null case.
void copyText(const TDataSet &protocol, const char *from, TDataSet &label, QLatin1StringView to)
{
    label.FieldByName(to).SetAsString(protocol.FieldByName(QLatin1String(from)).AsString());
}

} // namespace

TSelectProt::TSelectProt(QWidget *parent) : QDialog(parent), m_helpContext(kHelpContextProtocols)
{
    setObjectName(QStringLiteral("SelectProt"));
    setWindowTitle(QStringLiteral("Skopiuj dane z protokołu"));
    setModal(true);
    resize(860, 520);

    ProtGrid = new TDBGrid(this);
    ProtGrid->setObjectName(QStringLiteral("ProtGrid"));
    ProtGrid->SetOptions(TGridOption::dgTitles | TGridOption::dgIndicator | TGridOption::dgRowSelect
        | TGridOption::dgAlwaysShowSelection);
    ProtGrid->SetColumns({
        column("number", QStringLiteral("Numer"), 100),
        column("print_date", QStringLiteral("Data protokołu"), 112),
        column("customer_firm", QStringLiteral("Zleceniodawca"), 300),
        column("object_description", QStringLiteral("Obiekt"), 300),
    });
    ProtGrid->SetStretchColumns(true);
    if (DataProt)
        ProtGrid->SetDataSource(&DataProt->ProtSrc);
    // ProtGridKeyDown sets key to 0 for each key it handles: Enter, Ctrl+Enter and F7.
    ProtGrid->OnKeyDown = [this](int &key, Qt::KeyboardModifiers shift) { ProtGridKeyDown(key, shift); };
    connect(ProtGrid, &TDBGrid::dblClick, this, [this] { ProtGridDblClick(); });

    TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setFixedHeight(50);
    SearchEdit = new QLineEdit(TopPanel);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setGeometry(8, 22, 200, 22);
    SearchLabel = new QLabel(QStringLiteral("&Szukaj:"), TopPanel);
    SearchLabel->setObjectName(QStringLiteral("SearchLabel"));
    SearchLabel->setBuddy(SearchEdit);
    SearchLabel->move(8, 4);
    // The dialog filters the field's focus and key events and the panel's resizes itself, in
    // eventFilter. The panel is hidden from the start, and F7 checks its visibility before moving
    // the focus.
    SearchEdit->installEventFilter(this);
    TopPanel->installEventFilter(this);
    TopPanel->hide();

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    btnHelp = makeDialogButton(ButtonPanel, "btnHelp", QStringLiteral("Pomo&c"));
    btnHelp->setFocusPolicy(Qt::NoFocus);
    SelectProtBtn = makeDialogButton(ButtonPanel, "SelectProtBtn", QStringLiteral("Skopiuj dane"));
    SelectProtBtn->setFocusPolicy(Qt::NoFocus);
    CreateFromProtBtn
        = makeDialogButton(ButtonPanel, "CreateFromProtBtn", QStringLiteral("Utwórz plombinkę i skopiuj dane"));
    CreateFromProtBtn->setDefault(true);
    QFont bold = CreateFromProtBtn->font();
    bold.setBold(true);
    CreateFromProtBtn->setFont(bold);
    btnClose = makeDialogButton(ButtonPanel, "btnClose", QStringLiteral("Z&amknij"));
    btnClose->setFocusPolicy(Qt::NoFocus);
    auto *buttons = new QHBoxLayout(ButtonPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    for (QPushButton *button : {btnHelp, SelectProtBtn, CreateFromProtBtn, btnClose})
        buttons->addWidget(button);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ProtGrid, 1);
    layout->addWidget(TopPanel);
    layout->addWidget(ButtonPanel);

    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    // Each copy button hands its handler to closeAfter, so the copy runs before the dialog closes
    // with mrOk.
    connect(SelectProtBtn, &QPushButton::clicked, this, [this] { closeAfter(mrOk, &TSelectProt::SelectProtBtnClick); });
    connect(CreateFromProtBtn, &QPushButton::clicked, this,
        [this] { closeAfter(mrOk, &TSelectProt::CreateFromProtBtnClick); });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { btnHelpClick(); });
}

TSelectProt::~TSelectProt() = default;

int TSelectProt::ShowModal()
{
    setResult(0);
    return exec();
}

void TSelectProt::reject() { done(mrCancel); }

void TSelectProt::closeAfter(int result, void (TSelectProt::*handler)())
{
    setResult(result);
    // The return value of RunDialogHandler is not read here, so done(result) follows whatever the
    // handler did.
    RunDialogHandler([this, handler] { (this->*handler)(); });
    done(result);
}

void TSelectProt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only program-triggered shows recentre and refocus. A spontaneous show, such as restoring the
    // window, keeps the position the user left it in.
    if (event->spontaneous())
        return;
    // Centred on the screen.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    FormShow();
}

void TSelectProt::FormShow()
{
    // The focus goes to the grid only when it can take it, so Enter and F7 reach ProtGridKeyDown
    // from the start.
    if (ProtGrid->isEnabled() && ProtGrid->isVisible())
        ProtGrid->setFocus();
}

bool TSelectProt::protocolChosen()
{
    const TADOQuery &protocols = DataProt->ProtQuery;
    // A protocol counts as chosen when the query is open, not empty and its cursor is not past the
    // last row. In every other case the user sees the empty-list message and nothing is copied.
    if (protocols.Active() && !protocols.IsEmpty() && !protocols.Eof())
        return true;
    MessageBox(QStringLiteral("Lista protokołów jest pusta: nie ma danych do skopiowania."), ProgramTitleForReports(),
        MB_OK | MB_ICONINFORMATION);
    return false;
}

void TSelectProt::SelectProtBtnClick()
{
    if (!protocolChosen())
        return;
    TADOQuery &label = DataProt->ControlQuery;
    const TADOQuery &protocol = DataProt->ProtQuery;
    // On an empty register this makes a new label, numbered and titled as one.
    if (!label.Editing())
        label.Edit();
    copyDate(protocol, "print_date", label, labelcolumn::printDate);
    copyDate(protocol, "next_date", label, labelcolumn::nextDate);
    copyText(protocol, "customer_firm", label, labelcolumn::customerName);
    copyText(protocol, "customer_address", label, labelcolumn::customerAddress);
    copyText(protocol, "object_description", label, labelcolumn::objectName);
    copyText(protocol, "object_address", label, labelcolumn::objectLocation);
    // The persons are looked up by the protocol's id, read as text and then converted; toLongLong
    // gives 0 for text that is not a number. Only the first two names are used. With one name,
    // person2 keeps its old value; with none, both keep theirs.
    const QStringList persons = ProtocolPersonLastNames(
        DataProt->ADOConnection, protocol.FieldByName(QStringLiteral("id")).AsString().toLongLong());
    if (persons.size() > 0)
        label.FieldByName(labelcolumn::person1).SetAsString(persons.at(0));
    if (persons.size() > 1)
        label.FieldByName(labelcolumn::person2).SetAsString(persons.at(1));
    if (label.Editing())
        label.Post();
    // Open for further changes until the main window stores it.
    label.Edit();
}

void TSelectProt::CreateFromProtBtnClick()
{
    if (!protocolChosen())
        return;
    // The check runs before Append, so an empty protocol list adds no blank label.
    // SelectProtBtnClick then repeats the check and copies into the appended label.
    DataProt->ControlQuery.Append();
    SelectProtBtnClick();
}

void TSelectProt::ProtGridDblClick()
{
    // A double-click copies into the current label without appending and, unlike the buttons,
    // leaves the picker open.
    RunDialogHandler([this] { SelectProtBtnClick(); });
}

void TSelectProt::ProtGridKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // Modifiers other than Shift, Ctrl and Alt, such as the keypad flag that keypad Enter carries,
    // are masked away. So keypad Ctrl+Enter still matches, and Shift+Enter matches no branch.
    const Qt::KeyboardModifiers modifiers = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (isEnter(key) && modifiers == Qt::ControlModifier) {
        key = 0;
        // The picker stays open when the copy failed, with the label in editing.
        if (RunDialogHandler([this] { CreateFromProtBtnClick(); }))
            done(mrCancel);
    } else if (isEnter(key) && modifiers == Qt::NoModifier) {
        // The list takes no Enter of its own: the default button's.
        key = 0;
        CreateFromProtBtn->click();
    } else if (key == Qt::Key_F7 && modifiers == Qt::NoModifier) {
        key = 0;
        // F7 is taken from the grid even while the search panel is hidden, which it is from
        // construction; in that case nothing else happens.
        if (SearchEdit->isEnabled() && SearchEdit->isVisibleTo(this) && TopPanel->isVisibleTo(this))
            SearchEdit->setFocus();
    }
}

void TSelectProt::TopPanelResize()
{
    // The field keeps equal margins on both sides: for a 400 pixel panel and x 8 it is 384 wide. A
    // panel narrower than 16 pixels gives 0 instead of a negative width.
    SearchEdit->resize(std::max(TopPanel->width() - 2 * SearchEdit->x(), 0), SearchEdit->height());
}

void TSelectProt::SearchEditKeyDown(int &key, Qt::KeyboardModifiers)
{
    // Enter in the search field sends the focus back to the grid and is swallowed through key 0.
    // Every other key is left to the field.
    if (isEnter(key)) {
        key = 0;
        ProtGrid->setFocus();
    }
}

void TSelectProt::SearchEditAfterEnter()
{
    QPalette palette = SearchEdit->palette();
    // While the field has focus, it takes the tooltip base colour as its background. Its text is
    // selected, so typing replaces the previous search.
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    SearchEdit->setPalette(palette);
    SearchEdit->selectAll();
}

void TSelectProt::SearchEditAfterExit()
{
    QPalette palette = SearchEdit->palette();
    // QWidget::palette() is called on the dialog, so the field's background returns to the
    // dialog's base colour.
    palette.setColor(QPalette::Base, QWidget::palette().color(QPalette::Base));
    SearchEdit->setPalette(palette);
}

void TSelectProt::btnHelpClick() { ShowHelpContext(m_helpContext, ProgramTitleForReports()); }

bool TSelectProt::eventFilter(QObject *watched, QEvent *event)
{
    // A panel resize re-fits the field. Focus changes recolour the field. A key press is consumed
    // only when SearchEditKeyDown zeroed the key; everything else goes on to QDialog::eventFilter.
    if (watched == TopPanel && event->type() == QEvent::Resize) {
        TopPanelResize();
    } else if (watched == SearchEdit) {
        if (event->type() == QEvent::FocusIn) {
            SearchEditAfterEnter();
        } else if (event->type() == QEvent::FocusOut) {
            SearchEditAfterExit();
        } else if (event->type() == QEvent::KeyPress) {
            auto *keyEvent = static_cast<QKeyEvent *>(event);
            int key = keyEvent->key();
            SearchEditKeyDown(key, keyEvent->modifiers());
            if (key == 0)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
