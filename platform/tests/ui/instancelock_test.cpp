/*
 * Tests for TInstanceLock, a lock file per name in the runtime folder. A second holder of a name
 * is refused until the first is destroyed. A flock held by another process is honoured and freed
 * when that process is killed. A path that cannot be opened as a file gives Failed. The fixture
 * points XDG_RUNTIME_DIR at a fresh temporary folder, so lock files land there.
 */
#include "platform/instancelock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Points the runtime folder at a fresh folder for the life of the fixture.
class InstanceLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The old value is saved so TearDown can put it back for later tests.
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_saved); }

    QTemporaryDir m_dir;
    QByteArray m_saved;
};

} // namespace

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstLets)
{
    auto first = std::make_unique<TInstanceLock>(QStringLiteral("PlombinkiMutex"));
    EXPECT_EQ(first->FileName(), m_dir.filePath(QStringLiteral("PlombinkiMutex")));
    EXPECT_EQ(first->Acquire(), TInstanceLock::Result::Acquired);
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("PlombinkiMutex"))));

    TInstanceLock second(QStringLiteral("PlombinkiMutex"));
    EXPECT_EQ(second.Acquire(), TInstanceLock::Result::AlreadyHeld);

    // Another name is another lock.
    TInstanceLock other(QStringLiteral("InnyMutex"));
    EXPECT_EQ(other.Acquire(), TInstanceLock::Result::Acquired);

    first.reset();
    EXPECT_EQ(second.Acquire(), TInstanceLock::Result::Acquired);
}

TEST_F(InstanceLockTest, KilledHolderFreesTheLock)
{
    const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral("PlombinkiMutex")));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child takes the same exclusive, non-blocking flock and reports success as '1' over the
    // pipe. It then sleeps in pause() until killed; _exit keeps it from running the parent's test
    // code after a failed write.
    if (child == 0) {
        // Holds the lock as an instance would, until killed.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
        const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
        if (::write(ready[1], &ok, 1) != 1)
            ::_exit(2);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    // Blocking on the pipe orders the steps: the lock is tried here only after the child holds it.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(ok, '1');

    {
        TInstanceLock lock(QStringLiteral("PlombinkiMutex"));
        EXPECT_EQ(lock.Acquire(), TInstanceLock::Result::AlreadyHeld);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    TInstanceLock lock(QStringLiteral("PlombinkiMutex"));
    EXPECT_EQ(lock.Acquire(), TInstanceLock::Result::Acquired);
}

TEST_F(InstanceLockTest, UnopenableLockFileCountsAsNoOtherInstance)
{
    // A folder in the lock file's place: it cannot be opened as a file.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("PlombinkiMutex")));
    TInstanceLock lock(QStringLiteral("PlombinkiMutex"));
    EXPECT_EQ(lock.Acquire(), TInstanceLock::Result::Failed);
}
