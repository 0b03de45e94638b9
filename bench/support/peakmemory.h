#pragma once

#include <QByteArray>
#include <QFile>

// Peak resident memory of this process in KiB (VmHWM), -1 when unknown. Unlike
// getrusage's maximum, it starts again at exec: a program started by a large one is
// not given the starter's peak.
inline long peakMemoryKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}
