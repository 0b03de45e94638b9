#include "report/pagerenderer.h"

#include "report/preparedpage.h"
#include "report/reportfonts.h"
#include "report/textblock.h"
#include "report/units.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

QRectF toUnits(const QRectF &mm)
{
    return QRectF(units::fromMm(mm.x()), units::fromMm(mm.y()), units::fromMm(mm.width()), units::fromMm(mm.height()));
}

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
    if (frame.Lines == 0)
        return;
    const double width = units::fromPoints(frame.Width);
    QPen pen(frame.Color, frame.Style == FrameStyle::Double ? width / 3 : width, penStyle(frame.Style));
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
    const QRectF inner
        = r.adjusted(units::fromMm(t.gapX), units::fromMm(t.gapY), -units::fromMm(t.gapX), -units::fromMm(t.gapY));
    if (!t.text.text.isEmpty()) {
        const TextBlock block(t.text, t.font, t.horzAlign, t.wordWrap, inner.width(), units::fromMm(t.lineSpacing));
        double y = inner.top();
        if (t.vertAlign == VAlign::Center)
            y += (inner.height() - block.height()) / 2;
        else if (t.vertAlign == VAlign::Bottom)
            y += inner.height() - block.height();
        const bool overflows
            = block.height() > inner.height() + 1 || block.naturalWidth() > inner.width() + 1 || y < inner.top();
        if (overflows) {
            painter.save();
            painter.setClipRect(r, Qt::IntersectClip);
        }
        painter.setPen(t.font.Color);
        block.draw(painter, QPointF(inner.left(), y));
        if (overflows)
            painter.restore();
    }
    drawFrame(painter, t.frame, r);
}

void paintPicture(QPainter &painter, const PreparedPicture &p)
{
    const QRectF r = toUnits(p.rect);
    if (!p.picture.isNull() && p.picture.width() > 0 && p.picture.height() > 0) {
        QRectF target = r;
        if (p.keepAspectRatio) {
            const double scale = std::min(r.width() / p.picture.width(), r.height() / p.picture.height());
            target.setSize(QSizeF(p.picture.width() * scale, p.picture.height() * scale));
            if (p.center)
                target.moveCenter(r.center());
        }
        painter.drawImage(target, p.picture);
    }
    drawFrame(painter, p.frame, r);
}

double moduleCount(const PreparedBarCode &b)
{
    double total = 0;
    for (int run : b.runs)
        total += run >= 2 ? b.wideBarRatio * run / 2 : run;
    return total;
}

void paintBarCode(QPainter &painter, const PreparedBarCode &b)
{
    const QRectF r = toUnits(b.rect);
    if (!b.runs.empty()) {
        painter.save();
        painter.translate(r.center());
        painter.rotate(b.rotation);
        const bool sideways = b.rotation == 90 || b.rotation == 270;
        const QSizeF size = sideways ? QSizeF(r.height(), r.width()) : r.size();
        const QRectF box(QPointF(-size.width() / 2, -size.height() / 2), size);

        // A narrow bar is Zoom pixels at 96 dpi while the symbol fits; a value too
        // long for the object is drawn narrower rather than cut off.
        const double modules = moduleCount(b);
        double narrow = units::fromMm(units::pixelsToMm(b.zoom));
        if (modules * narrow > box.width())
            narrow = box.width() / modules;
        double textHeight = 0;
        QFont font;
        if (b.showText) {
            font = layoutFont(b.font);
            textHeight = QFontMetricsF(font).height();
        }
        const double barHeight = std::max(0.0, box.height() - textHeight);
        double x = box.left();
        bool bar = true;
        for (int run : b.runs) {
            const double w = (run >= 2 ? b.wideBarRatio * run / 2 : run) * narrow;
            if (bar)
                painter.fillRect(QRectF(x, box.top(), w, barHeight), b.color);
            x += w;
            bar = !bar;
        }
        if (b.showText) {
            painter.setFont(font);
            painter.setPen(b.font.Color);
            const QRectF textRect(box.left(), box.top() + barHeight, modules * narrow, textHeight);
            painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, b.text);
        }
        painter.restore();
    }
    drawFrame(painter, b.frame, r);
}

} // namespace

void paintPreparedPage(QPainter &painter, const PreparedPage &page, const QRectF &target, PaintPurpose purpose)
{
    if (page.width <= 0 || page.height <= 0)
        return;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / units::fromMm(page.width), target.height() / units::fromMm(page.height));
    // On screen bars and lines fall between pixels; smoothing shows their true widths.
    painter.setRenderHint(QPainter::Antialiasing, purpose == PaintPurpose::Preview);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF whole(0, 0, units::fromMm(page.width), units::fromMm(page.height));
    if (page.color.isValid())
        painter.fillRect(whole, page.color);
    const bool back = purpose == PaintPurpose::Preview ? page.backPictureVisible : page.backPicturePrintable;
    if (back && !page.backPicture.isNull())
        painter.drawImage(whole, page.backPicture);
    for (const PreparedObject &object : page.objects) {
        std::visit(
            [&painter](const auto &o) {
                using T = std::decay_t<decltype(o)>;
                if constexpr (std::is_same_v<T, PreparedText>)
                    paintText(painter, o);
                else if constexpr (std::is_same_v<T, PreparedPicture>)
                    paintPicture(painter, o);
                else
                    paintBarCode(painter, o);
            },
            object);
    }
    painter.restore();
}
