/*
 * Checks the Polish text rules in db::polish. These cover case-insensitive LIKE matching on UTF-8
 * bytes, alphabetic ordering of QStrings and of raw UTF-8 bytes, and the rule that a shared
 * beginning never changes an order. The same rules are then checked through the database's ORDER
 * BY, LIKE and equality. Last, TClientDataSet is tested for field definitions, required and size
 * checks, navigation, deletion and recreation.
 */
#include "dbtestutil.h"

#include "db/clientdataset.h"
#include "db/collation.h"
#include "db/error.h"

using namespace dbtest;
using namespace Qt::StringLiterals;

// One LIKE check: the text, the pattern, and whether the pattern is expected to match the text.
struct LikeCase
{
    const char *text;
    const char *pattern;
    bool matches;
};

class PolishLike : public ::testing::TestWithParam<LikeCase>
{
};

TEST_P(PolishLike, CaseInsensitiveForEveryLetter)
{
    const LikeCase c = GetParam();
    const QByteArray text(c.text);
    const QByteArray pattern(c.pattern);
    // The pattern comes before the text, and each is passed with its length in bytes rather than
    // characters.
    EXPECT_EQ(db::polish::likeUtf8(pattern.constData(), int(pattern.size()), text.constData(), int(text.size()), 0),
        c.matches)
        << c.text << " LIKE " << c.pattern;
}

// A sample of cases: "lodz" against "łódź" fails, so letters with diacritics are not folded to
// plain ones. "" matches "%" but not "_", while "ż" matches "_", so "_" takes one whole character
// even when it spans two bytes. "1 2" fails "%12%" because the space counts.
INSTANTIATE_TEST_SUITE_P(Cases, PolishLike,
    ::testing::Values(LikeCase {"ŁÓDŹ", "łódź", true}, LikeCase {"łódź", "%ÓDŹ", true},
        LikeCase {"Zakład Łódź-Śródmieście", "%śRÓD%", true}, LikeCase {"ŻÓŁW", "żółw", true},
        LikeCase {"ĄĆĘŁŃÓŚŹŻ", "ąćęłńóśźż", true}, LikeCase {"lodz", "łódź", false}, LikeCase {"Łódź", "Lodz", false},
        LikeCase {"A-007/2023", "%007%", true}, LikeCase {"A-007/2023", "a_007%", true},
        LikeCase {"A-007/2023", "%008%", false}, LikeCase {"", "%", true}, LikeCase {"", "_", false},
        LikeCase {"ż", "_", true}, LikeCase {"abc", "abc%", true}, LikeCase {"abcabd", "%abd", true},
        LikeCase {"mississippi", "%iss%ipp%", true}, LikeCase {"Müller", "MÜLLER", true}, LikeCase {"ΑΒΓ", "αβγ", true},
        LikeCase {"12", "%12%", true}, LikeCase {"1 2", "%12%", false}));

TEST(PolishOrder, AlphabetAndCase)
{
    // Each neighbour must sort strictly before the next. "Lz" before "ł" shows that ł is its own
    // letter after l, whatever follows it.
    const QStringList ordered = {QStringLiteral("a"), QStringLiteral("ą"), QStringLiteral("b"), QStringLiteral("c"),
        QStringLiteral("ć"), QStringLiteral("e"), QStringLiteral("ę"), QStringLiteral("l"), QStringLiteral("Lz"),
        QStringLiteral("ł"), QStringLiteral("m"), QStringLiteral("n"), QStringLiteral("ń"), QStringLiteral("o"),
        QStringLiteral("ó"), QStringLiteral("s"), QStringLiteral("ś"), QStringLiteral("z"), QStringLiteral("ź"),
        QStringLiteral("Żaba"), QStringLiteral("żółw")};
    for (qsizetype i = 0; i + 1 < ordered.size(); ++i)
        EXPECT_LT(db::polish::compare(ordered[i], ordered[i + 1]), 0)
            << ordered[i].toStdString() << " < " << ordered[i + 1].toStdString();
    // Case alone never separates two texts: they compare equal.
    EXPECT_EQ(db::polish::compare(QStringLiteral("ŁÓDŹ"), QStringLiteral("łódź")), 0);
    EXPECT_LT(db::polish::compare(QStringLiteral("Lodz"), QStringLiteral("Łódź")), 0);
    // Digits compare character by character, not as numbers, so "10" < "9" because '1' < '9'.
    EXPECT_LT(db::polish::compare(QStringLiteral("10"), QStringLiteral("9")), 0);
    // A leading space sorts before a digit.
    EXPECT_LT(db::polish::compare(QStringLiteral(" x"), QStringLiteral("1")), 0);
    EXPECT_LT(db::polish::compare(QStringLiteral("abc"), QStringLiteral("abcd")), 0);
    // Other diacritics sort with their letter, after it when all else is equal.
    EXPECT_LT(db::polish::compare(QStringLiteral("e"), QStringLiteral("é")), 0);
    // é still sorts before f, so an accent keeps the letter in place. "éa" < "eb" shows the accent
    // only counts once the rest is equal.
    EXPECT_LT(db::polish::compare(QStringLiteral("é"), QStringLiteral("f")), 0);
    EXPECT_LT(db::polish::compare(QStringLiteral("éa"), QStringLiteral("eb")), 0);
}

