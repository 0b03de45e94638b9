/*
 * Builds template files on demand that push reading, preparing and painting to their limits, each
 * paired with the part of the error it must end in, or with empty text when it must print. Small
 * builders compose the XML: document wraps a band in the XML declaration, a landscape page and the
 * closing tags, while band and text make a master-data band and a text object. The other helpers
 * fill these with many rows, attributes, objects, characters, pictures or fonts. Sizes in the
 * table derive from the templatelimits constants, so each case sits just inside or just past a
 * limit.
 */
#include "report/fuzz/hostiletemplates.h"

#include "report/templatelimits.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <zlib.h>

namespace {

const QByteArray kHead = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
// A page 297 mm wide and 210 mm high: a band taller than 210 mm cannot share it, which pageRows
// relies on.
const QByteArray kPage = QByteArrayLiteral("<Page Name=\"Page1\" PaperWidth=\"297\" PaperHeight=\"210\">\n");
const QByteArray kTail = QByteArrayLiteral("</Page>\n</PlombinkiTemplate>\n");

QByteArray document(const QByteArray &band, const QByteArray &doctype = QByteArray())
{
    // The optional doctype goes between the XML declaration and the root element, the only place a
    // DTD may stand.
    return kHead + doctype + "<PlombinkiTemplate version=\"1\">\n" + kPage + band + kTail;
}

QByteArray band(const QByteArray &objects, const QByteArray &attributes = QByteArray())
{
    // The DataSet attribute matches the user name that setUpDataSet gives the exercised data set.
    return "<MasterData Name=\"MasterData1\" Height=\"100\" DataSet=\"plombinki\"" + attributes + ">\n" + objects
        + "</MasterData>\n";
}

QByteArray text(const QByteArray &name, const QByteArray &content, const QByteArray &attributes = QByteArray())
{
    return "<Text Name=\"" + name + "\" Left=\"0\" Top=\"5\" Width=\"70\" Height=\"5\"" + attributes + "><Content>"
        + content + "</Content></Text>\n";
}

// An internal entity of `length` characters, used `uses` times in one text.
QByteArray entityBomb(int length, int uses, bool stretch)
{
    // The entity expands to `length` characters at each reference, so 4000 characters times 35000
    // uses give 140 million characters from a file of about 110 KB.
    const QByteArray doctype = "<!DOCTYPE PlombinkiTemplate [\n<!ENTITY e \"" + QByteArray(length, 'x') + "\">\n]>\n";
    QByteArray content;
    // Each reference `&e;` takes three bytes.
    content.reserve(qsizetype(uses) * 3);
    for (int i = 0; i < uses; ++i)
        content += "&e;";
    return document(band(text("T", content, stretch ? " StretchMode=\"actualHeight\"" : "")), doctype);
}

QByteArray rows(int rowCount, bool printNothing)
{
    // Objects below the band's foot print nothing.
    const QByteArray top = printNothing ? "200" : "5";
    QByteArray objects;
    // Twenty texts per row; the table divides kMaxPreparedObjects by 21, one more than these
    // twenty texts, to land exactly at or one row past the limit.
    for (int i = 0; i < 20; ++i)
        objects += "<Text Name=\"T" + QByteArray::number(i) + "\" Left=\"0\" Top=\"" + top
            + "\" Width=\"70\" Height=\"5\" StretchMode=\"actualHeight\"><Content>Tekst [plombinki.\"Numer\"] "
              "numer "
            + QByteArray::number(i) + "</Content></Text>\n";
    // No DataSet attribute here, so the row count alone decides how often the band prints.
    return document("<MasterData Name=\"M\" Height=\"10\" RowCount=\"" + QByteArray::number(rowCount) + "\">\n"
        + objects + "</MasterData>\n");
}

// `rowCount` rows of a band 0.1 mm high, so that they all fall on one page, with a
// text of `length` characters.
QByteArray repeatedText(int rowCount, int length, bool stretch)
{
    // A band 0.1 mm high means 200 rows take only 20 mm, so all of them land on the first page
    // with their full texts.
    return document("<MasterData Name=\"M\" Height=\"0.1\" RowCount=\"" + QByteArray::number(rowCount) + "\">\n"
        + "<Text Name=\"T\" Left=\"0\" Top=\"0\" Width=\"70\" Height=\"0.1\""
        + (stretch ? " StretchMode=\"actualHeight\"" : "") + "><Content>" + QByteArray(length, 'x')
        + "</Content></Text>\n</MasterData>\n");
}

// `rowCount` rows of a band without height, all on one page.
QByteArray rowsOnOnePage(int rowCount)
{
    // A band of height 0 never moves the print position down; the table uses kMaxPageObjects / 2 +
    // 1 rows, one row more than two objects per row would allow.
    return document("<MasterData Name=\"M\" Height=\"0\" RowCount=\"" + QByteArray::number(rowCount)
        + "\">\n<Text Name=\"T\" Left=\"0\" Top=\"0\" Width=\"70\" Height=\"5\"><Content>x</Content></Text>\n"
          "</MasterData>\n");
}

// `rowCount` rows of a band taller than the page: a page each.
QByteArray pageRows(int rowCount)
{
    // 300 mm is more than the 210 mm page height.
    return document("<MasterData Name=\"M\" Height=\"300\" RowCount=\"" + QByteArray::number(rowCount)
        + "\">\n<Text Name=\"T\" Left=\"0\" Top=\"0\" Width=\"70\" Height=\"5\"><Content>x</Content></Text>\n"
          "</MasterData>\n");
}

QByteArray manyAttributes(qsizetype bytes)
{
    QByteArray attributes;
    attributes.reserve(bytes + 32);
    // Empty attributes named a0, a1 and so on are appended until the target size is reached, so
    // the result overshoots by less than one attribute.
    for (int i = 0; attributes.size() < bytes; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    // The attributes sit on the band element, and both table sizes expect the attribute-count
    // error rather than a size error.
    return document(band(QByteArray(), attributes));
}

QByteArray columnPositions(qsizetype bytes)
{
    QByteArray positions;
    positions.reserve(bytes + 16);
    // Each position takes six bytes: 40 bytes give seven positions for four columns, while 15 MB
    // give about 2.5 million positions.
    while (positions.size() < bytes)
        positions += "71.75 ";
    // The page element is self-closed with no band, so only its attributes are under test.
    return kHead + "<PlombinkiTemplate version=\"1\">\n<Page Name=\"Page1\" PaperWidth=\"297\" PaperHeight=\"210\" "
        + "Columns=\"4\" ColumnPositions=\"" + positions + "\"/>\n</PlombinkiTemplate>\n";
}

// A one-bit picture compresses to almost nothing whatever its size.
QByteArray pictures(int count, int side)
{
    QImage image(side, side, QImage::Format_Mono);
    // Every pixel gets the same value, so 40 pictures of 5000 × 5000 declare a billion pixels in a
    // small file.
    image.fill(1);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is base64-encoded so that it can sit as text inside the Image element.
    image.save(&buffer, "PNG");
    const QByteArray base64 = png.toBase64();
    QByteArray objects;
    for (int i = 0; i < count; ++i)
        objects += "<Picture Name=\"P" + QByteArray::number(i)
            + "\" Left=\"0\" Top=\"0\" Width=\"10\" Height=\"10\"><Image>" + base64 + "</Image></Picture>\n";
    return document(band(objects));
}

QByteArray textObjects(int count)
{
    QByteArray objects;
    // About 90 bytes per object: 2,470,000 objects pass the file-size limit, while 180,000 stay
    // under it but pass the component count.
    objects.reserve(qsizetype(count) * 90);
    for (int i = 0; i < count; ++i)
        objects += "<Text Name=\"T" + QByteArray::number(i)
            + "\" Left=\"0\" Top=\"0\" Width=\"1\" Height=\"1\"><Content>x</Content></Text>\n";
    return document(band(objects));
}

QByteArray plainText(qsizetype length, const QByteArray &unit = "x")
{
    QByteArray content;
    // With the unit `&#322;` each character costs six bytes, so 200,000 of them make a 1.2 MB file
    // whose text is 200,000 characters long.
    content.reserve(length * unit.size());
    for (qsizetype i = 0; i < length; ++i)
        content += unit;
    return document(band(text("T", content, " StretchMode=\"actualHeight\"")));
}

// A text of `length` characters without a space in a box 1 mm wide: every
// character is a line of its own.
QByteArray unbreakableText(const QByteArray &name, qsizetype length, bool stretch)
{
    // The stretch flag toggles StretchMode, so the fixed-height and the grow-to-fit paths both
    // meet the same text.
    return "<Text Name=\"" + name + "\" Left=\"0\" Top=\"5\" Width=\"1\" Height=\"5\""
        + (stretch ? " StretchMode=\"actualHeight\"" : "") + "><Content>" + QByteArray(length, 'x')
        + "</Content></Text>\n";
}

// `pages` pages, each printing one such text once.
QByteArray unbreakableTextPages(int pages, qsizetype length)
{
    QByteArray out = kHead + "<PlombinkiTemplate version=\"1\">\n";
    for (int i = 0; i < pages; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Each page has its own band with RowCount 1, so the costly layout runs once per page, 200
        // times for the table's case.
        out += "<Page Name=\"Page" + n + "\" PaperWidth=\"297\" PaperHeight=\"210\">\n<MasterData Name=\"M" + n
            + "\" Height=\"100\" RowCount=\"1\">\n" + unbreakableText("T" + n, length, false) + "</MasterData>\n</Page>\n";
    }
    return out + "</PlombinkiTemplate>\n";
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    // PNG chunk layout: a four-byte big-endian length of the data alone, a four-byte type, the
    // data, then a CRC-32 over type and data.
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    chunk += body;
    QByteArray crc(4, '\0');
    // zlib's crc32, seeded with 0, gives the checksum that the PNG format requires.
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))), crc.data());
    return chunk + crc;
}

