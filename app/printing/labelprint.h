#pragma once

#include <functional>

class Report;
class ReportDataSet;
class TDBGrid;
class TPrintControlsDlg;
class TSettings;

// Printing the labels chosen in the register: the grid's selected rows, else the
// current label. They go into the print list, where the number of copies of each is
// picked; on "&Drukuj" the report gets one record per copy and shows itself in the
// report kit's preview window, from which the user prints. Nothing here changes the
// label table; the register is left on the last label visited, its selection as it
// was.
struct LabelPrint
{
    // The register: its data set is the label query, its selected rows are the choice.
    TDBGrid &registerGrid;
    const TSettings &settings;
    Report &report;
    ReportDataSet &reportData;
    TPrintControlsDlg &dialog;

    // Everything after the connection guard, which the caller has passed. The tables
    // of this print are freed and the report's data set is unbound again however it
    // ends; a failure (a template file that cannot be read, a data conversion) leaves
    // by an exception.
    void Execute();
};

// Copies above this number per label are refused in the print list: a mistyped
// number would otherwise build records until memory runs out.
inline constexpr int kMaxCopiesPerLabel = 1000;

// Shows the report once its records are bound: the kit's modal preview window
// (Report::ShowReport(true)) unless a handler is installed. Returns the handler
// replaced. Test seam: tests look at what the report was given instead of a window.
using ReportShowHandler = std::function<void(Report &report)>;
ReportShowHandler SetReportShowHandler(ReportShowHandler handler);
