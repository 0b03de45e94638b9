/*
 * Exercises the template designer window end to end through simulated mouse, keyboard and panel
 * input on a fixed label template. The fixture saves and reloads that template, keeps its
 * serialized bytes in `original`, and replaces the colour, picture and save-as dialogs and the
 * message box with recorders that return preset answers. Most tests open the window with `open()`,
 * act on the canvas, panel or tool bar, then check the model through `doc()`. Undo is often
 * checked by comparing `bytes(doc().content())` with `original`. The restriction tests also check
 * that forbidden commands are absent and that their keys change nothing.
 */
#include "platform/helpviewer.h"
#include "platform/messagebox.h"
#include "report/barcodeobject.h"
#include "report/designer/designcanvas.h"
#include "report/designer/designdocument.h"
#include "report/designer/designerwindow.h"
#include "report/designer/objectpanel.h"
#include "report/pictureobject.h"
#include "report/report.h"
#include "report/reportdataset.h"
#include "report/reportdesigner.h"
#include "report/templatefile.h"
#include "report/textobject.h"

#include "memorycursor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// The twelve restrictions the program designs under.
// `EachOfTheProgramsRestrictionsLeavesNoWayToWhatItForbids` rebuilds this set from its own case
// list and asserts equality, so adding a flag here without a matching case fails that test.
const ReportDesigner::RestrictionSet kProgramRestrictions = ReportDesigner::drDontDeletePage
    | ReportDesigner::drDontCreatePage | ReportDesigner::drDontChangePageOptions | ReportDesigner::drDontCreateReport
    | ReportDesigner::drDontLoadReport | ReportDesigner::drDontPreviewReport | ReportDesigner::drDontEditVariables
    | ReportDesigner::drDontChangeReportOptions | ReportDesigner::drDontEditReportData
    | ReportDesigner::drDontShowRecentFiles | ReportDesigner::drDontEditReportScript
    | ReportDesigner::drDontEditInternalDatasets;

// A solid-colour image, 8 × 16 pixels by default, used both as template content and, saved to
// disk, as the picture the fake open-picture dialog returns.
QImage picture(QRgb color, int w = 8, int h = 16)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Positions and sizes in millimetres, as the template keeps them.
template<class T>
T &addObject(MasterDataBand &band, const QString &name, double left, double top, double width, double height)
{
    // The object is created by the band and returned by reference, so the geometry set below lands
    // directly in the template.
    auto &object = band.add<T>(name);
    object.Left = left;
    object.Top = top;
    object.Width = width;
    object.Height = height;
    return object;
}

// A label page 100 × 100 mm with margins of 10 mm and one band 40 mm high holding a
// text with an expression, a second text, a picture and a bar code. The template is
// saved to a file and loaded, as the options dialog does before designing.
ReportTemplate labelTemplate()
{
    ReportTemplate t;
    ReportPage &page = t.addPage(QStringLiteral("Page1"));
    page.PaperWidth = 100;
    page.PaperHeight = 100;
    // With 10 mm margins the band's top left corner sits at page point (10, 10); `bandPoint` adds
    // this offset. The band is 80 mm wide (100 − 2 × 10) and 40 mm high, the bounds the
    // outside-the-band test measures against.
    page.LeftMargin = page.TopMargin = page.RightMargin = page.BottomMargin = 10;
    MasterDataBand &band = page.addBand(QStringLiteral("MasterData1"));
    band.Height = 40;
    band.DataSetName = QStringLiteral("plombinki");
    // Geometry the tests rely on: Memo1 spans 5–35 × 5–10 mm in the band, Memo2 12–32 × 15–21,
    // Picture1 60–70 × 2–22 and BarCode1 5–45 × 25–37. Band points such as (50, 35) or (80, 35)
    // therefore hit no object.
    auto &number = addObject<TextObject>(band, QStringLiteral("Memo1"), 5, 5, 30, 5);
    number.Text = QStringLiteral("Plombinka nr: [plombinki.\"Numer\"]");
    auto &title = addObject<TextObject>(band, QStringLiteral("Memo2"), 12, 15, 20, 6);
    title.Text = QStringLiteral("Tytuł");
    auto &pic = addObject<PictureObject>(band, QStringLiteral("Picture1"), 60, 2, 10, 20);
    pic.Picture = picture(qRgb(200, 0, 0));
    auto &bar = addObject<BarCodeObject>(band, QStringLiteral("BarCode1"), 5, 25, 40, 12);
    bar.Expression = QStringLiteral("<plombinki.\"Numer\">");
    return t;
}

// Serializes a template to the file format so that two templates can be compared exactly. Equal
// strings mean the designer left no trace, which is how the tests check that undo or a refused
// edit restored everything.
std::string bytes(const ReportTemplate &t) { return templatefile::write(t).toStdString(); }

// What each answer to "save the changes?" does when the designer is closed.
struct CloseAnswer
{
    // `answer` is the reply queued for the save question, `closed` whether the window must then be
    // hidden, and `saved` whether the file on disk must differ from `original`.
    int answer;
    bool closed;
    bool saved;
};
// Cancel keeps the window open and writes nothing, No closes without writing, and Yes closes and
// writes the changes.
const CloseAnswer kCloseAnswers[] = {{IDCANCEL, false, false}, {IDNO, true, false}, {IDYES, true, true}};

// One recorded message box: its text, caption and the flag word it was shown with, so tests can
// check the button set (`MB_TYPEMASK`) and the icon (`MB_ICONMASK`).
struct Box
{
    QString text;
    QString caption;
    unsigned flags;
};

// Fixture shared by every test. Declaration order matters. `window` is declared last and so
// destroyed first, while the report, designer settings, samples and dialogs it was built from are
// still alive. `dir` is declared first and outlives the file written into it.
class DesignerTest : public ::testing::Test
{
protected:
    DesignerTest()
    {
        // The data set's user name and the aliases Numer and TytulPlombinki are what the
        // template's expressions and the panel's field lists refer to. The samples below give them
        // the values 1024 and Pomiary.
        dataSet.UserName = QStringLiteral("plombinki");
        dataSet.FieldAliases = {{QStringLiteral("string1"), QStringLiteral("Numer")},
            {QStringLiteral("string2"), QStringLiteral("TytulPlombinki")}};
        report.SetDataSet(&dataSet);
        file = dir.filePath(QStringLiteral("etykieta.tpl"));
        // The template makes a round trip through a real file, so `report.FileName()` points at it
        // and Ctrl+S has somewhere to write. `original` is taken from what was loaded, not from
        // `labelTemplate()` directly.
        templatefile::save(labelTemplate(), file);
        report.LoadFromFile(file, true);
        original = bytes(report.Template());

        // The program's restrictions apply to every test; individual tests add flags or replace
        // the set before calling `open()`.
        designer.Restrictions = kProgramRestrictions;
        designer.TemplatesExt = QStringLiteral("tpl");
        designer.TemplateDir = designer.OpenDir = designer.SaveDir = dir.path();
        designer.DefaultFont.Name = QStringLiteral("Arial");
        designer.DefaultFont.Size = 9.75; // 13 px
        designer.DefaultTextGapX = 2.65;

        // Each fake dialog returns whatever the test preset (an invalid colour or an empty name
        // unless set). The picture and save-as fakes also record the folder they were offered, and
        // the save-as fake records the extension after a '|', for checks such as `pictureFolders
        // == {dir.path()}`.
        dialogs.chooseColor = [this](QWidget *, const QColor &, const QString &) { return nextColor; };
        dialogs.openPicture = [this](QWidget *, const QString &folder) {
            pictureFolders.append(folder);
            return nextPicture;
        };
        dialogs.saveTemplateAs = [this](QWidget *, const QString &folder, const QString &ext) {
            saveFolders.append(folder + QLatin1Char('|') + ext);
            return nextSaveName;
        };
        // Every message box goes through this handler, so none blocks the test. The handler that
        // was installed before is kept in `previous` and put back by the destructor.
        previous = SetMessageBoxHandler([this](const QString &text, const QString &caption, unsigned flags) {
            boxes.push_back({text, caption, flags});
            if (answers.isEmpty())
                return (flags & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
            return answers.takeFirst();
        });
    }

    // Puts back the message box handler so that later tests and the rest of the program see the
    // one that was installed before.
    ~DesignerTest() override { SetMessageBoxHandler(previous); }

    // Builds a fresh window from the fixture's report and settings and waits until it is active,
    // so that key clicks reach it. The zoom is fixed at 200 % so that pixel offsets computed with
    // `mmOffset` and `bandPoint` stay consistent within a test.
    DesignerWindow &open()
    {
        window = std::make_unique<DesignerWindow>(report, &designer, samples, dialogs);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        canvas()->setZoom(2.0);
        // The zoom box is set to match the canvas scale. Otherwise it would show a different
        // scale, which the zoom box test reads back.
        window->zoomBox->setEditText(QStringLiteral("200%"));
        return *window;
    }

    DesignCanvas *canvas() const { return window->canvas(); }
    ObjectPanel *panel() const { return window->panel(); }
    DesignDocument &doc() const { return window->document(); }
    const ReportObject *object(const QString &name) const { return doc().object(name); }
    // Widget pixel at the centre of the named object's rectangle on the canvas; the object must
    // exist on the page shown.
    QPoint centre(const QString &name) const { return canvas()->objectRect(name).center().toPoint(); }
    // Widget point of a page point given from the band's top left corner (mm).
    QPoint bandPoint(double x, double y) const { return canvas()->toWidget(QPointF(10 + x, 10 + y)).toPoint(); }
    // Converts a distance in millimetres to canvas pixels at the current zoom. For example,
    // `mmOffset(10.3, 4.6)` is the pixel offset that a snapped move turns into 10 mm right and 5
    // mm down.
    QPoint mmOffset(double dx, double dy) const { return (QPointF(dx, dy) * canvas()->pixelsPerMm()).toPoint(); }

    void click(const QPoint &at, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(canvas(), Qt::LeftButton, modifiers, at);
    }
    // The move passes through the midpoint before reaching the target, so the canvas sees a drag
    // in progress and not a jump straight to the release point.
    void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(canvas(), Qt::LeftButton, modifiers, from);
        QTest::mouseMove(canvas(), (from + to) / 2);
        QTest::mouseMove(canvas(), to);
        QTest::mouseRelease(canvas(), Qt::LeftButton, modifiers, to);
    }
    void key(int k, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(canvas(), Qt::Key(k), modifiers); }
    void shortcut(int k, Qt::KeyboardModifiers modifiers)
    {
        // Sends the key to whichever widget has focus, falling back to the canvas. Window-wide
        // shortcuts are thus tested as a user would trigger them, including while a panel field
        // holds the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : canvas(), Qt::Key(k), modifiers);
    }
    // Opens the designer and moves an object, so that closing has a change to ask
    // about; the question gets `answer`.
    void openChangedToBeAnswered(int answer)
    {
        // One Right arrow on Memo1 makes the document modified. The recorded boxes are cleared so
        // that the close question is the only box counted, and its reply is queued.
        open();
        click(centre(QStringLiteral("Memo1")));
        key(Qt::Key_Right);
        boxes.clear();
        answers = {answer};
    }
    // Clicks a check box on its box (a wide one's middle may lie beyond its text).
    void tick(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    // Types the value the way a Polish user would, with a decimal comma (7.5 becomes "7,5"), and
    // confirms with Return so the panel commits it as one change.
    void setSpin(QDoubleSpinBox *box, double value)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QLocale(QLocale::Polish).toString(value));
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Looks the object up in the canvas's last rendering and returns the text actually drawn: the
    // expanded sample or expression for texts, the encoded text for bar codes. It returns "<brak>"
    // when the object was not prepared, for example when its band could not be laid out.
    QString preparedText(const QString &name)
    {
        for (const PreparedPage &band : canvas()->rendering().bands)
            for (const PreparedObject &o : band.objects)
                if (preparedName(o) == name) {
                    if (const auto *t = std::get_if<PreparedText>(&o))
                        return t->text.text;
                    if (const auto *b = std::get_if<PreparedBarCode>(&o))
                        return b->text;
                }
        return QStringLiteral("<brak>");
    }

