/*
 * Runs a template the way the program would and turns every outcome into error text or an abort.
 * The entry functions load the template into a Report and pass it to exerciseReport.
 * exerciseReport binds a data set of three in-memory labels, prepares the report, paints page one
 * into an image and detaches the data set. It then checks that writing, reading and writing again
 * gives identical bytes. Errors from the kit come back as their message, while a blank message or
 * a failed round trip aborts the process so that the fuzzer records it.
 */
#include "report/fuzz/templateexercise.h"

#include "report/pagerenderer.h"
#include "report/report.h"
#include "report/reportdataset.h"
#include "report/templatefile.h"
#include "report/tests/memorycursor.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void failHard(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "template fuzz: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

QString checked(const Exception &e)
{
    // A message made only of blanks counts as no message.
    if (e.message().trimmed().isEmpty())
        failHard("an error without a message");
    return e.message();
}

// Three labels, the last one with empty dates and a long description.
QList<MemoryCursor::Row> labels()
{
    QList<MemoryCursor::Row> rows;
    for (int i = 0; i < 3; ++i) {
        MemoryCursor::Row row;
        row.insert(QStringLiteral("id"), qint64(i));
        // The third label lacks both date fields, so templates also meet absent dates.
        if (i < 2) {
            row.insert(QStringLiteral("print_date"), QDateTime(QDate(2024, 3, 1 + i), QTime(12, 0)));
            row.insert(QStringLiteral("next_date"), QDateTime(QDate(2029, 3, 1 + i), QTime(12, 0)));
        }
        for (int n = 1; n <= 10; ++n)
            row.insert(
                QStringLiteral("string%1").arg(n), QStringLiteral("Pole %1 etykiety %2 — zażółć gęślą").arg(n).arg(i));
        if (i == 2)
            row.insert(
                QStringLiteral("string3"), QStringLiteral("Długi opis <B>plombinki</B> [nie wyrażenie] ").repeated(40));
        rows.append(row);
    }
    return rows;
}

void setUpDataSet(ReportDataSet &dataSet)
{
    dataSet.UserName = QStringLiteral("plombinki");
    // Each pair maps a cursor column to the field name templates use, for example string1 to
    // Numer, the field the hostile rows reference.
    const char *const aliases[][2]
        = {{"id", "id"}, {"print_date", "DataPomiarow"}, {"next_date", "DataNastepnychPomiarow"}, {"string1", "Numer"},
            {"string2", "TytulPlombinki"}, {"string3", "OpisPlombinki"}, {"string4", "ZleceniodawcaNazwa"},
            {"string5", "ZleceniodawcaAdres"}, {"string6", "ObiektNazwa"}, {"string7", "ObiektLokalizacja"},
            {"string8", "Wykonal1"}, {"string9", "Wykonal2"}, {"string10", "tekst"}};
    for (const auto &a : aliases)
        dataSet.FieldAliases.append({QString::fromLatin1(a[0]), QString::fromLatin1(a[1])});
}

} // namespace

void ensureGuiApplication()
{
    if (QGuiApplication::instance())
        return;
    // Must be set before QGuiApplication is built, so that no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // These are static because QGuiApplication keeps references to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "template_fuzz";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives as long as the process
}

QString exerciseReport(Report &report)
{
    MemoryCursor cursor(labels());
    ReportDataSet dataSet;
    setUpDataSet(dataSet);
    dataSet.DataSet = &cursor;
    report.SetDataSet(&dataSet);
    try {
        report.PrepareReport(true);
        if (report.PreparedPageCount() > 0) {
            // A small 210 × 297 pixel canvas, and only page 0 is painted.
            QImage image(210, 297, QImage::Format_RGB32);
            QPainter painter(&image);
            report.PaintPage(0, painter, QRectF(image.rect()), PaintPurpose::Preview);
        }
    } catch (const ReportError &e) {
        // The data set and the cursor live on this stack frame, so the report must drop its
        // pointer on both paths before they are destroyed.
        report.SetDataSet(nullptr);
        return checked(e);
    }
    report.SetDataSet(nullptr);

    QByteArray written;
    try {
        written = templatefile::write(report.Template());
    } catch (const Exception &e) {
        return checked(e); // a text with a character XML cannot carry
    }
    try {
        // Writing what was read back must match the first write byte for byte.
        const QByteArray again = templatefile::write(templatefile::read(written));
        if (again != written)
            failHard("a written template reads back differently");
    } catch (const Exception &e) {
        failHard("a written template does not read back:", e.message());
    }
    return QString();
}

QString exerciseTemplate(const QByteArray &content)
{
    Report report;
    report.SetFileName(QStringLiteral("fuzz.tpl"));
    try {
        report.SetTemplate(templatefile::read(content));
    } catch (const TemplateFileError &e) {
        // Only TemplateFileError is caught here; any other exception leaves this function.
        return checked(e);
    }
    return exerciseReport(report);
}

QString exerciseTemplateFile(const QString &fileName)
{
    Report report;
    try {
        report.LoadFromFile(fileName, true);
    } catch (const Exception &e) {
        return checked(e);
    }
    return exerciseReport(report);
}
