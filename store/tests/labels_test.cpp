/*
 * Google Test cases for the label register (TDataProt over the plombinki table). They cover how a
 * new label's number follows the newest label, the control_no sort key computed at each post, and
 * that generated numbers never repeat, even with other programs writing to the same file. They
 * also cover copying rows, error messages that name fields by caption, reloads that keep the
 * current row, and the sort and search clauses. LabelTest drives the register through ControlQuery
 * so that its insert and post handlers run, then reads rows back with direct SQL to check what was
 * really stored. In each copy test, ControlQueryBeforeInsert runs before CopyCurrentRecord.
 */
#include "storefixture.h"

#include "db/error.h"
#include "store/numbering.h"

#include <QDate>

#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Builds a TDateTime for a calendar day through QDate, so the tests can write dates the way the
// sort-key expectations read them.
TDateTime day(int y, int m, int d) { return dates::fromQDate(QDate(y, m, d)); }

// A connected data module on a protocol database with an empty label register.
class LabelTest : public StoreFixture
{
protected:
    // Each test gets a fresh data module on sample database 4, sorted by id, so that insertion
    // order is row order unless a test changes the sort.
    void SetUp() override
    {
        // The base fixture has to run first, because sample() and settings are only usable after
        // StoreFixture::SetUp.
        StoreFixture::SetUp();
        settings.DataFile = toAnsi(sample(4));
        settings.GridSortCol = "id";
        data = std::make_unique<TDataProt>(settings);
        // Constructing TDataProt must leave ControlQuery open, because every helper and test works
        // on it directly.
        ASSERT_TRUE(data->ControlQuery.Active());
    }

    // Short accessor for the register's data set, which is the object whose handlers assign
    // numbers and sort keys.
    TADOQuery &q() { return data->ControlQuery; }
    // Field lookup by a Latin-1 column name; the TooLongText test shows that an upper-case name
    // such as STRING9 is found too.
    TField &f(const char *name) { return q().FieldByName(QString::fromLatin1(name)); }

    // Appends a label through the register (handlers included), gives it a number and
    // a date, posts it and returns its key.
    qint32 add(const QString &number, TDateTime printDate, const QString &customer = QString())
    {
        // Append runs the register's insert handler, which fills in the next number; the
        // assignment below then overwrites it.
        q().Append();
        f("string1").SetAsString(number);
        // A zero date means "leave print_date unset", so the row keeps the null the insert handler
        // gives it.
        if (printDate != 0)
            f("print_date").SetAsDateTime(printDate);
        if (!customer.isEmpty())
            f("string4").SetAsString(customer);
        // Post runs the before-post handler, which computes control_no; id is read afterwards,
        // because only the stored row has a key.
        q().Post();
        return f("id").AsInteger();
    }

    // Rows of the label table straight from the database, by key.
    QVariant stored(qint32 id, const char *columnName)
    {
        // Reads through the connection, not through ControlQuery, so the value is what the
        // database holds and not what the data set buffers.
        const QVariantList values = column(data->ADOConnection,
            QStringLiteral("SELECT %1 FROM plombinki WHERE id=%2").arg(QString::fromLatin1(columnName)).arg(id));
        // No matching row gives an invalid QVariant, which tests compare against to show a column
        // is null or a row is missing.
        return values.isEmpty() ? QVariant() : values.first();
    }

    // Owned by the fixture so that each test starts with a newly built register and a fresh
    // connection.
    std::unique_ptr<TDataProt> data;
};

// On an empty register, the first label gets number 1 and the default texts in string2 and
// string3. Its key is the year times a million plus the number: 2023 × 1000000 + 1 = 2023000001.
TEST_F(LabelTest, NewLabelsFollowTheNewestNumber)
{
    q().Append();
    EXPECT_EQ(q().State(), TDataSetState::dsInsert);
    EXPECT_EQ(f("string1").AsString(), QStringLiteral("1"));
    EXPECT_EQ(f("string2").AsString(), QStringLiteral("PLOMBINKA Z POMIARÓW"));
    EXPECT_EQ(f("string3").AsString(), QStringLiteral("Badanie samoczynnego wyłączenia."));
    EXPECT_TRUE(f("print_date").IsNull());
    EXPECT_TRUE(f("string4").IsNull() || f("string4").AsString().isEmpty());
    f("print_date").SetAsDateTime(day(2023, 5, 10));
    q().Post();
    const qint32 first = f("id").AsInteger();
    EXPECT_GT(first, 0);
    EXPECT_EQ(stored(first, "control_no").toLongLong(), 2023000001);

    // The second append proposes 2 from the newest stored label. Cancelling it still leaves
    // LastNumber at the number that the lookup read.
    q().Append();
    EXPECT_EQ(f("string1").AsString(), QStringLiteral("2"));
    q().Cancel();
    EXPECT_EQ(data->LastNumber, AnsiString("1"));
}

// Edit on an empty data set behaves as an insert, so the user gets a numbered new label instead of
// an error.
TEST_F(LabelTest, EditOnAnEmptyRegisterInsertsANumberedLabel)
{
    // The protocol picker's "Skopiuj dane" on an empty register.
    q().Edit();
    EXPECT_EQ(q().State(), TDataSetState::dsInsert);
    EXPECT_EQ(f("string1").AsString(), QStringLiteral("1"));
    EXPECT_EQ(f("string2").AsString(), QStringLiteral("PLOMBINKA Z POMIARÓW"));
    f("print_date").SetAsDateTime(day(2024, 2, 29));
    q().Post();
    // 29 February 2024 is a valid leap day; the key uses only its year: 2024000001.
    EXPECT_EQ(stored(f("id").AsInteger(), "control_no").toLongLong(), 2024000001);
}

