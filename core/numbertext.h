#pragma once

#include <QString>

// A number as the program shows it in Polish: decimal comma, no thousands separator,
// at most 15 significant digits ("1234,5", "0,1", "1E+20").
QString polishNumberText(double value);
