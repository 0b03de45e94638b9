#pragma once

#include "report/reportfont.h"

#include <QFont>

// The QFont of a template font in layout units (see units.h). Families that
// templates name but Linux lacks are taken from metric-compatible ones: Arial from
// Liberation Sans, Times New Roman from Liberation Serif, Courier New from
// Liberation Mono, so text keeps the width it was designed with.
QFont layoutFont(const ReportFont &font);

// Installs those family substitutions once (layoutFont does it itself).
void installFontSubstitutions();
