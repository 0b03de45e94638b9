/*
 * Tests how report templates are written to and read from XML files. A template that sets every
 * property is saved, loaded and compared field by field. A table of malformed files checks that
 * each load throws a TemplateFileError giving the file, the reason and often the line, and that
 * the report keeps its earlier template and file name. Other tests cover text refused at save,
 * failed writes that keep the old file, the missing-file flag, markup-like text inside comments
 * and values, change detection since load, and the PNG check in pngdata.
 */
#include "report/pngdata.h"
#include "report/barcodeobject.h"
#include "report/pictureobject.h"
#include "report/report.h"
#include "report/templatefile.h"
#include "report/textobject.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// One pixel of another colour makes the picture non-uniform, so a round trip that lost or moved
// pixel data shows up in the comparison.
QImage smallPicture(QRgb color)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(color);
    image.setPixel(1, 1, qRgb(1, 2, 3));
    return image;
}

// A template in which every property differs from its default.
ReportTemplate everyProperty()
{
    ReportTemplate t;
    ReportSettings &s = t.Settings;
    // Quotes, angle brackets and an ampersand must be escaped by the writer, and the tab and
    // newline must come back as text.
    s.Name = QStringLiteral("Raport \"zażółć\" <&>");
    s.Description = QStringLiteral("Opis\twielo\nwierszowy");
    s.Picture = smallPicture(qRgb(255, 255, 0));
    s.DoublePass = true;
    s.IgnoreDevByZero = true;
    s.Printer = QStringLiteral("Biurowa");
    s.PreviewOptions.ZoomMode = zmPageWidth;
    s.PreviewOptions.Zoom = 1.75;
    s.PreviewOptions.Buttons = pbPrint | pbNavigator | pbNoFullScreen;

    ReportPage &page = t.addPage(QStringLiteral("Page1"));
    page.PaperSize = 256;
    page.PaperWidth = 215.9;
    page.PaperHeight = 279.4;
    page.LeftMargin = 1.5;
    page.TopMargin = 2.25;
    page.RightMargin = 3.125;
    page.BottomMargin = 4;
    // Three columns 66.67 mm wide at 0, 66.67 and 133.33. The second page's SetColumns(0) tests
    // the other end of the range.
    page.SetColumnLayout(3, 66.67, {0, 66.67, 133.33});
    page.Color = QColor(250, 240, 230);
    page.BackPicture = smallPicture(qRgb(0, 0, 255));
    page.BackPictureVisible = false;
    page.BackPicturePrintable = false;

    MasterDataBand &band = page.addBand(QStringLiteral("MasterData1"));
    band.Height = 99.5;
    band.DataSetName = QStringLiteral("plombinki");
    band.RowCount = 3;

    auto &text = band.add<TextObject>(QStringLiteral("Tekst1"));
    // The comparisons use exact equality on doubles, so values such as -1.25 and 11.06 must be
    // written with enough digits to read back unchanged.
    text.Left = -1.25;
    text.Top = 11.06;
    text.Width = 71.75;
    text.Height = 5;
    // XML readers turn \r\n and a lone \r into \n, so the leading and trailing spaces and all
    // three line-break forms survive only if the writer escapes carriage returns.
    text.Text = QStringLiteral("  Data:\r\n<B>[plombinki.\"DataPomiarow\"]</B>\rłódź\n  ");
    // Every flag is set and the colour is not the default, so the whole font is compared.
    text.Font = {QStringLiteral("Courier New"), 9.75, true, true, true, true, QColor(10, 20, 30)};
    text.HorzAlign = HAlign::Justify;
    text.VertAlign = VAlign::Bottom;
    text.AllowHTMLTags = true;
    text.WordWrap = false;
    text.Stretch = StretchMode::ActualHeight;
    text.GapX = 2.65;
    text.GapY = 0.5;
    text.LineSpacing = 1.25;
    text.DataSetName = QStringLiteral("plombinki");
    text.DataField = QStringLiteral("Numer");
    // Alpha 128 checks that the fill colour keeps its transparency.
    text.FillColor = QColor(1, 2, 3, 128);
    text.Frame = {static_cast<int>(FrameLine::Top) | static_cast<int>(FrameLine::Right), FrameStyle::DashDotDot, 1.5,
        QColor(200, 0, 0)};

    auto &picture = band.add<PictureObject>(QStringLiteral("Picture1"));
    picture.Left = 57;
    picture.Top = 17;
    picture.Width = 10;
    picture.Height = 23;
    picture.Picture = smallPicture(qRgb(255, 0, 0));
    picture.KeepAspectRatio = false;
    picture.Center = true;
    picture.Transparent = true;
    picture.Frame.Lines = 15;
    picture.Frame.Style = FrameStyle::Double;

    auto &bar = band.add<BarCodeObject>(QStringLiteral("BarCode1"));
    bar.Left = 11.81;
    bar.Top = 25;
    bar.Width = 34.4;
    bar.Height = 11.13;
    bar.Expression = QStringLiteral("<plombinki.\"ObiektLokalizacja\">");
    bar.Text = QStringLiteral("12345678");
    bar.DataSetName = QStringLiteral("plombinki");
    bar.DataField = QStringLiteral("Numer");
    bar.WideBarRatio = 3;
    bar.Zoom = 1.5;
    // Rotation 90 is an accepted value; the badRotation case shows that 45 is refused.
    bar.Rotation = 90;
    bar.ShowText = false;
    bar.CalcCheckSum = true;
    bar.Color = QColor(0, 0, 128);
    bar.Font = {QStringLiteral("Arial"), 9, false, true, false, false, QColor(0, 128, 0)};
    bar.Frame.Lines = static_cast<int>(FrameLine::Bottom);

    ReportPage &second = t.addPage(QStringLiteral("Strona2"));
    second.PaperWidth = 100;
    second.PaperHeight = 50;
    // The second page has no bands and zero columns, so empty lists must round-trip too.
    second.SetColumns(0);
    return t;
}