// A PNG whose header declares `side` x `side` pixels while its image data inflate
// to `inflated` bytes of zeros (a few hundred times smaller compressed).
QByteArray inflatingPng(int side, qint64 inflated)
{
    // The 13-byte IHDR holds width and height big-endian, then bit depth and colour type; the zero
    // bytes that follow select the default compression, filter and interlace.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(side), header.data());
    qToBigEndian(quint32(side), header.data() + 4);
    header[8] = 8; // bits per channel
    header[9] = 2; // RGB
    QByteArray compressed;
    z_stream z {};
    deflateInit(&z, 9);
    // One mebibyte of zeros is fed again and again, so the whole inflated size is never allocated.
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out(1 << 16, '\0');
    // Counts the remaining bytes down; the round with at most 1 MiB left feeds the remainder with
    // Z_FINISH. For example, 1 << 30 bytes take 1024 rounds, while 70 × 1024 take a single one.
    for (qint64 left = inflated; left >= 0; left -= zeros.size()) {
        const bool last = left <= zeros.size();
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        z.avail_in = uInt(last ? left : zeros.size());
        // Keeps calling deflate while it fills the 64 KiB buffer completely, appending each filled
        // part.
        do {
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = uInt(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(out.constData(), out.size() - z.avail_out);
        } while (z.avail_out == 0);
        if (last)
            break;
    }
    deflateEnd(&z);
    // The eight-byte PNG signature precedes IHDR, a single IDAT holding all the data, and an empty
    // IEND.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed)
        + pngChunk("IEND", QByteArray());
}

QByteArray inflatingPicture(qint64 inflated)
{
    // A 1 × 1 picture whose data inflate to `inflated` bytes: the table expects 70 KiB to be
    // refused and 60 KiB to print.
    return document(band("<Picture Name=\"P\" Left=\"0\" Top=\"0\" Width=\"10\" Height=\"10\"><Image>"
        + inflatingPng(1, inflated).toBase64() + "</Image></Picture>\n"));
}

// `count` texts, each in a font of its own that no computer has.
QByteArray missingFonts(int count)
{
    QByteArray objects;
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Each text names a font family of its own, so font matching runs once per text, 4000
        // times in the table's case.
        objects += "<Text Name=\"T" + n + "\" Left=\"0\" Top=\"0\" Width=\"10\" Height=\"5\"><Font Name=\"Brak czcionki "
            + n + "\"/><Content>Tekst " + n + "</Content></Text>\n";
    }
    return document(band(objects));
}

} // namespace