// Keys are 2023000010, 2023000007 and 2022000003. The newest is A-010/2023 even though the filter
// shows only the two Drewpol rows. Its digit run 010 becomes 11, without leading zeros: A-11/2023.
TEST_F(LabelTest, NewestIsTheGreatestSortKeyOfTheWholeTableWhateverTheFilter)
{
    add(QStringLiteral("A-010/2023"), day(2023, 3, 1), QStringLiteral("Mlekpol"));
    add(QStringLiteral("A-007/2023"), day(2023, 6, 1), QStringLiteral("Drewpol"));
    add(QStringLiteral("3/2022"), day(2022, 12, 1), QStringLiteral("Drewpol"));
    // Changing the search text only rebuilds the clause, so the query has to be closed and
    // reopened for the filter to apply.
    data->SetSearchText(QStringLiteral("Drewpol"));
    q().Close();
    q().Open();
    ASSERT_EQ(q().RecordCount(), 2);
    q().Append();
    EXPECT_EQ(f("string1").AsString(), QStringLiteral("A-11/2023"));
    q().Cancel();
    // The lookup read the newest row alone, and left the scratch query reading whole
    // results for its other uses.
    EXPECT_EQ(data->SQL.RecordCount(), 1);
    // MaxRecords 0 means no row limit; the lookup must restore it, or the other reads that share
    // SQL would be cut to one row.
    EXPECT_EQ(data->SQL.MaxRecords(), 0);
}

// BRAK dated 2024 has key 2024000000, which beats 2021000007 for "7". Having no digits, BRAK is
// proposed unchanged.
TEST_F(LabelTest, NewestNumberWithoutDigitsIsTakenOver)
{
    add(QStringLiteral("7"), day(2021, 1, 1));
    add(QStringLiteral("BRAK"), day(2024, 1, 1));
    q().Append();
    EXPECT_EQ(f("string1").AsString(), QStringLiteral("BRAK"));
    q().Cancel();
}

// Each case is posted and its stored key compared. The key is year × 1000000 plus the first run of
// digits in the number, or plus zero when there are none.
TEST_F(LabelTest, SortKeyIsComputedAtEveryPost)
{
    struct Case
    {
        const char16_t *number;
        TDateTime date;
        qint64 key;
    };
    // Traces: "2023/15" takes its first digit run 2023, giving 2023002023. A zero date counts as
    // year 1899, so "15" gives 1899000015. 2023000000 + 124483648 = 2147483648, which is one more
    // than the largest qint32.
    const Case cases[] = {
        {u"A-007/2023", day(2023, 5, 10), 2023000007},
        {u"", day(2023, 5, 10), 2023000000},
        {u"15", 0, 1899000015},
        {u"2023/15", day(2023, 5, 10), 2023002023},
        {u"BEZ NUMERU", day(2023, 5, 10), 2023000000},
        {u"99999999999", day(2023, 5, 10), 2022999999},
        // Beyond 32 bits: stored whole, so such keys keep their order.
        {u"124483648", day(2023, 5, 10), Q_INT64_C(2147483648)},
        {u"7", day(2150, 1, 1), Q_INT64_C(2150000007)},
    };
    // Every post must end in dsBrowse; a handler that left the row in insert would show up here
    // before the key check.
    for (const Case &c : cases) {
        const qint32 id = add(QString::fromUtf16(c.number), c.date);
        EXPECT_EQ(q().State(), TDataSetState::dsBrowse);
        // The number is streamed into the failure message so that a failing case can be told apart
        // from the others in the table.
        EXPECT_EQ(stored(id, "control_no").toLongLong(), c.key) << QString::fromUtf16(c.number).toStdString();
    }
    // Editing recomputes it.
    const qint32 id = add(QStringLiteral("5"), day(2020, 1, 1));
    // Both number and date change on edit: "6" with 2021 gives 2021000006, which shows the
    // before-post handler also runs for edits.
    q().Edit();
    f("string1").SetAsString(QStringLiteral("6"));
    f("print_date").SetAsDateTime(day(2021, 2, 3));
    q().Post();
    EXPECT_EQ(stored(id, "control_no").toLongLong(), 2021000006);
}

// Labels are physical seals with one number each: when the newest label's successor
// is taken already (the newest label was given an earlier date, or a label of a later
// year exists), a new label steps on to the first number that no label has.
TEST_F(LabelTest, NewLabelsNeverRepeatANumberOfTheRegister)
{
    struct Label
    {
        const char16_t *number;
        TDateTime date;
    };
    struct Case
    {
        const char *what;
        std::vector<Label> labels;
        QStringList added; // numbers of three labels appended on 1 March 2026
    };
    // Each case's existing labels are posted, then three appends dated 1 March 2026 are checked
    // against the expected numbers.
    const Case cases[] = {
        {"the newest label given an earlier date",
            {{u"4/2021", day(2021, 3, 1)}, {u"5/2021", day(2020, 12, 1)}}, {u"6/2021"_s, u"7/2021"_s, u"8/2021"_s}},
        {"a label of a later year", {{u"4/2021", day(2027, 1, 1)}}, {u"5/2021"_s, u"6/2021"_s, u"7/2021"_s}},
        {"a run of taken numbers",
            {{u"4/2021", day(2027, 1, 1)}, {u"5/2021", day(2021, 1, 1)}, {u"6/2021", day(2021, 1, 2)},
                {u"8/2021", day(2021, 1, 3)}},
            {u"7/2021"_s, u"9/2021"_s, u"10/2021"_s}},
        {"letter case", {{u"A-4", day(2027, 1, 1)}, {u"a-5", day(2021, 1, 1)}}, {u"A-6"_s, u"A-7"_s, u"A-8"_s}},
    };
    // Each case runs on an emptied table, so numbers left from the previous case cannot collide.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Deleting through the connection bypasses the data set; the next append's lookup still
        // sees the emptied table because it queries the database.
        data->ADOConnection.Execute(QStringLiteral("DELETE FROM plombinki"));
        for (const Label &label : c.labels)
            add(QString::fromUtf16(label.number), label.date);
        QStringList added;
        // Each post dated 2026 becomes the newest label, so the next append continues from it: in
        // the first case 6/2021 leads to 7/2021 and 8/2021.
        for (int i = 0; i < c.added.size(); ++i) {
            q().Append();
            added << f("string1").AsString();
            f("print_date").SetAsDateTime(day(2026, 3, 1));
            q().Post();
        }
        // Joined strings give one readable difference if any of the three numbers is off.
        EXPECT_EQ(added.join(u", "_s).toStdString(), c.added.join(u", "_s).toStdString());
    }
}

