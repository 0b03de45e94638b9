// Writes an Access file of the protocol program for tests and benchmarks:
//   make_protocol_mdb OUT [--protocols N] [--links M] [--labels K] [--customers C]
//                         [--users U] [--seed S] [--long-remarks-every L] [--omit TABLE]...
//                         [--uncompressed]
#include "testsupport/protocoldb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

int usage()
{
    std::fputs("usage: make_protocol_mdb OUT [--protocols N] [--links M] [--labels K] [--customers C]\n"
               "                         [--users U] [--seed S] [--long-remarks-every L] [--omit TABLE]...\n"
               "                         [--uncompressed]\n",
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
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        auto number = [&](long long low, long long high, long long &value) {
            bool ok = false;
            if (i + 1 < args.size())
                value = args[++i].toLongLong(&ok);
            return ok && value >= low && value <= high;
        };
        long long value = 0;
        if (arg == QLatin1String("--protocols")) {
            if (!number(0, 10'000'000, value))
                return usage();
            options.protocols = int(value);
        } else if (arg == QLatin1String("--links")) {
            if (!number(0, 30'000'000, value))
                return usage();
            options.personLinks = int(value);
        } else if (arg == QLatin1String("--labels")) {
            if (!number(0, 10'000'000, value))
                return usage();
            options.labels = int(value);
        } else if (arg == QLatin1String("--customers")) {
            if (!number(1, 1'000'000, value))
                return usage();
            options.customers = int(value);
        } else if (arg == QLatin1String("--users")) {
            if (!number(3, 100'000, value))
                return usage();
            options.users = int(value);
        } else if (arg == QLatin1String("--seed")) {
            if (!number(0, std::numeric_limits<long long>::max(), value))
                return usage();
            options.seed = std::uint64_t(value);
        } else if (arg == QLatin1String("--long-remarks-every")) {
            if (!number(0, 1'000'000, value))
                return usage();
            options.longRemarksEvery = int(value);
        } else if (arg == QLatin1String("--omit")) {
            if (i + 1 >= args.size())
                return usage();
            options.omitTables << args[++i];
        } else if (arg == QLatin1String("--uncompressed")) {
            options.compressedTexts = false;
        } else if (out.isEmpty() && !arg.startsWith(QLatin1Char('-'))) {
            out = arg;
        } else {
            return usage();
        }
    }
    if (out.isEmpty())
        return usage();
    try {
        QElapsedTimer timer;
        timer.start();
        const jet::Database database = protocoldb::make(options);
        const qint64 made = timer.elapsed();
        const jet::WriteSummary summary = jet::write(out, database);
        std::printf("%s: %u pages (%lld bytes), rows made in %lld ms, written in %lld ms\n",
            qPrintable(QFileInfo(out).fileName()), summary.pages, QFileInfo(out).size(), made,
            timer.elapsed() - made);
        for (const jet::Table &table : database.tables)
            std::printf("  %-10s %zu rows\n", qPrintable(table.name), table.rows.size());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_protocol_mdb: %s\n", e.what());
        return 1;
    }
    return 0;
}