void expectSameFrame(const ReportFrame &a, const ReportFrame &b) { EXPECT_EQ(a, b); }

// Compares the shared geometry and frame, then the fields of a's concrete type. The ASSERTs return
// only from this helper, so a type mismatch stops this comparison but not the caller's loop.
void expectSameObject(const ReportObject &a, const ReportObject &b)
{
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Left, b.Left);
    EXPECT_EQ(a.Top, b.Top);
    EXPECT_EQ(a.Width, b.Width);
    EXPECT_EQ(a.Height, b.Height);
    expectSameFrame(a.Frame, b.Frame);
    if (const auto *ta = dynamic_cast<const TextObject *>(&a)) {
        const auto *tb = dynamic_cast<const TextObject *>(&b);
        ASSERT_NE(tb, nullptr);
        EXPECT_EQ(ta->Text, tb->Text);
        EXPECT_EQ(ta->Font, tb->Font);
        EXPECT_EQ(ta->HorzAlign, tb->HorzAlign);
        EXPECT_EQ(ta->VertAlign, tb->VertAlign);
        EXPECT_EQ(ta->AllowHTMLTags, tb->AllowHTMLTags);
        EXPECT_EQ(ta->WordWrap, tb->WordWrap);
        EXPECT_EQ(ta->Stretch, tb->Stretch);
        EXPECT_EQ(ta->GapX, tb->GapX);
        EXPECT_EQ(ta->GapY, tb->GapY);
        EXPECT_EQ(ta->LineSpacing, tb->LineSpacing);
        EXPECT_EQ(ta->DataSetName, tb->DataSetName);
        EXPECT_EQ(ta->DataField, tb->DataField);
        EXPECT_EQ(ta->FillColor, tb->FillColor);
    } else if (const auto *pa = dynamic_cast<const PictureObject *>(&a)) {
        const auto *pb = dynamic_cast<const PictureObject *>(&b);
        ASSERT_NE(pb, nullptr);
        // Pictures are compared after conversion to RGB32, because a PNG round trip may load them
        // in another QImage format with the same pixels.
        EXPECT_EQ(pa->Picture.convertToFormat(QImage::Format_RGB32), pb->Picture.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(pa->KeepAspectRatio, pb->KeepAspectRatio);
        EXPECT_EQ(pa->Center, pb->Center);
        EXPECT_EQ(pa->Transparent, pb->Transparent);
    } else {
        const auto *ba = dynamic_cast<const BarCodeObject *>(&a);
        const auto *bb = dynamic_cast<const BarCodeObject *>(&b);
        ASSERT_NE(ba, nullptr);
        ASSERT_NE(bb, nullptr);
        EXPECT_EQ(ba->BarType, bb->BarType);
        EXPECT_EQ(ba->Expression, bb->Expression);
        EXPECT_EQ(ba->Text, bb->Text);
        EXPECT_EQ(ba->DataSetName, bb->DataSetName);
        EXPECT_EQ(ba->DataField, bb->DataField);
        EXPECT_EQ(ba->WideBarRatio, bb->WideBarRatio);
        EXPECT_EQ(ba->Zoom, bb->Zoom);
        EXPECT_EQ(ba->Rotation, bb->Rotation);
        EXPECT_EQ(ba->ShowText, bb->ShowText);
        EXPECT_EQ(ba->CalcCheckSum, bb->CalcCheckSum);
        EXPECT_EQ(ba->Color, bb->Color);
        EXPECT_EQ(ba->Font, bb->Font);
    }
}

