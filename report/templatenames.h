/*
 * Declares a pair of conversions for each enumerated template attribute: one from the value to the
 * name written in the file, and one from a name back to an optional value that is empty for an
 * unknown name. Frame lines and preview buttons are bit sets, written as space-separated names.
 */
#pragma once

#include "report/barcodeobject.h"
#include "report/previewoptions.h"
#include "report/reportframe.h"
#include "report/textobject.h"

#include <QString>

#include <optional>

// Names of enumerated values as template files write them.
namespace templatenames {

QString hAlign(HAlign value);
std::optional<HAlign> hAlign(const QString &name);
QString vAlign(VAlign value);
std::optional<VAlign> vAlign(const QString &name);
QString stretch(StretchMode value);
std::optional<StretchMode> stretch(const QString &name);
QString frameStyle(FrameStyle value);
std::optional<FrameStyle> frameStyle(const QString &name);
QString frameLines(int lines);
std::optional<int> frameLines(const QString &names);
QString zoomMode(ReportZoomMode value);
std::optional<ReportZoomMode> zoomMode(const QString &name);
QString buttons(unsigned buttons);
std::optional<unsigned> buttons(const QString &names);
QString barType(BarCodeType value);
std::optional<BarCodeType> barType(const QString &name);

} // namespace templatenames
