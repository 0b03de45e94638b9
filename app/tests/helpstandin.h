#pragma once

#include "platform/helpviewer.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

// A stand-in for the help viewer on the PATH that notes its arguments, and an (empty)
// help file as the application's; both undone when it goes.
class HelpViewerStandIn
{
public:
    explicit HelpViewerStandIn(const QString &folder) : m_folder(folder), m_path(qgetenv("PATH"))
    {
        QDir home(folder);
        home.mkdir(QStringLiteral("bin"));
        m_log = home.filePath(QStringLiteral("xchm.log"));
        QFile script(home.filePath(QStringLiteral("bin/xchm")));
        if (script.open(QIODevice::WriteOnly)) {
            script.write("#!/bin/sh\necho \"$@\" >> \"" + QFile::encodeName(m_log) + "\"\n");
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        helpFile = home.filePath(QStringLiteral("plombinki.chm"));
        QFile chm(helpFile);
        if (chm.open(QIODevice::WriteOnly))
            chm.close();
        qputenv("PATH", QFile::encodeName(home.filePath(QStringLiteral("bin"))) + ':' + m_path);
        SetApplicationHelpFile(helpFile);
    }
    ~HelpViewerStandIn()
    {
        qputenv("PATH", m_path);
        SetApplicationHelpFile(QString());
    }
    HelpViewerStandIn(const HelpViewerStandIn &) = delete;
    HelpViewerStandIn &operator=(const HelpViewerStandIn &) = delete;

    // The viewer's argument lines, once `count` have come (or after half a minute: a
    // loaded machine may take seconds to start the stand-in's shell).
    QStringList calls(int count, int timeoutMs = 30000) const
    {
        QStringList lines;
        (void)QTest::qWaitFor(
            [&] {
                lines = readLines();
                return lines.size() >= count;
            },
            timeoutMs);
        return lines;
    }

    QString helpFile;

private:
    QStringList readLines() const
    {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QString m_folder;
    QString m_log;
    QByteArray m_path;
};
