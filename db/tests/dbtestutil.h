/*
 * Shared setup for the database tests. DbFixture makes a new database file holding the label table
 * in its own temporary folder and connects to it before each test. count and labels then run
 * statements against the plombinki table over that connection. Tests derive from the fixture and
 * use connection, file, count and labels.
 */
#pragma once

#include "db/connection.h"
#include "db/query.h"
#include "testsupport/testdatabase.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace dbtest {

inline const QString password = testdb::defaultPassword();
using testdb::connectionString;
inline const QString labelTable = testdb::labelTable32Statement();

// An open failure gives an empty array, so a missing or unreadable file reads the same as an empty
// one.
inline QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A fresh database with the label table in a temporary folder, connected.
class DbFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the temporary folder could not be made, the assertion ends SetUp here, before a path
        // inside it is built or a connection is attempted.
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("plombinki.mdb"));
        testdb::createAndConnect(connection, file, {labelTable});
    }

    // Rows of a statement counted through a second query.
    int count(const QString &where = QStringLiteral("1"))
    {
        // The where text is pasted into the statement unchanged. Callers quote any literals
        // themselves, and the default "1" makes count() the size of the whole table.
        TADOQuery q(&connection);
        q.SQL().Add(QStringLiteral("SELECT count(*) AS n FROM plombinki WHERE ") + where);
        q.Open();
        return q.Fields(0).AsInteger();
    }

    std::unique_ptr<TADOQuery> labels(
        const QString &sql = QStringLiteral("SELECT * FROM plombinki WHERE id>0 ORDER BY id"))
    {
        // The query is returned already open and is owned by the caller. The default statement
        // skips rows whose id is not above 0 and sorts by id.
        auto q = std::make_unique<TADOQuery>(&connection);
        q->SQL().Add(sql);
        q->Open();
        return q;
    }

    // Members are destroyed in reverse order, so the connection closes before the temporary folder
    // and the database file in it are removed.
    QTemporaryDir dir;
    QString file;
    TADOConnection connection;
};

} // namespace dbtest
