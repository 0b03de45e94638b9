#pragma once

#include <exception>
#include <functional>

// Controls run data set operations from inside Qt's event handling, where an exception
// must not escape. They catch it and hand it here; the program installs its standard
// error report as the handler. An abort (EAbort) is silent and never reaches the
// handler. Without a handler the message is only logged.
namespace widgets {

using ErrorHandler = std::function<void(const std::exception_ptr &)>;

void setErrorHandler(ErrorHandler handler);
void reportError(const std::exception_ptr &error);

// Runs the action; a failure goes to reportError. True when it ran through.
bool guarded(const std::function<void()> &action);

} // namespace widgets