    QTemporaryDir dir;
    QString file;
    ReportDataSet dataSet;
    Report report;
    // Serialized template as loaded, the reference every undo and refusal check compares against;
    // tests that change the starting template reset it.
    std::string original;
    ReportDesigner designer;
    DesignerDialogs dialogs;
    SampleValues samples {{QStringLiteral("Numer"), QStringLiteral("1024")},
        {QStringLiteral("TytulPlombinki"), QStringLiteral("Pomiary")}};
    QColor nextColor;
    QString nextPicture;
    QString nextSaveName;
    QStringList pictureFolders;
    QStringList saveFolders;
    std::vector<Box> boxes;
    // Replies handed out in order to question boxes; once it is empty, the handler's default
    // applies.
    QList<int> answers;
    MessageBoxHandler previous;
    std::unique_ptr<DesignerWindow> window;
};

// --- moving and resizing -----------------------------------------------------------------

TEST_F(DesignerTest, DraggingAnObjectMovesItOnTheGridAndUndoPutsItBack)
{
    // Memo1 starts at (5, 5). A drag of 10.3 × 4.6 mm would put it at (15.3, 9.6), and snapping
    // gives (15, 10). Undoing must also clear the modified flag, because the history is back at
    // its start.
    open();
    drag(centre(QStringLiteral("Memo1")), centre(QStringLiteral("Memo1")) + mmOffset(10.3, 4.6));
    EXPECT_DOUBLE_EQ(object(QStringLiteral("Memo1"))->Left, 15);
    EXPECT_DOUBLE_EQ(object(QStringLiteral("Memo1"))->Top, 10);
    EXPECT_EQ(doc().selection(), QStringList {QStringLiteral("Memo1")});
    EXPECT_TRUE(doc().isModified());
    window->undoAction->trigger();
    EXPECT_EQ(bytes(doc().content()), original);
    EXPECT_FALSE(doc().isModified());
    window->redoAction->trigger();
    EXPECT_DOUBLE_EQ(object(QStringLiteral("Memo1"))->Left, 15);
}

TEST_F(DesignerTest, CtrlWhileDraggingMovesWithoutSnapping)
{
    open();
    // With Ctrl held the same 10.3 mm is kept unsnapped. The result is only near 15.3 because
    // pixel rounding at 200 % loses a fraction, but it must differ from the snapped 15.
    drag(centre(QStringLiteral("Memo1")), centre(QStringLiteral("Memo1")) + mmOffset(10.3, 0), Qt::ControlModifier);
    const double left = object(QStringLiteral("Memo1"))->Left;
    EXPECT_NEAR(left, 15.3, 0.1);
    EXPECT_NE(left, 15);
}

TEST_F(DesignerTest, DraggingTheCornerHandleResizesOnTheGrid)
{
    open();
    click(centre(QStringLiteral("Memo1")));
    // After the click Memo1 is selected, so its handles show; its rectangle's bottom right corner
    // is the resize handle.
    const QPoint corner = canvas()->objectRect(QStringLiteral("Memo1")).bottomRight().toPoint();
    // The right edge goes from 35 to 39.2 and the bottom from 10 to 12.1. They snap to 39 and 12,
    // which gives width 34 and height 7 while the top left corner stays at (5, 5).
    drag(corner, corner + mmOffset(4.2, 2.1));
    const ReportObject *o = object(QStringLiteral("Memo1"));
    // (The model is replaced at every change: objects are looked up anew.)
    EXPECT_DOUBLE_EQ(o->Left, 5);
    EXPECT_DOUBLE_EQ(o->Top, 5);
    EXPECT_DOUBLE_EQ(o->Width, 34);
    EXPECT_DOUBLE_EQ(o->Height, 7);
    // The left handle moves the left edge and keeps the right one.
    const QPoint left = QPointF(canvas()->objectRect(QStringLiteral("Memo1")).left(),
        canvas()->objectRect(QStringLiteral("Memo1")).center().y())
                            .toPoint();
    // The left edge moves from 5 by 3.9 to 8.9 and snaps to 9. The right edge stays at 39, so the
    // width drops from 34 to 30.
    drag(left, left + mmOffset(3.9, 0));
    o = object(QStringLiteral("Memo1"));
    EXPECT_DOUBLE_EQ(o->Left, 9);
    EXPECT_DOUBLE_EQ(o->Width, 30);
}

TEST_F(DesignerTest, ArrowKeysMoveAndResizeBySteps)
{
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        double left, top, width, height;
    };
    // Plain arrows move by 1 mm, Ctrl arrows by 0.1 mm, Shift arrows resize by 1 mm and Shift+Ctrl
    // arrows by 0.1 mm. Every case starts from Memo1's original (5, 5, 30, 5), because each step
    // is undone before the next one.
    const Case cases[] = {
        {Qt::Key_Right, {}, 6, 5, 30, 5},
        {Qt::Key_Up, {}, 5, 4, 30, 5},
        {Qt::Key_Left, Qt::ControlModifier, 4.9, 5, 30, 5},
        {Qt::Key_Down, Qt::ControlModifier, 5, 5.1, 30, 5},
        {Qt::Key_Right, Qt::ShiftModifier, 5, 5, 31, 5},
        {Qt::Key_Down, Qt::ShiftModifier, 5, 5, 30, 6},
        {Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier, 5, 5, 29.9, 5},
    };
    open();
    click(centre(QStringLiteral("Memo1")));
    for (const Case &c : cases) {
        key(c.key, c.modifiers);
        const ReportObject *o = object(QStringLiteral("Memo1"));
        EXPECT_DOUBLE_EQ(o->Left, c.left) << c.key;
        EXPECT_DOUBLE_EQ(o->Top, c.top) << c.key;
        EXPECT_DOUBLE_EQ(o->Width, c.width) << c.key;
        EXPECT_DOUBLE_EQ(o->Height, c.height) << c.key;
        window->undoAction->trigger();
        // Each key press is exactly one undo step: a single undo must restore the file bytes.
        EXPECT_EQ(bytes(doc().content()), original);
    }
}

TEST_F(DesignerTest, ObjectsStopAtThePageEdge)
{
    open();
    click(centre(QStringLiteral("Memo1")));
    // The drag asks for (−35, −35) in band coordinates. The object is held at −10, −10, which is
    // the page's corner because the band begins 10 mm in.
    drag(centre(QStringLiteral("Memo1")), centre(QStringLiteral("Memo1")) + mmOffset(-40, -40));
    // The band starts 10 mm into the page: the object stops at the page's corner.
    EXPECT_DOUBLE_EQ(object(QStringLiteral("Memo1"))->Left, -10);
    EXPECT_DOUBLE_EQ(object(QStringLiteral("Memo1"))->Top, -10);
    key(Qt::Key_Left);
    EXPECT_DOUBLE_EQ(object(QStringLiteral("Memo1"))->Left, -10);
    // Reaching the edge is silent: no message box for the move that was clamped.
    EXPECT_TRUE(boxes.empty());
}

// --- selecting, aligning, ordering ----------------------------------------------------------

TEST_F(DesignerTest, ShiftClickAndRubberBandSelectSeveral)
{
    open();
    click(centre(QStringLiteral("Memo1")));
    // Shift+click adds to the selection and a second Shift+click on a selected object removes it.
    // The selection list keeps click order.
    click(centre(QStringLiteral("Memo2")), Qt::ShiftModifier);
    EXPECT_EQ(doc().selection(), (QStringList {QStringLiteral("Memo1"), QStringLiteral("Memo2")}));
    click(centre(QStringLiteral("Memo1")), Qt::ShiftModifier);
    EXPECT_EQ(doc().selection(), QStringList {QStringLiteral("Memo2")});

    // A rubber band from empty band space over both texts, not the picture.
    drag(bandPoint(1, 1), bandPoint(40, 22));
    EXPECT_EQ(doc().selection(), (QStringList {QStringLiteral("Memo1"), QStringLiteral("Memo2")}));
    // A click on empty band space selects the band.
    click(bandPoint(50, 35));
    EXPECT_TRUE(doc().selection().isEmpty());
    EXPECT_EQ(doc().selectedBand(), QStringLiteral("MasterData1"));
}

