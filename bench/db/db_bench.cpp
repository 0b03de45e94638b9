// Times the label register's database work over 100 000 labels against the raw
// SQLite reading of the same rows, measured in the same run.

#include "labeldb.h"

#include "db/connection.h"
#include "db/jetsql.h"
#include "db/query.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int labelCount = 100000;
constexpr int runs = 9;

// Steps through every row reading every column, as a data set must.
qint64 rawSelect(sqlite3 *db, const QByteArray &sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw prepare failed: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    qint64 sum = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_TEXT:
                sum += sqlite3_column_text(stmt, c)[0];
                sum += sqlite3_column_bytes(stmt, c);
                break;
            default:
                break;
            }
        }
    sqlite3_finalize(stmt);
    return sum;
}

struct Line
{
    const char *what;
    QString sql;
    QString plainSql; // the same rows with SQLite's own collation and LIKE
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plombinki.mdb"));

    const double makeMs = benchdb::medianMs(1, [&] { benchdb::makeLabelDatabase(file, labelCount); });
    std::printf("database with %d labels made in %.0f ms\n\n", labelCount, makeMs);

    TADOConnection connection;
    connection.SetConnectionString(benchdb::connectionString(file));
    const double connectMs = benchdb::medianMs(runs, [&] {
        connection.Close();
        connection.Open();
    });

    // A plain SQLite connection without the layer's collation, for the last column.
    sqlite3 *plain = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr);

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

    std::printf("%-38s %8s %8s %7s %6s %10s\n", "operation", "rows", "layer", "raw", "ratio", "plain SQL");
    std::printf("%-38s %8s %8s %7s %6s %10s\n", "", "", "ms", "ms", "", "ms");
    for (const Line &line : lines) {
        TADOQuery query(&connection);
        query.SQL().Add(line.sql);
        int rows = 0;
        const QByteArray translated = db::jet::translate(line.sql).toUtf8();
        const QByteArray plainSql = db::jet::translate(line.plainSql).toUtf8();
        // Interleaved, so that a busy machine slows all three alike.
        std::vector<double> layer, raw, plainTimes;
        for (int i = 0; i < runs; ++i) {
            layer.push_back(benchdb::medianMs(1, [&] {
                query.Close();
                query.Open();
                rows = query.RecordCount();
            }));
            raw.push_back(benchdb::medianMs(1, [&] { rawSelect(connection.Handle(), translated); }));
            plainTimes.push_back(benchdb::medianMs(1, [&] { rawSelect(plain, plainSql); }));
        }
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const double layerMs = median(layer);
        const double rawMs = median(raw);
        const double plainMs = median(plainTimes);
        std::printf("%-38s %8d %8.1f %7.1f %6.2f %10.1f\n", line.what, rows, layerMs, rawMs, layerMs / rawMs, plainMs);
    }
    sqlite3_close(plain);

    // Appending one label to the open register, with its post.
    TADOQuery labels(&connection);
    labels.SQL().Add(QStringLiteral("SELECT * FROM plombinki WHERE id>0 ORDER BY id DESC "));
    labels.Open();
    int n = 0;
    const double appendMs = benchdb::medianMs(21, [&] {
        labels.Append();
        labels.FieldByName(QStringLiteral("string1")).SetAsString(QStringLiteral("N-%1/2024").arg(++n));
        labels.FieldByName(QStringLiteral("print_date")).SetAsString(QStringLiteral("10.05.2024"));
        labels.FieldByName(QStringLiteral("string4")).SetAsString(QStringLiteral("Zakład Łódź"));
        labels.FieldByName(QStringLiteral("control_no")).SetAsInteger(2024000000 + n);
        labels.Post();
    });
    const double editMs = benchdb::medianMs(21, [&] {
        labels.Edit();
        labels.FieldByName(QStringLiteral("string3")).SetAsString(QStringLiteral("opis %1").arg(++n));
        labels.Post();
    });
    // As a user saves: one label now and then, the disk idle in between.
    std::vector<double> paused;
    for (int i = 0; i < 11; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        paused.push_back(benchdb::medianMs(1, [&] {
            labels.Append();
            labels.FieldByName(QStringLiteral("string1")).SetAsString(QStringLiteral("N-%1/2024").arg(++n));
            labels.FieldByName(QStringLiteral("print_date")).SetAsString(QStringLiteral("10.05.2024"));
            labels.Post();
        }));
    }
    std::sort(paused.begin(), paused.end());
    std::printf("\n%-38s %8.2f ms\n", "append + post one label, after a pause", paused[paused.size() / 2]);
    std::printf("%-38s %8.2f ms\n", "append + post one label, back to back", appendMs);
    std::printf("%-38s %8.2f ms\n", "edit + post one label", editMs);
    std::printf("%-38s %8.2f ms\n", "connect (checks, password)", connectMs);
    std::printf("%-38s %8.1f MiB\n", "peak resident memory", benchdb::peakMemoryMiB());
    return 0;
}