// 4/2021 dated 2027 is newest (key 2027000004). Its successors 5 and 6 are taken, so the copy
// steps on to 7/2021.
TEST_F(LabelTest, CopyNeverRepeatsANumberOfTheRegister)
{
    add(QStringLiteral("4/2021"), day(2027, 1, 1));
    add(QStringLiteral("6/2021"), day(2021, 1, 1));
    const qint32 source = add(QStringLiteral("5/2021"), day(2021, 1, 1), QStringLiteral("Mlekpol"));
    // The lookup has to run before the copy, because CopyCurrentRecord numbers the copy from
    // LastNumber.
    data->ControlQueryBeforeInsert();
    EXPECT_EQ(data->LastNumber, AnsiString("4/2021"));
    data->CopyCurrentRecord(q(), true);
    EXPECT_EQ(f("string1").AsString(), u"7/2021"_s);
    q().Post();
    // The copy takes its customer from the current row, which is the source added last.
    EXPECT_EQ(stored(f("id").AsInteger(), "string4"), stored(source, "string4"));
}

// Another program on the same file may store a label with the number this register
// gave its new label, between the append (or copy) and the post. The post then steps
// the generated number on to the first one that no label has, and the row shows the
// number and sort key stored. A number the user typed is stored as typed.
TEST_F(LabelTest, GeneratedNumberTakenBeforeThePostStepsOnToAFreeOne)
{
    // Each case seeds one label, starts an insert or a copy, stores the meanwhile labels outside
    // the data set and then posts.
    struct Case
    {
        const char *what;
        const char16_t *newest; // the register's one label before the append
        bool copy; // the new label a copy of it, else appended
        const char16_t *typed; // the number the user typed (null: the generated one kept)
        std::vector<const char16_t *> meanwhile; // labels stored by the other program
        const char16_t *shown; // the number before the post
        const char16_t *posted; // the number stored and shown after it
        bool sameConnection = false; // the labels stored through the register's connection
    };
    const Case cases[] = {
        {"appended, its number taken", u"4/2021", false, nullptr, {u"5/2021"}, u"5/2021", u"6/2021"},
        {"appended, a run taken", u"4/2021", false, nullptr, {u"5/2021", u"6/2021", u"8/2021"}, u"5/2021", u"7/2021"},
        {"taken in another letter case", u"A-4", false, nullptr, {u"a-5"}, u"A-5", u"A-6"},
        {"copied, its number taken", u"4/2021", true, nullptr, {u"5/2021"}, u"5/2021", u"6/2021"},
        {"taken through the register's own connection", u"4/2021", false, nullptr, {u"5/2021"}, u"5/2021", u"6/2021",
            true},
        {"other numbers taken", u"4/2021", false, nullptr, {u"6/2021"}, u"5/2021", u"5/2021"},
        {"typed by the user", u"4/2021", false, u"9/2021", {u"9/2021"}, u"9/2021", u"9/2021"},
        {"no digits to step on", u"BRAK", false, nullptr, {u"BRAK"}, u"BRAK", u"BRAK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        data->ADOConnection.Execute(QStringLiteral("DELETE FROM plombinki"));
        // The seed is dated 2021 and everything new is dated 2026, so the seed stays the newest
        // label until the post.
        add(QString::fromUtf16(c.newest), day(2021, 1, 1), QStringLiteral("Mlekpol"));
        if (c.copy) {
            data->ControlQueryBeforeInsert();
            data->CopyCurrentRecord(q(), true);
        } else {
            q().Append();
        }
        if (c.typed)
            f("string1").SetAsString(QString::fromUtf16(c.typed));
        f("print_date").SetAsDateTime(day(2026, 3, 1));
        // The number shown before the post comes from the lookup alone, since the meanwhile labels
        // do not exist yet.
        EXPECT_EQ(f("string1").AsString().toStdString(), QString::fromUtf16(c.shown).toStdString());
        // The insert writes a zero control_no, so these rows never become the newest by key; only
        // their numbers collide.
        for (const char16_t *number : c.meanwhile) {
            const QString insert
                = u"INSERT INTO plombinki (control_no, string1) VALUES (0, '%1')"_s.arg(QString::fromUtf16(number));
            // Both paths are checked: the register's own connection, and a separate connection to
            // the same file through exec.
            if (c.sameConnection)
                data->ADOConnection.Execute(insert);
            else
                exec(fromAnsi(settings.DataFile), {insert});
        }
        // The post checks the generated number against the table again. In the run case, 5 and 6
        // are taken and 8 is not needed, so it stores 7/2021.
        q().Post();
        const qint32 id = f("id").AsInteger();
        const QString posted = QString::fromUtf16(c.posted);
        EXPECT_EQ(f("string1").AsString().toStdString(), posted.toStdString());
        EXPECT_EQ(stored(id, "string1").toString().toStdString(), posted.toStdString());
        // The expected key is computed by LabelSortKey from the posted number, so the data set's
        // buffer and the stored row have to agree with it.
        const qint64 key = LabelSortKey(day(2026, 3, 1), toAnsi(posted));
        // AsLargeInt is used because keys can exceed 32 bits; the field's buffer must be refreshed
        // to the stored key, not kept as the pre-post value.
        EXPECT_EQ(f("control_no").AsLargeInt(), key);
        EXPECT_EQ(stored(id, "control_no").toLongLong(), key);
        if (c.copy) {
            EXPECT_EQ(stored(id, "string4").toString(), u"Mlekpol"_s);
        }
    }
}

using SimultaneousLabelsTest = StoreFixture;

// Several programs on one file, each adding labels as fast as it can, released at the
// same moment: every label is stored, no two with one number, and each program's
// register shows after the post the number that was stored.
TEST_F(SimultaneousLabelsTest, EveryLabelIsStoredOnceWithANumberOfItsOwn)
{
    // Each case runs on its own sample file, named after the case, so that the two runs share no
    // rows.
    const struct
    {
        const char *name;
        bool copiers; // every second program copies its current label instead of appending
    } cases[] = {{"appends", false}, {"copies beside appends", true}};
    // Six programs of 40 labels each, plus the one seed label, give the 241 rows checked below.
    const int programs = 6;
    const int labelsEach = 40;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = sample(2, 0, QString::fromLatin1(c.name) + QStringLiteral(".mdb"));
        settings.DataFile = toAnsi(file);
        settings.GridSortCol = "id";
        {
            // The seed label gives copying programs a current row to copy; the scope closes this
            // module before the programs start.
            TDataProt data(settings);
            data.ControlQuery.Append();
            data.ControlQuery.FieldByName(QStringLiteral("string4")).SetAsString(QStringLiteral("Mlekpol"));
            data.ControlQuery.Post();
        }
        // Each program reports "<id> <number>" of every label it posted, "!<error>" on
        // a failure.
        const auto report = [&](int program) { return path(QStringLiteral("raport-%1.txt").arg(program)); };
        // runTogether runs the programs at once; each one calls startTogether after opening its
        // module, so that all posts compete from the first label.
        runTogether(programs, [&](int program, const std::function<void()> &startTogether) {
            QFile out(report(program));
            // Unbuffered writes put each line on disk at once, so a program that throws still
            // leaves every line it reported.
            if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                return 2;
            const auto say = [&](const QString &line) { out.write((line + u'\n').toUtf8()); };
            try {
                TDataProt data(settings);
                TADOQuery &query = data.ControlQuery;
                startTogether();
                for (int n = 0; n < labelsEach; ++n) {
                    // In the copying case, odd programs copy and even programs append, so copies
                    // and appends race against each other.
                    if (c.copiers && program % 2) {
                        data.ControlQueryBeforeInsert();
                        data.CopyCurrentRecord(query, true);
                    } else {
                        query.Append();
                    }
                    query.FieldByName(QStringLiteral("print_date")).SetAsDateTime(day(2026, 3, 1));
                    query.Post();
                    say(query.FieldByName(QStringLiteral("id")).AsString() + u' '
                        + query.FieldByName(QStringLiteral("string1")).AsString());
                }
            } catch (const std::exception &e) {
                // A thrown error ends the program's loop; its "!" line is reported as a failure
                // below, and its missing labels show in the counts.
                say(u'!' + QString::fromUtf8(e.what()));
            }
            return 0;
        });

        // numberOf maps id to the stored number, and is used to check that each program reported
        // what was really stored.
        std::map<QString, QString> numberOf; // by id
        std::map<QString, int> times; // by number
        TADOConnection connection;
        connection.SetConnectionString(TDataProt::ConnectionStringFor(file));
        connection.Open();
        {
            TADOQuery labels(&connection);
            labels.SQL().Add(QStringLiteral("SELECT id, string1 FROM plombinki"));
            labels.Open();
            for (labels.First(); !labels.Eof(); labels.Next()) {
                numberOf[labels.Fields(0).AsString()] = labels.Fields(1).AsString();
                // Numbers are counted upper-cased, so a-5 and A-5 count as one repeated number, as
                // the register treats them.
                ++times[labels.Fields(1).AsString().toUpper()];
            }
        }
        // Exactly one row per post: a post that is retried must not store a second row.
        EXPECT_EQ(numberOf.size(), std::size_t(1 + programs * labelsEach));
        QStringList repeated;
        for (const auto &[number, count] : times)
            if (count > 1)
                repeated << u"%1 (%2 times)"_s.arg(number).arg(count);
        EXPECT_TRUE(repeated.isEmpty()) << repeated.size()
                                        << " numbers repeated: " << repeated.join(u", "_s).toStdString();
        int reported = 0;
        for (int program = 0; program < programs; ++program) {
            QFile in(report(program));
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            for (const QByteArray &line : in.readAll().split('\n')) {
                if (line.isEmpty())
                    continue;
                const QStringList parts = QString::fromUtf8(line).split(u' ');
                // A line that is not exactly "<id> <number>" is an error report; counting it as a
                // label would hide a missing post.
                if (parts.size() != 2 || line.startsWith('!')) {
                    ADD_FAILURE() << "program " << program << ": " << line.toStdString();
                    continue;
                }
                ++reported;
                const auto stored = numberOf.find(parts[0]);
                // The number a program shows after its post must be the stored one, even if the
                // post stepped on past a number taken by another program.
                EXPECT_TRUE(stored != numberOf.end() && stored->second == parts[1])
                    << "program " << program << " shows label " << parts[0].toStdString() << " as "
                    << parts[1].toStdString() << ", stored "
                    << (stored == numberOf.end() ? std::string("nothing") : stored->second.toStdString());
            }
        }
        // Every program must report all 40 posts, so the total is 240 whatever the order the posts
        // took.
        EXPECT_EQ(reported, programs * labelsEach);
    }
}

