/*
 * Turns template file content into a ReportTemplate and refuses anything outside the format or
 * beyond templatelimits. read() checks the size, then checkMarkup() scans the raw bytes, and only
 * then does a Reader walk the XML, building pages, bands and objects as it meets them. Each
 * element handler first rejects unknown attributes with known(), then reads every attribute
 * through a typed helper that applies a default and a range, then loops over child elements and
 * fails on any it does not expect. Every failure throws TemplateFileError at the reader's
 * position. load() rethrows with the file name, and running out of memory also becomes a
 * TemplateFileError.
 */
#include "report/barcodeobject.h"
#include "report/pictureobject.h"
#include "report/pngdata.h"
#include "report/templatefile.h"
#include "report/templatelimits.h"
#include "report/templatenames.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QStringTokenizer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>

namespace templatefile {

namespace {

// This is the default range for numbers read by number(): from -kHuge to kHuge.
constexpr double kHuge = 100000; // mm: no paper is larger

using namespace templatelimits;

// The size is rounded up to whole megabytes. For example, 16 MB plus one byte gives (16777217 +
// 1048575) / 1048576 = 17, reported against the limit of 16.
QString tooLarge(qint64 bytes)
{
    constexpr qint64 kMegabyte = 1024 * 1024;
    return QStringLiteral("plik ma %1 MB, a szablon może mieć najwyżej %2 MB")
        .arg((bytes + kMegabyte - 1) / kMegabyte)
        .arg(kMaxFileBytes / kMegabyte);
}

// Line and column (from 1) of a byte of the file.
TemplateFileError errorAt(const QByteArray &data, qsizetype pos, const QString &reason)
{
    // Position is counted in bytes. For "ab\ncd" at pos 4, one newline precedes, so the line is 2,
    // lineStart is 3 and the column is 2. A multi-byte UTF-8 letter counts as several columns.
    const QByteArrayView before(data.constData(), pos);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    return TemplateFileError(QString(), before.count('\n') + 1, pos - lineStart + 1, reason);
}

// A look over the raw markup before the XML reader sees it. The reader compares
// every attribute of an element with every other (time grows with the square of
// their number) and expands the entities a document type declaration defines
// (a few kilobytes can stand for gigabytes of text); the format needs neither many
// attributes nor a DTD, so both are refused here, in one linear pass. Text
// content cannot hold "<", so every "<" starts markup; only comments, CDATA
// sections and processing instructions can hold one, and they are stepped over
// whole. What this pass does not understand it leaves to the XML reader.
void checkMarkup(const QByteArray &data)
{
    const char *p = data.constData();
    const qsizetype n = data.size();
    // A UTF-16 byte order mark, or any zero byte anywhere, means the content is not UTF-8 text.
    if (data.startsWith("\xFE\xFF") || data.startsWith("\xFF\xFE") || std::memchr(p, 0, std::size_t(n)))
        throw TemplateFileError(QString(), 1, 1, QStringLiteral("plik nie jest zapisany w kodowaniu UTF-8"));
    const QByteArrayView all(data);
    // at() tests whether the bytes at i begin with what. skipPast() returns the index just past
    // the next end marker, or n when there is none, which ends the scan and leaves the
    // unterminated construct for the XML reader to report.
    const auto at = [&](qsizetype i, const char *what) { return all.sliced(i).startsWith(QByteArrayView(what)); };
    const auto skipPast = [&](qsizetype from, const char *end) {
        const qsizetype found = all.indexOf(QByteArrayView(end), from);
        return found < 0 ? n : found + qsizetype(std::strlen(end));
    };
    qsizetype i = 0;
    while (i < n) {
        // The scan jumps from one "<" to the next, and text between markup is never examined.
        const void *lt = std::memchr(p + i, '<', std::size_t(n - i));
        if (!lt)
            return;
        i = static_cast<const char *>(lt) - p;
        // Comments and CDATA are tested before the general "<!", or they would be refused as
        // declarations.
        if (at(i, "<!--")) {
            i = skipPast(i + 4, "-->");
        } else if (at(i, "<![CDATA[")) {
            i = skipPast(i + 9, "]]>");
        } else if (at(i, "<?")) {
            i = skipPast(i + 2, "?>");
        } else if (at(i, "<!")) {
            // Any other "<!", a DOCTYPE among them, fails at the position of its "<".
            throw errorAt(
                data, i, QStringLiteral("szablon nie może zawierać deklaracji typu dokumentu (<!DOCTYPE …>, DTD)"));
        } else {
            // Inside a tag, each "=" outside quotes counts as one attribute, so the 33rd "=" fails
            // against kMaxAttributes of 32.
            int attributes = 0;
            qsizetype j = i + 1;
            // The loop also stops at "<", so a tag missing its ">" does not swallow the markup
            // after it. The outer loop resumes at that "<", and since j is at least i + 1, the
            // scan always advances.
            while (j < n && p[j] != '>' && p[j] != '<') {
                // A quoted value is stepped over whole, so an "=" or ">" inside it is neither
                // counted nor taken as the end of the tag. An unclosed quote ends the scan.
                if (p[j] == '"' || p[j] == '\'') {
                    const void *close = std::memchr(p + j + 1, p[j], std::size_t(n - j - 1));
                    j = close ? static_cast<const char *>(close) - p + 1 : n;
                    continue;
                }
                if (p[j] == '=' && ++attributes > kMaxAttributes)
                    throw errorAt(data, i, QStringLiteral("element ma więcej niż %1 atrybutów").arg(kMaxAttributes));
                ++j;
            }
            i = j;
        }
    }
}

class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_xml(data) { }

