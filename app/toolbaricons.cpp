/*
 * Paints the tool bar's pictures in code. toolPicture makes a transparent, antialiased 32 x 32
 * pixmap, calls one or two helper painters for the chosen TToolPicture, and wraps the result in a
 * QIcon. The helpers draw in the pixmap's pixel coordinates. Each helper sets its own pen and
 * brush before its first shape, so none depends on what another left behind. Only drawPencil
 * changes the transform, and it restores it.
 */
#include "app/toolbaricons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace {

const QColor Ink(0x30, 0x30, 0x30);
const QColor Paper(0xFF, 0xFF, 0xF4);
const QColor Accent(0x1E, 0x6F, 0xC8);
const QColor Bolt(0xF2, 0xB8, 0x00);

// A label sheet with a folded corner and a small lightning bolt.
void drawLabel(QPainter &p, const QRectF &r)
{
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    // The top-right corner is cut 6 pixels along both edges and replaced by a diagonal, which
    // makes the folded corner.
    sheet.lineTo(r.right() - 6, r.top());
    sheet.lineTo(r.right(), r.top() + 6);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(Paper);
    p.drawPath(sheet);
    // The bolt is centred 4 pixels below the sheet's top and spans 17 pixels down. The shortest
    // sheet used here is 23 tall, so the bolt stays inside it.
    const double cx = r.center().x(), top = r.top() + 4;
    QPolygonF bolt {
        {cx + 2, top}, {cx - 4, top + 9}, {cx, top + 9}, {cx - 2, top + 17}, {cx + 5, top + 6}, {cx + 1, top + 6}};
    p.setPen(QPen(Ink, 0.8));
    p.setBrush(Bolt);
    p.drawPolygon(bolt);
}

void drawPlus(QPainter &p, QPointF c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2E, 0x9D, 0x3A));
    // The disc has radius 7. At (23, 24) in NewLabel it reaches x 30 and y 31, the pixmap's last
    // row.
    p.drawEllipse(c, 7, 7);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-4, 0), c + QPointF(4, 0));
    p.drawLine(c + QPointF(0, -4), c + QPointF(0, 4));
}

void drawPencil(QPainter &p)
{
    p.save();
    // The pencil is drawn around the origin, then moved to (20, 20) and turned 45 degrees
    // clockwise, since y points down. Its tip (0, 10) lands near (13, 27) at the lower left, and
    // its top end lands near (30, 10). save and restore keep the transform from reaching later
    // drawing.
    p.translate(20, 20);
    p.rotate(45);
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(0xE8, 0x8E, 0x1A));
    p.drawRect(QRectF(-3, -14, 6, 18));
    p.setBrush(QColor(0xF5, 0xD6, 0xA0));
    p.drawPolygon(QPolygonF {{-3, 4}, {3, 4}, {0, 10}});
    p.restore();
}

void drawClipboard(QPainter &p)
{
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(QColor(0xB5, 0x83, 0x4E));
    p.drawRoundedRect(QRectF(5, 4, 22, 26), 2, 2);
    p.setBrush(Paper);
    p.drawRect(QRectF(8, 8, 16, 19));
    p.setBrush(QColor(0x9A, 0x9A, 0x9A));
    p.drawRoundedRect(QRectF(11, 2, 10, 5), 1.5, 1.5);
    p.setPen(QPen(Accent, 1.4));
    // The ruled lines fall at y 12, 16 and 20; 24 is past 23, so the loop stops there, and all
    // three lines sit inside the paper, which spans 8 to 27.
    for (int y = 12; y <= 23; y += 4)
        p.drawLine(QPointF(10.5, y), QPointF(21.5, y));
}

void drawHouse(QPainter &p)
{
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(QColor(0xC8, 0x4B, 0x31));
    // The roof's base is at y 15, where the wall drawn next begins.
    p.drawPolygon(QPolygonF {{3, 15}, {16, 4}, {29, 15}});
    p.setBrush(Paper);
    p.drawRect(QRectF(7, 15, 18, 14));
    p.setBrush(Accent);
    p.drawRect(QRectF(13, 20, 6, 9));
}

