/*
 * Builds Exception's UTF-8 copy of its message and unwraps nested exceptions. innermost rethrows
 * along the chain until it reaches an exception that is not nested or has no nested pointer.
 * innermostMessage and isAbort then rethrow that one to test its type.
 */
#include "exception.h"

// m_utf8 is declared after m_message, so it is built from the already moved-in message.
Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) { }

namespace {

// Walks std::nested_exception links down to the innermost exception.
std::exception_ptr innermost(std::exception_ptr error)
{
    for (;;) {
        // Rethrowing is how an exception_ptr's type is inspected: a nested link continues the
        // walk, and anything else ends it.
        try {
            std::rethrow_exception(error);
        } catch (const std::nested_exception &nested) {
            if (!nested.nested_ptr())
                return error;
            error = nested.nested_ptr();
        } catch (...) {
            return error;
        }
    }
}

} // namespace

QString innermostMessage(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(innermost(error));
    } catch (const Exception &e) {
        return e.message();
    } catch (...) {
        return {};
    }
}

bool isAbort(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(innermost(error));
    } catch (const EAbort &) {
        return true;
    } catch (...) {
        return false;
    }
}
