/*
 * Builds two label report templates in code. builtInLabelTemplate places one label in a data band
 * that repeats down four columns of a landscape page and is bound to the plombinki data set.
 * scratchReportTemplate lays out a similar label on a three-column portrait page, with no data set
 * and no bar code. Each text comes from a TextSpec entry placed by addText, and both templates
 * share the bolt picture and the stamp text.
 */
#include "app/templates/labeltemplates.h"

#include "app/templates/lightningbolt.h"
#include "report/barcodeobject.h"
#include "report/pictureobject.h"
#include "report/textobject.h"

namespace {

// Font sizes of the label in points: 16 px = 12 pt, 13 px = 9.75 pt, 11 px = 8.25 pt,
// 12 px = 9 pt, 8 px = 6 pt at 96 dpi.
constexpr double kPx16 = 12;
constexpr double kPx13 = 9.75;
constexpr double kPx11 = 8.25;
constexpr double kPx12 = 9;
constexpr double kPx8 = 6;

// The data set name that the built-in band and bound texts refer to; it equals the UserName set by
// setUpLabelDataSet.
const QString kDataSet = QStringLiteral("plombinki");

// One text's box in millimetres relative to the band, its font size in points, its boldness, and
// its literal text or bracketed expression.
struct TextSpec
{
    const char16_t *name;
    double left, top, width, height;
    double size;
    bool bold;
    const char16_t *text;
    const char16_t *field = nullptr; // bound to this alias
    HAlign align = HAlign::Left;
    bool html = false;
};

// Adds the text to the band under spec.name and copies the spec onto it. A data set and field are
// bound only when spec.field is given; otherwise the bracketed expression in spec.text supplies
// the value. Returns the object so callers can set what TextSpec lacks, such as Stretch or the
// font name.
TextObject &addText(MasterDataBand &band, const TextSpec &spec, double gapX)
{
    auto &text = band.add<TextObject>(QString::fromUtf16(spec.name));
    text.Left = spec.left;
    text.Top = spec.top;
    text.Width = spec.width;
    text.Height = spec.height;
    text.Font.Name = QStringLiteral("Arial");
    text.Font.Size = spec.size;
    text.Font.Bold = spec.bold;
    text.Text = QString::fromUtf16(spec.text);
    text.HorzAlign = spec.align;
    text.AllowHTMLTags = spec.html;
    text.GapX = gapX;
    if (spec.field) {
        text.DataSetName = kDataSet;
        text.DataField = QString::fromUtf16(spec.field);
    }
    return text;
}

// Every call names the object Picture1, so each template adds the 10 x 23 mm picture only once.
void addPicture(MasterDataBand &band, double left, double top)
{
    auto &picture = band.add<PictureObject>(QStringLiteral("Picture1"));
    picture.Left = left;
    picture.Top = top;
    picture.Width = 10;
    picture.Height = 23;
    picture.Picture = labelPicture();
    picture.Transparent = false;
}

// The first line is fixed text and the second is the promotion in bold. The <B> tag only takes
// effect because the stamp spec enables HTML tags.
QString stampText() { return QStringLiteral("pieczątka oraz podpis\r\n<B>%1</B>").arg(stampPromotion()); }

} // namespace

QString stampPromotion() { return QStringLiteral("Plombinki Elektryczne – pomiary pod kontrolą"); }

