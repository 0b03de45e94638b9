// The template designer on a template of 200 objects: opening it (window built and
// first drawn), dragging an object across the page (time per mouse move, each move
// drawn at once), and saving. Medians of several runs; the machine's load is printed.
//   report_designer_bench [OUT_DIR]
#include "app/templates/labeldataset.h"
#include "app/templates/lightningbolt.h"
#include "report/barcodeobject.h"
#include "report/designer/designcanvas.h"
#include "report/designer/designdocument.h"
#include "report/designer/designerwindow.h"
#include "report/pictureobject.h"
#include "report/report.h"
#include "report/reportdataset.h"
#include "report/textobject.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// An A4 page with one band of 200 objects in a grid: 150 texts with field expressions,
// 25 bar codes and 25 pictures.
ReportTemplate bigTemplate()
{
    // The grid puts object i in column i % 8 and row i / 8, so 200 objects fill 25 rows of 8. The
    // last row starts at top 24 * 11 = 264 and ends at 274, inside the band height of 277. The
    // rightmost column starts at 7 * 23.5 = 164.5.
    ReportTemplate t;
    ReportPage &page = t.addPage(QStringLiteral("Page1"));
    page.LeftMargin = page.TopMargin = page.RightMargin = page.BottomMargin = 10;
    MasterDataBand &band = page.addBand(QStringLiteral("MasterData1"));
    band.Height = 277;
    band.DataSetName = QStringLiteral("plombinki");
    const QStringList aliases {QStringLiteral("Numer"), QStringLiteral("TytulPlombinki"), QStringLiteral("ObiektNazwa"),
        QStringLiteral("ObiektLokalizacja"), QStringLiteral("Wykonal1"), QStringLiteral("DataPomiarow")};
    for (int i = 0; i < 200; ++i) {
        const double left = (i % 8) * 23.5;
        const double top = (i / 8) * 11;
        const QString name = QStringLiteral("Obiekt%1").arg(i + 1);
        ReportObject *object = nullptr;
        // Each row of 8 gets one bar code (column 3) and one picture (column 6), so 25 rows give
        // 25 of each; the other six columns give 150 texts.
        if (i % 8 == 3) {
            auto &bar = band.add<BarCodeObject>(name);
            bar.Expression = QStringLiteral("<plombinki.\"Numer\">");
            object = &bar;
        } else if (i % 8 == 6) {
            auto &picture = band.add<PictureObject>(name);
            picture.Picture = labelPicture();
            object = &picture;
        } else {
            auto &text = band.add<TextObject>(name);
            // The field name cycles through the six aliases by i % 6, so object 1 (i = 0) shows
            // Numer. AllowHTMLTags lets the bold tags in the text take effect.
            text.Text = QStringLiteral("<B>%1:</B> [plombinki.\"%1\"]").arg(aliases.at(i % aliases.size()));
            text.AllowHTMLTags = true;
            text.Frame.Lines = 15;
            object = &text;
        }
        object->Left = left;
        object->Top = top;
        object->Width = 22;
        object->Height = 10;
    }
    return t;
}

// Sorts a copy and takes the element at size / 2. With an even count this is the upper middle
// value, for example index 2 of 4. An empty vector gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Takes the element at floor(p * n), capped at the last element. For the 495 ordinary moves at p =
// 0.95 this is sorted index 470. An empty vector gives 0.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Reads the Linux load average file and prints "?" where that file cannot be opened.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QStringLiteral("?");
}

