/*
 * Rebinds a receiver from one data source to another: every connection from the old source to the
 * receiver is dropped, and each non-empty handler is wired to the matching signal of the new
 * source. The source's destroyed signal also goes to the dataSetChanged handler, so the control
 * hears when its source is freed.
 */
#include "widgets/datasourcebinding.h"

#include "db/field.h"

bool bindDataSource(
    QObject *receiver, QPointer<TDataSource> &bound, TDataSource *source, const DataSourceHandlers &handlers)
{
    if (bound == source)
        return false;
    if (bound)
        QObject::disconnect(bound, nullptr, receiver, nullptr);
    bound = source;
    // With a null source the old connections are already gone and bound is cleared, so true still
    // reports a change.
    if (!source)
        return true;
    if (handlers.dataSetChanged) {
        QObject::connect(source, &TDataSource::dataSetChanged, receiver, handlers.dataSetChanged);
        QObject::connect(source, &QObject::destroyed, receiver, handlers.dataSetChanged);
    }
    if (handlers.scrolled)
        QObject::connect(source, &TDataSource::dataSetScrolled, receiver, handlers.scrolled);
    if (handlers.stateChanged)
        QObject::connect(source, &TDataSource::stateChanged, receiver, handlers.stateChanged);
    if (handlers.fieldChanged)
        QObject::connect(source, &TDataSource::fieldChanged, receiver, handlers.fieldChanged);
    if (handlers.updateData)
        QObject::connect(source, &TDataSource::updateData, receiver, handlers.updateData);
    return true;
}
