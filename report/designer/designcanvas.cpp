/*
 * Shows one page of a report template at a chosen zoom and turns mouse and keyboard input into
 * edits of the DesignDocument. Page millimetres map to widget pixels through pixelsPerMm plus a
 * fixed offset for the rulers and gap. The prepared rendering from renderForDesign is kept until
 * the content changes, and the painted page is cached in two pixmaps keyed by m_generation, which
 * every change of zoom, grid or content bumps. A drag (move, resize, band height or rubber band)
 * starts on press, is only previewed while the mouse moves, and is written once on release through
 * commit. Arrow keys nudge the selection and Tab walks the objects.
 */
#include "report/designer/designcanvas.h"

#include "core/exception.h"
#include "platform/messagebox.h"
#include "report/designer/designdocument.h"
#include "report/pagerenderer.h"
#include "report/reporttemplate.h"
#include "report/textobject.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Width of both rulers; with kGap it puts the page's top left at 40 px in each direction (see
// toWidget).
constexpr double kRuler = 22; // px
constexpr double kGap = 18; // px between the rulers and the page, and around it
constexpr double kHandle = 6; // px
constexpr double kFootGrip = 4; // px either side of a band's foot

// Rounds to 1/10000 mm, so that sums of steps such as 0.1 + 0.2 are stored as 0.3 rather than
// 0.30000000000000004.
double tidy(double mm) { return std::round(mm * 10000.0) / 10000.0; }

QString caption() { return QStringLiteral("Edycja szablonu"); }

} // namespace

DesignCanvas::DesignCanvas(
    DesignDocument &document, const ReportDataSet *dataSet, SampleValues samples, QWidget *parent)
    : QWidget(parent), m_document(document), m_dataSet(dataSet), m_samples(std::move(samples))
{
    // Strong focus lets arrow keys and Tab reach keyPressEvent. Mouse tracking lets mouseMoveEvent
    // change the cursor without a button held.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Each paint starts by drawing a full-size layer pixmap, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A content change drops the rendering and may change the page size. A selection change only
    // repaints, because outlines and handles are drawn fresh in each paintEvent over the cached
    // layer.
    connect(&m_document, &DesignDocument::contentChanged, this, [this] {
        invalidate();
        updateSize();
    });
    connect(&m_document, &DesignDocument::selectionChanged, this, qOverload<>(&QWidget::update));
    updateSize();
}

void DesignCanvas::setZoom(double zoom)
{
    zoom = std::clamp(zoom, 0.25, 4.0); // the page is kept as a picture: 400 % of A4 is 60 MB
    // A zoom equal to the current one after clamping changes nothing and redraws nothing.
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    // Bumping the generation makes layer() redraw at the new scale. The rendering is kept, since
    // renderForDesign takes no zoom and works in millimetres.
    ++m_generation;
    updateSize();
    update();
}

void DesignCanvas::setGridStep(double mm)
{
    // A step of zero or less is ignored: snap divides by m_grid, and paintGrid's doubling loop
    // would never end at zero.
    if (mm > 0) {
        m_grid = mm;
        ++m_generation;
        update();
    }
}

void DesignCanvas::setGridVisible(bool on)
{
    m_showGrid = on;
    ++m_generation;
    update();
}

void DesignCanvas::setShowExpressions(bool on)
{
    if (on == m_expressions)
        return;
    m_expressions = on;
    // Showing expressions changes what the objects display, so the rendering is rebuilt, not just
    // the layers.
    invalidate();
}

// At 96 px per inch, 1 mm at zoom 1 is about 3.78 px, and at zoom 2 about 7.56 px.
double DesignCanvas::pixelsPerMm() const { return m_zoom * 96.0 / 25.4; }

// At zoom 1, the page point (10, 0) mm lands at about (77.8, 40) px.
QPointF DesignCanvas::toWidget(const QPointF &pageMm) const
{
    return QPointF(kRuler + kGap, kRuler + kGap) + pageMm * pixelsPerMm();
}

// Exact inverse of toWidget, giving page millimetres for a widget point.
QPointF DesignCanvas::toPage(const QPointF &widget) const
{
    return (widget - QPointF(kRuler + kGap, kRuler + kGap)) / pixelsPerMm();
}

QRectF DesignCanvas::pageRect() const
{
    const ReportPage *page = m_document.page();
    if (!page)
        return {};
    return QRectF(toWidget(QPointF(0, 0)), QSizeF(page->PaperWidth, page->PaperHeight) * pixelsPerMm());
}

QRectF DesignCanvas::bandRect(const MasterDataBand &band) const
{
    const ReportPage *page = m_document.page();
    // The origin comes from the document in page millimetres. The band is as wide as the page's
    // bandWidth, or 0 when there is no page.
    return QRectF(m_document.bandOrigin(band), QSizeF(page ? page->bandWidth() : 0, band.Height));
}

QRectF DesignCanvas::objectRect(const QString &name) const
{
    // Returns widget pixels. An unknown name, or an object without a band, gives an empty
    // rectangle.
    const ReportObject *o = m_document.object(name);
    const MasterDataBand *band = m_document.bandOf(name);
    if (!o || !band)
        return {};
    const QPointF origin = m_document.bandOrigin(*band);
    return QRectF(toWidget(origin + o->rect().topLeft()), o->rect().size() * pixelsPerMm());
}

