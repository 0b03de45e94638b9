#pragma once

#include "app/templates/labeldataset.h"
#include "report/reportdataset.h"
#include "testsupport/labelrecords.h"

#include <QByteArray>
#include <QFile>

#include <utility>

// Peak resident memory of this process in KiB (VmHWM), -1 when unknown.
inline long peakMemoryKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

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
