// Writes an Access file of the protocol program for tests and benchmarks:
//   make_protocol_mdb OUT [--protocols N] [--links M] [--labels K] [--customers C]
//                         [--users U] [--seed S] [--long-remarks-every L] [--deleted-every D]
//                         [--moved-every M] [--older P] [--omit TABLE]... [--uncompressed]
#include "testsupport/protocoldb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>

namespace {

// Prints the accepted command line to stderr and returns exit status 2, which main returns for
// every bad argument.
int usage()
{
    std::fputs("usage: make_protocol_mdb OUT [--protocols N] [--links M] [--labels K] [--customers C]\n"
               "                         [--users U] [--seed S] [--long-remarks-every L] [--deleted-every D]\n"
               "                         [--moved-every M] [--older P] [--omit TABLE]... [--uncompressed]\n",
        stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    protocoldb::Options options;
    QString out;
    long long seed = 1;
    // Each numeric option with its accepted range and its target: int options write through value,
    // --seed, wider than an int, through wide; each entry sets exactly one of the two pointers.
    const struct
    {
        const char *name;
        long long low;
        long long high;
        int *value;
        long long *wide;
    } counts[] = {
        {"--protocols", 0, 10'000'000, &options.protocols, nullptr},
        {"--links", 0, 30'000'000, &options.personLinks, nullptr},
        {"--labels", 0, 10'000'000, &options.labels, nullptr},
        {"--customers", 1, 1'000'000, &options.customers, nullptr},
        {"--users", 3, 100'000, &options.users, nullptr},
        {"--long-remarks-every", 0, 1'000'000, &options.longRemarksEvery, nullptr},
        {"--deleted-every", 0, 1'000'000, &options.deletedEvery, nullptr},
        {"--moved-every", 0, 1'000'000, &options.movedEvery, nullptr},
        {"--older", 0, 10'000'000, &options.olderProtocols, nullptr},
        {"--seed", 0, std::numeric_limits<long long>::max(), nullptr, &seed},
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        const auto *count = std::find_if(
            std::begin(counts), std::end(counts), [&](const auto &c) { return arg == QLatin1String(c.name); });
        if (count != std::end(counts)) {
            bool ok = false;
            // The option's value is the next argument, consumed here; a missing or non-numeric
            // value leaves ok false and ends in usage.
            const long long value = i + 1 < args.size() ? args[++i].toLongLong(&ok) : 0;
            if (!ok || value < count->low || value > count->high)
                return usage();
            // The int cast cannot overflow: every entry that sets value has an upper bound of at
            // most 30 000 000.
            if (count->value)
                *count->value = int(value);
            else
                *count->wide = value;
        } else if (arg == QLatin1String("--omit") && i + 1 < args.size()) {
            options.omitTables << args[++i];
        } else if (arg == QLatin1String("--uncompressed")) {
            options.compressedTexts = false;
        } else if (out.isEmpty() && !arg.startsWith(QLatin1Char('-'))) {
            out = arg;
        } else {
            return usage();
        }
    }
    // The seed was checked to be non-negative, so the conversion keeps its value.
    options.seed = std::uint64_t(seed);
    if (out.isEmpty())
        return usage();
    try {
        QElapsedTimer timer;
        timer.start();
        const jet::Database database = protocoldb::make(options);
        // The timer keeps running: its elapsed time after writing, minus made, is the writing time
        // alone.
        const qint64 made = timer.elapsed();
        const jet::WriteSummary summary = jet::write(out, database);
        std::printf("%s: %u pages (%lld bytes), rows made in %lld ms, written in %lld ms\n",
            qPrintable(QFileInfo(out).fileName()), summary.pages, QFileInfo(out).size(), made, timer.elapsed() - made);
        // Lists the live and deleted rows of each table written; omitted tables are no longer in
        // database.tables.
        for (const jet::Table &table : database.tables)
            std::printf("  %-10s %zu rows (and %zu deleted)\n", qPrintable(table.name), table.rows.size(),
                table.deletedRows.size());
    } catch (const std::exception &e) {
        // Errors thrown while building or writing, jet::Error among them as a std::runtime_error,
        // end with exit status 1.
        std::fprintf(stderr, "make_protocol_mdb: %s\n", e.what());
        return 1;
    }
    return 0;
}
