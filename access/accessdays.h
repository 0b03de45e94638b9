#pragma once

// The days an Access date can hold: 1 January 100 to 31 December 9999, counted from
// 30 December 1899. A stored date outside them (only a damaged file holds one) is no
// date at all; the day-count arithmetic of the program is made for these.
inline bool isAccessDay(double dayCount) { return dayCount > -657435.0 && dayCount < 2958466.0; }
