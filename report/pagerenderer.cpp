/*
 * Paints a prepared page through a QPainter. paintPreparedPage maps the page's millimetre size
 * onto the target rectangle, fills the page colour, draws the background picture when the purpose
 * allows it, and hands each prepared object, by its variant type, to paintText, paintPicture or
 * paintBarCode. Each of these converts its millimetre rectangle with toUnits, paints its content
 * and then its frame through drawFrame, so the frame lies over the content. Clips and rotations
 * made for one object are wrapped in save/restore, so the next object starts again from the page
 * transform.
 */
#include "report/pagerenderer.h"

#include "report/barcodelayout.h"
#include "report/preparedpage.h"
#include "report/reportfonts.h"
#include "report/textblock.h"
#include "report/units.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

// Prepared objects keep their places in millimetres; the page transform is set up in layout units,
// so every rectangle passes through here before it is drawn.
QRectF toUnits(const QRectF &mm)
{
    return QRectF(units::fromMm(mm.x()), units::fromMm(mm.y()), units::fromMm(mm.width()), units::fromMm(mm.height()));
}

// Double maps to a solid pen; drawFrame gets its two lines by drawing the edges twice.
Qt::PenStyle penStyle(FrameStyle style)
{
    switch (style) {
    case FrameStyle::Dash:
        return Qt::DashLine;
    case FrameStyle::Dot:
        return Qt::DotLine;
    case FrameStyle::DashDot:
        return Qt::DashDotLine;
    case FrameStyle::DashDotDot:
        return Qt::DashDotDotLine;
    case FrameStyle::Solid:
    case FrameStyle::Double:
        break;
    }
    return Qt::SolidLine;
}

void drawFrame(QPainter &painter, const ReportFrame &frame, const QRectF &r)
{
    // With no edge chosen, the function returns before it touches the pen or the brush.
    if (frame.Lines == 0)
        return;
    const double width = units::fromPoints(frame.Width);
    // A double frame is two lines, each a third of the width: one on the edge and one inset by two
    // thirds. At width 3 that gives 1-unit lines at insets 0 and 2, which leaves a 1-unit gap and
    // spans 3 units in all.
    QPen pen(frame.Color, frame.Style == FrameStyle::Double ? width / 3 : width, penStyle(frame.Style));
    // Flat caps keep each edge from reaching half a pen width past the corners.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const auto edges = [&](double inset) {
        const QRectF e = r.adjusted(inset, inset, -inset, -inset);
        if (frame.has(FrameLine::Left))
            painter.drawLine(e.topLeft(), e.bottomLeft());
        if (frame.has(FrameLine::Top))
            painter.drawLine(e.topLeft(), e.topRight());
        if (frame.has(FrameLine::Right))
            painter.drawLine(e.topRight(), e.bottomRight());
        if (frame.has(FrameLine::Bottom))
            painter.drawLine(e.bottomLeft(), e.bottomRight());
    };
    edges(0);
    if (frame.Style == FrameStyle::Double)
        edges(width * 2 / 3);
}

void paintText(QPainter &painter, const PreparedText &t)
{
    const QRectF r = toUnits(t.rect);
    if (t.fill.isValid() && t.fill.alpha() > 0)
        painter.fillRect(r, t.fill);
    // The text gets the object's rectangle less the gaps on each side; the fill and the frame
    // still use the whole rectangle.
    const QRectF inner
        = r.adjusted(units::fromMm(t.gapX), units::fromMm(t.gapY), -units::fromMm(t.gapX), -units::fromMm(t.gapY));
    if (!t.text.text.isEmpty()) {
        // Whole lines only (the engine has already ended a longer text with "…"):
        // what does not fit is left out, never cut through.
        // The engine's layout when it made one; else (a text changed after
        // preparing) laid out here.
        std::shared_ptr<const TextBlock> own;
        if (!t.block)
            own = std::make_shared<const TextBlock>(t.text, t.font, t.horzAlign, t.wordWrap, inner.width(),
                units::fromMm(t.lineSpacing), inner.height());
        const TextBlock &block = t.block ? *t.block : *own;
        const int lines = block.wholeLines(inner.height());
        const double height = block.heightOf(lines);
        double y = inner.top();
        if (t.vertAlign == VAlign::Center)
            y += (inner.height() - height) / 2;
        else if (t.vertAlign == VAlign::Bottom)
            y += inner.height() - height;
        // Sideways a line without word wrap is kept to its object.
        const bool tooWide = block.naturalWidth() > inner.width() + 1;
        // The 1-unit tolerance keeps rounding in the measured width from adding a clip. save pairs
        // with the restore after drawing, so the clip is gone before the frame is painted.
        if (tooWide) {
            painter.save();
            // The clip has the object's width but reaches a whole object height above and below
            // the lines, so only what sticks out sideways is cut. IntersectClip keeps any clip the
            // caller has set.
            painter.setClipRect(
                QRectF(r.left(), y - r.height(), r.width(), height + 2 * r.height()), Qt::IntersectClip);
        }
        painter.setPen(t.font.Color);
        block.draw(painter, QPointF(inner.left(), y), lines);
        if (tooWide)
            painter.restore();
    }
    // The frame is drawn after the fill and the text, outside any clip, so it lies on top.
    drawFrame(painter, t.frame, r);
}

