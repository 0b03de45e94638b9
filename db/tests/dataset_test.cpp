/*
 * Tests the data-set layer's editing and browsing against the label table in a database file
 * prepared by the fixture. Many tests insert their own rows through the fixture's connection,
 * drive a query from labels() through Edit, Append, Post, Cancel and Delete, and then check both
 * what the data set shows and what count(...) finds stored, so a pending row and a written row are
 * told apart. Handler order, rollback after failures, Locate matching, bookmarks, nested
 * DisableControls with data-source signals, the write lock around BeforeWrite, waiting on a busy
 * file and text conversion of dates and numbers each have their own test.
 */
#include "dbtestutil.h"

#include "db/datasource.h"
#include "db/error.h"

#include <QSignalSpy>

#include <sqlite3.h>

#include <future>
#include <thread>

using namespace dbtest;

namespace {

// Looks a field up by a plain literal, so the tests can name columns without wrapping each name in
// a QString.
TField &field(TDataSet &ds, const char *name) { return ds.FieldByName(QString::fromLatin1(name)); }

} // namespace

class DataSetStates : public DbFixture
{
protected:
    // Inserts n rows numbered from 1, with string1 and control_no both set to that number: for n =
    // 3 the rows hold "1", "2" and "3", which the tests later expect to meet in that order.
    void addLabels(int n)
    {
        for (int i = 1; i <= n; ++i)
            connection.Execute(
                QStringLiteral("INSERT INTO plombinki (string1, control_no) VALUES (\"%1\", %1)").arg(i));
    }
};

TEST_F(DataSetStates, EditOnEmptyInsertsWithTheInsertHandlers)
{
    auto q = labels();
    QStringList calls;
    q->BeforeInsert = [&](TDataSet &) { calls << QStringLiteral("before"); };
    q->AfterInsert = [&](TDataSet &ds) {
        calls << QStringLiteral("after");
        field(ds, "string1").SetAsString(QStringLiteral("1"));
    };
    q->BeforePost = [&](TDataSet &ds) {
        calls << QStringLiteral("post");
        field(ds, "control_no").SetAsString(QStringLiteral("1899000001"));
    };
    ASSERT_TRUE(q->IsEmpty());
    // With no row to edit, Edit starts an insert instead and so runs BeforeInsert and then
    // AfterInsert, just as Append would.
    q->Edit();
    EXPECT_EQ(q->State(), TDataSetState::dsInsert);
    EXPECT_EQ(calls, (QStringList {QStringLiteral("before"), QStringLiteral("after")}));
    q->Edit(); // does nothing while inserting
    EXPECT_EQ(calls.size(), 2);
    // BeforePost fills control_no here, so the stored row carries a value that was not set before
    // Post was called.
    q->Post();
    EXPECT_EQ(calls.last(), QStringLiteral("post"));
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
    // The row stays current with its automatic key readable.
    EXPECT_GT(field(*q, "id").AsInteger(), 0);
    EXPECT_EQ(field(*q, "string1").AsString(), QStringLiteral("1"));
    // Matching on the id read from the field shows that the key displayed is the one the database
    // gave the new row.
    EXPECT_EQ(count(QStringLiteral("id = %1 AND control_no = 1899000001").arg(field(*q, "id").AsInteger())), 1);
}

TEST_F(DataSetStates, AppendEndsTheEditingOfTheCurrentRow)
{
    addLabels(2);
    auto q = labels();
    // Modified: posted.
    q->Edit();
    field(*q, "string4").SetAsString(QStringLiteral("Zmieniony"));
    // Append ends the modified edit by posting it, so string4 is already stored; RecordCount 3
    // counts the two stored rows plus the pending new one.
    q->Append();
    EXPECT_EQ(q->State(), TDataSetState::dsInsert);
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(count(QStringLiteral("string4 = 'Zmieniony'")), 1);
    // Unmodified new row: cancelled by the next append, nothing stored.
    q->Append();
    EXPECT_EQ(q->RecordCount(), 3);
    // Cancelling the pending new row takes it out of the count again, from 3 back to 2.
    q->Cancel();
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(field(*q, "string1").AsString(), QStringLiteral("1")); // back where it was
    EXPECT_EQ(count(), 2);
}

