/*
 * Turns a ReportTemplate into XML and stores it. A Writer wraps one QXmlStreamWriter and goes
 * top-down: the root element with kVersion, the Report settings, then each page, its MasterData
 * bands and their text, picture and bar code objects. Small helpers turn numbers, booleans and
 * colors into attribute text. Every free-text value passes checkText first, which throws
 * Exception. write() fills an in-memory buffer, and save() hands those bytes to saveContent(),
 * which commits them through QSaveFile.
 */
#include "report/barcodeobject.h"
#include "report/pictureobject.h"
#include "report/templatefile.h"
#include "report/templatenames.h"

#include <QBuffer>
#include <QLocale>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamWriter>

namespace templatefile {

namespace {

// 'g' with FloatingPointShortest gives the shortest text that reads back as the same double, so 80
// becomes "80", 71.75 stays "71.75" and 0.1 stays "0.1".
QString number(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

QString boolean(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Three forms: an invalid color is "none", an opaque one is "#rrggbb", and any other alpha keeps
// its alpha byte in front, e.g. red at alpha 128 gives "#80ff0000".
QString color(const QColor &c)
{
    if (!c.isValid())
        return QStringLiteral("none");
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

// Follows the XML 1.0 Char production: tab, LF, CR and the listed ranges. Surrogate codes and
// U+FFFE/U+FFFF fall outside them.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Refuses text that XML cannot carry instead of writing a file that cannot be read.
// A lone surrogate counts as its own code: toUcs4() would make it U+FFFD, which
// XML carries, and the writer would then put out broken markup.
void checkText(const QString &text, const QString &owner)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // A proper pair such as U+D83D U+DE00 becomes 0x1F600, and the extra ++i steps past the
        // low half so it is not tested again.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        } else if (text.at(i).isSurrogate()) {
            c = text.at(i).unicode();
        }
        // The first refused character throws at once, naming the owner and the code in decimal.
        // The rest of the text is not examined.
        if (!isXmlChar(c))
            throw Exception(QStringLiteral("Szablonu nie można zapisać: tekst obiektu „%1” zawiera niedozwolony znak "
                                           "(kod %2)")
                                .arg(owner)
                                .arg(static_cast<uint>(c)));
    }
}

// Writes to the device handed in, which the caller opens and owns. Auto-formatting indents the
// output; it does not change what a reader gets back.
class Writer
{
public:
    explicit Writer(QIODevice *device) : m_xml(device) { m_xml.setAutoFormatting(true); }

    // The order is fixed: settings before pages, pages and their bands in list order. A throw from
    // any check leaves the document unfinished on the device.
    void document(const ReportTemplate &report)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("PlombinkiTemplate"));
        m_xml.writeAttribute(QStringLiteral("version"), QString::number(kVersion));
        settings(report.Settings);
        for (const ReportPage &page : report.Pages)
            writePage(page);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    void attr(const QString &name, const QString &value) { m_xml.writeAttribute(name, value); }
    void attr(const QString &name, double value) { attr(name, number(value)); }
    void flag(const QString &name, bool value) { attr(name, boolean(value)); }

    // The text is checked before writing, so a refused value never reaches the stream.
    void checkedAttr(const QString &name, const QString &value, const QString &owner)
    {
        checkText(value, owner);
        attr(name, value);
    }

    // A null image writes no element at all. Otherwise the PNG bytes go into an in-memory buffer
    // and out as base64 text, which is plain ASCII and needs no escaping.
    void image(const QString &element, const QImage &picture)
    {
        if (picture.isNull())
            return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        m_xml.writeTextElement(element, QString::fromLatin1(png.toBase64()));
    }

    // Carriage returns go out as character references: a reader turns a literal one
    // into a line feed.
    void textElement(const QString &element, const QString &text, const QString &owner)
    {
        checkText(text, owner);
        m_xml.writeStartElement(element);
        // For example, "a\r\nb" splits into "a" and "\nb" and is written as "a", &#13;, "\nb".
        // Empty parts are skipped, so "\r" alone gives only the reference.
        const QStringList parts = text.split(u'\r');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                m_xml.writeEntityReference(QStringLiteral("#13"));
            if (!parts.at(i).isEmpty())
                m_xml.writeCharacters(parts.at(i));
        }
        m_xml.writeEndElement();
    }

