// The label store's operations on a register of many labels, each beside its raw
// SQLite peer, measured in the same run with store and peer runs interleaved. Each
// peer's connection is opened as the store opens its own (rawpeer.h) and does the
// same work through the sqlite3 C API: reading every column of every row of the same
// statement; stepping the newest-number statement once; the lookup, the check that
// the new number is free (stepping on while it is taken) and the INSERT of an append
// or a copy with the sort key of its date and number; the DELETE of one row by key.
//
//   bench_store [labels=100000] [repetitions=7] [folder]
//
// The database is made in a new temporary folder below `folder` (default: the
// system's temporary folder). Writes there are dominated by the disk's flush; a
// folder on tmpfs (/dev/shm) shows the program's own cost.

#include "db/jetsql.h"
#include "rawpeer.h"
#include "store/dataprot.h"
#include "store/numbering.h"
#include "store/settings.h"
#include "tools/sampledb.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

long peakRssMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

struct Line
{
    std::string what;
    rawpeer::Samples store;
    rawpeer::Samples raw; // empty: no peer
    int rows;
};

QByteArray sqliteSql(const QString &jetStatement) { return db::jet::translate(jetStatement).toUtf8(); }

// The statement the store runs to find the newest label number.
const QByteArray newestNumber = "SELECT string1 FROM plombinki WHERE 1 ORDER BY control_no DESC";

// Whether a label carries the number: one pass over the table, as the store's check.
bool numberTaken(sqlite3 *db, const QByteArray &number)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT 1 FROM plombinki WHERE string1 = ?1 LIMIT 1", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, number.constData(), int(number.size()), SQLITE_TRANSIENT);
    const bool taken = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return taken;
}

// The number a new label gets straight through SQLite: the newest number's
// successor, stepped on while a label has it, as the store numbers.
QByteArray rawNewNumber(sqlite3 *db)
{
    QByteArray number = IncrementNumberText(rawpeer::stepOnce(db, newestNumber), 1);
    for (int steps = 0; numberTaken(db, number) && steps < 100000; ++steps)
        number = IncrementNumberText(number, 1);
    return number;
}

