#pragma once

#include "db/datasource.h"
#include "widgets/gridcolumn.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

#include <vector>

class TDataSet;

class TField;

// A table model over the data set of a data source, one model column per grid column.
// Cells are read with TDataSet::ValueAt, so painting never moves the data set's
// cursor; the row count is read once per reload, which keeps 100 000 rows cheap.
class TDataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TDataSetModel(QObject *parent = nullptr);

    TDataSource *DataSource() const { return m_source; }
    void SetDataSource(TDataSource *source);
    // The data set, or null when there is no source or it has none.
    TDataSet *DataSet() const;
    bool Active() const;

    const QList<TGridColumn> &Columns() const { return m_columns; }
    void SetColumns(const QList<TGridColumn> &columns);
    // Field index of a column, -1 when the data set has no such field.
    int FieldIndex(int column) const;
    // The data set's current row (0-based), -1 when none.
    int CurrentRow() const;
    // Editing of the columns that are not read-only (owner's switch).
    void SetEditable(bool editable);
    // The record marker in the row header.
    void SetRecordMarker(bool shown);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Writes the text into the row's field: moves there, Edit, SetAsString, Post.
    // A failure is reported (errorsink) and yields false; the row stays in editing.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Display text of a value as ValueAt gives it.
    static QString DisplayText(const QVariant &value);

public slots:
    // Re-reads everything (row count, field indexes).
    void Reload();

signals:
    // After every reload caused by the data set (opened, closed, rows added or removed).
    void reloaded();
    // Another row became current.
    void scrolled();

private:
    void onFieldChanged(TField *field);
    void onScrolledOrState();
    void resolveFields();

    QPointer<TDataSource> m_source;
    QList<TGridColumn> m_columns;
    std::vector<int> m_fieldIndex;
    int m_rowCount = 0;
    int m_markerRow = -1;
    bool m_editable = false;
    bool m_recordMarker = false;
};