// Compares the settings, then pages, bands and objects in order. The counts are asserted before
// indexing, so a size mismatch stops the comparison instead of reading past the end.
void expectSameTemplate(const ReportTemplate &a, const ReportTemplate &b)
{
    EXPECT_EQ(a.Settings.Name, b.Settings.Name);
    EXPECT_EQ(a.Settings.Description, b.Settings.Description);
    EXPECT_EQ(a.Settings.Picture.convertToFormat(QImage::Format_RGB32),
        b.Settings.Picture.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(a.Settings.DoublePass, b.Settings.DoublePass);
    EXPECT_EQ(a.Settings.IgnoreDevByZero, b.Settings.IgnoreDevByZero);
    EXPECT_EQ(a.Settings.Printer, b.Settings.Printer);
    EXPECT_EQ(a.Settings.PreviewOptions, b.Settings.PreviewOptions);
    ASSERT_EQ(a.Pages.size(), b.Pages.size());
    for (std::size_t p = 0; p < a.Pages.size(); ++p) {
        const ReportPage &pa = a.Pages[p];
        const ReportPage &pb = b.Pages[p];
        EXPECT_EQ(pa.Name, pb.Name);
        EXPECT_EQ(pa.PaperSize, pb.PaperSize);
        EXPECT_EQ(pa.PaperWidth, pb.PaperWidth);
        EXPECT_EQ(pa.PaperHeight, pb.PaperHeight);
        EXPECT_EQ(pa.LeftMargin, pb.LeftMargin);
        EXPECT_EQ(pa.TopMargin, pb.TopMargin);
        EXPECT_EQ(pa.RightMargin, pb.RightMargin);
        EXPECT_EQ(pa.BottomMargin, pb.BottomMargin);
        EXPECT_EQ(pa.Columns(), pb.Columns());
        EXPECT_EQ(pa.ColumnWidth(), pb.ColumnWidth());
        EXPECT_EQ(pa.ColumnPositions(), pb.ColumnPositions());
        EXPECT_EQ(pa.Color, pb.Color);
        EXPECT_EQ(
            pa.BackPicture.convertToFormat(QImage::Format_RGB32), pb.BackPicture.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(pa.BackPictureVisible, pb.BackPictureVisible);
        EXPECT_EQ(pa.BackPicturePrintable, pb.BackPicturePrintable);
        ASSERT_EQ(pa.Bands.size(), pb.Bands.size());
        for (std::size_t i = 0; i < pa.Bands.size(); ++i) {
            const MasterDataBand &ba = pa.Bands[i];
            const MasterDataBand &bb = pb.Bands[i];
            EXPECT_EQ(ba.Name, bb.Name);
            EXPECT_EQ(ba.Height, bb.Height);
            EXPECT_EQ(ba.DataSetName, bb.DataSetName);
            EXPECT_EQ(ba.RowCount, bb.RowCount);
            ASSERT_EQ(ba.Objects.size(), bb.Objects.size());
            for (std::size_t o = 0; o < ba.Objects.size(); ++o)
                expectSameObject(*ba.Objects[o], *bb.Objects[o]);
        }
    }
}

TEST(TemplateFile, EveryPropertySurvivesSaveAndLoad)
{
    const ReportTemplate original = everyProperty();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("szablon.tpl"));
    Report saved;
    saved.SetTemplate(original);
    saved.SaveToFile(path);

    Report loaded;
    EXPECT_TRUE(loaded.LoadFromFile(path, true));
    EXPECT_EQ(loaded.FileName(), path);
    // Compares with the in-memory original and not with a second load, so a field that the writer
    // drops and the reader defaults shows up.
    expectSameTemplate(original, loaded.Template());
    // And what is written again is the same file.
    EXPECT_EQ(templatefile::write(loaded.Template()), templatefile::write(original));
}

TEST(TemplateFile, CopiesOfATemplateAreIndependent)
{
    ReportTemplate original = everyProperty();
    // Bands hold their objects through pointers, so copying a template must clone them, and
    // editing the copy's Tekst1 must leave the original's text alone.
    ReportTemplate copy = original;
    static_cast<TextObject *>(copy.findComponent(QStringLiteral("Tekst1")))->Text = QStringLiteral("zmieniony");
    EXPECT_NE(
        static_cast<TextObject *>(original.findComponent(QStringLiteral("Tekst1")))->Text, QStringLiteral("zmieniony"));
}

// A control character, or half of a surrogate pair (which a conversion to UCS-4
// would hide as U+FFFD), is refused instead of being written as broken XML.
TEST(TemplateFile, ControlCharacterIsRefusedAtSaveNotWrittenBroken)
{
    // 0xDC00 is a low surrogate and 0xD83D a high one. The high one is tried both at the end and
    // before a plain letter, since neither position has a partner.
    const QString lowSurrogate(QChar(0xDC00));
    const QString highSurrogate(QChar(0xD83D));
    for (const QString &bad : {QStringLiteral("a\x01"), QStringLiteral("a") + lowSurrogate,
             QStringLiteral("a") + highSurrogate, highSurrogate + QStringLiteral("a")}) {
        ReportTemplate t = everyProperty();
        static_cast<TextObject *>(t.findComponent(QStringLiteral("Tekst1")))->Text = bad;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.tpl"));
        Report report;
        report.SetTemplate(std::move(t));
        try {
            report.SaveToFile(path);
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            // The message must name Tekst1, the object holding the bad text.
            EXPECT_TRUE(e.message().contains(QStringLiteral("Tekst1")));
        }
        // A refused save leaves no file at the path.
        EXPECT_FALSE(QFile::exists(path));
    }
    // A whole pair is a character like any other.
    ReportTemplate t = everyProperty();
    static_cast<TextObject *>(t.findComponent(QStringLiteral("Tekst1")))->Text = QStringLiteral("⚡ 😀");
    // write and read work on bytes in memory, so this round trip checks the complete pair without
    // the disk.
    ReportTemplate again = templatefile::read(templatefile::write(t));
    EXPECT_EQ(static_cast<TextObject *>(again.findComponent(QStringLiteral("Tekst1")))->Text, QStringLiteral("⚡ 😀"));
}

TEST(TemplateFile, SaveIntoMissingFolderRaisesNamingTheFile)
{
    Report report;
    report.SetTemplate(everyProperty());
    const QString path = QStringLiteral("/nonexistent-folder-xyz/szablon.tpl");
    try {
        report.SaveToFile(path);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
}

// A disk that fills up half way through: the write is cut short. The old file stays
// whole and the failure is raised, never a cut-off template reported as saved.
TEST(TemplateFile, WriteCutShortRaisesAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("szablon.tpl"));
    // An empty template is saved first, so the file exists with known bytes, the same bytes write
    // returns for that template.
    templatefile::save(ReportTemplate(), file);
    const QByteArray old = templatefile::write(ReportTemplate());
    const ReportTemplate bigger = everyProperty();

    bool raised = false;
    {
        // The limit on file size allows only 10 bytes more than the old file, so saving the larger
        // template is cut short. The scope lifts the limit before the file is read back.
        const FileSizeLimit limit(static_cast<rlim_t>(old.size() + 10));
        ASSERT_TRUE(limit.isSet());
        try {
            templatefile::save(bigger, file);
        } catch (const Exception &e) {
            // An exception counts as raised only when its message names the file.
            raised = e.message().contains(file);
        }
    }

    EXPECT_TRUE(raised);
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), old);
    // Only the original file is left in the folder, so any temporary file the save used must be
    // gone after the failure.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("szablon.tpl")});
}

