/*
 * Paints the designer's tool-bar pictures with QPainter, so no image files are loaded. icon()
 * paints each picture twice, on a 22×22 pixmap and on a 44×44 one with device pixel ratio 2. It
 * puts both into one QIcon, from which Qt takes the sharper one on dense screens. draw() has one
 * case per Icon value, in the 22-unit space that the pixel ratio scales. Shapes that recur are
 * shared by small helpers: filled boxes for objects, a thick line for an aligned edge, a dashed
 * line for a centre, and a line with two heads for a measured size.
 */
#include "report/designer/designericons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace designericons {

namespace {

const QColor kLine(40, 40, 40);
const QColor kBox(70, 120, 200);
const QColor kBoxLight(170, 195, 235);

// A box with a 1-pixel outline; the lighter fill sets one of two objects apart from the other.
void bar(QPainter &p, const QRectF &r, const QColor &fill = kBox)
{
    p.setPen(QPen(kLine, 1));
    p.setBrush(fill);
    p.drawRect(r);
}

// The edge the objects are aligned to.
void edge(QPainter &p, const QLineF &line)
{
    p.setPen(QPen(kLine, 2));
    p.drawLine(line);
}

// The middle line the objects are centred on.
void middle(QPainter &p, const QLineF &line)
{
    p.setPen(QPen(kLine, 1, Qt::DashLine));
    p.drawLine(line);
}

// A size measured along an axis: a line with a head at each end.
void span(QPainter &p, const QLineF &line)
{
    p.setPen(QPen(kLine, 1));
    p.drawLine(line);
    // `along` is the line's unit direction, and `across` is the same vector with x and y swapped.
    // Each head is two strokes from an end, 3 units inward and 2 to each side. For (3,11)–(19,11),
    // along is (1,0) and across is (0,1), so the left head runs to (6,9) and (6,13).
    const QPointF along = line.unitVector().p2() - line.unitVector().p1();
    const QPointF across(along.y(), along.x());
    for (const auto &[end, inward] : {std::pair(line.p1(), along), std::pair(line.p2(), -along)}) {
        p.drawLine(end, end + 3 * inward - 2 * across);
        p.drawLine(end, end + 3 * inward + 2 * across);
    }
}

void draw(QPainter &p, Icon which)
{
    // Antialiasing is off, so the straight shapes keep hard pixel edges; only the picture case
    // turns it on, for its sloped hills and round sun.
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (which) {
    case Icon::AlignLeft:
        bar(p, QRectF(4, 4, 12, 5));
        bar(p, QRectF(4, 12, 8, 5));
        edge(p, QLineF(3, 1, 3, 21));
        break;
    case Icon::AlignCenter:
        bar(p, QRectF(4, 4, 14, 5));
        bar(p, QRectF(7, 12, 8, 5));
        middle(p, QLineF(11, 1, 11, 21));
        break;
    case Icon::AlignRight:
        bar(p, QRectF(6, 4, 12, 5));
        bar(p, QRectF(10, 12, 8, 5));
        edge(p, QLineF(19, 1, 19, 21));
        break;
    case Icon::AlignTop:
        bar(p, QRectF(4, 4, 5, 12));
        bar(p, QRectF(12, 4, 5, 8));
        edge(p, QLineF(1, 3, 21, 3));
        break;
    case Icon::AlignMiddle:
        bar(p, QRectF(4, 4, 5, 14));
        bar(p, QRectF(12, 7, 5, 8));
        middle(p, QLineF(1, 11, 21, 11));
        break;
    case Icon::AlignBottom:
        bar(p, QRectF(4, 6, 5, 12));
        bar(p, QRectF(12, 10, 5, 8));
        edge(p, QLineF(1, 19, 21, 19));
        break;
    case Icon::SameWidth:
        bar(p, QRectF(3, 3, 16, 5));
        bar(p, QRectF(3, 14, 16, 5), kBoxLight);
        span(p, QLineF(3, 11, 19, 11));
        break;
    case Icon::SameHeight:
        bar(p, QRectF(3, 3, 5, 16));
        bar(p, QRectF(14, 3, 5, 16), kBoxLight);
        span(p, QLineF(11, 3, 11, 19));
        break;
    case Icon::BringToFront:
        bar(p, QRectF(3, 3, 10, 10), kBoxLight);
        bar(p, QRectF(9, 9, 10, 10));
        break;
    case Icon::SendToBack:
        bar(p, QRectF(3, 3, 10, 10));
        bar(p, QRectF(9, 9, 10, 10), kBoxLight);
        break;
    case Icon::Text: {
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(18);
        font.setBold(true);
        p.setFont(font);
        p.setPen(kBox.darker(130));
        p.drawText(QRectF(0, 0, 22, 22), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case Icon::Picture: {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(kLine, 1));
        p.setBrush(QColor(225, 240, 255));
        p.drawRect(QRectF(2.5, 4.5, 17, 13));
        QPainterPath hills;
        hills.moveTo(3, 17);
        hills.lineTo(9, 9);
        hills.lineTo(13, 14);
        hills.lineTo(15, 12);
        hills.lineTo(19, 17);
        hills.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 150, 70));
        p.drawPath(hills);
        p.setBrush(QColor(240, 190, 40));
        p.drawEllipse(QPointF(15.5, 8), 2, 2);
        break;
    }
    case Icon::BarCode: {
        // Widths alternate bar and gap, starting with a bar. A bar advances x by its width and a
        // gap by its width plus one. The bars sit at 3, 7, 10–12, 15–16 and 19, so the last one
        // ends at x = 20, inside the 22 units.
        int x = 3;
        const int widths[] = {1, 2, 1, 1, 3, 1, 2, 1, 1, 2};
        bool black = true;
        for (int w : widths) {
            if (black)
                p.fillRect(QRect(x, 4, w, 14), kLine);
            x += w + (black ? 0 : 1);
            black = !black;
        }
        break;
    }
    case Icon::Grid:
        p.setPen(QPen(QColor(110, 110, 160), 1));
        // Dots every 4 units from 3 to 19 make a 5×5 grid; the snap picture below repeats the grid
        // and puts a box on it.
        for (int y = 3; y <= 19; y += 4)
            for (int x = 3; x <= 19; x += 4)
                p.drawPoint(x, y);
        break;
    case Icon::Snap:
        p.setPen(QPen(QColor(110, 110, 160), 1));
        for (int y = 3; y <= 19; y += 4)
            for (int x = 3; x <= 19; x += 4)
                p.drawPoint(x, y);
        bar(p, QRectF(7, 7, 8, 8));
        break;
    case Icon::Expressions: {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(13);
        font.setBold(true);
        p.setFont(font);
        p.setPen(kBox.darker(130));
        p.drawText(QRectF(0, 0, 22, 22), Qt::AlignCenter, QStringLiteral("[ ]"));
        break;
    }
    }
}

} // namespace

QIcon icon(Icon which)
{
    QIcon result;
    for (int scale : {1, 2}) {
        QPixmap pixmap(22 * scale, 22 * scale);
        pixmap.setDevicePixelRatio(scale);
        // The pixmap is filled transparent first, because a new QPixmap's content is undefined.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        draw(painter, which);
        // The painter is ended before the pixmap is added, so the icon receives the finished
        // drawing.
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace designericons
