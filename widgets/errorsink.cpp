/*
 * Holds one process-wide handler in a function-local static. reportError drops null and EAbort
 * errors, and guarded turns any exception into a report and a false result.
 */
#include "widgets/errorsink.h"

#include "core/exception.h"

#include <QDebug>

namespace widgets {

namespace {
ErrorHandler &handler()
{
    static ErrorHandler instance;
    return instance;
}
} // namespace

void setErrorHandler(ErrorHandler newHandler) { handler() = std::move(newHandler); }

void reportError(const std::exception_ptr &error)
{
    if (!error || isAbort(error))
        return;
    if (handler())
        handler()(error);
    else
        qWarning().noquote() << innermostMessage(error);
}

bool guarded(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (...) {
        reportError(std::current_exception());
        return false;
    }
}

} // namespace widgets