// Texts that begin alike: the order is decided where they part, also when they part
// inside a character (ź and ż share their first byte), after letters that differ only
// in case or accent, after characters that count for nothing, or in bytes that are no
// UTF-8.
TEST(PolishOrder, TextsThatBeginAlike)
{
    const struct
    {
        const char *a;
        const char *b;
        // The expected sign of compareUtf8(a, b): -1, 0 or 1.
        int order;
    } cases[] = {
        {"Łódź", "Łódż", -1},
        {"Zakład Energetyczny Łódź", "Zakład Energetyczny Łódź-Śródmieście", -1},
        {"Spółdzielnia Mieszkaniowa „Śródmieście”", "Spółdzielnia Mieszkaniowa „Śródmieście”", 0},
        {"Szkoła Podstawowa nr 12", "Szkoła Podstawowa nr 9", -1},
        {"ELEKTROMONTAŻ Sp. z o.o. 7", "Elektromontaż Sp. z o.o. 7", 0},
        {"Elektromontaż A", "ELEKTROMONTAŻ b", -1},
        {"Café", "Cafe", 1},
        {"Cafè", "Café", -1},
        {"Caféa", "Cafeb", -1},
        {"Zakład\u200b nr 1", "Zakład nr 1", 0},
        {"Zakład\u200b nr 2", "Zakład nr 1", 1},
        {"Rozdzielnia ó", "Rozdzielnia é", 1},
        {"Rozdzielnia ą", "Rozdzielnia ć", -1},
        {"abc", "abcd", -1},
        {"", "a", -1},
        {"a\xC5", "a\xC5\xBA", 1},
        {"a\xC5x", "a\xC5\xBA", 1},
        {"a\xC5\xBA", "a\xC5\xBC", -1},
        {"a\xE2\x82", "a\xE2\x82\xAC", 1},
        {"a\x80\x80z", "a\x80\x80y", 1},
    };
    // compareUtf8 may return any magnitude, so the result is reduced to its sign before comparing.
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const auto &c : cases) {
        const int la = int(qstrlen(c.a));
        const int lb = int(qstrlen(c.b));
        // Every pair is checked in both directions, so the order must also flip exactly when the
        // arguments are swapped. For example, "Café" vs "Cafe" gives 1 one way and -1 the other.
        EXPECT_EQ(sign(db::polish::compareUtf8(c.a, la, c.b, lb)), c.order) << c.a << " : " << c.b;
        EXPECT_EQ(sign(db::polish::compareUtf8(c.b, lb, c.a, la)), -c.order) << c.b << " : " << c.a;
    }
}

// A beginning shared by two texts changes nothing of their order.
TEST(PolishOrder, ASharedBeginningKeepsTheOrder)
{
    // The list includes case and accent variants, digits, punctuation, a zero-width space, a
    // character outside the Basic Multilingual Plane and an empty QString.
    const QStringList texts = {u"a"_s, u"A"_s, u"ą"_s, u"b"_s, u"é"_s, u"e"_s, u"ź"_s, u"ż"_s, u"Ż"_s, u"1"_s,
        u"10"_s, u"9"_s, u" "_s, u"-"_s, u"\u200b"_s, u"Łódź"_s, u"łódź"_s, u"Ω"_s, u"😀"_s, QString()};
    const QStringList beginnings = {u"x"_s, u"Zakład Energetyczny "_s, u"Łódź "_s, u"é"_s, u"ż"_s, u"\u200b"_s,
        u"Spółdzielnia „Śródmieście” nr 12/"_s};
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    // Every ordered pair, including a text with itself, sets a reference order. Each beginning is
    // then prepended to both texts: 20 × 20 × 7 = 2800 checks.
    for (const QString &a : texts)
        for (const QString &b : texts) {
            const int order = sign(db::polish::compare(a, b));
            for (const QString &x : beginnings)
                EXPECT_EQ(sign(db::polish::compare(x + a, x + b)), order)
                    << (x + a).toStdString() << " : " << (x + b).toStdString();
        }
}

