#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

// A real bar code scanner for tests: a PDF rendered as a printer would (pdftoppm,
// poppler-utils) and read by zbarimg (zbar-tools), both installed by
// scripts/install-deps; and the PDF's text where a code should be (pdftotext).
namespace scanner {

// Empty when the programs are there, else what is missing.
QString missingTools();

// The Code 39 symbols that zbarimg decodes in `areaMm` (millimetres from the top
// left corner of the page) of page `page` (from 1) of the PDF rendered at `dpi`.
QStringList readCode39(const QString &pdf, int page, int dpi, const QRectF &areaMm);

// The text in `areaMm` of page `page` of the PDF (pdftotext), as it reads there.
QString textIn(const QString &pdf, int page, const QRectF &areaMm);

} // namespace scanner