TEST(LoadFromFile, MissingFileRaisesOrReturnsFalseByTheFlag)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("brak.tpl"));
    Report report;
    report.SetTemplate(everyProperty());
    report.SetFileName(QStringLiteral("poprzedni.tpl"));

    EXPECT_FALSE(report.LoadFromFile(missing, false));
    try {
        report.LoadFromFile(missing, true);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(missing));
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nie znaleziono")));
    }
    // Neither call changed the report: its file name and its template are still the ones set
    // before.
    EXPECT_EQ(report.FileName(), QStringLiteral("poprzedni.tpl"));
    EXPECT_NE(report.FindComponent(QStringLiteral("Tekst1")), nullptr);
    // A folder is no template file either.
    EXPECT_FALSE(report.LoadFromFile(dir.path(), false));
}

// One malformed-file case. name becomes the test's suffix and content is what the file holds.
// reason must occur in TemplateFileError::reason(). When line is above 0, it must equal the
// error's line and also appear in the message.
struct BrokenFile
{
    const char *name;
    const char *content;
    const char16_t *reason; // part of the message
    int line; // 0: any
};

const char *const kGoodHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PlombinkiTemplate version=\"1\">\n";

class MalformedTemplate : public ::testing::TestWithParam<BrokenFile>
{
};

