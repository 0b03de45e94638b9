/*
 * Shows a data set in a table view through TDataSetModel and keeps the view's current cell and the
 * data set's current record in step both ways. syncCurrent follows the data set while m_syncing is
 * set, and currentChanged moves the data set, so neither side echoes the other. Rows picked with
 * Ctrl and Shift are kept as bookmarks in m_selected, anchored on m_anchorRow. Column widths come
 * from the column list, optionally stretched, and title clicks cycle per-column sort markers.
 */
#include "widgets/dbgrid.h"

#include "db/dataset.h"
#include "db/datasource.h"
#include "widgets/datasetmodel.h"
#include "widgets/errorsink.h"
#include "widgets/griddelegate.h"
#include "widgets/gridheader.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

bool isMovingKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// Sets a flag for the life of a scope, restoring the former value.
class FlagScope
{
public:
    // Restoring the old value rather than clearing it lets scopes nest: a syncCurrent reached from
    // inside currentChanged's guard leaves m_syncing still true when it returns.
    explicit FlagScope(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagScope() { m_flag = m_old; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
    bool m_old;
};

} // namespace

TDBGrid::TDBGrid(QWidget *parent)
    : QTableView(parent), m_model(new TDataSetModel(this)), m_header(new TGridHeader(this)),
      m_delegate(new TGridDelegate(m_model, this))
{
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setSortingEnabled(false);
    setWordWrap(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setAlternatingRowColors(true);
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::AlternateBase, pal.color(group, QPalette::ToolTipBase));
    setPalette(pal);

    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of two text lines (see RowHeight) to fit word wrap; Fixed resize
    // mode keeps the user from changing it.
    verticalHeader()->setDefaultSectionSize(RowHeight());
    verticalHeader()->setMinimumSectionSize(RowHeight());
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) + 6);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    // The header draws each section's sort marker by asking back through SortMarker, so m_markers
    // is the only store of them.
    m_header->MarkerOf = [this](int section) { return SortMarker(section); };

    m_delegate->IsRowHighlighted = [this](int row) { return rowHighlighted(row); };
    // Any change to the bookmark selection repaints the rows, since highlighting is decided at
    // paint time by rowHighlighted.
    m_selected.OnChange = [this] { viewport()->update(); };

    connect(m_model, &TDataSetModel::reloaded, this, &TDBGrid::onReloaded);
    connect(m_model, &TDataSetModel::scrolled, this, &TDBGrid::syncCurrent);
    connect(m_header, &QHeaderView::sectionClicked, this, &TDBGrid::onTitleClicked);

    SetOptions(TGridOption::dgTitles | TGridOption::dgIndicator | TGridOption::dgRecordMarker | TGridOption::dgTabs);
}

TDBGrid::~TDBGrid() = default;

TDataSource *TDBGrid::DataSource() const { return m_model->DataSource(); }

void TDBGrid::SetDataSource(TDataSource *source) { m_model->SetDataSource(source); }

TDataSet *TDBGrid::DataSet() const { return m_model->DataSet(); }

