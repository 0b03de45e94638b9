// Usage: bench_app [labels] (default 100 000). Prints times in milliseconds; the
// peers are the label query reopened on its own (no window) with the same clauses.
#include "app/forms.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "benchprogram.h"
#include "platform/settingsstore.h"
#include "store/dataprot.h"
#include "tools/sampledb.h"
#include "widgets/dbgrid.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ms(const QElapsedTimer &t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

QString firstNumber()
{
    TADOQuery &q = DataProt->ControlQuery;
    return q.RecordCount() ? q.ValueAt(0, q.FieldByName(QStringLiteral("string1")).Index()).toString() : QString();
}

// Runs the action, then lets the grid paint, and returns the elapsed time.
double timed(const std::function<void()> &action)
{
    QElapsedTimer t;
    t.start();
    action();
    QCoreApplication::processEvents();
    AppForm->ControlGrid->viewport()->repaint();
    return ms(t);
}

double reopenOnly()
{
    QElapsedTimer t;
    t.start();
    DataProt->ControlQuery.Close();
    DataProt->ControlQuery.Open();
    return ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    const int labels = argc > 1 ? std::atoi(argv[1]) : 100000;
    BenchProgram bench(argv[0]);
    sampledb::Options options;
    options.protocols = 2000;
    options.labels = labels;
    const double made = bench.makeSampleDatabase(options);
    std::printf("labels: %d (sample database made in %.0f ms)\n", labels, made);

    // Start-up of the real program to its painted window, five runs.
    std::vector<double> painted, wall;
    for (int run = 0; run < 5; ++run) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PLOMBINKI_TEST_QUIT_AFTER_SHOW"), QStringLiteral("1"));
        env.insert(QStringLiteral("PLOMBINKI_TEST_MESSAGEBOX_LOG"), bench.homeFile(QStringLiteral("boxes.log")));
        program.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        program.start(QStringLiteral(PLOMBINKI_BINARY), {});
        program.waitForFinished(120000);
        wall.push_back(ms(t));
        const QString err = QString::fromUtf8(program.readAllStandardError());
        const qsizetype at = err.indexOf(QStringLiteral("painted after "));
        if (at >= 0)
            painted.push_back(err.mid(at + 14).section(u' ', 0, 0).toDouble());
    }
    rusage children {};
    getrusage(RUSAGE_CHILDREN, &children);
    if (!painted.empty())
        std::printf("start-up to painted window: %.0f ms inside the program (median of 5), %.0f ms process "
                    "start to exit; peak memory %.1f MB\n",
            median(painted), median(wall), static_cast<double>(children.ru_maxrss) / 1024.0);
    else
        std::printf("start-up: the window was not painted\n");

    // Sort and search in the window, in this process.
    CreateProgramInstances();
    AppForm->show();
    if (!QTest::qWaitForWindowExposed(AppForm))
        std::printf("the window was not exposed\n");
    QCoreApplication::processEvents();
    TDBGrid *grid = AppForm->ControlGrid;
    QHeaderView *header = grid->horizontalHeader();
    auto clickTitle = [&](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
    };
    struct Sort
    {
        const char *what;
        int column;
    };
    const Sort sorts[] = {{"number (control_no)", 1}, {"measurement date", 2}, {"customer (text, Polish order)", 6}};
    for (const Sort &s : sorts) {
        std::vector<double> click, peer;
        for (int i = 0; i < 5; ++i) {
            click.push_back(timed([&] { clickTitle(s.column); }));
            peer.push_back(reopenOnly());
        }
        std::printf("sort click by %-30s %6.0f ms (first row %s); reopen alone %6.0f ms; ratio %.2f\n", s.what,
            median(click), qPrintable(firstNumber()), median(peer), median(click) / median(peer));
    }
    const char *const searches[] = {"12", "Agromax", "zz-nic-takiego"};
    for (const char *text : searches) {
        std::vector<double> enter, peer;
        for (int i = 0; i < 5; ++i) {
            enter.push_back(timed([&] {
                AppForm->ControlSearchEdit->setText(QString::fromUtf8(text));
                QTest::keyClick(AppForm->ControlSearchEdit, Qt::Key_Return);
            }));
            peer.push_back(reopenOnly());
        }
        std::printf("search %-16s %6d rows %6.0f ms; reopen alone %6.0f ms; ratio %.2f\n", text,
            DataProt->ControlQuery.RecordCount(), median(enter), median(peer), median(enter) / median(peer));
    }
    rusage self {};
    getrusage(RUSAGE_SELF, &self);
    std::printf("peak memory of this process (window + %d labels): %.1f MB\n", labels,
        static_cast<double>(self.ru_maxrss) / 1024.0);
    DestroyProgramInstances();
    return 0;
}
