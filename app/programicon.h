#pragma once

#include <QPixmap>

// The program's icon: a yellow label with a red lightning bolt, 32 x 32 pixels.
QPixmap programIcon();
