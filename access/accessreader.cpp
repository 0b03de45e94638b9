#include "access/accessreader.h"

#include "access/accessstream.h"
#include "access/streamtail.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

QString AccessFileStamp::text() const { return u"%1:%2"_s.arg(size).arg(modifiedNs); }

AccessFileStamp AccessFileStamp::fromText(const QString &text)
{
    AccessFileStamp stamp;
    const QStringList parts = text.split(u':');
    if (parts.size() == 2) {
        stamp.size = parts.at(0).toLongLong();
        stamp.modifiedNs = parts.at(1).toLongLong();
    }
    return stamp;
}

AccessFileStamp accessFileStamp(const QString &fileName)
{
    AccessFileStamp stamp;
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return stamp;
    stamp.size = qint64(info.st_size);
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + qint64(info.st_mtim.tv_nsec);
    return stamp;
}

AccessReaderLimits AccessReaderLimits::forFile(qint64 fileSize)
{
    AccessReaderLimits limits;
    // libmdb reads page by page and the stream is written as it goes: the reader's
    // memory hardly grows with the file. Time does: a minute for every 100 MB on top.
    limits.timeoutMs = int(std::min<qint64>(60'000 + fileSize / 100'000'000 * 60'000 + 60'000, 30 * 60'000));
    bool ok = false;
    const int testTimeout = qEnvironmentVariableIntValue("PLOMBINKI_TEST_READER_TIMEOUT_MS", &ok);
    if (ok && testTimeout > 0)
        limits.timeoutMs = testTimeout;
    return limits;
}

QString accessReaderProgram()
{
    const QString configured = qEnvironmentVariable("PLOMBINKI_ACCESS_READER");
    if (!configured.isEmpty())
        return configured;
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + u"/plombinki-access-reader"_s;
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    return QStringLiteral(PLOMBINKI_ACCESS_READER_PATH);
}

namespace {

// The bytes of the file as they were at one moment: copied again when the file
// changed while it was being copied (the protocol program may be writing it).
AccessFileStamp copySnapshot(const QString &accessFile, const QString &snapshot)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const AccessFileStamp before = accessFileStamp(accessFile);
        if (before.size < 0)
            throw EAccessRead(u"Nie można odczytać pliku bazy danych %1: pliku nie ma."_s.arg(quotedFileName(accessFile)));
        QFile::remove(snapshot);
        QFile source(accessFile);
        QFile copy(snapshot);
        if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly))
            throw EAccessRead(u"Nie można odczytać pliku bazy danych %1: %2"_s.arg(
                quotedFileName(accessFile), source.isOpen() ? copy.errorString() : source.errorString()));
        // The kernel copies the bytes itself where the file systems let it; whatever it
        // leaves (none on some file systems) is copied through a buffer.
        qint64 copied = 0;
        for (;;) {
            loff_t from = copied;
            loff_t to = copied;
            const ssize_t n = ::copy_file_range(source.handle(), &from, copy.handle(), &to, std::size_t(1) << 30, 0);
            if (n > 0)
                copied += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;
        }
        if (!source.seek(copied) || !copy.seek(copied))
            throw EAccessRead(u"Nie można skopiować pliku bazy danych %1 do odczytu: %2"_s.arg(
                quotedFileName(accessFile), copy.errorString()));
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (;;) {
            const qint64 n = source.read(buffer.data(), buffer.size());
            if (n < 0)
                throw EAccessRead(
                    u"Nie można odczytać pliku bazy danych %1: %2"_s.arg(quotedFileName(accessFile), source.errorString()));
            if (n == 0)
                break;
            if (copy.write(buffer.constData(), n) != n)
                throw EAccessRead(u"Nie można skopiować pliku bazy danych %1 do odczytu: %2"_s.arg(
                    quotedFileName(accessFile), copy.errorString()));
            copied += n;
        }
        copy.close();
        const AccessFileStamp after = accessFileStamp(accessFile);
        if (after == before && copied == before.size)
            return before;
    }
    throw EAccessRead(u"Plik bazy danych %1 zmieniał się przez cały czas odczytu; spróbuj ponownie, gdy program "
                      u"protokołów skończy zapis."_s.arg(quotedFileName(accessFile)));
}

