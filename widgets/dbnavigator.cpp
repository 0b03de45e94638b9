/*
 * Builds a bar of tool buttons, one for each TNavigateBtn value in enum order, and ties their
 * enabled states to the bound data source's data set. Data set change, scroll and state change
 * notifications all lead to UpdateButtons. A click goes through BtnClick, which runs BeforeAction
 * and then the data set operation inside widgets::guarded, and then re-reads the states. Refresh
 * posts or cancels a pending edit, reopens the data set and puts it back on the former row by key
 * or by position.
 */
#include "widgets/dbnavigator.h"

#include "db/dataset.h"
#include "widgets/datasourcebinding.h"
#include "widgets/errorsink.h"
#include "widgets/navigatoricons.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>

namespace {

QString hintOf(TNavigateBtn button)
{
    switch (button) {
    case TNavigateBtn::nbFirst:
        return QStringLiteral("Pierwszy rekord");
    case TNavigateBtn::nbPrior:
        return QStringLiteral("Poprzedni rekord");
    case TNavigateBtn::nbNext:
        return QStringLiteral("Nast\u0119pny rekord");
    case TNavigateBtn::nbLast:
        return QStringLiteral("Ostatni rekord");
    case TNavigateBtn::nbInsert:
        return QStringLiteral("Wstaw rekord");
    case TNavigateBtn::nbDelete:
        return QStringLiteral("Usu\u0144 rekord");
    case TNavigateBtn::nbEdit:
        return QStringLiteral("Edytuj rekord");
    case TNavigateBtn::nbPost:
        return QStringLiteral("Zapisz zmiany");
    case TNavigateBtn::nbCancel:
        return QStringLiteral("Anuluj zmiany");
    case TNavigateBtn::nbRefresh:
        return QStringLiteral("Od\u015Bwie\u017C dane");
    }
    return {};
}

// Index into m_buttons; the constructor fills slot i with the button for enum value i, so every
// value from 0 to kNavigateButtonCount - 1 has its own slot.
size_t slot(TNavigateBtn button) { return static_cast<size_t>(button); }

} // namespace

TDBNavigator::TDBNavigator(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A compact bar of small buttons wherever it is placed (a status bar, a layout).
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The icons are drawn once, in the palette's button text colour as it is at construction.
    const QColor color = palette().color(QPalette::ButtonText);
    for (int i = 0; i < kNavigateButtonCount; ++i) {
        const auto kind = static_cast<TNavigateBtn>(i);
        auto *button = new QToolButton(this);
        button->setIcon(navigatorIcon(kind, color));
        button->setToolTip(hintOf(kind));
        button->setAutoRaise(false);
        // The buttons never take keyboard focus, so a click leaves the focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, kind] { BtnClick(kind); });
        layout->addWidget(button);
        m_buttons[slot(kind)] = button;
    }
    // With no data source yet, every button starts disabled.
    UpdateButtons();
}

void TDBNavigator::SetDataSource(TDataSource *source)
{
    const auto update = [this] { UpdateButtons(); };
    DataSourceHandlers handlers;
    handlers.dataSetChanged = update;
    handlers.scrolled = update;
    handlers.stateChanged = update;
    if (!bindDataSource(this, m_source, source, handlers))
        return;
    UpdateButtons();
}

QList<TNavigateBtn> TDBNavigator::VisibleButtons() const
{
    QList<TNavigateBtn> result;
    // isHidden reflects only an explicit hide, so the list stays right even while the navigator
    // itself is not shown.
    for (int i = 0; i < kNavigateButtonCount; ++i)
        if (!m_buttons[static_cast<size_t>(i)]->isHidden())
            result << static_cast<TNavigateBtn>(i);
    return result;
}

void TDBNavigator::SetVisibleButtons(const QList<TNavigateBtn> &buttons)
{
    // Buttons missing from the list are hidden; the list's order and any duplicates have no
    // effect.
    for (int i = 0; i < kNavigateButtonCount; ++i)
        m_buttons[static_cast<size_t>(i)]->setVisible(buttons.contains(static_cast<TNavigateBtn>(i)));
}