    // Tokens are read up to the first start element, checking on the way the declared encoding and
    // any DTD token. The root name and a version equal to kVersion are then required. Pages are
    // appended in file order, and the settings element is accepted once.
    ReportTemplate document()
    {
        ReportTemplate report;
        while (!m_xml.isStartElement()) {
            m_xml.readNext();
            // The format is UTF-8; another declared encoding would have the XML
            // reader decode through whatever codec the machine offers.
            if (m_xml.isStartDocument() && !m_xml.documentEncoding().isEmpty()
                && m_xml.documentEncoding().compare(u"UTF-8", Qt::CaseInsensitive) != 0)
                fail(QStringLiteral("plik nie jest zapisany w kodowaniu UTF-8 (deklaruje „%1”)")
                         .arg(m_xml.documentEncoding().toString()));
            if (m_xml.tokenType() == QXmlStreamReader::DTD)
                fail(QStringLiteral("szablon nie może zawierać deklaracji typu dokumentu (<!DOCTYPE …>, DTD)"));
            // Content with no element at all ends here, reported with the XML reader's error when
            // it has one.
            if (m_xml.hasError() || m_xml.atEnd())
                failXml(QStringLiteral("plik nie zawiera dokumentu XML"));
        }
        if (m_xml.name() != u"PlombinkiTemplate")
            fail(QStringLiteral("to nie jest szablon wydruku (element główny „%1” zamiast „PlombinkiTemplate”)")
                     .arg(m_xml.name().toString()));
        known({u"version"});
        // A fallback of nullopt makes version required, so a missing version fails with the
        // required-attribute message.
        const int version = integer(QStringLiteral("version"), std::nullopt, 0, std::numeric_limits<int>::max());
        if (version != kVersion)
            fail(QStringLiteral("wersja formatu %1 nie jest obsługiwana (obsługiwana jest wersja %2)")
                     .arg(version)
                     .arg(kVersion));
        bool settingsSeen = false;
        while (m_xml.readNextStartElement()) {
            // A second Report element falls through to unexpected().
            if (m_xml.name() == u"Report" && !settingsSeen) {
                settingsSeen = true;
                readSettings(report.Settings);
            } else if (m_xml.name() == u"Page") {
                // The page starts unnamed, and readPage sets its name from the Name attribute.
                readPage(report.addPage(QString()));
            } else {
                unexpected();
            }
        }
        // Reading on to the end reports malformed content after the root element instead of
        // ignoring it.
        finish();
        return report;
    }

