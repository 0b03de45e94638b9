#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

// The columns of the label table plombinki by what they hold. Code that reads or
// writes a label names its columns through these, never through bare "string4".
namespace labelcolumn {

inline constexpr QLatin1StringView id {"id"};
inline constexpr QLatin1StringView sortKey {"control_no"}; // see LabelSortKey
inline constexpr QLatin1StringView printDate {"print_date"}; // date of the measurements
inline constexpr QLatin1StringView nextDate {"next_date"}; // date of the next measurements
inline constexpr QLatin1StringView number {"string1"};
inline constexpr QLatin1StringView title {"string2"};
inline constexpr QLatin1StringView description {"string3"};
inline constexpr QLatin1StringView customerName {"string4"};
inline constexpr QLatin1StringView customerAddress {"string5"};
inline constexpr QLatin1StringView objectName {"string6"};
inline constexpr QLatin1StringView objectLocation {"string7"};
inline constexpr QLatin1StringView person1 {"string8"};
inline constexpr QLatin1StringView person2 {"string9"};
inline constexpr QLatin1StringView spare {"string10"}; // no editor shows it

// The ten text columns, in the table's order.
inline constexpr QLatin1StringView texts[]
    = {number, title, description, customerName, customerAddress, objectName, objectLocation, person1, person2, spare};

// The field as the label editor shows it, section and caption ("Zleceniodawca –
// Nazwa"), for messages; empty text for a column that no editor shows.
QString caption(QStringView column);

} // namespace labelcolumn
