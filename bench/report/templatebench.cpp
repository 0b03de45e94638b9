// A template file's cost: loading it, preparing it over three labels and painting
// its first page, or printing COUNT labels through it to PDF; wall time of each step
// and the peak memory. The hostile templates of the report kit's tests can be
// written out to measure them.
//   report_template_bench --write NAME FILE     hostile template NAME to FILE
//   report_template_bench FILE                  load, prepare (3 labels), paint page 1
//   report_template_bench FILE COUNT OUT.pdf    COUNT labels to PDF
#include "benchsupport.h"
#include "report/fuzz/hostiletemplates.h"
#include "report/pagerenderer.h"
#include "report/pdfexport.h"
#include "report/report.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

int writeHostile(const QByteArray &name, const QString &fileName)
{
    for (const HostileTemplate &t : hostileTemplates()) {
        if (name != t.name)
            continue;
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(t.content());
        return 0;
    }
    std::fprintf(stderr, "no hostile template %s\n", name.constData());
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--write")
        return writeHostile(argv[2], QString::fromLocal8Bit(argv[3]));
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s FILE [COUNT OUT.pdf] | --write NAME FILE\n", argv[0]);
        return 2;
    }
    const int count = argc == 4 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    QElapsedTimer timer;
    timer.start();
    BenchLabels labels {LabelRecords(count)};
    Report report;
    // Milliseconds from the start to the end of each step: load, prepare, paint.
    // The step that fails ends at the error; those after it take no time.
    double ends[3] = {};
    int step = 0;
    const auto endStep = [&] { ends[step++] = timer.nsecsElapsed() / 1e6; };
    try {
        report.LoadFromFile(QString::fromLocal8Bit(argv[1]), true);
        endStep();
        report.SetDataSet(&labels.dataSet);
        report.PrepareReport(true);
        endStep();
        if (argc == 4) {
            exportToPdf(report, QString::fromLocal8Bit(argv[3]));
        } else if (report.PreparedPageCount() > 0) {
            QImage image(1123, 794, QImage::Format_RGB32); // A4 landscape at 96 dpi
            QPainter painter(&image);
            report.PaintPage(0, painter, QRectF(image.rect()), PaintPurpose::Preview);
        }
        endStep();
    } catch (const Exception &e) {
        std::printf("error: %s\n", e.message().toUtf8().constData());
        endStep();
    }
    for (; step < 3; ++step)
        ends[step] = ends[step - 1];
    std::printf("load_ms %.1f prepare_ms %.1f paint_ms %.1f total_ms %.1f vmhwm_kib %ld\n", ends[0], ends[1] - ends[0],
        ends[2] - ends[1], ends[2], peakMemoryKiB());
    return 0;
}