TEST_F(LabelTest, NumbersBeyondThirtyTwoBitKeysFollowTheNewestLabel)
{
    // The key here is 2023000000 + 124483648 = 2147483648, beyond qint32. The next labels must
    // still be found as newest, in order.
    add(QStringLiteral("124483648"), day(2023, 5, 10));
    QStringList numbers;
    for (int i = 0; i < 3; ++i) {
        q().Append();
        numbers << f("string1").AsString();
        f("print_date").SetAsDateTime(day(2023, 5, 10));
        q().Post();
    }
    EXPECT_EQ(numbers, (QStringList {u"124483649"_s, u"124483650"_s, u"124483651"_s}));
    // 2023000000 + 124483651 = 2147483651 is still stored whole.
    EXPECT_EQ(f("control_no").AsLargeInt(), Q_INT64_C(2147483651));
    // AsInteger on a key above 2147483647 throws instead of wrapping round.
    EXPECT_THROW(f("control_no").AsInteger(), EDatabaseError);

    // The register sorted by number lists them in order too.
    data->SetSortColumn(QStringLiteral("string1"), true);
    // Sorting by string1 orders by control_no descending, so the largest-key label comes first.
    data->RequeryKeepPosition(q());
    q().First();
    EXPECT_EQ(f("string1").AsString(), u"124483651"_s);
}

