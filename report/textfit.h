#pragma once

#include "report/reportfont.h"
#include "report/styledtext.h"
#include "report/textobject.h"

#include <memory>

class TextBlock;

// A text as it shows in the room its object gives it: whole lines only, never a
// line cut through. When not all lines fit, the text ends at the last line that
// fits with "…"; without word wrap a line wider than the room ends with "…" too.
// The first line always shows (shortened with "…" when more follow), so a text is
// never lost altogether.
struct FittedText
{
    StyledText text;
    double height = 0; // of the lines shown, in layout units (units.h)
    bool shortened = false;
    // `text` laid out for the width, so that painting need not lay it out again.
    std::shared_ptr<const TextBlock> block;
};

// Width and height in layout units.
FittedText fitText(const StyledText &text, const ReportFont &font, HAlign align, bool wordWrap, double width,
    double height, double lineSpacing);