void DesignCanvas::updateSize()
{
    const QRectF page = pageRect();
    // Room to the right of the page is four gaps wide, where paintBands puts each band's name tag;
    // below it is one gap.
    setMinimumSize(
        static_cast<int>(std::ceil(page.right() + kGap * 4)), static_cast<int>(std::ceil(page.bottom() + kGap)));
    // expandedTo never shrinks the widget below its current size, so a scroll area that made it
    // larger keeps that size.
    resize(minimumSize().expandedTo(size()));
    updateGeometry();
}

void DesignCanvas::invalidate()
{
    // rendering() rebuilds the dropped rendering on the next paint, and the new generation makes
    // both cached layers stale.
    m_rendering.reset();
    ++m_generation;
    update();
}

const DesignRendering &DesignCanvas::rendering()
{
    // Built lazily on first use after invalidate. With no page an empty DesignRendering is kept,
    // so callers always get a reference.
    if (!m_rendering) {
        if (const ReportPage *page = m_document.page())
            m_rendering = renderForDesign(*page, m_dataSet, m_samples, m_expressions);
        else
            m_rendering = DesignRendering();
    }
    return *m_rendering;
}

// --- painting ---------------------------------------------------------------------

QPixmap &DesignCanvas::layer(const QStringList &except)
{
    // Two pictures kept: the whole page, and the page without what is dragged.
    Layer &cached = m_layers[except.isEmpty() ? 0 : 1];
    // The pixmap is sized in device pixels for sharpness on dense screens, while
    // setDevicePixelRatio keeps the painter working in widget pixels.
    const qreal ratio = devicePixelRatioF();
    const QSize size = (QSizeF(this->size()) * ratio).toSize();
    // The cache is reused only for the same generation, the same excluded names in the same order,
    // and the same size. A resize of the widget redraws it.
    if (cached.generation == m_generation && except == cached.except && cached.pixmap.size() == size)
        return cached.pixmap;
    cached.pixmap = QPixmap(size);
    cached.pixmap.setDevicePixelRatio(ratio);
    QPainter painter(&cached.pixmap);
    // The workspace around the page fades from the window colour at the top to m_workspace at the
    // bottom.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, palette().color(QPalette::Window));
    gradient.setColorAt(1, m_workspace);
    painter.fillRect(rect(), gradient);
    const QRectF page = pageRect();
    if (!page.isEmpty()) {
        // A translucent copy offset by 4 px is the page's shadow, painted before the white paper
        // covers most of it.
        painter.fillRect(page.translated(4, 4), QColor(0, 0, 0, 60));
        painter.fillRect(page, Qt::white);
        // Order matters: paper first, then grid dots, then objects, so objects hide the grid
        // beneath them.
        paintPreparedPage(painter, rendering().paper, page, PaintPurpose::Preview);
        paintGrid(painter);
        paintObjects(painter, except);
    }
    paintRulers(painter);
    cached.except = except;
    cached.generation = m_generation;
    return cached.pixmap;
}

void DesignCanvas::paintObjects(QPainter &painter, const QStringList &except)
{
    const QRectF page = pageRect();
    for (const PreparedPage &band : rendering().bands) {
        // With nothing excluded, a band is painted as prepared. Otherwise a copy is painted that
        // keeps only the objects whose names, compared case-insensitively, are not being dragged.
        if (except.isEmpty()) {
            paintPreparedPage(painter, band, page, PaintPurpose::Preview);
            continue;
        }
        PreparedPage kept;
        kept.width = band.width;
        kept.height = band.height;
        for (const PreparedObject &o : band.objects)
            if (!except.contains(preparedName(o), Qt::CaseInsensitive))
                kept.objects.push_back(o);
        paintPreparedPage(painter, kept, page, PaintPurpose::Preview);
    }
    // A band whose objects could not be prepared says why, where they would be.
    const ReportPage *shown = m_document.page();
    const std::vector<QString> &failures = rendering().failures;
    if (!shown)
        return;
    // failures is indexed like the page's bands. The loop stops at the shorter of the two, and an
    // empty entry means the band was prepared.
    for (std::size_t i = 0; i < failures.size() && i < shown->Bands.size(); ++i) {
        if (failures[i].isEmpty())
            continue;
        const QRectF mm = bandRect(shown->Bands[i]);
        // The band's millimetre rectangle becomes widget pixels, and the message is wrapped inside
        // it with a 4 px margin.
        const QRectF r(toWidget(mm.topLeft()), mm.size() * pixelsPerMm());
        painter.setPen(QColor(180, 0, 0));
        painter.drawText(r.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
            QStringLiteral("Tego pasma nie da się pokazać: %1").arg(failures[i]));
    }
}

