#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

// A real bar code scanner for tests: a PDF rendered as a printer would (pdftoppm,
// poppler-utils) and read by zbarimg (zbar-tools), both installed by
// scripts/install-deps.
namespace scanner {

// Empty when both programs are there, else what is missing.
QString missingTools();

// The Code 39 symbols that zbarimg decodes in `areaMm` (millimetres from the top
// left corner of the page) of page `page` (from 1) of the PDF rendered at `dpi`.
QStringList readCode39(const QString &pdf, int page, int dpi, const QRectF &areaMm);

} // namespace scanner
