#pragma once

#include <QString>

// Anything of a template that has a name the program can look up: a page, a band or
// an object on a band.
class ReportComponent
{
public:
    ReportComponent() = default;
    explicit ReportComponent(QString name) : Name(std::move(name)) { }
    virtual ~ReportComponent() = default;

    QString Name;

protected:
    ReportComponent(const ReportComponent &) = default;
    ReportComponent &operator=(const ReportComponent &) = default;
};