// An append straight through SQLite: the new number and the new row with the
// default texts and its sort key.
qint64 rawAppend(sqlite3 *db)
{
    const QByteArray number = rawNewNumber(db);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO plombinki (control_no, print_date, string1, string2, string3) VALUES "
        "(?1, '2026-01-01T00:00:00', ?2, 'PLOMBINKA Z POMIARÓW', 'Badanie samoczynnego wyłączenia.')",
        -1, &stmt, nullptr);
    sqlite3_bind_int64(stmt, 1, LabelSortKey(dates::fromQDate(QDate(2026, 1, 1)), number));
    sqlite3_bind_text(stmt, 2, number.constData(), int(number.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(stmt) != SQLITE_DONE)
        std::fprintf(stderr, "raw INSERT: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return sqlite3_last_insert_rowid(db);
}

// A copy straight through SQLite: the new number, and every column of a label but id
// copied into a new row with that number and the sort key of its date and number.
qint64 rawCopy(sqlite3 *db, qint64 sourceId)
{
    const QByteArray number = rawNewNumber(db);
    qint32 value = 0;
    IncrementNumberText(number, 0, &value);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO plombinki (control_no, print_date, next_date, string1, string2, string3, string4, string5, "
        "string6, string7, string8, string9, string10) SELECT coalesce(CAST(substr(print_date, 1, 4) AS INTEGER), "
        "1899) * 1000000 + ?3, print_date, next_date, ?2, string2, string3, string4, string5, string6, string7, "
        "string8, string9, string10 FROM plombinki WHERE id = ?1",
        -1, &stmt, nullptr);
    sqlite3_bind_int64(stmt, 1, sourceId);
    sqlite3_bind_text(stmt, 2, number.constData(), int(number.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(stmt, 3, value);
    if (sqlite3_step(stmt) != SQLITE_DONE)
        std::fprintf(stderr, "raw copy: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return sqlite3_last_insert_rowid(db);
}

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
    std::printf("before: %s\n", rawpeer::load().c_str());

    TSettings settings;
    settings.DataFile = toAnsi(file);
    settings.GridSortCol = "id";
    start = Clock::now();
    TDataProt data(settings);
    const double connectMs = ms(Clock::now() - start);
    const long rssAfterConnect = peakRssMiB();
    TADOQuery &q = data.ControlQuery;

    sqlite3 *raw = rawpeer::open(file, data.ADOConnection.Handle());

    std::vector<Line> lines;
    // The store's run and the peer's, interleaved.
    auto pair = [&](const std::string &what, const std::function<void()> &store, const std::function<void()> &peer,
                    int runs = 0) {
        auto samples = rawpeer::interleaved(runs ? runs : repetitions, {store, peer});
        lines.push_back({what, samples[0], samples[1], q.RecordCount()});
    };
    auto storeOnly = [&](const std::string &what, const std::function<void()> &store, int runs = 0) {
        auto samples = rawpeer::interleaved(runs ? runs : repetitions, {store});
        lines.push_back({what, samples[0], {}, q.RecordCount()});
    };
    auto reopen = [&] {
        q.Close();
        q.Open();
    };
    auto rawOfQuery = [&] {
        const QByteArray sql = sqliteSql(q.SQL().Text());
        return [raw, sql] { rawpeer::stepAll(raw, sql); };
    };

    // Opening the register as at start-up.
    data.SetSortColumn(QStringLiteral("id"), true);
    reopen();
    pair("open ControlQuery (ORDER BY id DESC)", reopen, rawOfQuery());

    // Reload on the same row, from the middle of the register.
    q.SetRecNo(q.RecordCount() / 2);
    const qint32 id = q.FieldByName(QStringLiteral("id")).AsInteger();
    pair("RequeryKeepPosition", [&] { data.RequeryKeepPosition(q); }, rawOfQuery());
    if (q.FieldByName(QStringLiteral("id")).AsInteger() != id)
        std::fprintf(stderr, "reload lost the row\n");

    const QString searches[] = {QStringLiteral("rozdzielnica"), QStringLiteral("15/20")};
    for (const QString &text : searches) {
        data.SetSearchText(text);
        reopen();
        pair("search LIKE string1/4/6 \"" + text.toStdString() + "\"", reopen, rawOfQuery());
    }
    data.SetSearchText(QString());

    struct Sort
    {
        const char *what;
        const char *field;
        bool descending;
    };
    const Sort sorts[] = {{"ORDER BY string4 DESC (customer)", "string4", true},
        {"ORDER BY string6 ASC (object)", "string6", false}, {"ORDER BY control_no ASC (number)", "string1", false},
        {"ORDER BY print_date DESC", "print_date", true}};
    for (const Sort &s : sorts) {
        data.SetSortColumn(QString::fromLatin1(s.field), s.descending);
        reopen();
        pair(s.what, reopen, rawOfQuery());
    }

    // Writes, on the register ordered by id.
    data.SetSortColumn(QStringLiteral("id"), true);
    reopen();
    pair("newest-number lookup", [&] { data.ControlQueryBeforeInsert(); },
        [&] { rawpeer::stepOnce(raw, newestNumber); });
    // The check that a new label's number is free: one pass over the table when the
    // number is free (as nearly always), a few when numbers after it are taken.
    pair("free-number check, the number free", [&] { data.NextFreeNumber(); },
        [&] { numberTaken(raw, IncrementNumberText(data.LastNumber, 1)); });
    {
        const AnsiString newest = data.LastNumber;
        // The sample's numbers are "n/year": the first of 2015 and those after it are taken.
        data.LastNumber = "0/2015";
        AnsiString found;
        storeOnly("free-number check, numbers taken", [&] { found = data.NextFreeNumber(); });
        lines.back().what += " (0/2015: " + found.toStdString() + ")";
        data.LastNumber = newest;
    }
    const int writes = std::max(repetitions, 21);
    pair(
        "post of an edited label (raw: UPDATE by id)",
        [&] {
            static int edits = 0;
            q.Edit();
            q.FieldByName(QStringLiteral("string10")).SetAsString(QString::number(++edits));
            q.Post();
        },
        [&] {
            static int updates = 0;
            rawpeer::exec(raw,
                "UPDATE plombinki SET string10='" + QByteArray::number(++updates) + "' WHERE id="
                    + QByteArray::number(id));
        },
        writes);
    std::vector<qint64> rawRows;
    pair(
        "append + post (raw: lookup, check, INSERT)",
        [&] {
            q.Append();
            q.FieldByName(QStringLiteral("print_date")).SetAsDateTime(dates::today());
            q.Post();
        },
        [&] { rawRows.push_back(rawAppend(raw)); }, writes);
    {
        std::vector<double> appendTimes, postTimes;
        for (int i = 0; i < repetitions; ++i) {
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
        lines.push_back({"  Append alone (lookup, number, defaults)", {appendTimes}, {}, q.RecordCount()});
        lines.push_back({"  Post of the appended label alone", {postTimes}, {}, q.RecordCount()});
    }
    // The copy of the label just added (each copy then is the newest label, as when a
    // user copies today's label): its number's successor is free.
    const qint64 copySource = q.FieldByName(QStringLiteral("id")).AsInteger();
    pair(
        "copy + post (raw: lookup, check, INSERT SELECT)",
        [&] {
            data.ControlQueryBeforeInsert();
            data.CopyCurrentRecord(q, true);
            q.Post();
        },
        [&] { rawRows.push_back(rawCopy(raw, copySource)); }, writes);
    // The store deletes the labels it appended (the newest first), the peer those it
    // inserted.
    data.RequeryKeepPosition(q);
    pair(
        "delete of one label (raw: DELETE by id)",
        [&] {
            q.First();
            q.Delete();
        },
        [&] {
            const qint64 row = rawRows.empty() ? 0 : rawRows.back();
            if (!rawRows.empty())
                rawRows.pop_back();
            rawpeer::exec(raw, "DELETE FROM plombinki WHERE id=" + QByteArray::number(row));
        },
        writes);

    // Options for the newest-number lookup that the program does not take (it runs
    // the fixed statement on a table without another index), raw.
    const QByteArray limited = newestNumber + " LIMIT 1";
    storeOnly("  [option] lookup with LIMIT 1, raw", [&] { rawpeer::stepAll(raw, limited); });
    // The object query as its form text had it: every customer paired with every
    // object (the program asks for no row of it).
    {
        TADOQuery pairs(&data.ADOConnection);
        pairs.SQL().Add(QStringLiteral("Select * FROM customers c, objects o WHERE 1 ORDER BY c.id;"));
        const auto t0 = Clock::now();
        pairs.Open();
        lines.push_back({"  [form text] ObjQuery, every pairing", {{ms(Clock::now() - t0)}}, {}, pairs.RecordCount()});
        storeOnly("  ObjQuery as opened (no row asked for)", [&] {
            data.ObjQuery.Close();
            data.ObjQuery.Open();
        });
    }
    sqlite3_exec(raw, "CREATE INDEX bench_control_no ON plombinki (control_no)", nullptr, nullptr, nullptr);
    storeOnly("  [option] LIMIT 1 + index on control_no, raw", [&] { rawpeer::stepAll(raw, limited); });
    rawpeer::close(raw);

    std::printf("connect (schema, ControlQuery, ProtQuery, ObjQuery): %.1f ms; peak RSS after connect %ld MiB\n",
        connectMs, rssAfterConnect);
    std::printf("%d labels; medians of %d interleaved runs (writes: %d), min-max in brackets\n", labels, repetitions,
        writes);
    std::printf("%-46s %26s %26s %7s %8s\n", "operation", "store ms", "raw ms", "ratio", "rows");
    for (const Line &l : lines) {
        const int decimals = l.store.median() < 10 ? 2 : 1;
        if (!l.raw.ms.empty())
            std::printf("%-46s %26s %26s %6.2fx %8d\n", l.what.c_str(), rawpeer::spread(l.store, decimals).c_str(),
                rawpeer::spread(l.raw, decimals).c_str(), l.store.median() / l.raw.median(), l.rows);
        else
            std::printf("%-46s %26s %26s %7s %8d\n", l.what.c_str(), rawpeer::spread(l.store, decimals).c_str(), "-",
                "-", l.rows);
    }
    std::printf("peak RSS: %ld MiB\n", peakRssMiB());
    std::printf("after: %s\n", rawpeer::load().c_str());
    return 0;
}
