/*
 * Runs all Google Test cases inside one TApplication, made after Google Test has read its own
 * arguments.
 */
#include "platform/application.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // A platform the caller chose is kept; otherwise offscreen, so tests need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Plombinki Elektryczne"));
    return RUN_ALL_TESTS();
}
