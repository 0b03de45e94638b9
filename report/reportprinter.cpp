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
    printer.setPageLayout(pageLayoutOf(report.PreparedPageAt(from)));
    // A printer that cannot make copies itself gets each page as often as asked.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
    // A printer's own dots for the bars; printed to a PDF file the page goes on to
    // printers of any resolution, and keeps the bars laid out for that.
    const int dotsPerInch = printer.outputFormat() == QPrinter::NativeFormat ? printer.resolution() : 0;
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QStringLiteral("Nie można rozpocząć drukowania na drukarce „%1”").arg(printer.printerName()));
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int i = from; i <= to; ++i) {
            const PreparedPage &page = report.PreparedPageAt(i);
            if (!first) {
                printer.setPageLayout(pageLayoutOf(page));
                printer.newPage();
            }
            first = false;
            const double dotsPerMm = printer.resolution() / 25.4;
            report.PaintPage(i, painter, QRectF(0, 0, page.width * dotsPerMm, page.height * dotsPerMm),
                PaintPurpose::Print, dotsPerInch);
        }
    }
    painter.end();
}