    [[noreturn]] void fail(const QString &reason) const
    {
        // The position reported is the reader's current token, which is the element's start when
        // an attribute is at fault.
        throw TemplateFileError(QString(), m_xml.lineNumber(), m_xml.columnNumber(), reason);
    }

private:
    [[noreturn]] void failXml(const QString &fallback) const
    {
        // The XML reader's own message is preferred, and the fallback is used only when it reports
        // no error.
        if (m_xml.hasError())
            fail(QStringLiteral("treść nie jest poprawnym dokumentem XML (%1)").arg(m_xml.errorString()));
        fail(fallback);
    }

    void finish()
    {
        if (m_xml.hasError())
            failXml(QString());
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.hasError())
                failXml(QString());
        }
    }

    [[noreturn]] void unexpected() const
    {
        fail(QStringLiteral("nieoczekiwany element „%1”").arg(m_xml.name().toString()));
    }

    // --- attributes ------------------------------------------------------------
    // Refuses an attribute the element does not have (a misspelt one would else be
    // silently left at its default) and a value longer than any text may be.
    void known(std::initializer_list<QStringView> names) const
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        // An attribute with a namespace is refused even when its local name is known. The length
        // check covers every attribute, so the text helpers need no check of their own.
        for (const QXmlStreamAttribute &a : attributes) {
            if (!a.namespaceUri().isEmpty() || std::find(names.begin(), names.end(), a.name()) == names.end())
                fail(QStringLiteral("element „%1” nie ma atrybutu „%2”")
                         .arg(m_xml.name().toString(), a.qualifiedName().toString()));
            if (a.value().size() > kMaxTextLength)
                fail(QStringLiteral("wartość atrybutu „%1” ma więcej niż %2 znaków")
                         .arg(a.name().toString())
                         .arg(kMaxTextLength));
        }
    }

    // A missing attribute gives nullopt, while a present but empty one gives an empty string, so
    // the two stay distinct.
    std::optional<QString> optional(const QString &name) const
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (!attributes.hasAttribute(name))
            return std::nullopt;
        return attributes.value(name).toString();
    }

    QString required(const QString &name) const
    {
        const auto value = optional(name);
        if (!value)
            fail(QStringLiteral("element „%1” nie ma wymaganego atrybutu „%2”").arg(m_xml.name().toString(), name));
        return *value;
    }

    QString text(const QString &name, const QString &fallback = QString()) const
    {
        return optional(name).value_or(fallback);
    }

    // With no fallback the attribute is required. A missing optional attribute returns the
    // fallback without a range check. The text is trimmed, and NaN or infinity is refused. For
    // example, Zoom="0.005" fails against its minimum of 0.01, while a missing Zoom gives 1.0.
    double number(const QString &name, std::optional<double> fallback, double min = -kHuge, double max = kHuge) const
    {
        const auto value = fallback ? optional(name) : std::optional<QString>(required(name));
        if (!value)
            return *fallback;
        bool ok = false;
        const double result = value->trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(result))
            fail(QStringLiteral("atrybut „%1” nie jest liczbą: „%2”").arg(name, *value));
        if (result < min || result > max)
            fail(QStringLiteral("wartość atrybutu „%1” (%2) jest poza zakresem od %3 do %4")
                     .arg(name, *value, QString::number(min), QString::number(max)));
        return result;
    }

    // toInt refuses fractions and values outside int, so "2.0" fails.
    int integer(const QString &name, std::optional<int> fallback, int min, int max) const
    {
        const auto value = fallback ? optional(name) : std::optional<QString>(required(name));
        if (!value)
            return *fallback;
        bool ok = false;
        const int result = value->trimmed().toInt(&ok);
        if (!ok)
            fail(QStringLiteral("atrybut „%1” nie jest liczbą całkowitą: „%2”").arg(name, *value));
        if (result < min || result > max)
            fail(QStringLiteral("wartość atrybutu „%1” (%2) jest poza zakresem od %3 do %4")
                     .arg(name, *value)
                     .arg(min)
                     .arg(max));
        return result;
    }

    // Only the exact strings true, false, 1 and 0 are accepted, without trimming or case folding,
    // so "True" fails.
    bool boolean(const QString &name, bool fallback) const
    {
        const auto value = optional(name);
        if (!value)
            return fallback;
        if (*value == u"true" || *value == u"1")
            return true;
        if (*value == u"false" || *value == u"0")
            return false;
        fail(QStringLiteral("atrybut „%1” musi mieć wartość true albo false, a ma „%2”").arg(name, *value));
    }

    // "none" gives an invalid QColor, meaning no colour. Any other value must start with "#" and
    // parse, so a colour name such as "red" is refused.
    QColor color(const QString &name, const QColor &fallback) const
    {
        const auto value = optional(name);
        if (!value)
            return fallback;
        if (*value == u"none")
            return QColor();
        const QColor c = QColor::fromString(*value);
        if (!value->startsWith(u'#') || !c.isValid())
            fail(QStringLiteral("atrybut „%1” nie jest kolorem (#RRGGBB): „%2”").arg(name, *value));
        return c;
    }

    // parse is one of the templatenames readers, whose empty result for an unknown name becomes a
    // failure here.
    template<class T> T named(const QString &name, T fallback, std::optional<T> (*parse)(const QString &)) const
    {
        const auto value = optional(name);
        if (!value)
            return fallback;
        const auto parsed = parse(*value);
        if (!parsed)
            fail(QStringLiteral("atrybut „%1” ma nieznaną wartość „%2”").arg(name, *value));
        return *parsed;
    }

    // Names are unique across the whole template ignoring case, matching findComponent, but are
    // stored as written, surrounding spaces included. The count is checked before inserting, so
    // the 10001st component fails.
    QString componentName()
    {
        const QString name = required(QStringLiteral("Name"));
        if (name.trimmed().isEmpty())
            fail(QStringLiteral("element „%1” ma pustą nazwę").arg(m_xml.name().toString()));
        if (m_names.size() >= kMaxComponents)
            fail(QStringLiteral("szablon ma więcej niż %1 stron, pasm i obiektów").arg(kMaxComponents));
        if (m_names.contains(name.toLower()))
            fail(QStringLiteral("nazwa „%1” powtarza się w szablonie").arg(name));
        m_names.insert(name.toLower());
        return name;
    }

    // --- elements --------------------------------------------------------------
    QString elementText()
    {
        // A child element inside a text element is an XML error and is reported through failXml.
        const QString value = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            failXml(QString());
        return value;
    }

    QString contentText()
    {
        QString value = elementText();
        // The limit applies once the text is read, and the file size limit already bounds what was
        // read.
        if (value.size() > kMaxTextLength)
            fail(QStringLiteral("tekst ma więcej niż %1 znaków").arg(kMaxTextLength));
        return value;
    }

    // The picture's size is read from its header and counted before any pixel is
    // decoded: a few kilobytes of PNG can stand for gigabytes of pixels.
    QImage image()
    {
        // Images take no attributes, and empty content gives a null image that adds no pixels.
        known({});
        const QString base64 = elementText().trimmed();
        if (base64.isEmpty())
            return QImage();
        QByteArray png = QByteArray::fromBase64(base64.toLatin1());
        QBuffer buffer(&png);
        QImageReader reader(&buffer, "PNG");
        // size() reads only the PNG header, so the dimensions are known before any pixel is
        // decoded.
        const QSize size = reader.size();
        if (!size.isValid())
            fail(QStringLiteral("obraz nie jest poprawnym plikiem PNG zapisanym w base64"));
        // Pixels add up over every picture in the template. One 4096 × 4096 picture is exactly
        // kMaxPicturePixels and passes, but a second one fails.
        m_pixels += qint64(size.width()) * size.height();
        if (m_pixels > kMaxPicturePixels)
            fail(QStringLiteral("obrazy szablonu mają razem więcej niż %1 pikseli (tu %2 × %3)")
                     .arg(kMaxPicturePixels)
                     .arg(size.width())
                     .arg(size.height()));
        // The compressed data must pass pngdata::inflatesWithinSize before read() decodes the
        // pixels from the same buffer.
        if (!pngdata::inflatesWithinSize(png))
            fail(QStringLiteral("dane obrazu %1 × %2 pikseli rozpakowują się do więcej bajtów, niż ten rozmiar wymaga")
                     .arg(size.width())
                     .arg(size.height()));
        QImage picture;
        if (!reader.read(&picture))
            fail(QStringLiteral("obraz nie jest poprawnym plikiem PNG zapisanym w base64"));
        return picture;
    }

    // The attribute defaults equal those of ReportSettings. A repeated PreviewOptions or Image
    // element overwrites the earlier one, and each image still counts its pixels.
    void readSettings(ReportSettings &s)
    {
        known({u"Name", u"Description", u"DoublePass", u"IgnoreDevByZero", u"Printer"});
        s.Name = text(QStringLiteral("Name"));
        s.Description = text(QStringLiteral("Description"));
        s.DoublePass = boolean(QStringLiteral("DoublePass"), false);
        s.IgnoreDevByZero = boolean(QStringLiteral("IgnoreDevByZero"), false);
        s.Printer = text(QStringLiteral("Printer"), QStringLiteral("Default"));
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"PreviewOptions") {
                ReportPreviewOptions &o = s.PreviewOptions;
                known({u"ZoomMode", u"Zoom", u"Buttons"});
                o.ZoomMode = named(QStringLiteral("ZoomMode"), zmDefault, &templatenames::zoomMode);
                o.Zoom = number(QStringLiteral("Zoom"), 1.0, 0.01, 100);
                // Buttons falls back to the value already held, so a missing attribute keeps the
                // previous set.
                o.Buttons = named(QStringLiteral("Buttons"), o.Buttons, &templatenames::buttons);
                // PreviewOptions takes no children. When readNextStartElement returns false, it
                // has consumed the element's end.
                if (m_xml.readNextStartElement())
                    unexpected();
            } else if (m_xml.name() == u"Image") {
                s.Picture = image();
            } else {
                unexpected();
            }
        }
    }

    // The paper width and height are required. A missing PaperSize gives 256, not the 9 a new
    // ReportPage holds. The name is registered before any other attribute is checked.
    void readPage(ReportPage &page)
    {
        known({u"Name", u"PaperSize", u"PaperWidth", u"PaperHeight", u"LeftMargin", u"TopMargin", u"RightMargin",
            u"BottomMargin", u"Columns", u"ColumnWidth", u"ColumnPositions", u"Color", u"BackPictureVisible",
            u"BackPicturePrintable"});
        page.Name = componentName();
        page.PaperSize = integer(QStringLiteral("PaperSize"), 256, 0, 100000);
        page.PaperWidth = number(QStringLiteral("PaperWidth"), std::nullopt, 1, kHuge);
        page.PaperHeight = number(QStringLiteral("PaperHeight"), std::nullopt, 1, kHuge);
        page.LeftMargin = number(QStringLiteral("LeftMargin"), 0, 0, kHuge);
        page.TopMargin = number(QStringLiteral("TopMargin"), 0, 0, kHuge);
        page.RightMargin = number(QStringLiteral("RightMargin"), 0, 0, kHuge);
        page.BottomMargin = number(QStringLiteral("BottomMargin"), 0, 0, kHuge);
        const int columns = integer(QStringLiteral("Columns"), 0, 0, 1000);
        const double columnWidth = number(QStringLiteral("ColumnWidth"), 0, 0, kHuge);
        // Only the first `columns` positions are ever used; more is no layout.
        QList<double> positions;
        const QString positionText = text(QStringLiteral("ColumnPositions"));
        // Fewer positions than columns are allowed. With Columns="2", the positions "0 50 100"
        // fail at the third.
        for (const QStringView p : QStringTokenizer(positionText, u' ', Qt::SkipEmptyParts)) {
            if (positions.size() >= columns)
                fail(QStringLiteral("atrybut „ColumnPositions” ma więcej pozycji niż kolumn (%1)").arg(columns));
            bool ok = false;
            const double v = p.toDouble(&ok);
            if (!ok || !std::isfinite(v) || std::abs(v) > kHuge)
                fail(QStringLiteral("atrybut „ColumnPositions” zawiera niepoprawną liczbę „%1”").arg(p.toString()));
            positions.append(v);
        }
        // The stored layout is kept as read, with no recalculation from the margins.
        page.SetColumnLayout(columns, columnWidth, positions);
        page.Color = color(QStringLiteral("Color"), QColor(255, 255, 255));
        page.BackPictureVisible = boolean(QStringLiteral("BackPictureVisible"), true);
        page.BackPicturePrintable = boolean(QStringLiteral("BackPicturePrintable"), true);
        // Bands are appended in file order, and a repeated BackPicture replaces the earlier one.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"BackPicture")
                page.BackPicture = image();
            else if (m_xml.name() == u"MasterData")
                readBand(page.addBand(QString()));
            else
                unexpected();
        }
    }

    void readBand(MasterDataBand &band)
    {
        known({u"Name", u"Height", u"DataSet", u"RowCount"});
        band.Name = componentName();
        // Height is required, and RowCount defaults to 0 within 0 to 1000000.
        band.Height = number(QStringLiteral("Height"), std::nullopt, 0, kHuge);
        band.DataSetName = text(QStringLiteral("DataSet"));
        band.RowCount = integer(QStringLiteral("RowCount"), 0, 0, 1000000);
        while (m_xml.readNextStartElement()) {
            // Objects join the band in file order, each added unnamed and then named by
            // geometry().
            if (m_xml.name() == u"Text")
                readText(band.add<TextObject>(QString()));
            else if (m_xml.name() == u"Picture")
                readPicture(band.add<PictureObject>(QString()));
            else if (m_xml.name() == u"BarCode")
                readBarCode(band.add<BarCodeObject>(QString()));
            else
                unexpected();
        }
    }

    // Left and Top may be negative, down to -kHuge, while Width and Height must be at least 0. The
    // name is registered first.
    void geometry(ReportObject &o)
    {
        o.Name = componentName();
        o.Left = number(QStringLiteral("Left"), std::nullopt);
        o.Top = number(QStringLiteral("Top"), std::nullopt);
        o.Width = number(QStringLiteral("Width"), std::nullopt, 0, kHuge);
        o.Height = number(QStringLiteral("Height"), std::nullopt, 0, kHuge);
    }

    // Name and Size fall back to the font's current values, but the style flags and colour fall
    // back to fixed values. So a Font element without Bold clears Bold.
    void readFont(ReportFont &f)
    {
        known({u"Name", u"Size", u"Bold", u"Italic", u"Underline", u"StrikeOut", u"Color"});
        f.Name = text(QStringLiteral("Name"), f.Name);
        f.Size = number(QStringLiteral("Size"), f.Size, 0.5, templatelimits::kMaxFontSize);
        f.Bold = boolean(QStringLiteral("Bold"), false);
        f.Italic = boolean(QStringLiteral("Italic"), false);
        f.Underline = boolean(QStringLiteral("Underline"), false);
        f.StrikeOut = boolean(QStringLiteral("StrikeOut"), false);
        f.Color = color(QStringLiteral("Color"), QColor(0, 0, 0));
        if (m_xml.readNextStartElement())
            unexpected();
    }

    void readFrame(ReportFrame &f)
    {
        known({u"Lines", u"Style", u"Width", u"Color"});
        // A missing Lines attribute means no frame lines.
        f.Lines = named(QStringLiteral("Lines"), 0, &templatenames::frameLines);
        f.Style = named(QStringLiteral("Style"), FrameStyle::Solid, &templatenames::frameStyle);
        f.Width = number(QStringLiteral("Width"), 0.75, 0, 100);
        f.Color = color(QStringLiteral("Color"), QColor(0, 0, 0));
        if (m_xml.readNextStartElement())
            unexpected();
    }

    void readText(TextObject &t)
    {
        known({u"Name", u"Left", u"Top", u"Width", u"Height", u"HAlign", u"VAlign", u"AllowHTMLTags", u"WordWrap",
            u"StretchMode", u"GapX", u"GapY", u"LineSpacing", u"DataSet", u"DataField", u"FillColor"});
        geometry(t);
        t.HorzAlign = named(QStringLiteral("HAlign"), HAlign::Left, &templatenames::hAlign);
        t.VertAlign = named(QStringLiteral("VAlign"), VAlign::Top, &templatenames::vAlign);
        t.AllowHTMLTags = boolean(QStringLiteral("AllowHTMLTags"), false);
        t.WordWrap = boolean(QStringLiteral("WordWrap"), true);
        t.Stretch = named(QStringLiteral("StretchMode"), StretchMode::DontStretch, &templatenames::stretch);
        t.GapX = number(QStringLiteral("GapX"), 0, 0, kHuge);
        t.GapY = number(QStringLiteral("GapY"), 0, 0, kHuge);
        // LineSpacing has only the default range of ±kHuge, so it may be negative.
        t.LineSpacing = number(QStringLiteral("LineSpacing"), t.LineSpacing);
        t.DataSetName = text(QStringLiteral("DataSet"));
        t.DataField = text(QStringLiteral("DataField"));
        // A missing FillColor gives an invalid QColor, the same as "none".
        t.FillColor = color(QStringLiteral("FillColor"), QColor());
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"Font")
                readFont(t.Font);
            else if (m_xml.name() == u"Frame")
                readFrame(t.Frame);
            else if (m_xml.name() == u"Content") {
                // Content takes no attributes, and a repeated Content replaces the earlier text.
                known({});
                t.Text = contentText();
            } else
                unexpected();
        }
    }

    void readPicture(PictureObject &p)
    {
        known({u"Name", u"Left", u"Top", u"Width", u"Height", u"KeepAspectRatio", u"Center", u"Transparent"});
        geometry(p);
        p.KeepAspectRatio = boolean(QStringLiteral("KeepAspectRatio"), true);
        p.Center = boolean(QStringLiteral("Center"), false);
        p.Transparent = boolean(QStringLiteral("Transparent"), false);
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"Frame")
                readFrame(p.Frame);
            else if (m_xml.name() == u"Image")
                p.Picture = image();
            else
                unexpected();
        }
    }

    void readBarCode(BarCodeObject &b)
    {
        known({u"Name", u"Left", u"Top", u"Width", u"Height", u"BarType", u"Expression", u"Text", u"DataSet",
            u"DataField", u"WideBarRatio", u"Zoom", u"Rotation", u"ShowText", u"CalcCheckSum", u"Color"});
        geometry(b);
        b.BarType = named(QStringLiteral("BarType"), BarCodeType::Code39, &templatenames::barType);
        b.Expression = text(QStringLiteral("Expression"));
        b.Text = text(QStringLiteral("Text"));
        b.DataSetName = text(QStringLiteral("DataSet"));
        b.DataField = text(QStringLiteral("DataField"));
        b.WideBarRatio = number(QStringLiteral("WideBarRatio"), 2, 1, 10);
        b.Zoom = number(QStringLiteral("Zoom"), 1, 0.01, 100);
        // The range check and the multiple-of-90 check together leave only 0, 90, 180 and 270.
        b.Rotation = integer(QStringLiteral("Rotation"), 0, 0, 270);
        if (b.Rotation % 90 != 0)
            fail(QStringLiteral("atrybut „Rotation” musi mieć wartość 0, 90, 180 albo 270, a ma %1").arg(b.Rotation));
        b.ShowText = boolean(QStringLiteral("ShowText"), true);
        b.CalcCheckSum = boolean(QStringLiteral("CalcCheckSum"), false);
        b.Color = color(QStringLiteral("Color"), QColor(0, 0, 0));
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"Font")
                readFont(b.Font);
            else if (m_xml.name() == u"Frame")
                readFrame(b.Frame);
            else
                unexpected();
        }
    }

    QXmlStreamReader m_xml;
    // Names are kept in lower case for the case-insensitive duplicate check.
    QSet<QString> m_names;
    qint64 m_pixels = 0; // of all pictures read so far
};

} // namespace

