#pragma once

#include "report/previewoptions.h"
#include "report/reportpage.h"

#include <QImage>
#include <QString>

#include <vector>

// Report-wide settings kept in the template.
struct ReportSettings
{
    QString Name;
    QString Description;
    QImage Picture;
    bool DoublePass = false;
    bool IgnoreDevByZero = false;
    QString Printer = QStringLiteral("Default");
    ReportPreviewOptions PreviewOptions;
};

// The whole content of a report template: settings and pages. A plain value:
// copying it copies every page, band and object.
class ReportTemplate
{
public:
    ReportPage &addPage(const QString &name);

    // Page, band or object of that name (letter case ignored), or null.
    ReportComponent *findComponent(const QString &name);
    const ReportComponent *findComponent(const QString &name) const;

    ReportSettings Settings;
    std::vector<ReportPage> Pages;
};
