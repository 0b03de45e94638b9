#include "widgets/fielddatalink.h"

#include "db/dataset.h"
#include "widgets/datasourcebinding.h"
#include "widgets/errorsink.h"

TFieldDataLink::TFieldDataLink(QObject *parent) : QObject(parent) { }

void TFieldDataLink::SetDataSource(TDataSource *source)
{
    const auto refresh = [this] {
        editingChanged();
        dataChanged();
    };
    DataSourceHandlers handlers;
    handlers.dataSetChanged = refresh;
    handlers.scrolled = [this] { dataChanged(); };
    handlers.stateChanged = [this] { editingChanged(); };
    handlers.fieldChanged = [this](TField *field) {
        if (!m_writing && (!field || field == Field()))
            dataChanged();
    };
    handlers.updateData = [this] { updateBeforePost(); };
    if (!bindDataSource(this, m_source, source, handlers))
        return;
    refresh();
}

void TFieldDataLink::SetFieldName(const QString &name)
{
    m_fieldName = name;
    editingChanged();
    dataChanged();
}

TDataSet *TFieldDataLink::DataSet() const
{
    const TDataSource *source = m_source.data();
    TDataSet *ds = source ? source->DataSet() : nullptr;
    return ds && ds->Active() ? ds : nullptr;
}

TField *TFieldDataLink::Field() const
{
    TDataSet *ds = DataSet();
    return ds && !m_fieldName.isEmpty() ? ds->FindField(m_fieldName) : nullptr;
}

bool TFieldDataLink::Editing() const
{
    const TDataSet *ds = DataSet();
    return ds && ds->Editing();
}

bool TFieldDataLink::Edit()
{
    if (Editing())
        return true;
    TDataSet *ds = DataSet();
    if (!ds || !Field())
        return false;
    widgets::guarded([ds] { ds->Edit(); });
    return Editing();
}

bool TFieldDataLink::UpdateRecord()
{
    if (!m_modified || !OnUpdateData || !Field())
        return true;
    m_writing = true;
    const bool ok = widgets::guarded([this] {
        OnUpdateData();
        m_modified = false;
        m_refused = false;
    });
    m_writing = false;
    // Show the value as the field keeps it (a date typed in another form, for one).
    if (ok)
        dataChanged();
    return ok;
}

void TFieldDataLink::updateBeforePost()
{
    if (!m_modified || !OnUpdateData || !Field())
        return;
    // A text the field refuses fails the post that asked for it: the row stays in
    // editing and the text in the control, and the post's caller reports the error.
    m_writing = true;
    try {
        OnUpdateData();
        m_modified = false;
    } catch (...) {
        m_writing = false;
        m_refused = true;
        if (m_source)
            m_source->ReportUpdateFailure(std::current_exception());
        return;
    }
    m_writing = false;
    m_refused = false;
    dataChanged();
}

void TFieldDataLink::dataChanged()
{
    // A text refused by a post stays for correcting while its row is still being
    // edited; showing the field anew would drop it.
    if (m_refused && m_modified && Editing())
        return;
    m_refused = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::editingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}