TEST_P(MalformedTemplate, RaisesAClearErrorNamingTheFileAndLeavesTheReport)
{
    const BrokenFile &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zly.tpl"));
    ASSERT_GE(writeFile(path, c.content), 0);

    Report report;
    report.SetTemplate(everyProperty());
    report.SetFileName(QStringLiteral("poprzedni.tpl"));
    // The flag decides only what happens to a missing file, so a malformed file must throw with
    // either value.
    for (bool flag : {false, true}) {
        try {
            report.LoadFromFile(path, flag);
            FAIL() << c.name << ": no error";
        } catch (const TemplateFileError &e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.reason().contains(QString::fromUtf16(c.reason)))
                << c.name << ": " << e.message().toStdString();
            if (c.line > 0) {
                EXPECT_EQ(e.line(), c.line) << c.name;
                // The message carries the line number in the "wiersz %1" form.
                EXPECT_TRUE(e.message().contains(QStringLiteral("wiersz %1").arg(c.line))) << e.message().toStdString();
            }
        }
        EXPECT_EQ(report.FileName(), QStringLiteral("poprzedni.tpl"));
        // Checked after each of the two attempts, so the first failed load must leave the template
        // exactly as it was for the second one.
        expectSameTemplate(report.Template(), everyProperty());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedTemplate,
    ::testing::Values(BrokenFile {"empty", "", u"XML", 0},
        BrokenFile {"notXml", "object frxReport1: TfrxReport\n  Version = '6.9'\nend\n", u"XML", 0},
        BrokenFile {
            "unclosed", "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"1\">\n<Page Name=\"P\"", u"XML", 0},
        BrokenFile {"wrongRoot", "<?xml version=\"1.0\"?>\n<TfrxReport version=\"1\"/>", u"PlombinkiTemplate", 2},
        BrokenFile {
            "wrongVersion", "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"2\"/>", u"wersja formatu 2", 2},
        BrokenFile {"badVersion", "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"jeden\"/>", u"„version”", 2},
        BrokenFile {"noVersion", "<?xml version=\"1.0\"?>\n<PlombinkiTemplate/>", u"wymaganego atrybutu „version”", 2},
        BrokenFile {"missingWidth",
            "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"1\">\n<Page Name=\"Page1\" PaperHeight=\"210\"/>\n"
            "</PlombinkiTemplate>",
            u"wymaganego atrybutu „PaperWidth”", 3},
        BrokenFile {"missingName",
            "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"1\">\n<Page PaperWidth=\"1\" PaperHeight=\"1\"/>\n"
            "</PlombinkiTemplate>",
            u"„Name”", 3},
        BrokenFile {"badNumber",
            "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"1\">\n<Page Name=\"Page1\" PaperWidth=\"297,5\" "
            "PaperHeight=\"210\"/>\n</PlombinkiTemplate>",
            u"„PaperWidth” nie jest liczbą: „297,5”", 3},
        BrokenFile {"notFinite",
            "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"1\">\n<Page Name=\"Page1\" PaperWidth=\"inf\" "
            "PaperHeight=\"210\"/>\n</PlombinkiTemplate>",
            u"nie jest liczbą", 3},
        BrokenFile {"negativeHeight",
            "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"1\">\n<Page Name=\"Page1\" PaperWidth=\"297\" "
            "PaperHeight=\"210\">\n<MasterData Name=\"M\" Height=\"-5\"/>\n</Page>\n</PlombinkiTemplate>",
            u"poza zakresem", 4},
        BrokenFile {"badColumns",
            "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"1\">\n<Page Name=\"Page1\" PaperWidth=\"297\" "
            "PaperHeight=\"210\" Columns=\"4\" ColumnPositions=\"0 71.75 x\"/>\n</PlombinkiTemplate>",
            u"ColumnPositions", 3},
        BrokenFile {"badEnum",
            "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"1\">\n<Page Name=\"Page1\" PaperWidth=\"297\" "
            "PaperHeight=\"210\">\n<MasterData Name=\"M\" Height=\"5\">\n<Text Name=\"T\" Left=\"0\" Top=\"0\" "
            "Width=\"1\" Height=\"1\" HAlign=\"middle\"/>\n</MasterData>\n</Page>\n</PlombinkiTemplate>",
            u"„HAlign” ma nieznaną wartość „middle”", 5},
        BrokenFile {"badBool",
            "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"1\">\n<Report DoublePass=\"tak\"/>\n"
            "</PlombinkiTemplate>",
            u"true albo false", 3},
        BrokenFile {"badRotation",
            "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"1\">\n<Page Name=\"Page1\" PaperWidth=\"297\" "
            "PaperHeight=\"210\">\n<MasterData Name=\"M\" Height=\"5\">\n<BarCode Name=\"B\" Left=\"0\" Top=\"0\" "
            "Width=\"1\" Height=\"1\" Rotation=\"45\"/>\n</MasterData>\n</Page>\n</PlombinkiTemplate>",
            u"Rotation", 5},
        BrokenFile {"fontTooLarge",
            "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"1\">\n<Page Name=\"Page1\" PaperWidth=\"297\" "
            "PaperHeight=\"210\">\n<MasterData Name=\"M\" Height=\"5\">\n<Text Name=\"T\" Left=\"0\" Top=\"0\" "
            "Width=\"1\" Height=\"1\">\n<Font Size=\"200\"/>\n</Text>\n</MasterData>\n</Page>\n"
            "</PlombinkiTemplate>",
            u"„Size”", 6},
        BrokenFile {"unknownElement",
            "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"1\">\n<Page Name=\"Page1\" PaperWidth=\"297\" "
            "PaperHeight=\"210\">\n<Shape Name=\"S\"/>\n</Page>\n</PlombinkiTemplate>",
            u"nieoczekiwany element „Shape”", 4},
        BrokenFile {"duplicateName",
            "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"1\">\n<Page Name=\"Page1\" PaperWidth=\"297\" "
            "PaperHeight=\"210\">\n<MasterData Name=\"page1\" Height=\"5\"/>\n</Page>\n</PlombinkiTemplate>",
            u"„page1” powtarza się", 4},
        BrokenFile {"badImage",
            "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"1\">\n<Report>\n<Image>bm90IGEgcG5n</Image>\n"
            "</Report>\n</PlombinkiTemplate>",
            u"PNG", 4},
        BrokenFile {"unknownAttribute",
            "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"1\">\n<Page Name=\"Page1\" PaperWidth=\"297\" "
            "PaperHeight=\"210\" Colums=\"4\"/>\n</PlombinkiTemplate>",
            u"element „Page” nie ma atrybutu „Colums”", 3},
        BrokenFile {"documentTypeDeclaration",
            "<?xml version=\"1.0\"?>\n<!DOCTYPE PlombinkiTemplate [<!ENTITY e \"x\">]>\n"
            "<PlombinkiTemplate version=\"1\"/>",
            u"DTD", 2},
        BrokenFile {"tooManyAttributes",
            "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"1\">\n<Report a1=\"\" a2=\"\" a3=\"\" a4=\"\" "
            "a5=\"\" a6=\"\" a7=\"\" a8=\"\" a9=\"\" a10=\"\" a11=\"\" a12=\"\" a13=\"\" a14=\"\" a15=\"\" "
            "a16=\"\" a17=\"\" a18=\"\" a19=\"\" a20=\"\" a21=\"\" a22=\"\" a23=\"\" a24=\"\" a25=\"\" a26=\"\" "
            "a27=\"\" a28=\"\" a29=\"\" a30=\"\" a31=\"\" a32=\"\" a33=\"\"/>\n</PlombinkiTemplate>",
            u"więcej niż 32 atrybutów", 3},
        BrokenFile {"utf16", "\xFF\xFE<", u"UTF-8", 0},
        BrokenFile {"declaredUtf7", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<PlombinkiTemplate version=\"1\"/>",
            u"UTF-8 (deklaruje „UTF-7”)", 1},
        BrokenFile {"moreColumnPositionsThanColumns",
            "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"1\">\n<Page Name=\"Page1\" PaperWidth=\"297\" "
            "PaperHeight=\"210\" Columns=\"1\" ColumnPositions=\"0 10\"/>\n</PlombinkiTemplate>",
            u"więcej pozycji niż kolumn (1)", 3},
        BrokenFile {
            "trailingGarbage", "<?xml version=\"1.0\"?>\n<PlombinkiTemplate version=\"1\"/>\n<Inny/>", u"XML", 0}),
    [](const ::testing::TestParamInfo<BrokenFile> &param) { return std::string(param.param.name); });

