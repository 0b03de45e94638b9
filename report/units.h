#pragma once

// Text is laid out in a unit fine enough that font hinting plays no part and every
// size in points is a whole number of units: 1/7200 inch (a hundredth of a point).
// Geometry of templates is in millimetres.
namespace units {

constexpr double kPerInch = 7200.0;
constexpr double kMmPerInch = 25.4;
constexpr double kPerMm = kPerInch / kMmPerInch;
constexpr double kPerPoint = 100.0;

constexpr double fromMm(double mm) { return mm * kPerMm; }
constexpr double toMm(double u) { return u / kPerMm; }
constexpr double fromPoints(double pt) { return pt * kPerPoint; }
// Pixels at 96 dpi, the unit templates' fonts and bar modules are designed in.
constexpr double pixelsToMm(double px) { return px * kMmPerInch / 96.0; }

} // namespace units
