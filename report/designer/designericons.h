#pragma once

#include <QIcon>

// The designer's tool-bar pictures, drawn here so that the kit carries no image files.
namespace designericons {

enum class Icon {
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignTop,
    AlignMiddle,
    AlignBottom,
    SameWidth,
    SameHeight,
    BringToFront,
    SendToBack,
    Text,
    Picture,
    BarCode,
    Grid,
    Snap,
    Expressions,
};

QIcon icon(Icon which);

} // namespace designericons
