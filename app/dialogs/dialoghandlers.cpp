/*
 * Wraps dialog handlers so that any exception becomes an error report captioned by the program
 * title instead of propagating to the caller.
 */
#include "app/dialogs/dialoghandlers.h"

#include "platform/application.h"
#include "platform/errorreport.h"

QString ProgramTitleForReports()
{
    const TApplication *app = TApplication::Instance();
    return app && !app->Title().isEmpty() ? app->Title() : QStringLiteral("Plombinki Elektryczne");
}

bool RunDialogHandler(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (...) {
        ShowErrorReport(std::current_exception(), ProgramTitleForReports());
        return false;
    }
}
