#pragma once

#include <QColor>
#include <QImage>

// The label's lightning bolt: a red zigzag bolt with an arrow head at its lower end,
// 80 x 207 pixels in 24-bit colour, drawn on `ground`.
QImage lightningBolt(const QColor &ground);

// The picture on the label (red bolt on white) and the report's own picture (red
// bolt on yellow).
QImage labelPicture();
QImage reportPicture();