TEST_F(DataSetStates, ThrowingBeforeInsertStopsTheAppend)
{
    addLabels(1);
    auto q = labels();
    // A throwing BeforeInsert stops the Append before any row is added, so AfterInsert never runs
    // and the data set keeps browsing its one row.
    q->BeforeInsert = [](TDataSet &) { throw EDatabaseError(QStringLiteral("Brak tabeli")); };
    bool afterCalled = false;
    q->AfterInsert = [&](TDataSet &) { afterCalled = true; };
    EXPECT_THROW(q->Append(), EDatabaseError);
    EXPECT_FALSE(afterCalled);
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->RecordCount(), 1);
}

TEST_F(DataSetStates, FailedPostLeavesRowInEditingAndDatabaseUnchanged)
{
    addLabels(1);
    // Reads every column of every row as text in id order, so a change to any field of the stored
    // row would show up as a difference.
    const auto contents = [this] {
        TADOQuery all(&connection);
        all.SQL().Add(QStringLiteral("SELECT * FROM plombinki ORDER BY id"));
        all.Open();
        QStringList values;
        for (all.First(); !all.Eof(); all.Next())
            for (int i = 0; i < all.FieldCount(); ++i)
                values << all.Fields(i).AsString();
        return values;
    };
    const QStringList before = contents();
    auto q = labels();
    q->Edit();
    field(*q, "string2").SetAsString(QStringLiteral("Nowy tytuł"));
    // The first failure comes before the write: the row stays in edit with the new title kept,
    // ready for another try.
    q->BeforePost = [](TDataSet &) { throw EDatabaseError(QStringLiteral("Nie wolno")); };
    EXPECT_THROW(q->Post(), EDatabaseError);
    EXPECT_EQ(q->State(), TDataSetState::dsEdit);
    EXPECT_EQ(field(*q, "string2").AsString(), QStringLiteral("Nowy tytuł"));
    EXPECT_EQ(contents(), before);

    // A failure inside the write: the database refuses the statement.
    q->BeforePost = nullptr;
    field(*q, "string3").SetAsString(QStringLiteral("opis"));
    // The trigger makes the database itself refuse the UPDATE, so this time the failure comes from
    // inside the write.
    connection.Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON plombinki "
                                      "BEGIN SELECT RAISE(ABORT, 'odmowa'); END"));
    EXPECT_THROW(q->Post(), EDatabaseError);
    EXPECT_EQ(q->State(), TDataSetState::dsEdit);
    EXPECT_TRUE(q->Modified());
    EXPECT_EQ(field(*q, "string3").AsString(), QStringLiteral("opis"));
    EXPECT_EQ(contents(), before);
    // A second connection sees no half-done write either.
    {
        TADOConnection other;
        other.SetConnectionString(connectionString(file));
        TADOQuery o(&other);
        // The one row still has string2 and string3 both null here, because neither failed post
        // reached the file.
        o.SQL().Add(QStringLiteral("SELECT count(*) FROM plombinki WHERE string2 IS NULL AND string3 IS NULL"));
        o.Open();
        EXPECT_EQ(o.Fields(0).AsInteger(), 1);
    }
    connection.Execute(QStringLiteral("DROP TRIGGER refuse"));
    // With the trigger gone, the same pending edit posts, and both values set across the two
    // failed attempts are stored together.
    q->Post();
    EXPECT_EQ(count(QStringLiteral("string2 = 'Nowy tytuł' AND string3 = 'opis'")), 1);
}

TEST_F(DataSetStates, CancelAndDeleteWriteAtOnce)
{
    addLabels(3);
    auto q = labels();
    q->Next();
    q->Edit();
    field(*q, "string1").SetAsString(QStringLiteral("zmiana"));
    // Cancel throws away the unsaved change and shows the stored "2" again.
    q->Cancel();
    EXPECT_EQ(field(*q, "string1").AsString(), QStringLiteral("2"));
    // Delete needs no Post and removes the row from the file at once. Traced from rows 1, 2, 3
    // with row 2 current, the current row becomes 3, then 1, then there is none.
    q->Delete();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(field(*q, "string1").AsString(), QStringLiteral("3")); // the next row
    q->Delete();
    EXPECT_EQ(field(*q, "string1").AsString(), QStringLiteral("1")); // the last row was deleted
    q->Delete();
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_TRUE(q->Eof());
    EXPECT_THROW(q->Delete(), EDatabaseError);
    EXPECT_EQ(count(), 0);
}

