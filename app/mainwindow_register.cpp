// The label register: sorting by a column title, searching, the grid's keys and
// double-click, deleting, and the record navigator.
#include "app/mainwindow.h"

#include "app/forms.h"
#include "core/codepage.h"
#include "core/exception.h"
#include "platform/messagebox.h"
#include "store/dataprot.h"
#include "store/settings.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"

#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <vector>

namespace {

// Both the main Return key and the keypad Enter count as Enter.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Meta and the other modifiers are ignored, so only Shift, Ctrl or Alt block a key.
bool noShiftCtrlAlt(Qt::KeyboardModifiers shift)
{
    return !(shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

// Sets only the sort field and direction; the search text of the filter in force is kept. The
// field name is also stored in the settings as the sort column.
void TAppForm::ProtGridTitleClick(int column)
{
    const TGridColumn &clicked = ControlGrid->Columns().at(column);
    // The grid has switched the marker already: ascending now means a descending sort.
    const bool descending = ControlGrid->SortMarker(column) == TSortMarker::smAscending;
    ProgramSettings->GridSortCol = toAnsi(clicked.FieldName);
    RegisterFilter filter = DataProt->RegisterFilterInForce();
    filter.sortField = clicked.FieldName;
    filter.descending = descending;
    DataProt->SetRegisterFilter(filter);
}

// Only Enter searches. The filter's sort is kept, and key is left as it is.
void TAppForm::ControlSearchEditKeyDown(int &key, Qt::KeyboardModifiers)
{
    if (!isEnter(key))
        return;
    RegisterFilter filter = DataProt->RegisterFilterInForce();
    filter.searchText = ControlSearchEdit->text();
    DataProt->SetRegisterFilter(filter);
}

// A disabled, hidden or unfocusable edit is only cleared, and the search in force stays as it was.
void TAppForm::RemoveFilterBtnClick()
{
    ControlSearchEdit->clear();
    if (!ControlSearchEdit->isEnabled() || !ControlSearchEdit->isVisible()
        || ControlSearchEdit->focusPolicy() == Qt::NoFocus)
        return;
    ControlSearchEdit->setFocus();
    // Delivered after the click: the search then runs with the empty text.
    QCoreApplication::postEvent(ControlSearchEdit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
}

// With the edit at x=4, a 300-pixel panel and a 75-pixel button, the field is 300-75-12=213 wide
// and the button moves to 221. That leaves 4-pixel gaps between them and at the right edge. Only
// the edit's width is clamped at 0; the button still uses the unclamped value.
void TAppForm::SearchPanelResize()
{
    const int left = ControlSearchEdit->x();
    const int fieldWidth = SearchPanel->width() - RemoveFilterBtn->width() - 3 * left;
    ControlSearchEdit->resize(std::max(fieldWidth, 0), ControlSearchEdit->height());
    RemoveFilterBtn->move(fieldWidth + 2 * left, RemoveFilterBtn->y());
}

bool TAppForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ControlSearchEdit && event->type() == QEvent::KeyPress) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        int key = keyEvent->key();
        // Gets a copy of the key, so clearing it here would not stop the event. The event still
        // goes to the base filter.
        ControlSearchEditKeyDown(key, keyEvent->modifiers());
    } else if (watched == SearchPanel && event->type() == QEvent::Resize) {
        SearchPanelResize();
    }
    return QMainWindow::eventFilter(watched, event);
}

// Enter or F4 opens the details and Insert adds an empty label. Setting key to 0 tells the caller
// the key was used. Nothing happens while Shift, Ctrl or Alt is held.
void TAppForm::ControlGridKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    if (!noShiftCtrlAlt(shift))
        return;
    if (isEnter(key) || key == Qt::Key_F4) {
        key = 0;
        EditDetailsActionExecute();
    } else if (key == Qt::Key_Insert) {
        key = 0;
        AddEmptyActionExecute();
    }
}

void TAppForm::ControlGridDblClick() { EditDetailsActionExecute(); }

void TAppForm::ControlGridColEnter() { }

// An empty query asks nothing. The second button is the default, so Enter on the question keeps
// the labels.
void TAppForm::DeleteActionExecute()
{
    TADOQuery &query = DataProt->ControlQuery;
    if (query.IsEmpty())
        return;
    TBookmarkList &selected = ControlGrid->SelectedRows();
    const QString question = selected.Count() < 2 ? QStringLiteral("Czy na pewno chcesz usunąć aktywną plombinkę?")
                                                  : QStringLiteral("Czy na pewno chcesz usunąć zaznaczone plombinki?");
    if (MessageBox(question, ProgramTitle, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // With no rows selected, the current record is deleted.
    if (selected.Count() == 0) {
        query.Delete();
        return;
    }
    for (int i = 0; i < selected.Count(); ++i) {
        query.GotoBookmark(selected[i]);
        query.Delete();
    }
    // Clears the bookmarks, which now point at deleted rows.
    selected.Clear();
}

void TAppForm::ControlsDBNavigatorBeforeNavBtnAction(TNavigateBtn button)
{
    if (button != TNavigateBtn::nbDelete)
        return;
    // Runs whatever the user answers, so declining also stops the navigator.
    DeleteActionExecute();
    // The navigator's own deletion must not follow.
    throw EAbort();
}
