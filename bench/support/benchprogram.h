// The program under measurement in a home of its own: a temporary home, settings and
// runtime folder, so that a benchmark neither reads nor changes the user's settings
// and databases, and the application offscreen with message boxes answered by their
// default button (and written to standard error), so that no run waits for a person.
#pragma once

#include "platform/application.h"
#include "tools/sampledb.h"

#include <QString>
#include <QTemporaryDir>

class BenchProgram
{
public:
    explicit BenchProgram(char *programPath);

    QString homeFile(const QString &name) const { return m_home.filePath(name); }

    // Makes the sample database where the program opens it by default; returns the
    // milliseconds it took.
    double makeSampleDatabase(const sampledb::Options &options);

private:
    // Made before the application, which reads the environment it sets.
    struct Home : QTemporaryDir
    {
        Home();
    };
    Home m_home;
    // TApplication keeps a reference to the argument count for its whole life.
    int m_argc = 1;
    char *m_argv[2];
    TApplication m_app;
};