// Markup inside comments, CDATA and attribute values is no markup: the look over
// the file before the XML reader must not count it or refuse it.
TEST(LoadFromFile, MarkupInCommentsCdataAndValuesIsText)
{
    // Forty attributes, more than the 32 an element may have, are placed in a comment, a
    // processing instruction and CDATA, where they must not count.
    QString attributes;
    for (int i = 0; i < 40; ++i)
        attributes += QStringLiteral(" a%1=\"1\"").arg(i);
    // The DataField value holds '=', a bare '>' and an escaped &gt;, and the Content mixes CDATA
    // with escaped tags, so a scan that found tags by bare brackets would misread both.
    const QString content = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<!-- <Page%1> <!DOCTYPE x> -->\n<PlombinkiTemplate version=\"1\">\n"
        "<?program <Page%1>?>\n<Page Name=\"Page1\" PaperWidth=\"297\" PaperHeight=\"210\">\n"
        "<MasterData Name=\"M\" Height=\"5\">\n<Text Name=\"T\" Left=\"0\" Top=\"0\" Width=\"1\" Height=\"1\" "
        "DataField=\"a=b c=d &gt; '=' >\">"
        "<Content><![CDATA[<B>%1</B> <!DOCTYPE]]> &lt;I&gt;</Content></Text>\n</MasterData>\n</Page>\n"
        "</PlombinkiTemplate>\n")
                                .arg(attributes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dobry.tpl"));
    ASSERT_GE(writeFile(path, content.toUtf8()), 0);

    Report report;
    ASSERT_TRUE(report.LoadFromFile(path, true));
    const auto *text = report.FindComponentAs<TextObject>(QStringLiteral("T"));
    ASSERT_NE(text, nullptr);
    // The CDATA part stays literal, the entities after it decode, and both parts join into one
    // string.
    EXPECT_EQ(text->Text, QStringLiteral("<B>%1</B> <!DOCTYPE <I>").arg(attributes));
    // Inside an attribute value a bare > is allowed, and &gt; also decodes to >.
    EXPECT_EQ(text->DataField, QStringLiteral("a=b c=d > '=' >"));
}