TEST_F(DesignerTest, AlignAndEqualSizeFollowTheObjectClickedFirst)
{
    struct Case
    {
        QAction *DesignerWindow::*action;
        double left, top, width, height; // of Memo2 afterwards
    };
    // Memo1 (5, 5, 30, 5) is the reference and Memo2 (12, 15, 20, 6) moves. Right alignment gives
    // 35 − 20 = 15, centre 20 − 10 = 10, bottom 10 − 6 = 4 and middle 7.5 − 3 = 4.5. Same width
    // and height copy 30 and 5.
    const Case cases[] = {
        {&DesignerWindow::alignLeftAction, 5, 15, 20, 6},
        {&DesignerWindow::alignRightAction, 15, 15, 20, 6},
        {&DesignerWindow::alignCenterAction, 10, 15, 20, 6},
        {&DesignerWindow::alignTopAction, 12, 5, 20, 6},
        {&DesignerWindow::alignBottomAction, 12, 4, 20, 6},
        {&DesignerWindow::alignMiddleAction, 12, 4.5, 20, 6},
        {&DesignerWindow::sameWidthAction, 12, 15, 30, 6},
        {&DesignerWindow::sameHeightAction, 12, 15, 20, 5},
    };
    open();
    for (const Case &c : cases) {
        // Each case starts from an empty selection so that Memo1 is the first object clicked and
        // therefore the reference.
        doc().clearSelection();
        ASSERT_TRUE(doc().selection().isEmpty());
        click(centre(QStringLiteral("Memo1")));
        click(centre(QStringLiteral("Memo2")), Qt::ShiftModifier);
        ASSERT_TRUE((window.get()->*c.action)->isEnabled());
        (window.get()->*c.action)->trigger();
        const ReportObject *o = object(QStringLiteral("Memo2"));
        EXPECT_DOUBLE_EQ(o->Left, c.left) << (window.get()->*c.action)->text().toStdString();
        EXPECT_DOUBLE_EQ(o->Top, c.top) << (window.get()->*c.action)->text().toStdString();
        EXPECT_DOUBLE_EQ(o->Width, c.width);
        EXPECT_DOUBLE_EQ(o->Height, c.height);
        EXPECT_DOUBLE_EQ(object(QStringLiteral("Memo1"))->Left, 5);
        window->undoAction->trigger();
        EXPECT_EQ(bytes(doc().content()), original);
    }
    doc().clearSelection();
    click(centre(QStringLiteral("Memo1")));
    // With only one object selected the align commands are disabled; they need a reference and
    // something to move.
    EXPECT_FALSE(window->alignLeftAction->isEnabled());
}

TEST_F(DesignerTest, FrontAndBackChangeThePaintingOrder)
{
    open();
    const auto order = [this] {
        QStringList names;
        // The order of a band's objects is their painting order, so bringing to the front moves an
        // object to the end of the list and sending to the back moves it to the start.
        for (const auto &o : doc().page()->Bands.front().Objects)
            names.append(o->Name);
        return names.join(u' ');
    };
    click(centre(QStringLiteral("Memo1")));
    window->bringToFrontAction->trigger();
    EXPECT_EQ(order(), QStringLiteral("Memo2 Picture1 BarCode1 Memo1"));
    click(centre(QStringLiteral("BarCode1")));
    window->sendToBackAction->trigger();
    EXPECT_EQ(order(), QStringLiteral("BarCode1 Memo2 Picture1 Memo1"));
    window->undoAction->trigger();
    window->undoAction->trigger();
    EXPECT_EQ(bytes(doc().content()), original);
}

// --- inserting, deleting, copying -----------------------------------------------------------

TEST_F(DesignerTest, InsertedObjectsTakeTheComponentsDefaults)
{
    // The picture is 10 × 20 pixels, so an inserted picture keeps a height of twice its width.
    const QString png = dir.filePath(QStringLiteral("obraz.png"));
    ASSERT_TRUE(picture(qRgb(0, 0, 255), 10, 20).save(png));
    nextPicture = png;
    open();
    // New objects are named after the next free number of their kind: Memo3 after Memo1 and Memo2,
    // Picture2, BarCode2.
    window->insertTextAction->trigger();
    const auto *text = dynamic_cast<const TextObject *>(object(QStringLiteral("Memo3")));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(doc().selection(), QStringList {QStringLiteral("Memo3")});
    EXPECT_EQ(text->Font.Name, QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(text->Font.Size, 9.75);
    EXPECT_FALSE(text->Font.Bold || text->Font.Italic || text->Font.Underline);
    // The component's inner gap, so that its left edge lines up with the template's texts.
    EXPECT_DOUBLE_EQ(text->GapX, designer.DefaultTextGapX);

    window->insertPictureAction->trigger();
    const auto *pic = dynamic_cast<const PictureObject *>(object(QStringLiteral("Picture2")));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->Picture.size(), QSize(10, 20));
    EXPECT_DOUBLE_EQ(pic->Height, 2 * pic->Width);
    // The open-picture dialog was offered the designer's folder, which the fixture set to the
    // temporary folder.
    EXPECT_EQ(pictureFolders, QStringList {dir.path()});

    window->insertBarCodeAction->trigger();
    const auto *bar = dynamic_cast<const BarCodeObject *>(object(QStringLiteral("BarCode2")));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->BarType, BarCodeType::Code39);
    // A new bar code gets Code39 and an expression on the Numer field. Its prepared text is
    // therefore the sample value 1024.
    EXPECT_EQ(bar->Expression, QStringLiteral("<plombinki.\"Numer\">"));
    EXPECT_EQ(bar->Font, designer.DefaultFont);
    EXPECT_EQ(preparedText(QStringLiteral("BarCode2")), QStringLiteral("1024"));

    // Three inserts are three undo steps, and undoing them all returns to the loaded bytes.
    for (int i = 0; i < 3; ++i)
        window->undoAction->trigger();
    EXPECT_EQ(bytes(doc().content()), original);
}

TEST_F(DesignerTest, DeleteKeyRemovesTheSelectionAndUndoBringsItBack)
{
    open();
    click(centre(QStringLiteral("Memo1")));
    click(centre(QStringLiteral("BarCode1")), Qt::ShiftModifier);
    shortcut(Qt::Key_Delete, {});
    EXPECT_EQ(object(QStringLiteral("Memo1")), nullptr);
    EXPECT_EQ(object(QStringLiteral("BarCode1")), nullptr);
    EXPECT_NE(object(QStringLiteral("Memo2")), nullptr);
    shortcut(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(bytes(doc().content()), original);
    // Undoing a delete also restores the deleted objects as the selection, in the order they were
    // selected.
    EXPECT_EQ(doc().selection(), (QStringList {QStringLiteral("Memo1"), QStringLiteral("BarCode1")}));
}

TEST_F(DesignerTest, CopyAndPasteMakeRenamedCopies)
{
    open();
    click(centre(QStringLiteral("Memo1")));
    shortcut(Qt::Key_C, Qt::ControlModifier);
    shortcut(Qt::Key_V, Qt::ControlModifier);
    const auto *copy = dynamic_cast<const TextObject *>(object(QStringLiteral("Memo3")));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Text, QStringLiteral("Plombinka nr: [plombinki.\"Numer\"]"));
    // The pasted copy is offset by 2 mm from Memo1's (5, 5) and renamed to the next free text
    // name, Memo3; a second paste makes Memo4.
    EXPECT_DOUBLE_EQ(copy->Left, 7);
    EXPECT_DOUBLE_EQ(copy->Top, 7);
    EXPECT_EQ(doc().selection(), QStringList {QStringLiteral("Memo3")});
    shortcut(Qt::Key_V, Qt::ControlModifier);
    EXPECT_NE(object(QStringLiteral("Memo4")), nullptr);
    window->undoAction->trigger();
    window->undoAction->trigger();
    EXPECT_EQ(bytes(doc().content()), original);
    // Redone, the copy is selected again.
    window->redoAction->trigger();
    // Redo of the first paste selects its object again, as the paste itself did.
    EXPECT_EQ(doc().selection(), QStringList {QStringLiteral("Memo3")});
}

// Undo that takes away the panel's field being worked in (its object no longer
// selected) leaves the keys with the page. The field's focus used to pass to the zoom
// box of the tool bar, whose text then took Ctrl+Z, Delete and the arrows.
TEST_F(DesignerTest, KeysStayWithThePageWhenUndoTakesAwayTheFieldInUse)
{
    open();
    click(centre(QStringLiteral("Memo1")));
    // Four undo steps are built in order: the move of Memo1, the band height dragged from 40 to 45
    // mm, and the bar code's new expression, committed with Return while the field keeps the
    // focus.
    key(Qt::Key_Right);
    click(bandPoint(80, 35));
    const QPoint foot = bandPoint(80, 40);
    drag(foot, foot + mmOffset(0, 5));
    ASSERT_DOUBLE_EQ(doc().page()->Bands.front().Height, 45);
    click(centre(QStringLiteral("BarCode1")));
    QTest::mouseClick(panel()->expressionEdit, Qt::LeftButton);
    QTest::keyClick(panel()->expressionEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(panel()->expressionEdit, QStringLiteral("<plombinki.\"TytulPlombinki\">"));
    QTest::keyClick(panel()->expressionEdit, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), panel()->expressionEdit);

    QWidget *undoButton = nullptr;
    for (QToolBar *bar : window->findChildren<QToolBar *>())
        if (QWidget *button = bar->widgetForAction(window->undoAction))
            undoButton = button;
    ASSERT_NE(undoButton, nullptr);
    // The tool bar button is clicked, not the action, so the click itself can move the focus. The
    // first undo removes the expression change and the second the band height, which leaves the
    // band selected and the bar code's field hidden.
    QTest::mouseClick(undoButton, Qt::LeftButton);
    QTest::mouseClick(undoButton, Qt::LeftButton);
    ASSERT_EQ(doc().selectedBand(), QStringLiteral("MasterData1"));
    EXPECT_EQ(QApplication::focusWidget(), canvas());
    // If the focus had gone to the zoom box, this Ctrl+Z would edit its text instead. Here it
    // undoes the move, and the zoom staying at 2.0 confirms the box got no keys.
    shortcut(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(bytes(doc().content()), original);
    EXPECT_DOUBLE_EQ(canvas()->zoom(), 2.0);

    // An object's own field gone the same way: the arrows move the object again.
    click(centre(QStringLiteral("Memo1")));
    key(Qt::Key_Down);
    click(centre(QStringLiteral("BarCode1")));
    QTest::mouseClick(panel()->expressionEdit, Qt::LeftButton);
    // A single undo of the Down move on Memo1 reselects Memo1 and hides the bar code's field that
    // had the focus. The Down key must then reach the canvas: 5 + 1 gives 6.
    QTest::mouseClick(undoButton, Qt::LeftButton);
    ASSERT_EQ(doc().selection(), QStringList {QStringLiteral("Memo1")});
    EXPECT_EQ(QApplication::focusWidget(), canvas());
    shortcut(Qt::Key_Down, {});
    EXPECT_DOUBLE_EQ(object(QStringLiteral("Memo1"))->Top, 6);
}

// A scale typed into the zoom box is taken whole, with Enter or on leaving the box; one
// the page cannot take is neither kept in the box nor added to its list, which shows
// the scale in use. ("1000" went through 100 % while typed and then stayed in the box
// and in its list.)
TEST_F(DesignerTest, TheZoomBoxShowsTheScaleInUse)
{
    open();
    QComboBox *box = window->zoomBox;
    const int items = box->count();
    struct Case
    {
        const char16_t *typed;
        double zoom;
        const char16_t *shown;
    };
    // "1000" and "abc" are refused and 200 % stays. "300" and "75%" are taken, with or without the
    // sign. "10" is refused again and 75 % stays. The item count must never grow, so refused or
    // typed scales are not added to the list.
    const Case cases[] = {
        {u"1000", 2.0, u"200%"},
        {u"abc", 2.0, u"200%"},
        {u"300", 3.0, u"300%"},
        {u"75%", 0.75, u"75%"},
        {u"10", 0.75, u"75%"},
    };
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box->lineEdit(), typed);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        EXPECT_DOUBLE_EQ(canvas()->zoom(), c.zoom) << typed.toStdString();
        EXPECT_EQ(box->currentText(), QString::fromUtf16(c.shown)) << typed.toStdString();
        EXPECT_EQ(box->count(), items) << typed.toStdString();
    }
    // The list's next scale, with the arrow key.
    QTest::keyClick(box->lineEdit(), Qt::Key_Down);
    EXPECT_DOUBLE_EQ(canvas()->zoom(), 1.0);
    EXPECT_EQ(box->currentText(), QStringLiteral("100%"));
    // A scale typed and left unfinished is taken when the box is left.
    QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box->lineEdit(), QStringLiteral("50"));
    // Clicking the canvas takes the focus from the box, and that alone applies the half-typed 50.
    click(centre(QStringLiteral("Memo1")));
    EXPECT_DOUBLE_EQ(canvas()->zoom(), 0.5);
    EXPECT_EQ(box->currentText(), QStringLiteral("50%"));
}

