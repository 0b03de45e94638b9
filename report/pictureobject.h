#pragma once

#include "report/reportobject.h"

#include <QImage>

// A bitmap drawn into the object's frame: stretched to it, or as large as fits with
// its proportions kept (at the top left, or centred).
class PictureObject : public ReportObject
{
public:
    using ReportObject::ReportObject;
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<PictureObject>(*this); }

    QImage Picture;
    bool KeepAspectRatio = true;
    bool Center = false;
    bool Transparent = false; // white pixels are not drawn
};
