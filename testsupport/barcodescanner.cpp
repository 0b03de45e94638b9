/*
 * Drives command-line tools for tests. pdftoppm renders a millimetre area of a PDF page to a grey
 * PNG, which zbarimg scans for Code 39 symbols. pdftotext takes the text of an area. Millimetres
 * are turned into each tool's pixel units, and each tool runs as a child process whose standard
 * output is collected.
 */
#include "testsupport/barcodescanner.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

namespace scanner {

namespace {

// Output of a program, empty when it fails to run.
QByteArray run(const QString &program, const QStringList &arguments)
{
    // Waits up to 120000 ms. A timeout, a failed start or a crash gives empty output, while a
    // normal exit with an error code still returns what was printed.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return process.readAllStandardOutput();
}

// Rounds to the nearest whole pixel: 10 mm at 300 dpi is 118.1, giving "118".
QString number(double value) { return QString::number(static_cast<long>(std::lround(value))); }

} // namespace

QString missingTools()
{
    QStringList missing;
    // Each is looked up on PATH.
    for (const char *tool : {"pdftoppm", "pdftotext", "zbarimg"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            missing << QLatin1String(tool);
    return missing.join(QStringLiteral(", "));
}

QStringList readCode39(const QString &pdf, int page, int dpi, const QRectF &areaMm)
{
    // Only the area is rendered (pdftoppm crops in pixels of the render).
    const double perMm = dpi / 25.4;
    // The PNG lives in a temporary folder that is removed when the function returns.
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("area"));
    const QString pageNumber = QString::number(page);
    // The result is not checked. A failed render leaves no PNG, zbarimg then decodes nothing, and
    // the list comes out empty. With -singlefile the output is the stem plus ".png", with no page
    // suffix.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), pageNumber, QStringLiteral("-l"), pageNumber,
            QStringLiteral("-x"), number(areaMm.left() * perMm), QStringLiteral("-y"), number(areaMm.top() * perMm),
            QStringLiteral("-W"), number(areaMm.width() * perMm), QStringLiteral("-H"), number(areaMm.height() * perMm),
            QStringLiteral("-gray"), QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, stem});
    // Every symbology is disabled except Code 39; --raw prints only each decoded text, one per
    // line.
    const QByteArray out = run(QStringLiteral("zbarimg"),
        {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("--nodbus"), QStringLiteral("-Sdisable"),
            QStringLiteral("-Scode39.enable"), stem + QStringLiteral(".png")});
    return QString::fromLatin1(out).split(u'\n', Qt::SkipEmptyParts);
}

QString textIn(const QString &pdf, int page, const QRectF &areaMm)
{
    // pdftotext crops in pixels of its resolution; 72 dpi: points.
    const double perMm = 72 / 25.4;
    const QString pageNumber = QString::number(page);
    return QString::fromUtf8(run(QStringLiteral("pdftotext"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), pageNumber, QStringLiteral("-l"), pageNumber,
            QStringLiteral("-x"), number(areaMm.left() * perMm), QStringLiteral("-y"), number(areaMm.top() * perMm),
            QStringLiteral("-W"), number(areaMm.width() * perMm), QStringLiteral("-H"), number(areaMm.height() * perMm),
            pdf, QStringLiteral("-")}));
}

} // namespace scanner
