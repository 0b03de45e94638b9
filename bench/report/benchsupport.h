#pragma once

#include "app/templates/labeldataset.h"
#include "bench/support/peakmemory.h"
#include "report/reportdataset.h"
#include "testsupport/labelrecords.h"

#include <QByteArray>
#include <QFile>

#include <utility>

// Label records behind the print table's data set, bound as the application binds
// them. The data set points into the records, so the pair stays where it was made.
struct BenchLabels
{
    explicit BenchLabels(LabelRecords labels)
        : records(std::move(labels))
    {
        setUpLabelDataSet(dataSet);
        dataSet.DataSet = &records;
    }
    BenchLabels(const BenchLabels &) = delete;
    BenchLabels &operator=(const BenchLabels &) = delete;

    LabelRecords records;
    ReportDataSet dataSet;
};