void TDBGrid::SetOptions(TGridOptions options)
{
    m_options = options;
    m_model->SetEditable(options.testFlag(TGridOption::dgEditing));
    m_model->SetRecordMarker(options.testFlag(TGridOption::dgRecordMarker));
    // With editing on, a double-click, a click on the current cell, the platform's edit key or any
    // other key opens an editor; otherwise nothing does.
    setEditTriggers(options.testFlag(TGridOption::dgEditing)
            ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                | QAbstractItemView::AnyKeyPressed
            : QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(options.testFlag(TGridOption::dgRowSelect) ? SelectRows : SelectItems);
    horizontalHeader()->setVisible(options.testFlag(TGridOption::dgTitles));
    verticalHeader()->setVisible(options.testFlag(TGridOption::dgIndicator));
    setTabKeyNavigation(options.testFlag(TGridOption::dgTabs));
    // Leaving multi-select drops the picked bookmarks, so rowHighlighted cannot paint a stale set.
    if (!multiSelect())
        m_selected.Clear();
    viewport()->update();
}

const QList<TGridColumn> &TDBGrid::Columns() const { return m_model->Columns(); }

int TDBGrid::ColumnCount() const { return static_cast<int>(Columns().size()); }

void TDBGrid::SetColumns(const QList<TGridColumn> &columns)
{
    m_model->SetColumns(columns);
    m_markers.assign(static_cast<size_t>(columns.size()), TSortMarker::smNone);
    applyColumns();
    syncCurrent();
}

void TDBGrid::SetColumn(int index, const TGridColumn &column)
{
    QList<TGridColumn> columns = Columns();
    if (index < 0 || index >= columns.size())
        return;
    columns[index] = column;
    // SetColumns resets every marker, so they are saved and put back; the count is unchanged
    // because only one column is replaced.
    const std::vector<TSortMarker> markers = m_markers;
    SetColumns(columns);
    m_markers = markers;
}

void TDBGrid::SetStretchColumns(bool stretchOn)
{
    m_stretch = stretchOn;
    applyColumns();
}

TSortMarker TDBGrid::SortMarker(int column) const
{
    if (column < 0 || static_cast<size_t>(column) >= m_markers.size())
        return TSortMarker::smNone;
    return m_markers[static_cast<size_t>(column)];
}

void TDBGrid::SetSortMarker(int column, TSortMarker marker)
{
    if (column < 0 || static_cast<size_t>(column) >= m_markers.size())
        return;
    m_markers[static_cast<size_t>(column)] = marker;
    m_header->viewport()->update();
}

// Two line spacings plus 6 pixels: with a 15-pixel line spacing a row is 36 pixels high.
int TDBGrid::RowHeight() const { return 2 * fontMetrics().lineSpacing() + 6; }

void TDBGrid::applyColumns()
{
    const QList<TGridColumn> &columns = Columns();
    for (int c = 0; c < columns.size(); ++c) {
        setColumnHidden(c, !columns[c].Visible);
        int width = columns[c].Width;
        // A design width over MaxWidth is cut down: Width 300 with MaxWidth 200 gives 200, while
        // MaxWidth 0 means no cap.
        if (columns[c].MaxWidth > 0)
            width = std::min(width, columns[c].MaxWidth);
        setColumnWidth(c, width);
    }
    if (m_stretch)
        stretch();
}

// Shares the grid's width among the visible columns in proportion to their design
// widths; a column never grows past its MaxWidth, and what it cannot take goes to the
// others.
void TDBGrid::stretch()
{
    const QList<TGridColumn> &columns = Columns();
    std::vector<int> open;
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].Visible)
            open.push_back(c);
    if (open.empty())
        return;
    int available = viewport()->width();
    if (available <= 0)
        return;
    std::vector<int> widths(static_cast<size_t>(columns.size()), 0);
    // Each pass finds the first open column whose proportional share exceeds its MaxWidth, fixes
    // it at MaxWidth and starts over with the rest. Example: 600 pixels, widths 100 and 200,
    // MaxWidth 150 on the second: the shares are 200 and 400, so the second is capped at 150 and
    // the first gets the remaining 450.
    for (bool capped = true; capped && !open.empty();) {
        capped = false;
        long long total = 0;
        // Widths below 1 count as 1, so a zero-width column still gets a share and the divisor is
        // never zero.
        for (int c : open)
            total += std::max(1, columns[c].Width);
        for (auto it = open.begin(); it != open.end(); ++it) {
            const TGridColumn &col = columns[*it];
            const int share = static_cast<int>(available * std::max(1, col.Width) / std::max(1LL, total));
            if (col.MaxWidth > 0 && share > col.MaxWidth) {
                widths[static_cast<size_t>(*it)] = col.MaxWidth;
                available -= col.MaxWidth;
                open.erase(it);
                capped = true;
                break;
            }
        }
    }
    if (!open.empty()) {
        long long total = 0;
        for (int c : open)
            total += std::max(1, columns[c].Width);
        int given = 0;
        for (size_t i = 0; i < open.size(); ++i) {
            const int c = open[i];
            int share = static_cast<int>(std::max(0, available) * std::max(1, columns[c].Width) / std::max(1LL, total));
            // The last open column takes whatever is left, so the integer rounding of the others
            // leaves no gap at the right edge.
            if (i + 1 == open.size())
                share = std::max(0, available - given);
            // No column is set narrower than 8 pixels, even when capped columns have used up the
            // whole width.
            widths[static_cast<size_t>(c)] = std::max(share, 8);
            given += share;
        }
    }
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].Visible)
            setColumnWidth(c, widths[static_cast<size_t>(c)]);
}

void TDBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (m_stretch)
        stretch();
}

void TDBGrid::onReloaded()
{
    const TDataSet *ds = DataSet();
    // A new data set gets a fresh selection; for the same one, the selection is cleared when the
    // set is closed or none of its bookmarks is valid any more.
    if (ds != m_selectionDataSet) {
        m_selectionDataSet = ds;
        m_selected.SetDataSet(ds);
    } else if (!ds || !ds->Active() || m_selected.AllInvalid()) {
        // Closed, or closed and opened again while its controls were disabled.
        m_selected.Clear();
    }
    // Any reload drops the Shift anchor, since the row it named may now hold another record.
    m_anchorRow = -1;
    syncCurrent();
}

