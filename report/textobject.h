#pragma once

#include "report/reportfont.h"
#include "report/reportobject.h"

enum class HAlign { Left, Right, Center, Justify };
enum class VAlign { Top, Center, Bottom };
// ActualHeight: the object is as high as its text when the text needs more room;
// the objects below it on the band move down by as much.
enum class StretchMode { DontStretch, ActualHeight };

// A text: literal text with [dataset."Field"] expressions, and with <B>, <I>, <U>
// and <S> tags when AllowHTMLTags is on. Bound to a field (DataSetName and
// DataField), it shows that field's value instead of its text.
class TextObject : public ReportObject
{
public:
    using ReportObject::ReportObject;
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<TextObject>(*this); }

    QString Text;
    ReportFont Font;
    HAlign HorzAlign = HAlign::Left;
    VAlign VertAlign = VAlign::Top;
    bool AllowHTMLTags = false;
    bool WordWrap = true;
    StretchMode Stretch = StretchMode::DontStretch;
    double GapX = 0; // mm, left and right inner gap
    double GapY = 0; // mm, top and bottom inner gap
    double LineSpacing = 2 * 25.4 / 96; // mm between lines
    QString DataSetName;
    QString DataField;
    QColor FillColor; // invalid: no fill
};