    void settings(const ReportSettings &s)
    {
        m_xml.writeStartElement(QStringLiteral("Report"));
        checkedAttr(QStringLiteral("Name"), s.Name, QStringLiteral("Report"));
        checkedAttr(QStringLiteral("Description"), s.Description, QStringLiteral("Report"));
        flag(QStringLiteral("DoublePass"), s.DoublePass);
        flag(QStringLiteral("IgnoreDevByZero"), s.IgnoreDevByZero);
        checkedAttr(QStringLiteral("Printer"), s.Printer, QStringLiteral("Report"));
        // QXmlStreamWriter puts an attribute on the element opened last, so the three calls below
        // belong to PreviewOptions. Report's own attributes must therefore come before this line.
        m_xml.writeEmptyElement(QStringLiteral("PreviewOptions"));
        attr(QStringLiteral("ZoomMode"), templatenames::zoomMode(s.PreviewOptions.ZoomMode));
        attr(QStringLiteral("Zoom"), s.PreviewOptions.Zoom);
        attr(QStringLiteral("Buttons"), templatenames::buttons(s.PreviewOptions.Buttons));
        image(QStringLiteral("Image"), s.Picture);
        m_xml.writeEndElement();
    }

    void writePage(const ReportPage &page)
    {
        m_xml.writeStartElement(QStringLiteral("Page"));
        // The page's own name is used as the owner in any error message.
        checkedAttr(QStringLiteral("Name"), page.Name, page.Name);
        attr(QStringLiteral("PaperSize"), QString::number(page.PaperSize));
        attr(QStringLiteral("PaperWidth"), page.PaperWidth);
        attr(QStringLiteral("PaperHeight"), page.PaperHeight);
        attr(QStringLiteral("LeftMargin"), page.LeftMargin);
        attr(QStringLiteral("TopMargin"), page.TopMargin);
        attr(QStringLiteral("RightMargin"), page.RightMargin);
        attr(QStringLiteral("BottomMargin"), page.BottomMargin);
        attr(QStringLiteral("Columns"), QString::number(page.Columns()));
        attr(QStringLiteral("ColumnWidth"), page.ColumnWidth());
        // Column offsets become one space-separated attribute, e.g. {0, 71.75, 143.5} gives "0
        // 71.75 143.5".
        QStringList positions;
        for (double p : page.ColumnPositions())
            positions.append(number(p));
        attr(QStringLiteral("ColumnPositions"), positions.join(u' '));
        attr(QStringLiteral("Color"), color(page.Color));
        flag(QStringLiteral("BackPictureVisible"), page.BackPictureVisible);
        flag(QStringLiteral("BackPicturePrintable"), page.BackPicturePrintable);
        image(QStringLiteral("BackPicture"), page.BackPicture);
        for (const MasterDataBand &band : page.Bands)
            writeBand(band);
        m_xml.writeEndElement();
    }

    void writeBand(const MasterDataBand &band)
    {
        m_xml.writeStartElement(QStringLiteral("MasterData"));
        checkedAttr(QStringLiteral("Name"), band.Name, band.Name);
        attr(QStringLiteral("Height"), band.Height);
        checkedAttr(QStringLiteral("DataSet"), band.DataSetName, band.Name);
        attr(QStringLiteral("RowCount"), QString::number(band.RowCount));
        // Objects are matched by their dynamic type. One that is none of text, picture or bar code
        // writes nothing.
        for (const auto &object : band.Objects) {
            if (const auto *text = dynamic_cast<const TextObject *>(object.get()))
                writeText(*text);
            else if (const auto *picture = dynamic_cast<const PictureObject *>(object.get()))
                writePicture(*picture);
            else if (const auto *bar = dynamic_cast<const BarCodeObject *>(object.get()))
                writeBarCode(*bar);
        }
        m_xml.writeEndElement();
    }

    // Writes only attributes, so each caller runs it straight after opening its element and before
    // any child element such as Font or Frame.
    void geometry(const ReportObject &o)
    {
        checkedAttr(QStringLiteral("Name"), o.Name, o.Name);
        attr(QStringLiteral("Left"), o.Left);
        attr(QStringLiteral("Top"), o.Top);
        attr(QStringLiteral("Width"), o.Width);
        attr(QStringLiteral("Height"), o.Height);
    }

    // The owner is the object's name, so a bad font name is reported against the object that uses
    // it.
    void font(const ReportFont &f, const QString &owner)
    {
        m_xml.writeEmptyElement(QStringLiteral("Font"));
        checkedAttr(QStringLiteral("Name"), f.Name, owner);
        attr(QStringLiteral("Size"), f.Size);
        flag(QStringLiteral("Bold"), f.Bold);
        flag(QStringLiteral("Italic"), f.Italic);
        flag(QStringLiteral("Underline"), f.Underline);
        flag(QStringLiteral("StrikeOut"), f.StrikeOut);
        attr(QStringLiteral("Color"), color(f.Color));
    }

