#pragma once

#include "report/preparedpage.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <vector>

class ReportDataSet;
class ReportPage;

// Sample values of a label, by field alias (or field name), that the designer shows
// in place of the expressions.
using SampleValues = QMap<QString, QVariant>;

// A page as the designer shows it, prepared by the kit's engine so that it looks as
// it prints: the paper alone, then each band once (for one sample record) at its
// place down the first column. Texts never stretch here: what the designer shows
// is where the objects are.
struct DesignRendering
{
    PreparedPage paper;
    std::vector<PreparedPage> bands; // objects only, same page coordinates
    // For each band, why its objects could not be prepared (more text than a printed
    // page may hold, say); empty when they were. Such a band's objects are left out.
    std::vector<QString> failures;
};

// `dataSet` gives the data set's user name and field aliases (may be null).
// With `showExpressions` texts show their expressions as written ([plombinki."Numer"])
// and bar codes their expression under the bars.
DesignRendering renderForDesign(
    const ReportPage &page, const ReportDataSet *dataSet, const SampleValues &samples, bool showExpressions);
