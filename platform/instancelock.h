#pragma once

#include <QString>

// The single-instance lock: an exclusive lock on a file of the given name in the
// user's runtime folder. The kernel frees it when the process ends, however it ends,
// so a crashed instance never blocks the next start.
class TInstanceLock
{
public:
    enum class Result {
        Acquired, // this process holds the lock now
        AlreadyHeld, // another instance holds it
        Failed // the lock file could not be opened (counts as no other instance)
    };

    explicit TInstanceLock(const QString &name);
    // Releases the lock (the program itself keeps it for the life of the process).
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock &) = delete;
    TInstanceLock &operator=(const TInstanceLock &) = delete;

    Result Acquire();
    const QString &FileName() const { return m_fileName; }

private:
    QString m_fileName;
    int m_fd = -1;
};

// The runtime folder: $XDG_RUNTIME_DIR, or Qt's fallback for it.
QString runtimeFolder();