// --- the object panel -----------------------------------------------------------------------

TEST_F(DesignerTest, PanelEditsChangeTheObjectRedrawAndUndo)
{
    open();
    click(centre(QStringLiteral("Memo2")));
    EXPECT_TRUE(panel()->textGroup->isVisibleTo(panel()));
    EXPECT_FALSE(panel()->barCodeGroup->isVisibleTo(panel()));
    EXPECT_EQ(panel()->nameEdit->text(), QStringLiteral("Memo2"));
    EXPECT_DOUBLE_EQ(panel()->topEdit->value(), 15);

    // Text typed, then the alias list inserts a field at the cursor.
    panel()->textEdit->setFocus();
    panel()->textEdit->selectAll();
    // Short enough for the object's one line (a longer text would end with "…").
    QTest::keyClicks(panel()->textEdit, QStringLiteral("K: "));
    // Index 1 of the alias list is TytulPlombinki, the second alias. Inserting it replaces
    // nothing, so it goes after the typed "K: ". The prepared text then shows the sample value:
    // "K: Pomiary".
    panel()->aliasBox->setCurrentIndex(1);
    QTest::mouseClick(panel()->insertAliasButton, Qt::LeftButton);
    const auto text = [this] { return dynamic_cast<const TextObject *>(object(QStringLiteral("Memo2"))); };
    EXPECT_EQ(text()->Text, QStringLiteral("K: [plombinki.\"TytulPlombinki\"]"));
    EXPECT_EQ(preparedText(QStringLiteral("Memo2")), QStringLiteral("K: Pomiary"));

    QTest::mouseClick(panel()->boldButton, Qt::LeftButton);
    EXPECT_TRUE(text()->Font.Bold);
    setSpin(panel()->fontSizeEdit, 12);
    // A family typed letter by letter is one change, taken with Enter.
    const int steps = doc().undoStack().count();
    panel()->fontNameBox->lineEdit()->setFocus();
    panel()->fontNameBox->lineEdit()->selectAll();
    QTest::keyClicks(panel()->fontNameBox->lineEdit(), QStringLiteral("Courier New"));
    EXPECT_EQ(text()->Font.Name, QStringLiteral("Arial"));
    QTest::keyClick(panel()->fontNameBox->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(text()->Font.Name, QStringLiteral("Courier New"));
    EXPECT_EQ(doc().undoStack().count(), steps + 1);
    EXPECT_DOUBLE_EQ(text()->Font.Size, 12);
    // Index 2 of the alignment box is centred.
    panel()->horzAlignBox->setCurrentIndex(2);
    EXPECT_EQ(text()->HorzAlign, HAlign::Center);
    tick(panel()->frameBottom);
    EXPECT_TRUE(text()->Frame.has(FrameLine::Bottom));
    nextColor = QColor(200, 0, 0);
    QTest::mouseClick(panel()->fontColorButton, Qt::LeftButton);
    EXPECT_EQ(text()->Font.Color, QColor(200, 0, 0));
    setSpin(panel()->leftEdit, 7.5);
    EXPECT_DOUBLE_EQ(text()->Left, 7.5);
    // A rename is applied with Return and the selection follows the new name.
    panel()->nameEdit->setFocus();
    panel()->nameEdit->selectAll();
    QTest::keyClicks(panel()->nameEdit, QStringLiteral("Klient"));
    QTest::keyClick(panel()->nameEdit, Qt::Key_Return);
    EXPECT_NE(object(QStringLiteral("Klient")), nullptr);
    EXPECT_EQ(doc().selection(), QStringList {QStringLiteral("Klient")});

    // Undoing every step, one per panel edit, must restore the file bytes; none of the edits
    // raised a message box.
    while (doc().undoStack().canUndo())
        doc().undoStack().undo();
    EXPECT_EQ(bytes(doc().content()), original);
    EXPECT_TRUE(boxes.empty());
}

// The program's fields, several sharing their beginning: the list of fields to insert
// shows the one chosen whole, at the panel's width on a screen 1280 pixels wide.
TEST_F(DesignerTest, TheFieldChosenForInsertingIsShownWhole)
{
    const QString aliases[] = {QStringLiteral("DataNastepnychPomiarow"), QStringLiteral("ZleceniodawcaNazwa"),
        QStringLiteral("ZleceniodawcaAdres"), QStringLiteral("ObiektLokalizacja"), QStringLiteral("OpisPlombinki")};
    dataSet.FieldAliases.clear();
    // The field names are the aliases in lower case, so each alias appears once and only the
    // aliases are shown.
    for (const QString &alias : aliases)
        dataSet.FieldAliases.push_back({alias.toLower(), alias});
    open();
    window->resize(1280, 800);
    click(centre(QStringLiteral("Memo2")));
    QComboBox *box = panel()->aliasBox;
    ASSERT_TRUE(box->isVisible());
    for (const QString &alias : aliases) {
        box->setCurrentText(alias);
        ASSERT_EQ(box->currentText(), alias);
        // The width available for text inside the combo box is asked from the style for this
        // alias. It must be at least the width the text needs, or part of the alias would be cut
        // off.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.currentText = alias;
        const QRect field
            = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        EXPECT_GE(field.width(), box->fontMetrics().horizontalAdvance(alias)) << alias.toStdString();
    }
}

// "Wstaw pole" puts the field where the text's cursor is; in a text not clicked into,
// that is after its end. It went before the text ("[…Wykonal2"]Pomiary wykonał: …").
TEST_F(DesignerTest, AFieldInsertedIntoATextNotClickedIntoGoesAtItsEnd)
{
    open();
    const auto text = [this] {
        const auto *memo = dynamic_cast<const TextObject *>(object(QStringLiteral("Memo2")));
        return memo ? memo->Text : QString();
    };
    click(centre(QStringLiteral("Memo1")));
    // Clicking Memo1 first and then Memo2 reloads the text field with Memo2's text, without the
    // text field having been clicked.
    click(centre(QStringLiteral("Memo2")));
    QTest::keyClick(panel()->aliasBox, Qt::Key_Down);
    ASSERT_EQ(panel()->aliasBox->currentText(), QStringLiteral("TytulPlombinki"));
    QTest::mouseClick(panel()->insertAliasButton, Qt::LeftButton);
    EXPECT_EQ(text(), QStringLiteral("Tytuł[plombinki.\"TytulPlombinki\"]"));

    // Clicked into before its first letter, the field goes there.
    window->undoAction->trigger();
    ASSERT_EQ(text(), QStringLiteral("Tytuł"));
    // Clicking at x = 1 on the first line's height puts the text cursor before the first letter,
    // so the field is inserted there.
    const QRect first = panel()->textEdit->cursorRect(QTextCursor(panel()->textEdit->document()));
    QTest::mouseClick(panel()->textEdit->viewport(), Qt::LeftButton, {}, QPoint(1, first.center().y()));
    QTest::mouseClick(panel()->insertAliasButton, Qt::LeftButton);
    EXPECT_EQ(text(), QStringLiteral("[plombinki.\"TytulPlombinki\"]Tytuł"));
}

// Sizes typed with a decimal point, as the keypad gives it, mean what they say: "2.5"
// had become 25 mm, the point being no decimal sign in Polish.
TEST_F(DesignerTest, NumbersTypedWithADecimalPointOrCommaKeepTheirFraction)
{
    open();
    click(centre(QStringLiteral("Memo2")));
    // Selects all of a spin box, types the keys exactly as given (not through the Polish locale as
    // `setSpin` does) and confirms with Return.
    const auto typed = [](QDoubleSpinBox *box, const QString &keys) {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, keys);
        QTest::keyClick(box, Qt::Key_Return);
    };
    const auto memo = [this] { return dynamic_cast<const TextObject *>(object(QStringLiteral("Memo2"))); };
    // Both a decimal point and the Polish comma are taken: "2.5" must become 2.5 mm and not 25.
    typed(panel()->leftEdit, QStringLiteral("2.5"));
    EXPECT_DOUBLE_EQ(memo()->Left, 2.5);
    typed(panel()->widthEdit, QStringLiteral("22,75"));
    EXPECT_DOUBLE_EQ(memo()->Width, 22.75);
    typed(panel()->fontSizeEdit, QStringLiteral("10.5"));
    EXPECT_DOUBLE_EQ(memo()->Font.Size, 10.5);
    typed(panel()->frameWidthEdit, QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(memo()->Frame.Width, 1.5);
    click(bandPoint(80, 35));
    typed(panel()->bandHeightEdit, QStringLiteral("37.5"));
    EXPECT_DOUBLE_EQ(doc().page()->Bands.front().Height, 37.5);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DesignerTest, BarCodePropertiesAndBandHeight)
{
    open();
    click(centre(QStringLiteral("BarCode1")));
    EXPECT_TRUE(panel()->barCodeGroup->isVisibleTo(panel()));
    panel()->barAliasBox->setCurrentIndex(2);
    // `setCurrentIndex` does not emit `activated`, which is emitted only for user choices, so the
    // test emits it to run the panel's handler. The chosen entry gives the TytulPlombinki
    // expression, and its sample is shown in capitals, as "POMIARY".
    emit panel()->barAliasBox->activated(2);
    const auto bar = [this] { return dynamic_cast<const BarCodeObject *>(object(QStringLiteral("BarCode1"))); };
    EXPECT_EQ(bar()->Expression, QStringLiteral("<plombinki.\"TytulPlombinki\">"));
    EXPECT_EQ(preparedText(QStringLiteral("BarCode1")), QStringLiteral("POMIARY"));
    setSpin(panel()->ratioEdit, 3);
    EXPECT_DOUBLE_EQ(bar()->WideBarRatio, 3);
    tick(panel()->showTextBox);
    EXPECT_FALSE(bar()->ShowText);

    click(bandPoint(80, 35));
    ASSERT_TRUE(panel()->bandGroup->isVisibleTo(panel()));
    setSpin(panel()->bandHeightEdit, 50);
    EXPECT_DOUBLE_EQ(doc().page()->Bands.front().Height, 50);
    // The band's foot dragged with the mouse.
    const QPoint foot = bandPoint(80, 50);
    // From a 50 mm band, dragging the foot up 5.2 mm gives 44.8, which snaps to 45.
    drag(foot, foot + mmOffset(0, -5.2));
    EXPECT_DOUBLE_EQ(doc().page()->Bands.front().Height, 45);
}

TEST_F(DesignerTest, ExpressionsOrSampleValuesAtTheUsersChoice)
{
    open();
    EXPECT_EQ(preparedText(QStringLiteral("Memo1")), QStringLiteral("Plombinka nr: 1024"));
    EXPECT_EQ(preparedText(QStringLiteral("BarCode1")), QStringLiteral("1024"));
    // Switching to expressions shows each object's source text instead of the sample values, for
    // texts and bar codes alike.
    window->expressionsAction->trigger();
    EXPECT_EQ(preparedText(QStringLiteral("Memo1")), QStringLiteral("Plombinka nr: [plombinki.\"Numer\"]"));
    EXPECT_EQ(preparedText(QStringLiteral("BarCode1")), QStringLiteral("<plombinki.\"Numer\">"));
    // The view is no change of the template.
    EXPECT_FALSE(doc().isModified());
}

TEST_F(DesignerTest, ATemplateOfTwoPagesIsDesignedPageByPage)
{
    ReportTemplate two = labelTemplate();
    // The second page gets its own band and a text Drugi with Left 0. `original` is retaken
    // because the report now holds two pages.
    ReportPage &second = two.addPage(QStringLiteral("Page2"));
    second.PaperWidth = 50;
    second.PaperHeight = 50;
    MasterDataBand &band = second.addBand(QStringLiteral("MasterData2"));
    band.Height = 20;
    band.add<TextObject>(QStringLiteral("Drugi")).Width = 10;
    report.SetTemplate(two);
    original = bytes(report.Template());
    open();
    ASSERT_NE(window->pageBox, nullptr);
    click(centre(QStringLiteral("Memo1")));
    window->pageBox->setCurrentIndex(1);
    // Changing the page clears the selection; objects of the other page are not found by name.
    EXPECT_TRUE(doc().selection().isEmpty());
    EXPECT_EQ(object(QStringLiteral("Memo1")), nullptr);
    click(centre(QStringLiteral("Drugi")));
    key(Qt::Key_Right);
    EXPECT_DOUBLE_EQ(object(QStringLiteral("Drugi"))->Left, 1);
    window->insertTextAction->trigger();
    // Inserting goes into the band of the page shown, here MasterData2.
    EXPECT_EQ(doc().bandOf(QStringLiteral("Memo3"))->Name, QStringLiteral("MasterData2"));
    // Back on the first page, undoing the second page's steps selects nothing there.
    window->pageBox->setCurrentIndex(0);
    // Both undos belong to the second page (the insert and the move of Drugi). Undoing them while
    // the first page is shown must not select objects that the first page does not have.
    window->undoAction->trigger();
    window->undoAction->trigger();
    EXPECT_TRUE(doc().selection().isEmpty());
    EXPECT_EQ(bytes(doc().content()), original);
}

// --- saving and closing ---------------------------------------------------------------------

TEST_F(DesignerTest, SavedFileReadsBackAsTheDesignedTemplateAndPrintsTheChange)
{
    open();
    click(centre(QStringLiteral("Memo1")));
    // Two Down presses move Memo1 from top 5 to 7. Ctrl+Return commits the new text before the bar
    // code is inserted.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    panel()->textEdit->setFocus();
    panel()->textEdit->selectAll();
    QTest::keyClicks(panel()->textEdit, QStringLiteral("Nr [plombinki.\"Numer\"]"));
    QTest::keyClick(panel()->textEdit, Qt::Key_Return, Qt::ControlModifier);
    window->insertBarCodeAction->trigger();
    shortcut(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    EXPECT_FALSE(doc().isModified());
    // After Ctrl+S the file, the report's own template and the designer's document must all
    // serialize to the same bytes, and the report keeps its file name.
    EXPECT_EQ(bytes(templatefile::load(file)), bytes(doc().content()));
    EXPECT_EQ(bytes(report.Template()), bytes(doc().content()));
    EXPECT_EQ(report.FileName(), file);
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(boxes.empty());

    // Printed through the kit from the saved file.
    Report printing;
    // A cursor with one record whose string1 (the Numer alias) is 77 feeds a fresh report loaded
    // from the saved file, independent of the designer's samples.
    MemoryCursor cursor({{{QStringLiteral("string1"), QStringLiteral("77")}}});
    ReportDataSet data;
    data.UserName = QStringLiteral("plombinki");
    data.FieldAliases = dataSet.FieldAliases;
    data.DataSet = &cursor;
    printing.SetDataSet(&data);
    printing.LoadFromFile(file, true);
    printing.PrepareReport();
    ASSERT_EQ(printing.PreparedPageCount(), 1);
    bool found = false;
    int barCodes = 0;
    for (const PreparedObject &o : printing.PreparedPageAt(0).objects) {
        if (const auto *t = std::get_if<PreparedText>(&o); t && t->name == QStringLiteral("Memo1")) {
            found = true;
            EXPECT_EQ(t->text.text, QStringLiteral("Nr 77"));
            // The prepared top is the page margin 10 plus the object's top of 7 after the two Down
            // presses.
            EXPECT_DOUBLE_EQ(t->rect.top(), 10 + 7);
        }
        if (const auto *b = std::get_if<PreparedBarCode>(&o)) {
            ++barCodes;
            EXPECT_EQ(b->text, QStringLiteral("77"));
        }
    }
    EXPECT_TRUE(found);
    // Two bar codes print 77: the original BarCode1 and the one inserted above, both on the Numer
    // field.
    EXPECT_EQ(barCodes, 2);
}

TEST_F(DesignerTest, ClosingWithChangesAsksWhetherToSave)
{
    for (const CloseAnswer &c : kCloseAnswers) {
        openChangedToBeAnswered(c.answer);
        window->closeAction->trigger();
        // Exactly one question, with Yes, No and Cancel. Whether the file on disk differs from
        // `original` shows whether Yes really wrote it.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.front().text, QStringLiteral("Zapisać zmiany w szablonie?"));
        EXPECT_EQ(boxes.front().flags & MB_TYPEMASK, MB_YESNOCANCEL);
        EXPECT_EQ(window->isVisible(), !c.closed) << c.answer;
        Report check;
        check.LoadFromFile(file, true);
        EXPECT_EQ(bytes(check.Template()) != original, c.saved) << c.answer;
        // The window is destroyed between cases so that each one opens fresh on the file as the
        // previous case left it.
        window.reset();
    }
    // Esc asks the same; without changes nothing is asked.
    open();
    boxes.clear();
    // Without changes, Esc closes at once and asks nothing.
    QTest::keyClick(canvas(), Qt::Key_Escape);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(DesignerTest, TextStillBeingTypedIsSavedAndAskedAbout)
{
    open();
    click(centre(QStringLiteral("Memo2")));
    panel()->textEdit->setFocus();
    panel()->textEdit->selectAll();
    QTest::keyClicks(panel()->textEdit, QStringLiteral("Zleceniodawca"));
    // Text typed but not yet committed with Ctrl+Return still goes into the saved file.
    shortcut(Qt::Key_S, Qt::ControlModifier);
    const ReportTemplate written = templatefile::load(file);
    const auto *saved = dynamic_cast<const TextObject *>(written.findComponent(QStringLiteral("Memo2")));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Text, QStringLiteral("Zleceniodawca"));

    panel()->textEdit->setFocus();
    // More typing after the save counts as an unsaved change, so closing asks, and Cancel keeps
    // the window.
    QTest::keyClicks(panel()->textEdit, QStringLiteral(" i adres"));
    answers = {IDCANCEL};
    window->closeAction->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, QStringLiteral("Zapisać zmiany w szablonie?"));
    EXPECT_TRUE(window->isVisible());
}

// The window's close box asks once, like the close command; the answer stands.
TEST_F(DesignerTest, TheCloseBoxAsksOnceAndTheAnswerStands)
{
    for (const CloseAnswer &c : kCloseAnswers) {
        openChangedToBeAnswered(c.answer);
        // `close()` is what the window's close box triggers. It must ask exactly once, and the
        // answer decides whether the window hides and whether the file is written.
        window->close();
        EXPECT_EQ(boxes.size(), 1u) << c.answer;
        EXPECT_EQ(window->isVisible(), !c.closed) << c.answer;
        EXPECT_EQ(bytes(templatefile::load(file)) != original, c.saved) << c.answer;
        window.reset();
    }
}

// A text typed into the panel belongs to the object it was typed for, whatever
// command comes next from the tool bar or a key (which leave the focus in the field).
TEST_F(DesignerTest, TextStillBeingTypedIsKeptWhenACommandChangesTheSelection)
{
    open();
    const auto typed = [this](const QString &name) {
        const auto *t = dynamic_cast<const TextObject *>(object(name));
        return t ? t->Text : QStringLiteral("<brak>");
    };
    // Each command would change the selection or the objects while the text field still holds
    // uncommitted typing. The typing must be committed to Memo2 first.
    const std::pair<const char *, std::function<void()>> commands[] = {
        {"insert text", [this] { window->insertTextAction->trigger(); }},
        {"insert bar code", [this] { window->insertBarCodeAction->trigger(); }},
        {"select all", [this] { window->selectAllAction->trigger(); }},
        {"delete", [this] { window->deleteAction->trigger(); }},
    };
    for (const auto &[what, command] : commands) {
        click(centre(QStringLiteral("Memo2")));
        panel()->textEdit->setFocus();
        panel()->textEdit->selectAll();
        QTest::keyClicks(panel()->textEdit, QStringLiteral("Zleceniodawca"));
        ASSERT_EQ(QApplication::focusWidget(), panel()->textEdit) << what;
        command();
        // Delete removes Memo2 together with its new text; undoing the delete must bring it back
        // with "Zleceniodawca".
        if (object(QStringLiteral("Memo2")))
            EXPECT_EQ(typed(QStringLiteral("Memo2")), QStringLiteral("Zleceniodawca")) << what;
        else
            doc().undoStack().undo();
        EXPECT_EQ(typed(QStringLiteral("Memo2")), QStringLiteral("Zleceniodawca")) << what;
        // Going back to the start of the history must give Memo2 its original text. The typed text
        // was therefore its own undo step, separate from the command.
        doc().undoStack().setIndex(0);
        EXPECT_EQ(typed(QStringLiteral("Memo2")), QStringLiteral("Tytuł")) << what;
    }
}

// A window with a history of changes is taken down without its own code running on
// what is left of it: the history, cleared as the document goes, would otherwise have
// the destroyed window update its tool bar.
TEST_F(DesignerTest, ClosingAWindowWithAHistoryRunsNothingOfItOnceItIsDestroyed)
{
    open();
    click(centre(QStringLiteral("Memo1")));
    key(Qt::Key_Right);
    ASSERT_TRUE(window->undoAction->isEnabled());
    QObject *const taken = window.get();
    int late = 0;
    // `qobject_cast` to DesignerWindow fails once destruction has gone past the DesignerWindow
    // part of the object. The counter therefore counts only `changed` signals emitted after the
    // window's own code is gone.
    QObject::connect(window->undoAction, &QAction::changed, [taken, &late] {
        if (!qobject_cast<DesignerWindow *>(taken))
            ++late;
    });
    window->hide();
    window.reset();
    EXPECT_EQ(late, 0);
}

TEST_F(DesignerTest, ATemplateWithoutFileIsSavedUnderANameChosenInTheSaveFolder)
{
    // Without a file name, saving goes through the save-as dialog. The fake returns "nowy" in the
    // temporary folder and records the folder and extension it was offered.
    report.SetFileName(QString());
    nextSaveName = dir.filePath(QStringLiteral("nowy"));
    open();
    click(centre(QStringLiteral("Memo1")));
    key(Qt::Key_Right);
    window->saveAction->trigger();
    EXPECT_EQ(saveFolders, QStringList {dir.path() + QStringLiteral("|tpl")});
    // The extension is added, so the file becomes nowy.tpl, and the report takes that as its file
    // name.
    EXPECT_EQ(report.FileName(), dir.filePath(QStringLiteral("nowy.tpl")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("nowy.tpl"))));
    EXPECT_FALSE(doc().isModified());
}

