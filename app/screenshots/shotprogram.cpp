/*
 * Sets up the frame for the screenshot programs. The constructor titles the application and sends
 * uncaught widget errors to the standard report. It also answers every message box by printing the
 * box's text and returning the default button for its flags. run puts the shots between start-up
 * and shut-down, and saveScreen grabs the primary screen into a file.
 */
#include "app/screenshots/shotprogram.h"

#include "app/startup.h"
#include "platform/errorreport.h"
#include "platform/messagebox.h"
#include "widgets/errorsink.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

ShotProgram::ShotProgram(char *programPath) : m_argv {programPath, nullptr}, m_app(m_argc, m_argv)
{
    m_app.SetTitle(QStringLiteral("Plombinki Elektryczne"));
    widgets::setErrorHandler([this](const std::exception_ptr &error) { ShowErrorReport(error, m_app.Title()); });
    SetMessageBoxHandler([](const QString &text, const QString &, unsigned flags) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return DefaultButtonResult(flags);
    });
}

int ShotProgram::run(const std::function<int()> &shots)
{
    int exitCode = 1;
    try {
        CreateProgramInstances();
        exitCode = shots();
    } catch (...) {
        ShowErrorReport(std::current_exception(), m_app.Title());
        exitCode = 1;
    }
    // Runs both after success and after a caught failure, so any instances created before a throw
    // are still destroyed.
    DestroyProgramInstances();
    return exitCode;
}

bool ShotProgram::saveScreen(const QString &file)
{
    // Window id 0 grabs the entire screen. save picks the image format from the file name's
    // suffix.
    const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    std::fprintf(stderr, "screenshot: %s%s\n", qPrintable(file), saved ? "" : " (failed)");
    return saved;
}
