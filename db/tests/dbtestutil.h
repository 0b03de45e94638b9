#pragma once

#include "db/connection.h"
#include "db/query.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace dbtest {

inline const QString password = QStringLiteral("vb5861");

inline QString connectionString(const QString &file, const QString &pw = password)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Mode=ReadWrite;"
                          "Jet OLEDB:Database Password=%2; Persist Security Info=True")
        .arg(file, pw);
}

inline const QString labelTable = QStringLiteral(
    "CREATE TABLE plombinki ( id COUNTER PRIMARY KEY, control_no INTEGER, print_date DATETIME, next_date DATETIME, "
    "string1 TEXT(255), string2 TEXT(255), string3 TEXT(255), string4 TEXT(255), string5 TEXT(255),  string6 "
    "TEXT(255),  string7 TEXT(255),  string8 TEXT(255),  string9 TEXT(255),  string10 TEXT(255))");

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
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("plombinki.mdb"));
        TADOConnection::CreateDatabase(file, password);
        connection.SetConnectionString(connectionString(file));
        connection.Open();
        connection.Execute(labelTable);
    }

    // Rows of a statement counted through a second query.
    int count(const QString &where = QStringLiteral("1"))
    {
        TADOQuery q(&connection);
        q.SQL().Add(QStringLiteral("SELECT count(*) AS n FROM plombinki WHERE ") + where);
        q.Open();
        return q.Fields(0).AsInteger();
    }

    std::unique_ptr<TADOQuery> labels(
        const QString &sql = QStringLiteral("SELECT * FROM plombinki WHERE id>0 ORDER BY id"))
    {
        auto q = std::make_unique<TADOQuery>(&connection);
        q->SQL().Add(sql);
        q->Open();
        return q;
    }

    QTemporaryDir dir;
    QString file;
    TADOConnection connection;
};

} // namespace dbtest
