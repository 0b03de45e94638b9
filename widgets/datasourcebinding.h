#pragma once

#include "db/datasource.h"

#include <QObject>
#include <QPointer>

#include <functional>

class TField;

// What a control hears from the data source it is bound to; a handler left empty is
// not connected. dataSetChanged is also called when the source is freed.
struct DataSourceHandlers
{
    std::function<void()> dataSetChanged;
    std::function<void()> scrolled;
    std::function<void()> stateChanged;
    std::function<void(TField *)> fieldChanged;
    std::function<void()> updateData;
};

// Binds `receiver` to `source` in place of the source `bound` holds: drops every
// connection to the old source, connects the handlers to the new one (none for null)
// and stores it in `bound`. Returns false, changing nothing, when the source is the
// one already bound.
bool bindDataSource(
    QObject *receiver, QPointer<TDataSource> &bound, TDataSource *source, const DataSourceHandlers &handlers);
