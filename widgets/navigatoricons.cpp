/*
 * Paints each navigator button's picture in one colour on a transparent 16 by 16 pixmap and wraps
 * it in an icon. Filled shapes use the brush with no pen, while the check mark, the cross and the
 * circular arrow are stroked with a 2-pixel round-capped pen.
 */
#include "widgets/navigatoricons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {

constexpr int kIconSize = 16;

// The tip sits at the vertical middle, y 8, and the base runs from y 3 to 13; a tip right of its
// base points right, as with nbNext's tip 12 and base 5.
void triangle(QPainter &p, double tipX, double baseX)
{
    p.drawPolygon(QPolygonF({QPointF(tipX, 8), QPointF(baseX, 3), QPointF(baseX, 13)}));
}

void bar(QPainter &p, double x) { p.drawRect(QRectF(x, 3, 2, 10)); }

} // namespace

QIcon navigatorIcon(TNavigateBtn button, const QColor &color)
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPen line(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    switch (button) {
    case TNavigateBtn::nbFirst:
        // The bar covers x 3 to 5, so the triangle's tip at 5 touches it.
        bar(p, 3);
        triangle(p, 5, 12);
        break;
    case TNavigateBtn::nbPrior:
        triangle(p, 4, 11);
        break;
    case TNavigateBtn::nbNext:
        triangle(p, 12, 5);
        break;
    case TNavigateBtn::nbLast:
        triangle(p, 11, 4);
        bar(p, 11);
        break;
    case TNavigateBtn::nbInsert:
        p.drawRect(QRectF(7, 3, 2, 10));
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case TNavigateBtn::nbDelete:
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case TNavigateBtn::nbEdit:
        p.drawPolygon(QPolygonF({QPointF(8, 3), QPointF(13, 12), QPointF(3, 12)}));
        break;
    case TNavigateBtn::nbPost: {
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(7, 12), QPointF(13, 4)}));
        break;
    }
    case TNavigateBtn::nbCancel:
        p.setPen(line);
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case TNavigateBtn::nbRefresh: {
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: the arc starts at the top and runs 270 degrees
        // counter-clockwise, leaving the upper-right quarter open for the arrowhead.
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(11, 3), QPointF(8, 6)}));
        break;
    }
    }
    // Painting is ended before the pixmap is turned into an icon.
    p.end();
    return QIcon(pixmap);
}
