/*
 * Exposes a data set as a flat Qt table model: rows are its records by position and columns are
 * the grid columns, each mapped to a field index resolved at every reset. Binding a data source
 * hooks its notifications: a data-set change reloads; scrolling or a state change moves the record
 * marker, or reloads when the record count changed; a field change repaints the current row. Cell
 * text goes through DisplayText to match the field's own text. Edits move to the row, then edit,
 * set the field from text and post inside widgets::guarded.
 */
#include "widgets/datasetmodel.h"

#include "core/numbertext.h"
#include "db/dataset.h"
#include "db/datasource.h"
#include "db/values.h"
#include "widgets/datasourcebinding.h"
#include "widgets/errorsink.h"

#include <QDateTime>
#include <QFont>

TDataSetModel::TDataSetModel(QObject *parent) : QAbstractTableModel(parent) { }

void TDataSetModel::SetDataSource(TDataSource *source)
{
    // A freed source unbinds the grid (dataSetChanged).
    DataSourceHandlers handlers;
    handlers.dataSetChanged = [this] { Reload(); };
    handlers.scrolled = [this] { onScrolledOrState(); };
    handlers.stateChanged = [this] { onScrolledOrState(); };
    handlers.fieldChanged = [this](TField *field) { onFieldChanged(field); };
    if (!bindDataSource(this, m_source, source, handlers))
        return;
    Reload();
}

TDataSet *TDataSetModel::DataSet() const
{
    const TDataSource *source = m_source.data();
    return source ? source->DataSet() : nullptr;
}

bool TDataSetModel::Active() const
{
    const TDataSet *ds = DataSet();
    return ds && ds->Active();
}

void TDataSetModel::SetColumns(const QList<TGridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    // Resolved inside the reset so views never see columns paired with stale field indexes.
    resolveFields();
    endResetModel();
}

int TDataSetModel::FieldIndex(int column) const
{
    // Out-of-range columns and unresolved fields both yield -1.
    if (column < 0 || static_cast<size_t>(column) >= m_fieldIndex.size())
        return -1;
    return m_fieldIndex[static_cast<size_t>(column)];
}

int TDataSetModel::CurrentRow() const
{
    if (!Active())
        return -1;
    // RecNo counts from 1 and rows from 0, so RecNo 1 is row 0; a record beyond the cached count
    // gives -1.
    const int row = DataSet()->RecNo() - 1;
    return row < m_rowCount ? row : -1;
}

void TDataSetModel::SetEditable(bool editable) { m_editable = editable; }

void TDataSetModel::SetRecordMarker(bool shown)
{
    m_recordMarker = shown;
    // Only the vertical header shows the marker, so only it needs repainting.
    if (m_rowCount > 0)
        emit headerDataChanged(Qt::Vertical, 0, m_rowCount - 1);
}

void TDataSetModel::Reload()
{
    beginResetModel();
    // The row count is cached here; rowCount never asks the data set directly.
    m_rowCount = Active() ? DataSet()->RecordCount() : 0;
    resolveFields();
    endResetModel();
    // The marker is computed after the reset, against the freshly cached count.
    m_markerRow = CurrentRow();
    emit reloaded();
}

void TDataSetModel::resolveFields()
{
    // Every column starts at -1, so an inactive data set or an unknown field name gives a blank
    // column.
    m_fieldIndex.assign(static_cast<size_t>(m_columns.size()), -1);
    const TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (const TField *field = ds->FindField(m_columns[c].FieldName))
            m_fieldIndex[static_cast<size_t>(c)] = field->Index();
    }
}

void TDataSetModel::onScrolledOrState()
{
    // Appending or cancelling an appended row may change the count without a reload.
    if ((Active() ? DataSet()->RecordCount() : 0) != m_rowCount) {
        Reload();
        return;
    }
    // Only the two affected header rows repaint: moving from row 3 to row 4 repaints rows 3 and 4.
    const int oldMarker = m_markerRow;
    m_markerRow = CurrentRow();
    if (m_recordMarker && oldMarker != m_markerRow) {
        if (oldMarker >= 0)
            emit headerDataChanged(Qt::Vertical, oldMarker, oldMarker);
        if (m_markerRow >= 0)
            emit headerDataChanged(Qt::Vertical, m_markerRow, m_markerRow);
    }
    emit scrolled();
}

void TDataSetModel::onFieldChanged(TField *)
{
    // Field changes happen on the current record, so only that row is repainted across all
    // columns.
    const int row = CurrentRow();
    if (row >= 0 && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, static_cast<int>(m_columns.size()) - 1));
}

int TDataSetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rowCount; }

int TDataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QString TDataSetModel::DisplayText(const QVariant &value)
{
    // Invalid or null values show as empty text.
    if (!value.isValid() || value.isNull())
        return {};
    // The same text as the field's AsString, so that the grid and the editors agree.
    if (value.typeId() == QMetaType::QDateTime)
        return db::values::displayText(dates::fromQDateTime(value.toDateTime()));
    if (value.typeId() == QMetaType::Double)
        return polishNumberText(value.toDouble());
    return value.toString();
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount)
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const int field = FieldIndex(index.column());
    const TDataSet *ds = DataSet();
    // Unresolved columns show as empty text rather than no value.
    if (field < 0 || !ds || !ds->Active())
        return QString();
    return DisplayText(ds->ValueAt(index.row(), field));
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return m_recordMarker && section == m_markerRow ? QStringLiteral("\u25B8") : QString();
        return {};
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    const TGridColumn &column = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
        return column.DisplayTitle();
    case Qt::FontRole:
        if (column.TitleBold) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell is editable only if the model is, its column is not read-only, and its field was
    // resolved.
    if (m_editable && !m_columns[index.column()].ReadOnly && FieldIndex(index.column()) >= 0)
        result |= Qt::ItemIsEditable;
    return result;
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // flags rejects invalid indexes and unresolved fields, so the field index used below is valid.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    TDataSet *ds = DataSet();
    const int field = FieldIndex(index.column());
    return widgets::guarded([&] {
        // Edits always apply to the current record, so the data set is first moved to the edited
        // row.
        if (ds->RecNo() != index.row() + 1)
            ds->SetRecNo(index.row() + 1);
        TField &target = ds->Fields(field);
        const QString text = value.toString();
        // Identical text in browse state skips Edit and Post, so nothing is written.
        if (ds->State() == TDataSetState::dsBrowse && target.AsString() == text)
            return;
        ds->Edit();
        target.SetAsString(text);
        ds->Post();
    });
}
