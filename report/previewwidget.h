#pragma once

#include "report/previewoptions.h"

#include <QRectF>
#include <QScrollArea>

class Report;
class PreviewCanvas;

// Shows the prepared pages of a report, one page at a time, at a zoom: the embedded
// preview (set as the report's Preview) and the body of the kit's preview window.
class PreviewWidget : public QScrollArea
{
    Q_OBJECT

public:
    explicit PreviewWidget(QWidget *parent = nullptr);

    // The report whose prepared pages are shown (not owned); refresh() after the
    // report has been prepared again.
    void setReport(Report *report);
    Report *report() const { return m_report; }
    // Takes the zoom mode and zoom of the report's preview options.
    void applyOptions(const ReportPreviewOptions &options);
    void refresh();

    int pageCount() const;
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    void first() { setCurrentPage(0); }
    void prior() { setCurrentPage(m_page - 1); }
    void next() { setCurrentPage(m_page + 1); }
    void last() { setCurrentPage(pageCount() - 1); }

    ReportZoomMode zoomMode() const { return m_zoomMode; }
    void setZoomMode(ReportZoomMode mode);
    // Zoom of the mode Default (1.0 = actual size at 96 dpi).
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The zoom in effect, whatever the mode.
    double effectiveZoom() const;
    void zoomIn();
    void zoomOut();

    // Looks for the text (letter case ignored) in the objects after the last one
    // found, page by page, and shows the page of the next match; false when there is
    // none up to the last page. `fromStart` starts again at the first page.
    bool findText(const QString &text, bool fromStart = false);
    // Page rectangle (mm) of the object last found; empty when none.
    QRectF foundRect() const { return m_foundRect; }

signals:
    void pageChanged(int page);
    void zoomChanged(double zoom);
    void doubleClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void updateCanvas();
    void showFocusFrame(bool focused);

    Report *m_report = nullptr;
    PreviewCanvas *m_canvas;
    int m_page = 0;
    ReportZoomMode m_zoomMode = zmDefault;
    double m_zoom = 1.0;
    int m_foundPage = -1;
    int m_foundObject = -1;
    QRectF m_foundRect;
    friend class PreviewCanvas;
};