void TDBGrid::syncCurrent()
{
    // m_syncing tells currentChanged that this move comes from the data set and must not be sent
    // back to it.
    FlagScope guard(m_syncing);
    const int row = m_model->CurrentRow();
    if (row < 0) {
        if (selectionModel())
            selectionModel()->clearCurrentIndex();
    } else {
        int column = currentIndex().column();
        // The column the user was in is kept; with no current cell or a hidden one, the first
        // visible column is used.
        if (column < 0 || isColumnHidden(column))
            column = firstVisibleColumn();
        const QModelIndex target = m_model->index(row, std::max(0, column));
        // NoUpdate moves only the current cell and leaves Qt's selection model alone; the grid's
        // row selection lives in m_selected.
        if (target != currentIndex())
            selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
        scrollTo(target);
    }
    viewport()->update();
}

int TDBGrid::firstVisibleColumn() const
{
    for (int c = 0; c < ColumnCount(); ++c)
        if (!isColumnHidden(c))
            return c;
    return 0;
}

void TDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    viewport()->update();
    // Nothing is sent to the data set when the change comes from syncCurrent or the row already is
    // its current one.
    if (m_syncing || !current.isValid() || current.row() == m_model->CurrentRow())
        return;
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    bool moved = false;
    {
        FlagScope guard(m_syncing);
        // Record numbers are 1-based and rows 0-based: row 4 asks for record 5. The guard stops
        // the scrolled signal this move raises from calling back into SetRecNo.
        moved = widgets::guarded([&] { ds->SetRecNo(current.row() + 1); });
    }
    // A refused move puts the view's current cell back on the data set's row.
    if (!moved)
        syncCurrent();
}

TBookmark TDBGrid::bookmarkOfRow(int row) const
{
    const TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || row < 0 || row >= m_model->rowCount())
        return 0;
    return ds->BookmarkAt(row);
}

std::vector<TBookmark> TDBGrid::rangeBookmarks(int from, int to) const
{
    if (from > to)
        std::swap(from, to);
    std::vector<TBookmark> result;
    result.reserve(static_cast<size_t>(to - from + 1));
    for (int r = from; r <= to; ++r)
        result.push_back(bookmarkOfRow(r));
    return result;
}

bool TDBGrid::rowHighlighted(int row) const
{
    if (!m_model->Active())
        return false;
    if (!m_options.testFlag(TGridOption::dgAlwaysShowSelection) && !hasFocus())
        return false;
    const bool anySelected = multiSelect() && m_selected.Count() > 0;
    if (anySelected && m_selected.Contains(bookmarkOfRow(row)))
        return true;
    // With no rows picked, dgRowSelect highlights the current row alone; once any bookmark is
    // picked, only picked rows are highlighted.
    return m_options.testFlag(TGridOption::dgRowSelect) && !anySelected && row == m_model->CurrentRow();
}

void TDBGrid::selectByClick(int row, Qt::KeyboardModifiers modifiers, int previousRow)
{
    widgets::guarded([&] {
        // Bookmarks that no longer name a record are dropped before the selection changes.
        m_selected.DropInvalid();
        const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
        if (modifiers.testFlag(Qt::ShiftModifier)) {
            // The first Shift-click with no anchor anchors on the row that was current before the
            // click, so the range runs from there.
            if (m_anchorRow < 0)
                m_anchorRow = previousRow >= 0 ? previousRow : row;
            // Shift alone replaces the selection with the range; Ctrl+Shift adds the range to it.
            if (!ctrl)
                m_selected.Clear();
            m_selected.AddOrdered(rangeBookmarks(m_anchorRow, row));
            return;
        }
        if (ctrl) {
            m_selected.Toggle(bookmarkOfRow(row));
        } else {
            m_selected.Clear();
            m_selected.Add(bookmarkOfRow(row));
        }
        // Plain and Ctrl clicks move the anchor, but Shift clicks keep it, so repeated
        // Shift-clicks all extend from the same row.
        m_anchorRow = row;
    });
}

void TDBGrid::selectByMove(int row, Qt::KeyboardModifiers modifiers, int previousRow)
{
    widgets::guarded([&] {
        m_selected.DropInvalid();
        if (modifiers.testFlag(Qt::ShiftModifier)) {
            if (m_anchorRow < 0)
                m_anchorRow = previousRow >= 0 ? previousRow : row;
            if (!modifiers.testFlag(Qt::ControlModifier))
                m_selected.Clear();
            m_selected.AddOrdered(rangeBookmarks(m_anchorRow, row));
        } else if (!modifiers.testFlag(Qt::ControlModifier)) {
            // A plain move resets the selection and the anchor; a Ctrl move leaves both, so
            // Ctrl+Space can pick rows further on.
            m_selected.Clear();
            m_anchorRow = row;
        }
    });
}

