#pragma once

#include "report/reportobject.h"

#include <memory>
#include <vector>

// The master-data band: printed once per record of the data set whose user name it
// names; bound to none, it prints RowCount times (none by default).
class MasterDataBand : public ReportComponent
{
public:
    using ReportComponent::ReportComponent;
    MasterDataBand(const MasterDataBand &other);
    MasterDataBand &operator=(const MasterDataBand &other);
    MasterDataBand(MasterDataBand &&) = default;
    MasterDataBand &operator=(MasterDataBand &&) = default;

    template<class T> T &add(const QString &name)
    {
        auto object = std::make_unique<T>(name);
        T &ref = *object;
        Objects.push_back(std::move(object));
        return ref;
    }

    double Height = 0; // mm
    QString DataSetName;
    int RowCount = 0;
    std::vector<std::unique_ptr<ReportObject>> Objects;
};
