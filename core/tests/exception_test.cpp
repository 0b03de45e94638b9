/*
 * Checks that a nested chain reports its innermost message, that a plain EAbort counts as an
 * abort, and that what() gives UTF-8.
 */
#include "core/exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// Throws an Exception and, while handling it, throws another nested around it; the outer one is
// returned.
std::exception_ptr nestedError()
{
    try {
        try {
            throw Exception(QStringLiteral("Nie można otworzyć pliku"));
        } catch (...) {
            std::throw_with_nested(Exception(QStringLiteral("Błąd połączenia")));
        }
    } catch (...) {
        return std::current_exception();
    }
    return {};
}
} // namespace

TEST(Exceptions, InnermostMessageAndAbort)
{
    EXPECT_EQ(innermostMessage(nestedError()), QStringLiteral("Nie można otworzyć pliku"));
    EXPECT_FALSE(isAbort(nestedError()));
    EXPECT_TRUE(isAbort(std::make_exception_ptr(EAbort())));
    // Outside the family: an empty message.
    EXPECT_EQ(innermostMessage(std::make_exception_ptr(std::runtime_error("x"))), QString());
    // Polish letters survive a round trip through what(), so its bytes are UTF-8.
    EXPECT_EQ(QString::fromUtf8(Exception(QStringLiteral("żółw")).what()), QStringLiteral("żółw"));
}