void TDBGrid::keyPressEvent(QKeyEvent *event)
{
    if (OnKeyDown) {
        int key = event->key();
        // OnKeyDown may set key to 0 to consume the key; a failing handler consumes it as well,
        // and the grid then does nothing more with it.
        const bool ran = widgets::guarded([&] { OnKeyDown(key, event->modifiers()); });
        if (!ran || key == 0) {
            event->accept();
            return;
        }
    }
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();

    if (m_options.testFlag(TGridOption::dgEditing) && (key == Qt::Key_Return || key == Qt::Key_Enter)
        && state() != EditingState) {
        // With editing on, Enter belongs to the grid (it opens the cell's editor).
        if (currentIndex().isValid() && (m_model->flags(currentIndex()) & Qt::ItemIsEditable))
            edit(currentIndex());
        event->accept();
        return;
    }
    if (multiSelect() && key == Qt::Key_Space && modifiers.testFlag(Qt::ControlModifier)) {
        const int row = m_model->CurrentRow();
        if (row >= 0)
            widgets::guarded([&] {
                m_selected.DropInvalid();
                m_selected.Toggle(bookmarkOfRow(row));
                m_anchorRow = row;
            });
        event->accept();
        return;
    }

    const int previousRow = currentIndex().row();
    QTableView::keyPressEvent(event);
    if (multiSelect() && isMovingKey(key)) {
        const int row = currentIndex().row();
        if (row >= 0 && row != previousRow)
            selectByMove(row, modifiers, previousRow);
    }
}

QModelIndex TDBGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // With whole rows, Home and End go to the first and last row as with Ctrl.
    if (m_options.testFlag(TGridOption::dgRowSelect) && (cursorAction == MoveHome || cursorAction == MoveEnd)) {
        const int rows = m_model->rowCount();
        if (rows == 0)
            return {};
        const int column = currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
        return m_model->index(cursorAction == MoveHome ? 0 : rows - 1, column);
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void TDBGrid::keyboardSearch(const QString &)
{
    // Typing never jumps to rows.
}

void TDBGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton) {
        // The right button only opens the pop-up menu; the current row stays.
        event->accept();
        return;
    }
    const int previousRow = currentIndex().row();
    QTableView::mousePressEvent(event);
    // A row the data set could not move to (its current row cannot be stored) is not
    // selected either: the selection shown stays with the row being edited.
    if (index.isValid() && multiSelect() && m_model->CurrentRow() == index.row())
        selectByClick(index.row(), event->modifiers(), previousRow);
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    // dblClick is sent only for a left double-click on a cell, not on empty space below the rows.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        widgets::guarded([&] { emit dblClick(); });
}

void TDBGrid::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_popup) {
        QPoint at = event->globalPos();
        // When opened from the keyboard, the menu appears under the current cell rather than at
        // the mouse pointer.
        if (event->reason() == QContextMenuEvent::Keyboard && currentIndex().isValid())
            at = viewport()->mapToGlobal(visualRect(currentIndex()).bottomLeft());
        m_popup->popup(at);
        event->accept();
        return;
    }
    QTableView::contextMenuEvent(event);
}

void TDBGrid::wheelEvent(QWheelEvent *event)
{
    // Wheel deltas are summed so that wheels sending small deltas still scroll. Each full step of
    // 120 moves the scroll bar by one row (ScrollPerItem), with the sign turned so that wheel up
    // scrolls up; three deltas of 40 make one step.
    m_wheelRest += event->angleDelta().y();
    const int steps = m_wheelRest / QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0) {
        m_wheelRest -= steps * QWheelEvent::DefaultDeltasPerStep;
        verticalScrollBar()->setValue(verticalScrollBar()->value() - steps);
    }
    event->accept();
}

void TDBGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
}

void TDBGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void TDBGrid::onTitleClicked(int section)
{
    if (!m_options.testFlag(TGridOption::dgTitleButtons) || section < 0
        || static_cast<size_t>(section) >= m_markers.size())
        return;
    const TSortMarker old = m_markers[static_cast<size_t>(section)];
    // A plain click makes this the only sorted column, while Ctrl+click keeps the other markers.
    // The clicked column goes to ascending, or from ascending to descending.
    if (!m_header->ClickModifiers().testFlag(Qt::ControlModifier))
        std::fill(m_markers.begin(), m_markers.end(), TSortMarker::smNone);
    m_markers[static_cast<size_t>(section)]
        = old == TSortMarker::smAscending ? TSortMarker::smDescending : TSortMarker::smAscending;
    m_header->viewport()->update();
    widgets::guarded([&] { emit titleClick(section); });
}
