/*
 * Converts enumerated values to the names template files use and back, through one constant table
 * of value and name pairs per type. A single value is found by a linear search in either
 * direction. Flag sets are written as the names of the table entries whose bits are set, separated
 * by spaces, and read back by OR-ing the value of each name. Reading returns an empty optional for
 * any unknown name, and the caller decides how to report it.
 */
#include "report/templatenames.h"

#include <QStringList>

#include <array>
#include <utility>

namespace templatenames {

namespace {

// The first entry holding the value gives the name, and a value missing from the table gives an
// empty string.
template<class E, std::size_t N> QString nameOf(const std::array<std::pair<E, const char16_t *>, N> &table, E value)
{
    for (const auto &[v, n] : table)
        if (v == value)
            return QString::fromUtf16(n);
    return {};
}

// Names must match exactly, letter case included, so "Left" does not read as HAlign::Left.
template<class E, std::size_t N>
std::optional<E> valueOf(const std::array<std::pair<E, const char16_t *>, N> &table, const QString &name)
{
    for (const auto &[v, n] : table)
        if (name == QStringView(n))
            return v;
    return std::nullopt;
}

// Entries are tested in table order, so names come out in that order whatever bits holds. For
// example, frame lines Bottom plus Left give "left bottom". Bits that no entry shares are dropped
// without notice.
template<class E, std::size_t N>
QString flagNames(const std::array<std::pair<E, const char16_t *>, N> &table, unsigned bits)
{
    QStringList names;
    for (const auto &[v, n] : table)
        if (bits & static_cast<unsigned>(v))
            names.append(QString::fromUtf16(n));
    return names.join(u' ');
}

// Runs of spaces are skipped, and a repeated name does no harm because bits are OR-ed. An empty
// string gives 0, and a single unknown name rejects the whole string.
template<class E, std::size_t N>
std::optional<unsigned> flagValues(const std::array<std::pair<E, const char16_t *>, N> &table, const QString &names)
{
    unsigned bits = 0;
    for (const QString &name : names.split(u' ', Qt::SkipEmptyParts)) {
        const auto v = valueOf(table, name);
        if (!v)
            return std::nullopt;
        bits |= static_cast<unsigned>(*v);
    }
    return bits;
}

// Each template argument count matches its entries, and table order sets the order of names that
// flagNames writes.
constexpr std::array<std::pair<HAlign, const char16_t *>, 4> kHAlign {
    {{HAlign::Left, u"left"}, {HAlign::Right, u"right"}, {HAlign::Center, u"center"}, {HAlign::Justify, u"justify"}}};
constexpr std::array<std::pair<VAlign, const char16_t *>, 3> kVAlign {
    {{VAlign::Top, u"top"}, {VAlign::Center, u"center"}, {VAlign::Bottom, u"bottom"}}};
constexpr std::array<std::pair<StretchMode, const char16_t *>, 2> kStretch {
    {{StretchMode::DontStretch, u"none"}, {StretchMode::ActualHeight, u"actualHeight"}}};
constexpr std::array<std::pair<FrameStyle, const char16_t *>, 6> kFrameStyle {
    {{FrameStyle::Solid, u"solid"}, {FrameStyle::Dash, u"dash"}, {FrameStyle::Dot, u"dot"},
        {FrameStyle::DashDot, u"dashDot"}, {FrameStyle::DashDotDot, u"dashDotDot"}, {FrameStyle::Double, u"double"}}};
constexpr std::array<std::pair<FrameLine, const char16_t *>, 4> kFrameLines {{{FrameLine::Left, u"left"},
    {FrameLine::Top, u"top"}, {FrameLine::Right, u"right"}, {FrameLine::Bottom, u"bottom"}}};
// Zoom mode and button names in the file are the enumerator names themselves.
constexpr std::array<std::pair<ReportZoomMode, const char16_t *>, 4> kZoomMode {{{zmDefault, u"zmDefault"},
    {zmWholePage, u"zmWholePage"}, {zmPageWidth, u"zmPageWidth"}, {zmManyPages, u"zmManyPages"}}};
constexpr std::array<std::pair<PreviewButton, const char16_t *>, 13> kButtons {{{pbPrint, u"pbPrint"},
    {pbLoad, u"pbLoad"}, {pbSave, u"pbSave"}, {pbExport, u"pbExport"}, {pbZoom, u"pbZoom"}, {pbFind, u"pbFind"},
    {pbOutline, u"pbOutline"}, {pbPageSetup, u"pbPageSetup"}, {pbTools, u"pbTools"}, {pbEdit, u"pbEdit"},
    {pbNavigator, u"pbNavigator"}, {pbExportQuick, u"pbExportQuick"}, {pbNoFullScreen, u"pbNoFullScreen"}}};
// Only one bar code type is listed, so any other BarCodeType is written as an empty name, and only
// "bcCode39" reads back.
constexpr std::array<std::pair<BarCodeType, const char16_t *>, 1> kBarType {{{BarCodeType::Code39, u"bcCode39"}}};

} // namespace

QString hAlign(HAlign value) { return nameOf(kHAlign, value); }
std::optional<HAlign> hAlign(const QString &name) { return valueOf(kHAlign, name); }
QString vAlign(VAlign value) { return nameOf(kVAlign, value); }
std::optional<VAlign> vAlign(const QString &name) { return valueOf(kVAlign, name); }
QString stretch(StretchMode value) { return nameOf(kStretch, value); }
std::optional<StretchMode> stretch(const QString &name) { return valueOf(kStretch, name); }
QString frameStyle(FrameStyle value) { return nameOf(kFrameStyle, value); }
std::optional<FrameStyle> frameStyle(const QString &name) { return valueOf(kFrameStyle, name); }
// Frame lines go through unsigned so the shared flag helpers apply.
QString frameLines(int lines) { return flagNames(kFrameLines, static_cast<unsigned>(lines)); }
std::optional<int> frameLines(const QString &names)
{
    const auto bits = flagValues(kFrameLines, names);
    // The bits are converted back to int, and an unknown name stays an empty optional.
    return bits ? std::optional<int>(static_cast<int>(*bits)) : std::nullopt;
}
QString zoomMode(ReportZoomMode value) { return nameOf(kZoomMode, value); }
std::optional<ReportZoomMode> zoomMode(const QString &name) { return valueOf(kZoomMode, name); }
// Button sets are already unsigned bits and pass straight through both ways.
QString buttons(unsigned value) { return flagNames(kButtons, value); }
std::optional<unsigned> buttons(const QString &names) { return flagValues(kButtons, names); }
QString barType(BarCodeType value) { return nameOf(kBarType, value); }
std::optional<BarCodeType> barType(const QString &name) { return valueOf(kBarType, name); }

} // namespace templatenames
