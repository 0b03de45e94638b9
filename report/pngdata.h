#pragma once

#include <QByteArray>
#include <QSize>

// What a PNG's image data inflate to, checked before a decoder sees them: a few
// hundred kilobytes of zeros compressed can stand behind a picture declaring a
// single pixel, and decoders inflate all of it (1 GB: over a second) to find the
// end. The data are inflated into a scratch buffer and counted, and the count may
// not pass what the declared size needs (and a little slack).
namespace pngdata {

// Whether the image data of `png` inflate to no more than its declared `size`
// needs; a file that is no PNG at all passes (the decoder refuses it).
bool inflatesWithinSize(const QByteArray &png);

} // namespace pngdata