void DesignCanvas::paintDragged(QPainter &painter)
{
    // The dragged objects are gathered into one paper-sized page, so that paintPreparedPage places
    // them in page millimetres like the bands.
    PreparedPage moving;
    moving.width = rendering().paper.width;
    moving.height = rendering().paper.height;
    // One delta serves every dragged object, so a multiple selection moves as a block.
    const QPointF delta = m_drag == Drag::Move ? moveDelta(m_mousePos, m_mouseModifiers) : QPointF();
    for (const PreparedPage &band : rendering().bands) {
        for (const PreparedObject &o : band.objects) {
            if (!m_dragged.contains(preparedName(o), Qt::CaseInsensitive))
                continue;
            PreparedObject copy = o;
            // Each alternative of the prepared object has a name and a rect, which the generic
            // lambda relies on.
            std::visit(
                [&](auto &p) {
                    if (m_drag == Drag::Move) {
                        p.rect.translate(delta);
                    } else {
                        const MasterDataBand *b = m_document.bandOf(p.name);
                        const QRectF r = resizedRect(m_mousePos, m_mouseModifiers);
                        // resizedRect is relative to the band, like the template's rectangles, so
                        // the band origin brings it into page millimetres.
                        p.rect = r.translated(b ? m_document.bandOrigin(*b) : QPointF());
                    }
                },
                copy);
            moving.objects.push_back(std::move(copy));
        }
    }
    // Painted straight onto the widget over the cached layer, so each mouse move redraws only the
    // dragged objects.
    paintPreparedPage(painter, moving, pageRect(), PaintPurpose::Preview);
}

void DesignCanvas::paintRulers(QPainter &painter)
{
    const ReportPage *page = m_document.page();
    if (!page)
        return;
    const QRectF pr = pageRect();
    const QColor face(250, 250, 246);
    painter.fillRect(QRectF(0, 0, width(), kRuler), face);
    painter.fillRect(QRectF(0, 0, kRuler, height()), face);
    painter.setPen(QColor(150, 150, 140));
    painter.drawLine(QPointF(0, kRuler), QPointF(width(), kRuler));
    painter.drawLine(QPointF(kRuler, 0), QPointF(kRuler, height()));
    // s is pixels per millimetre. Labels thin out as it falls: about 3.78 at zoom 1 labels every
    // 10 mm, 1.89 at zoom 0.5 every 20 mm, and 0.94 at zoom 0.25 every 50 mm.
    const double s = pixelsPerMm();
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    const int labelEvery = s >= 3 ? 10 : (s >= 1.5 ? 20 : 50);
    const auto ticks = [&](double length, bool horizontal) {
        // Ticks run up to the paper's length truncated to whole millimetres; for 210 mm that is 0
        // to 210.
        for (int mm = 0; mm <= static_cast<int>(length); ++mm) {
            const double at = (horizontal ? pr.left() : pr.top()) + mm * s;
            double tick = 0;
            // A long tick every 10 mm and a medium one every 5 mm. Single millimetres get a short
            // tick only when one is at least 3 px wide; otherwise they are skipped.
            if (mm % 10 == 0)
                tick = kRuler * 0.55;
            else if (mm % 5 == 0)
                tick = kRuler * 0.35;
            else if (s >= 3)
                tick = kRuler * 0.2;
            if (tick == 0)
                continue;
            if (horizontal)
                painter.drawLine(QPointF(at, kRuler - tick), QPointF(at, kRuler));
            else
                painter.drawLine(QPointF(kRuler - tick, at), QPointF(kRuler, at));
            // The 0 mark carries no label; it would crowd the corner.
            if (mm % labelEvery == 0 && mm > 0) {
                const QString label = QString::number(mm);
                if (horizontal) {
                    painter.drawText(QPointF(at + 2, 10), label);
                } else {
                    // Vertical labels are turned to read upwards. save and restore keep that turn
                    // out of the later ticks.
                    painter.save();
                    painter.translate(10, at - 2);
                    painter.rotate(-90);
                    painter.drawText(QPointF(0, 0), label);
                    painter.restore();
                }
            }
        }
    };
    ticks(page->PaperWidth, true);
    ticks(page->PaperHeight, false);
    // The corner is filled last, hiding where both rulers' lines cross, and shows the unit.
    painter.fillRect(QRectF(0, 0, kRuler, kRuler), face);
    painter.drawText(QRectF(0, 0, kRuler, kRuler), Qt::AlignCenter, QStringLiteral("mm"));
}

void DesignCanvas::paintGrid(QPainter &painter)
{
    const ReportPage *page = m_document.page();
    if (!page || !m_showGrid)
        return;
    const double s = pixelsPerMm();
    // With a 1 mm grid at zoom 0.5 (1.89 px), the step goes to 2 mm (3.78 px) and then 4 mm (7.56
    // px).
    double step = m_grid;
    while (step * s < 6)
        step *= 2; // no denser than every 6 pixels
    painter.setPen(QPen(QColor(170, 170, 200), 1));
    for (const MasterDataBand &band : page->Bands) {
        const QRectF r = bandRect(band);
        QList<QPointF> dots;
        // Dots start at each band's own top left, where object positions are measured from. The
        // 1e-9 margin keeps the far edge's dot despite rounding in the repeated additions.
        for (double y = 0; y <= r.height() + 1e-9; y += step)
            for (double x = 0; x <= r.width() + 1e-9; x += step)
                dots.append(toWidget(r.topLeft() + QPointF(x, y)));
        // One drawPoints call per band instead of one call per dot.
        painter.drawPoints(dots.constData(), static_cast<int>(dots.size()));
    }
}