    void frame(const ReportFrame &f)
    {
        m_xml.writeEmptyElement(QStringLiteral("Frame"));
        attr(QStringLiteral("Lines"), templatenames::frameLines(f.Lines));
        attr(QStringLiteral("Style"), templatenames::frameStyle(f.Style));
        attr(QStringLiteral("Width"), f.Width);
        attr(QStringLiteral("Color"), color(f.Color));
    }

    void writeText(const TextObject &t)
    {
        m_xml.writeStartElement(QStringLiteral("Text"));
        geometry(t);
        attr(QStringLiteral("HAlign"), templatenames::hAlign(t.HorzAlign));
        attr(QStringLiteral("VAlign"), templatenames::vAlign(t.VertAlign));
        flag(QStringLiteral("AllowHTMLTags"), t.AllowHTMLTags);
        flag(QStringLiteral("WordWrap"), t.WordWrap);
        attr(QStringLiteral("StretchMode"), templatenames::stretch(t.Stretch));
        attr(QStringLiteral("GapX"), t.GapX);
        attr(QStringLiteral("GapY"), t.GapY);
        attr(QStringLiteral("LineSpacing"), t.LineSpacing);
        checkedAttr(QStringLiteral("DataSet"), t.DataSetName, t.Name);
        checkedAttr(QStringLiteral("DataField"), t.DataField, t.Name);
        attr(QStringLiteral("FillColor"), color(t.FillColor));
        // All of Text's own attributes must be written before this call, because anything after it
        // would land on the empty Font element.
        font(t.Font, t.Name);
        frame(t.Frame);
        // Content goes last, through textElement, so carriage returns in the text are kept.
        textElement(QStringLiteral("Content"), t.Text, t.Name);
        m_xml.writeEndElement();
    }

    void writePicture(const PictureObject &p)
    {
        m_xml.writeStartElement(QStringLiteral("Picture"));
        geometry(p);
        flag(QStringLiteral("KeepAspectRatio"), p.KeepAspectRatio);
        flag(QStringLiteral("Center"), p.Center);
        flag(QStringLiteral("Transparent"), p.Transparent);
        frame(p.Frame);
        image(QStringLiteral("Image"), p.Picture);
        m_xml.writeEndElement();
    }

    void writeBarCode(const BarCodeObject &b)
    {
        m_xml.writeStartElement(QStringLiteral("BarCode"));
        geometry(b);
        attr(QStringLiteral("BarType"), templatenames::barType(b.BarType));
        checkedAttr(QStringLiteral("Expression"), b.Expression, b.Name);
        checkedAttr(QStringLiteral("Text"), b.Text, b.Name);
        checkedAttr(QStringLiteral("DataSet"), b.DataSetName, b.Name);
        checkedAttr(QStringLiteral("DataField"), b.DataField, b.Name);
        attr(QStringLiteral("WideBarRatio"), b.WideBarRatio);
        attr(QStringLiteral("Zoom"), b.Zoom);
        attr(QStringLiteral("Rotation"), QString::number(b.Rotation));
        flag(QStringLiteral("ShowText"), b.ShowText);
        flag(QStringLiteral("CalcCheckSum"), b.CalcCheckSum);
        attr(QStringLiteral("Color"), color(b.Color));
        font(b.Font, b.Name);
        frame(b.Frame);
        m_xml.writeEndElement();
    }

    QXmlStreamWriter m_xml;
};

} // namespace

// The whole document is built in memory first. If a check throws, nothing has been produced and
// the exception reaches the caller.
QByteArray write(const ReportTemplate &report)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Writer(&buffer).document(report);
    return data;
}

// Serializing happens before saveContent opens the file, so a refused text throws without touching
// an existing file.
void save(const ReportTemplate &report, const QString &fileName) { saveContent(write(report), fileName); }

// QSaveFile writes to a temporary file and replaces fileName only when commit() succeeds. Failing
// to open, a short write or a failed commit throws Exception with the file's error string, and the
// old file is left as it was.
void saveContent(const QByteArray &data, const QString &fileName)
{
    QSaveFile file(fileName);
    // Unbuffered: a write cut short (disk full, file size limit) shows in the count
    // written; a buffered flush would let it pass and commit a cut-off file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(data) != data.size() || !file.commit())
        throw Exception(
            QStringLiteral("Nie można zapisać pliku szablonu wydruku „%1”: %2").arg(fileName, file.errorString()));
}

} // namespace templatefile
