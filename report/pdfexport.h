#pragma once

#include <QString>

class Report;

// Writes the report's prepared pages to a PDF file, one PDF page per prepared page
// at its own paper size. Raises Exception naming the file when it cannot be written.
void exportToPdf(const Report &report, const QString &fileName);
