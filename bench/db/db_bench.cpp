// Times the label register's database work through the db layer against raw SQLite
// doing the same work on a connection opened as the layer opens its own (rawpeer.h),
// store and peer runs interleaved in the same run; medians with min-max.
//
//   db_bench [labels=100000] [runs=9] [folder]
//
// The "plain SQL" column reads the same rows with SQLite's own collation and LIKE
// (NOCASE) in place of the Polish ones, on a connection opened the same way.

#include "labeldb.h"

#include "db/connection.h"
#include "db/jetsql.h"
#include "db/query.h"

#include "rawpeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

struct Line
{
    const char *what;
    QString sql;
    QString plainSql; // the same rows with SQLite's own collation and LIKE
};

// The statement that finds the newest label number, as the store runs it before
// every append.
const QString newestNumber = QStringLiteral("SELECT string1 FROM plombinki WHERE 1 ORDER BY control_no DESC");

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int labelCount = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    QTemporaryDir dir(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/db_bench-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/db_bench-XXXXXX"));
    const QString file = dir.filePath(QStringLiteral("plombinki.mdb"));

    const double makeMs = benchdb::medianMs(1, [&] { benchdb::makeLabelDatabase(file, labelCount); });
    std::printf("database with %d labels made in %.0f ms in %s\n", labelCount, makeMs, qPrintable(dir.path()));
    std::printf("before: %s\n", rawpeer::load().c_str());

    TADOConnection connection;
    connection.SetConnectionString(benchdb::connectionString(file));
    const double connectMs = benchdb::medianMs(runs, [&] {
        connection.Close();
        connection.Open();
    });

    sqlite3 *raw = rawpeer::open(file, connection.Handle());
    // Without the layer's collation and LIKE, for the last column.
    sqlite3 *plain = rawpeer::open(file, connection.Handle(), false);
    const QString search
        = QStringLiteral("WHERE string1 LIKE \"%ódź%\" OR string4 LIKE \"%ódź%\" OR string6 LIKE \"%ódź%\" ");
    const QString searchDigits
        = QStringLiteral("WHERE string1 LIKE \"%12%\" OR string4 LIKE \"%12%\" OR string6 LIKE \"%12%\" ");
    const std::vector<Line> lines = {
        {"open label query (ORDER BY id DESC)", QStringLiteral("SELECT * FROM plombinki WHERE id>0 ORDER BY id DESC "),
            QStringLiteral("SELECT * FROM plombinki WHERE id>0 ORDER BY id DESC ")},
        {"order by string4", QStringLiteral("SELECT * FROM plombinki WHERE id>0 ORDER BY string4 DESC"),
            QStringLiteral("SELECT * FROM plombinki WHERE id>0 ORDER BY string4 COLLATE NOCASE DESC")},
        {"order by control_no", QStringLiteral("SELECT * FROM plombinki WHERE id>0 ORDER BY control_no DESC"),
            QStringLiteral("SELECT * FROM plombinki WHERE id>0 ORDER BY control_no DESC")},
        {"search \"ódź\" (LIKE x3)",
            QStringLiteral("SELECT * FROM plombinki ") + search + QStringLiteral("ORDER BY id DESC "),
            QStringLiteral("SELECT * FROM plombinki ") + search + QStringLiteral("ORDER BY id DESC ")},
        {"search \"12\" (LIKE x3)",
            QStringLiteral("SELECT * FROM plombinki ") + searchDigits + QStringLiteral("ORDER BY id DESC "),
            QStringLiteral("SELECT * FROM plombinki ") + searchDigits + QStringLiteral("ORDER BY id DESC ")},
    };

    std::printf("%d labels; medians of %d interleaved runs, min-max in brackets\n", labelCount, runs);
    std::printf("%-38s %8s %24s %24s %6s %10s\n", "operation", "rows", "layer ms", "raw ms", "ratio", "plain SQL ms");
    for (const Line &line : lines) {
        TADOQuery query(&connection);
        query.SQL().Add(line.sql);
        int rows = 0;
        const QByteArray translated = db::jet::translate(line.sql).toUtf8();
        const QByteArray plainSql = db::jet::translate(line.plainSql).toUtf8();
        const auto samples = rawpeer::interleaved(runs,
            {[&] {
                 query.Close();
                 query.Open();
                 rows = query.RecordCount();
             },
                [&] { rawpeer::stepAll(raw, translated); }, [&] { rawpeer::stepAll(plain, plainSql); }});
        std::printf("%-38s %8d %24s %24s %6.2f %10.1f\n", line.what, rows, rawpeer::spread(samples[0]).c_str(),
            rawpeer::spread(samples[1]).c_str(), samples[0].median() / samples[1].median(), samples[2].median());
    }
    rawpeer::close(plain);

    // Appending one label to the open register, with its post: first the newest-number
    // lookup that the store runs before every append (the data set's handler here, as
    // in the store), then the row. The peer steps the same statement once and INSERTs.
    TADOQuery labels(&connection);
    labels.SQL().Add(QStringLiteral("SELECT * FROM plombinki WHERE id>0 ORDER BY id DESC "));
    TADOQuery newest(&connection);
    labels.BeforeInsert = [&](TDataSet &) {
        newest.Close();
        newest.SQL().Clear();
        newest.SQL().Add(newestNumber);
        newest.Open();
        newest.First();
    };
    labels.Open();
    int n = 0;
    auto append = [&] {
        labels.Append();
        labels.FieldByName(QStringLiteral("string1")).SetAsString(QStringLiteral("N-%1/2024").arg(++n));
        labels.FieldByName(QStringLiteral("print_date")).SetAsString(QStringLiteral("10.05.2024"));
        labels.FieldByName(QStringLiteral("string4")).SetAsString(QStringLiteral("Zakład Łódź"));
        labels.FieldByName(QStringLiteral("control_no")).SetAsInteger(2024000000 + n);
        labels.Post();
    };
    const QByteArray newestSql = db::jet::translate(newestNumber).toUtf8();
    std::vector<qint64> rawRows;
    auto rawAppend = [&] {
        rawpeer::stepOnce(raw, newestSql);
        ++n;
        rawpeer::exec(raw,
            "INSERT INTO plombinki (control_no, print_date, string1, string4) VALUES (" + QByteArray::number(2024000000 + n)
                + ", '2024-05-10T00:00:00', 'N-" + QByteArray::number(n) + "/2024', 'Zakład Łódź')");
        rawRows.push_back(sqlite3_last_insert_rowid(raw));
    };
    const int writes = std::max(runs, 21);
    const auto appends = rawpeer::interleaved(writes, {append, rawAppend});
    const auto lookups = rawpeer::interleaved(runs,
        {[&] { labels.BeforeInsert(labels); }, [&] { rawpeer::stepOnce(raw, newestSql); }});
    const auto edits = rawpeer::interleaved(writes,
        {[&] {
             labels.Edit();
             labels.FieldByName(QStringLiteral("string3")).SetAsString(QStringLiteral("opis %1").arg(++n));
             labels.Post();
         },
            [&] {
                rawpeer::exec(raw,
                    "UPDATE plombinki SET string3 = 'opis " + QByteArray::number(++n)
                        + "' WHERE id = " + QByteArray::number(rawRows.front()));
            }});
    // The layer deletes the labels it appended (the newest first), the peer those it
    // inserted.
    labels.Close();
    labels.Open();
    const auto deletes = rawpeer::interleaved(writes,
        {[&] {
             labels.First();
             labels.Delete();
         },
            [&] {
                rawpeer::exec(raw, "DELETE FROM plombinki WHERE id = " + QByteArray::number(rawRows.back()));
                rawRows.pop_back();
            }});
    // As a user saves: one label now and then, the disk idle in between.
    std::vector<double> paused;
    for (int i = 0; i < 11; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        paused.push_back(benchdb::medianMs(1, append));
    }
    std::sort(paused.begin(), paused.end());
    rawpeer::close(raw);
    std::printf("\n%-44s %24s %24s %6s\n", "write (one label)", "layer ms", "raw ms", "ratio");
    auto line = [](const char *what, const std::vector<rawpeer::Samples> &s) {
        std::printf("%-44s %24s %24s %6.2f\n", what, rawpeer::spread(s[0], 2).c_str(), rawpeer::spread(s[1], 2).c_str(),
            s[0].median() / s[1].median());
    };
    line("newest-number lookup (raw: step once)", lookups);
    line("lookup + append + post (raw: + INSERT)", appends);
    line("edit + post (raw: UPDATE by id)", edits);
    line("delete (raw: DELETE by id)", deletes);
    std::printf("%-44s %8.2f ms\n", "lookup + append + post, after a pause", paused[paused.size() / 2]);
    std::printf("%-44s %8.2f ms\n", "connect (checks, password)", connectMs);
    std::printf("%-44s %8.1f MiB\n", "peak resident memory", benchdb::peakMemoryMiB());
    std::printf("after: %s\n", rawpeer::load().c_str());
    return 0;
}
