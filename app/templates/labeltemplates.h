#pragma once

#include "report/reporttemplate.h"

// The label template stored with the main window: A4 landscape, four columns of
// labels 100 mm high, two rows a sheet.
ReportTemplate builtInLabelTemplate();

// The left and right inner gap of the built-in template's texts (mm); the designer
// gives new texts the same, so that their left edges line up.
inline constexpr double kLabelTextGapX = 2.65;

// The default page of the options dialog's scratch report: A4 portrait, three
// columns of labels 90 mm high, the band bound to no data set.
ReportTemplate scratchReportTemplate();

// Second line of the label's stamp field.
QString stampPromotion();