TEST_F(DataSetStates, BrowsingFirstNextEof)
{
    addLabels(3);
    auto q = labels(QStringLiteral("SELECT * FROM plombinki WHERE id>0 ORDER BY id DESC "));
    QStringList seen;
    for (q->First(); !q->Eof(); q->Next())
        seen << field(*q, "string1").AsString();
    EXPECT_EQ(seen, (QStringList {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
    // Next past the last row sets Eof but leaves RecNo at the last row's number, 3.
    EXPECT_EQ(q->RecNo(), 3);
    q->Close();
    EXPECT_THROW(q->First(), EDatabaseError);
}

TEST_F(DataSetStates, LocateMatchesIntegerKeysExactlyAndTextByOptions)
{
    addLabels(12);
    connection.Execute(QStringLiteral("UPDATE plombinki SET string4 = \"Łódź Kaliska\" WHERE id = 7"));
    auto q = labels();
    const TLocateOptions both = TLocateOption::loCaseInsensitive | TLocateOption::loPartialKey;
    // Both options are set, but they do not make integer keys match by prefix; the field name
    // itself is matched regardless of case, as "ID" shows below.
    EXPECT_TRUE(q->Locate(QStringLiteral("id"), 12, both));
    EXPECT_EQ(field(*q, "string1").AsString(), QStringLiteral("12"));
    EXPECT_TRUE(q->Locate(QStringLiteral("ID"), 1, both)); // not 12, 10, 11 by prefix
    EXPECT_EQ(field(*q, "id").AsInteger(), 1);
    EXPECT_FALSE(q->Locate(QStringLiteral("id"), 99, both));
    EXPECT_EQ(field(*q, "id").AsInteger(), 1); // nothing moved
    // Case-insensitive partial matching also folds Polish letters: "łÓdź" is a prefix of "Łódź
    // Kaliska" once case is ignored.
    EXPECT_TRUE(q->Locate(QStringLiteral("string4"), QStringLiteral("łÓdź"), both));
    EXPECT_EQ(field(*q, "id").AsInteger(), 7);
    q->First();
    // Without loCaseInsensitive the lowercase ł fails to match; without loPartialKey the prefix
    // "Łódź" fails and only the whole text matches.
    EXPECT_FALSE(q->Locate(QStringLiteral("string4"), QStringLiteral("łódź"), TLocateOption::loPartialKey));
    EXPECT_FALSE(q->Locate(QStringLiteral("string4"), QStringLiteral("Łódź"), {}));
    EXPECT_TRUE(q->Locate(QStringLiteral("string4"), QStringLiteral("Łódź Kaliska"), {}));
    EXPECT_THROW(q->Locate(QStringLiteral("nie_ma"), 1, both), EDatabaseError);
}

TEST_F(DataSetStates, BookmarksSurviveDeletionsOfOtherRows)
{
    addLabels(5);
    auto q = labels();
    std::vector<TBookmark> marks;
    // Takes a bookmark for each row by its position, before any row is deleted.
    for (int i = 0; i < q->RecordCount(); ++i)
        marks.push_back(q->BookmarkAt(i));
    EXPECT_LT(q->CompareBookmarks(marks[0], marks[3]), 0);
    // Delete the selected rows 2 and 4 the way the register does.
    for (TBookmark b : {marks[1], marks[3]}) {
        q->GotoBookmark(b);
        q->Delete();
    }
    // Bookmarks of deleted rows turn invalid and GotoBookmark on one of them throws, while
    // bookmarks of the remaining rows still reach those rows even though their positions have
    // shifted.
    EXPECT_FALSE(q->BookmarkValid(marks[1]));
    EXPECT_THROW(q->GotoBookmark(marks[3]), EDatabaseError);
    q->GotoBookmark(marks[4]);
    EXPECT_EQ(field(*q, "string1").AsString(), QStringLiteral("5"));
    EXPECT_EQ(q->GetBookmark(), marks[4]);
    q->GotoBookmark(marks[0]);
    EXPECT_EQ(field(*q, "string1").AsString(), QStringLiteral("1"));
    EXPECT_EQ(count(), 3);
    q->Close();
    q->Open();
    EXPECT_FALSE(q->BookmarkValid(marks[0])); // dropped with the close
}

TEST_F(DataSetStates, DisableControlsNestsAndOneChangeFollows)
{
    addLabels(3);
    auto q = labels();
    TDataSource source;
    source.SetDataSet(q.get());
    QSignalSpy changed(&source, &TDataSource::dataSetChanged);
    QSignalSpy scrolled(&source, &TDataSource::dataSetScrolled);
    QSignalSpy fieldChanged(&source, &TDataSource::fieldChanged);
    QSignalSpy state(&source, &TDataSource::stateChanged);
    QSignalSpy update(&source, &TDataSource::updateData);

    // Next while controls are enabled sends exactly one scroll signal.
    q->Next();
    EXPECT_EQ(scrolled.count(), 1);
    // DisableControls nests, so two calls need two EnableControls before signals resume.
    q->DisableControls();
    q->DisableControls();
    q->Next();
    q->Edit();
    field(*q, "string2").SetAsString(QStringLiteral("x"));
    q->Post();
    // After only one of the two EnableControls the data set is still disabled, so the scroll, edit
    // and post made in between sent no scroll, change or field signal.
    q->EnableControls();
    EXPECT_TRUE(q->ControlsDisabled());
    EXPECT_EQ(scrolled.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(fieldChanged.count(), 0);
    EXPECT_EQ(update.count(), 1); // editors still write their pending text at a post
    // The last EnableControls sends a single dataSetChanged for everything done while controls
    // were disabled.
    q->EnableControls();
    EXPECT_FALSE(q->ControlsDisabled());
    EXPECT_EQ(changed.count(), 1);
    q->EnableControls(); // an extra one changes nothing
    EXPECT_EQ(changed.count(), 1);

    TField *changedField = nullptr;
    QObject::connect(&source, &TDataSource::fieldChanged, [&](TField *f) { changedField = f; });
    q->Edit();
    EXPECT_GE(state.count(), 1);
    field(*q, "string2").SetAsString(QStringLiteral("y"));
    EXPECT_EQ(fieldChanged.count(), 1);
    EXPECT_EQ(changedField, &field(*q, "string2"));
    // What an editor pushes at updateData is stored by the post.
    QObject::connect(
        &source, &TDataSource::updateData, [&] { field(*q, "string3").SetAsString(QStringLiteral("z edytora")); });
    q->Post();
    EXPECT_EQ(count(QStringLiteral("string3 = 'z edytora'")), 1);
    q->Close();
    // Closing sends dataSetChanged too, which is the second one in this test.
    EXPECT_EQ(changed.count(), 2);
    q.reset(); // a data source outlives its data set
    EXPECT_EQ(source.DataSet(), nullptr);
}

TEST_F(DataSetStates, HandlersCanBeDetachedAndRestored)
{
    auto q = labels();
    int inserts = 0;
    // Handlers are plain values: they can be saved into a TDataSetNotifyEvent, set to nullptr to
    // skip them, and assigned back so they run again.
    q->BeforeInsert = [&](TDataSet &) { ++inserts; };
    const TDataSetNotifyEvent saved = q->BeforeInsert;
    q->BeforeInsert = nullptr;
    q->Append();
    EXPECT_EQ(inserts, 0);
    q->Cancel();
    q->BeforeInsert = saved;
    q->Append();
    EXPECT_EQ(inserts, 1);
    q->Cancel();
}

TEST_F(DataSetStates, FailingAfterInsertLeavesTheDataSetAsBeforeTheAppend)
{
    connection.Execute(QStringLiteral("INSERT INTO plombinki (string1) VALUES (\"1\")"));
    connection.Execute(QStringLiteral("INSERT INTO plombinki (string1) VALUES (\"2\")"));
    auto q = labels();
    q->First();
    // AfterInsert sets a value and then throws; the whole Append is undone, leaving two rows with
    // the first one current.
    q->AfterInsert = [](TDataSet &ds) {
        ds.FieldByName(QStringLiteral("string1")).SetAsString(QStringLiteral("3"));
        throw EDatabaseError(QStringLiteral("nie"));
    };
    EXPECT_THROW(q->Append(), EDatabaseError);
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->RecNo(), 1);
    // Post while browsing stores nothing, because the value the handler set left with the
    // cancelled row.
    q->Post();
    EXPECT_EQ(count(), 2);
}

// BeforeWrite sees the database as the row will be stored into it: no other program
// can write between the handler and the row. What it changes is stored and shown;
// what it throws stores nothing and lets other writers go on.
TEST_F(DataSetStates, BeforeWriteRunsUnderTheWriteLockOfThePost)
{
    addLabels(1);
    sqlite3 *other = nullptr;
    // sqlite3_open_v2 sets no busy timeout, so a BEGIN IMMEDIATE on this connection returns at
    // once instead of waiting.
    ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Reports whether another connection holds the write lock right now: BEGIN IMMEDIATE succeeds
    // only when none does, and it is rolled back at once so the probe itself holds nothing.
    const auto otherCanWrite = [other] {
        const bool began = sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (began)
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        return began;
    };
    auto q = labels();
    const struct
    {
        const char *what;
        bool append;
        bool fails;
    } cases[] = {{"append", true, false}, {"edit", false, false}, {"append, handler fails", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList calls;
        q->BeforePost = [&](TDataSet &) { calls << QStringLiteral("post"); };
        q->BeforeWrite = [&](TDataSet &ds) {
            calls << (otherCanWrite() ? QStringLiteral("write, not locked") : QStringLiteral("write"));
            field(ds, "string4").SetAsString(QStringLiteral("zmienione"));
            if (c.fails)
                throw EDatabaseError(QStringLiteral("odmowa"));
        };
        if (c.append)
            q->Append();
        else
            q->Edit();
        field(*q, "string1").SetAsString(QString::fromLatin1(c.what));
        // When BeforeWrite throws, Post fails with the row still in editing; Cancel ends it so the
        // next case starts from browsing.
        if (c.fails) {
            EXPECT_THROW(q->Post(), EDatabaseError);
            EXPECT_TRUE(q->Editing());
            q->Cancel();
        } else {
            q->Post();
            EXPECT_EQ(field(*q, "string4").AsString(), QStringLiteral("zmienione"));
        }
        EXPECT_EQ(calls.join(QStringLiteral(", ")).toStdString(), "post, write");
        EXPECT_EQ(count(QStringLiteral("string1 = '%1' AND string4 = 'zmienione'").arg(QString::fromLatin1(c.what))),
            c.fails ? 0 : 1);
        // After every case, failed or not, the lock has been released, so other writers can go on.
        EXPECT_TRUE(otherCanWrite());
    }
    sqlite3_close(other);
}

TEST_F(DataSetStates, BusyDatabaseMakesAWriteWaitNotFail)
{
    auto q = labels();
    q->Append();
    field(*q, "string1").SetAsString(QStringLiteral("1"));
    // A second instance holds the write lock for a moment.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // BEGIN EXCLUSIVE keeps the fixture's connection from writing until this connection commits.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The lock is let go only once the post has begun, and held a moment longer so
    // that the post meets it.
    std::promise<void> posting;
    q->BeforePost = [&posting](TDataSet &) { posting.set_value(); };
    // BeforePost sets the promise, so the countdown starts only once Post is under way, and the
    // 300 ms wait makes Post meet the lock and have to wait for it.
    std::thread release([other, started = posting.get_future()] {
        started.wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    EXPECT_NO_THROW(q->Post());
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(count(), 1);
}

// Values read as text and written back as text stay the same; empty text empties
// a date or number.
struct Conversion
{
    // field names the column, written is the text given to SetAsString, readBack is the text
    // AsString must return, and null says whether the field is null afterwards.
    const char *field;
    const char *written;
    const char *readBack;
    bool null;
};

class FieldConversions : public DbFixture, public ::testing::WithParamInterface<Conversion>
{
};

TEST_P(FieldConversions, TextInTextOut)
{
    const Conversion c = GetParam();
    auto q = labels();
    q->Append();
    TField &f = q->FieldByName(QString::fromLatin1(c.field));
    f.SetAsString(QString::fromUtf8(c.written));
    // The text is checked on the pending row and again after Post, Close and Open, which tests
    // both the field's own conversion and the stored form.
    EXPECT_EQ(f.AsString(), QString::fromUtf8(c.readBack));
    EXPECT_EQ(f.IsNull(), c.null);
    q->Post();
    q->Close();
    q->Open();
    TField &g = q->FieldByName(QString::fromLatin1(c.field));
    EXPECT_EQ(g.AsString(), QString::fromUtf8(c.readBack));
    EXPECT_EQ(g.IsNull(), c.null);
    // The label copy: read as text, written back as text.
    const QString text = g.AsString();
    // The copy goes into a new pending row that is never posted; g is used as it stands for that
    // row's field.
    q->Append();
    g.SetAsString(text);
    EXPECT_EQ(g.AsString(), QString::fromUtf8(c.readBack));
}

// Dates read back as day.month.year with a two-digit day and month, so "1.5.2023" becomes
// "01.05.2023". ISO dates and date-times are accepted, a time is shown only when one was given,
// and a time without seconds gets ":00". Empty or blank date text gives null, and numbers are
// trimmed. Empty text makes a number null but stays as non-null empty text for string1.
INSTANTIATE_TEST_SUITE_P(Cases, FieldConversions,
    ::testing::Values(Conversion {"print_date", "10.05.2023", "10.05.2023", false},
        Conversion {"print_date", "1.5.2023", "01.05.2023", false},
        Conversion {"print_date", "2023-05-10", "10.05.2023", false},
        Conversion {"print_date", "2023-05-10T14:30:05", "10.05.2023 14:30:05", false},
        Conversion {"print_date", "10.05.2023 14:30", "10.05.2023 14:30:00", false},
        Conversion {"print_date", "29.02.2024", "29.02.2024", false}, Conversion {"print_date", "", "", true},
        Conversion {"print_date", "  ", "", true}, Conversion {"control_no", "2023000007", "2023000007", false},
        Conversion {"control_no", " -15 ", "-15", false}, Conversion {"control_no", "", "", true},
        Conversion {"string1", "", "", false}, Conversion {"string1", "A-007/2023", "A-007/2023", false},
        Conversion {"string4", "Zakład Energetyczny Łódź-Śródmieście", "Zakład Energetyczny Łódź-Śródmieście", false}));

TEST_F(DbFixture, WrongTextForADateOrNumberIsRefused)
{
    auto q = labels();
    q->Append();
    // 31 February is refused as a date rather than rolled over into March. A word, a number
    // containing a letter and a write to the automatic key id are refused as well.
    EXPECT_THROW(field(*q, "print_date").SetAsString(QStringLiteral("31.02.2023")), EDatabaseError);
    EXPECT_THROW(field(*q, "print_date").SetAsString(QStringLiteral("jutro")), EDatabaseError);
    EXPECT_THROW(field(*q, "control_no").SetAsString(QStringLiteral("12a")), EDatabaseError);
    EXPECT_THROW(field(*q, "id").SetAsInteger(5), EDatabaseError);
    EXPECT_TRUE(field(*q, "print_date").IsNull());
    // Null reads as empty text, 0 and day 0.
    EXPECT_EQ(field(*q, "print_date").AsDateTime(), 0.0);
    EXPECT_EQ(field(*q, "control_no").AsInteger(), 0);
    EXPECT_EQ(field(*q, "string1").AsString(), QString());
    EXPECT_FALSE(field(*q, "string1").AsVariant().isValid());

    // A date set from a whole day reads back as a QDateTime at midnight.
    field(*q, "print_date").SetAsDateTime(dates::fromQDate(QDate(2023, 5, 10)));
    EXPECT_EQ(field(*q, "print_date").AsVariant(), QVariant(QDateTime(QDate(2023, 5, 10), QTime(0, 0))));
    EXPECT_EQ(dates::yearOf(field(*q, "print_date").AsDateTime()), 2023);
    // A date that is no date empties the field rather than giving day 0.
    for (const QVariant &noDate : {QVariant(QDateTime()), QVariant(QDate())}) {
        field(*q, "next_date").SetAsDateTime(1.0);
        field(*q, "next_date").SetAsVariant(noDate);
        EXPECT_TRUE(field(*q, "next_date").IsNull()) << noDate.typeName();
    }
    // Text passed as a variant to a number field is converted, then read back as a qint64.
    field(*q, "control_no").SetAsVariant(QVariant(QStringLiteral("42")));
    EXPECT_EQ(field(*q, "control_no").AsVariant(), QVariant(qint64(42)));
    q->Post();
    // The stored print_date matches the text '2023-05-10T00:00:00', the form the query compares
    // with exactly.
    EXPECT_EQ(count(QStringLiteral("print_date = '2023-05-10T00:00:00' AND control_no = 42")), 1);
}
