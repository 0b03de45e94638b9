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
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("Plombinki Elektryczne"));
    writer.setTitle(report.Template().Settings.Description);
    const int count = report.PreparedPageCount();
    if (count > 0)
        writer.setPageLayout(pageLayoutOf(report.PreparedPageAt(0)));
    QPainter painter;
    if (!painter.begin(&writer))
        fail(QStringLiteral("nie można rozpocząć rysowania"));
    for (int i = 0; i < count; ++i) {
        const PreparedPage &page = report.PreparedPageAt(i);
        if (i > 0) {
            writer.setPageLayout(pageLayoutOf(page));
            writer.newPage();
        }
        const double dotsPerMm = writer.resolution() / 25.4;
        report.PaintPage(
            i, painter, QRectF(0, 0, page.width * dotsPerMm, page.height * dotsPerMm), PaintPurpose::Print);
    }
    painter.end();
    file.close();
    if (file.error() != QFileDevice::NoError)
        fail(file.errorString());
}
