#pragma once

#include "core/codepage.h"
#include "core/datetime.h"

#include <QtGlobal>

// The next (delta 1) or the same (delta 0) label number: the first run of the ten
// ASCII digits of the text (an empty text counts as "0") is read as a 32-bit number,
// the delta added and the run replaced by the result in decimal, without leading
// zeros; the text around the run is kept. A text without digits comes back unchanged
// and *value is not written. A run, or a sum, that does not fit 32 bits becomes -1.
// When value is given it receives the new number.
AnsiString IncrementNumberText(const AnsiString &text, qint32 delta, qint32 *value = nullptr);

// The label's sort key control_no: year of the date of the measurements times
// 1000000 plus the value of the number's first run of digits (0 for a number without
// digits). Computed and stored in 64 bits: every key that fits 32 bits is what it
// always was, and the keys beyond (a first run above 124483647 in 2023, any date from
// the year 2148 on) keep their order instead of all tying at one limit.
qint64 LabelSortKey(TDateTime printDate, const AnsiString &number);
