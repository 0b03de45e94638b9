#pragma once

#include <QByteArray>
#include <QFile>

// Peak resident memory of a process (this one by default) in KiB (VmHWM), -1 when
// unknown (the process has ended). Unlike getrusage's maximum, it starts again at
// exec: a program started by a large one is not given the starter's peak.
inline long peakMemoryKiB(const QString &process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}
