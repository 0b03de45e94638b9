#pragma once

#include "core/exception.h"
#include "report/preparedpage.h"

#include <vector>

class ReportDataSet;
class ReportTemplate;

// Lays a template out over the records of the data set. Every template page gives
// at least one prepared page. A master-data band bound to the data set (by its user
// name) prints once per record; the bands fill the first column from top to
// bottom, then the next column, then a new page. A band bound to nothing prints
// RowCount times. Texts that stretch grow within their band and move the objects
// below them down; what would pass the band's foot is cut off there.
//
// A preparation that would pass a limit of templatelimits.h (pages, objects, the
// length of texts) raises ReportTooLargeError saying which.
class ReportEngine
{
public:
    static std::vector<PreparedPage> prepare(const ReportTemplate &report, ReportDataSet *dataSet);
};

class ReportTooLargeError : public Exception
{
public:
    using Exception::Exception;
};
