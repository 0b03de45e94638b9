#pragma once

class RecordCursor;
class Report;
class ReportDataSet;
class TSettings;

// How many of `labels` (one record each) would print a mark in place of a bar code
// whose bars no scanner could read (report/barcodelayout.h), with the template that
// the print will use: the report's, or the default template where the print loads
// it. Each label is prepared alone, on a scratch report, under the names and
// aliases of `names`; the report and its data set are left as they are. A default
// template that cannot be read counts nothing: the print itself then says why.
int LabelsWithBarCodeMark(
    const Report &report, const TSettings &settings, const ReportDataSet &names, RecordCursor &labels);
