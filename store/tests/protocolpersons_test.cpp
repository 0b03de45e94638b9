/*
 * Checks ProtocolPersonLastNames. Through the data module's connection it reads the last names of
 * the persons linked to one protocol in p_users, at most two of them. It gives an empty list for a
 * protocol without links or an unknown id, and throws when the link table is gone. The rows are
 * inserted through a connection of the fixture's own before TDataProt opens the file.
 */
#include "storefixture.h"

#include "store/protocolpersons.h"

namespace {

using ProtocolPersonsTest = StoreFixture;

TEST_F(ProtocolPersonsTest, FirstTwoPersonsOfTheProtocol)
{
    // sample(0) makes a database without protocols, so the inserted ids 10 to 13 are the only
    // ones.
    const QString file = sample(0);
    exec(file,
        {
            QStringLiteral("INSERT INTO users (id, lastname, firstname) VALUES (101, 'Wiśniewski', 'Jan'), "
                           "(102, 'Żak', 'Ewa'), (103, 'Nowak', 'Piotr'), (104, NULL, 'Anna')"),
            QStringLiteral("INSERT INTO prot (id, number) VALUES (10, '1/2024'), (11, '2/2024'), "
                           "(12, '3/2024'), (13, '4/2024')"),
            QStringLiteral("INSERT INTO p_users (p_id, user_id) VALUES (11, 102), (12, 101), (12, 103), (12, 102), "
                           "(13, 104), (13, 103)"),
        });
    settings.DataFile = toAnsi(file);
    // Constructed after the inserts and after DataFile is set, so it opens the prepared file.
    TDataProt data(settings);
    EXPECT_EQ(ProtocolPersonLastNames(data.ADOConnection, 10), QStringList());
    EXPECT_EQ(ProtocolPersonLastNames(data.ADOConnection, 11), QStringList {QStringLiteral("Żak")});
    // Three persons: the first two rows the database gives, whichever they are.
    const QStringList three = ProtocolPersonLastNames(data.ADOConnection, 12);
    // Three linked persons still yield only two names, in no fixed order.
    ASSERT_EQ(three.size(), 2);
    EXPECT_NE(three.at(0), three.at(1));
    for (const QString &name : three)
        EXPECT_TRUE((
            QStringList {QStringLiteral("Wiśniewski"), QStringLiteral("Nowak"), QStringLiteral("Żak")}.contains(name)));
    // A person without a last name gives empty text.
    QStringList withNull = ProtocolPersonLastNames(data.ADOConnection, 13);
    // Sorted because the order of the two rows is not fixed; the empty QString sorts first.
    withNull.sort();
    EXPECT_EQ(withNull, (QStringList {QString(), QStringLiteral("Nowak")}));
    EXPECT_EQ(ProtocolPersonLastNames(data.ADOConnection, 0), QStringList());
}

TEST_F(ProtocolPersonsTest, MissingTablesFail)
{
    const QString file = sample(1);
    // Without p_users the lookup's query cannot run.
    exec(file, {QStringLiteral("DROP TABLE p_users")});
    settings.DataFile = toAnsi(file);
    TDataProt data(settings);
    EXPECT_ANY_THROW(ProtocolPersonLastNames(data.ADOConnection, 1));
}

} // namespace
