// The whole program as a process: exit codes, the second instance, a database that
// cannot be opened. Message boxes are logged through the program's test hook and
// answered with their default button.
#include "db/connection.h"
#include "platform/settingsstore.h"
#include "store/dataprot.h"
#include "tools/sampledb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString KeyPath = QStringLiteral("SOFTWARE\\Varnokelite\\Plombinki");

class ProgramProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        QDir home(m_home.path());
        home.mkpath(QStringLiteral("config"));
        home.mkpath(QStringLiteral("run"));
        QFile::setPermissions(home.filePath(QStringLiteral("run")),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString path(const QString &name) const { return m_home.filePath(name); }

    void storeDataFile(const QString &file)
    {
        TRegistry registry(path(QStringLiteral("config/Varnokelite/registry.json")));
        ASSERT_TRUE(registry.OpenKey(KeyPath, true));
        registry.WriteString(QStringLiteral("DataFile"), file);
    }

    // Starts the program; quitAfterShow closes it once its window has been painted.
    std::unique_ptr<QProcess> launch(const QString &log, bool quitAfterShow)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("PLOMBINKI_TEST_MESSAGEBOX_LOG"), path(log));
        if (quitAfterShow)
            env.insert(QStringLiteral("PLOMBINKI_TEST_QUIT_AFTER_SHOW"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("PLOMBINKI_TEST_QUIT_AFTER_SHOW"));
        process->setProcessEnvironment(env);
        process->setProgram(QStringLiteral(PLOMBINKI_BINARY));
        // Arguments are ignored by the program.
        process->setArguments({QStringLiteral("--nie-istnieje"), QStringLiteral("plik.mdb")});
        process->start();
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    struct Run
    {
        int exitCode;
        bool painted;
        QStringList boxes;
    };
    Run runToEnd(const QString &log)
    {
        auto process = launch(log, true);
        EXPECT_TRUE(process->waitForFinished(60000));
        const QString err = QString::fromUtf8(process->readAllStandardError());
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit) << err.toStdString();
        return {process->exitCode(), err.contains(QStringLiteral("plombinki: painted after")), boxesIn(log)};
    }
    QStringList boxesIn(const QString &log) const
    {
        QFile file(path(log));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir m_home;
};

} // namespace

TEST_F(ProgramProcess, WithoutDatabaseItRunsAndSaysSoOnce)
{
    const Run run = runToEnd(QStringLiteral("boxes.log"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.painted);
    EXPECT_EQ(run.boxes, QStringList {QStringLiteral("Brak połączenia z bazą danych.\tPlombinki Elektryczne\t0x10")});
    // Closing stored the settings.
    TRegistry registry(path(QStringLiteral("config/Varnokelite/registry.json")));
    ASSERT_TRUE(registry.OpenKey(KeyPath, false));
    EXPECT_EQ(
        registry.ReadString(QStringLiteral("DataFile")), path(QStringLiteral("Documents/plombinki/plombinki.mdb")));
    EXPECT_EQ(registry.ReadString(QStringLiteral("GridSortCol")), QStringLiteral("id"));
}

// A database file that cannot be opened is named, and the program runs without it, so
// that another file can be chosen in the options; ending here would refuse every later
// start the same way.
TEST_F(ProgramProcess, DatabaseThatCannotBeOpenedIsNamedAndTheProgramRunsWithoutIt)
{
    const QString wrong = path(QStringLiteral("obca.mdb"));
    TADOConnection::CreateDatabase(wrong, QStringLiteral("inne-haslo"));
    storeDataFile(wrong);

    const Run failed = runToEnd(QStringLiteral("failed.log"));
    EXPECT_EQ(failed.exitCode, 0);
    EXPECT_TRUE(failed.painted);
    ASSERT_EQ(failed.boxes.size(), 2);
    const QStringList parts = failed.boxes[0].split(u'\t');
    ASSERT_EQ(parts.size(), 3);
    EXPECT_TRUE(parts[0].startsWith(QStringLiteral("Nie można połączyć się z plikiem bazy danych „") + wrong))
        << parts[0].toStdString();
    EXPECT_TRUE(parts[0].contains(QStringLiteral("„Opcje programu”"))) << parts[0].toStdString();
    EXPECT_EQ(parts[1], QStringLiteral("Plombinki Elektryczne"));
    EXPECT_EQ(parts[2], QStringLiteral("0x10"));
    EXPECT_EQ(failed.boxes[1], QStringLiteral("Brak połączenia z bazą danych.\tPlombinki Elektryczne\t0x10"));
    // The file stays chosen until the user chooses another.
    TRegistry registry(path(QStringLiteral("config/Varnokelite/registry.json")));
    ASSERT_TRUE(registry.OpenKey(KeyPath, false));
    EXPECT_EQ(registry.ReadString(QStringLiteral("DataFile")), wrong);

    // A good database now: the start runs as usual.
    const QString good = path(QStringLiteral("dobra.mdb"));
    sampledb::create(good, sampledb::Options {3, 2, 1});
    storeDataFile(good);
    const Run next = runToEnd(QStringLiteral("next.log"));
    EXPECT_EQ(next.exitCode, 0);
    EXPECT_TRUE(next.painted);
    EXPECT_TRUE(next.boxes.isEmpty()) << next.boxes.join(u'|').toStdString();
}

TEST_F(ProgramProcess, SecondInstanceIsRefusedAndTheFirstGoesOn)
{
    auto first = launch(QStringLiteral("first.log"), false);
    // The first instance is up once it has reported the missing database.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxesIn(QStringLiteral("first.log")).isEmpty(); }, 60000));

    const Run second = runToEnd(QStringLiteral("second.log"));
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_FALSE(second.painted);
    EXPECT_EQ(second.boxes,
        QStringList {QStringLiteral("\\n\\nProgram Plombinki Elektrycznej już jest uruchomiony!\\n\\n\t"
                                    "Plombinki Elektryczne\t0x40")});
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(boxesIn(QStringLiteral("first.log")).size(), 1);

    // However the first ends, the next start runs.
    first->kill();
    ASSERT_TRUE(first->waitForFinished(10000));
    const Run third = runToEnd(QStringLiteral("third.log"));
    EXPECT_EQ(third.exitCode, 0);
    EXPECT_TRUE(third.painted);
}