// A name given without the extension gets it; a template already saved under the name
// that makes is replaced only when the user says so (the save dialog asked about the
// name as typed, not about that file).
TEST_F(DesignerTest, ANameThatGetsTheExtensionDoesNotReplaceAnotherTemplateUnasked)
{
    const QString other = dir.filePath(QStringLiteral("nowy.tpl"));
    // A template already exists at nowy.tpl, the name the save will produce once the extension is
    // added to "nowy".
    QFile::copy(file, other);
    const QByteArray before = [&] {
        QFile f(other);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    report.SetFileName(QString());
    nextSaveName = dir.filePath(QStringLiteral("nowy"));
    open();
    click(centre(QStringLiteral("Memo1")));
    key(Qt::Key_Right);
    struct Case
    {
        int answer;
        bool replaced;
    };
    for (const Case &c : {Case {IDNO, false}, Case {IDYES, true}}) {
        boxes.clear();
        answers = {c.answer};
        // Each save asks a Yes/No question naming nowy.tpl. No leaves the other file's bytes alone
        // and the document still modified; Yes replaces the file and clears the modified flag.
        EXPECT_EQ(window->save(), c.replaced) << c.answer;
        ASSERT_EQ(boxes.size(), 1u) << c.answer;
        EXPECT_TRUE(boxes.front().text.contains(QStringLiteral("nowy.tpl"))) << boxes.front().text.toStdString();
        EXPECT_EQ(boxes.front().flags & MB_TYPEMASK, MB_YESNO);
        QFile f(other);
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll() != before, c.replaced) << c.answer;
        EXPECT_EQ(doc().isModified(), !c.replaced) << c.answer;
    }
}

