// The frame shared by the screenshot programs: the application as the program sets it
// up, with message boxes answered by their default button so that no run waits for a
// person, and the program's own start-up and shut-down around the shots.
#pragma once

#include "platform/application.h"

#include <QString>

#include <functional>

class ShotProgram
{
public:
    explicit ShotProgram(char *programPath);

    TApplication &app() { return m_app; }

    // Runs shots between the program's start-up and shut-down and returns its exit
    // code; a failure is shown as the program shows it and ends with 1.
    int run(const std::function<int()> &shots);

    // Saves the whole screen, window manager's frames included, as a person sees it.
    static bool saveScreen(const QString &file);

private:
    // TApplication keeps a reference to the argument count for its whole life.
    int m_argc = 1;
    char *m_argv[2];
    TApplication m_app;
};
