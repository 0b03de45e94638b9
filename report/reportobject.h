#pragma once

#include "report/reportcomponent.h"
#include "report/reportframe.h"

#include <QRectF>

#include <memory>

// An object placed on a band. Positions and sizes are millimetres from the band's
// top left corner.
class ReportObject : public ReportComponent
{
public:
    using ReportComponent::ReportComponent;

    virtual std::unique_ptr<ReportObject> clone() const = 0;

    QRectF rect() const { return QRectF(Left, Top, Width, Height); }

    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    ReportFrame Frame;
};
