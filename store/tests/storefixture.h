#pragma once

// Label databases for the store's tests: sample files of the protocol program, and
// statements run on them beside the data module.

#include "db/connection.h"
#include "db/query.h"
#include "store/dataprot.h"
#include "store/settings.h"
#include "tools/sampledb.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QVariant>

class StoreFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    // A protocol program's database with `protocols` protocols and no label table.
    QString sample(int protocols = 5, int labels = 0, const QString &name = QStringLiteral("baza.mdb"))
    {
        sampledb::Options options;
        options.protocols = protocols;
        options.labels = labels;
        sampledb::create(path(name), options);
        return path(name);
    }

    // Runs statements on the file through a connection of its own.
    static void exec(const QString &file, std::initializer_list<QString> statements)
    {
        TADOConnection connection;
        connection.SetConnectionString(TDataProt::ConnectionStringFor(file));
        connection.Open();
        for (const QString &statement : statements)
            connection.Execute(statement);
    }

    // Values of the first column of a statement's rows.
    static QVariantList column(TADOConnection &connection, const QString &statement)
    {
        TADOQuery query(&connection);
        query.SQL().Add(statement);
        query.Open();
        QVariantList values;
        for (query.First(); !query.Eof(); query.Next())
            values.append(query.Fields(0).AsVariant());
        return values;
    }
    static QVariantList column(const QString &file, const QString &statement)
    {
        TADOConnection connection;
        connection.SetConnectionString(TDataProt::ConnectionStringFor(file));
        connection.Open();
        return column(connection, statement);
    }

    QTemporaryDir dir;
    TSettings settings;
};
