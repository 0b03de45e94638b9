/*
 * Sets up a benchmark process. Home is a temporary directory, and it is built before the
 * application. Its constructor selects the offscreen platform and points HOME, XDG_CONFIG_HOME and
 * XDG_RUNTIME_DIR into that directory. The application is then built from a one-element argument
 * list, with message boxes printed and answered by their default button. makeSampleDatabase
 * creates the sample database under that home and times it.
 */
#include "benchprogram.h"

#include "platform/messagebox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

BenchProgram::Home::Home()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir(path()).mkpath(QStringLiteral("config"));
    QDir(path()).mkpath(QStringLiteral("run"));
    // The runtime folder is made owner-only, the mode XDG runtime directories are expected to
    // have.
    QFile::setPermissions(
        filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(filePath(QStringLiteral("config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(filePath(QStringLiteral("run"))));
}

// m_argv holds the one program path followed by a null pointer, matching m_argc of 1.
BenchProgram::BenchProgram(char *programPath) : m_argv {programPath, nullptr}, m_app(m_argc, m_argv)
{
    SetMessageBoxHandler([](const QString &text, const QString &, unsigned flags) {
        std::fprintf(stderr, "message box: %s\n", qPrintable(text));
        return DefaultButtonResult(flags);
    });
}

double BenchProgram::makeSampleDatabase(const sampledb::Options &options)
{
    const QString file = homeFile(QStringLiteral("Documents/plombinki/plombinki.mdb"));
    QDir().mkpath(QFileInfo(file).path());
    QElapsedTimer made;
    made.start();
    sampledb::create(file, options);
    // nsecsElapsed over 1e6 keeps fractions of a millisecond, e.g. 2 500 000 ns gives 2.5.
    return static_cast<double>(made.nsecsElapsed()) / 1e6;
}
