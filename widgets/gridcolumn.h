#pragma once

#include <QString>
#include <QStringList>

// Sort marker in a column title. The grid only shows and switches it; sorting is the
// owner's business.
enum class TSortMarker { smNone, smAscending, smDescending };

// One column of a data grid, set by the grid's owner.
struct TGridColumn
{
    QString FieldName;
    // Empty: the title shows the field name.
    QString Title;
    int Width = 64;
    bool Visible = true;
    bool ReadOnly = false;
    // 0: no limit. A column whose MaxWidth equals its Width keeps that width when the
    // grid stretches its columns.
    int MaxWidth = 0;
    // Non-empty: the cell is edited with an editable drop-down list of these items.
    QStringList PickList;
    bool TitleBold = false;

    QString DisplayTitle() const { return Title.isEmpty() ? FieldName : Title; }
};
