#pragma once

#include "widgets/navigatebutton.h"

#include <QColor>
#include <QIcon>

// Small pictures of the navigator's buttons, drawn in the given colour.
QIcon navigatorIcon(TNavigateBtn button, const QColor &color);
