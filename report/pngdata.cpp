/*
 * Guards against PNG files whose compressed image data inflate far beyond what their header
 * declares. inflatesWithinSize walks the chunks, takes from IHDR the byte count the filtered rows
 * need (via rawBytes), and gathers every IDAT body. It then inflates them with zlib into a fixed
 * scratch buffer, counting the output and stopping as soon as it passes that count plus kSlack.
 * Anything the check cannot judge passes, and the decoder is left to refuse it.
 */
#include "report/pngdata.h"

#include <QtEndian>

#include <zlib.h>

#include <array>

namespace pngdata {

namespace {

constexpr qint64 kSlack = 64 * 1024;

quint32 be32(const char *p) { return qFromBigEndian<quint32>(p); }

// Bytes of the filtered rows of a picture `width` x `height` at `bitsPerPixel`,
// Adam7 interlaced or not.
qint64 rawBytes(qint64 width, qint64 height, int bitsPerPixel, bool interlaced)
{
    const auto rows = [bitsPerPixel](qint64 w, qint64 h) {
        // Each row holds one filter byte plus its pixels rounded up to whole bytes. For example,
        // width 10 at 1 bit per pixel and height 3 give 3 × (1 + 2) = 9 bytes.
        return w > 0 && h > 0 ? h * (1 + (w * bitsPerPixel + 7) / 8) : 0;
    };
    if (!interlaced)
        return rows(width, height);
    struct Pass
    {
        int x0, y0, dx, dy;
    };
    // These are the seven Adam7 passes as starting column, starting row, column step and row step;
    // each pass is counted as a smaller picture of its own.
    constexpr std::array<Pass, 7> passes {
        {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
    qint64 total = 0;
    for (const Pass &p : passes)
        total += rows((width - p.x0 + p.dx - 1) / p.dx, (height - p.y0 + p.dy - 1) / p.dy);
    return total;
}

// These are the channels per PNG colour type: truecolour has 3, grey with alpha has 2, and
// truecolour with alpha has 4.
int channels(int colorType)
{
    switch (colorType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1; // grey, palette
    }
}

} // namespace

bool inflatesWithinSize(const QByteArray &png)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!png.startsWith(signature))
        return true;
    qint64 limit = -1;
    QByteArray data;
    // Each chunk is a 4-byte length, a 4-byte type, the body and a 4-byte CRC, which is the 12
    // bytes beyond the body.
    for (qsizetype at = signature.size(); at + 12 <= png.size();) {
        const qint64 length = be32(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (length > png.size() - at - 12)
            return true; // cut short: the decoder says so
        const char *body = png.constData() + at + 8;
        if (type == "IHDR" && length >= 13) {
            const int bits = static_cast<unsigned char>(body[8]);
            const int colorType = static_cast<unsigned char>(body[9]);
            // From the IHDR body this reads width, height, bit depth, colour type and the
            // interlace flag.
            limit = rawBytes(be32(body), be32(body + 4), bits * channels(colorType), body[12] != 0) + kSlack;
        } else if (type == "IDAT") {
            data.append(body, length);
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    // Without an IHDR or without image data there is nothing to measure, so the file passes.
    if (limit < 0 || data.isEmpty())
        return true;

    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        return true;
    std::array<Bytef, 64 * 1024> scratch {};
    z.next_in = reinterpret_cast<Bytef *>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    qint64 inflated = 0;
    bool within = true;
    // The same 64 KiB buffer is reused on every round, so memory stays fixed however much the data
    // claim.
    for (;;) {
        z.next_out = scratch.data();
        z.avail_out = static_cast<uInt>(scratch.size());
        const int result = inflate(&z, Z_NO_FLUSH);
        inflated += qint64(scratch.size() - z.avail_out);
        // The count is checked before the zlib result, so an oversized stream is stopped at most
        // one buffer past the limit.
        if (inflated > limit) {
            within = false;
            break;
        }
        if (result != Z_OK)
            break; // the end, or broken data the decoder refuses
    }
    inflateEnd(&z);
    return within;
}

} // namespace pngdata