ReportTemplate builtInLabelTemplate()
{
    ReportTemplate report;
    ReportSettings &s = report.Settings;
    s.DoublePass = true;
    s.IgnoreDevByZero = true;
    s.PreviewOptions.Buttons = pbPrint | pbZoom | pbFind | pbPageSetup | pbNavigator | pbNoFullScreen;
    s.PreviewOptions.Zoom = 1.0;
    s.PreviewOptions.ZoomMode = zmWholePage;
    s.Printer = QStringLiteral("Default");
    s.Description = QStringLiteral("Plombinki elektryczne");
    s.Picture = reportPicture();

    ReportPage &page = report.addPage(QStringLiteral("Page1"));
    page.PaperSize = 9;
    page.PaperWidth = 297;
    page.PaperHeight = 210;
    page.LeftMargin = page.TopMargin = page.RightMargin = page.BottomMargin = 5;
    page.Color = QColor(255, 255, 255);
    // 71.75 mm is the printable width, 297 - 5 - 5 = 287 mm, divided by four.
    page.SetColumns(4); // 4 x 71.75 mm at 0, 71.75, 143.5 and 215.25 mm

    MasterDataBand &band = page.addBand(QStringLiteral("MasterData1"));
    // The 210 mm page minus 5 mm margins leaves 200 mm, which fits two 100 mm bands per column, so
    // eight labels fill a sheet.
    band.Height = 100;
    band.DataSetName = kDataSet;
    // Read after SetColumns so that w is the column width, 71.75 mm, which full-width texts use.
    const double w = page.ColumnWidth();
    constexpr double kGap = kLabelTextGapX;

    addText(band,
        {u"plombinkiNumer", 0, 11.06, w, 5, kPx13, true, u"Plombinka nr: [plombinki.\"Numer\"]", nullptr,
            HAlign::Center},
        kGap);
    addText(band,
        {u"plombinkiTytulPlombinki", 0, 5, w, 5, kPx16, true, u"[plombinki.\"TytulPlombinki\"]", u"TytulPlombinki",
            HAlign::Center},
        kGap);
    // Only the description stretches. The test shows that a taller description pushes the bar code
    // and the texts below it down by the same amount, while the picture and the number stay in
    // place.
    addText(band,
        {u"plombinkiOpisPlombinki", 0, 17.06, 55, 6, kPx11, false, u"[plombinki.\"OpisPlombinki\"]", u"OpisPlombinki"},
        kGap)
        .Stretch
        = StretchMode::ActualHeight;
    addText(band, {u"plombinkiObiektNazwa", 0, 40, w, 5, kPx13, false, u"[plombinki.\"ObiektNazwa\"]", u"ObiektNazwa"},
        kGap);
    addText(band,
        {u"plombinkiObiektLokalizacja", 0, 47, w, 5, kPx13, false, u"[plombinki.\"ObiektLokalizacja\"]",
            u"ObiektLokalizacja"},
        kGap);
    addText(
        band, {u"plombinkiWykonal1", 0, 65.27, w, 5, kPx13, false, u"Pomiary wykonał: [plombinki.\"Wykonal1\"]"}, kGap);
    // With HTML enabled, the <B> tags make the date bold; the test finds one bold run starting
    // right after the 18-character caption.
    addText(band,
        {u"plombinkiDataPomiarow", 0, 53.73, w, 5, kPx13, false,
            u"Data pomiarów:    <B>[plombinki.\"DataPomiarow\"]</B>", nullptr, HAlign::Left, true},
        kGap);
    addText(band,
        {u"plombinkiDataNastepnychPomiarow", 0, 59.47, w, 5, kPx13, false,
            u"Następne pomiary: <B>[plombinki.\"DataNastepnychPomiarow\"]</B>", nullptr, HAlign::Left, true},
        kGap);
    addPicture(band, 57, 17);
    TextObject &stamp
        = addText(band, {u"Memo1", 0, 83.94, w, 6, kPx8, false, u"", nullptr, HAlign::Center, true}, kGap);
    stamp.Text = stampText();
    stamp.VertAlign = VAlign::Bottom;
    stamp.Frame.Style = FrameStyle::Dot;
    stamp.Frame.Lines = 0;

    // The bar code encodes the object location. The test shows that "ul. Łąkowa 7, kl. b" comes
    // out as "UL. LAKOWA 7 KL. B".
    auto &bar = band.add<BarCodeObject>(QStringLiteral("BarCode1"));
    bar.Left = 11.81;
    bar.Top = 25;
    bar.Width = 34.4;
    bar.Height = 11.13;
    bar.BarType = BarCodeType::Code39;
    bar.Expression = QStringLiteral("<plombinki.\"ObiektLokalizacja\">");
    bar.WideBarRatio = 2;
    bar.Zoom = 1;
    bar.Rotation = 0;
    bar.Color = QColor(0, 0, 0);
    bar.Font.Name = QStringLiteral("Arial");
    bar.Font.Size = kPx12;
    bar.Font.Color = QColor(0, 0, 0);
    return report;
}

