#pragma once

#include "access/accessreader.h"

#include <QString>

#include <chrono>
#include <memory>

// The reader's output file taken line by line while the reader is still writing it:
// a thread of its own reads the lines, parses and checks them, and hands what they
// hold, in order, to the thread that called deliver(), where the sink runs. So the
// reader reads, this thread parses and the caller's thread copies, all at once. The
// lines go over in batches, those of one read of the file (about a megabyte) each;
// at most a few batches wait between the two threads.
class StreamTail
{
public:
    StreamTail(const QString &outputFile, const QString &accessFile);
    // Stops the thread, whatever it was doing.
    ~StreamTail();
    StreamTail(const StreamTail &) = delete;
    StreamTail &operator=(const StreamTail &) = delete;

    // The reader has ended: what its file holds now is all there will be.
    void writerEnded();

    enum class Step {
        Delivered, // something went to the sink
        Idle, // nothing came within the wait
        Complete, // the stream has ended as a complete stream ends
    };
    // Hands the next thing the stream holds to the sink, waiting up to `wait` for it.
    // Throws EAccessRead when the stream is damaged, cut short, or cannot be read,
    // and whatever the sink throws.
    Step deliver(AccessSink &sink, std::chrono::milliseconds wait);

    // What the two threads share.
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    QString m_accessFile;
    AccessTable m_table; // the table begun last, whose rows come
};
