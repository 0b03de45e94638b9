// Showing a report needs widgets; the rest of Report does not.
#include "report/previewwidget.h"
#include "report/previewwindow.h"
#include "report/report.h"

#include <QApplication>

// The stored preview is cast back to PreviewWidget, so the result is null when nothing is stored
// or the stored object is not a PreviewWidget.
PreviewWidget *Report::Preview() const { return qobject_cast<PreviewWidget *>(m_preview.data()); }

void Report::SetPreview(PreviewWidget *preview) { m_preview = preview; }

void Report::ShowReport(bool clearLastReport)
{
    // PrepareReport runs on both paths, so the report is prepared again before it is shown
    // anywhere.
    PrepareReport(clearLastReport);
    // An attached preview is pointed at this report, given its preview options and refreshed in
    // place, and no window is opened.
    if (PreviewWidget *preview = Preview()) {
        preview->setReport(this);
        preview->applyOptions(PreviewOptions());
        preview->refresh();
        return;
    }
    // With no preview attached, a maximised window over the active window is shown, and exec()
    // returns only once it is closed.
    PreviewWindow window(*this, QApplication::activeWindow());
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.exec();
}