// --- restrictions ---------------------------------------------------------------------------

TEST_F(DesignerTest, ShowHandlerSetsTheCaptionAndHidesTheMenusButEveryCommandStaysReachable)
{
    int shown = 0;
    // The handler is called on every show, not once: hiding and showing again must raise the count
    // to 2.
    designer.OnShow = [&shown](QWidget *designerWindow) {
        ++shown;
        designerWindow->setWindowTitle(QStringLiteral("Edycja szablonu"));
        if (auto *bar = designerWindow->findChild<QMenuBar *>())
            for (QAction *item : bar->actions())
                item->setVisible(false);
    };
    open();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Edycja szablonu"));
    for (QAction *item : window->menuBar()->actions())
        EXPECT_FALSE(item->isVisible());
    // Every command of the menus is on a tool bar or has a key.
    QList<QAction *> onBars;
    for (QToolBar *bar : window->findChildren<QToolBar *>())
        onBars += bar->actions();
    // Every visible command of the now-hidden menus must remain usable through a tool bar button
    // or a shortcut.
    for (QAction *menu : window->menuBar()->actions())
        for (QAction *command : menu->menu()->actions()) {
            if (!command->isSeparator() && command->isVisible()) {
                EXPECT_TRUE(onBars.contains(command) || !command->shortcut().isEmpty())
                    << command->text().toStdString();
            }
        }
    window->hide();
    window->show();
    EXPECT_EQ(shown, 2);
}

// Each restriction of the program's set, with the words its commands would carry and
// the keys report designers give them: with the restriction set (alone, and all
// together) no such command exists and the keys change nothing and open nothing.
TEST_F(DesignerTest, EachOfTheProgramsRestrictionsLeavesNoWayToWhatItForbids)
{
    struct Case
    {
        ReportDesigner::Restriction restriction;
        QStringList words;
        QList<QKeyCombination> keys;
    };
    // Each restriction is listed with Polish fragments of the command texts it would allow and the
    // usual keys for those commands. `words` is matched case-insensitively against every action's
    // text, with '&' accelerators removed.
    const Case cases[] = {
        {ReportDesigner::drDontDeletePage, {QStringLiteral("usuń stronę")}, {}},
        {ReportDesigner::drDontCreatePage, {QStringLiteral("nowa strona"), QStringLiteral("dodaj stronę")}, {}},
        {ReportDesigner::drDontChangePageOptions, {QStringLiteral("ustawienia strony"), QStringLiteral("papier")}, {}},
        {ReportDesigner::drDontCreateReport, {QStringLiteral("nowy")}, {Qt::CTRL | Qt::Key_N}},
        {ReportDesigner::drDontLoadReport, {QStringLiteral("otwórz")}, {Qt::CTRL | Qt::Key_O}},
        {ReportDesigner::drDontPreviewReport, {QStringLiteral("podgląd")}, {Qt::CTRL | Qt::Key_P, Qt::Key_F4}},
        {ReportDesigner::drDontEditVariables, {QStringLiteral("zmienn")}, {}},
        {ReportDesigner::drDontChangeReportOptions, {QStringLiteral("opcje raportu"), QStringLiteral("opcje")}, {}},
        {ReportDesigner::drDontEditReportData, {QStringLiteral("dane raportu"), QStringLiteral("źródł")}, {}},
        {ReportDesigner::drDontShowRecentFiles, {QStringLiteral("ostatnio")}, {}},
        {ReportDesigner::drDontEditReportScript, {QStringLiteral("skrypt")}, {Qt::Key_F9, Qt::Key_F11, Qt::Key_F12}},
        {ReportDesigner::drDontEditInternalDatasets, {QStringLiteral("zbiory danych")}, {}},
    };
    ReportDesigner::RestrictionSet all;
    for (const Case &c : cases)
        all |= c.restriction;
    ASSERT_EQ(all, kProgramRestrictions);
    // The first pass applies the program's whole set for every case; the second applies each
    // restriction alone. The loop value itself only distinguishes the two passes.
    for (const ReportDesigner::RestrictionSet set : {kProgramRestrictions, ReportDesigner::RestrictionSet()}) {
        for (const Case &c : cases) {
            designer.Restrictions = set == kProgramRestrictions ? set : ReportDesigner::RestrictionSet(c.restriction);
            open();
            for (QAction *action : window->findChildren<QAction *>())
                for (const QString &word : c.words)
                    EXPECT_FALSE(action->text().remove(u'&').contains(word, Qt::CaseInsensitive))
                        << action->text().toStdString();
            for (const QKeyCombination key : c.keys)
                QTest::keyClick(canvas(), key.key(), key.keyboardModifiers());
            // The keys must not close the window, change the template, or open any dialog or box.
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(bytes(doc().content()), original);
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(saveFolders.isEmpty());
            EXPECT_TRUE(pictureFolders.isEmpty());
            // The page cannot be selected or set up: a click beside the band selects nothing.
            click(canvas()->toWidget(QPointF(95, 95)).toPoint());
            EXPECT_TRUE(doc().selection().isEmpty());
            EXPECT_TRUE(doc().selectedBand().isEmpty());
            // Inserting and saving stay allowed.
            EXPECT_TRUE(window->insertTextAction->isVisible());
            EXPECT_TRUE(window->saveAction->isVisible());
            window.reset();
        }
    }
}