// Each entry holds a name, a generator called only when the test needs the bytes, and an error
// fragment, where empty means the template must print. Fragments that quote a limit are built from
// the templatelimits constants, so the expected text follows a changed limit.
std::vector<HostileTemplate> hostileTemplates()
{
    using namespace templatelimits;
    const QString dtd = QStringLiteral("DTD");
    const QString tooLarge = QStringLiteral("a szablon może mieć najwyżej 16 MB");
    const QString objects = QStringLiteral("wydruk miałby więcej niż %1 obiektów").arg(kMaxPreparedObjects);
    const QString longText = QStringLiteral("tekst ma więcej niż %1 znaków").arg(kMaxTextLength);
    return {
        {"entityBombPainted", [] { return entityBomb(4000, 35000, false); }, dtd},
        {"entityBombStretched", [] { return entityBomb(4000, 35000, true); }, dtd},
        {"entityReferences", [] { return entityBomb(100, 200000, false); }, dtd},
        {"characterReferences", [] { return plainText(200000, "&#322;"); }, longText},
        {"rowCountMillion", [] { return rows(1000000, false); }, objects},
        {"rowCountMillionPrintingNothing", [] { return rows(1000000, true); }, objects},
        {"rowCountJustOverTheLimit", [] { return rows(int(kMaxPreparedObjects / 21) + 1, true); }, objects},
        {"manyAttributes1MB", [] { return manyAttributes(1100 * 1000); }, QStringLiteral("więcej niż 32 atrybutów")},
        {"manyAttributes12MB", [] { return manyAttributes(12 * 1000 * 1000); },
            QStringLiteral("więcej niż 32 atrybutów")},
        {"columnPositions20MB", [] { return columnPositions(20 * 1000 * 1000); }, tooLarge},
        {"columnPositions15MB", [] { return columnPositions(15 * 1000 * 1000); },
            QStringLiteral("wartość atrybutu „ColumnPositions” ma więcej niż")},
        {"columnPositionsMoreThanColumns", [] { return columnPositions(40); },
            QStringLiteral("więcej pozycji niż kolumn (4)")},
        {"pictures40Of5000", [] { return pictures(40, 5000); }, QStringLiteral("pikseli")},
        {"textObjects218MB", [] { return textObjects(2470000); }, tooLarge},
        {"textObjects15MB", [] { return textObjects(180000); },
            QStringLiteral("więcej niż %1 stron, pasm i obiektów").arg(kMaxComponents)},
        {"plainText140MB", [] { return plainText(140 * 1000 * 1000); }, tooLarge},
        {"plainText15MB", [] { return plainText(15 * 1000 * 1000); }, longText},
        // Just within the limits: these print.
        {"longestText", [] { return plainText(kMaxTextLength); }, QString()},
        {"rowCountAtTheLimitStretching", [] { return rows(int(kMaxPreparedObjects / 21), false); }, QString()},
        {"rowsOnOnePage", [] { return rowsOnOnePage(int(kMaxPageObjects / 2) + 1); },
            QStringLiteral("jedna strona wydruku miałaby więcej niż %1 obiektów").arg(kMaxPageObjects)},
        {"rowCountPageEach", [] { return pageRows(kMaxPreparedPages + 1); },
            QStringLiteral("wydruk miałby więcej niż %1 stron").arg(kMaxPreparedPages)},
        {"longTextsOnOnePage", [] { return repeatedText(200, int(kMaxTextLength), false); },
            QStringLiteral("teksty jednej strony wydruku miałyby więcej niż %1 znaków").arg(kMaxPageCharacters)},
        {"rowCountAtTheLimitPrintingNothing", [] { return rows(int(kMaxPreparedObjects / 21), true); }, QString()},
        {"picturesAtTheLimit", [] { return pictures(4, 2048); }, QString()},
        // Within every limit, yet made to take long: each must still print at once.
        {"unbreakableTextNarrow", [] { return document(band(unbreakableText("T", kMaxTextLength, false))); },
            QString()},
        {"unbreakableTextNarrowStretched", [] { return document(band(unbreakableText("T", kMaxTextLength, true))); },
            QString()},
        {"unbreakableTexts200Pages", [] { return unbreakableTextPages(200, kMaxTextLength); }, QString()},
        {"pngOfOnePixelInflatingTo1GB", [] { return inflatingPicture(qint64(1) << 30); },
            QStringLiteral("dane obrazu 1 × 1 pikseli rozpakowują się do więcej bajtów")},
        {"pngOfOnePixelInflatingJustPastItsSlack", [] { return inflatingPicture(70 * 1024); },
            QStringLiteral("dane obrazu 1 × 1 pikseli rozpakowują się do więcej bajtów")},
        {"pngOfOnePixelWithinItsSlack", [] { return inflatingPicture(60 * 1024); }, QString()},
        {"missingFonts4000", [] { return missingFonts(4000); }, QString()},
    };
}
