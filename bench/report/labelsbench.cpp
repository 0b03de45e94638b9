// Prints label records through the built-in label template into a PDF file and
// reports the time taken and the peak memory.
//   report_labels_bench COUNT OUT.pdf          labels to PDF
//   report_labels_bench --lengths OUT.pdf      eight labels from short to very long
//                                              texts to PDF (docs/sample-labels-long-texts.pdf)
//   report_labels_bench --peer COUNT DIR       the same records as DIR/labels.tsv (tab
//                                              separated, first line the field names)
//                                              and the picture as DIR/bolt.png, for gLabels
#include "app/templates/labeltemplates.h"
#include "benchsupport.h"
#include "report/pdfexport.h"
#include "report/report.h"

#include "app/templates/lightningbolt.h"
#include "report/code39.h"
#include "report/expression.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {

int writePeerData(int count, const QString &dir)
{
    QDir().mkpath(dir);
    labelPicture().save(dir + QStringLiteral("/bolt.png"));
    QFile file(dir + QStringLiteral("/labels.tsv"));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    const QStringList fields {QStringLiteral("string1"), QStringLiteral("string2"), QStringLiteral("string3"),
        QStringLiteral("string6"), QStringLiteral("string7"), QStringLiteral("string8"), QStringLiteral("print_date"),
        QStringLiteral("next_date"), QStringLiteral("code")};
    QString out = fields.join(u'\t') + u'\n';
    LabelRecords records(count);
    for (records.First(); !records.Eof(); records.Next()) {
        QStringList values;
        for (const QString &field : fields.mid(0, 8))
            values.append(formatFieldValue(records.FieldValue(field)));
        // gLabels gets the text the bar code can carry, as our kit encodes it.
        values.append(code39::encodableText(records.FieldValue(QStringLiteral("string7")).toString()));
        out += values.join(u'\t') + u'\n';
    }
    file.write(out.toUtf8());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--peer")
        return writePeerData(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && QByteArray(argv[1]) == "--lengths") {
        BenchLabels labels(LabelRecords::lengthSamples());
        Report report;
        report.SetTemplate(builtInLabelTemplate());
        report.SetDataSet(&labels.dataSet);
        report.PrepareReport(true);
        exportToPdf(report, QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s COUNT OUT.pdf\n", argv[0]);
        return 2;
    }
    const int count = QString::fromLocal8Bit(argv[1]).toInt();
    const QString out = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer timer;
    timer.start();
    BenchLabels labels {LabelRecords(count)};
    Report report;
    report.SetTemplate(builtInLabelTemplate());
    report.SetDataSet(&labels.dataSet);
    report.PrepareReport(true);
    const qint64 prepared = timer.nsecsElapsed();
    exportToPdf(report, out);
    const qint64 total = timer.nsecsElapsed();
    std::printf("labels %d pages %d prepare_ms %.1f pdf_ms %.1f total_ms %.1f vmhwm_kib %ld\n", count,
        report.PreparedPageCount(), prepared / 1e6, (total - prepared) / 1e6, total / 1e6, peakMemoryKiB());
    return 0;
}