TEST_F(DesignerTest, NoInsertingWhenRestricted)
{
    designer.Restrictions |= ReportDesigner::drDontInsertObject;
    open();
    // With inserting restricted, paste is hidden with the insert commands, and their keys must
    // change nothing either.
    for (QAction *a :
        {window->insertTextAction, window->insertPictureAction, window->insertBarCodeAction, window->pasteAction})
        EXPECT_FALSE(a->isVisible());
    click(centre(QStringLiteral("Memo1")));
    shortcut(Qt::Key_C, Qt::ControlModifier);
    shortcut(Qt::Key_V, Qt::ControlModifier);
    shortcut(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    shortcut(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(bytes(doc().content()), original);
}

TEST_F(DesignerTest, NoSavingWhenRestricted)
{
    designer.Restrictions |= ReportDesigner::drDontSaveReport;
    open();
    // With saving restricted the save command is hidden, Ctrl+S writes nothing, and closing
    // discards the changes without asking; the report keeps its original template.
    EXPECT_FALSE(window->saveAction->isVisible());
    click(centre(QStringLiteral("Memo1")));
    key(Qt::Key_Right);
    shortcut(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(bytes(templatefile::load(file)), original);
    window->closeAction->trigger();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(bytes(report.Template()), original);
}

// --- bad input ------------------------------------------------------------------------------

TEST_F(DesignerTest, RefusedValuesAreReportedAndChangeNothing)
{
    struct Case
    {
        const char *what;
        std::function<void()> act;
        QString message;
    };
    open();
    click(centre(QStringLiteral("Memo2")));
    // Each refused value raises one error box containing the given fragment and leaves no undo
    // step. The name check catches "memo1" although Memo1 differs in case, and also the band's
    // name.
    const Case cases[] = {
        {"name of another object",
            [this] {
                panel()->nameEdit->setFocus();
                panel()->nameEdit->selectAll();
                QTest::keyClicks(panel()->nameEdit, QStringLiteral("memo1"));
                QTest::keyClick(panel()->nameEdit, Qt::Key_Return);
            },
            QStringLiteral("jest już używana")},
        {"name of the band",
            [this] {
                panel()->nameEdit->setFocus();
                panel()->nameEdit->selectAll();
                QTest::keyClicks(panel()->nameEdit, QStringLiteral("MasterData1"));
                QTest::keyClick(panel()->nameEdit, Qt::Key_Return);
            },
            QStringLiteral("jest już używana")},
        {"negative width", [this] { setSpin(panel()->widthEdit, -5); }, QStringLiteral("ujemnej szerokości")},
        {"negative height", [this] { setSpin(panel()->heightEdit, -1); }, QStringLiteral("ujemnej szerokości")},
        {"off the page", [this] { setSpin(panel()->leftEdit, 200); }, QStringLiteral("poza stroną")},
        {"above the page", [this] { setSpin(panel()->topEdit, -20); }, QStringLiteral("poza stroną")},
        {"band height zero",
            [this] {
                click(bandPoint(80, 35));
                setSpin(panel()->bandHeightEdit, 0);
                click(centre(QStringLiteral("Memo2")));
            },
            QStringLiteral("Wysokość pasma")},
    };
    for (const Case &c : cases) {
        boxes.clear();
        c.act();
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_TRUE(boxes.front().text.contains(c.message)) << c.what << ": " << boxes.front().text.toStdString();
        EXPECT_EQ(boxes.front().flags & MB_ICONMASK, MB_ICONERROR);
        EXPECT_EQ(bytes(doc().content()), original) << c.what;
        EXPECT_EQ(doc().undoStack().count(), 0) << c.what;
    }
    // The panel shows the values as they are.
    EXPECT_DOUBLE_EQ(panel()->widthEdit->value(), 20);
    EXPECT_EQ(panel()->nameEdit->text(), QStringLiteral("Memo2"));
}

TEST_F(DesignerTest, PicturesLoadFromPngBmpAndJpegFiles)
{
    open();
    click(centre(QStringLiteral("Picture1")));
    // Each format is written as a 12 × 30 image and loaded through the panel. Only the size is
    // checked, which lossy JPEG keeps.
    for (const char *format : {"png", "bmp", "jpg"}) {
        nextPicture = dir.filePath(QStringLiteral("obraz.") + QLatin1String(format));
        ASSERT_TRUE(picture(qRgb(0, 0, 250), 12, 30).save(nextPicture, format));
        QTest::mouseClick(panel()->loadPictureButton, Qt::LeftButton);
        const auto *pic = dynamic_cast<const PictureObject *>(object(QStringLiteral("Picture1")));
        EXPECT_EQ(pic->Picture.size(), QSize(12, 30)) << format;
        EXPECT_EQ(pictureFolders.last(), dir.path());
        window->undoAction->trigger();
        EXPECT_EQ(bytes(doc().content()), original) << format;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DesignerTest, APictureFileThatCannotBeReadIsReportedAndChangesNothing)
{
    const QString bad = dir.filePath(QStringLiteral("zepsuty.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("to nie jest obraz");
    f.close();
    open();
    // A file that is not an image and a file that does not exist. Each is tried by inserting a new
    // picture and by loading into Picture1, and each attempt gives one box naming the file.
    for (const QString &name : {bad, dir.filePath(QStringLiteral("nie-ma.png"))}) {
        nextPicture = name;
        boxes.clear();
        window->insertPictureAction->trigger();
        click(centre(QStringLiteral("Picture1")));
        QTest::mouseClick(panel()->loadPictureButton, Qt::LeftButton);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(boxes[0].text.contains(name)) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[1].text.contains(name));
        EXPECT_EQ(bytes(doc().content()), original);
    }
}

// What a template file can hold is what the designer lets into a template, so that
// every saved template reads back.
TEST_F(DesignerTest, ATemplateStaysWithinWhatItsFileCanHold)
{
    open();
    click(centre(QStringLiteral("Memo2")));
    // 20001 characters are refused when committed with Ctrl+Return, with one box and no change.
    panel()->textEdit->setPlainText(QString(20001, u'x'));
    QTest::keyClick(panel()->textEdit, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes.front().text.contains(QStringLiteral("za długi"))) << boxes.front().text.toStdString();
    EXPECT_EQ(bytes(doc().content()), original);

    // A photograph is scaled down to 2 million pixels, its proportions kept; pictures
    // beyond the template's pixels together are refused.
    const QString photo = dir.filePath(QStringLiteral("zdjecie.png"));
    // The image is 2400 × 1600, or 3,840,000 pixels. It must be scaled to at most 2 × 1024 × 1024
    // = 2,097,152 pixels with its 1.5 ratio kept.
    ASSERT_TRUE(picture(qRgb(10, 120, 10), 2400, 1600).save(photo));
    nextPicture = photo;
    boxes.clear();
    int inserted = 0;
    // Pictures are inserted until the first refusal. The bound of 20 stops the loop if no refusal
    // ever comes.
    while (boxes.empty() && inserted < 20) {
        window->insertPictureAction->trigger();
        if (boxes.empty())
            ++inserted;
    }
    EXPECT_GE(inserted, 7); // 7 or 8 by the rounding of the scaled size
    EXPECT_LE(inserted, 8);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes.front().text.contains(QStringLiteral("za dużo pikseli"))) << boxes.front().text.toStdString();
    const auto *pic = dynamic_cast<const PictureObject *>(object(QStringLiteral("Picture2")));
    ASSERT_NE(pic, nullptr);
    EXPECT_LE(qint64(pic->Picture.width()) * pic->Picture.height(), 2 * 1024 * 1024);
    EXPECT_NEAR(double(pic->Picture.width()) / pic->Picture.height(), 1.5, 0.01);
    // A template filled up to the limit must still save and read back to the same bytes.
    ASSERT_TRUE(window->save());
    EXPECT_EQ(bytes(templatefile::load(file)), bytes(doc().content()));
}

// A band holding more text than one printed page may carry (a template from
// elsewhere, or copies pasted here) is drawn without its objects and says why; the
// designer stays usable and the band can be mended.
TEST_F(DesignerTest, ABandThatCannotBePreparedIsShownWithItsReasonAndCanBeMended)
{
    ReportTemplate t = labelTemplate();
    MasterDataBand &band = t.Pages.front().Bands.front();
    // Eleven texts of 19000 characters make 209000 characters in one band. Ten make 190000, which
    // with the two label texts stays below the 200000 that the failure message is expected to
    // name.
    for (int i = 1; i <= 11; ++i) {
        auto &text = addObject<TextObject>(band, QStringLiteral("Long%1").arg(i), 50, 25, 10, 5);
        text.Text = QString(19000, QLatin1Char('x'));
    }
    templatefile::save(t, file);
    report.LoadFromFile(file, true);
    open();
    const auto failure = [this] {
        // Grabbing the window forces a paint, so the rendering and its failures are up to date
        // before they are read.
        window->grab();
        return canvas()->rendering().failures.at(0);
    };
    // While the band fails, none of its objects is prepared, not even the short Memo2.
    EXPECT_TRUE(failure().contains(QStringLiteral("200000"))) << failure().toStdString();
    EXPECT_EQ(preparedText(QStringLiteral("Memo2")), QStringLiteral("<brak>"));

    click(centre(QStringLiteral("Long11")));
    ASSERT_EQ(doc().selection(), QStringList {QStringLiteral("Long11")});
    window->deleteAction->trigger();
    EXPECT_EQ(failure(), QString());
    EXPECT_EQ(preparedText(QStringLiteral("Memo2")), QStringLiteral("Tytuł"));

    doc().setSelection({QStringLiteral("Long1")});
    window->copyAction->trigger();
    // Pasting a copy of a long text brings the band back to eleven long texts and the failure
    // returns; undoing the paste clears it.
    window->pasteAction->trigger();
    EXPECT_FALSE(failure().isEmpty());
    doc().undoStack().undo();
    EXPECT_EQ(failure(), QString());
}

TEST_F(DesignerTest, AFailedSaveLeavesTheOldFileWholeAndTheDesignerOpenWithTheChanges)
{
    open();
    click(centre(QStringLiteral("Memo1")));
    key(Qt::Key_Right);
    const std::string changed = bytes(doc().content());

    // A file that may be no larger than a few bytes: as a full disk would.
    struct sigaction ignore
    {
    };
    // SIGXFSZ is ignored while the limit is in place, so a write past the limit fails with an
    // error instead of ending the process.
    ignore.sa_handler = SIG_IGN;
    struct sigaction old
    {
    };
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    // The file size limit drops to 64 bytes, keeping the hard limit. The old limit and signal
    // handler are restored right after the save so that later writes are not affected.
    const rlimit small {64, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = window->save();
    setrlimit(RLIMIT_FSIZE, &limit);
    sigaction(SIGXFSZ, &old, nullptr);

    EXPECT_FALSE(saved) << QFileInfo(file).size();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes.front().text.contains(QStringLiteral("nie zapisano"), Qt::CaseInsensitive));
    EXPECT_TRUE(boxes.front().text.contains(file)) << boxes.front().text.toStdString();
    // The failed save leaves the old file readable as `original`, keeps the changed document
    // modified, and does not hand the changes to the report.
    EXPECT_EQ(bytes(templatefile::load(file)), original);
    EXPECT_EQ(bytes(doc().content()), changed);
    EXPECT_TRUE(doc().isModified());
    EXPECT_EQ(bytes(report.Template()), original);

    // A folder that is gone: the same, and closing still asks.
    report.SetFileName(dir.filePath(QStringLiteral("brak/etykieta.tpl")));
    boxes.clear();
    answers = {IDYES};
    window->closeAction->trigger();
    // With the file's folder gone, Yes to the save question leads to a second box reporting the
    // failed save, and the window stays open with its changes.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].text.contains(QStringLiteral("brak/etykieta.tpl")));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(DesignerTest, DesignReportOpensTheRegisteredDesignerModallyWithTheComponentsSettings)
{
    QString caption;
    designer.OnShow = [&caption](QWidget *designerWindow) {
        designerWindow->setWindowTitle(QStringLiteral("Edycja szablonu"));
        caption = designerWindow->windowTitle();
    };
    registerTemplateDesigner(samples);
    bool wasModal = false;
    QString shownText;
    // The zero timer fires inside the modal loop that `DesignReport` runs. It records what the
    // open window shows and then closes it, so that `DesignReport` returns.
    QTimer::singleShot(0, [&] {
        auto *opened = qobject_cast<DesignerWindow *>(QApplication::activeModalWidget());
        if (!opened)
            return;
        wasModal = opened->isModal();
        opened->document().setSelection({QStringLiteral("Memo1")});
        for (const PreparedPage &band : opened->canvas()->rendering().bands)
            for (const PreparedObject &o : band.objects)
                if (const auto *t = std::get_if<PreparedText>(&o); t && t->name == QStringLiteral("Memo1"))
                    shownText = t->text.text;
        opened->close();
    });
    report.DesignReport(true, false);
    // The registered designer is removed so that later tests do not open it.
    Report::SetDesigner({});
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(caption, QStringLiteral("Edycja szablonu"));
    EXPECT_EQ(shownText, QStringLiteral("Plombinka nr: 1024"));
    EXPECT_EQ(bytes(report.Template()), original);
}

TEST_F(DesignerTest, AMalformedTemplateNeverReachesTheDesigner)
{
    const QString broken = dir.filePath(QStringLiteral("zly.tpl"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only the first 400 bytes of a valid template are written.
    f.write(templatefile::write(labelTemplate()).left(400));
    f.close();
    int opened = 0;
    Report::SetDesigner([&opened](Report &, bool) { ++opened; });
    EXPECT_THROW(report.LoadFromFile(broken, false), TemplateFileError);
    // The failed load throws and keeps the report's previous file name, and the registered
    // designer is never called.
    EXPECT_EQ(report.FileName(), file);
    Report::SetDesigner({});
    EXPECT_EQ(opened, 0);
    // A report without any page opens an empty designer that offers nothing to insert.
    Report empty;
    // With no pages there is no band to insert into: the insert command is disabled and triggering
    // it anyway adds no page.
    DesignerWindow window2(empty, &designer, samples, dialogs);
    window2.show();
    EXPECT_FALSE(window2.insertTextAction->isEnabled());
    window2.insertTextAction->trigger();
    EXPECT_TRUE(empty.Template().Pages.empty());
}

} // namespace

// --- keyboard, marks, status and help ----------------------------------------------------

TEST_F(DesignerTest, TabAndShiftTabSelectTheObjectsOneByOneKeepingThemInView)
{
    open();
    // At 400 % the page is taller than the window, so selecting objects further down needs
    // scrolling; the zoom box is set to match.
    canvas()->setZoom(4.0);
    window->zoomBox->setEditText(QStringLiteral("400%"));
    canvas()->setFocus();
    QApplication::processEvents();
    QScrollArea *area = nullptr;
    // The canvas's nearest scroll area ancestor holds the scroll bar whose position is checked.
    for (QWidget *w = canvas()->parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea *>(w);
    ASSERT_NE(area, nullptr);
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << "the page at 400 % is taller than the window";
    const auto inView = [&](const QString &name) {
        QApplication::processEvents();
        const QRect seen = canvas()->visibleRegion().boundingRect();
        return seen.contains(canvas()->objectRect(name).center().toPoint());
    };
    const QStringList order {QStringLiteral("Memo1"), QStringLiteral("Memo2"), QStringLiteral("Picture1"),
        QStringLiteral("BarCode1")};
    // Tab from nothing selected: the first object, and the label stays where it was.
    key(Qt::Key_Tab);
    EXPECT_EQ(doc().selection(), QStringList {order[0]});
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(inView(order[0]));
    // Tab walks the objects in band order and wraps: at i = 4, 4 % 4 selects Memo1 again. Each
    // selected object is scrolled into view and the focus stays on the canvas.
    for (int i = 1; i <= order.size(); ++i) {
        key(Qt::Key_Tab);
        const QString expected = order[i % order.size()];
        EXPECT_EQ(doc().selection(), QStringList {expected}) << i;
        EXPECT_TRUE(inView(expected)) << expected.toStdString();
        EXPECT_EQ(QApplication::focusWidget(), canvas());
    }
    // Back with Shift+Tab, across the beginning.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(doc().selection(), QStringList {order.back()});
    EXPECT_TRUE(inView(order.back()));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(doc().selection(), QStringList {order[2]});
    // Ctrl+Tab leaves the page for the next control.
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_NE(QApplication::focusWidget(), canvas());
}

// An object reaching past its band (or its column) prints onto the neighbouring label:
// marked in red and named in the status bar before anything is saved.
TEST_F(DesignerTest, AnObjectOutsideItsBandIsMarkedAndNamedInTheStatusBar)
{
    struct Case
    {
        const char *what;
        double left, top, width, height;
        bool outside;
    };
    // Measured against the 80 × 40 mm band: 60 + 30 = 90 passes the right edge, 38 + 5 = 43 the
    // bottom, and −2 the left. A right edge of 50 + 30 = 80 only touches the edge and counts as
    // inside.
    const Case cases[] = {
        {"inside, at the band's corner", 0, 0, 80, 40, false},
        {"past the right edge", 60, 5, 30, 5, true},
        {"past the bottom", 5, 38, 30, 5, true},
        {"left of the band", -2, 5, 30, 5, true},
        {"touching the right edge", 50, 5, 30, 5, false},
    };
    open();
    auto *status = window->findChild<QStatusBar *>()->findChildren<QLabel *>().front();
    for (const Case &c : cases) {
        // `Objects[1]` is Memo2 in the label template's order. The change goes through the
        // document, so the outside check and the status bar are updated from the model.
        doc().change(QStringLiteral("Test"), [&](ReportTemplate &t) {
            ReportObject &o = *t.Pages[0].Bands[0].Objects[1];
            o.Left = c.left;
            o.Top = c.top;
            o.Width = c.width;
            o.Height = c.height;
        });
        doc().clearSelection();
        QApplication::processEvents();
        EXPECT_EQ(doc().objectsOutsideTheirBand(),
            c.outside ? QStringList {QStringLiteral("Memo2")} : QStringList())
            << c.what;
        EXPECT_EQ(status->text().contains(QStringLiteral("Memo2")), c.outside) << c.what << ": " << status->text().toStdString();
        EXPECT_EQ(status->text().contains(QStringLiteral("poza pasmo")), c.outside) << c.what;
        // The mark: the object's top right corner in red.
        const QImage shown = canvas()->grab().toImage();
        // The mark is expected 2 pixels in from the object's top right corner, in red (210, 0, 0).
        const QPoint corner = canvas()->objectRect(QStringLiteral("Memo2")).topRight().toPoint() + QPoint(-2, 2);
        EXPECT_EQ(shown.pixelColor(corner) == QColor(210, 0, 0), c.outside) << c.what;
    }
    // The program's own template has nothing outside.
    EXPECT_TRUE(DesignDocument(labelTemplate()).objectsOutsideTheirBand().isEmpty());
}

// On a screen 1024 pixels wide the designer stays within the screen whatever its status
// bar says; the status texts are short enough to be read there whole.
TEST_F(DesignerTest, TheStatusBarNeverWidensTheWindowPastASmallScreen)
{
    open();
    window->resize(1000, 700);
    QApplication::processEvents();
    const QSize before = window->size();
    auto *statusBar = window->findChild<QStatusBar *>();
    auto *status = statusBar->findChildren<QLabel *>().front();
    auto *position = statusBar->findChildren<QLabel *>().back();
    // A long position text is set so the checks measure the status bar at its widest.
    position->setText(QStringLiteral("x: 123,45 mm   y: 123,45 mm"));
    const auto check = [&](const char *state) {
        QApplication::processEvents();
        EXPECT_LE(window->minimumSizeHint().width(), 1000) << state;
        EXPECT_EQ(window->size(), before) << state;
        // The status text at its full width, plus the position label and 40 pixels, must fit
        // within the 1000 pixel window, so nothing is cut off.
        EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()) + position->sizeHint().width() + 40, 1000)
            << state << ": " << status->text().toStdString();
    };
    // Nothing selected, changed: the hint and the unsaved mark.
    click(centre(QStringLiteral("Memo1")));
    key(Qt::Key_Right);
    doc().clearSelection();
    check("hint, unsaved");
    // An object with a long name, changed.
    doc().change(QStringLiteral("Test"),
        [](ReportTemplate &t) { t.Pages[0].Bands[0].Objects[0]->Name = QStringLiteral("plombinkiZleceniodawcaAdres"); });
    doc().setSelection({QStringLiteral("plombinkiZleceniodawcaAdres")});
    check("object, unsaved");
    // An object outside its band.
    doc().change(QStringLiteral("Test"), [](ReportTemplate &t) { t.Pages[0].Bands[0].Objects[0]->Left = 70; });
    check("outside, unsaved");
}

TEST_F(DesignerTest, F1OpensTheDesignersHelpTopic)
{
    designer.HelpContext = 1070;
    const QString helpFile = dir.filePath(QStringLiteral("brak-pomocy.chm"));
    // A help file that does not exist is set, so F1 can only report it. It is cleared at the end
    // so later tests see no help file.
    SetApplicationHelpFile(helpFile);
    open();
    canvas()->setFocus();
    key(Qt::Key_F1);
    // The file is missing here: the request is reported naming it.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("brak-pomocy.chm"))) << boxes[0].text.toStdString();
    SetApplicationHelpFile(QString());
}

TEST_F(DesignerTest, TheFieldBoxesSayThatTheyInsertAField)
{
    open();
    QStringList captions;
    for (const QLabel *label : panel()->findChildren<QLabel *>())
        captions.append(label->text());
    // The field list's label must say that it inserts a field into the text; the shorter caption
    // must not appear.
    EXPECT_FALSE(captions.contains(QStringLiteral("Pole danych:")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Wstaw pole danych do tekstu:")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Kod z pola danych:")));
}