void paintPicture(QPainter &painter, const PreparedPicture &p)
{
    const QRectF r = toUnits(p.rect);
    // A null or zero-sized picture is skipped, which also keeps the scale below from dividing by
    // zero; its frame is still drawn.
    if (!p.picture.isNull() && p.picture.width() > 0 && p.picture.height() > 0) {
        QRectF target = r;
        if (p.keepAspectRatio) {
            // The smaller ratio makes the whole picture fit. In a 40x20 room, a 200x50 picture
            // gives ratios 0.2 and 0.4, so it is drawn 40x10. Without Center, it stays at the
            // room's top left.
            const double scale = std::min(r.width() / p.picture.width(), r.height() / p.picture.height());
            target.setSize(QSizeF(p.picture.width() * scale, p.picture.height() * scale));
            if (p.center)
                target.moveCenter(r.center());
        }
        painter.drawImage(target, p.picture);
    }
    drawFrame(painter, p.frame, r);
}

// In place of bars no scanner could read: the room framed and hatched, with a short
// text in its middle, so that a missing code is seen on the label before it is
// stuck on an installation. `box` is in layout units, unturned.
void paintMark(QPainter &painter, const PreparedBarCode &b, const QRectF &box)
{
    // An invalid or fully transparent bar colour falls back to black, so the mark stays visible.
    const QColor ink = b.color.isValid() && b.color.alpha() > 0 ? b.color : QColor(Qt::black);
    const double line = units::fromPoints(0.5);
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setPen(QPen(ink, line / 2));
    const double step = units::fromMm(1.5);
    // Each hatch line rises one box height over one box height. Starting one height left of the
    // box lets the first lines cover the bottom-left corner, and the clip trims them all to the
    // box.
    for (double x = box.left() - box.height(); x < box.right(); x += step)
        painter.drawLine(QPointF(x, box.bottom()), QPointF(x + box.height(), box.top()));
    painter.restore();
    QPen edge(ink, line);
    edge.setJoinStyle(Qt::MiterJoin);
    painter.setPen(edge);
    painter.setBrush(Qt::NoBrush);
    // The border is inset by half its pen, so the whole stroke lies inside the box.
    painter.drawRect(box.adjusted(line / 2, line / 2, -line / 2, -line / 2));

    // The text as large as the bar code's font, smaller where the room is small,
    // left out where even a small one does not fit.
    const QString text = barcodelayout::kMarkText.toString();
    const double padding = units::fromMm(0.7);
    // The text room keeps clear of the border by twice its line width plus padding.
    const QRectF inner = box.adjusted(2 * line + padding, 2 * line + padding, -2 * line - padding, -2 * line - padding);
    ReportFont font = b.font;
    font.Bold = true;
    font.Size = std::max(b.font.Size, barcodelayout::kSmallestCaptionSize);
    QRectF bounds;
    // The size drops in 0.5-point steps from the starting size until the centred text fits. Below
    // 4 points the text is left out.
    for (; font.Size >= 4; font.Size -= 0.5) {
        bounds = QFontMetricsF(layoutFont(font)).boundingRect(inner, Qt::AlignCenter, text);
        if (bounds.width() <= inner.width() && bounds.height() <= inner.height())
            break;
    }
    if (font.Size < 4)
        return;
    // A white patch under the text keeps the hatching from crossing the letters.
    painter.fillRect(bounds.adjusted(-padding, -padding, padding, padding), Qt::white);
    painter.setFont(layoutFont(font));
    painter.setPen(ink);
    painter.drawText(inner, Qt::AlignCenter, text);
}

