#pragma once

#include "report/reportfont.h"
#include "report/reportobject.h"

enum class BarCodeType { Code39 };

// A bar code. Its value is the expression's (for example <plombinki."Field">), else
// the bound field's, else Text. Code 39 encodes only upper-case letters, digits
// and " -.$/+%": see code39.h for how other characters are treated.
class BarCodeObject : public ReportObject
{
public:
    using ReportObject::ReportObject;
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<BarCodeObject>(*this); }

    BarCodeType BarType = BarCodeType::Code39;
    QString Expression;
    QString Text;
    QString DataSetName;
    QString DataField;
    double WideBarRatio = 2; // wide to narrow
    double Zoom = 1; // kept in templates; the room on the band sets the bar width (barcodelayout.h)
    int Rotation = 0; // 0, 90, 180 or 270 degrees
    bool ShowText = true;
    bool CalcCheckSum = false;
    QColor Color = QColor(0, 0, 0);
    ReportFont Font;
};
