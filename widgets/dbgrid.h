#pragma once

#include "widgets/bookmarklist.h"
#include "widgets/gridcolumn.h"

#include <QFlags>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <vector>

class TDataSet;
class TDataSource;
class TDataSetModel;
class TGridDelegate;
class TGridHeader;

enum class TGridOption {
    dgTitles = 0x1, // column titles shown
    dgIndicator = 0x2, // row header column on the left
    dgRecordMarker = 0x4, // the row header marks the current row
    dgEditing = 0x8, // cells of columns that are not read-only can be edited
    dgRowSelect = 0x10, // whole rows are highlighted; Home/End go to the first/last row
    dgAlwaysShowSelection = 0x20, // highlight stays when the grid has no focus
    dgMultiSelect = 0x40, // several rows can be selected (extended selection)
    dgTitleButtons = 0x80, // a title click switches sort markers and emits titleClick
    dgTabs = 0x100, // Tab moves between cells instead of leaving the grid
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

// A data grid on a data source: one row per row of the data set, columns set by the
// owner. Two text lines per row, stripes in the info-background colour, visible columns
// stretched to the grid's width, the mouse wheel scrolling one row.
//
// Moving in the grid (click, keys) moves the data set's current row; moving the data
// set moves the grid. The grid never sorts, inserts or deletes rows by itself: Insert
// and Ctrl+Delete are left to the owner (OnKeyDown), whose delete operation asks first.
//
// Selected rows (dgMultiSelect): a plain click selects the clicked row alone, Ctrl+click
// adds or removes a row, Shift+click or Shift with a moving key selects the range from
// the anchor row, Ctrl+Space toggles the current row; a moving key without Shift or Ctrl
// clears the selection. The selection is kept as bookmarks in the data set's order and is
// dropped whenever the data set closes or opens.
class TDBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TDBGrid(QWidget *parent = nullptr);
    ~TDBGrid() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    // The data source's data set, or null.
    TDataSet *DataSet() const;

    TGridOptions Options() const { return m_options; }
    void SetOptions(TGridOptions options);

    const QList<TGridColumn> &Columns() const;
    void SetColumns(const QList<TGridColumn> &columns);
    // Changes one column (e.g. its field name) keeping the others and the markers.
    void SetColumn(int index, const TGridColumn &column);
    int ColumnCount() const;

    // Stretch the visible columns to the grid's width (on by default).
    bool StretchColumns() const { return m_stretch; }
    void SetStretchColumns(bool stretch);

    TSortMarker SortMarker(int column) const;
    void SetSortMarker(int column, TSortMarker marker);

    // Selected rows (dgMultiSelect). Clear() also repaints the grid.
    TBookmarkList &SelectedRows() { return m_selected; }
    const TBookmarkList &SelectedRows() const { return m_selected; }

    // Shown on a right click and on the context-menu key; not owned.
    QMenu *PopupMenu() const { return m_popup; }
    void SetPopupMenu(QMenu *menu) { m_popup = menu; }

    // Runs before the grid's own handling of a key. Setting key to 0 marks the key
    // handled: the grid then does nothing with it. A failure is reported and the grid
    // does nothing with the key either.
    std::function<void(int &key, Qt::KeyboardModifiers modifiers)> OnKeyDown;

    // Row height: two text lines.
    int RowHeight() const;

signals:
    // A click on a column title (dgTitleButtons), after the markers were switched.
    // column: index into Columns().
    void titleClick(int column);
    // A double click on a row.
    void dblClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyboardSearch(const QString &search) override;

private:
    void onReloaded();
    void syncCurrent();
    void onTitleClicked(int section);
    void applyColumns();
    void stretch();
    bool rowHighlighted(int row) const;
    int firstVisibleColumn() const;
    TBookmark bookmarkOfRow(int row) const;
    std::vector<TBookmark> rangeBookmarks(int from, int to) const;
    void selectByClick(int row, Qt::KeyboardModifiers modifiers, int previousRow);
    void selectByMove(int row, Qt::KeyboardModifiers modifiers, int previousRow);
    bool multiSelect() const { return m_options.testFlag(TGridOption::dgMultiSelect); }

    TDataSetModel *m_model;
    TGridHeader *m_header;
    TGridDelegate *m_delegate;
    TGridOptions m_options;
    TBookmarkList m_selected;
    const TDataSet *m_selectionDataSet = nullptr;
    std::vector<TSortMarker> m_markers;
    QPointer<QMenu> m_popup;
    bool m_stretch = true;
    bool m_syncing = false;
    int m_anchorRow = -1;
    int m_wheelRest = 0;
};
