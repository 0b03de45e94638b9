#include "app/templates/lightningbolt.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

QImage lightningBolt(const QColor &ground)
{
    QImage image(80, 207, QImage::Format_RGB888);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor red(220, 0, 0);

    // The zigzag: down to the left, a short step to the right, down to the left again.
    const QPolygonF zigzag({QPointF(60, 6), QPointF(27, 96), QPointF(53, 96), QPointF(31, 160)});
    QPen pen(red, 10, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(zigzag);

    // Arrow head along the last stroke, its tip near the foot of the picture.
    const QLineF last(zigzag.at(2), zigzag.at(3));
    const QPointF along = last.unitVector().p2() - last.unitVector().p1();
    const QPointF across(-along.y(), along.x());
    const QPointF base = zigzag.at(3) - along * 4;
    const QPointF tip = base + along * 40;
    const QPolygonF head({base + across * 15, tip, base - across * 15});
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    painter.drawPolygon(head);
    painter.end();
    return image;
}

QImage labelPicture() { return lightningBolt(QColor(255, 255, 255)); }

QImage reportPicture() { return lightningBolt(QColor(255, 255, 0)); }
