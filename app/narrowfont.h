#pragma once

#include <QFont>

// `base` in Liberation Sans, which has Arial's widths: the captions of the program's
// tool bar and lists were measured for fonts that narrow, and the Linux desktop's
// usual sans-serif (DejaVu Sans) runs about a tenth wider, so a caption such as
// "Na podstawie protokołu" would no longer fit its 137-pixel button.
QFont narrowFont(const QFont &base);