// 252 letters plus 999 is 255 characters; the successor 1000 would need 256, which is more than
// the number field holds.
TEST_F(LabelTest, FailingInsertHandlerLeavesTheRegisterAsBeforeTheAppend)
{
    // The newest number's successor needs 256 characters.
    const QString longest = QString(252, QLatin1Char('A')) + u"999"_s;
    add(QStringLiteral("5"), day(2023, 1, 1), QStringLiteral("Mlekpol"));
    const qint32 newest = add(longest, day(2024, 1, 1), QStringLiteral("Drewpol"));
    try {
        // The insert handler throws on the too-long number; the register must back out of the
        // insert it had begun.
        q().Append();
        ADD_FAILURE() << "appended";
    } catch (const EDatabaseError &e) {
        // The message names the field by the editor's caption in typographic quotes, not by its
        // column name.
        EXPECT_TRUE(e.message().contains(u"„Identyfikacja – Numer plombinki”"_s)) << e.message().toStdString();
    }
    EXPECT_EQ(q().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(q().RecordCount(), 2);
    // After the failure the current row is the newest label again, and no empty row is left in the
    // set.
    EXPECT_EQ(f("id").AsInteger(), newest);

    // The next post has nothing to store; the next edit changes the label it shows.
    q().Post();
    // A post in browse state stores nothing, so the count stays at the two labels added above.
    EXPECT_EQ(column(data->ADOConnection, QStringLiteral("SELECT count(*) FROM plombinki")).value(0).toInt(), 2);
    q().Edit();
    f("string4").SetAsString(QStringLiteral("Elektropol"));
    q().Post();
    EXPECT_EQ(stored(newest, "string4").toString(), u"Elektropol"_s);
    EXPECT_EQ(column(data->ADOConnection, QStringLiteral("SELECT count(*) FROM plombinki")).value(0).toInt(), 2);
}

// A 256-character text is one character too long for each of these columns. The message must show
// the caption and never the column name.
TEST_F(LabelTest, TooLongTextNamesTheFieldAsTheEditorShowsIt)
{
    add(QStringLiteral("1"), day(2023, 1, 1));
    const struct
    {
        const char *column;
        const char16_t *caption;
    } cases[] = {
        {"string1", u"Identyfikacja – Numer plombinki"},
        {"string4", u"Zleceniodawca – Nazwa"},
        {"string7", u"Obiekt – Lokalizacja"},
        {"STRING9", u"Wykonawca – Wykonał 2"},
    };
    q().Edit();
    for (const auto &c : cases) {
        try {
            // The upper-case STRING9 shows that the caption is found whatever the case of the
            // field name.
            f(c.column).SetAsString(QString(256, QLatin1Char('x')));
            ADD_FAILURE() << c.column;
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.message().contains(u"„"_s + QString::fromUtf16(c.caption) + u"”"_s))
                << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(u"string"_s, Qt::CaseInsensitive)) << e.message().toStdString();
        }
    }
    // Cancel drops the edit, so none of the too-long texts reach the table.
    q().Cancel();
}

