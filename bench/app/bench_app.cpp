// Usage: bench_app [labels] (default 100 000) [runs] (default 5). Prints times in
// milliseconds, medians with min-max. The peer of a sort click or a search is raw
// SQLite reading every column of every row of the statement the click made, on a
// connection opened as the store opens its own (rawpeer.h); the label query reopened
// alone (no window) is shown beside it. Click, reopen and peer runs are interleaved.
#include "app/forms.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "bench/support/peakmemory.h"
#include "benchprogram.h"
#include "db/jetsql.h"
#include "rawpeer.h"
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

void reopenOnly()
{
    DataProt->ControlQuery.Close();
    DataProt->ControlQuery.Open();
}

// The statement the label query runs now, in SQLite's SQL.
QByteArray currentStatement() { return db::jet::translate(DataProt->ControlQuery.SQL().Text()).toUtf8(); }

} // namespace

int main(int argc, char **argv)
{
    const int labels = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    BenchProgram bench(argv[0]);
    sampledb::Options options;
    options.protocols = 2000;
    options.labels = labels;
    const double made = bench.makeSampleDatabase(options);
    std::printf("labels: %d (sample database made in %.0f ms)\n", labels, made);
    std::printf("before: %s\n", rawpeer::load().c_str());

    // Start-up of the real program to its painted window, five runs.
    std::vector<double> painted, wall;
    long peak = 0;
    for (int run = 0; run < runs; ++run) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PLOMBINKI_TEST_QUIT_AFTER_SHOW"), QStringLiteral("1"));
        env.insert(QStringLiteral("PLOMBINKI_TEST_MESSAGEBOX_LOG"), bench.homeFile(QStringLiteral("boxes.log")));
        program.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        program.start(QStringLiteral(PLOMBINKI_BINARY), {});
        // The program's own peak, read while it runs: getrusage's figure for a started
        // program is at least the starter's, which holds the sample database.
        const QString pid = QString::number(program.processId());
        while (!program.waitForFinished(5) && t.elapsed() < 120000)
            peak = std::max(peak, peakMemoryKiB(pid));
        wall.push_back(ms(t));
        const QString err = QString::fromUtf8(program.readAllStandardError());
        const qsizetype at = err.indexOf(QStringLiteral("painted after "));
        if (at >= 0)
            painted.push_back(err.mid(at + 14).section(u' ', 0, 0).toDouble());
    }
    if (!painted.empty())
        std::printf("start-up to painted window: %.0f ms inside the program (median of %d), %.0f ms process "
                    "start to exit; peak memory %.1f MB\n",
            median(painted), runs, median(wall), static_cast<double>(peak) / 1024.0);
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
    sqlite3 *raw = rawpeer::open(
        bench.homeFile(QStringLiteral("Documents/plombinki/plombinki.mdb")), DataProt->ADOConnection.Handle());
    std::printf("%-64s %22s %22s %22s %6s\n", "", "click ms", "reopen alone ms", "raw SQLite ms", "ratio");
    auto report = [&](const std::string &what, const std::vector<rawpeer::Samples> &s) {
        std::printf("%-64s %22s %22s %22s %6.2f\n", what.c_str(), rawpeer::spread(s[0], 0).c_str(),
            rawpeer::spread(s[1], 0).c_str(), rawpeer::spread(s[2], 0).c_str(), s[0].median() / s[2].median());
    };
    struct Sort
    {
        const char *what;
        int column;
    };
    const Sort sorts[] = {{"number (control_no)", 1}, {"measurement date", 2}, {"customer (text, Polish order)", 6},
        {"object (text, Polish order)", 8}};
    for (const Sort &s : sorts) {
        // Each click turns the direction: the peer reads the statement of the click
        // before it, which has the same cost; the first click is not timed.
        clickTitle(s.column);
        QCoreApplication::processEvents();
        std::vector<rawpeer::Samples> samples(3);
        for (int i = 0; i < runs; ++i) {
            const QByteArray sql = currentStatement();
            auto round = rawpeer::interleaved(1,
                {[&] { timed([&] { clickTitle(s.column); }); }, reopenOnly, [&] { rawpeer::stepAll(raw, sql); }});
            for (std::size_t k = 0; k < 3; ++k)
                samples[k].ms.push_back(round[k].ms.front());
        }
        report("sort click by " + std::string(s.what) + " (first row " + firstNumber().toStdString() + ")", samples);
    }
    const char *const searches[] = {"12", "Agromax", "zz-nic-takiego"};
    for (const char *text : searches) {
        AppForm->ControlSearchEdit->setText(QString::fromUtf8(text));
        QTest::keyClick(AppForm->ControlSearchEdit, Qt::Key_Return);
        const QByteArray sql = currentStatement();
        const auto samples = rawpeer::interleaved(runs,
            {[&] {
                 timed([&] {
                     AppForm->ControlSearchEdit->setText(QString::fromUtf8(text));
                     QTest::keyClick(AppForm->ControlSearchEdit, Qt::Key_Return);
                 });
             },
                reopenOnly, [&] { rawpeer::stepAll(raw, sql); }});
        report("search " + std::string(text) + " (" + std::to_string(DataProt->ControlQuery.RecordCount()) + " rows)",
            samples);
    }
    rawpeer::close(raw);
    rusage self {};
    getrusage(RUSAGE_SELF, &self);
    std::printf("peak memory of this process (window + %d labels): %.1f MB\n", labels,
        static_cast<double>(self.ru_maxrss) / 1024.0);
    std::printf("after: %s\n", rawpeer::load().c_str());
    DestroyProgramInstances();
    return 0;
}