TEST(LoadFromFile, LoadReplacesTheWholeContent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("maly.tpl"));
    ReportTemplate small;
    small.addPage(QStringLiteral("Inna")).PaperWidth = 100;
    Report writer;
    writer.SetTemplate(small);
    writer.SaveToFile(path);

    Report report;
    report.SetTemplate(everyProperty());
    EXPECT_TRUE(report.LoadFromFile(path, true));
    // Nothing of the earlier template is left: its page, its object and its description are all
    // gone.
    EXPECT_EQ(report.FindComponent(QStringLiteral("Page1")), nullptr);
    EXPECT_EQ(report.FindComponent(QStringLiteral("Tekst1")), nullptr);
    // "inna" finds the page named Inna, so component lookups ignore letter case.
    EXPECT_NE(report.FindComponentAs<ReportPage>(QStringLiteral("inna")), nullptr);
    EXPECT_EQ(report.Template().Settings.Description, QString());
}

// What the report read is told apart from the file as it is now: written anew (by
// the designer, say), gone, or a name set without reading it.
TEST(LoadFromFile, TheFileChangedSinceLoadIsToldApartFromTheOneRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("szablon.tpl"));
    // Each write saves from a separate Report, so the file changes on disk while the report under
    // test knows nothing of it.
    auto write = [&](const QString &description) {
        Report writer;
        writer.SetTemplate(everyProperty());
        writer.Template().Settings.Description = description;
        writer.SaveToFile(path);
    };
    struct Step
    {
        const char *what;
        std::function<void(Report &)> act;
        bool changed;
    };
    // "A" and "B" have the same length, so the rewritten file has the same size and the check must
    // not rest on size alone. A change held only in memory does not count, because only the file
    // on disk is compared.
    const std::vector<Step> steps = {
        {"nothing loaded", [](Report &) {}, true},
        {"loaded", [&](Report &r) { r.LoadFromFile(path, true); }, false},
        {"content changed in memory only", [](Report &r) { r.Template().Settings.Description = QStringLiteral("x"); },
            false},
        {"written anew, the same size", [&](Report &) { write(QStringLiteral("B")); }, true},
        {"loaded again", [&](Report &r) { r.LoadFromFile(path, true); }, false},
        {"named without reading", [&](Report &r) { r.SetFileName(path); }, true},
        {"loaded once more", [&](Report &r) { r.LoadFromFile(path, true); }, false},
        {"gone", [&](Report &) { QFile::remove(path); }, true},
    };
    // The file already exists at the first step, so "nothing loaded" reports a change because
    // nothing was read, not because the file is missing.
    write(QStringLiteral("A"));
    Report report;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act(report);
        EXPECT_EQ(report.FileChangedSinceLoad(), step.changed);
    }
}

} // namespace

