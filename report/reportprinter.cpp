#include "report/reportprinter.h"

#include "core/exception.h"
#include "report/pagerenderer.h"
#include "report/report.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

void printReport(const Report &report, QPrinter &printer)
{
    const int count = report.PreparedPageCount();
    if (count == 0)
        return;
    int from = 0;
    int to = count - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::clamp(printer.fromPage() - 1, 0, count - 1);
        to = std::clamp(printer.toPage() > 0 ? printer.toPage() - 1 : count - 1, from, count - 1);
    }
    printer.setFullPage(true);
    // A printer that cannot make copies itself gets each page as often as asked.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
    // A printer's own dots for the bars; printed to a PDF file the page goes on to
    // printers of any resolution, and keeps the bars laid out for that.
    const int dotsPerInch = printer.outputFormat() == QPrinter::NativeFormat ? printer.resolution() : 0;
    // Pages are made as the printer takes them: one page in memory at a time.
    QPainter painter;
    bool first = true;
    try {
        for (int copy = 0; copy < copies; ++copy) {
            report.ForEachPreparedPage(from, to, [&](int, const PreparedPage &page) {
                printer.setPageLayout(pageLayoutOf(page));
                if (first) {
                    if (!painter.begin(&printer))
                        throw Exception(
                            QStringLiteral("Nie można rozpocząć drukowania na drukarce „%1”").arg(printer.printerName()));
                } else {
                    printer.newPage();
                }
                first = false;
                const double dotsPerMm = printer.resolution() / 25.4;
                paintPreparedPage(painter, page, QRectF(0, 0, page.width * dotsPerMm, page.height * dotsPerMm),
                    PaintPurpose::Print, dotsPerInch);
            });
        }
    } catch (...) {
        // What was sent of a print that cannot be finished is withdrawn.
        if (painter.isActive())
            printer.abort();
        throw;
    }
    painter.end();
}
