#include "report/fuzz/hostiletemplates.h"

#include "report/templatelimits.h"

#include <QBuffer>
#include <QImage>

namespace {

const QByteArray kHead = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
const QByteArray kPage = QByteArrayLiteral("<Page Name=\"Page1\" PaperWidth=\"297\" PaperHeight=\"210\">\n");
const QByteArray kTail = QByteArrayLiteral("</Page>\n</PlombinkiTemplate>\n");

QByteArray document(const QByteArray &band, const QByteArray &doctype = QByteArray())
{
    return kHead + doctype + "<PlombinkiTemplate version=\"1\">\n" + kPage + band + kTail;
}

QByteArray band(const QByteArray &objects, const QByteArray &attributes = QByteArray())
{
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
    const QByteArray doctype = "<!DOCTYPE PlombinkiTemplate [\n<!ENTITY e \"" + QByteArray(length, 'x') + "\">\n]>\n";
    QByteArray content;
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
    for (int i = 0; i < 20; ++i)
        objects += "<Text Name=\"T" + QByteArray::number(i) + "\" Left=\"0\" Top=\"" + top
            + "\" Width=\"70\" Height=\"5\" StretchMode=\"actualHeight\"><Content>Tekst [plombinki.\"Numer\"] "
              "numer "
            + QByteArray::number(i) + "</Content></Text>\n";
    return document("<MasterData Name=\"M\" Height=\"10\" RowCount=\"" + QByteArray::number(rowCount) + "\">\n"
        + objects + "</MasterData>\n");
}

// `rowCount` rows of a band 0.1 mm high, so that they all fall on one page, with a
// text of `length` characters.
QByteArray repeatedText(int rowCount, int length, bool stretch)
{
    return document("<MasterData Name=\"M\" Height=\"0.1\" RowCount=\"" + QByteArray::number(rowCount) + "\">\n"
        + "<Text Name=\"T\" Left=\"0\" Top=\"0\" Width=\"70\" Height=\"0.1\""
        + (stretch ? " StretchMode=\"actualHeight\"" : "") + "><Content>" + QByteArray(length, 'x')
        + "</Content></Text>\n</MasterData>\n");
}

QByteArray manyAttributes(qsizetype bytes)
{
    QByteArray attributes;
    attributes.reserve(bytes + 32);
    for (int i = 0; attributes.size() < bytes; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    return document(band(QByteArray(), attributes));
}

QByteArray columnPositions(qsizetype bytes)
{
    QByteArray positions;
    positions.reserve(bytes + 16);
    while (positions.size() < bytes)
        positions += "71.75 ";
    return kHead + "<PlombinkiTemplate version=\"1\">\n<Page Name=\"Page1\" PaperWidth=\"297\" PaperHeight=\"210\" "
        + "Columns=\"4\" ColumnPositions=\"" + positions + "\"/>\n</PlombinkiTemplate>\n";
}

// A one-bit picture compresses to almost nothing whatever its size.
QByteArray pictures(int count, int side)
{
    QImage image(side, side, QImage::Format_Mono);
    image.fill(1);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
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
    objects.reserve(qsizetype(count) * 90);
    for (int i = 0; i < count; ++i)
        objects += "<Text Name=\"T" + QByteArray::number(i)
            + "\" Left=\"0\" Top=\"0\" Width=\"1\" Height=\"1\"><Content>x</Content></Text>\n";
    return document(band(objects));
}

QByteArray plainText(qsizetype length, const QByteArray &unit = "x")
{
    QByteArray content;
    content.reserve(length * unit.size());
    for (qsizetype i = 0; i < length; ++i)
        content += unit;
    return document(band(text("T", content, " StretchMode=\"actualHeight\"")));
}

} // namespace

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
        {"rowCountAtTheLimitStretching", [] { return rows(int(kMaxPreparedObjects / 21), false); },
            QStringLiteral("teksty o wysokości dopasowanej do treści miałyby razem więcej niż %1 znaków")
                .arg(kMaxStretchedCharacters)},
        {"longTextsOnOnePage", [] { return repeatedText(200, int(kMaxTextLength), false); },
            QStringLiteral("teksty jednej strony wydruku miałyby więcej niż %1 znaków").arg(kMaxPageCharacters)},
        {"rowCountAtTheLimitPrintingNothing", [] { return rows(int(kMaxPreparedObjects / 21), true); }, QString()},
        {"picturesAtTheLimit", [] { return pictures(4, 2048); }, QString()},
    };
}