TEST_F(LabelTest, FailedLookupStopsTheAppend)
{
    add(QStringLiteral("1"), day(2023, 1, 1));
    // Dropping the table makes the next lookup fail inside Append, while the data set still holds
    // the one cached row.
    data->ADOConnection.Execute(QStringLiteral("DROP TABLE plombinki"));
    // The failed lookup must stop the append before any row is inserted.
    EXPECT_THROW(q().Append(), EDatabaseError);
    EXPECT_EQ(q().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(q().RecordCount(), 1);
}

TEST_F(LabelTest, CopyTakesEveryColumnButIdAndTheNextNumber)
{
    // Dated January 2023, A-010/2023 has key 2023000010, which beats the source's 2023000007, so
    // it stays newest.
    const qint32 newest = add(QStringLiteral("A-010/2023"), day(2023, 1, 5));
    q().Append();
    f("string1").SetAsString(QStringLiteral("A-007/2023"));
    // Adding 0.5 gives noon, which checks that the copy keeps the time of day and not just the
    // date.
    f("print_date").SetAsDateTime(day(2023, 5, 10) + 0.5);
    f("next_date").SetAsDateTime(day(2028, 5, 10));
    const char *texts[]
        = {"string2", "string3", "string4", "string5", "string6", "string7", "string8", "string9", "string10"};
    for (const char *name : texts)
        f(name).SetAsString(QStringLiteral("Wartość %1 – żółć").arg(QLatin1String(name)));
    q().Post();
    const qint32 source = f("id").AsInteger();
    ASSERT_NE(source, newest);

    data->ControlQueryBeforeInsert();
    EXPECT_EQ(data->LastNumber, AnsiString("A-010/2023"));
    data->CopyCurrentRecord(q(), true);
    EXPECT_EQ(q().State(), TDataSetState::dsInsert);
    // The copy disables the data-aware controls while it fills the row, and must enable them again
    // before returning.
    EXPECT_FALSE(q().ControlsDisabled());
    // The copy is numbered from the newest label A-010/2023 and not from its source: A-11/2023.
    EXPECT_EQ(f("string1").AsString(), QStringLiteral("A-11/2023"));
    q().Post();
    const qint32 copy = f("id").AsInteger();
    EXPECT_NE(copy, source);
    for (const char *name : texts)
        EXPECT_EQ(stored(copy, name), stored(source, name)) << name;
    EXPECT_EQ(stored(copy, "print_date"), stored(source, "print_date"));
    EXPECT_EQ(stored(copy, "next_date"), stored(source, "next_date"));
    // The copy's sort key comes from its own date and number.
    EXPECT_EQ(stored(copy, "control_no").toLongLong(), 2023000011);
}

// The source has neither date, and its string2 and string3 are cleared. The copy must keep these
// null, not write zero dates or default texts.
TEST_F(LabelTest, CopyOfEmptyDatesAndTextsKeepsThemEmpty)
{
    q().Append();
    f("string1").SetAsString(QStringLiteral("5"));
    f("string2").Clear();
    f("string3").Clear();
    q().Post();
    const qint32 source = f("id").AsInteger();
    data->ControlQueryBeforeInsert();
    data->CopyCurrentRecord(q(), false);
    q().Post();
    const qint32 copy = f("id").AsInteger();
    EXPECT_FALSE(stored(copy, "print_date").isValid());
    EXPECT_FALSE(stored(copy, "next_date").isValid());
    // No print_date counts as year 1899, and the copied number 6 follows the newest "5":
    // 1899000006.
    EXPECT_EQ(stored(copy, "control_no").toLongLong(), 1899000006);
    EXPECT_EQ(stored(copy, "string1").toString(), QStringLiteral("6"));
    EXPECT_TRUE(stored(copy, "string2").toString().isEmpty());
    EXPECT_NE(source, copy);
}

TEST_F(LabelTest, CopyOfAnEditedRowStoresTheSourceWithItsOldSortKey)
{
    // The stored key of "7" dated 2023 is 2023000007.
    const qint32 source = add(QStringLiteral("7"), day(2023, 5, 10), QStringLiteral("Stary"));
    q().Edit();
    f("string1").SetAsString(QStringLiteral("9"));
    f("string4").SetAsString(QStringLiteral("Nowy"));
    // The lookup reads the table, where the edited row still stores "7", so the copy is numbered
    // 8.
    data->ControlQueryBeforeInsert(); // the newest is still "7" in the table
    // Copying from dsEdit first posts the pending edit, so the source row keeps the new texts.
    data->CopyCurrentRecord(q(), true);
    q().Post();
    const qint32 copy = f("id").AsInteger();
    EXPECT_EQ(stored(source, "string1").toString(), QStringLiteral("9"));
    EXPECT_EQ(stored(source, "string4").toString(), QStringLiteral("Nowy"));
    // The source's key stays 2023000007 even though it now stores "9"; this is the behaviour the
    // test name pins down.
    EXPECT_EQ(stored(source, "control_no").toLongLong(), 2023000007);
    EXPECT_EQ(stored(copy, "string4").toString(), QStringLiteral("Nowy"));
    EXPECT_EQ(stored(copy, "string1").toString(), QStringLiteral("8"));
}

TEST_F(LabelTest, FailedCopyGivesTheHandlersAndControlsBack)
{
    add(QStringLiteral("1"), day(2023, 1, 1));
    // With both the scratch query and the register closed, the copy fails before it can insert.
    data->SQL.Close();
    q().Close(); // the append is refused on a closed data set
    EXPECT_ANY_THROW(data->CopyCurrentRecord(q(), true));
    EXPECT_FALSE(q().ControlsDisabled());
    // The handlers must be assigned again after the failure, or later appends would get no number
    // and later posts no key.
    EXPECT_TRUE(static_cast<bool>(q().BeforeInsert));
    EXPECT_TRUE(static_cast<bool>(q().AfterInsert));
    EXPECT_TRUE(static_cast<bool>(q().BeforePost));
    q().Open();
    q().Append();
    // The handlers work again: the next number after "1" is "2", with the default text in string2.
    EXPECT_EQ(f("string1").AsString(), QStringLiteral("2"));
    EXPECT_EQ(f("string2").AsString(), QStringLiteral("PLOMBINKA Z POMIARÓW"));
    q().Post();
    // No date was set, so the key uses year 1899: 1899000002.
    EXPECT_EQ(stored(f("id").AsInteger(), "control_no").toLongLong(), 1899000002);
}

// The copy's number would need 256 characters: the copy is refused and leaves the
// register as it was, so that the next append or post stores no second label with the
// source's number.
TEST_F(LabelTest, FailedCopyLeavesTheRegisterAsBefore)
{
    // As in the failing append, the successor of the 255-character number would need 256
    // characters.
    const QString longest = QString(252, QLatin1Char('A')) + u"999"_s;
    add(QStringLiteral("5"), day(2023, 1, 1), QStringLiteral("Mlekpol"));
    const qint32 newest = add(longest, day(2024, 1, 1), QStringLiteral("Drewpol"));
    // Going to the first row by id makes the "5" label the copy's source, while the long label
    // stays newest.
    q().First();
    const qint32 source = f("id").AsInteger();
    ASSERT_NE(source, newest);

    data->ControlQueryBeforeInsert();
    try {
        data->CopyCurrentRecord(q(), true);
        ADD_FAILURE() << "copied";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains(u"„Identyfikacja – Numer plombinki”"_s)) << e.message().toStdString();
    }
    EXPECT_EQ(q().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(q().RecordCount(), 2);
    // The source stays current; a refused copy must not leave the row pointer on the newest label.
    EXPECT_EQ(f("id").AsInteger(), source);
    EXPECT_FALSE(q().ControlsDisabled());

    // What follows the failure stores nothing twice: a post has nothing to store, an
    // append fails alike, an edit changes the label shown.
    q().Post();
    // The lookup proposes the same overlong successor, so a plain append fails the same way.
    EXPECT_THROW(q().Append(), EDatabaseError);
    q().Edit();
    f("string4").SetAsString(QStringLiteral("Elektropol"));
    q().Post();
    EXPECT_EQ(stored(source, "string4").toString(), u"Elektropol"_s);
    QStringList numbers;
    for (const QVariant &number :
        column(data->ADOConnection, QStringLiteral("SELECT string1 FROM plombinki ORDER BY id")))
        numbers.append(number.toString());
    // Only the two original numbers exist, in id order; no half-made copy was stored.
    EXPECT_EQ(numbers, QStringList({u"5"_s, longest}));
}

TEST_F(LabelTest, ReloadKeepsTheCurrentLabel)
{
    // Odd i gives Łódź and even i gives Opole, so three rows match opole; the years cycle through
    // 2020 to 2022.
    for (int i = 1; i <= 6; ++i)
        add(QString::number(i), day(2020 + i % 3, 1, 1), i % 2 ? QStringLiteral("Łódź") : QStringLiteral("Opole"));
    data->SetSortColumn(QStringLiteral("string4"), true);
    // After the sort by customer, a new label's place in the order is not at the end, so keeping
    // the position has to look the row up by key.
    data->RequeryKeepPosition(q());
    // A label stored now is current after the reload, wherever the order puts it.
    const qint32 id = add(QStringLiteral("100"), day(2019, 1, 1), QStringLiteral("Gdańsk"));
    data->RequeryKeepPosition(q());
    EXPECT_EQ(q().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(f("id").AsInteger(), id);
    EXPECT_EQ(q().RecordCount(), 7);
    EXPECT_FALSE(q().ControlsDisabled());

    // Filtered so that the label no longer matches: the first row.
    data->SetSearchText(QStringLiteral("opole"));
    data->RequeryKeepPosition(q());
    EXPECT_EQ(q().RecordCount(), 3);
    EXPECT_EQ(q().RecNo(), 1);

    // Nothing matches: no row, no error.
    data->SetSearchText(QStringLiteral("Zakopane"));
    // An empty result is not an error, and a second reload on an empty set must not fail either.
    EXPECT_NO_THROW(data->RequeryKeepPosition(q()));
    EXPECT_TRUE(q().IsEmpty());
    EXPECT_NO_THROW(data->RequeryKeepPosition(q()));

    // A closed query stays closed.
    q().Close();
    // A closed query is not opened by the reload.
    data->RequeryKeepPosition(q());
    EXPECT_FALSE(q().Active());
}

TEST_F(LabelTest, FailedReloadEnablesTheControlsAndLeavesTheQueryClosed)
{
    add(QStringLiteral("1"), day(2023, 1, 1));
    // Dropping the table makes the requery's open fail, so the query stays closed.
    data->ADOConnection.Execute(QStringLiteral("DROP TABLE plombinki"));
    EXPECT_THROW(data->RequeryKeepPosition(q()), EDatabaseError);
    EXPECT_FALSE(q().Active());
    // The controls must be enabled again even though the reload threw.
    EXPECT_FALSE(q().ControlsDisabled());
}

TEST_F(LabelTest, SortByColumnTitle)
{
    // The keys are 2023000002, 2023000010, 2024000001 and 2022000003; id order is the order of
    // these four adds.
    add(QStringLiteral("2/2023"), day(2023, 1, 1), QStringLiteral("Beta"));
    add(QStringLiteral("10/2023"), day(2023, 2, 1), QStringLiteral("alfa"));
    add(QStringLiteral("1/2024"), day(2024, 1, 1), QStringLiteral("Ćma"));
    add(QStringLiteral("3/2022"), day(2022, 1, 1), QStringLiteral("Celina"));

    struct Case
    {
        const char *field;
        bool descending;
        const char *clause;
        std::vector<const char16_t *> numbers;
    };
    const Case cases[] = {
        {"string1", true, "ORDER BY control_no DESC", {u"1/2024", u"10/2023", u"2/2023", u"3/2022"}},
        {"string1", false, "ORDER BY control_no ASC", {u"3/2022", u"2/2023", u"10/2023", u"1/2024"}},
        {"print_date", true, "ORDER BY print_date DESC", {u"1/2024", u"10/2023", u"2/2023", u"3/2022"}},
        // Polish order, letter case ignored: alfa, Beta, Celina, Ćma.
        {"string4", false, "ORDER BY string4 ASC", {u"10/2023", u"2/2023", u"3/2022", u"1/2024"}},
        {"String4", true, "ORDER BY string4 DESC", {u"1/2024", u"3/2022", u"2/2023", u"10/2023"}},
        // No column of the label table: by key.
        {"string4; DELETE FROM plombinki", true, "ORDER BY id DESC", {u"3/2022", u"1/2024", u"10/2023", u"2/2023"}},
        {"1", false, "ORDER BY id ASC", {u"2/2023", u"10/2023", u"1/2024", u"3/2022"}},
    };
    for (const Case &c : cases) {
        // Only a real column of the table, matched without regard to case, is put into the clause;
        // any other name falls back to id.
        data->SetSortColumn(QString::fromLatin1(c.field), c.descending);
        EXPECT_EQ(data->OrderClause, AnsiString(c.clause));
        // Setting the sort only rebuilds OrderClause, so the query is reopened to apply it.
        q().Close();
        q().Open();
        std::vector<QString> numbers;
        for (q().First(); !q().Eof(); q().Next())
            numbers.push_back(f("string1").AsString());
        std::vector<QString> expected;
        for (const char16_t *n : c.numbers)
            expected.push_back(QString::fromUtf16(n));
        EXPECT_EQ(numbers, expected) << c.field;
    }
}

TEST_F(LabelTest, RegisterFilterSetsSearchAndSortAndReopens)
{
    add(QStringLiteral("2/2023"), day(2023, 1, 1), QStringLiteral("Drewpol"));
    add(QStringLiteral("10/2023"), day(2023, 2, 1), QStringLiteral("Mlekpol"));
    add(QStringLiteral("1/2024"), day(2024, 1, 1), QStringLiteral("Drewpol"));
    // Lists the numbers of the rows in their current order, moving through the data set.
    const auto numbers = [this] {
        QStringList list;
        for (q().First(); !q().Eof(); q().Next())
            list << f("string1").AsString();
        return list;
    };
    // With nothing set, the filter in force reports the grid's sort column from the settings,
    // which is id.
    EXPECT_EQ(data->RegisterFilterInForce().sortField, u"id"_s);

    RegisterFilter filter;
    filter.searchText = u"drewpol"_s;
    filter.sortField = u"string1"_s;
    filter.descending = false;
    // Setting the filter both rebuilds the WHERE and ORDER BY clauses and reopens the query. The
    // search text is matched with LIKE against string1, string4 and string6.
    data->SetRegisterFilter(filter);
    EXPECT_EQ(q().SQL().Text(),
        u"SELECT * FROM plombinki WHERE string1 LIKE '%drewpol%' OR string4 LIKE '%drewpol%' OR string6 LIKE "
        u"'%drewpol%' ORDER BY control_no ASC"_s);
    EXPECT_EQ(numbers(), (QStringList {u"2/2023"_s, u"1/2024"_s}));
    EXPECT_EQ(data->RegisterFilterInForce().searchText, u"drewpol"_s);

    // A new sort keeps the search; the current row is the first of the new order.
    filter.sortField = u"print_date"_s;
    filter.descending = true;
    data->SetRegisterFilter(filter);
    // After a new sort the current row is the first one of the new order.
    EXPECT_EQ(q().RecNo(), 1);
    EXPECT_EQ(numbers(), (QStringList {u"1/2024"_s, u"2/2023"_s}));

    // A closed register is opened.
    q().Close();
    filter.searchText.clear();
    data->SetRegisterFilter(filter);
    EXPECT_TRUE(q().Active());
    EXPECT_EQ(numbers(), (QStringList {u"1/2024"_s, u"10/2023"_s, u"2/2023"_s}));

    // An opening that fails leaves the register closed with the new clauses.
    data->ADOConnection.Execute(QStringLiteral("DROP TABLE plombinki"));
    filter.searchText = u"x"_s;
    // The clauses are set before the open is tried, so the failed open leaves them in place and
    // the query closed.
    EXPECT_THROW(data->SetRegisterFilter(filter), EDatabaseError);
    EXPECT_FALSE(q().Active());
    EXPECT_EQ(data->WhereClause, AnsiString("WHERE string1 LIKE '%x%' OR string4 LIKE '%x%' OR string6 LIKE '%x%' "));
}

TEST_F(LabelTest, SearchTextIsSearchedLiterally)
{
    // Customers with quotes, backslashes, SQL-like text, wildcards and Polish capitals; each
    // label's number is its own n.
    const std::map<int, const char16_t *> labels = {
        {1, u"Zakład \"Iskra\""},
        {2, u"O'Brien i syn"},
        {3, u"C:\\dane\\plik"},
        {4, u"a; DROP TABLE prot"},
        {5, u"100% mocy"},
        {6, u"pole_1"},
        {7, u"ŁÓDŹ Bałuty"},
        {8, u"pole11"},
        {9, u"zwykły"},
        {10, u"' OR 1=1 --"},
    };
    std::map<qint32, int> keys;
    for (const auto &[n, customer] : labels)
        keys[add(QString::number(n), day(2023, 1, n), QString::fromUtf16(customer))] = n;

    struct Case
    {
        const char16_t *text;
        std::vector<int> found;
    };
    // Quotes and SQL text must match only as text. % and _ still act as LIKE wildcards, so pole_1
    // also matches pole11.
    const Case cases[] = {
        {u"\"", {1}},
        {u"\"Iskra\"", {1}},
        {u"'", {2, 10}},
        {u"O'B", {2}},
        {u"\\dane\\", {3}},
        {u"; DROP TABLE prot", {4}},
        {u"' OR 1=1 --", {10}},
        {u"łódź", {7}},
        {u"%", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, // wildcards keep their meaning
        {u"pole_1", {6, 8}},
        {u"0%m", {5}},
        {u"10", {5, 10}}, // the number column too: label 10
        {u"nic takiego", {}},
    };
    for (const Case &c : cases) {
        data->SetSearchText(QString::fromUtf16(c.text));
        q().Close();
        // The open must not throw for any search text, including a lone quote.
        ASSERT_NO_THROW(q().Open()) << QString::fromUtf16(c.text).toStdString();
        std::vector<int> found;
        for (q().First(); !q().Eof(); q().Next())
            found.push_back(keys.at(f("id").AsInteger()));
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.found) << QString::fromUtf16(c.text).toStdString();
    }
    // The prot table still holds the row count that the test expects, so no search text ran a
    // statement of its own.
    EXPECT_EQ(column(data->ADOConnection, QStringLiteral("SELECT COUNT(*) FROM prot")).value(0).toInt(), 4);

    data->SetSearchText(QString());
    // With no search text the clause matches every positive id, and the query returns all ten
    // labels.
    EXPECT_EQ(data->WhereClause, AnsiString("WHERE id>0 "));
    q().Close();
    q().Open();
    EXPECT_EQ(q().RecordCount(), 10);
}

} // namespace