// The size is checked before anything else. A TemplateFileError from the scan or the Reader passes
// through unchanged.
ReportTemplate read(const QByteArray &data)
{
    if (data.size() > kMaxFileBytes)
        throw TemplateFileError(QString(), 0, 0, tooLarge(data.size()));
    try {
        checkMarkup(data);
        Reader reader(data);
        return reader.document();
    } catch (const std::bad_alloc &) {
        throw TemplateFileError(QString(), 0, 0, QStringLiteral("zabrakło pamięci na odczytanie szablonu"));
    }
}

ReportTemplate load(const QString &fileName)
{
    QFile file(fileName);
    // An open failure is a whole-file error carrying Qt's error text.
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateFileError(fileName, 0, 0, file.errorString());
    // One byte past the limit tells a file that is too large, whatever its size
    // claims (a device or a file still growing).
    if (file.size() > kMaxFileBytes)
        throw TemplateFileError(fileName, 0, 0, tooLarge(file.size()));
    QByteArray data;
    try {
        // At most one byte past the limit is read, so content larger than its reported size is
        // caught by the check below.
        data = file.read(kMaxFileBytes + 1);
    } catch (const std::bad_alloc &) {
        throw TemplateFileError(fileName, 0, 0, QStringLiteral("zabrakło pamięci na odczytanie szablonu"));
    }
    if (file.error() != QFileDevice::NoError)
        throw TemplateFileError(fileName, 0, 0, file.errorString());
    if (data.size() > kMaxFileBytes)
        throw TemplateFileError(fileName, 0, 0, tooLarge(data.size()));
    try {
        return read(data);
    } catch (const TemplateFileError &e) {
        // The error is rebuilt with the file name, keeping line, column and reason, so the
        // constructor composes the message again.
        throw TemplateFileError(fileName, e.line(), e.column(), e.reason());
    }
}

} // namespace templatefile

namespace {

QString templateErrorMessage(const QString &fileName, qint64 line, qint64 column, const QString &reason)
{
    if (line == 0 && !fileName.isEmpty())
        return QStringLiteral("Nie można odczytać pliku szablonu wydruku „%1”: %2").arg(fileName, reason);
    const QString where = line > 0 ? QStringLiteral(" (wiersz %1, kolumna %2)").arg(line).arg(column) : QString();
    if (fileName.isEmpty())
        return QStringLiteral("Niepoprawny szablon wydruku%1: %2").arg(where, reason);
    return QStringLiteral("Plik szablonu wydruku „%1” jest niepoprawny%2: %3").arg(fileName, where, reason);
}

} // namespace

// The message is composed once from all four parts, and the parts stay available so load() can
// rebuild the error with a file name.
TemplateFileError::TemplateFileError(QString fileName, qint64 line, qint64 column, QString reason)
    : Exception(templateErrorMessage(fileName, line, column, reason)), m_fileName(std::move(fileName)), m_line(line),
      m_column(column), m_reason(std::move(reason))
{ }