ReportTemplate scratchReportTemplate()
{
    ReportTemplate report;
    ReportSettings &s = report.Settings;
    s.Name = QStringLiteral("Plombinki Elektryczne");
    s.Description = QStringLiteral("Plombinki elektryczne");
    s.Picture = reportPicture();
    s.DoublePass = true;
    s.IgnoreDevByZero = true;
    s.PreviewOptions.Buttons
        = pbPrint | pbExport | pbZoom | pbFind | pbPageSetup | pbTools | pbEdit | pbNavigator | pbExportQuick;
    s.PreviewOptions.ZoomMode = zmWholePage;

    ReportPage &page = report.addPage(QStringLiteral("Page1"));
    page.PaperSize = 9;
    page.PaperWidth = 210;
    page.PaperHeight = 297;
    page.LeftMargin = page.TopMargin = page.RightMargin = page.BottomMargin = 5;
    // Three columns of 66.67 mm, which is 200 mm of printable width divided by three, placed at
    // the given positions.
    page.SetColumnLayout(3, 66.67, {0, 66.67, 133.33});

    MasterDataBand &band = page.addBand(QStringLiteral("MasterData1"));
    band.Height = 90;
    const double w = page.ColumnWidth();

    // Texts here have a zero inner gap. The number is a bare expression, 44 mm wide at 11 mm, with
    // no caption.
    addText(
        band, {u"plombinkiNumer", 11, 6.27, 44, 5, kPx13, true, u"[plombinki.\"Numer\"]", nullptr, HAlign::Center}, 0);
    addText(band,
        {u"plombinkiTytulPlombinki", 0, 1, w, 5, kPx13, true, u"[plombinki.\"TytulPlombinki\"]", u"TytulPlombinki",
            HAlign::Center},
        0);
    addText(band,
        {u"plombinkiOpisPlombinki", 0, 13.06, 55, 16, kPx13, false, u"[plombinki.\"OpisPlombinki\"]", u"OpisPlombinki"},
        0)
        .Stretch
        = StretchMode::ActualHeight;
    addText(
        band, {u"plombinkiObiektNazwa", 0, 32, w, 5, kPx13, false, u"[plombinki.\"ObiektNazwa\"]", u"ObiektNazwa"}, 0);
    addText(band,
        {u"plombinkiObiektLokalizacja", 0, 37, w, 5, kPx13, false, u"[plombinki.\"ObiektLokalizacja\"]",
            u"ObiektLokalizacja"},
        0);
    addText(band, {u"plombinkiWykonal1", 0, 58.27, w, 5, kPx13, false, u"[plombinki.\"Wykonal1\"]"}, 0);
    addText(band,
        {u"plombinkiDataPomiarow", 0, 45.73, w, 5, kPx13, false,
            u"Data pomiarów:    <B>[plombinki.\"DataPomiarow\"]</B>", nullptr, HAlign::Left, true},
        0)
        .Font.Name
        = QStringLiteral("Courier New");
    addText(band,
        {u"plombinkiDataNastepnychPomiarow", 0, 51.47, w, 5, kPx13, false,
            u"Następne pomiary: <B>[plombinki.\"DataNastepnychPomiarow\"]</B>", nullptr, HAlign::Left, true},
        0)
        .Font.Name
        = QStringLiteral("Courier New");
    addPicture(band, 57, 6);
    TextObject &stamp = addText(band, {u"Memo1", 0, 83.79, w, 6, kPx8, false, u"", nullptr, HAlign::Center, true}, 0);
    stamp.Text = stampText();
    stamp.VertAlign = VAlign::Bottom;
    stamp.Frame.Style = FrameStyle::Dot;
    // Unlike the built-in label, the dotted frame here is drawn along the top edge only.
    stamp.Frame.Lines = static_cast<int>(FrameLine::Top);
    return report;
}
