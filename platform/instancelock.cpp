/*
 * Keeps a single instance by holding an exclusive flock on a file in the user's runtime folder.
 * The lock lasts as long as the descriptor, closed in the destructor or by the kernel when the
 * process ends.
 */
#include "platform/instancelock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString runtimeFolder() { return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation); }

TInstanceLock::TInstanceLock(const QString &name) : m_fileName(QDir(runtimeFolder()).filePath(name)) { }

TInstanceLock::~TInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

TInstanceLock::Result TInstanceLock::Acquire()
{
    // A second call while holding the lock succeeds again without opening the file anew.
    if (m_fd >= 0)
        return Result::Acquired;
    if (runtimeFolder().isEmpty())
        return Result::Failed;
    const QByteArray path = QFile::encodeName(m_fileName);
    // O_CLOEXEC keeps started child processes from inheriting the descriptor and holding the lock
    // after this process ends.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Result::Failed;
    // flock: held by this open file, released by the kernel when the process ends.
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // EWOULDBLOCK means another open file already holds the lock; any other error is a plain
        // failure.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Result::AlreadyHeld : Result::Failed;
    }
    m_fd = fd;
    return Result::Acquired;
}