void DesignCanvas::paintBands(QPainter &painter)
{
    const ReportPage *page = m_document.page();
    if (!page)
        return;
    const double s = pixelsPerMm();
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    // Where the next records print: the band again in the page's other columns.
    painter.setPen(QPen(QColor(190, 190, 200), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    for (const MasterDataBand &band : page->Bands)
        for (int column = 1; column < page->Columns(); ++column) {
            // Each copy is shifted by the column's distance from the first column.
            const QRectF mm = bandRect(band).translated(page->columnLeft(column) - page->columnLeft(0), 0);
            painter.drawRect(QRectF(toWidget(mm.topLeft()), mm.size() * s));
        }
    for (const MasterDataBand &band : page->Bands) {
        const QRectF mm = bandRect(band);
        QRectF r(toWidget(mm.topLeft()), mm.size() * s);
        // The selected band is outlined in a darker blue, 2 px wide.
        const bool selected = band.Name == m_document.selectedBand();
        QPen pen(selected ? QColor(0, 90, 200) : QColor(120, 140, 190), selected ? 2 : 1, Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        const QString label
            = band.DataSetName.isEmpty() ? band.Name : band.Name + QStringLiteral(": ") + band.DataSetName;
        // The tag sits 6 px right of the band, as wide as its label plus 10 px.
        const QRectF tag(r.right() + 6, r.top(), painter.fontMetrics().horizontalAdvance(label) + 10, 18);
        painter.fillRect(tag, selected ? QColor(0, 90, 200) : QColor(120, 140, 190));
        painter.setPen(Qt::white);
        painter.drawText(tag, Qt::AlignCenter, label);
        if (selected) {
            // The selected band shows a square grip centred on its foot, where a drag changes its
            // height.
            const QRectF grip(r.center().x() - kHandle / 2, r.bottom() - kHandle / 2, kHandle, kHandle);
            painter.fillRect(grip, QColor(0, 90, 200));
        }
    }
}

// Handles are numbered clockwise from the top left: 0 top left, 1 top middle, 2 top right, 3 right
// middle, 4 bottom right, 5 bottom middle, 6 bottom left, anything else left middle. resizedRect
// and the hover cursors depend on this numbering.
QRectF DesignCanvas::handleRect(const QRectF &r, int handle) const
{
    QPointF c;
    switch (handle) {
    case 0:
        c = r.topLeft();
        break;
    case 1:
        c = QPointF(r.center().x(), r.top());
        break;
    case 2:
        c = r.topRight();
        break;
    case 3:
        c = QPointF(r.right(), r.center().y());
        break;
    case 4:
        c = r.bottomRight();
        break;
    case 5:
        c = QPointF(r.center().x(), r.bottom());
        break;
    case 6:
        c = r.bottomLeft();
        break;
    default:
        c = QPointF(r.left(), r.center().y());
        break;
    }
    return QRectF(c - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle));
}

void DesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The page without the dragged objects is used only after the mouse has really moved. A press
    // alone still shows the whole page.
    const bool dragging = (m_drag == Drag::Move || m_drag == Drag::Resize) && m_moved;
    painter.drawPixmap(0, 0, layer(dragging ? m_dragged : QStringList()));
    if (dragging)
        paintDragged(painter);
    // Bands are drawn on every paint above the layer, so a change of the selected band needs no
    // new layer.
    paintBands(painter);

    // Every object's outline, so that an empty text or picture can be found.
    const ReportPage *page = m_document.page();
    if (page) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
        // Selected objects get no dotted outline here; they get a dashed frame with handles
        // further down.
        for (const MasterDataBand &band : page->Bands)
            for (const auto &o : band.Objects)
                if (!m_document.selection().contains(o->Name))
                    painter.drawRect(objectRect(o->Name));
        // A text that grows with its text when printed is drawn at its designed
        // height here; a small arrow at its foot says that it grows.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 90, 200, 170));
        // Only texts stretched to their actual height get the arrow, drawn 8 px in from the right
        // and 2 px up from the bottom.
        for (const MasterDataBand &band : page->Bands)
            for (const auto &o : band.Objects)
                if (const auto *text = dynamic_cast<const TextObject *>(o.get());
                    text && text->Stretch == StretchMode::ActualHeight) {
                    const QRectF r = objectRect(o->Name);
                    const QPointF foot(r.right() - 8, r.bottom() - 2);
                    const QPointF arrow[] = {foot + QPointF(-4, -5), foot + QPointF(4, -5), foot};
                    painter.drawPolygon(arrow, 3);
                }
        painter.setBrush(Qt::NoBrush);
    }
    // Objects that would print onto the neighbouring label: a red outline and a corner.
    const QStringList outside = m_document.objectsOutsideTheirBand();
    // Drawn after the outlines, so the red frame lies over the grey one.
    for (const QString &name : outside) {
        const QRectF r = objectRect(name);
        painter.setPen(QPen(QColor(210, 0, 0), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(210, 0, 0));
        const QPointF corner = r.topRight();
        const QPointF mark[] = {corner, corner + QPointF(-10, 0), corner + QPointF(0, 10)};
        painter.drawPolygon(mark, 3);
    }
    const QStringList &selection = m_document.selection();
    // The first selected object's handles are filled blue and the others white; mousePressEvent
    // puts the clicked object first.
    for (qsizetype i = 0; i < selection.size(); ++i) {
        QRectF r = objectRect(selection.at(i));
        // While dragging, the frame follows the preview. A move shifts it by the delta in pixels;
        // a resize takes the new band-relative rectangle to page millimetres, then to pixels.
        if (dragging && m_dragged.contains(selection.at(i))) {
            if (m_drag == Drag::Move) {
                r.translate(moveDelta(m_mousePos, m_mouseModifiers) * pixelsPerMm());
            } else {
                const MasterDataBand *b = m_document.bandOf(selection.at(i));
                const QRectF mm = resizedRect(m_mousePos, m_mouseModifiers).translated(m_document.bandOrigin(*b));
                r = QRectF(toWidget(mm.topLeft()), mm.size() * pixelsPerMm());
            }
        }
        painter.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        painter.setPen(QColor(0, 70, 160));
        painter.setBrush(i == 0 ? QColor(0, 90, 200) : QColor(Qt::white));
        for (int h = 0; h < 8; ++h)
            painter.drawRect(handleRect(r, h));
    }
    if (m_drag == Drag::Rubber) {
        painter.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
        painter.setBrush(QColor(0, 90, 200, 30));
        // The rubber band is in widget pixels, from the press point to the mouse, whichever way it
        // was dragged.
        painter.drawRect(QRectF(m_pressPos, m_mousePos).normalized());
    }
    if (m_drag == Drag::BandHeight && m_moved) {
        const MasterDataBand *band = m_document.band(m_dragBand);
        if (band) {
            const QRectF mm = bandRect(*band);
            // The line shows where the band's foot would be if the button were released now.
            const double y = toWidget(mm.topLeft() + QPointF(0, bandHeightAt(m_mousePos, m_mouseModifiers))).y();
            painter.setPen(QPen(QColor(0, 90, 200), 2));
            painter.drawLine(QPointF(toWidget(mm.topLeft()).x(), y), QPointF(toWidget(mm.topRight()).x(), y));
        }
    }
}

// --- hit testing --------------------------------------------------------------------

std::optional<std::pair<QString, int>> DesignCanvas::handleAt(const QPointF &pos) const
{
    // Only selected objects have handles. Each 6 px square is widened by 2 px on every side to be
    // easier to grab. The first hit, in selection order, wins.
    for (const QString &name : m_document.selection()) {
        const QRectF r = objectRect(name);
        for (int h = 0; h < 8; ++h)
            if (handleRect(r, h).adjusted(-2, -2, 2, 2).contains(pos))
                return std::make_pair(name, h);
    }
    return std::nullopt;
}

QString DesignCanvas::objectAt(const QPointF &pos) const
{
    // Each outline is widened by 2 px when testing, so thin lines and zero-size objects can still
    // be picked.
    const ReportPage *page = m_document.page();
    if (!page)
        return {};
    // The object painted last lies on top.
    for (auto band = page->Bands.rbegin(); band != page->Bands.rend(); ++band)
        for (auto o = band->Objects.rbegin(); o != band->Objects.rend(); ++o)
            if (objectRect((*o)->Name).adjusted(-2, -2, 2, 2).contains(pos))
                return (*o)->Name;
    return {};
}

const MasterDataBand *DesignCanvas::bandAt(const QPointF &pos) const
{
    const ReportPage *page = m_document.page();
    if (!page)
        return nullptr;
    // The test is done in page millimetres, and the first band containing the point wins.
    const QPointF mm = toPage(pos);
    for (const MasterDataBand &band : page->Bands)
        if (bandRect(band).contains(mm))
            return &band;
    return nullptr;
}

const MasterDataBand *DesignCanvas::bandFootAt(const QPointF &pos) const
{
    const ReportPage *page = m_document.page();
    if (!page)
        return nullptr;
    for (const MasterDataBand &band : page->Bands) {
        const QRectF mm = bandRect(band);
        const QPointF left = toWidget(mm.bottomLeft());
        const QPointF right = toWidget(mm.bottomRight());
        // The foot counts when the pointer is within kFootGrip px above or below the band's bottom
        // line and between its left and right ends.
        if (pos.x() >= left.x() && pos.x() <= right.x() && std::abs(pos.y() - left.y()) <= kFootGrip)
            return &band;
    }
    return nullptr;
}

// --- dragging -----------------------------------------------------------------------

double DesignCanvas::snap(double mm) const { return tidy(std::round(mm / m_grid) * m_grid); }

QPointF DesignCanvas::moveDelta(const QPointF &pos, Qt::KeyboardModifiers modifiers) const
{
    // d is the mouse's travel since the press, in millimetres.
    QPointF d = (pos - m_pressPos) / pixelsPerMm();
    // The clicked object's top left corner is what snaps, not the delta, so it lands on the grid
    // and the others follow by the same amount. snap rounds to the nearest grid multiple: with a 1
    // mm grid, a left of 3.2 and a raw 2.6 give snap(5.8) = 6, so d.x is 2.8. Ctrl turns snapping
    // off for this drag.
    if (m_snap && !(modifiers & Qt::ControlModifier))
        d = QPointF(
            snap(m_startRect.left() + d.x()) - m_startRect.left(), snap(m_startRect.top() + d.y()) - m_startRect.top());
    // Every moved object keeps its top left corner on the page.
    const ReportPage *page = m_document.page();
    // The bounds shrink to the tightest over all dragged objects: no top left corner may leave the
    // paper to the left or top, or pass its width or height.
    double minX = -1e9, maxX = 1e9, minY = -1e9, maxY = 1e9;
    for (const QString &name : m_dragged) {
        const ReportObject *o = m_document.object(name);
        const MasterDataBand *b = m_document.bandOf(name);
        if (!o || !b || !page)
            continue;
        const QPointF at = m_document.bandOrigin(*b) + o->rect().topLeft();
        minX = std::max(minX, -at.x());
        maxX = std::min(maxX, page->PaperWidth - at.x());
        minY = std::max(minY, -at.y());
        maxY = std::min(maxY, page->PaperHeight - at.y());
    }
    // Widening each range to include 0 keeps the lower bound below the upper for std::clamp, even
    // when an object already lies off the paper, so such an object can still stay where it is.
    return QPointF(tidy(std::clamp(d.x(), std::min(minX, 0.0), std::max(maxX, 0.0))),
        tidy(std::clamp(d.y(), std::min(minY, 0.0), std::max(maxY, 0.0))));
}

QRectF DesignCanvas::resizedRect(const QPointF &pos, Qt::KeyboardModifiers modifiers) const
{
    // Only the edges the handle touches move: a corner moves two, a middle handle one. Each moved
    // edge is snapped or tidied and stopped at the opposite edge, so the rectangle can reach zero
    // size but never turn inside out.
    const QPointF d = (pos - m_pressPos) / pixelsPerMm();
    const bool snapping = m_snap && !(modifiers & Qt::ControlModifier);
    const auto edge = [&](double value) { return snapping ? snap(value) : tidy(value); };
    double left = m_startRect.left(), top = m_startRect.top(), right = m_startRect.right(),
           bottom = m_startRect.bottom();
    if (m_handle == 0 || m_handle == 6 || m_handle == 7)
        left = std::min(edge(left + d.x()), right);
    if (m_handle == 2 || m_handle == 3 || m_handle == 4)
        right = std::max(edge(right + d.x()), left);
    if (m_handle == 0 || m_handle == 1 || m_handle == 2)
        top = std::min(edge(top + d.y()), bottom);
    if (m_handle == 4 || m_handle == 5 || m_handle == 6)
        bottom = std::max(edge(bottom + d.y()), top);
    // The top left corner stays on the page.
    const MasterDataBand *b = m_dragged.isEmpty() ? nullptr : m_document.bandOf(m_dragged.first());
    const ReportPage *page = m_document.page();
    if (b && page) {
        const QPointF origin = m_document.bandOrigin(*b);
        left = std::clamp(left, -origin.x(), std::max(-origin.x(), page->PaperWidth - origin.x()));
        top = std::clamp(top, -origin.y(), std::max(-origin.y(), page->PaperHeight - origin.y()));
        // After left and top are clamped, right and bottom are pushed out again, so the rectangle
        // does not invert.
        right = std::max(right, left);
        bottom = std::max(bottom, top);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

double DesignCanvas::bandHeightAt(const QPointF &pos, Qt::KeyboardModifiers modifiers) const
{
    const MasterDataBand *band = m_document.band(m_dragBand);
    if (!band)
        return 0;
    // The height runs from the band's top to the mouse, in millimetres.
    double h = toPage(pos).y() - bandRect(*band).top();
    h = m_snap && !(modifiers & Qt::ControlModifier) ? snap(h) : tidy(h);
    // At least one grid step while snapping is on, even with Ctrl held; otherwise at least 0.1 mm.
    // A band never reaches zero or negative height.
    return std::max(h, m_snap ? m_grid : 0.1);
}

// Every edit goes through the document's change together with its name. An Exception from it is
// shown in a message box rather than leaving the event handler.
void DesignCanvas::commit(const QString &text, const std::function<void(ReportTemplate &)> &edit)
{
    try {
        m_document.change(text, edit);
    } catch (const Exception &e) {
        MessageBox(e.message(), caption(), MB_OK | MB_ICONERROR);
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    // A right click only selects the object under the mouse, unless it is already selected, so a
    // multiple selection stays intact for the menu.
    if (event->button() == Qt::RightButton) {
        // The context menu acts on the object under the mouse.
        const QString hit = objectAt(event->position());
        if (!hit.isEmpty() && !m_document.selection().contains(hit))
            m_document.setSelection({hit});
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->position();
    // Press and current positions start equal. m_moved stays false until the mouse travels 2 px.
    m_pressPos = m_mousePos = pos;
    m_mouseModifiers = event->modifiers();
    m_moved = false;
    m_dragged.clear();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // A handle wins over the object under it. Shift skips handles, so a shift-click always toggles
    // the selection.
    if (const auto handle = handleAt(pos); handle && !shift) {
        m_drag = Drag::Resize;
        m_handle = handle->second;
        m_dragged = {handle->first};
        // A resize acts on the single object whose handle was grabbed. Its template rectangle is
        // band-relative, which is what resizedRect returns.
        m_startRect = m_document.object(handle->first)->rect();
        prepareDragLayer();
        return;
    }
    const QString hit = objectAt(pos);
    if (!hit.isEmpty()) {
        QStringList selection = m_document.selection();
        // Shift toggles the clicked object in or out of the selection and starts no drag.
        if (shift) {
            if (selection.contains(hit))
                selection.removeAll(hit);
            else
                selection.append(hit);
            m_document.setSelection(selection);
            m_drag = Drag::None;
            return;
        }
        // Clicking an object already in the selection keeps the whole selection, so all of it
        // moves together.
        if (!selection.contains(hit))
            selection = {hit};
        selection.removeAll(hit);
        selection.prepend(hit); // the one clicked is the one the panel shows
        m_document.setSelection(selection);
        m_drag = Drag::Move;
        // All selected objects are dragged. The clicked object's start rectangle anchors snapping
        // in moveDelta.
        m_dragged = m_document.selection();
        m_startRect = m_document.object(hit)->rect();
        prepareDragLayer();
        return;
    }
    // The band foot is tried only when no object was hit, so objects lying over a band's foot stay
    // selectable.
    if (const MasterDataBand *foot = bandFootAt(pos); foot && !shift) {
        m_drag = Drag::BandHeight;
        m_dragBand = foot->Name;
        m_document.selectBand(foot->Name);
        return;
    }
    // Anything else starts a rubber band; on release, a tiny one counts as a click.
    m_drag = Drag::Rubber;
}

void DesignCanvas::prepareDragLayer()
{
    // The page without what is dragged is drawn once, while the button is down and
    // before the first move, so that every move only draws the dragged objects.
    QTimer::singleShot(0, this, [this] {
        // The queued call runs once the press has been handled. The drag is checked again because
        // the release may have ended it first.
        if ((m_drag == Drag::Move || m_drag == Drag::Resize) && !m_dragged.isEmpty())
            layer(m_dragged);
    });
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    // mouseAt reports page millimetres on every move, with or without a drag.
    emit mouseAt(toPage(pos));
    if (m_drag == Drag::None) {
        if (const auto handle = handleAt(pos)) {
            const int h = handle->second;
            // Handles 1 and 5 resize vertically, 3 and 7 horizontally, 0 and 4 along the top-left
            // diagonal, and 2 and 6 along the other.
            setCursor(h == 1 || h == 5 ? Qt::SizeVerCursor
                    : h == 3 || h == 7 ? Qt::SizeHorCursor
                    : h == 0 || h == 4 ? Qt::SizeFDiagCursor
                                       : Qt::SizeBDiagCursor);
        } else if (!objectAt(pos).isEmpty()) {
            setCursor(Qt::SizeAllCursor);
        } else if (bandFootAt(pos)) {
            setCursor(Qt::SplitVCursor);
        } else {
            unsetCursor();
        }
        return;
    }
    m_mousePos = pos;
    m_mouseModifiers = event->modifiers();
    // Travel under 2 px, measured as the Manhattan length, counts as a click, so it changes
    // nothing. Once set, m_moved stays true until release.
    if ((pos - m_pressPos).manhattanLength() >= 2)
        m_moved = true;
    update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_drag == Drag::None)
        return;
    // m_drag and m_dragged are reset here and at the end. The drag kind and names are copied
    // first, and the commit lambdas use those copies.
    const Drag drag = m_drag;
    m_drag = Drag::None;
    m_mousePos = event->position();
    m_mouseModifiers = event->modifiers();
    const QStringList dragged = m_dragged;
    switch (drag) {
    case Drag::Move: {
        const QPointF d = moveDelta(m_mousePos, m_mouseModifiers);
        // Nothing is committed for a click, or for a drag that snapped back to its start.
        if (m_moved && (d.x() != 0 || d.y() != 0))
            commit(QStringLiteral("Przesunięcie"), [&](ReportTemplate &t) {
                // The edit works on the template passed in. Objects are found by name on the page
                // the document shows.
                ReportPage &page = t.Pages[static_cast<std::size_t>(m_document.pageIndex())];
                for (const QString &name : dragged)
                    if (ReportObject *o = findObject(page, name)) {
                        // Each object moves by the same delta and is tidied again to remove
                        // rounding left by the sum.
                        o->Left = tidy(o->Left + d.x());
                        o->Top = tidy(o->Top + d.y());
                    }
            });
        break;
    }
    case Drag::Resize: {
        const QRectF r = resizedRect(m_mousePos, m_mouseModifiers);
        // An unchanged rectangle, for example one snapped back to its start, commits nothing.
        if (m_moved && r != m_startRect)
            commit(QStringLiteral("Zmiana rozmiaru"), [&](ReportTemplate &t) {
                ReportPage &page = t.Pages[static_cast<std::size_t>(m_document.pageIndex())];
                if (ReportObject *o = findObject(page, dragged.first())) {
                    o->Left = tidy(r.left());
                    o->Top = tidy(r.top());
                    o->Width = tidy(r.width());
                    o->Height = tidy(r.height());
                }
            });
        break;
    }
    case Drag::BandHeight: {
        const double h = bandHeightAt(m_mousePos, m_mouseModifiers);
        const QString name = m_dragBand;
        const MasterDataBand *band = m_document.band(name);
        // The band's height is committed only when it differs from the current one.
        if (m_moved && band && h != band->Height)
            commit(QStringLiteral("Wysokość pasma"), [&](ReportTemplate &t) {
                for (MasterDataBand &b : t.Pages[static_cast<std::size_t>(m_document.pageIndex())].Bands)
                    if (b.Name == name)
                        b.Height = h;
            });
        break;
    }
    case Drag::Rubber: {
        const QRectF area = QRectF(m_pressPos, m_mousePos).normalized();
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        // Less than 3 px in both directions counts as a click. It selects the band under the
        // mouse, or clears the selection when there is none. With Shift the selection is left as
        // it is.
        if (area.width() < 3 && area.height() < 3) {
            if (!shift) {
                const MasterDataBand *band = bandAt(m_mousePos);
                if (band)
                    m_document.selectBand(band->Name);
                else
                    m_document.clearSelection();
            }
            break;
        }
        // Shift adds to the current selection. Any object whose outline the area touches, even
        // partly, is added once, in paint order.
        QStringList selection = shift ? m_document.selection() : QStringList();
        if (const ReportPage *page = m_document.page())
            for (const MasterDataBand &band : page->Bands)
                for (const auto &o : band.Objects)
                    if (area.intersects(objectRect(o->Name)) && !selection.contains(o->Name))
                        selection.append(o->Name);
        m_document.setSelection(selection);
        break;
    }
    case Drag::None:
        break;
    }
    m_dragged.clear();
    m_moved = false;
    update();
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !objectAt(event->position()).isEmpty())
        emit textEditRequested();
}

void DesignCanvas::nudge(double dx, double dy, bool resize)
{
    const QStringList names = m_document.selection();
    if (names.isEmpty())
        return;
    const ReportPage *page = m_document.page();
    // For a move, each selected object in turn narrows the step to what keeps its top left on the
    // paper. An object at left 0.5 mm cuts a step of -1 mm to -0.5 mm. Resizes are not clamped
    // here; widths and heights stop at 0 below.
    if (!resize && page) {
        // Stop at the page's edge rather than refuse the step.
        for (const QString &name : names) {
            const ReportObject *o = m_document.object(name);
            const MasterDataBand *b = m_document.bandOf(name);
            const QPointF at = m_document.bandOrigin(*b) + o->rect().topLeft();
            dx = std::clamp(dx, std::min(0.0, -at.x()), std::max(0.0, page->PaperWidth - at.x()));
            dy = std::clamp(dy, std::min(0.0, -at.y()), std::max(0.0, page->PaperHeight - at.y()));
        }
        // A step clamped to nothing commits no empty change.
        if (dx == 0 && dy == 0)
            return;
    }
    commit(resize ? QStringLiteral("Zmiana rozmiaru") : QStringLiteral("Przesunięcie"), [&](ReportTemplate &t) {
        ReportPage &p = t.Pages[static_cast<std::size_t>(m_document.pageIndex())];
        for (const QString &name : names) {
            ReportObject *o = findObject(p, name);
            if (!o)
                continue;
            if (resize) {
                o->Width = tidy(std::max(0.0, o->Width + dx));
                o->Height = tidy(std::max(0.0, o->Height + dy));
            } else {
                o->Left = tidy(o->Left + dx);
                o->Top = tidy(o->Top + dy);
            }
        }
    });
}

bool DesignCanvas::focusNextPrevChild(bool next)
{
    // Tab walks the objects here; passed on, it would reach the scroll area, which
    // scrolls the page to show whatever takes the focus next.
    selectNextObject(next);
    // Returning true tells Qt that the focus change was handled.
    return true;
}

void DesignCanvas::selectNextObject(bool next)
{
    const ReportPage *page = m_document.page();
    if (!page)
        return;
    QStringList names;
    for (const MasterDataBand &band : page->Bands)
        for (const auto &o : band.Objects)
            names.append(o->Name);
    if (names.isEmpty())
        return;
    const QStringList &selection = m_document.selection();
    // An empty selection, or a first selected name no longer found, starts at the first object for
    // Tab or the last for Shift+Tab.
    const qsizetype at = selection.isEmpty() ? -1 : names.indexOf(selection.front());
    qsizetype chosen = 0;
    // Adding size - 1 steps back one without a negative remainder: with 5 objects and the first at
    // 0, backwards gives (0 + 4) % 5 = 4.
    if (at < 0)
        chosen = next ? 0 : names.size() - 1;
    else
        chosen = (at + (next ? 1 : names.size() - 1)) % names.size();
    m_document.setSelection({names.at(chosen)});
    // Into view, with a little of what surrounds it.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            const QRectF r = objectRect(names.at(chosen));
            // The object's centre is scrolled into view, with its half-size plus 20 px around it.
            area->ensureVisible(static_cast<int>(r.center().x()), static_cast<int>(r.center().y()),
                static_cast<int>(r.width() / 2) + 20, static_cast<int>(r.height() / 2) + 20);
            break;
        }
}

void DesignCanvas::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Tab moves forward and Ctrl+Shift+Tab back, through QWidget's own focus chain rather
    // than this class's override.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        && (event->modifiers() & Qt::ControlModifier)) {
        // Ctrl+Tab leaves the page for the panel, as in a page of tabs.
        QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    // Ctrl gives steps of 0.1 mm, otherwise one grid step. Shift resizes instead of moving.
    const bool fine = event->modifiers() & Qt::ControlModifier;
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    const double step = fine ? 0.1 : m_grid;
    switch (event->key()) {
    case Qt::Key_Left:
        nudge(-step, 0, resize);
        break;
    case Qt::Key_Right:
        nudge(step, 0, resize);
        break;
    case Qt::Key_Up:
        nudge(0, -step, resize);
        break;
    case Qt::Key_Down:
        nudge(0, step, resize);
        break;
    case Qt::Key_Escape:
        // Escape during a drag ends it without committing anything, since mouseReleaseEvent
        // ignores a release when no drag is active. Otherwise the key is passed on.
        if (m_drag != Drag::None) {
            m_drag = Drag::None;
            m_dragged.clear();
            update();
            break;
        }
        QWidget::keyPressEvent(event);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Only keys handled here are accepted. The rest went to QWidget::keyPressEvent above.
    event->accept();
}
