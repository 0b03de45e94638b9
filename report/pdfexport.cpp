/*
 * Writes a report to a PDF file, one page at a time. The file is opened first and a 1200 dpi
 * QPdfWriter writes into it. The painter begins only after the first page's layout is set, and
 * each later page sets its own layout before newPage, so every page keeps its own paper size. Any
 * exception thrown during painting ends the painter, removes the file and is thrown on.
 */
#include "report/pdfexport.h"

#include "core/exception.h"
#include "report/pagerenderer.h"
#include "report/report.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

void exportToPdf(const Report &report, const QString &fileName)
{
    const auto fail = [&fileName](const QString &why) {
        throw Exception(QStringLiteral("Nie można zapisać pliku PDF „%1”: %2").arg(fileName, why));
    };
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    QPdfWriter writer(&file);
    // At 1200 dpi one millimetre is 1200 / 25.4 ≈ 47.24 dots, so a 100 mm wide page is painted
    // about 4724 dots wide.
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("Plombinki Elektryczne"));
    writer.setTitle(report.Template().Settings.Description);
    // Pages are made as the writer takes them: one page in memory at a time.
    QPainter painter;
    const auto begin = [&] {
        if (!painter.begin(&writer))
            fail(QStringLiteral("nie można rozpocząć rysowania"));
    };
    try {
        const int count = report.PreparedPageCount();
        // With no pages the painter is still begun, so the painter.end() after the try has an
        // active painter to end.
        if (count == 0)
            begin();
        report.ForEachPreparedPage(0, count - 1, [&](int i, const PreparedPage &page) {
            // The layout has to be set before begin or newPage, because the page being opened
            // takes the layout in force at that moment.
            writer.setPageLayout(pageLayoutOf(page));
            if (i == 0)
                begin();
            else
                writer.newPage();
            const double dotsPerMm = writer.resolution() / 25.4;
            paintPreparedPage(painter, page, QRectF(0, 0, page.width * dotsPerMm, page.height * dotsPerMm),
                PaintPurpose::Print);
        });
    } catch (...) {
        // No half-written file is left behind looking like a print.
        if (painter.isActive())
            painter.end();
        file.close();
        file.remove();
        throw;
    }
    painter.end();
    file.close();
    // Write errors can surface only when the file is closed, so the error state is checked after
    // close.
    if (file.error() != QFileDevice::NoError)
        fail(file.errorString());
}
