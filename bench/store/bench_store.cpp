// The label store's operations on a register of many labels, each beside the raw
// SQLite SELECT of the same rows measured in the same run (sqlite3 C API, every
// column of every row read, with the same Polish collation and LIKE registered).
//
//   bench_store [labels=100000] [repetitions=7] [folder]
//
// The database is made in a new temporary folder below `folder` (default: the
// system's temporary folder). Writes there are dominated by the disk's flush; a
// folder on tmpfs (/dev/shm) shows the program's own cost.

#include "db/collation.h"
#include "db/jetsql.h"
#include "store/dataprot.h"
#include "store/settings.h"
#include "tools/sampledb.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeMedian(int repetitions, const std::function<void()> &run, const std::function<void()> &prepare = {})
{
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        if (prepare)
            prepare();
        const auto start = Clock::now();
        run();
        times.push_back(ms(Clock::now() - start));
    }
    return median(times);
}

long peakRssMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Reads every column of every row of the statement; returns the row count.
int rawSelect(sqlite3 *db, const QString &jetStatement)
{
    const QByteArray sql = db::jet::translate(jetStatement).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(db), sql.constData());
        std::exit(1);
    }
    int rows = 0;
    std::size_t bytes = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                bytes += std::size_t(sqlite3_column_int64(stmt, c) & 1);
                break;
            case SQLITE_FLOAT:
                bytes += std::size_t(sqlite3_column_double(stmt, c) > 0);
                break;
            case SQLITE_TEXT:
                bytes += std::size_t(sqlite3_column_bytes(stmt, c));
                bytes += std::size_t(sqlite3_column_text(stmt, c)[0]);
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    if (bytes == 0)
        std::fprintf(stderr, "raw: nothing read\n");
    return rows;
}

struct Line
{
    const char *what;
    double store;
    double raw; // 0: no peer
    int rows;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int labels = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

    QTemporaryDir dir(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/bench_store-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/bench_store-XXXXXX"));
    const QString file = dir.path() + QStringLiteral("/bench.mdb");
    sampledb::Options options;
    options.protocols = 2000;
    options.labels = labels;
    auto start = Clock::now();
    sampledb::create(file, options);
    std::printf("folder: %s\n", qPrintable(dir.path()));
    std::printf("sample database: %d labels, %d protocols made in %.0f ms\n", labels, options.protocols,
        ms(Clock::now() - start));

    TSettings settings;
    settings.DataFile = toAnsi(file);
    settings.GridSortCol = "id";
    start = Clock::now();
    TDataProt data(settings);
    const double connectMs = ms(Clock::now() - start);
    const long rssAfterConnect = peakRssMiB();
    TADOQuery &q = data.ControlQuery;

    sqlite3 *raw = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    db::polish::registerFunctions(raw);

    std::vector<Line> lines;
    auto reopen = [&] {
        q.Close();
        q.Open();
    };
    auto rawOfQuery = [&] { return timeMedian(repetitions, [&] { rawSelect(raw, q.SQL().Text()); }); };

    // Opening the register as at start-up.
    data.SetSortColumn(QStringLiteral("id"), true);
    lines.push_back(
        {"open ControlQuery (ORDER BY id DESC)", timeMedian(repetitions, reopen), rawOfQuery(), q.RecordCount()});

    // Reload on the same row, from the middle of the register.
    q.SetRecNo(q.RecordCount() / 2);
    const qint32 id = q.FieldByName(QStringLiteral("id")).AsInteger();
    lines.push_back({"RequeryKeepPosition", timeMedian(repetitions, [&] { data.RequeryKeepPosition(q); }), rawOfQuery(),
        q.RecordCount()});
    if (q.FieldByName(QStringLiteral("id")).AsInteger() != id)
        std::fprintf(stderr, "reload lost the row\n");

    data.SetSearchText(QStringLiteral("rozdzielnica"));
    lines.push_back(
        {"search LIKE string1/4/6 \"rozdzielnica\"", timeMedian(repetitions, reopen), rawOfQuery(), q.RecordCount()});
    data.SetSearchText(QStringLiteral("15/20"));
    lines.push_back(
        {"search LIKE string1/4/6 \"15/20\"", timeMedian(repetitions, reopen), rawOfQuery(), q.RecordCount()});
    data.SetSearchText(QString());

    data.SetSortColumn(QStringLiteral("string4"), true);
    lines.push_back({"ORDER BY string4 DESC", timeMedian(repetitions, reopen), rawOfQuery(), q.RecordCount()});
    data.SetSortColumn(QStringLiteral("string1"), false);
    lines.push_back({"ORDER BY control_no ASC", timeMedian(repetitions, reopen), rawOfQuery(), q.RecordCount()});

    // Writes, on the register ordered by id.
    data.SetSortColumn(QStringLiteral("id"), true);
    reopen();
    const double lookup = timeMedian(repetitions, [&] { data.ControlQueryBeforeInsert(); });
    lines.push_back({"  newest-number lookup alone", lookup,
        timeMedian(repetitions, [&] { rawSelect(raw, data.SQL.SQL().Text()); }), data.SQL.RecordCount()});
    const int appends = std::max(repetitions, 21);
    lines.push_back({"  post of an edited label alone",
        timeMedian(appends,
            [&] {
                static int edits = 0;
                q.Edit();
                q.FieldByName(QStringLiteral("string10")).SetAsString(QString::number(++edits));
                q.Post();
            }),
        0, q.RecordCount()});
    {
        std::vector<double> appendTimes, postTimes;
        for (int i = 0; i < appends; ++i) {
            auto t0 = Clock::now();
            q.Append();
            auto t1 = Clock::now();
            q.FieldByName(QStringLiteral("print_date")).SetAsDateTime(dates::today());
            auto t2 = Clock::now();
            q.Post();
            auto t3 = Clock::now();
            appendTimes.push_back(ms(t1 - t0));
            postTimes.push_back(ms(t3 - t2));
        }
        lines.push_back({"  Append alone (lookup, defaults)", median(appendTimes), 0, q.RecordCount()});
        lines.push_back({"  Post of the appended label alone", median(postTimes), 0, q.RecordCount()});
    }
    lines.push_back({"append + post of one label",
        timeMedian(appends,
            [&] {
                q.Append();
                q.FieldByName(QStringLiteral("print_date")).SetAsDateTime(dates::today());
                q.Post();
            }),
        0, q.RecordCount()});
    lines.push_back({"copy + post of one label",
        timeMedian(appends,
            [&] {
                data.ControlQueryBeforeInsert();
                data.CopyCurrentRecord(q, true);
                q.Post();
            }),
        0, q.RecordCount()});
    // The same one-row write straight through SQLite (same file, same journal and
    // synchronous defaults): the cost of a durable commit on this disk.
    sqlite3 *rawWrite = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &rawWrite, SQLITE_OPEN_READWRITE, nullptr);
    db::polish::registerFunctions(rawWrite);
    const double rawInsert = timeMedian(appends, [&] {
        sqlite3_exec(rawWrite,
            "INSERT INTO plombinki (control_no, print_date, string1, string2, string3) VALUES "
            "(2026000001, '2026-01-01T00:00:00', '1/2026', 'PLOMBINKA Z POMIARÓW', 'Badanie')",
            nullptr, nullptr, nullptr);
    });
    lines.push_back({"  raw SQLite INSERT of one row", rawInsert, 0, 0});
    lines.push_back({"  raw SQLite UPDATE of one row by id",
        timeMedian(appends,
            [&] {
                static int updates = 0;
                const QByteArray sql = "UPDATE plombinki SET string10='" + QByteArray::number(++updates)
                    + "' WHERE id=" + QByteArray::number(id);
                sqlite3_exec(rawWrite, sql.constData(), nullptr, nullptr, nullptr);
            }),
        0, 0});

