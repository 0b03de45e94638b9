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

#include <functional>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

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

    // Runs `program` in `processes` forked processes, as several programs on one
    // machine. Each calls the function it is given once it is ready (connected, say),
    // and is held there until all processes exist, so that they start at one moment.
    // A process exits with what `program` returns (an exception: 3); each is expected
    // to end with 0.
    using Program = std::function<int(int process, const std::function<void()> &startTogether)>;
    static void runTogether(int processes, const Program &program)
    {
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> children;
        for (int process = 0; process < processes; ++process) {
            const pid_t pid = fork();
            if (pid == 0) {
                close(gate[1]);
                const auto startTogether = [&] {
                    char byte;
                    while (read(gate[0], &byte, 1) > 0) { }
                };
                int status = 3;
                try {
                    status = program(process, startTogether);
                } catch (...) { }
                _exit(status);
            }
            EXPECT_GE(pid, 0);
            if (pid < 0)
                break;
            children.push_back(pid);
        }
        // Closing the pipe's last writer lets them all go.
        close(gate[0]);
        close(gate[1]);
        for (const pid_t pid : children) {
            int status = 0;
            EXPECT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process " << pid;
        }
    }

    QTemporaryDir dir;
    TSettings settings;
};