QToolButton *TDBNavigator::Button(TNavigateBtn button) const { return m_buttons[slot(button)]; }

void TDBNavigator::UpdateButtons()
{
    const TDataSource *source = m_source.data();
    const TDataSet *ds = source ? source->DataSet() : nullptr;
    const bool active = ds && ds->Active();
    const bool editing = active && ds->Editing();
    const int recNo = active ? ds->RecNo() : 0;
    const int count = active ? ds->RecordCount() : 0;
    const bool empty = !active || ds->IsEmpty();
    const auto enable = [this](TNavigateBtn b, bool on) { m_buttons[slot(b)]->setEnabled(on); };
    // With 5 rows: on row 1, first and prior are off and next and last are on; on row 5 it is the
    // reverse. A RecNo of 0 turns all four off.
    enable(TNavigateBtn::nbFirst, active && recNo > 1);
    enable(TNavigateBtn::nbPrior, active && recNo > 1);
    enable(TNavigateBtn::nbNext, active && recNo > 0 && recNo < count);
    enable(TNavigateBtn::nbLast, active && recNo > 0 && recNo < count);
    enable(TNavigateBtn::nbInsert, active && !editing);
    enable(TNavigateBtn::nbDelete, active && !empty);
    enable(TNavigateBtn::nbEdit, active && !editing);
    enable(TNavigateBtn::nbPost, editing);
    enable(TNavigateBtn::nbCancel, editing);
    enable(TNavigateBtn::nbRefresh, active);
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    // This also stops calls from code, not only clicks, on a disabled button.
    if (!m_buttons[slot(button)]->isEnabled())
        return;
    // An exception from BeforeAction skips runAction; any exception is reported, and EAbort is
    // dropped silently by reportError.
    widgets::guarded([&] {
        if (BeforeAction)
            BeforeAction(button);
        runAction(button);
    });
    // Runs even after a failure, so the buttons match whatever state the data set was left in.
    UpdateButtons();
}

void TDBNavigator::runAction(TNavigateBtn button)
{
    const TDataSource *source = m_source.data();
    TDataSet *ds = source ? source->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return;
    switch (button) {
    case TNavigateBtn::nbFirst:
        ds->First();
        break;
    case TNavigateBtn::nbPrior:
        ds->Prior();
        break;
    case TNavigateBtn::nbNext:
        ds->Next();
        break;
    case TNavigateBtn::nbLast:
        ds->Last();
        break;
    case TNavigateBtn::nbInsert:
        // Insert appends a new row instead of inserting it at the current position.
        ds->Append();
        break;
    case TNavigateBtn::nbDelete:
        ds->Delete();
        break;
    case TNavigateBtn::nbEdit:
        ds->Edit();
        break;
    case TNavigateBtn::nbPost:
        ds->Post();
        break;
    case TNavigateBtn::nbCancel:
        ds->Cancel();
        break;
    case TNavigateBtn::nbRefresh:
        refresh(*ds);
        break;
    }
}

void TDBNavigator::refresh(TDataSet &ds)
{
    // A modified row is posted and an unmodified one cancelled; a failing Post throws out of
    // refresh before the reopen, and BtnClick's guard reports it.
    if (ds.Editing()) {
        if (ds.Modified())
            ds.Post();
        else
            ds.Cancel();
    }
    // Captured before the reopen, which can change the position.
    const int recNo = ds.RecNo();
    const ControlsDisabledScope quiet(ds);
    const bool found = reopenOnSameRow(ds, RefreshKeyField);
    // Fallback when the key row is not found: if the row was 8 and only 5 rows come back, the data
    // set stands on row 5; with no former row or no rows it stays where the reopen left it.
    if (!found && recNo > 0 && ds.RecordCount() > 0)
        ds.SetRecNo(std::min(recNo, ds.RecordCount()));
}