    // Options for the newest-number lookup that the program does not take (it runs
    // the statement unlimited on a table without index), measured raw.
    const QString limited = data.SQL.SQL().Text() + QStringLiteral(" LIMIT 1");
    lines.push_back(
        {"  [option] lookup with LIMIT 1, raw", timeMedian(repetitions, [&] { rawSelect(raw, limited); }), 0, 1});
    sqlite3_exec(rawWrite, "CREATE INDEX bench_control_no ON plombinki (control_no)", nullptr, nullptr, nullptr);
    sqlite3_close(rawWrite);
    lines.push_back({"  [option] LIMIT 1 + index on control_no, raw",
        timeMedian(repetitions, [&] { rawSelect(raw, limited); }), 0, 1});
    // The object query as its form text had it: every customer paired with every
    // object (the program asks for no row of it).
    {
        TADOQuery pairs(&data.ADOConnection);
        pairs.SQL().Add(QStringLiteral("Select * FROM customers c, objects o WHERE 1 ORDER BY c.id;"));
        const double t = timeMedian(1, [&] { pairs.Open(); });
        lines.push_back({"  [form text] ObjQuery, every pairing", t, 0, pairs.RecordCount()});
        lines.push_back({"  ObjQuery as opened (no row asked for)",
            timeMedian(repetitions,
                [&] {
                    data.ObjQuery.Close();
                    data.ObjQuery.Open();
                }),
            0, data.ObjQuery.RecordCount()});
    }
    sqlite3_close(raw);

    std::printf("connect (schema, ControlQuery, ProtQuery, ObjQuery): %.1f ms; peak RSS after connect %ld MiB\n",
        connectMs, rssAfterConnect);
    std::printf("%-40s %12s %12s %8s %9s\n", "operation (median)", "store ms", "raw ms", "ratio", "rows");
    for (const Line &l : lines) {
        if (l.raw > 0)
            std::printf("%-40s %12.1f %12.1f %7.2fx %9d\n", l.what, l.store, l.raw, l.store / l.raw, l.rows);
        else
            std::printf("%-40s %12.2f %12s %8s %9d\n", l.what, l.store, "-", "-", l.rows);
    }
    std::printf("peak RSS: %ld MiB\n", peakRssMiB());
    return 0;
}
