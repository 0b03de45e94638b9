/*
 * Deep-copies a master-data band: copy construction clones every owned object, and copy assignment
 * builds such a copy and then moves it in.
 */
#include "report/masterdataband.h"

MasterDataBand::MasterDataBand(const MasterDataBand &other)
    : ReportComponent(other), Height(other.Height), DataSetName(other.DataSetName), RowCount(other.RowCount)
{
    Objects.reserve(other.Objects.size());
    for (const auto &object : other.Objects)
        Objects.push_back(object->clone());
}

MasterDataBand &MasterDataBand::operator=(const MasterDataBand &other)
{
    if (this != &other) {
        MasterDataBand copy(other);
        *this = std::move(copy);
    }
    return *this;
}