// Pictures as any program writes them, in every PNG kind and filled with noise (so
// their data barely compress), inflate within what their size needs.
TEST(PngData, RealPicturesOfEveryKindInflateWithinTheirSize)
{
    // Formats from 1 bit per pixel to 16 bits per channel give the PNG encoder inputs of very
    // different bit depths.
    const QImage::Format formats[] = {QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_Grayscale8,
        QImage::Format_Grayscale16, QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGBA64};
    for (const QImage::Format format : formats) {
        // Sizes of 1 × 1, 80 × 207 and 401 × 300; a width of 401 makes rows of packed 1-bit pixels
        // that do not end on a byte boundary.
        for (const QSize size : {QSize(1, 1), QSize(80, 207), QSize(401, 300)}) {
            QImage image(size, QImage::Format_ARGB32);
            quint32 seed = 12345;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    // A linear congruential step from a fixed seed, restarted for each format and
                    // size, makes the same noise on every run, so a failure can be reproduced.
                    seed = seed * 1664525u + 1013904223u;
                    image.setPixel(x, y, seed);
                }
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // The picture is encoded into a buffer in memory, and inflatesWithinSize judges those
            // PNG bytes.
            ASSERT_TRUE(image.convertToFormat(format).save(&buffer, "PNG"));
            // The message gives the format number and the width, so the failing combination can be
            // identified.
            EXPECT_TRUE(pngdata::inflatesWithinSize(png)) << int(format) << " " << size.width();
        }
    }
}
