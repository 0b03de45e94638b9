/*
 * Builds a template's pages and finds any page, band or object by name, searching each page, then
 * its bands, then each band's objects.
 */
#include "report/reporttemplate.h"

ReportPage &ReportTemplate::addPage(const QString &name)
{
    // Pages is a std::vector, so a later addPage that makes it grow invalidates the returned
    // reference.
    Pages.emplace_back(name);
    return Pages.back();
}

const ReportComponent *ReportTemplate::findComponent(const QString &name) const
{
    // Names compare ignoring letter case, and the first match in search order wins.
    const auto same = [&name](const ReportComponent &c) { return c.Name.compare(name, Qt::CaseInsensitive) == 0; };
    for (const ReportPage &page : Pages) {
        if (same(page))
            return &page;
        for (const MasterDataBand &band : page.Bands) {
            if (same(band))
                return &band;
            for (const auto &object : band.Objects)
                if (same(*object))
                    return object.get();
        }
    }
    return nullptr;
}

ReportComponent *ReportTemplate::findComponent(const QString &name)
{
    // The non-const overload runs the const search and removes const, which is valid because *this
    // is not const here.
    return const_cast<ReportComponent *>(std::as_const(*this).findComponent(name));
}
