#include "access/streamtail.h"

#include "access/accessstream.h"

#include <QFile>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What one line held, for the sink.
struct Piece
{
    enum class Kind { Format, Begin, Rows, End, Complete, Failed };
    Kind kind = Kind::Failed;
    QString text; // the format, or the failure's message
    AccessTable table; // Begin and End
    AccessRows rows;
};

// Pieces go over together, as many as one read of the file completed (up to a
// limit): a stream of many short lines must not cost the two threads a wake-up each.
using Batch = std::vector<Piece>;
constexpr std::size_t kPiecesPerBatch = 1024;
// What one read of the file takes at most: lines of about 1 MB go over about one a
// batch.
constexpr std::size_t kReadBytes = std::size_t(1) << 20;
// Batches parsed ahead of the sink: enough to keep both threads busy, few enough that
// their trees stay small.
constexpr std::size_t kBatchesAhead = 4;

} // namespace

struct StreamTail::Shared
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch> batches;
    // The batch whose pieces the caller's thread is handing to the sink, and the next
    // of them (the caller's thread only).
    Batch taken;
    std::size_t next = 0;
    bool writerEnded = false;
    bool stopped = false;
    // The tail's thread ended without a last piece: it ran out of memory even for that.
    bool lost = false;
    std::thread thread;

    // false: the tail was stopped.
    bool put(Batch &batch)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return stopped || batches.size() < kBatchesAhead; });
        if (stopped)
            return false;
        batches.push_back(std::move(batch));
        batch.clear();
        changed.notify_all();
        return true;
    }
};

namespace {

// On the tail's thread: the pieces of the stream, as AccessStream checks them.
class HandOver final : public AccessSink
{
public:
    explicit HandOver(StreamTail::Shared &shared) : m_shared(shared) {}
    void fileFormat(const QString &format) override { put({Piece::Kind::Format, format, {}, {}}); }
    void beginTable(const AccessTable &table) override { put({Piece::Kind::Begin, {}, table, {}}); }
    void addRows(const AccessTable &, const AccessRows &rows) override { put({Piece::Kind::Rows, {}, {}, rows}); }
    void endTable(const AccessTable &table) override { put({Piece::Kind::End, {}, table, {}}); }

    // Hands over the pieces gathered so far.
    void send()
    {
        if (!m_batch.empty() && !m_shared.put(m_batch))
            throw Stopped();
    }
    // Hands over the gathered pieces and the stream's last one (a stopped tail takes
    // nothing more).
    void sendLast(Piece piece)
    {
        m_batch.push_back(std::move(piece));
        m_shared.put(m_batch);
    }

    struct Stopped
    {
    };

private:
    void put(Piece piece)
    {
        m_batch.push_back(std::move(piece));
        if (m_batch.size() >= kPiecesPerBatch)
            send();
    }
    StreamTail::Shared &m_shared;
    Batch m_batch;
};

void followLines(StreamTail::Shared &shared, const QString &outputFile, const QString &accessFile)
{
    const int file = ::open(QFile::encodeName(outputFile).constData(), O_RDONLY | O_CLOEXEC);
    HandOver handOver(shared);
    AccessStream stream(handOver, accessFile);
    std::string pending;
    std::vector<char> buffer(kReadBytes);
    QString failure;
    auto unreadable = [&accessFile] {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        return EAccessRead(u"Nie można odczytać danych pliku bazy danych %1: %2"_s.arg(quotedFileName(accessFile), reason));
    };
    try {
        if (file < 0)
            throw unreadable();
        for (;;) {
            bool ended = false;
            {
                std::unique_lock lock(shared.mutex);
                if (shared.stopped)
                    break;
                ended = shared.writerEnded;
            }
            const ssize_t n = ::read(file, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw unreadable();
            if (n > 0) {
                pending.append(buffer.data(), std::size_t(n));
                // Only new bytes are searched for a line's end: a line of hundreds of
                // megabytes (a long memo) is not searched again for every block of it.
                if (std::memchr(buffer.data(), '\n', std::size_t(n))) {
                    pending.erase(0, takeLines(stream, pending));
                    handOver.send();
                }
                continue;
            }
            if (ended) {
                // Read to the end after the reader had ended: that is all of it.
                if (!pending.empty())
                    stream.line(pending);
                stream.finish();
                handOver.sendLast({Piece::Kind::Complete, {}, {}, {}});
                break;
            }
            std::unique_lock lock(shared.mutex);
            shared.changed.wait_for(lock, std::chrono::milliseconds(1));
        }
    } catch (const HandOver::Stopped &) {
    } catch (const Exception &error) {
        failure = error.message();
    } catch (const std::exception &) {
        failure = damagedStreamMessage(accessFile);
    }
    if (file >= 0)
        ::close(file);
    if (!failure.isEmpty())
        handOver.sendLast({Piece::Kind::Failed, failure, {}, {}});
}

// Whatever happens on the tail's thread, it ends by telling the caller's thread: an
// exception leaving a thread would end the program.
void follow(StreamTail::Shared &shared, const QString &outputFile, const QString &accessFile)
{
    try {
        followLines(shared, outputFile, accessFile);
    } catch (...) {
        std::lock_guard lock(shared.mutex);
        shared.lost = true;
        shared.changed.notify_all();
    }
}

} // namespace

StreamTail::StreamTail(const QString &outputFile, const QString &accessFile)
    : m_shared(std::make_shared<Shared>()), m_accessFile(accessFile)
{
    Shared &shared = *m_shared;
    try {
        shared.thread = std::thread([&shared, outputFile, accessFile] { follow(shared, outputFile, accessFile); });
    } catch (const std::system_error &) {
        throw EAccessRead(u"Nie można odczytać pliku bazy danych %1: system nie pozwolił uruchomić wątku odczytu."_s.arg(
            quotedFileName(accessFile)));
    }
}

StreamTail::~StreamTail()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopped = true;
        m_shared->changed.notify_all();
    }
    m_shared->thread.join();
}

void StreamTail::writerEnded()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->writerEnded = true;
    m_shared->changed.notify_all();
}

StreamTail::Step StreamTail::deliver(AccessSink &sink, std::chrono::milliseconds wait)
{
    Shared &shared = *m_shared;
    if (shared.next == shared.taken.size()) {
        std::unique_lock lock(shared.mutex);
        if (!shared.changed.wait_for(lock, wait, [&shared] { return !shared.batches.empty() || shared.lost; }))
            return Step::Idle;
        if (shared.batches.empty())
            throw EAccessRead(u"Za mało pamięci, by odczytać dane pliku bazy danych %1."_s.arg(quotedFileName(m_accessFile)));
        shared.taken = std::move(shared.batches.front());
        shared.batches.pop_front();
        shared.next = 0;
        shared.changed.notify_all();
    }
    Piece piece = std::move(shared.taken[shared.next++]);
    switch (piece.kind) {
    case Piece::Kind::Format:
        sink.fileFormat(piece.text);
        break;
    case Piece::Kind::Begin:
        m_table = std::move(piece.table);
        sink.beginTable(m_table);
        break;
    case Piece::Kind::Rows:
        sink.addRows(m_table, piece.rows);
        break;
    case Piece::Kind::End:
        m_table = std::move(piece.table);
        sink.endTable(m_table);
        break;
    case Piece::Kind::Complete:
        return Step::Complete;
    case Piece::Kind::Failed:
        throw EAccessRead(piece.text);
    }
    return Step::Delivered;
}