// Starts the reader on the snapshot, writing into `output`, with its limits: address
// space, output size (16 times the file and 64 MiB), no core file.
void startReader(QProcess &reader, const QStringList &snapshotAndOutput, const QStringList &tableNames,
    const QMap<QString, QString> &knownHashes, const QString &logFile, const AccessReaderLimits &limits,
    qint64 fileSize, const QString &accessFile)
{
    reader.setProgram(accessReaderProgram());
    QStringList arguments = snapshotAndOutput;
    for (auto it = knownHashes.cbegin(); it != knownHashes.cend(); ++it)
        arguments << u"--known=%1=%2"_s.arg(it.key(), it.value());
    reader.setArguments(arguments + tableNames);
    reader.setStandardInputFile(QProcess::nullDevice());
    reader.setStandardOutputFile(QProcess::nullDevice());
    // libmdb may warn once for every page of a damaged file: its messages go to a
    // file, where they can never fill a pipe and stall the reader.
    reader.setStandardErrorFile(logFile);
    const rlim_t memory = rlim_t(limits.memoryBytes);
    const rlim_t outputBytes = rlim_t(std::max<qint64>(fileSize, 1) * 16 + (qint64(64) << 20));
    reader.setChildProcessModifier([memory, outputBytes] {
        const rlimit address{memory, memory};
        setrlimit(RLIMIT_AS, &address);
        const rlimit outputSize{outputBytes, outputBytes};
        setrlimit(RLIMIT_FSIZE, &outputSize);
        const rlimit core{0, 0};
        setrlimit(RLIMIT_CORE, &core);
    });
    reader.start();
    if (!reader.waitForStarted(10'000))
        throw EAccessRead(u"Nie można odczytać pliku bazy danych %1: nie udało się uruchomić programu odczytu "
                          u"(%2)."_s.arg(quotedFileName(accessFile), QDir::toNativeSeparators(reader.program())));
}

} // namespace

AccessFileStamp readAccessFile(const QString &accessFile, const QStringList &tableNames,
    const AccessReaderLimits &limits, const QMap<QString, QString> &knownHashes, AccessSink &sink)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        throw EAccessRead(u"Nie można odczytać pliku bazy danych %1: brak miejsca na kopię roboczą (%2)."_s.arg(
            quotedFileName(accessFile), folder.errorString()));
    const QString snapshot = folder.filePath(u"snapshot.mdb"_s);
    const QString output = folder.filePath(u"tables.json"_s);
    const AccessFileStamp stamp = copySnapshot(accessFile, snapshot);
    if (stamp.size == 0)
        throw EAccessRead(u"Plik bazy danych %1 jest pusty (0 bajtów)."_s.arg(quotedFileName(accessFile)));
    // The reader writes into this file, and its lines are taken from it while the
    // reader goes on: the rows are used as they come.
    QFile stream(output);
    if (!stream.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EAccessRead(u"Nie można odczytać pliku bazy danych %1: brak miejsca na kopię roboczą (%2)."_s.arg(
            quotedFileName(accessFile), stream.errorString()));
    stream.close();

    QProcess reader;
    startReader(reader, {snapshot, output}, tableNames, knownHashes, folder.filePath(u"reader.log"_s), limits,
        stamp.size, accessFile);
    // Whatever ends the read early (a damaged stream, a failure of the sink) ends
    // the reader too.
    struct Stop
    {
        QProcess &reader;
        ~Stop()
        {
            if (reader.state() != QProcess::NotRunning) {
                reader.kill();
                reader.waitForFinished(5'000);
            }
        }
    } stop{reader};
    QElapsedTimer clock;
    clock.start();
    auto timedOut = [&] {
        reader.kill();
        reader.waitForFinished(5'000);
        return EAccessRead(u"Odczyt pliku bazy danych %1 trwał dłużej niż %2 s i został przerwany; plik może być "
                           u"uszkodzony."_s.arg(quotedFileName(accessFile))
                               .arg((limits.timeoutMs + 999) / 1000));
    };
    // How the reader ended, when that is the reason the read failed.
    auto readerFailure = [&]() -> std::optional<EAccessRead> {
        if (reader.exitStatus() != QProcess::NormalExit)
            return EAccessRead(u"Odczyt pliku bazy danych %1 zakończył się awarią programu odczytu; plik jest "
                               u"uszkodzony albo nie jest bazą danych Access."_s.arg(quotedFileName(accessFile)));
        if (reader.exitCode() == 2)
            return EAccessRead(u"Plik %1 nie jest bazą danych Access, którą program potrafi odczytać, albo jest "
                               u"uszkodzony."_s.arg(quotedFileName(accessFile)));
        if (reader.exitCode() != 0)
            return EAccessRead(u"Nie udało się odczytać pliku bazy danych %1: plik jest uszkodzony albo za duży do "
                               u"odczytu."_s.arg(quotedFileName(accessFile)));
        return std::nullopt;
    };

    StreamTail tail(output, accessFile);
    bool ended = false;
    for (;;) {
        StreamTail::Step step = StreamTail::Step::Idle;
        try {
            step = tail.deliver(sink, std::chrono::milliseconds(2));
        } catch (const EAccessRead &) {
            // A stream cut short by a reader that failed: its failure is the reason.
            if (ended)
                if (const auto failure = readerFailure())
                    throw *failure;
            throw;
        }
        if (step == StreamTail::Step::Complete)
            break;
        if (ended)
            continue;
        // The reader's time runs out whether or not the copy has caught up with it.
        if (step == StreamTail::Step::Delivered && clock.elapsed() <= limits.timeoutMs)
            continue;
        if (reader.waitForFinished(1) || reader.state() == QProcess::NotRunning) {
            ended = true;
            tail.writerEnded();
        } else if (clock.elapsed() > limits.timeoutMs) {
            throw timedOut();
        }
    }
    // The stream is whole; the reader ends with it.
    if (!ended && !reader.waitForFinished(int(std::max<qint64>(limits.timeoutMs - clock.elapsed(), 1'000))))
        throw timedOut();
    if (const auto failure = readerFailure())
        throw *failure;
    return stamp;
}

AccessRead readAccessFile(const QString &accessFile, const QStringList &tableNames, const AccessReaderLimits &limits,
    const QMap<QString, QString> &knownHashes)
{
    AccessRead read;
    AccessTablesSink sink(read.tables);
    read.stamp = readAccessFile(accessFile, tableNames, limits, knownHashes, sink);
    return read;
}
