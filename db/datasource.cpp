#include "db/datasource.h"

#include "db/dataset.h"

TDataSource::TDataSource(QObject *parent) : QObject(parent) { }

TDataSource::~TDataSource()
{
    if (m_dataSet)
        m_dataSet->DetachDataSource(this);
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->DetachDataSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->AttachDataSource(this);
    emit dataSetChanged();
}

void TDataSource::NotifyDataSetChanged() { emit dataSetChanged(); }

void TDataSource::NotifyScrolled() { emit dataSetScrolled(); }

void TDataSource::NotifyStateChanged() { emit stateChanged(); }

void TDataSource::NotifyFieldChanged(TField *field) { emit fieldChanged(field); }

void TDataSource::NotifyUpdateData() { emit updateData(); }
