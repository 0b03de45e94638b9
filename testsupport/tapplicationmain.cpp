// Tests of the program's windows run under its own application object, which shows
// the standard report for exceptions that event handlers let through.
#include "platform/application.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Also when CTest lists the tests, which it does without the tests' environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Plombinki Elektryczne"));
    return RUN_ALL_TESTS();
}
