/*
 * Connects a TDataSet to Qt signals. SetDataSet keeps this source registered with the one data set
 * it follows, and each Notify call from the data set emits the matching signal.
 */
#include "db/datasource.h"

#include "db/dataset.h"

#include <utility>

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

void TDataSource::NotifyUpdateData()
{
    // Receivers of updateData report failures through ReportUpdateFailure. The first one is kept
    // and rethrown after the emit, which stops the data set's post or move.
    m_updateFailure = nullptr;
    emit updateData();
    if (std::exception_ptr failure = std::exchange(m_updateFailure, nullptr))
        std::rethrow_exception(failure);
}

void TDataSource::ReportUpdateFailure(std::exception_ptr failure)
{
    if (!m_updateFailure)
        m_updateFailure = std::move(failure);
}