void paintBars(QPainter &painter, const PreparedBarCode &b)
{
    const QRectF bars = toUnits(barcodelayout::barsRect(b));
    const double narrow = units::fromMm(b.narrow);
    const double wide = units::fromMm(b.wide);
    double x = bars.left();
    bool isBar = true;
    // Runs alternate between bar and gap, starting with a bar, and only bars are filled. For
    // example, {1, 2, 1} draws a narrow bar, leaves a wide gap, and draws a narrow bar.
    for (int run : b.runs) {
        const double w = run >= 2 ? wide : narrow;
        if (isBar)
            painter.fillRect(QRectF(x, bars.top(), w, bars.height()), b.color);
        x += w;
        isBar = !isBar;
    }
    if (!b.caption.isEmpty()) {
        ReportFont font = b.font;
        font.Size = b.captionSize;
        painter.setFont(layoutFont(font));
        painter.setPen(b.font.Color);
        // TextDontClip lets a caption wider than its rectangle still show whole.
        painter.drawText(
            toUnits(barcodelayout::captionRect(b)), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, b.caption);
    }
}

void paintBarCode(QPainter &painter, const PreparedBarCode &prepared, int dotsPerInch)
{
    // For a printer, a copy is laid out again in its dots; the prepared object passed in is left
    // as it is.
    const PreparedBarCode b = dotsPerInch > 0 ? barcodelayout::laidOutFor(prepared, dotsPerInch) : prepared;
    const QRectF r = toUnits(b.rect);
    const bool mark = barcodelayout::showsMark(b);
    // If there is neither a mark nor bars with a positive narrow width, only the frame is drawn.
    if (mark || (!b.runs.empty() && b.narrow > 0)) {
        painter.save();
        // Laid out unturned; the turn is about the centre of the room.
        painter.translate(r.center());
        painter.rotate(b.rotation);
        painter.translate(-r.center());
        if (mark)
            paintMark(painter, b, toUnits(barcodelayout::symbolBox(b)));
        else
            paintBars(painter, b);
        painter.restore();
    }
    // The frame is drawn after restore, so it is not turned and follows b.rect itself.
    drawFrame(painter, b.frame, r);
}

} // namespace

void paintPreparedPage(
    QPainter &painter, const PreparedPage &page, const QRectF &target, PaintPurpose purpose, int dotsPerInch)
{
    // A page with no size would make the scale below divide by zero, so nothing is painted.
    if (page.width <= 0 || page.height <= 0)
        return;
    painter.save();
    painter.translate(target.topLeft());
    // The page's extent in layout units is stretched to exactly the target, so the width and
    // height can scale differently.
    painter.scale(target.width() / units::fromMm(page.width), target.height() / units::fromMm(page.height));
    // On screen bars and lines fall between pixels; smoothing shows their true widths.
    painter.setRenderHint(QPainter::Antialiasing, purpose == PaintPurpose::Preview);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF whole(0, 0, units::fromMm(page.width), units::fromMm(page.height));
    if (page.color.isValid())
        painter.fillRect(whole, page.color);
    // The preview follows the visible flag, while print and PDF follow the printable flag.
    const bool back = purpose == PaintPurpose::Preview ? page.backPictureVisible : page.backPicturePrintable;
    if (back && !page.backPicture.isNull())
        painter.drawImage(whole, page.backPicture);
    // Objects are painted in list order, so later ones cover earlier ones.
    for (const PreparedObject &object : page.objects) {
        std::visit(
            [&painter, dotsPerInch](const auto &o) {
                using T = std::decay_t<decltype(o)>;
                // The last branch takes the third variant alternative, PreparedBarCode.
                if constexpr (std::is_same_v<T, PreparedText>)
                    paintText(painter, o);
                else if constexpr (std::is_same_v<T, PreparedPicture>)
                    paintPicture(painter, o);
                else
                    paintBarCode(painter, o, dotsPerInch);
            },
            object);
    }
    // This undoes the translation, the scale and the render hints set above.
    painter.restore();
}