void drawPrinter(QPainter &p)
{
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(Paper);
    // The incoming sheet is drawn first so the body covers its lower part. The outgoing sheet is
    // drawn after the body so it lies on top.
    p.drawRect(QRectF(9, 3, 14, 10));
    p.setBrush(QColor(0x7A, 0x86, 0x94));
    p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
    p.setBrush(Paper);
    p.drawRect(QRectF(9, 20, 14, 10));
    p.setPen(QPen(Ink, 1));
    p.drawLine(QPointF(11, 24), QPointF(21, 24));
    p.drawLine(QPointF(11, 27), QPointF(19, 27));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3C, 0xC8, 0x4C));
    p.drawEllipse(QPointF(25, 16), 1.5, 1.5);
}

void drawGear(QPainter &p)
{
    const QPointF c(16, 16);
    QPainterPath gear;
    const int teeth = 8;
    // The 16 steps alternate between radius 14 and radius 10.5. Each step spans pi/8, or 22.5
    // degrees, centred on i*pi/8, so even steps are tooth tops and odd steps are gaps, giving 8
    // teeth. Step 0 runs from -11.25 to 11.25 degrees.
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = (i - 0.5) * M_PI / teeth, a1 = (i + 0.5) * M_PI / teeth;
        const double radius = (i % 2 == 0) ? 14.0 : 10.5;
        const QPointF p0 = c + QPointF(radius * qCos(a0), radius * qSin(a0));
        const QPointF p1 = c + QPointF(radius * qCos(a1), radius * qSin(a1));
        // Each later p0 joins the previous step's end at the other radius, which draws a radial
        // flank.
        if (i == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, 4.5, 4.5);
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(0x8C, 0x96, 0xA0));
    // Subtracting the 4.5-radius circle leaves a real hole, so the transparent pixmap shows
    // through it.
    p.drawPath(gear.subtracted(hole));
}

void drawExit(QPainter &p)
{
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(QColor(0x8B, 0x5A, 0x2B));
    p.drawRect(QRectF(4, 3, 15, 26));
    p.setBrush(Paper);
    p.drawEllipse(QPointF(16, 17), 1.3, 1.3);
    p.setPen(QPen(QColor(0xC8, 0x2A, 0x2A), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The shaft runs from near the door's handle to x 29, and the head's two arms reach back 5
    // pixels.
    p.drawLine(QPointF(15, 16), QPointF(29, 16));
    p.drawPolyline(QPolygonF {{24, 11}, {29, 16}, {24, 21}});
}

} // namespace

QIcon toolPicture(TToolPicture picture)
{
    QPixmap pixmap(32, 32);
    // A new QPixmap's content is undefined, so it is cleared before any shape is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case TToolPicture::NewLabel:
        // The sheet sits to the left so the plus disc overlaps its lower-right corner.
        drawLabel(p, QRectF(5, 2, 19, 26));
        drawPlus(p, QPointF(23, 24));
        break;
    case TToolPicture::CopyLabel:
        drawLabel(p, QRectF(3, 2, 17, 23));
        // The second sheet is offset by (9, 5) and drawn later, so it covers part of the first.
        drawLabel(p, QRectF(12, 7, 17, 23));
        break;
    case TToolPicture::EditLabel:
        drawLabel(p, QRectF(3, 2, 19, 27));
        drawPencil(p);
        break;
    case TToolPicture::FromProtocol:
        drawClipboard(p);
        break;
    case TToolPicture::FromObject:
        drawHouse(p);
        break;
    case TToolPicture::Print:
        drawPrinter(p);
        break;
    case TToolPicture::Settings:
        drawGear(p);
        break;
    case TToolPicture::Exit:
        drawExit(p);
        break;
    }
    // Painting is ended before the pixmap goes to QIcon, so the icon gets the finished picture.
    p.end();
    return QIcon(pixmap);
}