TEST_F(DbFixture, LikeAndOrderByInTheDatabase)
{
    const QStringList names = {QStringLiteral("żuraw"), QStringLiteral("Łódź"), QStringLiteral("lis"),
        QStringLiteral("Ala"), QStringLiteral("ąb"), QStringLiteral("Zenon"), QStringLiteral("łza"),
        QStringLiteral("ŁÓDŹ Kaliska"), QStringLiteral("źrebię")};
    // The names hold no double quote, so putting them inside a double-quoted literal is enough
    // here.
    for (const QString &n : names)
        connection.Execute(QStringLiteral("INSERT INTO plombinki (string4) VALUES (\"%1\")").arg(n));

    // ORDER BY uses the Polish order: ą after a, ł after l, ź and ż after z. "Łódź" sorts before
    // "ŁÓDŹ Kaliska" because it is a shared beginning, whatever the case.
    auto q = labels(QStringLiteral("SELECT * FROM plombinki ORDER BY string4 ASC"));
    QStringList sorted;
    for (q->First(); !q->Eof(); q->Next())
        sorted << q->FieldByName(QStringLiteral("string4")).AsString();
    EXPECT_EQ(sorted,
        (QStringList {QStringLiteral("Ala"), QStringLiteral("ąb"), QStringLiteral("lis"), QStringLiteral("Łódź"),
            QStringLiteral("ŁÓDŹ Kaliska"), QStringLiteral("łza"), QStringLiteral("Zenon"), QStringLiteral("źrebię"),
            QStringLiteral("żuraw")}));

    // The register's search clause.
    EXPECT_EQ(
        count(QStringLiteral("string1 LIKE \"%łódź%\" OR string4 LIKE \"%łódź%\" OR string6 LIKE \"%łódź%\"")), 2);
    // Matches "Łódź", "ŁÓDŹ Kaliska" and "łza", so 3. "lis" is not counted because ł is not l.
    EXPECT_EQ(count(QStringLiteral("string4 LIKE 'ł%'")), 3);
    EXPECT_EQ(count(QStringLiteral("string4 LIKE 'l%'")), 1);
    EXPECT_EQ(count(QStringLiteral("string4 = 'ŁÓDŹ'")), 1); // equality ignores case, too
    // With ESCAPE '!', the pattern "x!%" stands for the literal text "x%", which no row holds.
    EXPECT_EQ(count(QStringLiteral("string4 LIKE 'x!%' ESCAPE '!'")), 0);
}

TEST(ClientDataSet, FieldsRowsRequiredAndSize)
{
    TClientDataSet set;
    // The fourth argument marks id as required. This is enforced at Post further down.
    set.AddFieldDef(QStringLiteral("id"), TFieldType::ftInteger, 0, true);
    set.AddFieldDef(QStringLiteral("print_date"), TFieldType::ftDateTime);
    set.AddFieldDef(QStringLiteral("string1"), TFieldType::ftString, 255);
    // Field names clash regardless of case, so "ID" duplicates "id".
    EXPECT_THROW(set.AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger), EDatabaseError);
    set.CreateDataSet();
    EXPECT_TRUE(set.Active());
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_TRUE(set.Eof());
    // Once the dataset is created, no more field definitions can be added.
    EXPECT_THROW(set.AddFieldDef(QStringLiteral("x"), TFieldType::ftInteger), EDatabaseError);

    for (int i = 0; i < 3; ++i) {
        set.Append();
        set.FieldByName(QStringLiteral("ID")).SetAsInteger(i);
        // The date is given as day.month.year text and is later read back as a QDateTime for 10
        // May 2023 at midnight.
        set.FieldByName(QStringLiteral("print_date")).SetAsString(QStringLiteral("10.05.2023"));
        set.FieldByName(QStringLiteral("string1")).SetAsString(QStringLiteral("A-%1").arg(i));
        set.Post();
    }
    set.Append();
    set.FieldByName(QStringLiteral("string1")).SetAsString(QStringLiteral("bez id"));
    // id was never set, so Post refuses the row and the dataset stays in insert mode.
    EXPECT_THROW(set.Post(), EDatabaseError); // required field empty
    EXPECT_EQ(set.State(), TDataSetState::dsInsert);
    // string1 was declared with size 255, so 256 characters are refused when the value is set.
    EXPECT_THROW(
        set.FieldByName(QStringLiteral("string1")).SetAsString(QString(256, QLatin1Char('x'))), EDatabaseError);
    // Cancel drops the unposted fourth row, so three rows remain.
    set.Cancel();

    QStringList seen;
    for (set.First(); !set.Eof(); set.Next()) {
        // HasField also ignores case.
        EXPECT_TRUE(set.HasField(QStringLiteral("STRING1")));
        seen << set.FieldValue(QStringLiteral("string1")).toString();
        EXPECT_EQ(set.FieldValue(QStringLiteral("print_date")), QVariant(QDateTime(QDate(2023, 5, 10), QTime(0, 0))));
    }
    EXPECT_EQ(seen, (QStringList {QStringLiteral("A-0"), QStringLiteral("A-1"), QStringLiteral("A-2")}));
    set.First();
    // Deleting the first row leaves A-1 and A-2.
    set.Delete();
    EXPECT_EQ(set.RecordCount(), 2);
    set.Close();
    // Closing and creating again yields an empty dataset: rows do not survive Close.
    set.CreateDataSet();
    EXPECT_TRUE(set.IsEmpty());
}