// For a move, the event's button is NoButton and the held state goes in buttons. For a press or
// release, the button is the left one. The global position is mapped from the widget position.
void send(QWidget *to, QEvent::Type type, const QPointF &at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, to->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
        Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, so the platform plugin picked is offscreen and no display
    // is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The temporary folder is only used when no OUT_DIR is given, and it is removed when main
    // returns.
    QTemporaryDir dir;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.path();
    const QString file = folder + QStringLiteral("/duzy.tpl");

    ReportDataSet dataSet;
    setUpLabelDataSet(dataSet);
    Report report;
    report.SetDataSet(&dataSet);
    report.SetTemplate(bigTemplate());
    report.SaveToFile(file);
    report.LoadFromFile(file, true);
    ReportDesigner settings;
    std::printf("Projektant szablonu, 200 obiektów (150 tekstów, 25 kodów, 25 obrazów), A4, skala 150%%\n");
    std::printf("obciążenie maszyny (loadavg): %s\n", qPrintable(loadAverage()));

    // Opening: the window built, shown and drawn once.
    std::vector<double> opening;
    // Each of the 7 runs builds and destroys its own window. The time covers construction, show,
    // pending events and one synchronous repaint of the canvas.
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer clock;
        clock.start();
        DesignerWindow window(report, &settings, sampleLabelValues(), DesignerDialogs());
        window.resize(1280, 800);
        window.show();
        QApplication::processEvents();
        window.canvas()->repaint();
        opening.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }

    // A second window is kept alive for the drag and save measurements, and is left untimed.
    DesignerWindow window(report, &settings, sampleLabelValues(), DesignerDialogs());
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    DesignCanvas *canvas = window.canvas();
    canvas->repaint();
    // Paint events counted, to be sure that every move is drawn.
    struct PaintCounter : QObject
    {
        // The filter returns false, so paint events still reach the canvas after they are counted.
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    canvas->installEventFilter(&counter);

    // Dragging: every move drawn before the next; the first move of a drag also
    // draws the page once without the object dragged.
    std::vector<double> moves;
    std::vector<double> firstMoves;
    std::vector<double> drops;
    std::vector<double> presses;
    for (int drag = 0; drag < 5; ++drag) {
        // Drags 0 to 4 pick objects 1, 10, 19, 28 and 37, which sit in columns 0 to 4. Object 28
        // (i = 27, column 3) is the one bar code among them; the rest are texts.
        const QString name = QStringLiteral("Obiekt%1").arg(1 + drag * 9);
        const QPointF from = canvas->objectRect(name).center();
        QElapsedTimer pressClock;
        pressClock.start();
        send(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
        // The event loop runs while the button is down, before the first move.
        QApplication::processEvents();
        canvas->repaint();
        presses.push_back(static_cast<double>(pressClock.nsecsElapsed()) / 1e6);
        // Stops before timing any moves if the press did not select exactly the named object.
        if (window.document().selection() != QStringList {name}) {
            std::fprintf(stderr, "the press missed %s\n", qPrintable(name));
            return 1;
        }
        for (int step = 1; step <= 100; ++step) {
            // Each step moves 4 across and 2.5 down, so step 100 ends at (400, 250) from the
            // start, the same point where the release happens.
            const QPointF to = from + QPointF(step * 4.0, step * 2.5);
            QElapsedTimer clock;
            clock.start();
            send(canvas, QEvent::MouseMove, to, Qt::LeftButton);
            canvas->repaint();
            const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            (step == 1 ? firstMoves : moves).push_back(ms);
        }
        QElapsedTimer clock;
        clock.start();
        send(canvas, QEvent::MouseButtonRelease, from + QPointF(400, 250), Qt::NoButton);
        canvas->repaint();
        drops.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }

    // Each timed move should add at least one paint. Paints from presses and drops also count, so
    // this only checks a lower bound.
    if (counter.paints < static_cast<int>(moves.size() + firstMoves.size())) {
        std::fprintf(stderr, "moves not drawn: %d paints\n", counter.paints);
        return 1;
    }

    // Saving.
    std::vector<double> saving;
    // Eleven timed saves; a failed save ends the bench with status 1.
    for (int run = 0; run < 11; ++run) {
        QElapsedTimer clock;
        clock.start();
        if (!window.save())
            return 1;
        saving.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    window.document().markSaved();

    std::printf("otwarcie projektanta:           mediana %7.1f ms (%zu prób)\n", median(opening), opening.size());
    std::printf("przeciąganie, ruch myszy:       mediana %7.2f ms, 95%% ruchów < %.2f ms (%zu ruchów)\n", median(moves),
        percentile(moves, 0.95), moves.size());
    std::printf(
        "  pierwszy ruch przeciągania:   mediana %7.2f ms (%zu przeciągnięć)\n", median(firstMoves), firstMoves.size());
    std::printf("  wciśnięcie przycisku (zaznaczenie, strona bez obiektu): mediana %5.1f ms\n", median(presses));
    std::printf("  upuszczenie (zmiana, rysunek): mediana %7.1f ms\n", median(drops));
    std::printf("zapis szablonu (%lld bajtów):   mediana %7.1f ms (%zu prób)\n",
        static_cast<long long>(QFile(file).size()), median(saving), saving.size());
    std::printf("obciążenie maszyny po pomiarze: %s\n", qPrintable(loadAverage()));
    return 0;
}
