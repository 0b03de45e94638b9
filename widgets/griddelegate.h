#pragma once

#include <QStyledItemDelegate>

#include <functional>

class TDataSetModel;

// Paints the grid's rows (highlight of the selected rows and of the current row) and
// edits cells: a column with a pick list gets an editable drop-down list, others a line
// edit. An integer field takes only whole numbers.
class TGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TGridDelegate(TDataSetModel *model, QObject *parent);

    // Decides whether a row is drawn highlighted.
    std::function<bool(int row)> IsRowHighlighted;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    bool integerColumn(int column) const;

    TDataSetModel *m_model;
};
