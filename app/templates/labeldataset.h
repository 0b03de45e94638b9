#pragma once

#include "report/reportdataset.h"

#include <QMap>
#include <QVariant>

// The report data set every print template reads the labels through: named
// `plombinki` for templates, with the label table's columns under their aliases
// (print_date as DataPomiarow, string1 as Numer, ...). The cursor stays unbound.
void setUpLabelDataSet(ReportDataSet &dataSet);

// A sample label by field alias, which the template designer shows in place of the
// expressions.
QMap<QString, QVariant> sampleLabelValues();
