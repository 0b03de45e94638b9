// The label store on a generated Access file of the protocol program with 100 000
// protocols and 200 000 person links: the first connection (reading the file and
// making the register with the five tables), a connection when nothing changed (the
// five tables read again, copies whose tables are unchanged kept), and opening the
// protocol picker after the protocol program added a protocol (the tables that
// changed copied again) -- each beside mdb-export of the same five tables in the same
// run, the floor of reading them with libmdb. Runs in turn, medians of five; then the peak
// memory of the program and of its reader in a process of their own.
//
//   bench_access [protocols [links]]

#include "access/accessreader.h"
#include "bench/support/peakmemory.h"
#include "store/accessregister.h"
#include "store/dataprot.h"
#include "store/settings.h"
#include "testsupport/protocoldb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/time.h>
#include <utime.h>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double mdbExport(const QString &file)
{
    QElapsedTimer clock;
    clock.start();
    for (const QString &table : accessregister::protocolTables()) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("mdb-export"), {file, table});
        process.waitForFinished(-1);
        if (process.exitCode() != 0)
            std::fprintf(stderr, "mdb-export failed on %s\n", qPrintable(table));
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

void touch(const QString &file, int step)
{
    // The protocol program saved the file: a new time of change.
    struct timeval times[2];
    gettimeofday(&times[0], nullptr);
    times[0].tv_sec += step;
    times[1] = times[0];
    utimes(QFile::encodeName(file).constData(), times);
}

long peakKb(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// In a process of its own: one first connection; prints the peak memory of this
// process and of its children (the reader). The reader's figure is getrusage's, which
// a started program takes over from its starter: it is at least this process's peak
// when the reader started, printed third.
int peakRun(const QString &file)
{
    TSettings settings;
    settings.DataFile = toAnsi(file);
    const long before = peakMemoryKiB();
    TDataProt data(settings);
    std::printf("%ld %ld %ld %d\n", peakMemoryKiB(), peakKb(RUSAGE_CHILDREN), before, data.ProtQuery.RecordCount());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    if (argc == 3 && QByteArray(argv[1]) == "--peak")
        return peakRun(QString::fromLocal8Bit(argv[2]));

    protocoldb::Options options;
    options.protocols = argc > 1 ? std::atoi(argv[1]) : 100'000;
    options.personLinks = argc > 2 ? std::atoi(argv[2]) : 200'000;
    options.customers = 2'000;
    options.users = 40;
    const QString file = home.filePath(QStringLiteral("TARVEX.mdb"));
    const double made = timed([&] { protocoldb::write(file, options); });
    std::printf("Access file: %d protocols, %d person links, %.1f MB, written in %.0f ms\n", options.protocols,
        options.personLinks, double(QFile(file).size()) / 1e6, made);

    std::vector<double> exportMs, firstMs, unchangedMs, pickerMs;
    std::vector<double> firstRatio, unchangedRatio, pickerRatio;
    TSettings settings;
    settings.DataFile = toAnsi(file);
    for (int round = 0; round < 5; ++round) {
        const double floor = mdbExport(file);
        exportMs.push_back(floor);
        QFile::remove(accessregister::besideFile(file));
        std::unique_ptr<TDataProt> data;
        firstMs.push_back(timed([&] { data = std::make_unique<TDataProt>(settings); }));
        if (data->ProtQuery.RecordCount() != options.protocols)
            std::fprintf(stderr, "the picker lists %d protocols\n", data->ProtQuery.RecordCount());
        unchangedMs.push_back(timed([&] { data->ConnectDatabase(); }));
        // The protocol program adds a protocol (and its persons): the file written anew.
        options.protocols += 1;
        protocoldb::write(file, options);
        touch(file, round + 1);
        pickerMs.push_back(timed([&] { data->RefreshProtocols(); }));
        if (data->ProtQuery.RecordCount() != options.protocols)
            std::fprintf(stderr, "the picker lists %d protocols\n", data->ProtQuery.RecordCount());
        for (const TStoreNotice &notice : data->TakeNotices())
            std::fprintf(stderr, "notice: %s\n", qPrintable(notice.text));
        firstRatio.push_back(firstMs.back() / floor);
        unchangedRatio.push_back(unchangedMs.back() / floor);
        pickerRatio.push_back(pickerMs.back() / floor);
    }
    std::printf("\n| operation (median of 5) | ms | ratio to mdb-export in the same round |\n|---|---:|---:|\n");
    std::printf("| mdb-export of the five tables | %.0f | 1.00 |\n", median(exportMs));
    std::printf("| first connection (read, register made) | %.0f | %.2f |\n", median(firstMs), median(firstRatio));
    std::printf("| connection, nothing changed (read again, copies kept) | %.0f | %.2f |\n", median(unchangedMs),
        median(unchangedRatio));
    std::printf("| picker opened after a protocol was added | %.0f | %.2f |\n", median(pickerMs), median(pickerRatio));

    QFile::remove(accessregister::besideFile(file));
    QProcess peak;
    peak.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), file});
    peak.waitForFinished(-1);
    long self = 0, reader = 0, atStart = 0;
    std::sscanf(peak.readAllStandardOutput().constData(), "%ld %ld %ld", &self, &reader, &atStart);
    std::printf("\npeak memory of a first connection: program %.0f MB, reader %.0f MB (at most; the program had "
                "%.0f MB when it started the reader)\n",
        double(self) / 1024, double(reader) / 1024, double(atStart) / 1024);
    QProcess uptime;
    uptime.start(QStringLiteral("uptime"), {});
    uptime.waitForFinished();
    std::printf("load: %s", uptime.readAllStandardOutput().constData());
    return 0;
}
