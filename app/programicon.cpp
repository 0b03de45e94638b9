/*
 * Paints the icon by hand on a transparent 32 by 32 pixmap with antialiasing: a rounded square
 * first, then the bolt polygon over it.
 */
#include "app/programicon.h"

#include <QPainter>
#include <QPainterPath>

QPixmap programIcon()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath label;
    // The half-pixel offsets put the one-pixel outline on pixel centres, so the 27-pixel square
    // from 2.5 to 29.5 has sharp edges.
    label.addRoundedRect(QRectF(2.5, 2.5, 27, 27), 5, 5);
    p.setPen(QPen(QColor(0x6B, 0x55, 0x00), 1));
    p.setBrush(QColor(0xF7, 0xD3, 0x3C));
    p.drawPath(label);

    const QPolygonF bolt {{19, 4.5}, {9, 17.5}, {15.5, 17.5}, {12, 28}, {23.5, 13}, {17, 13}, {21, 4.5}};
    p.setPen(QPen(QColor(0x7A, 0x0A, 0x0A), 0.8));
    p.setBrush(QColor(0xD7, 0x1E, 0x1E));
    p.drawPolygon(bolt);
    return picture;
}
