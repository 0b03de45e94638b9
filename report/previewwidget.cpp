/*
 * A scrolling preview of a report's prepared pages. PreviewWidget keeps the report, the current
 * page, the zoom mode and zoom, and the last search hit. PreviewCanvas, its friend and the scroll
 * area's widget, reads that state to place the page, paints it through Report::PaintPage and
 * outlines the hit. Page, zoom and report changes reach the screen through updateCanvas, which
 * resizes the canvas to the page plus margins and schedules a repaint.
 */
#include "report/previewwidget.h"

#include "report/pagerenderer.h"
#include "report/report.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// This assumes a 96 dpi screen, where one millimetre is about 3.78 pixels at zoom 1.
constexpr double kScreenDotsPerMm = 96.0 / 25.4;
constexpr int kPageMargin = 10; // pixels around the page
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 10.0;

// Only text and bar-code objects can match; a picture gives an empty string, which never contains
// the non-empty search text.
QString searchableText(const PreparedObject &object)
{
    if (const auto *text = std::get_if<PreparedText>(&object))
        return text->text.text;
    if (const auto *bar = std::get_if<PreparedBarCode>(&object))
        return bar->text;
    return {};
}

} // namespace

class PreviewCanvas : public QWidget
{
public:
    explicit PreviewCanvas(PreviewWidget *owner) : QWidget(owner), m_owner(owner)
    {
        // paintEvent fills the whole canvas itself, so Qt need not clear it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    QRectF pageRect() const
    {
        const Report *report = m_owner->m_report;
        // With no report, or a page past the end, the rectangle is empty: only the background is
        // painted, and updateCanvas shrinks the canvas to 1x1.
        if (!report || m_owner->m_page >= report->PreparedPageCount())
            return {};
        const QSizeF paper = report->PreparedPageSize(m_owner->m_page);
        const double scale = kScreenDotsPerMm * m_owner->effectiveZoom();
        // For example, a 210 mm wide page at zoom 1 is about 793.7 pixels wide, starting 10 pixels
        // in.
        return QRectF(kPageMargin, kPageMargin, paper.width() * scale, paper.height() * scale);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        const QRectF page = pageRect();
        if (page.isEmpty())
            return;
        // The offset black rectangle is painted before the page, so only its right and bottom
        // strips show as a shadow.
        painter.fillRect(page.translated(3, 3), Qt::black);
        // An error cannot leave a paint event (the window would be asked to paint
        // again under the message, and again): the page shows it instead.
        try {
            m_owner->m_report->PaintPage(m_owner->m_page, painter, page, PaintPurpose::Preview);
        } catch (const Exception &e) {
            painter.end(); // drops whatever state the failed painting left behind
            painter.begin(this);
            painter.fillRect(page, Qt::white);
            painter.setPen(Qt::red);
            painter.drawText(
                page.adjusted(10, 10, -10, -10), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, e.message());
            return;
        }
        if (!m_owner->m_foundRect.isEmpty() && m_owner->m_foundPage == m_owner->m_page) {
            // This gives pixels per millimetre, which turn the found object's millimetre rectangle
            // into canvas pixels.
            const double scale = page.width() / m_owner->m_report->PreparedPageSize(m_owner->m_page).width();
            const QRectF &r = m_owner->m_foundRect;
            painter.setPen(QPen(QColor(0, 0, 255), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(
                page.left() + r.left() * scale, page.top() + r.top() * scale, r.width() * scale, r.height() * scale));
        }
    }

private:
    PreviewWidget *m_owner;
};

PreviewWidget::PreviewWidget(QWidget *parent) : QScrollArea(parent), m_canvas(new PreviewCanvas(this))
{
    setWidget(m_canvas);
    // The canvas keeps the size updateCanvas gives it, and the scroll bars appear when that size
    // exceeds the viewport.
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    setFocusPolicy(Qt::StrongFocus);
    // Focus moves to this widget, where the key handling and the focus frame live.
    m_canvas->setFocusProxy(this);
    // A Tab stop shows that it has the focus: a frame in the highlight colour, drawn in
    // the window's colour (unseen) without it, so that nothing moves.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setForegroundRole(QPalette::WindowText);
    setLineWidth(2);
    showFocusFrame(false);
    updateCanvas();
}

void PreviewWidget::showFocusFrame(bool focused)
{
    QPalette colours = palette();
    // The frame is drawn in the WindowText role, so swapping its colour shows or hides the frame
    // while its width stays the same.
    colours.setColor(QPalette::WindowText,
        focused ? colours.color(QPalette::Active, QPalette::Highlight) : colours.color(QPalette::Window));
    setPalette(colours);
}

void PreviewWidget::focusInEvent(QFocusEvent *event)
{
    QScrollArea::focusInEvent(event);
    showFocusFrame(true);
}

void PreviewWidget::focusOutEvent(QFocusEvent *event)
{
    QScrollArea::focusOutEvent(event);
    showFocusFrame(false);
}

void PreviewWidget::setReport(Report *report)
{
    m_report = report;
    refresh();
}

void PreviewWidget::applyOptions(const ReportPreviewOptions &options)
{
    m_zoom = std::clamp(options.Zoom, kMinZoom, kMaxZoom);
    m_zoomMode = options.ZoomMode;
    updateCanvas();
    emit zoomChanged(effectiveZoom());
}

void PreviewWidget::refresh()
{
    m_foundPage = -1;
    m_foundObject = -1;
    m_foundRect = QRectF();
    const int count = pageCount();
    // After preparing again, a page past the new end is pulled back to the last page, or to 0 when
    // there are none.
    if (m_page >= count)
        m_page = std::max(count - 1, 0);
    updateCanvas();
    emit pageChanged(m_page);
}

int PreviewWidget::pageCount() const { return m_report ? m_report->PreparedPageCount() : 0; }

void PreviewWidget::setCurrentPage(int page)
{
    const int count = pageCount();
    // For example, with 5 pages a request for 7 gives page 4, and -1 gives page 0.
    page = count == 0 ? 0 : std::clamp(page, 0, count - 1);
    if (page == m_page)
        return;
    m_page = page;
    updateCanvas();
    verticalScrollBar()->setValue(0);
    emit pageChanged(m_page);
}

void PreviewWidget::setZoomMode(ReportZoomMode mode)
{
    m_zoomMode = mode;
    updateCanvas();
    emit zoomChanged(effectiveZoom());
}

void PreviewWidget::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    m_zoomMode = zmDefault;
    updateCanvas();
    emit zoomChanged(effectiveZoom());
}

double PreviewWidget::effectiveZoom() const
{
    if (m_zoomMode == zmDefault || !m_report || m_page >= m_report->PreparedPageCount())
        return m_zoom;
    const QSizeF paper = m_report->PreparedPageSize(m_page);
    const QSize room = viewport()->size() - QSize(2 * kPageMargin, 2 * kPageMargin);
    const double byWidth = room.width() / (paper.width() * kScreenDotsPerMm);
    const double byHeight = room.height() / (paper.height() * kScreenDotsPerMm);
    // Page-width mode fits the width alone; every other fitting mode takes the smaller fit. With a
    // room of 800x580 and a 210x297 mm page, that is min(1.008, 0.517), so 0.517.
    const double fit = m_zoomMode == zmPageWidth ? byWidth : std::min(byWidth, byHeight);
    return std::clamp(fit, kMinZoom, kMaxZoom);
}

// setZoom switches the mode to Default, so zooming in from a fitted view starts from the zoom
// currently shown.
void PreviewWidget::zoomIn() { setZoom(effectiveZoom() * 1.25); }

void PreviewWidget::zoomOut() { setZoom(effectiveZoom() / 1.25); }

bool PreviewWidget::findText(const QString &text, bool fromStart)
{
    if (!m_report || text.isEmpty())
        return false;
    // A search continues just after the last hit on the hit's page. With no previous hit it starts
    // at the current page's first object; fromStart starts at page 0.
    int page = fromStart || m_foundPage < 0 ? m_page : m_foundPage;
    int object = fromStart || m_foundPage < 0 ? 0 : m_foundObject + 1;
    if (fromStart)
        page = 0;
    // Each page is made as the search reaches it; one that cannot be made (past a
    // limit) ends the search there.
    for (; page < m_report->PreparedPageCount(); ++page, object = 0) {
        const PreparedPage *made = nullptr;
        try {
            // PreparedPageAt can throw for a page it cannot make; the catch below ends the search
            // at that page.
            made = &m_report->PreparedPageAt(page);
        } catch (const Exception &) {
            break;
        }
        const auto &objects = made->objects;
        for (; object < static_cast<int>(objects.size()); ++object) {
            if (searchableText(objects[static_cast<std::size_t>(object)]).contains(text, Qt::CaseInsensitive)) {
                m_foundPage = page;
                m_foundObject = object;
                m_foundRect = preparedRect(objects[static_cast<std::size_t>(object)]);
                if (page != m_page) {
                    m_page = page;
                    updateCanvas();
                    emit pageChanged(m_page);
                }
                const double scale = kScreenDotsPerMm * effectiveZoom();
                // ensureVisible takes canvas coordinates, so the hit's centre in millimetres is
                // scaled and the page margin added. The zoom is read after the page change,
                // because the fitted zoom depends on the page shown.
                ensureVisible(static_cast<int>(kPageMargin + m_foundRect.center().x() * scale),
                    static_cast<int>(kPageMargin + m_foundRect.center().y() * scale));
                m_canvas->update();
                return true;
            }
        }
    }
    // Clearing the hit makes the next search start again from the current page and removes the
    // outline.
    m_foundPage = -1;
    m_foundObject = -1;
    m_foundRect = QRectF();
    m_canvas->update();
    return false;
}

void PreviewWidget::updateCanvas()
{
    const QRectF page = m_canvas->pageRect();
    const QSize size = page.isEmpty()
        ? QSize(1, 1)
        : QSize(static_cast<int>(page.right()) + kPageMargin + 4, static_cast<int>(page.bottom()) + kPageMargin + 4);
    m_canvas->resize(size);
    m_canvas->update();
}

void PreviewWidget::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The fitting modes depend on the viewport size, so they must be recomputed after a resize.
    if (m_zoomMode != zmDefault)
        updateCanvas();
}

void PreviewWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    QScrollArea::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void PreviewWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        next();
        break;
    case Qt::Key_PageUp:
        prior();
        break;
    case Qt::Key_Home:
        // Ctrl+Home goes to the first page; plain Home falls through to the scroll area's own
        // handling.
        if (event->modifiers() & Qt::ControlModifier) {
            first();
            break;
        }
        [[fallthrough]];
    default:
        QScrollArea::keyPressEvent(event);
    }
}
